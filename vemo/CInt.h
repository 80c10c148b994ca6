#pragma once
#include "vemo/IInt.h"
#include "vemo/String.h"
#include "vemo/TValueBox.h"

namespace vemo {

// A boxed 32-bit integer, and the 32-bit number text.
class CInt : public TValueBox<IInt, int> {
 public:
  explicit CInt(int value) : TValueBox(value) {}
  using CObject::toString;  // the object text; the static toString writes a number

  // Digits of the radix from the start of the text (no sign); CParseError when there
  // is none. count (may be null) receives the number of digits read.
  static int parseDigits(const String& text, int* count, int radix);
  // An optional sign, then digits; the count includes the sign.
  static int parsePrefix(const String& text, int* count, int radix);
  // The whole text must be an optional sign and digits.
  static int parse(const String& text, int radix = 10);
  // The whole text must be digits.
  static int parseUnsigned(const String& text, int radix = 10);
  // parse, or the default when the text is no number.
  static int parseOrDefault(const String& text, int defaultValue, int radix = 10);
  static String toString(int value);
  // True when the text is not empty and all decimal digits (the runtime's digit class).
  static bool isNumeric(const String& text);
};

}  // namespace vemo
