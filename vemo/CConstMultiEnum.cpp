/*
 * Gives TMultiEnum the key and message for sub enums added after enumeration has begun.
 */
#include "vemo/CConstMultiEnum.h"

namespace vemo {

CConstMultiEnum::CConstMultiEnum()
    : TMultiEnum("vemo.CConstMultiEnum.addLocked",
                 "No more sub enums can be added to a multi enum after one of its IConstEnum "
                 "methods has been called.") {}

}  // namespace vemo
