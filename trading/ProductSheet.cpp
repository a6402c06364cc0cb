/*
 * Builds the texts of a product's details: trading hours per weekday, the trading state and the
 * weekday names. The hours are shifted to the user's zone, and a session that crosses midnight is
 * divided between two days.
 */
#include "trading/ProductSheet.h"

#include <cstdint>

#include "marketdata/TimeHelpers.h"
#include "platform/win/DebugOutput.h"

// 570 gives "09:30" and 1440 gives "24:00", the end of a day.
CString FormatMinuteOfDay(unsigned minutes) { return FormatString(u"%02u:%02u", minutes / 60, minutes % 60); }

void BuildWeeklyTradeTimes(const std::vector<VRM2_TRADETIME_INFO>& records, CString* out, int room, DWORD symbolId) {
  CString days[7];
  const int offset = GetTimeZoneHours() * 60;  // the user's zone, as FormatZoneTime shifts too
  auto append = [&days](int day, int start, int end) {
    days[day] += FormatString(u"%s-%s. ", FormatMinuteOfDay(unsigned(start)), FormatMinuteOfDay(unsigned(end)));
  };
  for (const VRM2_TRADETIME_INFO& r : records) {
    if (r.Holiday != 0 || r.Enable == 0 || r.inactive != 0 || r.deleted != 0 || r.SymbolID != symbolId) continue;
    if (r.DayOfWeek > 7) continue;  // no such weekday: never an index past the week
    // Both 0 and 7 mean Sunday.
    int day = r.DayOfWeek == 7 ? 0 : r.DayOfWeek;
    // Minute counts are signed 16-bit once shifted.
    int start = std::int16_t(r.StartTime + offset);
    int end = std::int16_t(r.EndTime + offset);
    // With an offset of 480, 1200-1380 becomes 1680-1860 and moves to the next day as 04:00-07:00,
    // while 900-1200 splits into 23:00-24:00 and 00:00-04:00.
    if (start > 1440) {
      append((day + 1) % 7, start - 1440, end - 1440);
    } else if (end > 1440) {
      append(day, start, 1440);
      append((day + 1) % 7, 0, end - 1440);
    } else if (end < 0) {
      append((day + 6) % 7, start + 1440, end + 1440);
    } else if (start < 0) {
      append(day, 0, end);
      append((day + 6) % 7, start + 1440, 1440);
    } else {
      append(day, start, end);
    }
  }
  for (int d = 0; d < 7; ++d) {
    OutputDebugStringW((days[d] + u"\r\n").GetString());
    // A smaller array receives only its first `room` days, beginning with Sunday.
    if (out && d < room) out[d] = days[d];
  }
}

const char* SymbolStateText(int state) {
  switch (state) {
    case 0: return "不可交易";
    case 1: return "可交易";
    case 2: return "参考行情";
    case 3: return "仅平仓";
    case 404: return "找不到该产品信息";
    case 405: return "产品逾期";
    case 406: return "非交易时间段";
    case 407: return "假期";
    default: return "未知";
  }
}

const char* WeekdayName(int day) {
  static const char* const kNames[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  return day >= 0 && day < 7 ? kNames[day] : "";
}
