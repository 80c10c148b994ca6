#pragma once
#include "vemo/CString.h"

namespace vemo {

// A UTF-16 string held in a byte buffer (little-endian units, any alignment).
class CUTF16String : public CString {
 public:
  explicit CUTF16String(const unsigned char* data, int byteLength = -1);
  CUTF16String(const unsigned char* data, int byteLength, int charCount, int mode);
};

}  // namespace vemo
