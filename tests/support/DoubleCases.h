#pragma once
#include <cstdint>
#include <cstring>

namespace testsupport {

// The bits of a double, so that tests tell -0.0 from 0.0 and compare to the last bit.
inline uint64_t bitsOf(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

struct DoubleCase {
  const char* what;
  double value;
  const char* text;  // its shortest exact text, with a point or an exponent
};

// Doubles a six-digit text form loses or turns into integers.
const DoubleCase kStoredDoubles[] = {
    {"whole", 2.0, "2.0"},
    {"one", 1.0, "1.0"},
    {"negative zero", -0.0, "-0.0"},
    {"fifteen digits", 3.14159265358979, "3.14159265358979"},
    {"seventeen digits", 0.30000000000000004, "0.30000000000000004"},
    {"fraction below 0.00001", 2.000001, "2.000001"},
    {"large", 1e300, "1e+300"},
    {"smallest subnormal", 5e-324, "5e-324"},
    {"largest", 1.7976931348623157e308, "1.7976931348623157e+308"},
};

}  // namespace testsupport
