/*
 * Holds two process-wide values, the trade server's last report and the user's zone hours, and
 * does the time arithmetic for both and for trading sessions. The session functions that take a
 * code fetch its spec through SpecOf; several then hand it to a spec or span function that does
 * the work, which callers with a spec in hand use directly. Span checks break a time down as UTC
 * and put its hour and minute, like the span's own, on 1 or 2 February 1970, so that spans across
 * midnight compare as plain numbers.
 */
#include "marketdata/TimeHelpers.h"

#include <atomic>
#include <ctime>
#include <mutex>

#include "core/ClientConfig.h"
#include "core/DataChangeKind.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "platform/win/Clock.h"
#include "trading/TradeDataReader.h"

namespace {

std::mutex g_tradeClockLock;
TradeServerClock g_tradeClock;
std::atomic<int> g_zoneHours{0};

constexpr std::uint64_t kLastFormattable = 32535244799ull;  // 3001-01-01 07:59:59 UTC
constexpr std::int64_t kSecondsPerDay = 86400;

bool ToUtc(std::int64_t t, std::tm* out) {
  const std::time_t value = std::time_t(t);
  return gmtime_r(&value, out) != nullptr;
}

void FillParts(const std::tm& tm, DateParts* parts) {
  parts->year = tm.tm_year + 1900;
  parts->month = tm.tm_mon + 1;
  parts->day = tm.tm_mday;
  parts->hour = tm.tm_hour;
  parts->minute = tm.tm_min;
  parts->second = tm.tm_sec;
  parts->dayOfYear = tm.tm_yday;
  parts->weekday = tm.tm_wday;
}

// That time of day as a local time on `day` February 1970 (the machine's zone).
std::int64_t LocalFeb1970(int day, int hour, int minute, int second = 0) {
  std::tm tm{};
  tm.tm_year = 70;
  tm.tm_mon = 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Lets mktime decide about daylight time. The results serve only for comparing with, or
  // subtracting from, one another, so the zone's offset drops out.
  tm.tm_isdst = -1;
  return std::int64_t(std::mktime(&tm));
}

bool IsValid(const SessionSpan& s) {
  return s.startHour <= 23 && s.endHour <= 23 && s.startMinute <= 59 && s.endMinute <= 59;
}

bool EndsNextDay(const SessionSpan& s) {
  return s.endHour < s.startHour || (s.endHour == s.startHour && s.endMinute <= s.startMinute);
}

SessionSpec SpecOf(int codeId, DWORD specTime) {
  SessionSpec spec;
  CData::GetInstance()->GetSessionSpec(codeId, &spec, specTime);
  return spec;
}

// The span of the spec that holds t, or null.
const SessionSpan* SpanHolding(const SessionSpec& spec, DWORD t) {
  for (int i = 0; i < spec.count && i < SessionSpec::kMaxSpans; ++i) {
    if (IsTimeInSpan(t, spec.spans[i])) return &spec.spans[i];
  }
  return nullptr;
}

// w(y, m) of the daylight rule: the weekday offset of month m of year y.
int DaylightWeekday(int y, int m) { return (y + y / 4 - y / 100 + y / 400 + 2 * m + 3 * (m + 1) / 5 + 1) % 7; }

}  // namespace

// --- trade server clock

void SetTradeServerTime(__int64 serverTime) {
  const DWORD tick = GetTickCount();
  std::lock_guard<std::mutex> guard(g_tradeClockLock);
  g_tradeClock = TradeServerClock{serverTime, tick};
}

TradeServerClock ReadTradeServerClock() {
  std::lock_guard<std::mutex> guard(g_tradeClockLock);
  return g_tradeClock;
}

__int64 GetServerTime() {
  const TradeServerClock clock = ReadTradeServerClock();
  // The subtraction is unsigned, so it survives one wrap of the tick counter: base 4294967000 and
  // a count of 704 now give 1000 ms, one second.
  return clock.time + __int64((GetTickCount() - clock.tickBase) / 1000);
}

// --- time zone

int LoadTimeZone() {
  const int stored = GetUserTimeZone();
  if (stored >= -12 && stored <= 12) g_zoneHours.store(stored);
  return stored;
}

void SetTimeZone(int hours) {
  if (hours == g_zoneHours.load()) {
    CData::GetInstance()->NotifyAll(kKindTimeZoneOrTicksDropped, 0);
    return;
  }
  // Stored before the notice goes out, so a window that redraws on it formats with the new hours.
  g_zoneHours.store(hours);
  CData::GetInstance()->NotifyAll(kKindTimeZoneOrTicksDropped, 0);
  SetUserTimeZone(hours);
}

int GetTimeZoneHours() { return g_zoneHours.load(); }

CString FormatZoneTime(__int64 t) {
  // The cast turns a negative t into a huge number, so one comparison rejects both ends. The limit
  // applies to t before the zone is added.
  if (std::uint64_t(t) > kLastFormattable) return CString();
  std::tm tm{};
  if (!ToUtc(t + __int64(g_zoneHours.load()) * 3600, &tm)) return CString();
  char text[128];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return CString(std::string(text, n));
}

void SplitZoneTime(__int64 t, DateParts* parts) {
  std::tm tm{};
  // With null parts or a time that cannot be broken down, the caller's values stay as they were.
  if (parts && ToUtc(t + __int64(g_zoneHours.load()) * 3600, &tm)) FillParts(tm, parts);
}

int SplitGmtTime(__int64 t, DateParts* parts) {
  if (t == 0) return 0;
  std::tm tm{};
  if (!ToUtc(t, &tm)) return 0;
  if (parts) FillParts(tm, parts);
  return tm.tm_wday;
}

int GetLocalMinute(DWORD t) {
  if (t == 0) return 0;
  const std::time_t value = std::time_t(t);
  std::tm tm{};
  return localtime_r(&value, &tm) ? tm.tm_min : -1;
}

DWORD LocalMidnight(DWORD t) {
  const std::time_t value = std::time_t(t);
  std::tm tm{};
  if (!localtime_r(&value, &tm)) return 0;
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // Midnight may have another daylight offset than t on a changeover day, so mktime works it out
  // afresh.
  tm.tm_isdst = -1;
  return DWORD(std::mktime(&tm));
}

int IsUsWinterTime(__int64 t) {
  if (t == 0) return -1;
  std::tm tm{};
  // Five hours back, so the year is the one at UTC-5: 02:00 UTC on 1 January still belongs to the
  // old year.
  if (!ToUtc(t - 18000, &tm)) return -1;
  const int y = tm.tm_year + 1900;
  std::tm day{};
  day.tm_year = tm.tm_year;
  day.tm_hour = 2;
  day.tm_mon = 2;
  // The second Sunday of March: for 2024 the offset is 2524 % 7 = 4, which gives 10 March.
  day.tm_mday = 14 - DaylightWeekday(y, 3);
  const std::int64_t start = timegm(&day);
  day = std::tm{};
  day.tm_year = tm.tm_year;
  day.tm_hour = 2;
  day.tm_mon = 10;
  // The first Sunday of November: for 2024 the offset is 2545 % 7 = 4, which gives 3 November.
  day.tm_mday = 7 - DaylightWeekday(y, 11);
  const std::int64_t end = timegm(&day);
  // The starting second itself still counts as winter, and the ending second as still inside the
  // daylight period.
  return t <= start || t > end ? 1 : 0;
}

// --- sessions

DWORD TradingDayStart(DWORD t, DWORD) {
  if (t == 0) return 0;
  const DWORD offset = DWORD(ReadClientIniInt(clientini::kTimespanForeign));
  // The integer division drops the time of day: with an offset of 7200, t = 82800 (23:00) becomes
  // 90000 and then 86400, the next day's key.
  return (t + offset) / 86400u * 86400u;
}

DWORD GetSessionEnd(int codeId, DWORD dayKey, DWORD specTime) {
  const SessionSpec spec = SpecOf(codeId, specTime);
  const SessionSpan& s = spec.spans[0];
  // An overnight span that starts before noon ends on the day after the key; one that starts at
  // noon or later ends on the key's own day. So 06:00-05:00 gives dayKey + 86400 + 18000, and
  // 22:00-21:00 gives dayKey + 75600. Only the first span is used.
  const DWORD base = EndsNextDay(s) && s.startHour < 12 ? dayKey + 86400 : dayKey;
  return base + s.endHour * 3600u + s.endMinute * 60u;
}

int SpanMinutes(const SessionSpan& span) {
  std::int64_t seconds = LocalFeb1970(1, span.endHour, span.endMinute) - LocalFeb1970(1, span.startHour, span.startMinute);
  // An end at or before the start lies a day later: 22:00-05:00 is -61200 s, which becomes 25200 s
  // or 420 minutes.
  if (seconds <= 0) seconds += kSecondsPerDay;
  const int minutes = int(seconds / 60);
  // Both end minutes count, so 09:30-11:30 has 121 minutes and not 120.
  return minutes <= 1440 ? minutes + 1 : minutes;
}

int GetMinutesInDay(int codeId, DWORD specTime) {
  const SessionSpec spec = SpecOf(codeId, specTime);
  const int count = std::min(spec.count, SessionSpec::kMaxSpans);
  if (count <= 1) return SpanMinutes(spec.spans[0]);
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += SpanMinutes(spec.spans[i]);
  // The extra end minute is kept once for the whole day: spans of 121 and 181 minutes give 302 - 2
  // + 1 = 301.
  return sum - count + 1;
}

bool IsTimeInSpan(DWORD t, const SessionSpan& span) {
  std::tm tm{};
  if (t == 0 || !IsValid(span) || !ToUtc(t, &tm)) return false;
  const std::int64_t start = LocalFeb1970(1, span.startHour, span.startMinute);
  std::int64_t point = LocalFeb1970(1, tm.tm_hour, tm.tm_min);
  // A time of day before the start can only belong to the part after midnight. In 22:00-05:00,
  // 02:00 moves to the second day and is inside; 12:00 moves too but lies past the end.
  if (point < start) point = LocalFeb1970(2, tm.tm_hour, tm.tm_min);
  const std::int64_t end = LocalFeb1970(EndsNextDay(span) ? 2 : 1, span.endHour, span.endMinute);
  // Seconds were dropped above, so the whole closing minute is inside: 05:00:59 still belongs to a
  // span that ends at 05:00.
  return start <= point && point <= end;
}

bool IsOutsideSpec(const SessionSpec& spec, DWORD t) { return SpanHolding(spec, t) == nullptr; }

bool IsOutsideTradeWindows(int codeId, DWORD t, DWORD specTime) { return IsOutsideSpec(SpecOf(codeId, specTime), t); }

// Counts from the start of the span that holds t; the minutes of earlier spans are not added.
int GetMinuteIndexInSpec(const SessionSpec& spec, DWORD t) {
  const SessionSpan* span = SpanHolding(spec, t);
  std::tm tm{};
  if (!span || !ToUtc(t, &tm)) return -1;
  const std::int64_t point = LocalFeb1970(1, tm.tm_hour, tm.tm_min, tm.tm_sec);
  const std::int64_t start = LocalFeb1970(1, span->startHour, span->startMinute);
  // Past midnight: 02:00 in a span from 22:00 is (-72000 + 86400) / 60 = 240.
  if (point < start) return int((point - start + kSecondsPerDay) / 60);
  // At the very start of a 24-hour span t closes the previous day's session.
  if (point == start && span->startHour == span->endHour && span->startMinute == span->endMinute) return 1440;
  return int((point - start) / 60);
}

int GetMinuteIndex(int codeId, DWORD t, DWORD specTime) { return GetMinuteIndexInSpec(SpecOf(codeId, specTime), t); }

DWORD GetTimeOfMinuteIndexInSpan(DWORD dayKey, const SessionSpan& span, int index, bool previousDayBase) {
  if (index < 0 || index >= SpanMinutes(span)) return 0;
  const DWORD base = previousDayBase ? dayKey - 86400 : dayKey;
  // With the previous day as base, a span from 22:00 puts index 240 at dayKey - 86400 + 1560 * 60,
  // which is 02:00 on the key's day.
  return base + DWORD(span.startHour * 60 + span.startMinute + index) * 60u;
}

DWORD GetTimeOfMinuteIndex(DWORD dayKey, int codeId, int index, DWORD specTime) {
  if (!CData::GetInstance()->GetDict()->HasCode(codeId)) return 0;
  const SessionSpec spec = SpecOf(codeId, specTime);
  return GetTimeOfMinuteIndexInSpan(dayKey, spec.spans[0], index, ReadClientIniInt(clientini::kUptrend1Day) != 0);
}

DWORD GetPassedSpanEnd(int codeId, DWORD t, DWORD specTime) {
  const SessionSpec spec = SpecOf(codeId, specTime);
  const SessionSpan& s = spec.spans[0];
  std::tm tm{};
  if (t == 0 || !IsValid(s) || !ToUtc(t, &tm)) return 0;
  const std::int64_t point = LocalFeb1970(1, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // The end itself already counts as passed. Only the spec's first span is looked at.
  if (point < LocalFeb1970(1, s.endHour, s.endMinute)) return 0;
  return LocalMidnight(t) + s.endHour * 3600u + s.endMinute * 60u;
}

// --- trading state

bool IsSymbolOnHoliday(const CString& symbol) {
  const __int64 now = GetServerTime();
  if (now == 0) return false;
  for (const VRM2_HOLIDAY_INFO& h : GetTradeDataReader().CopyHolidaysOfSymbol(symbol)) {
    // Both ends of the holiday are inclusive.
    if (h.deleted != 1 && h.Enable != 0 && h.FromTime <= now && now <= h.ToTime) return true;
  }
  return false;
}

bool IsInTradingTimeSpan(int symbolId) {
  const __int64 now = GetServerTime();
  std::tm tm{};
  if (now == 0 || !ToUtc(now, &tm)) return false;
  const int minute = tm.tm_hour * 60 + tm.tm_min;
  for (const VRM2_TRADETIME_INFO& t : GetTradeDataReader().CopyTradeTimesOfSymbol(DWORD(symbolId))) {
    // StartTime and EndTime are compared as minutes since UTC midnight, both inclusive: 13:45 is
    // 825.
    if (t.deleted != 1 && t.DayOfWeek == tm.tm_wday && t.Enable != 0 && t.StartTime <= minute &&
        minute <= t.EndTime) {
      return true;
    }
  }
  return false;
}
