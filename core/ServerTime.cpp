#include "core/ServerTime.h"

#include <cstdint>
#include <ctime>

#include "platform/win/Clock.h"

std::atomic<int> s_nTimeDiff{0};
std::atomic<int> s_nDataSeason{-1};

namespace {
// The UTC breakdown of t + offset; false for a time of 0 or one that cannot be broken down.
bool ServerBreakdown(__time64_t t, std::tm& tm) {
  if (t == 0) return false;
  __time64_t server = t + s_nTimeDiff.load(std::memory_order_relaxed);
  return _gmtime64_s(&tm, &server) == 0;
}
}  // namespace

int GetServerMinute(__time64_t t) {
  std::tm tm{};
  return ServerBreakdown(t, tm) ? tm.tm_min : -1;
}

int GetServerHour(__time64_t t) {
  std::tm tm{};
  return ServerBreakdown(t, tm) ? tm.tm_hour : -1;
}

int GetServerWeekday(__time64_t t) {
  std::tm tm{};
  return ServerBreakdown(t, tm) ? tm.tm_wday : -1;
}

int GetServerMonth(__time64_t t) {
  std::tm tm{};
  return ServerBreakdown(t, tm) ? tm.tm_mon + 1 : -1;
}

int GetServerYear(__time64_t t) {
  std::tm tm{};
  return ServerBreakdown(t, tm) ? tm.tm_year + 1900 : -1;
}

namespace {
// Time in the high half, tick base in the low half.
std::atomic<std::uint64_t> g_marketClock{0};
}  // namespace

void SetMarketServerTime(DWORD serverTime) {
  const DWORD tick = GetTickCount();
  g_marketClock.store(std::uint64_t(serverTime) << 32 | tick, std::memory_order_release);
}

MarketServerClock ReadMarketServerClock() {
  const std::uint64_t v = g_marketClock.load(std::memory_order_acquire);
  return {DWORD(v >> 32), DWORD(v)};
}

DWORD GetMarketServerTime() {
  const MarketServerClock clock = ReadMarketServerClock();
  return clock.time + (GetTickCount() - clock.tickBase) / 1000;
}
