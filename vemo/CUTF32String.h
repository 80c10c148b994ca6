#pragma once
#include "vemo/CString.h"

namespace vemo {

// A UTF-32 string: one unsigned int per character.
class CUTF32String : public CString {
 public:
  // unitCount -1: up to the zero unit.
  explicit CUTF32String(const unsigned int* text, int unitCount = -1);
  CUTF32String(const unsigned int* text, int unitCount, int mode);
};

}  // namespace vemo
