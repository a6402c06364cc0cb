/*
 * Supplies wall time and tick counts from either the system clocks or a pair of test values,
 * chosen by g_test. The functions that report the current time take it from NowUtcMs or NowTicks,
 * so switching the clock switches them together. The conversion functions near the end work only
 * on the time passed to them.
 */
#include "platform/win/Clock.h"

#include <chrono>
#include <thread>

#include <atomic>
#include <chrono>

namespace {
std::atomic<bool> g_test{false};
std::atomic<std::int64_t> g_testUtcMs{0};
std::atomic<std::uint64_t> g_testTicks{0};
std::atomic<vclock::AdvanceListener> g_listener{nullptr};

void Breakdown(std::int64_t utcMs, bool local, SYSTEMTIME* st) {
  std::int64_t secs = utcMs / 1000;
  int ms = int(utcMs % 1000);
  // Division truncates toward zero, so a time before 1970 leaves a negative remainder. For utcMs =
  // -1, borrowing a second turns secs 0 and ms -1 into -1 and 999.
  if (ms < 0) ms += 1000, --secs;
  std::tm tm{};
  time_t t = time_t(secs);
  if (local) localtime_r(&t, &tm);
  else gmtime_r(&t, &tm);
  st->wYear = WORD(tm.tm_year + 1900);
  st->wMonth = WORD(tm.tm_mon + 1);
  st->wDayOfWeek = WORD(tm.tm_wday);
  st->wDay = WORD(tm.tm_mday);
  st->wHour = WORD(tm.tm_hour);
  st->wMinute = WORD(tm.tm_min);
  st->wSecond = WORD(tm.tm_sec);
  st->wMilliseconds = WORD(ms);
}
}  // namespace

namespace vclock {
void SetTestClock(std::int64_t utcMs, std::uint64_t ticks) {
  g_testUtcMs = utcMs;
  g_testTicks = ticks;
  // Set after both values, so a thread that sees the switch also finds the values in place.
  g_test = true;
  if (auto fn = g_listener.load()) fn();
}

void Advance(std::int64_t ms) {
  if (!g_test) return;
  g_testUtcMs += ms;
  g_testTicks += std::uint64_t(ms);
  if (auto fn = g_listener.load()) fn();
}

void UseRealClock() { g_test = false; }
bool IsTestClock() { return g_test; }

std::int64_t NowUtcMs() {
  if (g_test) return g_testUtcMs;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::uint64_t NowTicks() {
  if (g_test) return g_testTicks;
  using namespace std::chrono;
  // steady_clock does not jump when the system time is set, so tick differences stay meaningful.
  return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetAdvanceListener(AdvanceListener fn) { g_listener = fn; }
}  // namespace vclock

// Keeps the low 32 bits, so the count wraps after about 49.7 days.
DWORD GetTickCount() { return DWORD(vclock::NowTicks()); }
ULONGLONG GetTickCount64() { return vclock::NowTicks(); }

__time64_t _time64(__time64_t* out) {
  std::int64_t ms = vclock::NowUtcMs();
  // Rounds down for negative times too: -1 ms gives -((1 + 999) / 1000) = -1, where plain division
  // would give 0.
  __time64_t t = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  if (out) *out = t;
  return t;
}

void GetLocalTime(SYSTEMTIME* st) {
  if (st) Breakdown(vclock::NowUtcMs(), true, st);
}

void GetSystemTime(SYSTEMTIME* st) {
  if (st) Breakdown(vclock::NowUtcMs(), false, st);
}

void GetSystemTimeAsFileTime(FILETIME* ft) {
  if (!ft) return;
  // 1601-01-01 to 1970-01-01 is 11644473600 seconds.
  std::uint64_t v = std::uint64_t(vclock::NowUtcMs() + 11644473600000LL) * 10000ULL;
  ft->dwLowDateTime = DWORD(v);
  ft->dwHighDateTime = DWORD(v >> 32);
}

int _localtime64_s(std::tm* out, const __time64_t* t) {
  if (!out || !t || *t < 0) return 22;  // EINVAL
  time_t tt = time_t(*t);
  return localtime_r(&tt, out) ? 0 : 22;
}

int _gmtime64_s(std::tm* out, const __time64_t* t) {
  if (!out || !t || *t < 0) return 22;
  time_t tt = time_t(*t);
  return gmtime_r(&tt, out) ? 0 : 22;
}

__time64_t _mktime64(std::tm* local) {
  if (!local) return -1;
  // mktime also normalises the caller's struct, rewriting out-of-range fields in place.
  return __time64_t(mktime(local));
}

__time64_t _mkgmtime64(std::tm* utc) {
  if (!utc) return -1;
  return __time64_t(timegm(utc));
}

namespace vclock {
void Pause(DWORD ms) {
  if (IsTestClock()) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
}  // namespace vclock
