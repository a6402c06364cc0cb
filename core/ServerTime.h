// The server clock as the program sees it: the offset between the server's time and the local
// clock, the breakdown of a time in server terms, and the market server's reported time with its
// tick base. The market-data side writes both.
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
// Month 1-12 and the four-digit year of the same reading; -1 for a time of 0.
int GetServerMonth(__time64_t t);
int GetServerYear(__time64_t t);

// The market server clock: the time of the last non-zero report (seconds since 1970 UTC) and
// the tick count when it came. One atomic pair: a reader never sees a time with another
// report's tick base.
struct MarketServerClock {
  DWORD time = 0;
  DWORD tickBase = 0;
};
// Sets the clock to `serverTime` at the current tick count. Any thread.
void SetMarketServerTime(DWORD serverTime);
MarketServerClock ReadMarketServerClock();
// The market server's time now: the reported time plus the whole seconds since, unsigned
// 32-bit arithmetic (0 plus the seconds since tick 0 before any report). Any thread.
DWORD GetMarketServerTime();
