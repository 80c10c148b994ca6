#pragma once
#include <cstddef>

namespace vemo {

// Room for any text formatRoundTripDouble writes, with a terminating zero.
constexpr size_t kRoundTripDoubleChars = 32;

// Writes the shortest text that reads back to exactly the same double (at most 17
// significant digits), always with a decimal point or an exponent, so that a reader that
// tells integers from doubles by their text reads a double again ("2.0", "-0.0", "1e+300").
// The value must be finite. Returns the number of characters written before the zero.
size_t formatRoundTripDouble(double value, char* buffer);

}  // namespace vemo
