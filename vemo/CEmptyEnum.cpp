/*
 * Both forms of next throw at once, passing the enumeration itself to the error.
 */
#include "vemo/CEmptyEnum.h"

#include "vemo/CEndOfEnumError.h"

namespace vemo {

void CEmptyEnum::next(PC<IBase>&) { throw CEndOfEnumError(this, nullptr); }

void CEmptyEnum::next(P<IBase>&) { throw CEndOfEnumError(this, nullptr); }

}  // namespace vemo
