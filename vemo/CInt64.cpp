/*
 * Does the 64-bit number conversions by instantiating the same parsing templates as CInt with
 * int64_t, so both widths share one set of parsing code. Writing goes through CStringFormat
 * instead of CInt's fixed buffer.
 */
#include "vemo/CInt64.h"

#include "vemo/CStringFormat.h"
#include "vemo/IntegerParsing.h"

namespace vemo {

int64_t CInt64::parseDigits(const String& text, int* count, int radix) {
  return detail::parseIntegerDigits<int64_t>(text, count, radix);
}

int64_t CInt64::parsePrefix(const String& text, int* count, int radix) {
  return detail::parseIntegerPrefix<int64_t>(text, count, radix);
}

int64_t CInt64::parse(const String& text, int radix) {
  return detail::parseInteger<int64_t>(text, radix);
}

int64_t CInt64::parseUnsigned(const String& text, int radix) {
  return detail::parseUnsignedInteger<int64_t>(text, radix);
}

String CInt64::toString(int64_t value) {
  return CStringFormat(String("%d")).doInt(value, true).getResult();
}

}  // namespace vemo
