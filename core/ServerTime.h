// The server clock as the program sees it: the offset between the server's time and the local
// clock, and the breakdown of a time in server terms. The market-data side writes the offset.
#pragma once

#include <atomic>

#include "platform/win/WinTypes.h"

// Server time minus local time, in seconds. Written by the market-data side when the server reports
// its time, read from any thread.
extern std::atomic<int> s_nTimeDiff;
// The season value that the uptrend store writes into its points: -1 at start; the market
// side sets it to -1 again at every server-time report.
extern std::atomic<int> s_nDataSeason;

// Minute 0-59, hour 0-23 and weekday 0 (Sunday) to 6 of `t` + s_nTimeDiff, read as UTC.
// -1 for a time of 0 (and for a time that cannot be broken down).
int GetServerMinute(__time64_t t);
int GetServerHour(__time64_t t);
int GetServerWeekday(__time64_t t);
