// The one clock of the program: tick counts, UTC seconds and local time all read
// from here, so that tests can set and advance time instead of sleeping.
#pragma once

#include <ctime>

#include "platform/win/WinTypes.h"

namespace vclock {
// Switches to the test clock at `utcMs` (milliseconds since 1970) with tick count `ticks`.
void SetTestClock(std::int64_t utcMs, std::uint64_t ticks = 0);
// Advances the test clock (both wall time and ticks) by `ms`.
void Advance(std::int64_t ms);
void UseRealClock();
bool IsTestClock();
std::int64_t NowUtcMs();
std::uint64_t NowTicks();
// A pause of `ms` on the program's clock: a real sleep, or none at all under the test clock
// (whose time moves only when a test advances it). Worker threads pause through it.
void Pause(DWORD ms);
// Called after the test clock moves, so a message queue can wake and fire timers.
using AdvanceListener = void (*)();
void SetAdvanceListener(AdvanceListener fn);
}  // namespace vclock

struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

// 32-bit milliseconds that wrap; callers take unsigned differences.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
__time64_t _time64(__time64_t* out);
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTime(SYSTEMTIME* st);
// 100-ns units since 1601 (UTC).
void GetSystemTimeAsFileTime(FILETIME* ft);

// Breakdowns with weekday and yday; local conversions use the system zone (TZ) and its DST.
// Return 0 on success, as the CRT does.
int _localtime64_s(std::tm* out, const __time64_t* t);
int _gmtime64_s(std::tm* out, const __time64_t* t);
__time64_t _mktime64(std::tm* local);
__time64_t _mkgmtime64(std::tm* utc);
