/*
 * Hands UTF-8 bytes or another string to CString with the UTF-8 encoding; a byteLength of -1 also
 * sets the flag passed after charCount.
 */
#include "vemo/CUTF8String.h"

#include "vemo/CUTF8CharEncoding.h"

namespace vemo {

CUTF8String::CUTF8String(const unsigned char* data, int byteLength)
    : CUTF8String(data, byteLength, -1, kCopy) {}

CUTF8String::CUTF8String(const unsigned char* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getUTF8CharEncoding(), mode) {}

CUTF8String::CUTF8String(IString* source) : CString(source, getUTF8CharEncoding()) {}

}  // namespace vemo
