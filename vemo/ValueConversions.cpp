/*
 * Unboxes a value by trying casts in a fixed order and converting the first box that matches.
 * Reals bound for an integer go through truncateTo, while the other conversions are plain casts or
 * implicit widening. When no cast succeeds, control falls through to the caller's default.
 */
#include "vemo/ValueConversions.h"

#include <cmath>
#include <limits>

#include "vemo/Cast.h"
#include "vemo/IBool.h"
#include "vemo/IDouble.h"
#include "vemo/IFloat.h"
#include "vemo/IInt.h"
#include "vemo/IInt64.h"

namespace vemo {

namespace {

// Truncation toward zero without the undefined behaviour of an out-of-range cast.
template <class T>
T truncateTo(double value) {
  // Not-a-number fails both range comparisons below, so it would otherwise reach the undefined
  // cast.
  if (std::isnan(value)) return 0;
  // The minimum is a negated power of two and so exact as a double; negative infinity also ends
  // here.
  if (value <= static_cast<double>(std::numeric_limits<T>::min())) {
    return std::numeric_limits<T>::min();
  }
  // The maximum of int64 is not a double; 2^63 itself is the first value beyond it.
  const double beyond = std::ldexp(1.0, std::numeric_limits<T>::digits);
  // For int, beyond is 2147483648.0: 2147483647.9 passes on and truncates to 2147483647, while
  // positive infinity saturates.
  if (value >= beyond) return std::numeric_limits<T>::max();
  return static_cast<T>(value);
}

}  // namespace

bool toBool(const IBase* object, bool defaultValue) {
  if (const IBool* box = cast<IBool>(object)) return box->get();
  return defaultValue;
}

int toInt(const IBase* object, int defaultValue) {
  if (const IInt* box = cast<IInt>(object)) return box->get();
  // Unlike the reals below, this wraps instead of saturating: 4294967301 (2^32 + 5) gives 5.
  if (const IInt64* box = cast<IInt64>(object)) return static_cast<int>(box->get());
  if (const IDouble* box = cast<IDouble>(object)) return truncateTo<int>(box->get());
  if (const IFloat* box = cast<IFloat>(object)) return truncateTo<int>(box->get());
  return defaultValue;
}

int64_t toInt64(const IBase* object, int64_t defaultValue) {
  if (const IInt64* box = cast<IInt64>(object)) return box->get();
  if (const IDouble* box = cast<IDouble>(object)) return truncateTo<int64_t>(box->get());
  if (const IInt* box = cast<IInt>(object)) return box->get();
  if (const IFloat* box = cast<IFloat>(object)) return truncateTo<int64_t>(box->get());
  return defaultValue;
}

float toFloat(const IBase* object, float defaultValue) {
  if (const IFloat* box = cast<IFloat>(object)) return box->get();
  if (const IDouble* box = cast<IDouble>(object)) return static_cast<float>(box->get());
  // A float has 24 significant bits, so larger integers may round: 16777217 becomes 16777216.
  if (const IInt64* box = cast<IInt64>(object)) return static_cast<float>(box->get());
  if (const IInt* box = cast<IInt>(object)) return static_cast<float>(box->get());
  return defaultValue;
}

double toDouble(const IBase* object, double defaultValue) {
  if (const IDouble* box = cast<IDouble>(object)) return box->get();
  if (const IFloat* box = cast<IFloat>(object)) return box->get();
  if (const IInt64* box = cast<IInt64>(object)) return static_cast<double>(box->get());
  if (const IInt* box = cast<IInt>(object)) return box->get();
  return defaultValue;
}

}  // namespace vemo
