#pragma once
#include <string>

#include "vemo/String.h"

namespace systemtest {

// A string as UTF-8 for comparing and printing; the null string reads "<null>".
inline std::string text(const vemo::String& s) {
  if (s.isNull()) return "<null>";
  vemo::String utf8 = vemo::String::toUTF8Z(s);
  return std::string(static_cast<const char*>(utf8.getData()), utf8.getByteLength());
}

}  // namespace systemtest
