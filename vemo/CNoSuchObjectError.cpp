/*
 * Builds the error for a missing object; only a null description is looked up through localize,
 * any other is kept as given.
 */
#include "vemo/CNoSuchObjectError.h"

#include "vemo/IStringLocalizer.h"

namespace vemo {

const char CNoSuchObjectError::kKey[] = "vemo.CNoSuchObjectError.desc";
const char CNoSuchObjectError::kDefaultText[] = "No such object.";

CNoSuchObjectError::CNoSuchObjectError(const String& description) {
  setDescription(description.isNull() ? localize(String(kKey), String(kDefaultText)) : description);
}

}  // namespace vemo
