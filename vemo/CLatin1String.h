#pragma once
#include "vemo/CString.h"

namespace vemo {

// A Latin-1 string: one byte per character.
class CLatin1String : public CString {
 public:
  explicit CLatin1String(const char* text, int length = -1);
  CLatin1String(const char* text, int length, int mode);
  explicit CLatin1String(IString* source);
};

}  // namespace vemo
