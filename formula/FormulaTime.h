// FormulaTime: how the formula engine reads a bar's time (the time data words, VALUEDAY): in the
// user's display time zone, which the chart views hand over as FormulaTimeZoneHours.
#pragma once

#include <cstdint>

// The user's display time-zone offset in hours; the K-line view sets it when it is created and
// when the user's settings change. 0 at start.
void SetFormulaTimeZoneHours(int hours);
int GetFormulaTimeZoneHours();

struct BarTime {
  int second = 0;
  int minute = 0;
  int hour = 0;
  int day = 0;      // of the month, 1-31
  int month = 0;    // 1-12
  int year = 0;     // four digits
  int weekday = 0;  // 0 Sunday
  int yearDay = 0;  // 0-365
  int daylight = 0; // always 0: the offset is fixed
};

// Breaks `time` (seconds since 1970, UTC) down as UTC after adding FormulaTimeZoneHours hours;
// an offset outside -15..15 is not added (the time reads as UTC). Independent of the process's
// time zone.
BarTime BreakDownBarTime(std::int64_t time);
