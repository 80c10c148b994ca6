#pragma once
#include "vemo/CString.h"

namespace vemo {

// A string in the C runtime's code page.
class CCPString : public CString {
 public:
  explicit CCPString(const unsigned char* text, int byteLength = -1, int charCount = -1);
  CCPString(const unsigned char* text, int byteLength, int charCount, int mode);
  explicit CCPString(IString* source);
};

}  // namespace vemo
