// The broker's calendar: the trading day that starts at 18:00 UTC (the terminal's default
// "timespan-foreign" of 21600 seconds), UTC weekdays and minutes. Settlement, day-order expiry and
// the market side's day bars all use this one boundary.
#pragma once

#include <cstdint>

namespace demo {

constexpr std::int64_t kSecondsPerDay = 86400;
// Added to a UTC time before it is cut into days: 18:00 UTC already belongs to the next date.
constexpr std::int64_t kTradingDayOffset = 21600;

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The number of the UTC date whose trading day holds `t` (days since 1970-01-01).
inline std::int64_t TradingDayKey(std::int64_t t) { return FloorDiv(t + kTradingDayOffset, kSecondsPerDay); }
// The first second of trading day `key`: 18:00 UTC of the date before.
inline std::int64_t TradingDayStart(std::int64_t key) { return key * kSecondsPerDay - kTradingDayOffset; }
// Weekday of a date number or of a UTC time: 0 Sunday ... 6 Saturday (1970-01-01 was a Thursday).
inline int WeekdayOfDay(std::int64_t day) { return int(((day % 7) + 7 + 4) % 7); }
inline int UtcWeekday(std::int64_t t) { return WeekdayOfDay(FloorDiv(t, kSecondsPerDay)); }
inline int UtcMinuteOfDay(std::int64_t t) { return int((t - FloorDiv(t, kSecondsPerDay) * kSecondsPerDay) / 60); }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
inline std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}
struct CivilDate {
  std::int64_t year;
  unsigned month, day;
};
inline CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = unsigned(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {std::int64_t(yoe) + era * 400 + (month <= 2), month, day};
}

}  // namespace demo
