/*
 * Builds the end-of-enumeration error by localising a fixed text and passing it, with the optional
 * object and type, to the invalid-state base.
 */
#include "vemo/CEndOfEnumError.h"

#include "vemo/IStringLocalizer.h"

namespace vemo {

const char CEndOfEnumError::kKey[] = "vemo.CEndOfEnumError.desc";
const char CEndOfEnumError::kDefaultText[] = "end of enumeration already reached";

CEndOfEnumError::CEndOfEnumError(const IBase* object, const std::type_info* type)
    : CInvalidObjectStateError(localize(String(kKey), String(kDefaultText)), object, type) {}

}  // namespace vemo
