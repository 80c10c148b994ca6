#include "vemo/DoubleText.h"

#include <charconv>

namespace vemo {

size_t formatRoundTripDouble(double value, char* buffer) {
  // Shortest form that parses back to the same bits; leaves room for ".0" and the zero.
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + kRoundTripDoubleChars - 3, value);
  char* end = result.ptr;
  bool hasPointOrExponent = false;
  for (const char* c = buffer; c != end; ++c) {
    if (*c == '.' || *c == 'e' || *c == 'n' || *c == 'i') hasPointOrExponent = true;
  }
  if (!hasPointOrExponent) {
    *end++ = '.';
    *end++ = '0';
  }
  *end = 0;
  return static_cast<size_t>(end - buffer);
}

}  // namespace vemo
