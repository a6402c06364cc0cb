/*
 * Turns a bar's UTC seconds into calendar fields with plain integer arithmetic, after adding the
 * shared, atomically held hour offset.
 */
#include "formula/FormulaTime.h"

#include <atomic>

namespace {

std::atomic<int> g_timeZoneHours{0};

// Days since 1970-01-01 -> civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  // Counts from 1 March of year 0, so a leap day ends its year. For 1970-01-01: era 4, yoe 369,
  // doy 306, mp 10, hence day 1, month 1 and, with January's extra year, 1970.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

void SetFormulaTimeZoneHours(int hours) { g_timeZoneHours.store(hours, std::memory_order_relaxed); }
int GetFormulaTimeZoneHours() { return g_timeZoneHours.load(std::memory_order_relaxed); }

BarTime BreakDownBarTime(std::int64_t time) {
  const int hours = GetFormulaTimeZoneHours();
  if (hours >= -15 && hours <= 15) time += std::int64_t(hours) * 3600;
  std::int64_t days = time / 86400;
  std::int64_t seconds = time % 86400;
  // Division truncates toward zero: time -1 gives day 0, second -1, corrected here to day -1,
  // second 86399.
  if (seconds < 0) seconds += 86400, --days;
  BarTime t;
  t.hour = int(seconds / 3600);
  t.minute = int(seconds / 60 % 60);
  t.second = int(seconds % 60);
  CivilFromDays(days, t.year, t.month, t.day);
  // Adding 11 keeps negative remainders positive; day 0 gives 11 % 7 = 4, Thursday.
  t.weekday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  static constexpr int kBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  t.yearDay = kBeforeMonth[t.month - 1] + t.day - 1 + (t.month > 2 && IsLeap(t.year) ? 1 : 0);
  return t;
}
