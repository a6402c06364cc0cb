/*
 * Checks the settings kept for each login account: the free functions that read and write the
 * account's setting.ini, and the singleton that holds some of the same values in fields. The
 * fixture pins the clock, opens the message queue and logs alice in before a test, then drops the
 * singletons after it. A typical test writes an ini text, calls the code, and compares the
 * returned or held value with the text left in the file. Pages, views and kinds outside the
 * accepted range must give a default and leave the file alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "fakes/RecordingWindow.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PrivateProfile.h"
#include "support/TempHome.h"

namespace {

// Whole seconds, the unit in which LastTime stamps are stored. The test clock takes milliseconds,
// hence the factor of 1000 where it is set.
constexpr std::int64_t kPinnedSeconds = 1700000000;  // 2023-11-14 22:13:20 UTC
constexpr const char* kAliceIni = "UserData/alice/setting.ini";

class UserUsageHabitTest : public ::testing::Test {
 protected:
  // The home member is built before this runs, so the login and all file access that follows work
  // in this test's own folder.
  void SetUp() override {
    vclock::SetTestClock(kPinnedSeconds * 1000);
    CMessageQueue::Instance().Open();
    SwitchAccount(u"alice");
  }
  // The singletons live longer than one test, so they are dropped here. Otherwise a field such as
  // m_nTheme set by one test would be the starting value of the next.
  void TearDown() override {
    CUserUsageHabit::Release();
    delete CConfig::GetInstance();
    delete CClientConfig::GetInstance();
    CMessageQueue::Instance().Shutdown();
    vclock::UseRealClock();
  }
  // The login sets the current account in the settings object.
  static void SwitchAccount(const CString& account) { CConfig::GetInstance()->SetLoginAccount(account, u"", 0); }
  static CUserUsageHabit* habit() { return CUserUsageHabit::GetInstance(); }

  // The stored text of a key in a user's file, "<missing>" when it is not there.
  std::string Stored(const char16_t* section, const CString& key, const char* ini = kAliceIni) const {
    // Reads the file directly, not through the functions under test, so a value that reached only
    // a field shows as "<missing>". The marker also tells an absent key from one stored as "0".
    return GetProfileStringValue(section, key, u"<missing>", CString::FromUtf8(home.Path(ini))).ToUtf8();
  }
  // Replaces the whole file. Sections written by earlier steps are gone afterwards, which lets a
  // test see whether a later setter really wrote.
  void WriteAlice(const std::string& text) const { home.Write(kAliceIni, text); }

  TempHome home;
};

TEST_F(UserUsageHabitTest, AUserWithoutAFolderReadsDefaultsAndOnlyWritersCreateIt) {
  EXPECT_EQ(GetUserSettingInt(u"MainGrid", u"LeftFrameWidth", 400), 400);
  EXPECT_EQ(GetUserSettingString(u"klineChart", u"ZhuTuZhiBiao1", u"dflt"), CString(u"dflt"));
  // The 7s are neither a default nor a valid result, so a reader that left its output parameters
  // alone would be caught.
  int theme = 7, chart = 7, upDown = 7;
  ReadDefaultModeSettings(theme, chart, upDown);
  EXPECT_EQ(theme, 0);
  EXPECT_EQ(chart, 0);
  EXPECT_EQ(upDown, 0);
  // With nothing stored the reader returns false and must leave the six flags as the caller had
  // them. The alternating pattern would show a reset to all true or all false.
  bool cols[6] = {true, false, true, false, true, false};
  EXPECT_FALSE(ReadMiniGridTitleSettings(cols[0], cols[1], cols[2], cols[3], cols[4], cols[5]));
  EXPECT_TRUE(cols[0] && !cols[1] && cols[2] && !cols[3] && cols[4] && !cols[5]);
  EXPECT_FALSE(HasStoredChartMode());
  EXPECT_TRUE(IsDefaultModeUnset());
  EXPECT_FALSE(GetDisclaimerNotShowAgain());
  EXPECT_FALSE(GetChartFlag(1, u"JYX", false));
  EXPECT_EQ(GetChartInt(1, u"MinuteType", -1), -1);

  // This saver is the exception among the writers: without an account folder it drops the values
  // instead of creating the folder.
  SaveMiniGridTitleSettings(true, true, true, true, true, true);
  EXPECT_FALSE(home.Exists("UserData"));

  // An ordinary setter creates both the folder and the file on its first write.
  SetUserSettingInt(u"MainGrid", u"LeftFrameWidth", 512);
  EXPECT_EQ(Stored(u"MainGrid", u"LeftFrameWidth"), "512");
  EXPECT_EQ(GetUserSettingInt(u"MainGrid", u"LeftFrameWidth", 400), 512);

  // Now that the folder exists, the mini window's columns are saved and read back.
  SaveMiniGridTitleSettings(true, false, false, true, false, true);
  EXPECT_EQ(Stored(u"MiniGridTitle", u"Zhangdie"), "1");
  EXPECT_EQ(Stored(u"MiniGridTitle", u"LowPrice"), "0");
  EXPECT_TRUE(ReadMiniGridTitleSettings(cols[0], cols[1], cols[2], cols[3], cols[4], cols[5]));
  // Differs from the pattern already in cols at the last four positions, so a read that returned
  // true without filling the flags would fail there.
  const bool want[6] = {true, false, false, true, false, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cols[i], want[i]) << i;
}

// Each appearance setter must do four things: write its key, stamp LastTime, set its field and
// post a notice to the registered windows. The cases run in sequence on one singleton and one
// file.
TEST_F(UserUsageHabitTest, AppearanceSettersWriteStampAndPostOneNoticePerRegistration) {
  RecordingWindow a, b;
  std::vector<HWND> arrivals;
  for (RecordingWindow* w : {&a, &b}) {
    // The window pointer is captured by value because the loop variable is gone when messages
    // arrive. The handler notes only messages that match in number and both parameters, so other
    // window traffic does not count.
    w->onMessage = [&arrivals, w](UINT m, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (m == 0x401 && wParam == 181 && lParam == 0) arrivals.push_back(w->hwnd);
      return 0;
    };
  }
  habit()->AddWnd(a.hwnd);
  habit()->AddWnd(b.hwnd);
  // Registering a second time is deliberate: the list keeps duplicates, and the window then gets
  // two notices for each change.
  habit()->AddWnd(a.hwnd);

  // The stored text and the field are expected separately because they can differ. Chart modes 0,
  // 1 and 2 are stored as 1, 2 and 4, while mode 7 is stored as 1 but stays 7 in the field.
  // Likewise red 3 is stored as 1 and held as 3.
  struct Case {
    const char* what;
    std::function<void()> set;
    const char16_t* key;
    const char* stored;
    std::function<int()> field;
    int fieldWant;
  } cases[] = {
      {"theme 1", [] { habit()->SetTheme(1); }, u"Theme", "1", [] { return habit()->m_nTheme; }, 1},
      {"theme 0", [] { habit()->SetTheme(0); }, u"Theme", "0", [] { return habit()->m_nTheme; }, 0},
      {"chart 2", [] { habit()->SetChartMode(2); }, u"ChartMode", "4", [] { return habit()->m_nChartMode; }, 2},
      {"chart 1", [] { habit()->SetChartMode(1); }, u"ChartMode", "2", [] { return habit()->m_nChartMode; }, 1},
      {"chart 0", [] { habit()->SetChartMode(0); }, u"ChartMode", "1", [] { return habit()->m_nChartMode; }, 0},
      {"chart 7", [] { habit()->SetChartMode(7); }, u"ChartMode", "1", [] { return habit()->m_nChartMode; }, 7},
      {"red 3", [] { habit()->SetUpDownColorMode(3); }, u"UpDownColorMode", "1",
       [] { return habit()->m_nUpDownColorMode; }, 3},
      {"red 0", [] { habit()->SetUpDownColorMode(0); }, u"UpDownColorMode", "0",
       [] { return habit()->m_nUpDownColorMode; }, 0},
  };
  std::int64_t now = kPinnedSeconds;
  for (const auto& c : cases) {
    // Moving one second per case gives every case its own stamp, 1700000001 for the first. That
    // proves a write even where the key's text does not change, as from "chart 0" to "chart 7",
    // both stored as 1.
    vclock::Advance(1000);
    ++now;
    arrivals.clear();
    c.set();
    // The setter must return before any window hears of the change; the notices arrive only when
    // the queue is pumped below.
    EXPECT_TRUE(arrivals.empty()) << c.what << ": posted, not sent";
    PumpMessages();
    EXPECT_EQ(Stored(u"DefaultMode", c.key), c.stored) << c.what;
    EXPECT_EQ(Stored(u"DefaultMode", u"LastTime"), std::to_string(now)) << c.what;
    EXPECT_EQ(c.field(), c.fieldWant) << c.what;
    // Notices come in order of registration, duplicate included: a, b, a.
    EXPECT_EQ(arrivals, (std::vector<HWND>{a.hwnd, b.hwnd, a.hwnd})) << c.what;
  }
}

// The reading side of the stored codes: 1, 2 and 4 become chart modes 0, 1 and 2, and other values
// fall back to 0. A theme other than 0 reads as 1, as Theme=5 shows. HasStoredChartMode separates
// a stored 0 from an absent key, although both read as mode 0.
TEST_F(UserUsageHabitTest, StoredAppearanceAsTheLoginReadsIt) {
  struct Case {
    const char* file;
    int theme, chart, upDown;
    bool hasChartMode;
  } cases[] = {
      {"", 0, 0, 0, false},
      {"[DefaultMode]\nChartMode=1\n", 0, 0, 0, true},
      {"[DefaultMode]\nChartMode=2\nTheme=1\n", 1, 1, 0, true},
      {"[DefaultMode]\nChartMode=4\nUpDownColorMode=1\n", 0, 2, 1, false},  // what SetChartMode(2) writes
      {"[DefaultMode]\nChartMode=3\nTheme=5\n", 1, 0, 0, false},
      {"[DefaultMode]\nChartMode=0\n", 0, 0, 0, true},
      {"[DefaultMode]\nChartMode=-1\n", 0, 0, 0, false},
      {"[DefaultMode]\nChartMode=100\n", 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    WriteAlice(c.file);
    int theme = 9, chart = 9, upDown = 9;
    ReadDefaultModeSettings(theme, chart, upDown);
    EXPECT_EQ(theme, c.theme) << c.file;
    EXPECT_EQ(chart, c.chart) << c.file;
    EXPECT_EQ(upDown, c.upDown) << c.file;
    EXPECT_EQ(HasStoredChartMode(), c.hasChartMode) << c.file;
  }
}

// The mode counts as set only when NotShowAgain is 0 or 1 and LastTime is not empty. The rows drop
// one condition at a time: either key alone, an empty stamp, or a NotShowAgain of 99 leaves it
// unset.
TEST_F(UserUsageHabitTest, DefaultModeIsSetOnlyWithDisclaimerChoiceAndStamp) {
  struct Case {
    const char* file;  // null: no folder
    bool unset;
  } cases[] = {
      {nullptr, true},
      {"", true},
      {"[MZSM]\nNotShowAgain=1\n", true},
      {"[DefaultMode]\nLastTime=1700000000\n", true},
      {"[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=\n", true},
      {"[MZSM]\nNotShowAgain=99\n[DefaultMode]\nLastTime=1700000000\n", true},
      {"[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1700000000\n", false},
      {"[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1700000000\n", false},
  };
  for (const auto& c : cases) {
    // Removing the folder first keeps one row's file from reaching the next and makes the null row
    // truly run without a folder.
    std::filesystem::remove_all(home.Path("UserData"));
    if (c.file) WriteAlice(c.file);
    EXPECT_EQ(IsDefaultModeUnset(), c.unset) << (c.file ? c.file : "no folder");
  }
}

TEST_F(UserUsageHabitTest, DisclaimersAndTradeNotice) {
  // First use means that no stamp is stored or that it is 0. Any row must end with the current
  // time in the file, so the old stamp has to be read before the new one replaces it.
  struct Case {
    const char* file;
    int firstUse;
  } cases[] = {{"", 1}, {"[MZSM]\nLastTime=0\n", 1}, {"[MZSM]\nLastTime=1699990000\n", 0}};
  for (const auto& c : cases) {
    // Rewritten for each row because the call under test stamps the file; without this the second
    // row would already find a time.
    WriteAlice(c.file);
    habit()->m_nFirstUse = 7;
    habit()->TouchDisclaimerTime();
    EXPECT_EQ(habit()->m_nFirstUse, c.firstUse) << c.file;
    EXPECT_EQ(Stored(u"MZSM", u"LastTime"), std::to_string(kPinnedSeconds)) << c.file;
  }

  SetDisclaimerNotShowAgain(true);
  EXPECT_EQ(Stored(u"MZSM", u"NotShowAgain"), "1");
  EXPECT_TRUE(GetDisclaimerNotShowAgain());
  SetDisclaimerNotShowAgain(false);
  EXPECT_EQ(Stored(u"MZSM", u"NotShowAgain"), "0");
  EXPECT_FALSE(GetDisclaimerNotShowAgain());

  // The flag is stored as 0 or 1 whatever the field holds, so 5 is written as 1 and comes back as
  // 1. The field is changed before each load to show that the load itself sets it.
  habit()->m_nTradeNoticeOff = 5;
  habit()->SaveFxNoticeFlag();
  EXPECT_EQ(Stored(u"FXSM", u"NoShowAgain"), "1");
  habit()->m_nTradeNoticeOff = 0;
  habit()->LoadFxNoticeFlag();
  EXPECT_EQ(habit()->m_nTradeNoticeOff, 1);
  habit()->m_nTradeNoticeOff = 0;
  habit()->SaveFxNoticeFlag();
  EXPECT_EQ(Stored(u"FXSM", u"NoShowAgain"), "0");
  habit()->m_nTradeNoticeOff = 3;
  habit()->LoadFxNoticeFlag();
  EXPECT_EQ(habit()->m_nTradeNoticeOff, 0);
}

// Sources are added from the weakest to the strongest: nothing gives 0, the client file gives 8,
// and the user's own value then wins over it. The negative zone shows that values below zero are
// kept and not taken for a missing key.
TEST_F(UserUsageHabitTest, TimeZoneFallsBackToTheClientFileThenZero) {
  EXPECT_EQ(GetUserTimeZone(), 0);
  home.Write("config/zkclt.ini", "[CONFIGVALUE]\ngmt-timezone=8\n");
  EXPECT_EQ(GetUserTimeZone(), 8);
  SetUserTimeZone(-5);
  EXPECT_EQ(Stored(u"GMT", u"TimeZone"), "-5");
  EXPECT_EQ(GetUserTimeZone(), -5);
}

// List 0 maps to ReportViewShow and list 1 to FenbiViewShow; 2 and -1 are ignored. Comparing the
// whole file would reveal a stray key from the ignored calls.
TEST_F(UserUsageHabitTest, MainGridShownWritesOnlyItsTwoLists) {
  SetMainGridShown(0, false);
  SetMainGridShown(1, true);
  SetMainGridShown(2, false);
  SetMainGridShown(-1, false);
  EXPECT_EQ(home.Read(kAliceIni), "[MainGrid]\nReportViewShow=0\nFenbiViewShow=1\n");
}

TEST_F(UserUsageHabitTest, ViewCountsLoadWithinRangeAndWriteOnlyChanges) {
  WriteAlice("[klineChart]\nViewCount1=9\nViewCount2=4\nViewCount5=4\nViewCount0=3\n"
             "[fenshiChart]\nViewCount1=0\nViewCount3=5\n[tickChart]\nViewCount4=1\n");
  // The table holds four pages for each of three kinds, at slot kind * 4 + page - 1: tick page 4
  // is 2 * 4 + 3 = 11. An absent or out-of-range count becomes the kind's default, so the stored 9
  // reads as 2 for K-line and the stored 0 as 1 for fenshi. Pages outside 1 to 4 give the default
  // even when the file has a key for them.
  struct Case {
    int kind, page, want, slot;  // slot -1: the table is not touched
  } cases[] = {
      {0, 5, 2, -1}, {0, 0, 2, -1}, {0, 1, 2, 0}, {0, 2, 4, 1}, {0, 3, 2, 2},
      {1, 1, 1, 4},  {1, 3, 5, 6},  {1, 9, 1, -1}, {2, 4, 1, 11}, {2, 1, 2, 8},
  };
  for (const auto& c : cases) {
    // 77 is no possible count, so the loop below can tell the one slot that was loaded from eleven
    // that must stay untouched.
    for (int& n : habit()->m_nViewCounts) n = 77;
    int got = c.kind == 0 ? habit()->LoadKLineViewCount(c.page)
              : c.kind == 1 ? habit()->LoadFenshiViewCount(c.page)
                            : habit()->LoadTickViewCount(c.page);
    EXPECT_EQ(got, c.want) << c.kind << "/" << c.page;
    for (int i = 0; i < 12; ++i) EXPECT_EQ(habit()->m_nViewCounts[i], i == c.slot ? c.want : 77) << c.kind << "/" << c.page;
  }

  // Start from a known count, since the setter compares with this field and not with the file.
  // Setting 3 is then a change, and setting 3 again is not.
  habit()->m_nViewCounts[0] = 2;
  habit()->SetKLineViewCount(1, 3);
  EXPECT_EQ(Stored(u"klineChart", u"ViewCount1"), "3");
  WriteAlice("[klineChart]\nViewCount1=5\n");  // edited behind the store's back
  habit()->SetKLineViewCount(1, 3);             // the same count: nothing is written
  EXPECT_EQ(Stored(u"klineChart", u"ViewCount1"), "5");
  // A count of 6 or 0 and pages 0 and 5 are refused: neither the file nor the held count of 3 may
  // move.
  habit()->SetKLineViewCount(1, 6);
  habit()->SetKLineViewCount(0, 4);
  habit()->SetKLineViewCount(5, 4);
  habit()->SetKLineViewCount(2, 0);
  EXPECT_EQ(home.Read(kAliceIni), "[klineChart]\nViewCount1=5\n");
  EXPECT_EQ(habit()->m_nViewCounts[0], 3);
  // Fenshi page 4 lands in slot 4 + 3 = 7 and tick page 2 in slot 8 + 1 = 9. Both still hold 77,
  // so both calls are changes and get written.
  habit()->SetFenshiViewCount(4, 2);
  habit()->SetTickViewCount(2, 5);
  EXPECT_EQ(Stored(u"fenshiChart", u"ViewCount4"), "2");
  EXPECT_EQ(Stored(u"tickChart", u"ViewCount2"), "5");
  EXPECT_EQ(habit()->m_nViewCounts[7], 2);
  EXPECT_EQ(habit()->m_nViewCounts[9], 5);
}

TEST_F(UserUsageHabitTest, ChartSectionsAndStoredViewCounts) {
  EXPECT_EQ(GetChartSectionName(0), CString(u"klineChart"));
  EXPECT_EQ(GetChartSectionName(1), CString(u"fenshiChart"));
  EXPECT_EQ(GetChartSectionName(2), CString(u"tickChart"));
  EXPECT_EQ(GetChartSectionName(3), CString());
  EXPECT_EQ(GetChartSectionName(-1), CString());
  WriteAlice("[klineChart]\nViewCount1=3\nViewCount2=0\nViewCount5=3\n[tickChart]\nViewCount4=9\n");
  // Here any stored count above 0 is enough, so 9 counts as present although the K-line loader
  // would replace it by a default. Page 5 is refused despite its key, and kind 3 has no section.
  struct Case {
    int kind, page;
    bool want;
  } cases[] = {{0, 1, true}, {0, 2, false}, {0, 3, false}, {0, 5, false}, {2, 4, true}, {3, 1, false}, {1, 1, false}};
  for (const auto& c : cases) EXPECT_EQ(HasChartViewCount(c.kind, c.page), c.want) << c.kind << "/" << c.page;
}

// An indicator is custom when a name is stored and it is not "Ostrel", which is still returned as
// a name. BOLL at view 5 and KDJ at pane 5 are in the file only to show that numbers above 4 are
// never looked up.
TEST_F(UserUsageHabitTest, IndicatorNames) {
  WriteAlice("[klineChart]\nZhuTuZhiBiao1=MA\nZhuTuZhiBiao2=Ostrel\nZhuTuZhiBiao5=BOLL\nFuTuZhiBiao1_1=MACD\n"
             "FuTuZhiBiao2_2=Ostrel\n[fenshiChart]\nFuTuZhiBiao4_4=VOL\n[tickChart]\nFuTuZhiBiao1_5=KDJ\n");
  struct Main {
    int view;
    bool custom;
    const char16_t* name;
  } mains[] = {{1, true, u"MA"}, {2, false, u"Ostrel"}, {3, false, u""}, {5, false, u""}, {0, false, u""}};
  for (const auto& c : mains) {
    EXPECT_EQ(IsMainIndicatorCustom(c.view), c.custom) << c.view;
    EXPECT_EQ(GetMainIndicatorName(c.view), CString(c.name)) << c.view;
  }
  struct Sub {
    int kind, view, pane;
    bool custom;
    const char16_t* name;
  } subs[] = {
      {0, 1, 1, true, u"MACD"}, {0, 2, 2, false, u"Ostrel"}, {0, 3, 3, false, u""}, {1, 4, 4, true, u"VOL"},
      {2, 1, 5, false, u""},    {0, 1, 5, false, u""},       {3, 1, 1, false, u""}, {1, 0, 1, false, u""},
  };
  for (const auto& c : subs) {
    EXPECT_EQ(IsSubIndicatorCustom(c.kind, c.view, c.pane), c.custom) << c.kind << c.view << c.pane;
    EXPECT_EQ(GetSubIndicatorName(c.kind, c.view, c.pane), CString(c.name)) << c.kind << c.view << c.pane;
  }
  // The key is built from view and pane, here FuTuZhiBiao3_4 in the section of kind 2. The three
  // calls after it have a bad kind, view and pane in turn and must leave the file unchanged.
  SetSubIndicatorName(2, 3, 4, u"RSI");
  EXPECT_EQ(Stored(u"tickChart", u"FuTuZhiBiao3_4"), "RSI");
  std::string before = home.Read(kAliceIni);
  SetSubIndicatorName(3, 1, 1, u"RSI");
  SetSubIndicatorName(0, 5, 1, u"RSI");
  SetSubIndicatorName(0, 1, 0, u"RSI");
  EXPECT_EQ(home.Read(kAliceIni), before);
}

TEST_F(UserUsageHabitTest, ChartPageSwitchesAndValues) {
  // Chart5 holds the same values as Chart1, so a reader that did not check the page number would
  // return 0 and 15 instead of the defaults.
  WriteAlice("[Chart1]\nLinkage=0\nMinuteType=15\n[Chart5]\nLinkage=0\nMinuteType=15\n");
  EXPECT_FALSE(GetChartFlag(1, u"Linkage", true));
  EXPECT_TRUE(GetChartFlag(2, u"Linkage", true));
  EXPECT_TRUE(GetChartFlag(5, u"Linkage", true));  // no such page: the default, unread
  EXPECT_FALSE(GetChartFlag(0, u"Linkage", false));
  EXPECT_EQ(GetChartInt(1, u"MinuteType", -1), 15);
  EXPECT_EQ(GetChartInt(5, u"MinuteType", -1), -1);
  EXPECT_EQ(GetChartInt(4, u"OverlayID", 0), 0);

  SetChartFlag(4, u"JYX", true);
  SetChartInt(3, u"KlineType", 6);
  EXPECT_EQ(Stored(u"Chart4", u"JYX"), "1");
  EXPECT_EQ(Stored(u"Chart3", u"KlineType"), "6");
  std::string before = home.Read(kAliceIni);
  SetChartFlag(0, u"JYX", true);
  SetChartInt(5, u"KlineType", 6);
  EXPECT_EQ(home.Read(kAliceIni), before);
}

TEST_F(UserUsageHabitTest, FloatingOrderPanelNeverShrinksBelowItsMinimumAndWritesOnlyChanges) {
  // The minimum is 1130 by 320, which is also the initial size: 800 is raised to 1130 and 200 to
  // 320.
  habit()->SetIndentFloatSize(800, 200);
  EXPECT_EQ(habit()->m_nIndentFloatWidth, 1130);
  EXPECT_EQ(habit()->m_nIndentFloatHeight, 320);
  EXPECT_FALSE(home.Exists("UserData"));  // both equal the initial size: nothing written

  habit()->SetIndentFloatSize(1500, 400);
  EXPECT_EQ(Stored(u"IndentInfo", u"FloatWidth"), "1500");
  EXPECT_EQ(Stored(u"IndentInfo", u"FloatHeight"), "400");
  // The 1s mark which key the next call writes. Width goes from 1500 to 1130 and is stored; height
  // stays 400, so its 1 survives in the file.
  WriteAlice("[IndentInfo]\nFloatWidth=1\nFloatHeight=1\n");
  habit()->SetIndentFloatSize(800, 400);
  EXPECT_EQ(habit()->m_nIndentFloatWidth, 1130);
  EXPECT_EQ(habit()->m_nIndentFloatHeight, 400);
  EXPECT_EQ(Stored(u"IndentInfo", u"FloatWidth"), "1130");
  EXPECT_EQ(Stored(u"IndentInfo", u"FloatHeight"), "1");
}

// The free functions and setters find the file through the current account at each call, while the
// singleton's fields belong to no account and survive the switch.
TEST_F(UserUsageHabitTest, AnAccountSwitchMovesTheFileButKeepsTheFields) {
  habit()->SetTheme(1);
  habit()->SetKLineViewCount(1, 4);
  EXPECT_EQ(Stored(u"DefaultMode", u"Theme"), "1");

  SwitchAccount(u"bob");
  int theme = 9, chart = 9, upDown = 9;
  ReadDefaultModeSettings(theme, chart, upDown);
  EXPECT_EQ(theme, 0);  // bob has no file yet
  EXPECT_EQ(habit()->m_nTheme, 1);
  EXPECT_EQ(habit()->m_nViewCounts[0], 4);
  // Written under bob, so the key must appear in his file and stay missing from alice's.
  habit()->SetChartMode(1);
  SetUserSettingString(u"klineChart", u"ZhuTuZhiBiao1", u"EMA");
  const char* bobIni = "UserData/bob/setting.ini";
  EXPECT_EQ(Stored(u"DefaultMode", u"ChartMode", bobIni), "2");
  EXPECT_EQ(Stored(u"klineChart", u"ZhuTuZhiBiao1", bobIni), "EMA");
  EXPECT_EQ(Stored(u"DefaultMode", u"ChartMode"), "<missing>");
  EXPECT_EQ(GetMainIndicatorName(1), CString(u"EMA"));

  SwitchAccount(u"alice");
  EXPECT_EQ(GetMainIndicatorName(1), CString());
  ReadDefaultModeSettings(theme, chart, upDown);
  EXPECT_EQ(theme, 1);
  // Still the mode set under bob. Reading alice's file filled only the local variables, not the
  // fields.
  EXPECT_EQ(habit()->m_nChartMode, 1);
}

TEST_F(UserUsageHabitTest, AnAccountNameThatCannotBeAFolderReadsDefaultsAndWritesNothing) {
  home.MakeDir("log");
  ASSERT_TRUE(SetLogFileName(u"usage.txt"));
  // The refusals are logged at level 2. The level is a global outside the fixture, so it is set
  // back to 0 below.
  g_nLogLevel = 2;
  // Files that a name such as "" or ".." would reach if it were used unchecked.
  home.Write("UserData/setting.ini", "[MZSM]\nNotShowAgain=1\n[GMT]\nTimeZone=3\n");
  home.Write("setting.ini", "[MZSM]\nNotShowAgain=1\n[GMT]\nTimeZone=3\n");
  const std::string strayInside = home.Read("UserData/setting.ini");
  // The names cover both kinds of slash, the empty name, the two dot names and a control
  // character. Reading a planted file would show as a true disclaimer flag or a time zone of 3.
  const char16_t* const names[] = {u"a/b", u"", u"..", u"x\\..\\..", u".", u"tab\there"};
  for (const char16_t* name : names) {
    SwitchAccount(name);
    // Two rounds for each name, so that a message logged on every use would exceed the expected
    // count.
    for (int i = 0; i < 2; ++i) {
      EXPECT_FALSE(GetDisclaimerNotShowAgain());
      EXPECT_EQ(GetUserTimeZone(), 0);
      EXPECT_TRUE(IsDefaultModeUnset());
      SetUserSettingInt(u"GMT", u"TimeZone", 9);
      SetDisclaimerNotShowAgain(false);
      habit()->SetTheme(1);
      habit()->TouchDisclaimerTime();
      // A refused name blocks only the file; the field still takes the new theme.
      EXPECT_EQ(habit()->m_nTheme, 1);
    }
  }
  g_nLogLevel = 0;
  EXPECT_EQ(home.Read("UserData/setting.ini"), strayInside);
  EXPECT_EQ(home.Read("setting.ini"), strayInside);
  // Lists everything below UserData, so a folder created for any of the names would show up beside
  // the planted file.
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(home.Path("UserData")))
    entries.push_back(e.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"setting.ini"});
  // One line at level 2 for each refused name, however often it is used.
  std::istringstream log(home.Read("log/usage.txt"));
  int lines = 0;
  for (std::string line; std::getline(log, line);) {
    // A backward search from position 0 can match only at the start of the line, so this tests the
    // prefix.
    EXPECT_EQ(line.rfind("[2]", 0), 0u) << line;
    EXPECT_NE(line.find("[usage]"), std::string::npos) << line;
    ++lines;
  }
  EXPECT_EQ(lines, int(std::size(names)));
}

}  // namespace
