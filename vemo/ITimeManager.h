#pragma once
#include <cstdint>

#include "vemo/IBase.h"
#include "vemo/P.h"
#include "vemo/String.h"

namespace vemo {

// A calendar record. Times are signed 64-bit microseconds since 1900-01-01 00:00 (UTC,
// or the local wall clock for local times); the Ms operations use milliseconds on the
// same scale.
struct DateTime {
  int32_t year = 0;
  int32_t month = 0;  // 1 to 12
  int32_t day = 0;    // 1 to 31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
  int32_t microsecond = 0;  // the part below the millisecond
  int32_t dayOfWeek = 0;    // 0 = Sunday
  // Minutes of the local clock ahead of UTC; only getLocalDateTime fills it.
  int32_t offsetMinutes = 0;
  int64_t standardOffset = 0;  // µs, the zone's offset without daylight saving
  int64_t utcOffset = 0;       // µs, the offset applied to get this record
};

// The times a calendar record can hold: 1601-01-01 00:00:00 to 30828-09-14
// 02:48:05.477580. A time outside is shown as the nearer of the two.
const int64_t kEarliestTime = -9435484800000000LL;
const int64_t kLatestTime = 912901718885477580LL;
// What the conversions of a record to a time give for a record that is no date of that
// range (a month 13, a leap second, a 31 June, the year 1600): no time the calendar
// holds lies that far from 1900.
const int64_t kNoTime = INT64_MIN;

// The clock and calendar: the current time, conversions between times and records in
// UTC or local time, zone offsets, and short date and time texts of the user's locale.
// Fields an operation does not name are zero in a record it returns and left as they
// were in a record it fills. Nothing throws.
class ITimeManager : public virtual IBase {
 public:
  virtual int64_t getTimeMs() = 0;
  virtual int64_t getTime() = 0;
  virtual DateTime getLocalDateTime() = 0;
  virtual DateTime getUTCDateTime() = 0;
  // The record unchanged when the zone conversion is not available or fails.
  virtual DateTime localToUTCDateTime(const DateTime& local) = 0;
  virtual DateTime utcToLocalDateTime(const DateTime& utc) = 0;
  virtual void toLocalDateTimeMs(DateTime& record, int64_t utcMs) = 0;
  virtual void toLocalDateTime(DateTime& record, int64_t utc) = 0;
  // The calendar fields of the time itself, without zone conversion. These four show a
  // time before kEarliestTime or after kLatestTime (in local time: whose wall-clock time
  // lies there) as that end of the range.
  virtual void toUTCDateTimeMs(DateTime& record, int64_t ms) = 0;
  virtual void toUTCDateTime(DateTime& record, int64_t time) = 0;
  // These four give kNoTime for a record that is no date between kEarliestTime and
  // kLatestTime, and then leave its day of the week as it was.
  virtual int64_t fromLocalDateTime(DateTime local) = 0;
  virtual int64_t fromLocalDateTimeMs(DateTime local) = 0;
  // Also set the record's day of the week; the microsecond field is not used.
  virtual int64_t fromUTCDateTimeMs(DateTime& record) = 0;
  virtual int64_t fromUTCDateTime(DateTime& record) = 0;
  virtual int64_t getStandardOffset() = 0;
  virtual int64_t getUTCOffset(int64_t utc) = 0;
  // A time before kEarliestTime or after kLatestTime, kNoTime among them, comes back as
  // it went in (its offset is 0).
  virtual int64_t utcToLocal(int64_t utc) = 0;
  virtual int64_t localToUTC(int64_t local) = 0;
  // The texts of the time's own calendar fields; the empty string when Windows cannot
  // make them.
  virtual void formatDate(String& result, int64_t time) = 0;
  virtual void formatTime(String& result, int64_t time) = 0;
  virtual void formatDateTime(String& result, int64_t time) = 0;
};

// The process-wide time manager, made on first use.
P<ITimeManager>& getTimeManager();
P<ITimeManager>* createTimeManager(P<ITimeManager>* out);

}  // namespace vemo
