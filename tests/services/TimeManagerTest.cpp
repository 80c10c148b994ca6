// Behaviour of the time manager that holds in every time zone.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vemo/ITimeManager.h"
#include "vemo/String.h"
#include "vemo/win32/CTimeManager.h"

using namespace vemo;

namespace {

// Times are counted in microseconds from the start of 1900, so a minute is 60 * 1000000.
const int64_t kMinute = 60000000LL;
// The years 1900 to 1999 have 36524 days, since 1900 itself is no leap year; times 86400000000
// microseconds a day this gives the value.
const int64_t k2000 = 3155673600000000LL;  // 2000-01-01 00:00 UTC
const int64_t kJuly2021Noon = 3834129600000000LL;

DateTime record(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int millisecond = 0) {
  // The microsecond, the weekday and the offsets are not set here and keep the values a new
  // DateTime has.
  DateTime r;
  r.year = year;
  r.month = month;
  r.day = day;
  r.hour = hour;
  r.minute = minute;
  r.second = second;
  r.millisecond = millisecond;
  return r;
}

// Year to microsecond of a record.
std::vector<int> fieldsOf(const DateTime& r) {
  return {r.year, r.month, r.day, r.hour, r.minute, r.second, r.millisecond, r.microsecond};
}

class TimeManagerTest : public ::testing::Test {
 protected:
  P<ITimeManager> times = make<win32::CTimeManager>();
};

TEST_F(TimeManagerTest, TheClockInMillisecondsIsTheClockInMicrosecondsDividedBy1000) {
  // The millisecond clock is read between two microsecond readings, so it must lie between them
  // after division. A single pair could differ by the time that passes between the calls.
  const int64_t before = times->getTime();
  const int64_t ms = times->getTimeMs();
  const int64_t after = times->getTime();
  EXPECT_LE(before / 1000, ms);
  EXPECT_GE(after / 1000, ms);
  EXPECT_GT(before, int64_t(3786825600000000LL));  // later than 2020
}

TEST_F(TimeManagerTest, RecordsOfTimes) {
  // Weekdays count from Sunday as 0, so Monday 1 January 1900 gives 1. Times before 1900 round
  // down: -1500 is two milliseconds back plus 500 microseconds, hence 998 and 500, not 999 and a
  // negative rest. The leap day lies 31 + 28 = 59 days after 1 January.
  struct Case {
    const char* what;
    int64_t time;
    DateTime expected;
    int microsecond;
    int dayOfWeek;
  } const cases[] = {
      {"the start of the scale", 0, record(1900, 1, 1), 0, 1},
      {"milliseconds and microseconds", 1500, record(1900, 1, 1, 0, 0, 0, 1), 500, 1},
      {"before 1900", -1500, record(1899, 12, 31, 23, 59, 59, 998), 500, 0},
      {"2000", k2000, record(2000, 1, 1), 0, 6},
      {"a leap day", k2000 + 59 * 86400000000LL + 1, record(2000, 2, 29), 1, 2},
  };
  for (const Case& c : cases) {
    DateTime got;
    // The offsets are filled with other values first. The conversion has to reset the two zone
    // offsets to 0 and leave offsetMinutes as it was, which zeros at the start could not show.
    got.offsetMinutes = 77;
    got.standardOffset = got.utcOffset = 5;
    times->toUTCDateTime(got, c.time);
    EXPECT_EQ(c.expected.year, got.year) << c.what;
    EXPECT_EQ(c.expected.month, got.month) << c.what;
    EXPECT_EQ(c.expected.day, got.day) << c.what;
    EXPECT_EQ(c.expected.hour, got.hour) << c.what;
    EXPECT_EQ(c.expected.minute, got.minute) << c.what;
    EXPECT_EQ(c.expected.second, got.second) << c.what;
    EXPECT_EQ(c.expected.millisecond, got.millisecond) << c.what;
    EXPECT_EQ(c.microsecond, got.microsecond) << c.what;
    EXPECT_EQ(c.dayOfWeek, got.dayOfWeek) << c.what;
    EXPECT_EQ(0, got.standardOffset) << c.what;
    EXPECT_EQ(0, got.utcOffset) << c.what;
    EXPECT_EQ(77, got.offsetMinutes) << c.what;  // not this operation's field
  }
}

TEST_F(TimeManagerTest, MillisecondRecordsOfTimes) {
  DateTime got;
  // One millisecond before the scale starts is 23:59:59.999 on 31 December 1899.
  times->toUTCDateTimeMs(got, -1);
  EXPECT_EQ(1899, got.year);
  EXPECT_EQ(999, got.millisecond);
  EXPECT_EQ(0, got.microsecond);
  times->toUTCDateTimeMs(got, k2000 / 1000 + 1);
  EXPECT_EQ(2000, got.year);
  EXPECT_EQ(1, got.millisecond);
}

TEST_F(TimeManagerTest, TimesOfRecordsSetTheDayOfTheWeek) {
  DateTime r = record(2000, 1, 1);
  // The weekday passed in is wrong on purpose: it must not affect the time, and the conversion
  // replaces it with 6, the Saturday that 1 January 2000 was.
  r.dayOfWeek = 3;
  EXPECT_EQ(k2000, times->fromUTCDateTime(r));
  EXPECT_EQ(6, r.dayOfWeek);
  r.dayOfWeek = 0;
  EXPECT_EQ(k2000 / 1000, times->fromUTCDateTimeMs(r));
  EXPECT_EQ(6, r.dayOfWeek);
  // The same record gives -1 in milliseconds and -1000 in microseconds, so the sign is kept below
  // zero in both units.
  DateTime early = record(1899, 12, 31, 23, 59, 59, 999);
  EXPECT_EQ(-1, times->fromUTCDateTimeMs(early));
  EXPECT_EQ(-1000, times->fromUTCDateTime(early));
}

TEST_F(TimeManagerTest, TheRoundTripLosesThePartBelowTheMillisecond) {
  DateTime r;
  // The added 1234567 microseconds are 1 second, 234 milliseconds and 567 microseconds. The record
  // holds all of them, but the way back leaves out its microsecond field and returns 1234000.
  times->toUTCDateTime(r, k2000 + 1234567);
  EXPECT_EQ(567, r.microsecond);
  EXPECT_EQ(k2000 + 1234000, times->fromUTCDateTime(r));
}

// A record that names no date of the calendar's range gives the marker in every form,
// and its day of the week stays as it was.
TEST_F(TimeManagerTest, ARecordThatIsNoDateGivesTheMarker) {
  // The cases sit just outside what is allowed. The year 2021 + 65536 would turn into a valid 2021
  // if it were cut to 16 bits, so the range has to be checked before the year is narrowed. The
  // last case is one millisecond after the latest time, whose record ends in 477.
  struct Case {
    const char* what;
    DateTime record;
  } const cases[] = {
      {"a month 13", record(2021, 13, 1)},
      {"a month 0", record(2021, 0, 1)},
      {"a 31 June", record(2021, 6, 31)},
      {"a 29 February outside a leap year", record(2021, 2, 29)},
      {"a day 0", record(2021, 6, 0)},
      {"a leap second", record(2016, 12, 31, 23, 59, 60)},
      {"an hour 24", record(2021, 6, 1, 24)},
      {"a minute 60", record(2021, 6, 1, 12, 60)},
      {"a millisecond 1000", record(2021, 6, 1, 12, 0, 0, 1000)},
      {"a negative second", record(2021, 6, 1, 12, 0, -1)},
      {"the year 1600", record(1600, 12, 31, 23, 59, 59, 999)},
      {"a year past the 16-bit field", record(2021 + 65536, 6, 1)},
      {"a year beyond the range", record(30829, 1, 1)},
      {"a millisecond after the latest time", record(30828, 9, 14, 2, 48, 5, 478)},
  };
  // The UTC conversions take the record by reference because they write the weekday into it; the
  // local ones take a copy. So only the first kind is checked for leaving the weekday alone.
  typedef int64_t (ITimeManager::*ByReference)(DateTime&);
  typedef int64_t (ITimeManager::*ByValue)(DateTime);
  const ByReference byReference[] = {&ITimeManager::fromUTCDateTime,
                                     &ITimeManager::fromUTCDateTimeMs};
  const ByValue byValue[] = {&ITimeManager::fromLocalDateTime, &ITimeManager::fromLocalDateTimeMs};
  for (const Case& c : cases) {
    for (ByReference convert : byReference) {
      DateTime r = c.record;
      r.dayOfWeek = 4;
      // The marker is the same in the millisecond forms; it is not divided by 1000.
      EXPECT_EQ(kNoTime, (times.get()->*convert)(r)) << c.what;
      EXPECT_EQ(4, r.dayOfWeek) << c.what;
    }
    for (ByValue convert : byValue) EXPECT_EQ(kNoTime, (times.get()->*convert)(c.record)) << c.what;
  }
}

// The ends of the range convert both ways; a time beyond them is shown as the nearer end.
TEST_F(TimeManagerTest, TimesBeyondTheCalendarAreShownAsItsNearerEnd) {
  DateTime earliest, latest;
  times->toUTCDateTime(earliest, kEarliestTime);
  times->toUTCDateTime(latest, kLatestTime);
  EXPECT_EQ((std::vector<int>{1601, 1, 1, 0, 0, 0, 0, 0}), fieldsOf(earliest));
  EXPECT_EQ((std::vector<int>{30828, 9, 14, 2, 48, 5, 477, 580}), fieldsOf(latest));
  // The earliest time is a whole millisecond and comes back exactly. The latest has 580
  // microseconds beyond its millisecond, which the way back drops.
  EXPECT_EQ(kEarliestTime, times->fromUTCDateTime(earliest));
  EXPECT_EQ(kLatestTime - 580, times->fromUTCDateTime(latest));

  struct Case {
    const char* what;
    int64_t time;
    // This refers to one of the two records above, so both have to be filled in before the table
    // is used.
    const DateTime& shown;
  } const cases[] = {
      {"the largest time", INT64_MAX, latest},
      {"just after the latest", kLatestTime + 1, latest},
      {"the smallest time", INT64_MIN, earliest},
      {"just before the earliest", kEarliestTime - 1, earliest},
  };
  for (const Case& c : cases) {
    DateTime got;
    times->toUTCDateTime(got, c.time);
    EXPECT_EQ(fieldsOf(c.shown), fieldsOf(got)) << c.what;
    DateTime local, localOfEnd;
    times->toLocalDateTime(local, c.time);
    // The local form is compared with the local form of the nearer end, not with fixed fields, so
    // the check holds in every zone. The sign is enough to choose the end, as the times in the
    // table lie beyond one end or the other.
    times->toLocalDateTime(localOfEnd, c.time > 0 ? kLatestTime : kEarliestTime);
    EXPECT_EQ(fieldsOf(localOfEnd), fieldsOf(local)) << c.what << ", local";
  }
  DateTime got;
  // Turning this into microseconds would overflow: INT64_MAX * 1000 wraps to -1000, a time at the
  // end of 1899, and INT64_MIN * 1000 wraps to 0, the start of 1900. The limits have to be applied
  // before the multiplication.
  times->toUTCDateTimeMs(got, INT64_MAX);
  EXPECT_EQ(30828, got.year) << "milliseconds";
  times->toUTCDateTimeMs(got, INT64_MIN);
  EXPECT_EQ(1601, got.year) << "milliseconds";
  times->toLocalDateTimeMs(got, INT64_MAX);
  EXPECT_NE(1899, got.year) << "local milliseconds";
}

// A time beyond the calendar, the marker among them, keeps its value through the zone
// conversions: in a zone away from UTC their arithmetic would wrap the largest and the
// smallest round to the other end. Shown, such a time has no date.
TEST_F(TimeManagerTest, TimesBeyondTheCalendarPassTheZoneConversionsUnchanged) {
  for (int64_t time : {kNoTime, INT64_MIN + 1, kEarliestTime - 1, kLatestTime + 1, INT64_MAX}) {
    SCOPED_TRACE(time);
    EXPECT_EQ(time, times->utcToLocal(time));
    EXPECT_EQ(time, times->localToUTC(time));
    EXPECT_EQ(0, times->getUTCOffset(time));
    // Both strings start with text, so finding them empty shows that the calls cleared them and
    // did not just leave them alone.
    String date("x"), both("x");
    times->formatDate(date, time);
    times->formatDateTime(both, time);
    EXPECT_TRUE(date.isEmpty());
    EXPECT_TRUE(both.isEmpty());
  }
}

TEST_F(TimeManagerTest, LocalTimesAgreeWithTheOffset) {
  const int64_t offset = times->getUTCOffset(kJuly2021Noon);
  // The offset is what is added to UTC to get local time, so it is positive east of Greenwich.
  EXPECT_EQ(kJuly2021Noon + offset, times->utcToLocal(kJuly2021Noon));
  EXPECT_EQ(kJuly2021Noon, times->localToUTC(kJuly2021Noon + offset));
  // Zones in use in 2021 lie whole quarters of an hour from UTC, some of them at 30 or 45 minutes,
  // so a whole hour cannot be expected.
  EXPECT_EQ(0, offset % (15 * kMinute));
  DateTime local;
  // The added 2500 microseconds become 2 milliseconds and 500 microseconds. Converting back takes
  // the offset off again and loses the 500, which leaves 2000.
  times->toLocalDateTime(local, kJuly2021Noon + 2500);
  EXPECT_EQ(offset, local.utcOffset);
  EXPECT_EQ(times->getStandardOffset(), local.standardOffset);
  EXPECT_EQ(2, local.millisecond);
  EXPECT_EQ(500, local.microsecond);
  EXPECT_EQ(kJuly2021Noon + 2000, times->fromLocalDateTime(local));
  EXPECT_EQ((kJuly2021Noon + 2000) / 1000, times->fromLocalDateTimeMs(local));
  DateTime localMs;
  times->toLocalDateTimeMs(localMs, kJuly2021Noon / 1000);
  EXPECT_EQ(local.hour, localMs.hour);
  EXPECT_EQ(local.minute, localMs.minute);
}

// A time between two milliseconds has the same offset as its millisecond.
TEST_F(TimeManagerTest, OffsetsOfTimesBelowTheMillisecondAreWholeMinutes) {
  const int64_t offset = times->getUTCOffset(kJuly2021Noon);
  // An offset worked out from a rounded time would be wrong by the part rounded off, here 1, 499
  // or 999 microseconds, and localToUTC would carry that error on.
  for (int64_t below : {1, 499, 999}) {
    EXPECT_EQ(offset, times->getUTCOffset(kJuly2021Noon + below)) << below;
    EXPECT_EQ(kJuly2021Noon + below, times->localToUTC(kJuly2021Noon + offset + below)) << below;
  }
}

TEST_F(TimeManagerTest, RecordConversionsMatchTheTimeConversions) {
  DateTime expected;
  times->toLocalDateTime(expected, kJuly2021Noon);
  DateTime utc = record(2021, 7, 1, 12);
  DateTime local = times->utcToLocalDateTime(utc);
  EXPECT_EQ(expected.year, local.year);
  EXPECT_EQ(expected.day, local.day);
  EXPECT_EQ(expected.hour, local.hour);
  EXPECT_EQ(expected.minute, local.minute);
  EXPECT_EQ(expected.dayOfWeek, local.dayOfWeek);
  // Unlike toLocalDateTime, the record conversion does not fill in the offset, although the
  // calendar fields agree.
  EXPECT_EQ(0, local.utcOffset);
  DateTime back = times->localToUTCDateTime(local);
  EXPECT_EQ(2021, back.year);
  EXPECT_EQ(7, back.month);
  EXPECT_EQ(1, back.day);
  EXPECT_EQ(12, back.hour);
  EXPECT_EQ(4, back.dayOfWeek);  // a Thursday
}

// The fields of a record below its second, and its offsets.
typedef std::vector<int64_t> PartsBelowTheSecond;
// An hour's offset is 3600000000 microseconds, too many for 32 bits, so all the fields are widened
// to compare as one list.
PartsBelowTheSecond partsBelowTheSecond(const DateTime& r) {
  return {r.millisecond, r.microsecond, r.offsetMinutes, r.standardOffset, r.utcOffset};
}

// A converted record holds the calendar fields to the second and the weekday only; one
// the zone conversion refuses comes back as it went in.
TEST_F(TimeManagerTest, RecordConversionsKeepOnlyWholeSecondsOrTheRecordTheyRefuse) {
  // Each field below the second gets a value other than zero, so the zeros expected of a converted
  // record show that it was reset.
  DateTime utc = record(2021, 7, 1, 12, 30, 15, 250);
  utc.microsecond = 7;
  utc.offsetMinutes = 99;
  utc.standardOffset = utc.utcOffset = 5;
  typedef DateTime (ITimeManager::*Conversion)(const DateTime&);
  const Conversion conversions[] = {&ITimeManager::utcToLocalDateTime,
                                    &ITimeManager::localToUTCDateTime};
  for (Conversion convert : conversions) {
    const DateTime converted = (times.get()->*convert)(utc);
    EXPECT_EQ(2021, converted.year);
    EXPECT_EQ(15, converted.second);
    EXPECT_EQ(PartsBelowTheSecond({0, 0, 0, 0, 0}), partsBelowTheSecond(converted));

    // Month 13 makes the conversion refuse the record. The result then has to carry the original
    // milliseconds, microseconds and offsets too, not a half-cleared copy.
    DateTime noDate = utc;
    noDate.month = 13;
    const DateTime refused = (times.get()->*convert)(noDate);
    EXPECT_EQ(13, refused.month);
    EXPECT_EQ(partsBelowTheSecond(utc), partsBelowTheSecond(refused));
  }
}

TEST_F(TimeManagerTest, TheLocalClockReportsItsOffsetInMinutes) {
  const DateTime now = times->getLocalDateTime();
  const int64_t offset = times->getUTCOffset(times->getTime());
  // The record gives the offset in minutes while getUTCOffset gives microseconds: two hours are
  // 7200000000 / 60000000 = 120.
  EXPECT_EQ(offset / kMinute, now.offsetMinutes);
  // The current time is cut to whole seconds in this record, so the field is 0 whenever the test
  // runs.
  EXPECT_EQ(0, now.millisecond);
  EXPECT_GE(now.year, 2020);
  const DateTime utcNow = times->getUTCDateTime();
  EXPECT_EQ(0, utcNow.offsetMinutes);
  EXPECT_GE(utcNow.year, 2020);
}

TEST_F(TimeManagerTest, DateAndTimeJoinWithOneSpace) {
  String date, clock, both;
  times->formatDate(date, kJuly2021Noon);
  times->formatTime(clock, kJuly2021Noon);
  times->formatDateTime(both, kJuly2021Noon);
  ASSERT_FALSE(date.isEmpty());
  ASSERT_FALSE(clock.isEmpty());
  // The joined text is compared with its two parts and not with a fixed string, so the check does
  // not depend on how dates and times are written on the machine.
  EXPECT_TRUE(both.equals(date + " " + clock));
}

// Windows shows no date before 1601; the time of day alone is not shown either.
TEST_F(TimeManagerTest, NoDateTextMeansNoDateAndTimeText) {
  // That is 109500 days before 1900. Leap days are not counted in, so the time falls in March 1600
  // and still lies before the calendar's first year.
  const int64_t before1601 = -300LL * 365 * 86400000000LL;
  String date, clock, both;
  times->formatDate(date, before1601);
  times->formatTime(clock, before1601);
  times->formatDateTime(both, before1601);
  EXPECT_TRUE(date.isEmpty());
  // The time of day can be shown without a valid date, so formatTime alone still gives text; only
  // the joined form depends on the date.
  EXPECT_FALSE(clock.isEmpty());
  EXPECT_TRUE(both.isEmpty());
}

TEST_F(TimeManagerTest, TheProcessWideTimeManagerIsOneObject) {
  // The shared object is reached through getTimeManager, apart from the fixture's own manager, and
  // a second call has to return the same address.
  ITimeManager* shared = getTimeManager().get();
  ASSERT_NE(nullptr, shared);
  EXPECT_EQ(shared, getTimeManager().get());
}

}  // namespace
