/*
 * Each constructor only forwards to CString: raw text with a mode, kCopy by default, or another
 * IString with the Latin-1 encoding.
 */
#include "vemo/CLatin1String.h"

#include "vemo/CLatin1CharEncoding.h"

namespace vemo {

CLatin1String::CLatin1String(const char* text, int length) : CLatin1String(text, length, kCopy) {}

CLatin1String::CLatin1String(const char* text, int length, int mode)
    : CString(text, length, mode) {}

CLatin1String::CLatin1String(IString* source) : CString(source, getLatin1CharEncoding()) {}

}  // namespace vemo
