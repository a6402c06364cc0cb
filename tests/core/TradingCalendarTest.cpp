/*
 * Exercises the trading calendar from XML file to answer, along with the daylight-saving window
 * and the server-time helpers. Calendar tests write a gamename file into a temporary home, call
 * LoadTimeZones and compare the lists, code texts, symbol mapping and day-boundary queries with
 * expected values. Tests on the full fixture work out their expected days by formula; the others
 * write small XML bodies inline. The time helpers depend on process-wide state, the TZ variable or
 * s_nTimeDiff, which is set for each case and put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ServerTime.h"
#include "core/TradingCalendar.h"
#include "support/TempHome.h"

namespace {

using Cal = CTradingCalendar;

// Binary mode keeps the line endings as stored. A file that cannot be opened gives an empty string
// without failing here, so a missing fixture shows up later as empty lists.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VRM2_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Supplies the declaration and the TIMEZONE root, so a test passes only the elements below the
// root. Tests that need another root or broken XML write the whole file themselves.
std::string Calendar(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TIMEZONE>\r\n" + body + "\r\n</TIMEZONE>\r\n";
}

// The fixture's days follow one rule per group g, season s (0 winter, 1 summer) and week w.
DayBoundary FixtureDay(int g, int s, int w) {
  DayBoundary d;
  // For example, group 2 in summer (s = 1), week 5, gives uptrend 2:15:35, uptrend2 3:25:41, open
  // 1:05:02 and close 23:51:05. The fixture XML must follow the same formula, so change both
  // together.
  d.uptrendHour = std::uint8_t(g), d.uptrendMinute = std::uint8_t(10 * s + w), d.uptrendSecond = std::uint8_t(30 + w);
  d.uptrend2Hour = std::uint8_t(g + 1), d.uptrend2Minute = std::uint8_t(20 + w), d.uptrend2Second = std::uint8_t(40 + s);
  d.week = std::uint8_t(w);
  d.openHour = std::uint8_t(s), d.openMinute = std::uint8_t(w), d.openSecond = std::uint8_t(g);
  d.closeHour = 23, d.closeMinute = std::uint8_t(50 + s), d.closeSecond = std::uint8_t(w);
  return d;
}

// Loads the complete fixture before each test. The file has to be written before LoadTimeZones
// runs, since that call is what fills the lists.
class FullCalendar : public ::testing::Test {
 protected:
  void SetUp() override {
    home.Write("config/gamename.xml", ReadFixture("gamename.xml"));
    cal.LoadTimeZones(0);
  }
  TempHome home;
  Cal cal;
};

TEST_F(FullCalendar, FillsEveryListAndTheCodeTexts) {
  for (int s = 0; s < 2; ++s) {
    for (int g = 0; g < Cal::kGroupCount; ++g) {
      const auto& list = cal.GetList(s == 1, g);
      // ASSERT rather than EXPECT, because the next two lines index the list and would read past
      // its end if it were short.
      ASSERT_EQ(list.size(), 2u) << CString(Cal::GroupName(g)) << " season " << s;
      EXPECT_EQ(list[0], FixtureDay(g, s, 1)) << CString(Cal::GroupName(g)) << " season " << s;
      EXPECT_EQ(list[1], FixtureDay(g, s, 5)) << CString(Cal::GroupName(g)) << " season " << s;
    }
  }
  struct Code {
    bool summer;
    int group;
    const char16_t* text;
  } codes[] = {
      {false, Cal::FX, u"EURUSD,GBPUSD,XAUUSD,"},   {true, Cal::FX, u"EURUSD,GBPUSD,XAUUSD,AUDUSD,"},
      {false, Cal::Gold, u"XAUUSD,XAGUSD,"},         {true, Cal::Gold, u"XAUUSD,XAGUSD,XPTUSD,"},
      {false, Cal::CNH, u"USDCNH,"},                 {true, Cal::CNH, u"USDCNH,EURCNH,"},
      {false, Cal::USDX, u"USDX,"},                  {true, Cal::USDX, u"USDX,DXY,"},
      {false, Cal::GoldX, u"XAUCNH,CLWTI,"},         {true, Cal::GoldX, u"XAUCNH,XAGCNH,"},
      {false, Cal::USOIL, u""},                      {true, Cal::HSI, u""},  // read but not kept
  };
  for (const auto& c : codes) EXPECT_EQ(cal.GetCodeText(c.summer, c.group), c.text) << CString(Cal::GroupName(c.group));
  // 5999034496 is 2^32 + 1704067200: only the low 32 bits are kept.
  EXPECT_EQ(cal.GetHistoryTime(), 1704067200);
}

TEST_F(FullCalendar, MapSymbolAliasTable) {
  const int kUnchanged = -1;
  struct Case {
    const char16_t* code;
    bool summer;
    int group;
  } cases[] = {
      {u"XAUUSD", true, Cal::Gold},  // listed under FX and Gold: Gold is checked later
      {u"EURUSD", false, Cal::FX},
      {u"AUDUSD", false, kUnchanged},  // listed for summer only
      {u"AUDUSD", true, Cal::FX},
      {u"USDCNH", true, Cal::CNH},
      {u"DXY", true, Cal::USDX},
      {u"XAGCNH", true, Cal::GoldX},
      {u"USD", true, Cal::USDX},  // a substring of several code texts: the last one wins
      {u"CLWTI", false, Cal::GoldX},  // only its code text can place a CLWTI code
      {u"CLWTI", true, kUnchanged},
      {u"CLWTI.x", false, kUnchanged},
      {u"CLOIL", false, Cal::USOIL},
      {u"CL", true, Cal::USOIL},
      {u"USOil.spot", false, Cal::USOIL},
      {u"BRENT", false, Cal::UKOIL},
      {u"BTCUSD", false, Cal::UKOIL},  // every code beginning with B
      {u"UKOil", true, Cal::UKOIL},
      {u"usoil", true, kUnchanged},
      {u"XCL", true, kUnchanged},
      {u"CHINA300", true, Cal::CIF},
      {u"HK50", false, Cal::HSI},
      {u"HK50X", true, Cal::HSI},
      {u"JPN225.c", true, Cal::SSI},
      {u"SP500", true, Cal::ES},
      {u"DJ30", true, Cal::YM},
      {u"Tech100", false, Cal::NQ},
      {u"tech100", false, kUnchanged},
      {u"NOTHING", true, kUnchanged},
      {u"", true, kUnchanged},  // an unknown product's empty code belongs to no group
  };
  // Week 99 appears in no fixture day, so a list still holding this entry was not touched. On a
  // match the whole list must equal the group's list, which also proves that the entry is replaced
  // and not appended to.
  DayBoundary sentinel;
  sentinel.week = 99;
  for (const auto& c : cases) {
    std::vector<DayBoundary> list{sentinel};
    cal.MapSymbolAlias(c.code, list, c.summer);
    if (c.group == kUnchanged) EXPECT_EQ(list, std::vector<DayBoundary>{sentinel}) << CString(c.code);
    else EXPECT_EQ(list, cal.GetList(c.summer, c.group)) << CString(c.code) << " wants " << CString(Cal::GroupName(c.group));
  }
}

TEST_F(FullCalendar, DayBoundaryQueries) {
  // Expected values come from FixtureDay. HK50 maps to HSI, which is group 8, so summer week 1
  // gives 8:11 and 9:21. Where no group or no day for the week is found, both times fall back to
  // 3:00 in summer and 4:00 in winter.
  struct Case {
    const char16_t* code;
    bool summer;
    int week;
    int uh, um, u2h, u2m;
  } cases[] = {
      {u"EURUSD", true, 5, 0, 15, 1, 25},
      {u"EURUSD", false, 1, 0, 1, 1, 21},
      {u"USOil", false, 1, 4, 1, 5, 21},
      {u"HK50", true, 1, 8, 11, 9, 21},
      {u"EURUSD", true, 3, 3, 0, 3, 0},  // no day for that week
      {u"EURUSD", false, -1, 4, 0, 4, 0},
      {u"NOTHING", true, 1, 3, 0, 3, 0},
      {u"NOTHING", false, 1, 4, 0, 4, 0},
  };
  for (const auto& c : cases) {
    // -9 is neither a fixture value nor a default, so an output that the query leaves unwritten
    // makes the comparison fail.
    int uh = -9, um = -9, u2h = -9, u2m = -9;
    if (c.summer) cal.GetSummerDayBoundary(c.code, c.week, uh, um, u2h, u2m);
    else cal.GetWinterDayBoundary(c.code, c.week, uh, um, u2h, u2m);
    EXPECT_EQ((std::vector<int>{uh, um, u2h, u2m}), (std::vector<int>{c.uh, c.um, c.u2h, c.u2m})) << CString(c.code);
  }
}

TEST(TradingCalendar, FileFollowsTheInterfaceLanguage) {
  TempHome home;
  home.Write("config/gamename.xml", Calendar("<HISTORY time=\"100\"/>"));
  home.Write("config/gamename1.xml", Calendar("<HISTORY time=\"101\"/>"));
  home.Write("config/gamename2.xml", Calendar("<HISTORY time=\"102\"/>"));
  struct Case {
    int lang;
    int history;
  } cases[] = {{0, 100}, {1, 101}, {2, 102}, {3, 0}, {-1, 0}};
  for (const auto& c : cases) {
    // A new calendar for each language keeps a history time from an earlier load out of the
    // result. Languages 3 and -1 have no file here and must leave it at 0.
    Cal cal;
    cal.LoadTimeZones(c.lang);
    EXPECT_EQ(cal.GetHistoryTime(), c.history) << "language " << c.lang;
  }
}

TEST(TradingCalendar, OrderAndShapeOfTheFile) {
  // Every search runs forward from the element found last.
  struct Case {
    const char* what;
    std::string body;
    std::size_t winterFx, winterGold, summerFx;
    int history;
  } cases[] = {
      {"summer before winter is not read",
       "<SUMMER><FX code=\"S\"><day week=\"1\"/></FX></SUMMER><WINTER><FX code=\"W\"><day week=\"1\"/></FX></WINTER>"
       "<HISTORY time=\"7\"/>",
       1, 0, 0, 7},
      {"history before the seasons is not read",
       "<HISTORY time=\"7\"/><WINTER><FX><day/><day/></FX></WINTER><SUMMER><FX><day/></FX></SUMMER>", 2, 0, 1, 0},
      {"Gold before FX is not read", "<WINTER><Gold><day/></Gold><FX><day/></FX></WINTER>", 1, 0, 0, 0},
      {"only day elements directly under the group count",
       "<WINTER><FX><day/><night/><day/><x><day/></x></FX><Gold><day/></Gold></WINTER>", 2, 1, 0, 0},
  };
  // A search that finds nothing does not use up the rest of the file. In the first case SUMMER is
  // not found after WINTER, yet the HISTORY behind it is still read as 7; in the third, the
  // missing Gold does not cost the FX day.
  for (const auto& c : cases) {
    TempHome home;
    home.Write("config/gamename.xml", Calendar(c.body));
    Cal cal;
    cal.LoadTimeZones(0);
    EXPECT_EQ(cal.GetList(false, Cal::FX).size(), c.winterFx) << c.what;
    EXPECT_EQ(cal.GetList(false, Cal::Gold).size(), c.winterGold) << c.what;
    EXPECT_EQ(cal.GetList(true, Cal::FX).size(), c.summerFx) << c.what;
    EXPECT_EQ(cal.GetHistoryTime(), c.history) << c.what;
  }
  TempHome home;
  // Apart from the root's name this is a layout that would give one FX day, so the empty list can
  // only come from the root check.
  home.Write("config/gamename.xml", "<CALENDAR><WINTER><FX><day/></FX></WINTER></CALENDAR>");
  Cal cal;
  cal.LoadTimeZones(0);
  EXPECT_TRUE(cal.GetList(false, Cal::FX).empty()) << "no TIMEZONE root";
}

TEST(TradingCalendar, ShortTimeTextsLeaveTheirFieldsZero) {
  TempHome home;
  home.Write("config/gamename.xml",
             Calendar("<WINTER><FX><day week=\"2\" UPTREND=\"1:00:00\" UPTREND2=\"21:30:15\" open=\"x\"/></FX>"
                      "</WINTER>"));
  Cal cal;
  cal.LoadTimeZones(0);
  ASSERT_EQ(cal.GetList(false, Cal::FX).size(), 1u);
  // Only the week and the second time are set. "1:00:00" has seven characters, one fewer than a
  // time text needs, so the first time stays at the record's defaults, and comparing whole records
  // covers the fields not named here as well.
  DayBoundary want;
  want.week = 2;
  want.uptrend2Hour = 21, want.uptrend2Minute = 30, want.uptrend2Second = 15;
  EXPECT_EQ(cal.GetList(false, Cal::FX)[0], want);
}

TEST(TradingCalendar, ParseTimeTextTakesDigitsAtFixedPlaces) {
  struct Case {
    const char16_t* text;
    int hour, minute, second;
  } cases[] = {
      {u"12:34:56", 12, 34, 56},
      {u"09:05:00", 9, 5, 0},
      {u"23:59:59 ", 23, 59, 9},      // the second is the last two characters
      {u"12:34:56.78", 12, 34, 78},
      {u"ab:cd:ef", 0, 0, 0},
      {u"1:00:00", 77, 77, 77},       // shorter than 8: left as they were
      {u"", 77, 77, 77},
  };
  for (const auto& c : cases) {
    // Starting at 77 tells "left alone" from "set to zero": "ab:cd:ef" is long enough and writes
    // zeros, while "1:00:00" is too short and writes nothing.
    std::uint8_t h = 77, m = 77, s = 77;
    ParseTimeText(c.text, h, m, s);
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{c.hour, c.minute, c.second})) << CString(c.text);
  }
}

TEST(TradingCalendar, MissingFileAnswersTheDefaults) {
  TempHome home;
  Cal cal;
  cal.LoadTimeZones(0);
  for (int g = 0; g < Cal::kGroupCount; ++g) {
    EXPECT_TRUE(cal.GetList(false, g).empty());
    EXPECT_TRUE(cal.GetList(true, g).empty());
  }
  EXPECT_EQ(cal.GetHistoryTime(), 0);
  // Left uninitialised on purpose of the check below: with no calendar loaded the queries must
  // still fill all four outputs.
  int uh, um, u2h, u2m;
  cal.GetSummerDayBoundary(u"XAUUSD", 1, uh, um, u2h, u2m);
  EXPECT_EQ((std::vector<int>{uh, um, u2h, u2m}), (std::vector<int>{3, 0, 3, 0}));
  cal.GetWinterDayBoundary(u"XAUUSD", 1, uh, um, u2h, u2m);
  EXPECT_EQ((std::vector<int>{uh, um, u2h, u2m}), (std::vector<int>{4, 0, 4, 0}));

  // FX, WINTER and TIMEZONE are never closed, but the day element itself is complete and must be
  // kept.
  home.Write("config/gamename.xml", "<TIMEZONE><WINTER><FX><day week=\"1\" UPTREND=\"05:00:00\"/>");  // broken
  Cal broken;
  broken.LoadTimeZones(0);
  EXPECT_EQ(broken.GetList(false, Cal::FX).size(), 1u) << "a broken file is read as far as it goes";
}

// Pins the process time zone for one test.
class PinnedZone {
 public:
  // The old value is copied into a string before setenv, because the pointer from getenv may not
  // survive the change. tzset makes the C library take up the new zone.
  explicit PinnedZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // Puts back the earlier value, or removes TZ if there was none, and calls tzset again so that
  // later tests see the original zone.
  ~PinnedZone() {
    if (hadOld_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  // Keeps a TZ that was unset apart from one that was set to an empty string.
  bool hadOld_ = false;
};

TEST(TradingCalendar, DstWindowIsLocalMidnightInTheLocalYear) {
  struct Case {
    // POSIX zone strings count the offset westwards, so "CST-8" is UTC+8. M3.2.0 and M11.1.0 mean
    // the second Sunday in March and the first Sunday in November.
    const char* zone;
    __time64_t t;
    // Both ends are midnight in the pinned zone. For 2024 the two zones' starts lie 13 hours apart
    // but their ends only 12, because New York is still on summer time at midnight on 3 November.
    int start, end;
  } cases[] = {
      // 2024: 10 March and 3 November
      {"EST5EDT,M3.2.0,M11.1.0", 1719835200, 1710046800, 1730606400},  // 2024-07-01 12:00 UTC
      {"CST-8", 1719835200, 1710000000, 1730563200},
      // 2023-12-31 16:30 UTC is already 2024 in UTC+8, still 2023 in New York
      {"CST-8", 1704040200, 1710000000, 1730563200},
      {"EST5EDT,M3.2.0,M11.1.0", 1704040200, 1678597200, 1699156800},
  };
  for (const auto& c : cases) {
    // Scoped to the loop body, so each case restores the zone before the next one pins its own.
    PinnedZone zone(c.zone);
    int start = 0, end = 0;
    GetDstWindow(c.t, start, end);
    EXPECT_EQ(start, c.start) << c.zone << " " << c.t;
    EXPECT_EQ(end, c.end) << c.zone << " " << c.t;
  }
}

TEST(TradingCalendar, ServerTimeAddsTheOffset) {
  struct Case {
    int diff;
    __time64_t t;
    // Weekdays count from Sunday as 0, months from 1, and years are written in full. A time of 0
    // gives -1 for every part, even with an offset of 3600, so the zero test applies to the time
    // before the offset is added.
    int minute, hour, weekday, month, year;
  } cases[] = {
      {0, 0, -1, -1, -1, -1, -1},
      {3600, 0, -1, -1, -1, -1, -1},
      {0, 1718494200, 30, 23, 6, 6, 2024},     // 2024-06-15 23:30 UTC, a Saturday
      {3600, 1718494200, 30, 0, 0, 6, 2024},   // one hour on: Sunday
      {-5400, 1718494200, 0, 22, 6, 6, 2024},
      {1800, 1704065400, 0, 0, 1, 1, 2024},    // 2023-12-31 23:30 UTC, half an hour on: a new year
  };
  for (const auto& c : cases) {
    // The offset is a global in seconds that all five getters use. With -5400, 23:30 becomes 22:00
    // on the same day. No zone is pinned here, so the results have to come from UTC plus this
    // offset.
    s_nTimeDiff = c.diff;
    EXPECT_EQ(GetServerMinute(c.t), c.minute) << c.diff << " " << c.t;
    EXPECT_EQ(GetServerHour(c.t), c.hour) << c.diff << " " << c.t;
    EXPECT_EQ(GetServerWeekday(c.t), c.weekday) << c.diff << " " << c.t;
    EXPECT_EQ(GetServerMonth(c.t), c.month) << c.diff << " " << c.t;
    EXPECT_EQ(GetServerYear(c.t), c.year) << c.diff << " " << c.t;
  }
  // Failed EXPECTs do not leave the test, so this reset is still reached and the last case's 1800
  // does not carry over into other tests.
  s_nTimeDiff = 0;
}

}  // namespace
