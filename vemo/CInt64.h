#pragma once
#include <cstdint>

#include "vemo/IInt64.h"
#include "vemo/String.h"
#include "vemo/TValueBox.h"

namespace vemo {

// A boxed 64-bit integer, and the 64-bit number text (as CInt's, on 64 bits).
class CInt64 : public TValueBox<IInt64, int64_t> {
 public:
  explicit CInt64(int64_t value) : TValueBox(value) {}
  using CObject::toString;  // the object text; the static toString writes a number

  static int64_t parseDigits(const String& text, int* count, int radix);
  static int64_t parsePrefix(const String& text, int* count, int radix);
  static int64_t parse(const String& text, int radix = 10);
  static int64_t parseUnsigned(const String& text, int radix = 10);
  static String toString(int64_t value);
};

}  // namespace vemo
