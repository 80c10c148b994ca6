#pragma once
#include <string>

#include "vemo/String.h"

namespace vemo {

// The UTF-16 units of a string for algorithms that work on standard wide strings; a
// null string gives the empty text.
std::wstring toWideText(const String& s);
// A new wide string with the units of the text (never the null string).
String fromWideText(const std::wstring& text);

}  // namespace vemo
