/*
 * Converts between text and 32-bit integers. The parsing methods pass their arguments on to shared
 * templates instantiated for int, while writing and the digit test are done here.
 */
#include "vemo/CInt.h"

#include <cwctype>

#include "vemo/CException.h"
#include "vemo/IntegerParsing.h"
#include "vemo/RuntimePrint.h"

namespace vemo {

namespace detail {
void throwIntegerParseError() { throw CParseError(String("Error parsing integer.")); }
}  // namespace detail

int CInt::parseDigits(const String& text, int* count, int radix) {
  return detail::parseIntegerDigits<int>(text, count, radix);
}

int CInt::parsePrefix(const String& text, int* count, int radix) {
  return detail::parseIntegerPrefix<int>(text, count, radix);
}

int CInt::parse(const String& text, int radix) { return detail::parseInteger<int>(text, radix); }

int CInt::parseUnsigned(const String& text, int radix) {
  return detail::parseUnsignedInteger<int>(text, radix);
}

// Every CException that parse raises ends in the default, so the caller can't tell a failure from
// text that holds that same number.
int CInt::parseOrDefault(const String& text, int defaultValue, int radix) {
  try {
    return parse(text, radix);
  } catch (const CException&) {
    return defaultValue;
  }
}

String CInt::toString(int value) {
  // The longest result, "-2147483648", takes 11 units and a terminator, so 16 are enough.
  wchar_t buffer[16];
  runtimePrint(buffer, 16, L"%d", value);
  return String::fromWChar(buffer);
}

bool CInt::isNumeric(const String& text) {
  // Without this test an empty text would skip the loop and count as numeric.
  if (text.isEmpty()) return false;
  const String wide = String::toWCharZ(text);
  for (const wchar_t* unit = static_cast<const wchar_t*>(wide.getData()); *unit; ++unit) {
    if (!std::iswdigit(*unit)) return false;
  }
  return true;
}

}  // namespace vemo
