/*
 * Localizes the sentence first and inserts the object's description afterwards, so a localized
 * text shows it only where it contains %DESC%.
 */
#include "vemo/CReadOnlyError.h"

#include "vemo/IStringLocalizer.h"

namespace vemo {

const char CReadOnlyError::kKey[] = "vemo.readOnlyErrorObjectDesc";
const char CReadOnlyError::kDefaultText[] =
    "The object (%DESC%) is read-only and cannot be changed.";

CReadOnlyError::CReadOnlyError(const String& objectDescription) {
  setDescription(
      localize(String(kKey), String(kDefaultText)).replace(String("%DESC%"), objectDescription));
}

}  // namespace vemo
