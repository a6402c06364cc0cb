// Time helpers of the market side: the trade server's clock, the user's time zone, the breakdown
// of times, a product's trading session laid out in minutes (the intraday chart's axis, the day
// key of quotes and uptrend points) and whether a symbol trades now. Any thread.
#pragma once

#include <cstdint>

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// A time broken down into its parts.
struct DateParts {
  int year = 0;       // four digits
  int month = 0;      // 1-12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int dayOfYear = 0;  // 0-365
  int weekday = 0;    // 0 Sunday
  void Clear() { *this = DateParts{}; }
  bool operator==(const DateParts&) const = default;
};

// One trading span of a day. A span whose end is not after its start ends on the next day; a
// span that starts where it ends lasts 24 hours.
struct SessionSpan {
  std::uint8_t startMinute = 0;
  std::uint8_t startHour = 0;
  std::uint8_t endMinute = 0;
  std::uint8_t endHour = 0;
  bool operator==(const SessionSpan&) const = default;
};

// A product's trading spans of one day (every spec built here holds one).
struct SessionSpec {
  static constexpr int kMaxSpans = 4;
  std::int32_t count = 0;
  SessionSpan spans[kMaxSpans];
};

// --- the trade server's clock: the time the trade server last reported and the tick count then

struct TradeServerClock {
  __int64 time = 0;
  DWORD tickBase = 0;
};
// Sets the clock to `serverTime` at the current tick count; the dispatcher calls it when the trade
// server reports its time. Readers never see a time with another report's tick base.
void SetTradeServerTime(__int64 serverTime);
TradeServerClock ReadTradeServerClock();
// The trade server's time now: the reported time plus the whole seconds since (0 before a report).
__int64 GetServerTime();

// --- the user's time zone (whole hours east of UTC, 0 at start)

// Takes the stored zone when it lies in -12..12 (otherwise the hours stay); returns what was stored.
int LoadTimeZone();
// Tells the hub's windows (kind 40) and, when the hours change, stores and saves them.
void SetTimeZone(int hours);
int GetTimeZoneHours();
// t in the user's zone as "YYYY-mm-dd HH:MM:SS"; "" for a negative t or one after 3001-01-01 07:59:59 UTC.
CString FormatZoneTime(__int64 t);
// t in the user's zone, broken down.
void SplitZoneTime(__int64 t, DateParts* parts);
// t as UTC, broken down; returns the weekday. For t = 0 returns 0 and leaves the parts alone.
int SplitGmtTime(__int64 t, DateParts* parts);
// The minute of t in local time; 0 for t = 0, -1 when t cannot be broken down.
int GetLocalMinute(DWORD t);
// 00:00:00 local time of t's local date.
DWORD LocalMidnight(DWORD t);
// 1 outside the United States daylight period of t's year (02:00 UTC of its two Sundays), 0 inside,
// -1 for t = 0.
int IsUsWinterTime(__int64 t);

// --- trading sessions; "spec time" is the time whose session rules apply

// The day key of quotes and uptrend points: t moved on by "timespan-foreign" and cut to its UTC
// day (unsigned 32-bit); 0 for t = 0.
DWORD TradingDayStart(DWORD t, DWORD typeKey);
// The end of the session that begins on `dayKey`.
DWORD GetSessionEnd(int codeId, DWORD dayKey, DWORD specTime);
// The minutes of the trading day (a 24-hour span has 1441).
int GetMinutesInDay(int codeId, DWORD specTime);
int SpanMinutes(const SessionSpan& span);
// Whether the UTC hour and minute of t fall in the span. False for t = 0 and for a span with an
// hour above 23 or a minute above 59.
bool IsTimeInSpan(DWORD t, const SessionSpan& span);
// True when t lies in none of the code's spans.
bool IsOutsideTradeWindows(int codeId, DWORD t, DWORD specTime);
// The minute of t within its span (1440 at the start of a 24-hour span); -1 outside every span.
int GetMinuteIndex(int codeId, DWORD t, DWORD specTime);
// The time of minute `index` of the session of `dayKey`; 0 for a code not in the dictionary or an
// index outside the span.
DWORD GetTimeOfMinuteIndex(DWORD dayKey, int codeId, int index, DWORD specTime);
// The end of t's span on t's local date once t is past it; 0 before it (and for t = 0).
DWORD GetPassedSpanEnd(int codeId, DWORD t, DWORD specTime);

// The same with the session spec (and the "uptrend-1day" setting) already in hand, for callers that
// place many times of one day: no look-up and no file read per call.
bool IsOutsideSpec(const SessionSpec& spec, DWORD t);
int GetMinuteIndexInSpec(const SessionSpec& spec, DWORD t);
DWORD GetTimeOfMinuteIndexInSpan(DWORD dayKey, const SessionSpan& span, int index, bool previousDayBase);

// --- trading state, from copies of the trading store's lists

// True when an enabled holiday whose name contains the symbol covers the trade server's time now.
bool IsSymbolOnHoliday(const CString& symbol);
// True when an enabled trade time of the symbol covers the trade server's UTC weekday and minute now.
bool IsInTradingTimeSpan(int symbolId);
