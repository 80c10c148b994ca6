/*
 * Gives TMultiEnum the location and message texts for sub enums added too late.
 */
#include "vemo/CMultiEnum.h"

namespace vemo {

CMultiEnum::CMultiEnum()
    : TMultiEnum("vemo.CMultiEnum.addLocked",
                 "No more sub enums can be added to a multi enum after one of its IEnum methods "
                 "has been called.") {}

}  // namespace vemo
