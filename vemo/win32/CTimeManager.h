#pragma once
#include <windows.h>

#include <cstdint>

#include "vemo/CObject.h"
#include "vemo/ITimeManager.h"
#include "vemo/String.h"

namespace vemo {
namespace win32 {

// The time manager on the Windows clock and time-zone settings, read afresh by every
// operation. The zone conversions of newer kernels are bound at construction; without
// them the zone record's transition rules decide daylight saving.
class CTimeManager : public CObject, public ITimeManager {
 public:
  typedef BOOL(WINAPI* ZoneConversion)(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* in,
                                       SYSTEMTIME* out);
  typedef BOOL(WINAPI* ZoneForYear)(USHORT year, DYNAMIC_TIME_ZONE_INFORMATION* dynamicZone,
                                    TIME_ZONE_INFORMATION* zone);

  CTimeManager();

  int64_t getTimeMs() override;
  int64_t getTime() override;
  DateTime getLocalDateTime() override;
  DateTime getUTCDateTime() override;
  DateTime localToUTCDateTime(const DateTime& local) override;
  DateTime utcToLocalDateTime(const DateTime& utc) override;
  void toLocalDateTimeMs(DateTime& record, int64_t utcMs) override;
  void toLocalDateTime(DateTime& record, int64_t utc) override;
  void toUTCDateTimeMs(DateTime& record, int64_t ms) override;
  void toUTCDateTime(DateTime& record, int64_t time) override;
  int64_t fromLocalDateTime(DateTime local) override;
  int64_t fromLocalDateTimeMs(DateTime local) override;
  int64_t fromUTCDateTimeMs(DateTime& record) override;
  int64_t fromUTCDateTime(DateTime& record) override;
  int64_t getStandardOffset() override;
  int64_t getUTCOffset(int64_t utc) override;
  int64_t utcToLocal(int64_t utc) override;
  int64_t localToUTC(int64_t local) override;
  void formatDate(String& result, int64_t time) override;
  void formatTime(String& result, int64_t time) override;
  void formatDateTime(String& result, int64_t time) override;

  // The zone record's own rules, used when the kernel has no zone conversion.
  static int64_t utcToLocalInZone(int64_t utc, const TIME_ZONE_INFORMATION& zone);
  static int64_t localToUTCInZone(int64_t local, const TIME_ZONE_INFORMATION& zone);
  // -1, 0 or 1 as the time lies before, at or after the transition the rule names in
  // the time's year: month, day of the week, week number (5 = the last), hour, minute.
  static int compareTransitionDate(const SYSTEMTIME& time, const SYSTEMTIME& rule);

 private:
  void toDateTime(DateTime& record, int64_t time, bool local);
  int64_t fromDateTime(DateTime& record, bool local);

  ZoneForYear m_getTimeZoneInformationForYear;
  ZoneConversion m_tzSpecificLocalTimeToSystemTime;
  ZoneConversion m_systemTimeToTzSpecificLocalTime;
};

}  // namespace win32
}  // namespace vemo
