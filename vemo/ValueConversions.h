#pragma once
#include <cstdint>

#include "vemo/IBase.h"

namespace vemo {

// Read a number or truth value out of any object: the object's own box type first,
// then the other number boxes; null, or an object without one, gives the default.
// Reals are truncated toward zero (saturated at the range's ends; not-a-number gives
// 0), 64-bit integers narrow to their low 32 bits. No number counts as a truth value.
bool toBool(const IBase* object, bool defaultValue);
int toInt(const IBase* object, int defaultValue);
int64_t toInt64(const IBase* object, int64_t defaultValue);
float toFloat(const IBase* object, float defaultValue);
double toDouble(const IBase* object, double defaultValue);

}  // namespace vemo
