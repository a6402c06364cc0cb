// The live-room schedule: the "livelist" file of the program folder (UTF-8 JSON) read into
// entries, and the lookups of the running and the next entry on the market server's clock at
// UTC+8. The trading controller's download handler and its timer 300 call them.
#pragma once

#include <list>
#include <string>

#include "trading/TradePanelSeam.h"

// Appends the entries of the schedule text to `out`: false for text that is not JSON, a "result"
// other than 0 or a null "data"; true otherwise (a "data" that is no array adds nothing). Members
// of another type than expected read as absent (0, empty); entries without a lecturer are left
// out; the texts become GBK. A "msg" text goes to the debugger output. Never throws.
bool ParseLiveList(std::list<LiveScheduleItem>* out, const std::string& utf8Json);
// "hh:mm" (hours, one separator, minutes) as minutes of the day; texts shorter than 5: 0.
int ParseHourMinute(const std::string& text);
// The minute of the day now on the market server's clock at UTC+8, whatever the machine's zone.
int ScheduleMinuteNow();
// The first entry with start <= now <= end; null when none.
const LiveScheduleItem* FindCurrentLive(const std::list<LiveScheduleItem>& schedule, int now);
// The entry starting next after now (the earliest in list order on ties); null when none.
const LiveScheduleItem* FindNextLive(const std::list<LiveScheduleItem>& schedule, int now);
