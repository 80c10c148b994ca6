#include "vemo/CWCharString.h"

#include "vemo/CUTF16CharEncoding.h"

namespace vemo {

CWCharString::CWCharString(const wchar_t* text, int byteLength)
    : CWCharString(text, byteLength, -1, kCopy) {}

// An adopted buffer, or one in the string's block, is zero-terminated whether or not its
// length is given.
CWCharString::CWCharString(const wchar_t* text, int byteLength, int charCount, int mode)
    : CString(text, byteLength, charCount, byteLength == -1 || mode == kAdopt || mode == kInBlock,
              getUTF16CharEncoding(), mode) {}

CWCharString::CWCharString(IString* source) : CString(source, getUTF16CharEncoding()) {}

}  // namespace vemo
