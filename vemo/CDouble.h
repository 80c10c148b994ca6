#pragma once
#include "vemo/IDouble.h"
#include "vemo/String.h"
#include "vemo/TValueBox.h"

namespace vemo {

// A boxed double, and the floating-point number text.
class CDouble : public TValueBox<IDouble, double> {
 public:
  explicit CDouble(double value) : TValueBox(value) {}
  using CObject::toString;  // the object text; the static toString writes a number

  // Reads a number written with ".", "-" and "+" or with the current locale's symbols;
  // count receives the number of characters that belong to it. CParseError when the
  // text starts with a blank or holds no digit.
  static double parsePrefix(const String& text, int* count);
  // The whole text must be a number.
  static double parse(const String& text);
  // The C runtime's "%g".
  static String toString(double value);
};

}  // namespace vemo
