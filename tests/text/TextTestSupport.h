#pragma once
#include <string>
#include <vector>

#include "vemo/CharIterator.h"
#include "vemo/String.h"

namespace texttest {

// The code points of a string, read the way every string algorithm reads them.
inline std::vector<int> codePointsOf(vemo::IString* s) {
  std::vector<int> out;
  vemo::CharIterator it(s);
  while (it.next()) out.push_back(it.current());
  return out;
}

// A string's text as UTF-8 bytes, for readable comparisons.
inline std::string utf8Of(const vemo::String& s) {
  vemo::String z = vemo::String::toUTF8Z(s);
  return std::string(static_cast<const char*>(z.getData()), z.getByteLength());
}

inline std::string bytesOf(const vemo::String& s) {
  return std::string(static_cast<const char*>(s.getData()), s.getByteLength());
}

}  // namespace texttest
