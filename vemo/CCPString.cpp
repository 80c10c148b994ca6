/*
 * Builds strings by handing CString the shared code page encoding; a byteLength of -1 is also
 * passed on as a flag of its own.
 */
#include "vemo/CCPString.h"

#include "vemo/CCPCharEncoding.h"

namespace vemo {

CCPString::CCPString(const unsigned char* text, int byteLength, int charCount)
    : CCPString(text, byteLength, charCount, kCopy) {}

CCPString::CCPString(const unsigned char* text, int byteLength, int charCount, int mode)
    : CString(text, byteLength, charCount, byteLength == -1, getCPCharEncoding(), mode) {}

CCPString::CCPString(IString* source) : CString(source, getCPCharEncoding()) {}

}  // namespace vemo
