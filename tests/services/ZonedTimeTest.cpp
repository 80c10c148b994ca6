// The time manager in named time zones and locales. Wine takes both from the process's
// environment at start, so ctest runs this program once more for each row below with
// TZ and LC_ALL set (tests/services/CMakeLists.txt); in other runs these tests skip.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vemo/ITimeManager.h"
#include "vemo/String.h"
#include "vemo/win32/CTimeManager.h"

using namespace vemo;
using vemo::win32::CTimeManager;

namespace {

const int64_t kMinute = 60000000LL;
// Noon UTC on 1 July and 1 January, in the time manager's microseconds. They are 181 days apart
// and far from any clock change in the table below, so one falls in summer and one in winter
// wherever a zone has both.
const int64_t kJuly2021Noon = 3834129600000000LL;
const int64_t kJanuary2021Noon = 3818491200000000LL;
// 12:00 plus 65 minutes. The text tests expect 13:05 in each zone, whatever its offset, so the
// formatting functions must show the value as given without converting it.
const int64_t kJuly2021At1305 = kJuly2021Noon + 65 * kMinute;

// Offsets are minutes east of UTC. The standard offset is kept apart from the two seasonal ones
// because it equals January's in the north but July's in Sydney.
struct Zone {
  const char* tz;
  const char* locale;
  int standardMinutes;
  int julyMinutes;
  int januaryMinutes;
  const char* dateText;  // of 2021-07-01 13:05
  const char* timeText;
};

// The rows differ on purpose in what they exercise: a northern and a southern summer, a half-hour
// offset without changes, a negative offset, and different orders of day and month and clock
// styles.
const Zone kZones[] = {
    {"Europe/Berlin", "de_DE.UTF-8", 60, 120, 60, "1.7.2021", "13:05"},
    {"Asia/Kolkata", "en_US.UTF-8", 330, 330, 330, "7/1/2021", "1:05 PM"},
    {"America/Los_Angeles", "fr_FR.UTF-8", -480, -420, -480, "01/07/2021", "13:05"},
    {"Australia/Sydney", "en_US.UTF-8", 600, 600, 660, "7/1/2021", "1:05 PM"},
};

// Both variables must match the same row; Sydney's zone with Berlin's locale gives null, as does
// an unset variable. The result points into the constant table, so it stays valid for the whole
// run.
const Zone* zoneOfThisRun() {
  const char* tz = std::getenv("TZ");
  const char* locale = std::getenv("LC_ALL");
  if (!tz || !locale) return nullptr;
  for (const Zone& zone : kZones) {
    if (std::strcmp(zone.tz, tz) == 0 && std::strcmp(zone.locale, locale) == 0) return &zone;
  }
  return nullptr;
}

// Every half hour within three hours of the 2021 changes of each zone: the UTC instant and
// the local wall clock the zone database gives for it. "repeated" marks the second pass
// through the hour that the change back to standard time repeats.
struct ClockChangeRow {
  const char* tz;
  const char* utc;
  const char* local;
  bool repeated;
};

// Each change has 13 rows, from three hours before to three hours after, so a zone with changes
// has 26. In Berlin the local clock goes from 01:30 to 03:00 in March, and shows 02:00 and 02:30
// twice in October. Kolkata has no rows.
const ClockChangeRow kClockChanges[] = {
    // Europe/Berlin
    {"Europe/Berlin", "2021-03-27 22:00", "2021-03-27 23:00", false},
    {"Europe/Berlin", "2021-03-27 22:30", "2021-03-27 23:30", false},
    {"Europe/Berlin", "2021-03-27 23:00", "2021-03-28 00:00", false},
    {"Europe/Berlin", "2021-03-27 23:30", "2021-03-28 00:30", false},
    {"Europe/Berlin", "2021-03-28 00:00", "2021-03-28 01:00", false},
    {"Europe/Berlin", "2021-03-28 00:30", "2021-03-28 01:30", false},
    {"Europe/Berlin", "2021-03-28 01:00", "2021-03-28 03:00", false},
    {"Europe/Berlin", "2021-03-28 01:30", "2021-03-28 03:30", false},
    {"Europe/Berlin", "2021-03-28 02:00", "2021-03-28 04:00", false},
    {"Europe/Berlin", "2021-03-28 02:30", "2021-03-28 04:30", false},
    {"Europe/Berlin", "2021-03-28 03:00", "2021-03-28 05:00", false},
    {"Europe/Berlin", "2021-03-28 03:30", "2021-03-28 05:30", false},
    {"Europe/Berlin", "2021-03-28 04:00", "2021-03-28 06:00", false},
    {"Europe/Berlin", "2021-10-30 22:00", "2021-10-31 00:00", false},
    {"Europe/Berlin", "2021-10-30 22:30", "2021-10-31 00:30", false},
    {"Europe/Berlin", "2021-10-30 23:00", "2021-10-31 01:00", false},
    {"Europe/Berlin", "2021-10-30 23:30", "2021-10-31 01:30", false},
    {"Europe/Berlin", "2021-10-31 00:00", "2021-10-31 02:00", false},
    {"Europe/Berlin", "2021-10-31 00:30", "2021-10-31 02:30", false},
    {"Europe/Berlin", "2021-10-31 01:00", "2021-10-31 02:00", true},
    {"Europe/Berlin", "2021-10-31 01:30", "2021-10-31 02:30", true},
    {"Europe/Berlin", "2021-10-31 02:00", "2021-10-31 03:00", false},
    {"Europe/Berlin", "2021-10-31 02:30", "2021-10-31 03:30", false},
    {"Europe/Berlin", "2021-10-31 03:00", "2021-10-31 04:00", false},
    {"Europe/Berlin", "2021-10-31 03:30", "2021-10-31 04:30", false},
    {"Europe/Berlin", "2021-10-31 04:00", "2021-10-31 05:00", false},
    // Australia/Sydney
    {"Australia/Sydney", "2021-04-03 13:00", "2021-04-04 00:00", false},
    {"Australia/Sydney", "2021-04-03 13:30", "2021-04-04 00:30", false},
    {"Australia/Sydney", "2021-04-03 14:00", "2021-04-04 01:00", false},
    {"Australia/Sydney", "2021-04-03 14:30", "2021-04-04 01:30", false},
    {"Australia/Sydney", "2021-04-03 15:00", "2021-04-04 02:00", false},
    {"Australia/Sydney", "2021-04-03 15:30", "2021-04-04 02:30", false},
    {"Australia/Sydney", "2021-04-03 16:00", "2021-04-04 02:00", true},
    {"Australia/Sydney", "2021-04-03 16:30", "2021-04-04 02:30", true},
    {"Australia/Sydney", "2021-04-03 17:00", "2021-04-04 03:00", false},
    {"Australia/Sydney", "2021-04-03 17:30", "2021-04-04 03:30", false},
    {"Australia/Sydney", "2021-04-03 18:00", "2021-04-04 04:00", false},
    {"Australia/Sydney", "2021-04-03 18:30", "2021-04-04 04:30", false},
    {"Australia/Sydney", "2021-04-03 19:00", "2021-04-04 05:00", false},
    {"Australia/Sydney", "2021-10-02 13:00", "2021-10-02 23:00", false},
    {"Australia/Sydney", "2021-10-02 13:30", "2021-10-02 23:30", false},
    {"Australia/Sydney", "2021-10-02 14:00", "2021-10-03 00:00", false},
    {"Australia/Sydney", "2021-10-02 14:30", "2021-10-03 00:30", false},
    {"Australia/Sydney", "2021-10-02 15:00", "2021-10-03 01:00", false},
    {"Australia/Sydney", "2021-10-02 15:30", "2021-10-03 01:30", false},
    {"Australia/Sydney", "2021-10-02 16:00", "2021-10-03 03:00", false},
    {"Australia/Sydney", "2021-10-02 16:30", "2021-10-03 03:30", false},
    {"Australia/Sydney", "2021-10-02 17:00", "2021-10-03 04:00", false},
    {"Australia/Sydney", "2021-10-02 17:30", "2021-10-03 04:30", false},
    {"Australia/Sydney", "2021-10-02 18:00", "2021-10-03 05:00", false},
    {"Australia/Sydney", "2021-10-02 18:30", "2021-10-03 05:30", false},
    {"Australia/Sydney", "2021-10-02 19:00", "2021-10-03 06:00", false},
    // America/Los_Angeles
    {"America/Los_Angeles", "2021-03-14 07:00", "2021-03-13 23:00", false},
    {"America/Los_Angeles", "2021-03-14 07:30", "2021-03-13 23:30", false},
    {"America/Los_Angeles", "2021-03-14 08:00", "2021-03-14 00:00", false},
    {"America/Los_Angeles", "2021-03-14 08:30", "2021-03-14 00:30", false},
    {"America/Los_Angeles", "2021-03-14 09:00", "2021-03-14 01:00", false},
    {"America/Los_Angeles", "2021-03-14 09:30", "2021-03-14 01:30", false},
    {"America/Los_Angeles", "2021-03-14 10:00", "2021-03-14 03:00", false},
    {"America/Los_Angeles", "2021-03-14 10:30", "2021-03-14 03:30", false},
    {"America/Los_Angeles", "2021-03-14 11:00", "2021-03-14 04:00", false},
    {"America/Los_Angeles", "2021-03-14 11:30", "2021-03-14 04:30", false},
    {"America/Los_Angeles", "2021-03-14 12:00", "2021-03-14 05:00", false},
    {"America/Los_Angeles", "2021-03-14 12:30", "2021-03-14 05:30", false},
    {"America/Los_Angeles", "2021-03-14 13:00", "2021-03-14 06:00", false},
    {"America/Los_Angeles", "2021-11-07 06:00", "2021-11-06 23:00", false},
    {"America/Los_Angeles", "2021-11-07 06:30", "2021-11-06 23:30", false},
    {"America/Los_Angeles", "2021-11-07 07:00", "2021-11-07 00:00", false},
    {"America/Los_Angeles", "2021-11-07 07:30", "2021-11-07 00:30", false},
    {"America/Los_Angeles", "2021-11-07 08:00", "2021-11-07 01:00", false},
    {"America/Los_Angeles", "2021-11-07 08:30", "2021-11-07 01:30", false},
    {"America/Los_Angeles", "2021-11-07 09:00", "2021-11-07 01:00", true},
    {"America/Los_Angeles", "2021-11-07 09:30", "2021-11-07 01:30", true},
    {"America/Los_Angeles", "2021-11-07 10:00", "2021-11-07 02:00", false},
    {"America/Los_Angeles", "2021-11-07 10:30", "2021-11-07 02:30", false},
    {"America/Los_Angeles", "2021-11-07 11:00", "2021-11-07 03:00", false},
    {"America/Los_Angeles", "2021-11-07 11:30", "2021-11-07 03:30", false},
    {"America/Los_Angeles", "2021-11-07 12:00", "2021-11-07 04:00", false},
};

// Uses EXPECT because an ASSERT cannot return from a function that has a result. A malformed text
// is reported with its content, and the record comes back with just the fields read up to that
// point.
DateTime recordOf(const char* text) {
  DateTime record;
  EXPECT_EQ(5, std::sscanf(text, "%d-%d-%d %d:%d", &record.year, &record.month, &record.day,
                           &record.hour, &record.minute))
      << text;
  return record;
}

// Pads with zeros exactly as the table does, since the results are compared as text.
std::string textOf(const DateTime& record) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", record.year, record.month,
                record.day, record.hour, record.minute);
  return text;
}

// Casts each character on its own, which is enough for the plain ASCII texts of the table; it is
// no general conversion.
std::string narrow(const String& text) {
  std::string result;
  for (int i = 0; i < text.getLength(); ++i) result += static_cast<char>(text.charAt(i));
  return result;
}

class ZonedTimeTest : public ::testing::Test {
 protected:
  // Skipping in SetUp also keeps the test body from running, so the tests can use zone without a
  // null check.
  void SetUp() override {
    zone = zoneOfThisRun();
    if (!zone) GTEST_SKIP() << "runs only with TZ and LC_ALL of a row (test_services_zone_*)";
  }

  const Zone* zone = nullptr;
  // Held through the interface, so these tests go through the virtual calls; the rule functions
  // are called on the class itself.
  P<ITimeManager> times = make<CTimeManager>();
};

TEST_F(ZonedTimeTest, OffsetsFollowTheZoneAndItsSummer) {
  EXPECT_EQ(zone->standardMinutes * kMinute, times->getStandardOffset());
  EXPECT_EQ(zone->julyMinutes * kMinute, times->getUTCOffset(kJuly2021Noon));
  EXPECT_EQ(zone->januaryMinutes * kMinute, times->getUTCOffset(kJanuary2021Noon));
  // The way back must find the summer offset from a local time: in Berlin 14:00 local, less 120
  // minutes, is noon UTC again.
  EXPECT_EQ(kJuly2021Noon, times->localToUTC(kJuly2021Noon + zone->julyMinutes * kMinute));
}

TEST_F(ZonedTimeTest, LocalRecordsCarryTheirOffsets) {
  DateTime local;
  times->toLocalDateTime(local, kJuly2021Noon);
  // Hours are counted from the start of 1 July, so a wrong day fails too. For Kolkata, 330 minutes
  // give 12 + 5 = 17 and, below, 30 minutes. Division truncates toward zero, so this suits
  // negative offsets of whole hours only: -210 would give hour 9 and minute -30 in place of 08:30.
  EXPECT_EQ(12 + zone->julyMinutes / 60, local.hour + (local.day - 1) * 24);
  EXPECT_EQ(zone->julyMinutes % 60, local.minute);
  EXPECT_EQ(zone->julyMinutes * kMinute, local.utcOffset);
  EXPECT_EQ(zone->standardMinutes * kMinute, local.standardOffset);
  // The record was filled by toLocalDateTime, so this checks the complete round trip.
  EXPECT_EQ(kJuly2021Noon, times->fromLocalDateTime(local));
}

// A local record converts back to the instant it shows; in the repeated hour it names the
// first pass, as the zone's own conversion of local times does.
TEST_F(ZonedTimeTest, LocalRecordsConvertExactlyAroundClockChanges) {
  // Equal July and January offsets mark a zone without rows, where the count at the end would
  // fail.
  if (zone->julyMinutes == zone->januaryMinutes) GTEST_SKIP() << "a zone without clock changes";
  int rows = 0;
  for (const ClockChangeRow& row : kClockChanges) {
    if (std::strcmp(row.tz, zone->tz) != 0) continue;
    ++rows;
    SCOPED_TRACE(std::string(row.utc) + " UTC, local " + row.local);
    DateTime utcRecord = recordOf(row.utc);
    const int64_t utc = times->fromUTCDateTime(utcRecord);
    // The second pass shows the same wall clock as an hour before. For Berlin, 01:00 UTC on 31
    // October is 02:00 local, but that record converts to the first 02:00, which is 00:00 UTC.
    const int64_t expected = row.repeated ? utc - 60 * kMinute : utc;

    DateTime shown;
    times->toLocalDateTime(shown, utc);
    EXPECT_EQ(row.local, textOf(shown));
    // The round trip is not asserted for the second pass, whose wall clock also belongs to an
    // instant one hour earlier.
    if (!row.repeated) {
      EXPECT_EQ(utc, times->fromLocalDateTime(shown));
    }

    // Parsed from the table and not taken from shown, so no offset filled in by toLocalDateTime
    // can help the conversion.
    DateTime local = recordOf(row.local);
    EXPECT_EQ(expected, times->fromLocalDateTime(local));
    local.millisecond = 250;
    // This variant answers in milliseconds: the expected microseconds are divided by 1000 before
    // the 250 are added.
    EXPECT_EQ(expected / 1000 + 250, times->fromLocalDateTimeMs(local));
    // Reading the local record as if it were UTC gives the plain local time value that localToUTC
    // takes. The 250 milliseconds set above are 250000 microseconds and are taken off again.
    EXPECT_EQ(expected, times->localToUTC(times->fromUTCDateTime(local) - 250000));
  }
  // Guards against a loop that passes because no row matched the zone's name.
  EXPECT_EQ(26, rows) << "two changes of this zone in the table";
}

TEST_F(ZonedTimeTest, TheLocalClockReportsTheZonesOffset) {
  const DateTime now = times->getLocalDateTime();
  const int64_t offset = times->getUTCOffset(times->getTime());
  EXPECT_EQ(offset / kMinute, now.offsetMinutes);
  // The date of the run is unknown, so either seasonal offset is accepted: 60 or 120 in Berlin.
  EXPECT_TRUE(now.offsetMinutes == zone->julyMinutes || now.offsetMinutes == zone->januaryMinutes);
}

// The zone record's own rules give what the kernel's conversion gives.
TEST_F(ZonedTimeTest, TheZoneRecordsRulesAgreeWithTheKernel) {
  TIME_ZONE_INFORMATION record = {};
  GetTimeZoneInformation(&record);
  // Each value is used once as UTC and once as local time. Both readings lie months from a clock
  // change, so neither meets a skipped or repeated hour.
  for (int64_t t : {kJuly2021Noon, kJanuary2021Noon}) {
    EXPECT_EQ(times->utcToLocal(t), CTimeManager::utcToLocalInZone(t, record)) << t;
    EXPECT_EQ(times->localToUTC(t), CTimeManager::localToUTCInZone(t, record)) << t;
  }
}

TEST_F(ZonedTimeTest, DateAndTimeTextsOfTheLocale) {
  String date, clock, both;
  times->formatDate(date, kJuly2021At1305);
  times->formatTime(clock, kJuly2021At1305);
  times->formatDateTime(both, kJuly2021At1305);
  EXPECT_EQ(zone->dateText, narrow(date));
  EXPECT_EQ(zone->timeText, narrow(clock));
  // The combined text is the date, one space and the time, as in "1.7.2021 13:05" for the German
  // row.
  EXPECT_EQ(std::string(zone->dateText) + " " + zone->timeText, narrow(both));
}

}  // namespace
