// Texts of the product specification sheet: the weekly trading hours of a symbol, one text per
// weekday in the user's time zone (the server's trade-time records shifted by the user's offset,
// a span crossing midnight split in two), and the names of trading states and weekdays.
// CTradeData::BuildProductInfoText calls them.
#pragma once

#include <vector>

#include "platform/wire/SessionRecords.h"

// "%02u:%02u" of the minutes of the day (1440 gives "24:00").
CString FormatMinuteOfDay(unsigned minutes);
// Fills up to `room` texts (index 0 Sunday ... 6 Saturday) from the records of `symbolId` that are
// neither holidays, disabled, inactive nor deleted, in record order, each piece "hh:mm-hh:mm. ";
// each day's text goes to the debugger output too. Records with a weekday above 7 are left out.
void BuildWeeklyTradeTimes(const std::vector<VRM2_TRADETIME_INFO>& records, CString* out, int room, DWORD symbolId);

// The sheet's text of a trading state of IsSymbolTradable (0-3, 404-407; "未知" for others), UTF-8.
const char* SymbolStateText(int state);
// "周日" ... "周六" for 0 ... 6, empty for anything else, UTF-8.
const char* WeekdayName(int day);
