/*
 * Converts by moving the origin with kFileTimeAt1900 and scaling the 100 ns units; times before
 * 1900 are negative on the foundation's side.
 */
#include "vemo/win32/FileTimeConversions.h"

#include <cstdint>

namespace vemo {
namespace win32 {

namespace {

const int64_t kUnitsPerMicrosecond = 10;
const int64_t kUnitsPerMillisecond = 10000;

int64_t unitsSince1900(const FILETIME* time) {
  uint64_t units = (uint64_t(time->dwHighDateTime) << 32) | time->dwLowDateTime;
  return int64_t(units) - kFileTimeAt1900;
}

}  // namespace

int64_t fileTimeToMicroseconds(const FILETIME* time) {
  return unitsSince1900(time) / kUnitsPerMicrosecond;
}

int64_t fileTimeToMilliseconds(const FILETIME* time) {
  return unitsSince1900(time) / kUnitsPerMillisecond;
}

bool microsecondsToFileTime(int64_t microseconds, FILETIME* time) {
  // Both limits are divided before the comparison, so the multiplication and addition below cannot
  // overflow. The earliest, -9435484800000000, gives exactly file time 0.
  const int64_t earliest = -kFileTimeAt1900 / kUnitsPerMicrosecond;
  const int64_t latest = (INT64_MAX - kFileTimeAt1900) / kUnitsPerMicrosecond;
  const bool held = microseconds >= earliest && microseconds <= latest;
  const uint64_t units =
      held ? uint64_t(microseconds * kUnitsPerMicrosecond + kFileTimeAt1900) : ~uint64_t(0);
  time->dwLowDateTime = DWORD(units & 0xFFFFFFFFu);
  time->dwHighDateTime = DWORD(units >> 32);
  return held;
}

}  // namespace win32
}  // namespace vemo
