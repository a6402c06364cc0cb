/*
 * Checks clock, time-zone, trading-session, holiday and trade-time functions against results
 * worked out by hand. The clock and zone tests set the process-wide server time and hour offset
 * directly. The session tests load a small calendar and two code records, then ask for spans,
 * minute positions and session ends, once under each of two pinned machine zones. The
 * trading-state tests put holidays and trade times straight into the real store under its lock.
 * This state outlives a single test, so tests and fixtures put it back at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "DictTestSupport.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/UserUsageHabit.h"
#include "marketdata/TimeHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeDataTestAccess.h"

namespace {

// Seconds since 1970 of a UTC date and time.
std::int64_t TimeHelpersUtc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  // timegm reads the fields as UTC whatever TZ holds, so expected values stay the same while a
  // zone is pinned. The year counts from 1900 and the month from 0: June 2024 is tm_year 124,
  // tm_mon 5.
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return std::int64_t(timegm(&tm));
}

// Pins TZ for the life of the object.
class TimeHelpersPinnedZone {
 public:
  explicit TimeHelpersPinnedZone(const char* tz) {
    // The old value is copied because the setenv below may invalidate the pointer getenv returned.
    // had_ tells an unset TZ from one set to an empty string.
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // Puts back what the constructor found, so pins may nest as long as they end in reverse order;
  // SummerFollowsTheZoneAndTheYear pins inside the fixture's own pin.
  ~TimeHelpersPinnedZone() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

using TimeHelpersTest = DictTest;

TEST_F(TimeHelpersTest, TradeServerClockAdvancesByWholeSecondsAcrossATickWrap) {
  // The tick count starts 4096 ms before its 32-bit wrap. The test moves it 11,000 ms in all, so
  // it ends at 6904, and only an unsigned difference still gives the 11 seconds.
  vclock::SetTestClock(1'700'000'000'000, 0xFFFFF000u);
  EXPECT_EQ(ReadTradeServerClock().time, 0);
  SetTradeServerTime(1717171717);
  EXPECT_EQ(GetServerTime(), 1717171717);
  // 999 ms is cut to 0 whole seconds; the next millisecond completes the first one.
  vclock::Advance(999);
  EXPECT_EQ(GetServerTime(), 1717171717);
  vclock::Advance(1);
  EXPECT_EQ(GetServerTime(), 1717171718);
  vclock::Advance(10'000);  // the tick count wrapped past 0
  EXPECT_EQ(GetServerTime(), 1717171728);
  // The server time is shared by the whole process, and other tests begin by expecting that none
  // is set.
  SetTradeServerTime(0);
}

TEST_F(TimeHelpersTest, ReadersNeverSeeOneReportsTimeWithAnothersTickBase) {
  vclock::SetTestClock(1'700'000'000'000, 1000);
  // This ties the two halves of a report together: the first one is made at tick 2000 and carries
  // 1,600,000,002. A time from one report with the tick base of another breaks the equation.
  constexpr __int64 kBase = 1'600'000'000;  // every report is kBase + its tick base in seconds
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      vclock::Advance(1000);
      SetTradeServerTime(kBase + GetTickCount() / 1000);
    }
    done.store(true);
  });
  int torn = 0;
  while (!done.load()) {
    const TradeServerClock clock = ReadTradeServerClock();
    // Time 0 means the writer has not reported yet, so there is no pair to compare.
    if (clock.time != 0 && clock.time != kBase + clock.tickBase / 1000) ++torn;
  }
  // The writer has to be finished before the reset below, or a late report could overwrite the 0.
  writer.join();
  EXPECT_EQ(torn, 0);
  SetTradeServerTime(0);
}

TEST_F(TimeHelpersTest, TimeZoneIsLoadedWithinTwelveHoursAndAnnouncedOnEverySet) {
  CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
  RecordingWindow hubWindow;
  Hub()->AddWnd(hubWindow.hwnd);
  SetTimeZone(0);
  // The cases build on each other. LoadTimeZone returns the stored number even when it is out of
  // range, but the hours in use then stay as they were: 13 and -13 both leave the 8 of the first
  // case, while -12 and 12 are accepted.
  struct Case {
    const char* stored;
    int returned, hours;
  } cases[] = {{"8", 8, 8}, {"13", 13, 8}, {"-13", -13, 8}, {"-12", -12, -12}, {"12", 12, 12}};
  for (const Case& c : cases) {
    home.Write("UserData/alice/setting.ini", std::string("[GMT]\nTimeZone=") + c.stored + "\n");
    EXPECT_EQ(LoadTimeZone(), c.returned) << c.stored;
    EXPECT_EQ(GetTimeZoneHours(), c.hours) << c.stored;
  }
  PumpMessages();
  // Drops what was announced during the setup and the loads, so that the check below counts just
  // the two SetTimeZone calls that follow.
  hubWindow.received.clear();
  // The leading zero makes a save visible: 12 is already the zone in use, and writing it back as a
  // plain number would change the text.
  home.Write("UserData/alice/setting.ini", "[GMT]\nTimeZone=012\n");
  SetTimeZone(12);  // unchanged: announced, not saved
  EXPECT_EQ(home.Read("UserData/alice/setting.ini"), "[GMT]\nTimeZone=012\n");
  SetTimeZone(-5);
  EXPECT_EQ(GetTimeZoneHours(), -5);
  EXPECT_EQ(GetUserTimeZone(), -5);
  PumpMessages();
  // Two equal entries, one for the unchanged 12 and one for the change to -5.
  EXPECT_EQ(Changes(hubWindow), (std::vector<std::pair<int, long long>>{{kKindTimeZoneOrTicksDropped, 0},
                                                                           {kKindTimeZoneOrTicksDropped, 0}}));
  SetTimeZone(0);
  delete CConfig::GetInstance();
}

TEST_F(TimeHelpersTest, ZoneTimesAndBreakdowns) {
  SetTimeZone(8);
  // Eight hours are added before formatting, so 20:30:05 UTC falls on the next date. 32535244799
  // is 3001-01-01 07:59:59 UTC, the last time that gives text; one second more, or a negative
  // time, gives an empty string.
  struct Case {
    __int64 t;
    const char* text;
  } cases[] = {{TimeHelpersUtc(2024, 6, 5, 20, 30, 5), "2024-06-06 04:30:05"},
               {0, "1970-01-01 08:00:00"},
               {32535244799, "3001-01-01 15:59:59"},
               {32535244800, ""},
               {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(FormatZoneTime(c.t).ToUtf8(), c.text) << c.t;

  DateParts parts;
  // 20:00 UTC on New Year's Eve is 04:00 on 1 January in zone 8. The last two fields are the day
  // of the year counted from 0 and the weekday counted from Sunday as 0, here 0 and 3.
  SplitZoneTime(TimeHelpersUtc(2024, 12, 31, 20), &parts);
  EXPECT_EQ(parts, (DateParts{2025, 1, 1, 4, 0, 0, 0, 3}));
  SetTimeZone(0);

  DateParts kept{1, 2, 3, 4, 5, 6, 7, 1};
  // Time 0 returns 0 and leaves the caller's parts untouched. For a real time the return value
  // equals the weekday field, 3 for a Wednesday; day 156 is the 152 days before June in a leap
  // year plus 4.
  EXPECT_EQ(SplitGmtTime(0, &kept), 0);
  EXPECT_EQ(kept, (DateParts{1, 2, 3, 4, 5, 6, 7, 1}));
  EXPECT_EQ(SplitGmtTime(TimeHelpersUtc(2024, 6, 5, 23, 59, 58), &kept), 3);
  EXPECT_EQ(kept, (DateParts{2024, 6, 5, 23, 59, 58, 156, 3}));
  kept.Clear();
  EXPECT_EQ(kept, DateParts{});

  // Summer excludes its first second and includes its last: 02:00:00 on 10 March is still winter
  // and 02:00:01 is summer, while 02:00:00 on 3 November is still summer. Time 0 gives -1, neither
  // of the two.
  struct Winter {
    __int64 t;
    int winter;
  } winters[] = {{0, -1},
                 {TimeHelpersUtc(2024, 3, 10, 2), 1},  // the start itself is still winter
                 {TimeHelpersUtc(2024, 3, 10, 2, 0, 1), 0},
                 {TimeHelpersUtc(2024, 11, 3, 2), 0},
                 {TimeHelpersUtc(2024, 11, 3, 2, 0, 1), 1},
                 {TimeHelpersUtc(2024, 1, 1, 3), 1},  // 2023 by the eastern year: its November has passed
                 {TimeHelpersUtc(2024, 7, 1), 0}};
  for (const Winter& w : winters) EXPECT_EQ(IsUsWinterTime(w.t), w.winter) << w.t;
}

TEST_F(TimeHelpersTest, LocalTimesFollowTheMachinesZone) {
  // POSIX zone strings count westward, so CST-8 lies eight hours east of UTC. 17:42 UTC is 01:42
  // on the 6th there, whose midnight is 16:00 UTC on the 5th. In IST-5:30 it is 23:12 on the 5th,
  // so even the minute differs.
  struct Case {
    const char* tz;
    DWORD t;
    int minute;
    DWORD midnight;
  } cases[] = {
      {"CST-8", DWORD(TimeHelpersUtc(2024, 6, 5, 17, 42)), 42, DWORD(TimeHelpersUtc(2024, 6, 5, 16))},
      {"UTC0", DWORD(TimeHelpersUtc(2024, 6, 5, 17, 42)), 42, DWORD(TimeHelpersUtc(2024, 6, 5))},
      {"IST-5:30", DWORD(TimeHelpersUtc(2024, 6, 5, 17, 42)), 12, DWORD(TimeHelpersUtc(2024, 6, 4, 18, 30))},
      {"UTC0", 0, 0, 0},
  };
  for (const Case& c : cases) {
    TimeHelpersPinnedZone zone(c.tz);
    EXPECT_EQ(GetLocalMinute(c.t), c.minute) << c.tz;
    // For time 0 just the minute is checked.
    if (c.t) {
      EXPECT_EQ(LocalMidnight(c.t), c.midnight) << c.tz;
    }
  }
}

// A calendar with a day span for DAYC (09:00-15:00 in summer, 10:00-16:00 in winter) and an
// overnight span for NITE (22:00-05:00) on Wednesdays (week 2); history before 2014-05-13.
const char* const kCalendar =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TIMEZONE>\n"
    "<WINTER><FX code=\"DAYC,\"><day week=\"2\" UPTREND=\"10:00:00\" UPTREND2=\"16:00:00\"/></FX>"
    "<Gold code=\"NITE,\"><day week=\"2\" UPTREND=\"22:00:00\" UPTREND2=\"05:00:00\"/></Gold></WINTER>\n"
    "<SUMMER><FX code=\"DAYC,\"><day week=\"2\" UPTREND=\"09:00:00\" UPTREND2=\"15:00:00\"/></FX>"
    "<Gold code=\"NITE,\"><day week=\"2\" UPTREND=\"22:00:00\" UPTREND2=\"05:00:00\"/></Gold></SUMMER>\n"
    "<HISTORY time=\"1400000000\"/>\n</TIMEZONE>\n";

// Holds five codes that reach their session by different routes: DAYC and NITE through the
// calendar, ALLD and ALLM through a code record's start, and NONE through neither, which leaves it
// the default spans.
class SessionTest : public DictTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    // The zone is pinned before the calendar is loaded, so that whatever is worked out from local
    // time already uses it. The calendar file in turn has to exist before LoadTimeZones reads it.
    zone = std::make_unique<TimeHelpersPinnedZone>(GetParam());
    home.Write("config/gamename.xml", kCalendar);
    CConfig::GetInstance()->LoadTimeZones();
    File({Record(kDay, u"DAYC", 1, 3, 8), Record(kNight, u"NITE", 1, 3, 8), Record(kAllDay, u"ALLD", 1, 3, 8),
          Record(kMorning, u"ALLM", 1, 3, 8), Record(kNone, u"NONE", 1, 3, 8)});
    CodeRecord allDay{}, morning{};
    // Starts are minutes of the day: 21 * 60 is 21:00 and 6 * 60 is 06:00. A start alone makes a
    // span of a whole day, such as 21:00 to 21:00.
    allDay.codeId = kAllDay, allDay.dayStartMinutes = 21 * 60;
    morning.codeId = kMorning, morning.dayStartMinutes = 6 * 60;
    Hub()->SaveCodeRecord(&allDay);
    Hub()->SaveCodeRecord(&morning);
  }
  void TearDown() override {
    // Undone in reverse order: the config made under the pinned zone goes before the zone is
    // released.
    delete CConfig::GetInstance();
    zone.reset();
    DictTest::TearDown();
  }
  static SessionSpan Span(int code, DWORD t) {
    SessionSpec spec;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. After
    // a failure the caller still gets the first span and the test goes on.
    EXPECT_TRUE(Hub()->GetSessionSpec(code, &spec, t));
    EXPECT_EQ(spec.count, 1);
    return spec.spans[0];
  }
  // Seconds east of UTC of the pinned zone (none of them keeps summer time).
  static std::int64_t ZoneOffset() { return std::string(GetParam()) == "CST-8" ? 8 * 3600 : 0; }
  static DWORD LocalMidnightOf(std::int64_t t) {
    // Shift to local time, drop the part of the day, shift back. Under CST-8, 18:00 UTC on 5 June
    // is 02:00 local on the 6th, which gives 16:00 UTC on the 5th.
    const std::int64_t local = t + ZoneOffset();
    return DWORD(local - (local % 86400) - ZoneOffset());
  }

  static constexpr int kDay = 101, kNight = 102, kAllDay = 103, kMorning = 104, kNone = 105;
  // A Wednesday in June (summer, week 2) and one in December (winter).
  const DWORD summer = DWORD(TimeHelpersUtc(2024, 6, 5, 12));
  // Noon UTC is 20:00 under CST-8, so the weekday is Wednesday in both zones.
  const DWORD winter = DWORD(TimeHelpersUtc(2024, 12, 4, 12));
  std::unique_ptr<TimeHelpersPinnedZone> zone;
};

SessionSpan S(int sh, int sm, int eh, int em) {
  // SessionSpan stores the minute before the hour, for the start and again for the end, while S
  // takes them in reading order.
  return SessionSpan{std::uint8_t(sm), std::uint8_t(sh), std::uint8_t(em), std::uint8_t(eh)};
}

TEST_P(SessionTest, TheSpanOfACodeAndATime) {
  // A code record's start wins over the calendar. A code or weekday without an entry gets
  // 03:00-03:00 in summer and 04:00-04:00 in winter. 15 January 2014 is a winter Wednesday that
  // the table would place at 10:00-16:00, so its 21:00 span shows the history rule coming first.
  struct Case {
    const char* what;
    int code;
    DWORD t;
    SessionSpan span;
  } cases[] = {
      {"code record first", kAllDay, summer, S(21, 0, 21, 0)},
      {"summer table", kDay, summer, S(9, 0, 15, 0)},
      {"winter table", kDay, winter, S(10, 0, 16, 0)},
      {"overnight", kNight, summer, S(22, 0, 5, 0)},
      {"no summer entry", kNone, summer, S(3, 0, 3, 0)},
      {"no winter entry", kNone, winter, S(4, 0, 4, 0)},
      {"another weekday", kDay, DWORD(TimeHelpersUtc(2024, 6, 6, 12)), S(3, 0, 3, 0)},
      {"time 0: summer, week 0", kDay, 0, S(3, 0, 3, 0)},
      {"before the history time", kDay, DWORD(TimeHelpersUtc(2014, 1, 15, 12)), S(21, 0, 21, 0)},
      {"before 2011-07-16 16:00 UTC: the record's start", kAllDay, 1310832000u - 1, S(21, 0, 21, 0)},
      {"before 2011-07-16 16:00 UTC without a record", kDay, 1310832000u - 1, S(0, 0, 0, 0)},
      {"from 2011-07-16 16:00 UTC: the history rule", kDay, 1310832000u, S(21, 0, 21, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(Span(c.code, c.t), c.span) << c.what;
}

// Summer runs from the local midnight of March's second Sunday to that of November's first, by
// the zone and the year of the time asked about. The zones take turns: a window kept from the
// other zone would be eight hours off at the edges.
TEST_P(SessionTest, SummerFollowsTheZoneAndTheYear) {
  for (const char* tz : {"CST-8", "UTC0", "CST-8"}) {
    TimeHelpersPinnedZone pinned(tz);
    const std::int64_t east = std::string(tz) == "CST-8" ? 8 * 3600 : 0;
    // Local midnight as a UTC time: for CST-8, the start of 10 March is 16:00 UTC on 9 March.
    auto midnight = [&](int y, int m, int d) { return DWORD(TimeHelpersUtc(y, m, d, 0) - east); };
    struct Case {
      const char* what;
      DWORD t;
      bool summer;
    } cases[] = {
        {"before 2024-03-10", midnight(2024, 3, 10) - 1, false},
        {"from 2024-03-10", midnight(2024, 3, 10), true},
        {"before 2024-11-03", midnight(2024, 11, 3) - 1, true},
        {"from 2024-11-03", midnight(2024, 11, 3), false},
        {"2025-03-09: that year's second Sunday", midnight(2025, 3, 9) + 3600, true},
        {"2024-03-09", midnight(2024, 3, 9) + 3600, false},
    };
    for (const Case& c : cases) {
      // NONE shows the season directly, since its default span is 03:00 in summer and 04:00 in
      // winter on whatever weekday the date falls.
      EXPECT_EQ(Span(kNone, c.t), c.summer ? S(3, 0, 3, 0) : S(4, 0, 4, 0)) << tz << " " << c.what;
    }
  }
}

TEST_P(SessionTest, MinutesOfASpan) {
  // Both end minutes count: 09:00-15:00 is 6 * 60 + 1 = 361. An end that is not after the start
  // lies on the next day, so 22:00-05:00 is 7 * 60 + 1 and 21:00-21:00 is 24 * 60 + 1.
  struct Case {
    SessionSpan span;
    int minutes;
  } cases[] = {{S(9, 0, 15, 0), 361}, {S(21, 0, 21, 0), 1441}, {S(22, 0, 5, 0), 421}, {S(0, 0, 23, 59), 1440},
               {S(9, 30, 9, 31), 2}};
  for (const Case& c : cases) EXPECT_EQ(SpanMinutes(c.span), c.minutes) << int(c.span.startHour);
  EXPECT_EQ(GetMinutesInDay(kDay, summer), 361);
  EXPECT_EQ(GetMinutesInDay(kNight, summer), 421);
  EXPECT_EQ(GetMinutesInDay(kAllDay, summer), 1441);
}

TEST_P(SessionTest, PlacingATimeInTheSession) {
  auto at = [](int h, int m, int s = 0) { return DWORD(TimeHelpersUtc(2024, 6, 5, h, m, s)); };
  // Indexes count whole minutes from the start, and seconds are dropped, so 15:00:59 is still
  // minute 360. At night 04:00 is 2 + 4 hours after 22:00, also 360. In the 24-hour session 21:00
  // is both start and end, and it is placed at the end, 1440, not at 0.
  struct Case {
    int code;
    DWORD t;
    bool in;
    int index;
  } cases[] = {
      {kDay, at(9, 0), true, 0},         {kDay, at(9, 1, 30), true, 1},    {kDay, at(15, 0), true, 360},
      {kDay, at(15, 0, 59), true, 360},  {kDay, at(8, 59, 59), false, -1}, {kDay, at(15, 1), false, -1},
      {kNight, at(23, 30), true, 90},    {kNight, at(4, 0), true, 360},    {kNight, at(5, 0), true, 420},
      {kNight, at(5, 1), false, -1},     {kNight, at(21, 59), false, -1},  {kAllDay, at(21, 0), true, 1440},
      {kAllDay, at(21, 1), true, 1},     {kAllDay, at(20, 59), true, 1439}, {kDay, 0, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOutsideTradeWindows(c.code, c.t, summer), !c.in) << c.code << " " << c.t;
    EXPECT_EQ(GetMinuteIndex(c.code, c.t, summer), c.index) << c.code << " " << c.t;
  }
  // Spans no clock can show are never entered.
  for (const SessionSpan& bad : {S(24, 0, 5, 0), S(9, 60, 15, 0), S(9, 0, 15, 61)}) {
    // 10:00 would lie inside the last two spans by plain arithmetic, so it takes a range check on
    // the hours and minutes to refuse them.
    EXPECT_FALSE(IsTimeInSpan(at(10, 0), bad));
  }
}

TEST_P(SessionTest, SessionEndsAndTimesOfMinutes) {
  const DWORD dayKey = DWORD(TimeHelpersUtc(2024, 6, 5));
  // A day key is a UTC midnight. Sessions that start in the evening end on the key's date, having
  // begun the evening before; the 24-hour one from 06:00 begins on that date and ends a day later.
  EXPECT_EQ(GetSessionEnd(kDay, dayKey, summer), dayKey + 15 * 3600);
  EXPECT_EQ(GetSessionEnd(kNight, dayKey, summer), dayKey + 5 * 3600);  // starts in the evening
  EXPECT_EQ(GetSessionEnd(kAllDay, dayKey, summer), dayKey + 21 * 3600);
  EXPECT_EQ(GetSessionEnd(kMorning, dayKey, summer), dayKey + 86400 + 6 * 3600);

  // With the default setting, minutes count from the start on the day before the key. Hours run on
  // past midnight: NITE's minute 420 is 22 + 7 = 29 hours, and ALLD's 1440 is 21 + 24 = 45. An
  // index outside the session or an unknown code gives 0.
  struct Case {
    int code;
    int index;
    DWORD time;  // with "uptrend-1day" 1 (the default)
  } cases[] = {{kDay, 0, dayKey - 86400 + 9 * 3600},       {kDay, 360, dayKey - 86400 + 15 * 3600},
               {kDay, 361, 0},                             {kDay, -1, 0},
               {kNight, 420, dayKey - 86400 + 29 * 3600},  {kAllDay, 1440, dayKey - 86400 + 45 * 3600},
               {999, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetTimeOfMinuteIndex(dayKey, c.code, c.index, summer), c.time) << c.index;
  home.Write("config/zkclt.ini", "[FUNCCTL]\nuptrend-1day=0\n");
  // The changed setting takes effect at the next call without a reload, and minute 0 moves to the
  // key's own date.
  EXPECT_EQ(GetTimeOfMinuteIndex(dayKey, kDay, 0, summer), dayKey + 9 * 3600);

  auto at = [](int h, int m) { return TimeHelpersUtc(2024, 6, 5, h, m); };
  // The result is 0 until the end is reached, and 15:00:00 itself already counts as passed. The
  // end is then counted from local midnight, so it depends on the pinned zone.
  EXPECT_EQ(GetPassedSpanEnd(kDay, DWORD(at(14, 59)), summer), 0u);
  EXPECT_EQ(GetPassedSpanEnd(kDay, DWORD(at(15, 0)), summer), LocalMidnightOf(at(15, 0)) + 15 * 3600);
  EXPECT_EQ(GetPassedSpanEnd(kNight, DWORD(at(4, 0)), summer), 0u);
  EXPECT_EQ(GetPassedSpanEnd(kNight, DWORD(at(23, 30)), summer), LocalMidnightOf(at(23, 30)) + 5 * 3600);
  EXPECT_EQ(GetPassedSpanEnd(kDay, 0, summer), 0u);
}

TEST_P(SessionTest, TradingDayKeys) {
  // Six hours are added before the time is cut to its UTC day, so 18:00 opens the next day's key
  // and 17:59:59 does not. For 4294960000 the 32-bit sum wraps to 14304, which cuts to 0.
  struct Case {
    DWORD t;
    DWORD key;
  } cases[] = {{DWORD(TimeHelpersUtc(2024, 6, 5, 18)), DWORD(TimeHelpersUtc(2024, 6, 6))},
               {DWORD(TimeHelpersUtc(2024, 6, 5, 17, 59, 59)), DWORD(TimeHelpersUtc(2024, 6, 5))},
               {0, 0},
               {4294960000u, 0}};  // unsigned: the sum wraps past 2106
  for (const Case& c : cases) EXPECT_EQ(TradingDayStart(c.t, 0x80301), c.key) << c.t;
  home.Write("config/zkclt.ini", "[CONFIGVALUE]\ntimespan-foreign=0\n");
  // Without the six-hour shift, 18:00 keeps its own date.
  EXPECT_EQ(TradingDayStart(DWORD(TimeHelpersUtc(2024, 6, 5, 18)), 0), DWORD(TimeHelpersUtc(2024, 6, 5)));
}

// Each SessionTest runs once per zone. ZoneOffset gives 0 for anything but CST-8, so another zone
// here needs its offset added there.
INSTANTIATE_TEST_SUITE_P(Zones, SessionTest, ::testing::Values("CST-8", "UTC0"));

// Holidays and trade times as the trading store holds them.
class TradingStateTest : public DictTest {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    SetTradeDataReaderForTest(nullptr);  // the real store, not the fake
    // Ticks now move when a test advances them, so a server time stays exactly where it was set
    // and the bounds can be checked to the second.
    vclock::SetTestClock(1'700'000'000'000, 5000);
  }
  void TearDown() override {
    // The store is a singleton, so its lists would otherwise carry over into the next test.
    CTradeData::GetInstance()->ClearHolidays();
    ReplaceTradeTimes({});
    SetTradeServerTime(0);
    DictTest::TearDown();
  }
  static void AddHoliday(const char16_t* name, __int64 from, __int64 to, BYTE enable = 1, BYTE deleted = 0) {
    CTradeData* store = CTradeData::GetInstance();
    // Held until the holiday is in both containers, because one test reads the store from a second
    // thread meanwhile.
    CScopedLock lock(TradeDataTestAccess::ModelLock(*store));
    auto* h = new VRM2_HOLIDAY_INFO;
    h->ID = DWORD(TradeDataTestAccess::Get(*store).holidays.size() + 1);
    h->name = name;
    h->FromTime = from;
    h->ToTime = to;
    h->Enable = enable;
    h->deleted = deleted;
    // The map and the list hold the same object, not two copies.
    TradeDataTestAccess::Get(*store).holidays[h->ID] = h;
    TradeDataTestAccess::Get(*store).holidayList.push_back(h);
  }
  static void ReplaceTradeTimes(const std::vector<VRM2_TRADETIME_INFO>& times) {
    CTradeData* store = CTradeData::GetInstance();
    CScopedLock lock(TradeDataTestAccess::ModelLock(*store));
    auto& model = TradeDataTestAccess::Get(*store);
    // Each object is freed once, through the list, since the map holds the same pointers. Freeing
    // and refilling happen under one lock, so a reader sees either the old set or the new one.
    for (auto* t : model.tradeTimeList) delete t;
    model.tradeTimeList.clear();
    model.tradeTimes.clear();
    DWORD id = 0;
    for (const VRM2_TRADETIME_INFO& t : times) {
      auto* copy = new VRM2_TRADETIME_INFO(t);
      copy->ID = ++id;
      model.tradeTimeList.push_back(copy);
      model.tradeTimes[copy->ID] = copy;
    }
  }
  static VRM2_TRADETIME_INFO Time(DWORD symbol, BYTE day, WORD start, WORD end, BYTE enable = 1, BYTE deleted = 0) {
    VRM2_TRADETIME_INFO t;
    // Start and end are minutes of the day, and weekdays count from Sunday as 0, so 3 is
    // Wednesday.
    t.SymbolID = symbol, t.DayOfWeek = day, t.StartTime = start, t.EndTime = end, t.Enable = enable;
    t.deleted = deleted;
    return t;
  }
};

TEST_F(TradingStateTest, HolidaysCoverTheSymbolsTheirNamesList) {
  const __int64 now = TimeHelpersUtc(2024, 12, 25, 12);
  EXPECT_FALSE(IsSymbolOnHoliday(u"XAUUSD"));  // no server time yet
  SetTradeServerTime(now);
  AddHoliday(u"XAUUSD,XAGUSD", now - 3600, now + 3600);
  AddHoliday(u"EURUSD", now - 3600, now + 3600, 0);      // not enabled
  AddHoliday(u"GBPUSD", now - 3600, now + 3600, 1, 1);   // marked deleted
  AddHoliday(u"USDJPY", now + 1, now + 3600);
  AddHoliday(u"AUDUSD", now - 3600, now);                // the end is included
  // XAG is found although the list holds XAGUSD, so part of an entry is enough to match. USDJPY's
  // holiday starts one second after now and does not count yet, while AUDUSD's ends exactly now
  // and still does.
  struct Case {
    const char16_t* symbol;
    bool holiday;
  } cases[] = {{u"XAUUSD", true}, {u"XAGUSD", true}, {u"XAG", true},     {u"EURUSD", false},
               {u"GBPUSD", false}, {u"USDJPY", false}, {u"AUDUSD", true}, {u"USDCHF", false}};
  for (const Case& c : cases) EXPECT_EQ(IsSymbolOnHoliday(c.symbol), c.holiday) << CString(c.symbol).ToUtf8();
}

TEST_F(TradingStateTest, TradeTimesUseTheServersUtcWeekdayAndMinute) {
  ReplaceTradeTimes({Time(7, 3, 600, 900), Time(8, 3, 0, 1440, 0), Time(9, 3, 0, 1440, 1, 1), Time(10, 4, 0, 1440),
                     Time(11, 3, 601, 1440)});
  EXPECT_FALSE(IsInTradingTimeSpan(7));  // no server time yet
  struct Case {
    __int64 now;
    int symbol;
    bool in;
  } cases[] = {
      {TimeHelpersUtc(2024, 6, 5, 10, 0), 7, true},  // Wednesday 600: both bounds included
      {TimeHelpersUtc(2024, 6, 5, 15, 0), 7, true},   {TimeHelpersUtc(2024, 6, 5, 15, 1), 7, false}, {TimeHelpersUtc(2024, 6, 5, 9, 59), 7, false},
      {TimeHelpersUtc(2024, 6, 5, 12, 0), 8, false},  // not enabled
      {TimeHelpersUtc(2024, 6, 5, 12, 0), 9, false},  // marked deleted
      {TimeHelpersUtc(2024, 6, 5, 12, 0), 10, false}, // Thursday only
      {TimeHelpersUtc(2024, 6, 6, 12, 0), 10, true},  {TimeHelpersUtc(2024, 6, 5, 10, 0), 11, false},
  };
  for (const Case& c : cases) {
    // The server time decides both the weekday and the minute: 15:01 is minute 901, past the end
    // at 900, and 10:00 is minute 600, one before symbol 11 opens at 601.
    SetTradeServerTime(c.now);
    EXPECT_EQ(IsInTradingTimeSpan(c.symbol), c.in) << c.symbol << " " << c.now;
  }
}

TEST_F(TradingStateTest, ChecksWhileTheUiThreadReplacesTheLists) {
  SetTradeServerTime(TimeHelpersUtc(2024, 6, 5, 12));
  std::atomic<bool> done{false};
  std::thread library([&] {
    int found = 0;
    while (!done.load()) found += IsSymbolOnHoliday(u"XAUUSD") + IsInTradingTimeSpan(7);
    // The sum just gives the results a use. While the lists are being replaced either answer is
    // right, so the loop exercises reading alongside freeing rather than a value.
    EXPECT_GE(found, 0);
  });
  for (int i = 0; i < 1000; ++i) {
    CTradeData::GetInstance()->ClearHolidays();
    AddHoliday(u"XAUUSD", TimeHelpersUtc(2024, 6, 5), TimeHelpersUtc(2024, 6, 6) + i);
    // The end moves between 1341 and 1440, past noon's minute 720 each time, so the two checks
    // after the join hold whichever round came last.
    ReplaceTradeTimes({Time(7, 3, 0, WORD(1440 - i % 100))});
  }
  done.store(true);
  library.join();
  EXPECT_TRUE(IsSymbolOnHoliday(u"XAUUSD"));
  EXPECT_TRUE(IsInTradingTimeSpan(7));
}

}  // namespace
