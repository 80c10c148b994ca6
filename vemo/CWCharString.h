#pragma once
#include "vemo/CString.h"

namespace vemo {

// A UTF-16 string in units of wchar_t. Byte lengths are in bytes (twice the units).
class CWCharString : public CString {
 public:
  explicit CWCharString(const wchar_t* text, int byteLength = -1);
  CWCharString(const wchar_t* text, int byteLength, int charCount, int mode);
  explicit CWCharString(IString* source);
};

}  // namespace vemo
