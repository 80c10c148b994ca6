/*
 * Declares a CString whose constructors fix the encoding as UTF-8, starting from raw bytes or
 * another string.
 */
#pragma once
#include "vemo/CString.h"

namespace vemo {

// A UTF-8 string.
class CUTF8String : public CString {
 public:
  explicit CUTF8String(const unsigned char* data, int byteLength = -1);
  CUTF8String(const unsigned char* data, int byteLength, int charCount, int mode);
  explicit CUTF8String(IString* source);
};

}  // namespace vemo
