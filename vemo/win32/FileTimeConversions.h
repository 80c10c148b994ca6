#pragma once
#include <windows.h>

#include <cstdint>

namespace vemo {
namespace win32 {

// Windows file times count 100 ns from 1601-01-01 UTC; the foundation counts micro- or
// milliseconds from 1900-01-01 UTC. The origins lie this many file-time units apart
// (299 years with 72 leap days).
const int64_t kFileTimeAt1900 = 94354848000000000LL;

// Signed arithmetic, division truncating toward zero.
int64_t fileTimeToMicroseconds(const FILETIME* time);
int64_t fileTimeToMilliseconds(const FILETIME* time);
// False for a time before 1601 or beyond the last one a file time holds (kNoTime among
// them), which leaves all bits of the file time set: no date to any system call.
bool microsecondsToFileTime(int64_t microseconds, FILETIME* time);

}  // namespace win32
}  // namespace vemo
