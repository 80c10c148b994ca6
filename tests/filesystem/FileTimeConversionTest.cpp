/*
 * Checks the conversions between Windows file times, which count 100-nanosecond units from 1601,
 * and signed milliseconds or microseconds counted from 1900. The calendar test works out its
 * expected figures through daysSince1900, so Windows supplies the input but not the answer.
 * fileTimeOf and unitsOf split and join the two 32-bit halves, which lets the tests compare whole
 * 64-bit counts. The other tests cover rounding, the order of the halves and both ends of the
 * range.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "vemo/win32/FileTimeConversions.h"

using namespace vemo::win32;

namespace {

FILETIME fileTimeOf(uint64_t units) {
  FILETIME time;
  time.dwLowDateTime = DWORD(units & 0xFFFFFFFFu);
  time.dwHighDateTime = DWORD(units >> 32);
  return time;
}

uint64_t unitsOf(const FILETIME& time) {
  return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Days from 1900-01-01 to the date of the proleptic Gregorian calendar, counted
// independently of Windows.
int64_t daysSince1900(int year, int month, int day) {
  auto daysFromCivil = [](int64_t y, int64_t m, int64_t d) {
    // January and February count as months of the year before, which puts the leap day at the very
    // end of a year. 29 February 1904 is day 365, counted from 0, of the year that starts in March
    // 1903.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
  };
  // The day from which daysFromCivil counts cancels out in the difference.
  return daysFromCivil(year, month, day) - daysFromCivil(1900, 1, 1);
}

struct EdgeCase {
  const char* what;
  SYSTEMTIME time;  // year, month, day of week, day, hour, minute, second, milliseconds
};

TEST(FileTimeConversionTest, CalendarEdgesConvertBothWays) {
  const EdgeCase cases[] = {
      {"the first moment of Windows time", {1601, 1, 0, 1, 0, 0, 0, 0}},
      {"the last millisecond before 1900", {1899, 12, 0, 31, 23, 59, 59, 999}},
      {"the origin of the foundation's times", {1900, 1, 0, 1, 0, 0, 0, 0}},
      {"a leap day", {1904, 2, 0, 29, 12, 0, 0, 1}},
      {"the Unix epoch", {1970, 1, 0, 1, 0, 0, 0, 0}},
      {"the last second of 32-bit Unix time", {2038, 1, 0, 19, 3, 14, 7, 0}},
      {"the first second after it", {2038, 1, 0, 19, 3, 14, 8, 0}},
      {"the last millisecond of year 9999", {9999, 12, 0, 31, 23, 59, 59, 999}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    FILETIME windows;
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &windows));
    // Before 1900 the day is negative while the time of day still counts up. The last millisecond
    // of 1899 has day -1, so the hours are -24 + 23 = -1, the minutes -60 + 59 = -1, and the sum
    // -60000 + 59000 + 999 = -1.
    const int64_t milliseconds =
        ((daysSince1900(c.time.wYear, c.time.wMonth, c.time.wDay) * 24 + c.time.wHour) * 60 +
         c.time.wMinute) *
            60000LL +
        c.time.wSecond * 1000LL + c.time.wMilliseconds;
    EXPECT_EQ(fileTimeToMilliseconds(&windows), milliseconds);
    EXPECT_EQ(fileTimeToMicroseconds(&windows), milliseconds * 1000);
    FILETIME back;
    microsecondsToFileTime(milliseconds * 1000, &back);
    EXPECT_EQ(unitsOf(back), unitsOf(windows));
  }
}

struct UnitCase {
  const char* what;
  int64_t unitsFrom1900;
  int64_t microseconds;
  int64_t milliseconds;
};

// Ten units make a microsecond and 10000 a millisecond. -15 units must give -1 microsecond, where
// rounding down would give -2.
TEST(FileTimeConversionTest, PartsOfAUnitTruncateTowardZero) {
  const UnitCase cases[] = {
      {"the origin", 0, 0, 0},
      {"one microsecond", 10, 1, 0},
      {"half a microsecond before the origin", -5, 0, 0},
      {"one and a half microseconds before", -15, -1, 0},
      {"one millisecond", 10000, 1000, 1},
      {"one and a half milliseconds before", -15000, -1500, -1},
      {"the first Windows moment", -kFileTimeAt1900, -kFileTimeAt1900 / 10,
       -kFileTimeAt1900 / 10000},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.what);
    FILETIME time = fileTimeOf(uint64_t(kFileTimeAt1900 + c.unitsFrom1900));
    EXPECT_EQ(fileTimeToMicroseconds(&time), c.microseconds);
    EXPECT_EQ(fileTimeToMilliseconds(&time), c.milliseconds);
  }
}

TEST(FileTimeConversionTest, MicrosecondsFillTheLowHalfFirst) {
  // Both halves start with junk, so a half the conversion leaves unwritten shows up.
  FILETIME time = {0xDEAD, 0xBEEF};
  microsecondsToFileTime(0, &time);
  EXPECT_EQ(unitsOf(time), uint64_t(94354848000000000ULL));
  EXPECT_EQ(time.dwLowDateTime, DWORD(94354848000000000ULL & 0xFFFFFFFFu));
  microsecondsToFileTime(-kFileTimeAt1900 / 10, &time);
  EXPECT_EQ(time.dwLowDateTime, 0u);
  EXPECT_EQ(time.dwHighDateTime, 0u);
}

// The first and the last time a file time holds convert and come back; one beyond
// either end, the smallest and the largest value among them, gives a file time with all
// bits set instead of one wrapped round to another date.
TEST(FileTimeConversionTest, TimesBeyondTheFileTimesAreRefused) {
  const int64_t earliest = -kFileTimeAt1900 / 10;
  // The limit is a signed 64-bit count of units, and the division drops the last 7 of them. This
  // time converts to 9223372036854775800 units; one microsecond more would pass INT64_MAX.
  const int64_t latest = (INT64_MAX - kFileTimeAt1900) / 10;
  for (int64_t held : {earliest, latest}) {
    FILETIME time;
    EXPECT_TRUE(microsecondsToFileTime(held, &time)) << held;
    EXPECT_EQ(held, fileTimeToMicroseconds(&time));
  }
  for (int64_t beyond : {earliest - 1, latest + 1, INT64_MIN, INT64_MAX}) {
    FILETIME time = {};
    EXPECT_FALSE(microsecondsToFileTime(beyond, &time)) << beyond;
    EXPECT_EQ(~uint64_t(0), unitsOf(time)) << beyond;
  }
}

}  // namespace
