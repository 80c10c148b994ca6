#include "vemo/win32/CTimeManager.h"

#include <objbase.h>

#include <vector>

#include "vemo/SystemFunctions.h"
#include "vemo/win32/FileTimeConversions.h"
#include "vemo/win32/SystemFunctions.h"

namespace vemo {
namespace win32 {

namespace {

const int64_t kMicrosecondsPerMinute = 60000000LL;
const int64_t kMicrosecondsPerDay = 86400000000LL;
const int kEarliestYear = 1601;
const int kLatestYear = 30828;
// Year, month, day, hour, minute, second and millisecond of kLatestTime.
const int kLatestRecord[] = {30828, 9, 14, 2, 48, 5, 477};

// False for times Windows cannot show (before 1601).
bool toSystemTime(int64_t time, SYSTEMTIME& result) {
  FILETIME fileTime;
  return microsecondsToFileTime(time, &fileTime) && FileTimeToSystemTime(&fileTime, &result);
}

// False for a record that is no valid date.
bool fromSystemTime(const SYSTEMTIME& time, int64_t& result) {
  FILETIME fileTime;
  if (!SystemTimeToFileTime(&time, &fileTime)) return false;
  result = fileTimeToMicroseconds(&fileTime);
  return true;
}

DateTime recordOf(const SYSTEMTIME& time) {
  DateTime record;
  record.year = time.wYear;
  record.month = time.wMonth;
  record.day = time.wDay;
  record.hour = time.wHour;
  record.minute = time.wMinute;
  record.second = time.wSecond;
  record.dayOfWeek = time.wDayOfWeek;
  return record;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Checked here: the system takes a 29 February of any year and moves it to 1 March.
int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The fields of a record each in the range a calendar date has, the day one of its month.
bool hasCalendarFields(const DateTime& r) {
  return r.year >= kEarliestYear && r.year <= kLatestYear && r.month >= 1 && r.month <= 12 &&
         r.day >= 1 && r.day <= daysInMonth(r.year, r.month) && r.hour >= 0 && r.hour <= 23 &&
         r.minute >= 0 && r.minute <= 59 && r.second >= 0 && r.second <= 59 && r.millisecond >= 0 &&
         r.millisecond <= 999;
}

// Later than the record of kLatestTime, whose time would not fit the scale.
bool isPastLatestRecord(const DateTime& r) {
  const int fields[] = {r.year, r.month, r.day, r.hour, r.minute, r.second, r.millisecond};
  for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
    if (fields[i] != kLatestRecord[i]) return fields[i] > kLatestRecord[i];
  }
  return false;
}

bool isInCalendar(int64_t time) { return time >= kEarliestTime && time <= kLatestTime; }

int64_t clampedTime(int64_t time) {
  return time < kEarliestTime ? kEarliestTime : (time > kLatestTime ? kLatestTime : time);
}

int64_t clampedMs(int64_t ms) {
  return ms < kEarliestTime / 1000 ? kEarliestTime / 1000
                                   : (ms > kLatestTime / 1000 ? kLatestTime / 1000 : ms);
}

// The Ms forms of the record conversions keep the marker of a record that is no date.
int64_t toMs(int64_t time) { return time == kNoTime ? kNoTime : time / 1000; }

SYSTEMTIME systemTimeOf(const DateTime& record) {
  SYSTEMTIME time = {};
  time.wYear = static_cast<WORD>(record.year);
  time.wMonth = static_cast<WORD>(record.month);
  time.wDay = static_cast<WORD>(record.day);
  time.wHour = static_cast<WORD>(record.hour);
  time.wMinute = static_cast<WORD>(record.minute);
  time.wSecond = static_cast<WORD>(record.second);
  time.wMilliseconds = static_cast<WORD>(record.millisecond);
  return time;
}

int compareValues(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

// A system time holds milliseconds: the part below them is carried past the zone
// conversion, so offsets come out whole.
template <class Conversion>
bool convertInstant(int64_t time, Conversion conversion, int64_t& result) {
  SYSTEMTIME in, out;
  int64_t truncated, converted;
  if (!toSystemTime(time, in) || !fromSystemTime(in, truncated)) return false;
  if (!conversion(&in, &out) || !fromSystemTime(out, converted)) return false;
  result = converted + (time - truncated);
  return true;
}

// A summer that spans the new year starts in a later month than it ends.
bool isDaylightTime(const TIME_ZONE_INFORMATION& zone, int sinceDaylightStart,
                    int sinceStandardStart) {
  if (zone.DaylightDate.wMonth >= zone.StandardDate.wMonth) {
    return sinceDaylightStart >= 0 || sinceStandardStart < 0;
  }
  return sinceDaylightStart >= 0 && sinceStandardStart < 0;
}

TIME_ZONE_INFORMATION currentZone() {
  TIME_ZONE_INFORMATION zone = {};
  GetTimeZoneInformation(&zone);
  return zone;
}

// GetDateFormatW and GetTimeFormatW.
typedef int(WINAPI* LocaleFormat)(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture,
                                  LPWSTR buffer, int size);

// The text of the user's default locale: the length is asked first, then the text is
// written; the empty string on any failure.
String localeText(LocaleFormat format, DWORD flags, const SYSTEMTIME& time) {
  const int length = format(LOCALE_USER_DEFAULT, flags, &time, nullptr, nullptr, 0);
  if (length <= 0) return String();
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 3, L'\0');
  if (format(LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer.data(), length + 1) <= 0) {
    return String();
  }
  return String::fromWChar(buffer.data());
}

// The kernel function, when the system's version has it.
template <class Function>
Function bindKernelFunction(const char* name, bool qualifies) {
  return qualifies ? bindSystemFunction<Function>("kernel32.dll", name) : nullptr;
}

}  // namespace

CTimeManager::CTimeManager() {
  m_getTimeZoneInformationForYear = bindKernelFunction<ZoneForYear>(
      "GetTimeZoneInformationForYear", isOSVersionAtLeast(6, 0, -1, -1));
  m_tzSpecificLocalTimeToSystemTime = bindKernelFunction<ZoneConversion>(
      "TzSpecificLocalTimeToSystemTime", isOSVersionAtLeast(5, 1, -1, -1));
  m_systemTimeToTzSpecificLocalTime =
      bindKernelFunction<ZoneConversion>("SystemTimeToTzSpecificLocalTime", isWindowsNT());
}

int64_t CTimeManager::getTimeMs() { return getTime() / 1000; }

int64_t CTimeManager::getTime() {
  FILETIME now;
  CoFileTimeNow(&now);
  return fileTimeToMicroseconds(&now);
}

DateTime CTimeManager::getLocalDateTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  DateTime record = recordOf(now);
  record.offsetMinutes = static_cast<int32_t>(getUTCOffset(getTime()) / kMicrosecondsPerMinute);
  return record;
}

DateTime CTimeManager::getUTCDateTime() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return recordOf(now);
}

DateTime CTimeManager::localToUTCDateTime(const DateTime& local) {
  if (!m_tzSpecificLocalTimeToSystemTime || !hasCalendarFields(local)) return local;
  const SYSTEMTIME in = systemTimeOf(local);
  SYSTEMTIME out;
  if (!m_tzSpecificLocalTimeToSystemTime(nullptr, &in, &out)) return local;
  return recordOf(out);
}

DateTime CTimeManager::utcToLocalDateTime(const DateTime& utc) {
  if (!m_systemTimeToTzSpecificLocalTime || !hasCalendarFields(utc)) return utc;
  // The zone as it was in the record's year where the kernel keeps that history.
  TIME_ZONE_INFORMATION zoneOfYear;
  const TIME_ZONE_INFORMATION* zone = nullptr;
  if (m_getTimeZoneInformationForYear &&
      m_getTimeZoneInformationForYear(static_cast<USHORT>(utc.year), nullptr, &zoneOfYear)) {
    zone = &zoneOfYear;
  }
  const SYSTEMTIME in = systemTimeOf(utc);
  SYSTEMTIME out;
  if (!m_systemTimeToTzSpecificLocalTime(zone, &in, &out)) return utc;
  return recordOf(out);
}

void CTimeManager::toLocalDateTimeMs(DateTime& record, int64_t utcMs) {
  toLocalDateTime(record, clampedMs(utcMs) * 1000);
}

void CTimeManager::toLocalDateTime(DateTime& record, int64_t utc) { toDateTime(record, utc, true); }

void CTimeManager::toUTCDateTimeMs(DateTime& record, int64_t ms) {
  toUTCDateTime(record, clampedMs(ms) * 1000);
}

void CTimeManager::toUTCDateTime(DateTime& record, int64_t time) {
  toDateTime(record, time, false);
}

int64_t CTimeManager::fromLocalDateTime(DateTime local) { return fromDateTime(local, true); }

int64_t CTimeManager::fromLocalDateTimeMs(DateTime local) { return toMs(fromLocalDateTime(local)); }

int64_t CTimeManager::fromUTCDateTimeMs(DateTime& record) { return toMs(fromUTCDateTime(record)); }

int64_t CTimeManager::fromUTCDateTime(DateTime& record) { return fromDateTime(record, false); }

int64_t CTimeManager::getStandardOffset() {
  return -static_cast<int64_t>(currentZone().Bias) * kMicrosecondsPerMinute;
}

int64_t CTimeManager::getUTCOffset(int64_t utc) { return utcToLocal(utc) - utc; }

// A time beyond the calendar has no zone offset; it is kept as it is, so that kNoTime
// stays the marker and the arithmetic of the zone cannot overflow.
int64_t CTimeManager::utcToLocal(int64_t utc) {
  if (!isInCalendar(utc)) return utc;
  int64_t local;
  if (m_systemTimeToTzSpecificLocalTime && convertInstant(
                                               utc,
                                               [this](const SYSTEMTIME* in, SYSTEMTIME* out) {
                                                 return m_systemTimeToTzSpecificLocalTime(
                                                            nullptr, in, out) != FALSE;
                                               },
                                               local)) {
    return local;
  }
  return utcToLocalInZone(utc, currentZone());
}

int64_t CTimeManager::localToUTC(int64_t local) {
  if (!isInCalendar(local)) return local;
  const TIME_ZONE_INFORMATION zone = currentZone();
  int64_t utc;
  if (m_tzSpecificLocalTimeToSystemTime &&
      convertInstant(
          local,
          [this, &zone](const SYSTEMTIME* in, SYSTEMTIME* out) {
            return m_tzSpecificLocalTimeToSystemTime(&zone, in, out) != FALSE;
          },
          utc)) {
    return utc;
  }
  return localToUTCInZone(local, zone);
}

void CTimeManager::formatDate(String& result, int64_t time) {
  // A time beyond the calendar has no date, not that of the calendar's end.
  if (!isInCalendar(time)) {
    result = String();
    return;
  }
  DateTime record;
  toUTCDateTime(record, time);
  SYSTEMTIME date = {};
  date.wYear = static_cast<WORD>(record.year);
  date.wMonth = static_cast<WORD>(record.month);
  date.wDay = static_cast<WORD>(record.day);
  date.wDayOfWeek = static_cast<WORD>(record.dayOfWeek);
  result = localeText(&GetDateFormatW, DATE_SHORTDATE, date);
}

void CTimeManager::formatTime(String& result, int64_t time) {
  DateTime record;
  toUTCDateTime(record, time);
  SYSTEMTIME clock = {};
  clock.wHour = static_cast<WORD>(record.hour);
  clock.wMinute = static_cast<WORD>(record.minute);
  clock.wSecond = static_cast<WORD>(record.second);
  clock.wMilliseconds = static_cast<WORD>(record.millisecond);
  result = localeText(&GetTimeFormatW, TIME_NOSECONDS, clock);
}

void CTimeManager::formatDateTime(String& result, int64_t time) {
  String date, clock;
  formatDate(date, time);
  formatTime(clock, time);
  if (date.isEmpty()) {
    result = String();
  } else if (clock.isEmpty()) {
    result = date;
  } else {
    result = date + " " + clock;
  }
}

void CTimeManager::toDateTime(DateTime& record, int64_t time, bool local) {
  const int64_t instant = clampedTime(time);
  const int64_t offset = local ? getUTCOffset(instant) : 0;
  const int64_t shown = clampedTime(instant + offset);
  SYSTEMTIME calendar;
  int64_t wholeMilliseconds;
  if (!toSystemTime(shown, calendar) || !fromSystemTime(calendar, wholeMilliseconds)) return;
  record.year = calendar.wYear;
  record.month = calendar.wMonth;
  record.day = calendar.wDay;
  record.hour = calendar.wHour;
  record.minute = calendar.wMinute;
  record.second = calendar.wSecond;
  record.millisecond = calendar.wMilliseconds;
  record.dayOfWeek = calendar.wDayOfWeek;
  record.standardOffset = local ? getStandardOffset() : 0;
  record.utcOffset = offset;
  record.microsecond =
      wholeMilliseconds < shown ? static_cast<int32_t>(shown - wholeMilliseconds) : 0;
}

// A record that is no valid date gives kNoTime and keeps its day of the week.
int64_t CTimeManager::fromDateTime(DateTime& record, bool local) {
  if (!hasCalendarFields(record) || isPastLatestRecord(record)) return kNoTime;
  SYSTEMTIME calendar = systemTimeOf(record), checked;
  int64_t time;
  if (!fromSystemTime(calendar, time) || !toSystemTime(time, checked)) return kNoTime;
  record.dayOfWeek = checked.wDayOfWeek;
  // Through the zone's own rule for local times: the offset of the UTC instant looked up
  // with the local value in its place is an hour off around every clock change.
  return local ? localToUTC(time) : time;
}

int64_t CTimeManager::utcToLocalInZone(int64_t utc, const TIME_ZONE_INFORMATION& zone) {
  int64_t bias = zone.Bias;
  if (zone.DaylightDate.wMonth != 0) {
    // The wall clock as it would read in standard and in daylight time.
    SYSTEMTIME standardClock = {}, daylightClock = {};
    toSystemTime(utc - (zone.Bias + zone.StandardBias) * kMicrosecondsPerMinute, standardClock);
    toSystemTime(utc - (zone.Bias + zone.DaylightBias) * kMicrosecondsPerMinute, daylightClock);
    int sinceDaylightStart = compareTransitionDate(standardClock, zone.DaylightDate);
    int sinceStandardStart = compareTransitionDate(daylightClock, zone.StandardDate);
    if (standardClock.wYear != daylightClock.wYear) {
      if (standardClock.wYear < daylightClock.wYear) {
        sinceStandardStart = 1;
      } else {
        sinceDaylightStart = 1;
      }
    }
    bias += isDaylightTime(zone, sinceDaylightStart, sinceStandardStart) ? zone.DaylightBias
                                                                         : zone.StandardBias;
  }
  return utc - bias * kMicrosecondsPerMinute;
}

int64_t CTimeManager::localToUTCInZone(int64_t local, const TIME_ZONE_INFORMATION& zone) {
  int64_t bias = zone.Bias;
  if (zone.DaylightDate.wMonth != 0) {
    SYSTEMTIME clock = {};
    toSystemTime(local, clock);
    const bool daylight = isDaylightTime(zone, compareTransitionDate(clock, zone.DaylightDate),
                                         compareTransitionDate(clock, zone.StandardDate));
    bias += daylight ? zone.DaylightBias : zone.StandardBias;
  }
  return local + bias * kMicrosecondsPerMinute;
}

int CTimeManager::compareTransitionDate(const SYSTEMTIME& time, const SYSTEMTIME& rule) {
  if (time.wMonth != rule.wMonth) return time.wMonth < rule.wMonth ? -1 : 1;
  int64_t instant = 0;
  fromSystemTime(time, instant);
  const int64_t firstOfMonth = instant - (time.wDay - 1) * kMicrosecondsPerDay;
  SYSTEMTIME first = {};
  toSystemTime(firstOfMonth, first);
  int daysToWeekday = rule.wDayOfWeek - first.wDayOfWeek;
  if (rule.wDayOfWeek < first.wDayOfWeek) daysToWeekday += 7;
  // The rule's week number counts that weekday's occurrences; 5 stays at the last one.
  int transitionDay = 0;
  for (int week = 1; week <= rule.wDay; ++week) {
    SYSTEMTIME step = {};
    toSystemTime(firstOfMonth + (daysToWeekday + 7 * (week - 1)) * kMicrosecondsPerDay, step);
    if (step.wMonth != time.wMonth) break;
    transitionDay = step.wDay;
  }
  if (int byDay = compareValues(time.wDay, transitionDay)) return byDay;
  if (int byHour = compareValues(time.wHour, rule.wHour)) return byHour;
  if (int byMinute = compareValues(time.wMinute, rule.wMinute)) return byMinute;
  return (time.wSecond != 0 || time.wMilliseconds != 0) ? 1 : 0;
}

}  // namespace win32

P<ITimeManager>* createTimeManager(P<ITimeManager>* out) {
  *out = make<win32::CTimeManager>();
  return out;
}

}  // namespace vemo
