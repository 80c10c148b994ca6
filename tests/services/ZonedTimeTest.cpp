// The time manager in named time zones and locales. Wine takes both from the process's
// environment at start, so ctest runs this program once more for each row below with
// TZ and LC_ALL set (tests/services/CMakeLists.txt); in other runs these tests skip.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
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
const int64_t kJuly2021Noon = 3834129600000000LL;
const int64_t kJanuary2021Noon = 3818491200000000LL;
const int64_t kJuly2021At1305 = kJuly2021Noon + 65 * kMinute;

struct Zone {
  const char* tz;
  const char* locale;
  int standardMinutes;
  int julyMinutes;
  int januaryMinutes;
  const char* dateText;  // of 2021-07-01 13:05
  const char* timeText;
};

const Zone kZones[] = {
    {"Europe/Berlin", "de_DE.UTF-8", 60, 120, 60, "1.7.2021", "13:05"},
    {"Asia/Kolkata", "en_US.UTF-8", 330, 330, 330, "7/1/2021", "1:05 PM"},
    {"America/Los_Angeles", "fr_FR.UTF-8", -480, -420, -480, "01/07/2021", "13:05"},
};

const Zone* zoneOfThisRun() {
  const char* tz = std::getenv("TZ");
  const char* locale = std::getenv("LC_ALL");
  if (!tz || !locale) return nullptr;
  for (const Zone& zone : kZones) {
    if (std::strcmp(zone.tz, tz) == 0 && std::strcmp(zone.locale, locale) == 0) return &zone;
  }
  return nullptr;
}

std::string narrow(const String& text) {
  std::string result;
  for (int i = 0; i < text.getLength(); ++i) result += static_cast<char>(text.charAt(i));
  return result;
}

class ZonedTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zone = zoneOfThisRun();
    if (!zone) GTEST_SKIP() << "runs only with TZ and LC_ALL of a row (test_services_zone_*)";
  }

  const Zone* zone = nullptr;
  P<ITimeManager> times = make<CTimeManager>();
};

TEST_F(ZonedTimeTest, OffsetsFollowTheZoneAndItsSummer) {
  EXPECT_EQ(zone->standardMinutes * kMinute, times->getStandardOffset());
  EXPECT_EQ(zone->julyMinutes * kMinute, times->getUTCOffset(kJuly2021Noon));
  EXPECT_EQ(zone->januaryMinutes * kMinute, times->getUTCOffset(kJanuary2021Noon));
  EXPECT_EQ(kJuly2021Noon, times->localToUTC(kJuly2021Noon + zone->julyMinutes * kMinute));
}

TEST_F(ZonedTimeTest, LocalRecordsCarryTheirOffsets) {
  DateTime local;
  times->toLocalDateTime(local, kJuly2021Noon);
  EXPECT_EQ(12 + zone->julyMinutes / 60, local.hour + (local.day - 1) * 24);
  EXPECT_EQ(zone->julyMinutes % 60, local.minute);
  EXPECT_EQ(zone->julyMinutes * kMinute, local.utcOffset);
  EXPECT_EQ(zone->standardMinutes * kMinute, local.standardOffset);
  EXPECT_EQ(kJuly2021Noon, times->fromLocalDateTime(local));
}

TEST_F(ZonedTimeTest, TheLocalClockReportsTheZonesOffset) {
  const DateTime now = times->getLocalDateTime();
  const int64_t offset = times->getUTCOffset(times->getTime());
  EXPECT_EQ(offset / kMinute, now.offsetMinutes);
  EXPECT_TRUE(now.offsetMinutes == zone->julyMinutes || now.offsetMinutes == zone->januaryMinutes);
}

// The zone record's own rules give what the kernel's conversion gives.
TEST_F(ZonedTimeTest, TheZoneRecordsRulesAgreeWithTheKernel) {
  TIME_ZONE_INFORMATION record = {};
  GetTimeZoneInformation(&record);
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
  EXPECT_EQ(std::string(zone->dateText) + " " + zone->timeText, narrow(both));
}

}  // namespace
