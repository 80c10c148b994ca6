/*
 * Turns a count of 32-bit units into the byte length CString takes, four per unit; a negative
 * count becomes -1 in both places.
 */
#include "vemo/CUTF32String.h"

#include "vemo/CUTF32CharEncoding.h"

namespace vemo {

CUTF32String::CUTF32String(const unsigned int* text, int unitCount)
    : CUTF32String(text, unitCount, kCopy) {}

CUTF32String::CUTF32String(const unsigned int* text, int unitCount, int mode)
    : CString(text, unitCount < 0 ? -1 : 4 * unitCount, unitCount < 0 ? -1 : unitCount,
              unitCount < 0, getUTF32CharEncoding(), mode) {}

}  // namespace vemo
