// The daylight-saving rules of a zone record, as used when the kernel offers no zone
// conversion: pure functions of the given records.
#include <gtest/gtest.h>
#include <windows.h>

#include "vemo/win32/CTimeManager.h"

using namespace vemo;
using vemo::win32::CTimeManager;

namespace {

// Times are counted in microseconds, so a minute is 60 * 1000000.
const int64_t kMinute = 60000000LL;

// Builds the recurring form of a Windows transition date: the year stays 0, wDayOfWeek counts from
// Sunday as 0, and wDay holds the week of the month, where 5 means the last one.
SYSTEMTIME rule(int month, int weekday, int week, int hour, int minute = 0) {
  SYSTEMTIME r = {};
  r.wMonth = static_cast<WORD>(month);
  r.wDayOfWeek = static_cast<WORD>(weekday);
  r.wDay = static_cast<WORD>(week);
  r.wHour = static_cast<WORD>(hour);
  r.wMinute = static_cast<WORD>(minute);
  return r;
}

// Leaves wDayOfWeek at 0 whatever the date is, so a comparison has to work out the weekday from
// year, month and day.
SYSTEMTIME at(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
  SYSTEMTIME t = {};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  t.wMilliseconds = static_cast<WORD>(ms);
  return t;
}

int64_t utc(int year, int month, int day, int hour, int minute) {
  DateTime record;
  record.year = year;
  record.month = month;
  record.day = day;
  record.hour = hour;
  record.minute = minute;
  return make<CTimeManager>()->fromUTCDateTime(record);
}

// UTC+1; summer from the last Sunday of March 02:00 to the last Sunday of October 03:00.
TIME_ZONE_INFORMATION centralEurope() {
  // Windows biases are minutes to add to local time to get UTC, so zones east of Greenwich are
  // negative. In summer both biases add up: -60 - 60 = -120, or UTC+2. Each transition is given in
  // the wall clock valid just before it, so 02:00 in March and 03:00 in October are both 01:00
  // UTC.
  TIME_ZONE_INFORMATION zone = {};
  zone.Bias = -60;
  zone.DaylightBias = -60;
  zone.DaylightDate = rule(3, 0, 5, 2);
  zone.StandardDate = rule(10, 0, 5, 3);
  return zone;
}

// UTC+10; summer from the first Sunday of October 02:00 to the first Sunday of April 03:00.
TIME_ZONE_INFORMATION eastAustralia() {
  // Summer starts in a later month than it ends, so it spans the new year: a time before April or
  // after the October change is summer, with 600 + 60 = 660 minutes.
  TIME_ZONE_INFORMATION zone = {};
  zone.Bias = -600;
  zone.DaylightBias = -60;
  zone.DaylightDate = rule(10, 0, 1, 2);
  zone.StandardDate = rule(4, 0, 1, 3);
  return zone;
}

// UTC+5:30, no daylight saving; the daylight bias is set but never applies.
TIME_ZONE_INFORMATION india() {
  // Both transition dates stay zero, and month 0 means that the zone has no changes.
  TIME_ZONE_INFORMATION zone = {};
  zone.Bias = -330;
  zone.DaylightBias = -60;
  return zone;
}

// The result is -1, 0 or 1 for a time before, at or after the rule's moment in that month. In
// February 2021 a fifth Sunday would be day 35, so the rule falls back to the 28th; in May the
// fourth Sunday is the 23rd, which makes the 30th later.
TEST(ZoneRulesTest, CompareTransitionDate) {
  struct Case {
    const char* what;
    SYSTEMTIME time;
    SYSTEMTIME rule;
    int expected;
  } const cases[] = {
      {"earlier month", at(2021, 2, 28, 5, 0), rule(3, 0, 5, 2), -1},
      {"later month", at(2021, 4, 1, 0, 0), rule(3, 0, 5, 2), 1},
      {"fifth Sunday of a month with four is the last", at(2021, 2, 28, 2, 0), rule(2, 0, 5, 2), 0},
      {"day before the last Sunday", at(2021, 2, 27, 23, 59), rule(2, 0, 5, 2), -1},
      {"fifth Sunday where there are five", at(2021, 5, 30, 2, 0), rule(5, 0, 5, 2), 0},
      {"fourth Sunday of a month with five", at(2021, 5, 30, 2, 0), rule(5, 0, 4, 2), 1},
      {"month starts on the rule's weekday", at(2021, 8, 1, 2, 0), rule(8, 0, 1, 2), 0},
      {"rule's weekday before the first day's", at(2021, 2, 7, 2, 0), rule(2, 0, 1, 2), 0},
      {"hour before", at(2021, 3, 28, 1, 59), rule(3, 0, 5, 2), -1},
      {"hour after", at(2021, 3, 28, 3, 0), rule(3, 0, 5, 2), 1},
      {"minute before", at(2021, 3, 28, 2, 29), rule(3, 0, 5, 2, 30), -1},
      {"a second past the minute", at(2021, 3, 28, 2, 0, 1), rule(3, 0, 5, 2), 1},
      {"a millisecond past the minute", at(2021, 3, 28, 2, 0, 0, 1), rule(3, 0, 5, 2), 1},
      {"no week number: day 0", at(2021, 3, 1, 0, 0), rule(3, 0, 0, 0), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, CTimeManager::compareTransitionDate(c.time, c.rule)) << c.what;
  }
}

// The pairs a minute apart pin the exact change: 00:59 UTC on 28 March is 01:59 at +60, while
// 01:00 UTC reaches the rule's 02:00 and gets +120.
TEST(ZoneRulesTest, UtcToLocalInZone) {
  struct Case {
    const char* what;
    TIME_ZONE_INFORMATION zone;
    int64_t utc;
    int offsetMinutes;
  } const cases[] = {
      {"summer", centralEurope(), utc(2021, 7, 1, 12, 0), 120},
      {"winter", centralEurope(), utc(2021, 1, 1, 12, 0), 60},
      {"a minute before summer starts", centralEurope(), utc(2021, 3, 28, 0, 59), 60},
      {"summer starts", centralEurope(), utc(2021, 3, 28, 1, 0), 120},
      {"a minute before summer ends", centralEurope(), utc(2021, 10, 31, 0, 59), 120},
      {"summer ends", centralEurope(), utc(2021, 10, 31, 1, 0), 60},
      {"southern summer in January", eastAustralia(), utc(2021, 1, 15, 0, 0), 660},
      {"southern winter in July", eastAustralia(), utc(2021, 7, 15, 0, 0), 600},
      {"southern summer in December", eastAustralia(), utc(2021, 12, 15, 0, 0), 660},
      {"no daylight saving", india(), utc(2021, 7, 1, 12, 0), 330},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.utc + c.offsetMinutes * kMinute, CTimeManager::utcToLocalInZone(c.utc, c.zone))
        << c.what;
  }
}

// Here utc() only turns a wall clock into a number: 14:00 in the Berlin-like summer, less 120
// minutes, is 12:00 UTC. No case lies in a skipped or repeated hour, where the answer would be
// ambiguous.
TEST(ZoneRulesTest, LocalToUtcInZone) {
  struct Case {
    const char* what;
    TIME_ZONE_INFORMATION zone;
    int64_t local;
    int offsetMinutes;
  } const cases[] = {
      {"summer", centralEurope(), utc(2021, 7, 1, 14, 0), 120},
      {"winter", centralEurope(), utc(2021, 1, 1, 13, 0), 60},
      {"southern summer", eastAustralia(), utc(2021, 1, 15, 11, 0), 660},
      {"southern winter", eastAustralia(), utc(2021, 7, 15, 10, 0), 600},
      {"no daylight saving", india(), utc(2021, 7, 1, 17, 30), 330},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.local - c.offsetMinutes * kMinute, CTimeManager::localToUTCInZone(c.local, c.zone))
        << c.what;
  }
}

}  // namespace
