/*
 * Checks that the Windows time calls read one settable clock. SetTestClock takes the wall time in
 * UTC milliseconds and a tick count, and Advance moves both. The setting would outlast a test, so
 * the fixture goes back to the real clock after each one.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win/Clock.h"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  // POSIX turns the sign round: CST-8 is eight hours east of UTC.
  void SetUp() override {
    ::setenv("TZ", "CST-8", 1);  // Beijing time, no daylight saving
    ::tzset();
  }
  void TearDown() override { vclock::UseRealClock(); }
};

// 2024-03-05 01:07:02.045 UTC = 09:07:02.045 in Beijing.
constexpr std::int64_t kMarch5 = 1709600822045LL;

TEST_F(ClockTest, EveryReadComesFromTheSetClock) {
  vclock::SetTestClock(kMarch5, 1000);
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(_time64(nullptr), kMarch5 / 1000);
  SYSTEMTIME local, utc;
  GetLocalTime(&local);
  GetSystemTime(&utc);
  EXPECT_EQ(local.wYear, 2024);
  EXPECT_EQ(local.wMonth, 3);
  EXPECT_EQ(local.wDay, 5);
  EXPECT_EQ(local.wHour, 9);
  EXPECT_EQ(local.wMinute, 7);
  EXPECT_EQ(local.wSecond, 2);
  EXPECT_EQ(local.wMilliseconds, 45);
  EXPECT_EQ(local.wDayOfWeek, 2);  // Tuesday
  EXPECT_EQ(utc.wHour, 1);
  vclock::Advance(1500);
  EXPECT_EQ(GetTickCount(), 2500u);
  GetLocalTime(&local);
  EXPECT_EQ(local.wSecond, 3);
  EXPECT_EQ(local.wMilliseconds, 545);
}

TEST_F(ClockTest, TickCountWrapsAt32Bits) {
  // 0xFFFFFFF0 + 0x20 is 0x100000010; the 32-bit count keeps 0x10 and the 64-bit one keeps it
  // whole.
  vclock::SetTestClock(kMarch5, 0xFFFFFFF0ull);
  DWORD before = GetTickCount();
  vclock::Advance(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
  EXPECT_EQ(DWORD(GetTickCount() - before), 0x20u);  // unsigned difference still right
  EXPECT_EQ(GetTickCount64(), 0x100000010ull);
}

TEST_F(ClockTest, LocalAndUtcConversions) {
  __time64_t t = kMarch5 / 1000;
  std::tm local{}, utc{};
  ASSERT_EQ(_localtime64_s(&local, &t), 0);
  ASSERT_EQ(_gmtime64_s(&utc, &t), 0);
  EXPECT_EQ(local.tm_hour, 9);
  EXPECT_EQ(utc.tm_hour, 1);
  // Counted from 0: 31 days of January, 29 of February and 4 before March 5.
  EXPECT_EQ(local.tm_yday, 64);
  EXPECT_EQ(_mktime64(&local), t);
  EXPECT_EQ(_mkgmtime64(&utc), t);
  __time64_t bad = -1;
  EXPECT_NE(_localtime64_s(&local, &bad), 0);
  FILETIME ft;
  vclock::SetTestClock(0);
  // FILETIME counts 100-nanosecond steps from 1601, so Unix time 0 is already a large number.
  GetSystemTimeAsFileTime(&ft);
  EXPECT_EQ((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000000000ull);
}

}  // namespace
