#include "vemo/win32/FileTimeConversions.h"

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

void microsecondsToFileTime(int64_t microseconds, FILETIME* time) {
  uint64_t units =
      uint64_t((microseconds + kFileTimeAt1900 / kUnitsPerMicrosecond) * kUnitsPerMicrosecond);
  time->dwLowDateTime = DWORD(units & 0xFFFFFFFFu);
  time->dwHighDateTime = DWORD(units >> 32);
}

}  // namespace win32
}  // namespace vemo
