/*
 * Both constructors end in one CString call with the UTF-16 encoding; the shorter one copies and
 * gives the character count as -1.
 */
#include "vemo/CUTF16String.h"

#include "vemo/CUTF16CharEncoding.h"

namespace vemo {

CUTF16String::CUTF16String(const unsigned char* data, int byteLength)
    : CUTF16String(data, byteLength, -1, kCopy) {}

CUTF16String::CUTF16String(const unsigned char* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getUTF16CharEncoding(), mode) {}

}  // namespace vemo
