#pragma once
#include <limits>
#include <type_traits>

#include "vemo/CParseError.h"
#include "vemo/String.h"

namespace vemo {
namespace detail {

// The number text shared by CInt and CInt64. Digits are read as an unsigned
// value of the form's width and handed back as its two's-complement pattern, so
// "2147483648" reads as -2147483648 in 32 bits; a value with more significant
// bits than the form holds ("4294967296" in 32 bits) is a parse error.

[[noreturn]] void throwIntegerParseError();

// The value of a digit or letter (either case), or -1 for any other character.
inline int digitValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 55;
  if (c >= 'a' && c <= 'z') return c - 87;
  return -1;
}

// Reads digits of the radix from the start; at least one is required.
template <class T>
T parseIntegerDigits(const String& text, int* count, int radix) {
  typedef std::make_unsigned_t<T> U;
  const int length = text.getLength();
  if (length == 0) throwIntegerParseError();
  StringPos pos = StringPos::begin();
  U result = 0;
  int digits = 0;
  while (digits < length) {
    const int digit = digitValue(text->nextChar(&pos));
    if (digit < 0 || digit >= radix) break;
    const U base = static_cast<U>(radix);
    if (result > (std::numeric_limits<U>::max() - static_cast<U>(digit)) / base) {
      throwIntegerParseError();
    }
    result = result * base + static_cast<U>(digit);
    ++digits;
  }
  if (digits == 0) throwIntegerParseError();
  if (count) *count = digits;
  return static_cast<T>(result);
}

// An optional "+" or "-", then the digits; the count includes the sign.
template <class T>
T parseIntegerPrefix(const String& text, int* count, int radix) {
  typedef std::make_unsigned_t<T> U;
  const int sign = text.charAt(0);
  if (sign != '-' && sign != '+') return parseIntegerDigits<T>(text, count, radix);
  int digits = 0;
  const T value = parseIntegerDigits<T>(text.substring(1), &digits, radix);
  if (count) *count = digits + 1;
  return sign == '-' ? static_cast<T>(0 - static_cast<U>(value)) : value;
}

// The value when its count covers the whole text.
template <class T>
T wholeText(T value, int count, const String& text) {
  if (count != text.getLength()) throwIntegerParseError();
  return value;
}

template <class T>
T parseInteger(const String& text, int radix) {
  int count = 0;
  const T value = parseIntegerPrefix<T>(text, &count, radix);
  return wholeText(value, count, text);
}

template <class T>
T parseUnsignedInteger(const String& text, int radix) {
  int count = 0;
  const T value = parseIntegerDigits<T>(text, &count, radix);
  return wholeText(value, count, text);
}

}  // namespace detail
}  // namespace vemo
