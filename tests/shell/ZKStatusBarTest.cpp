// The status bar alone in a window of fixed width: its panes, timers and registrations, the layout
// of its parts, the time-zone box and the clock, the notice line with the product's name, the
// connection icon and what the pointer opens, the page name, and its background.
#include <gtest/gtest.h>

#include <QComboBox>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketData.h"
#include "marketdata/State.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/app/CorvaneApp.h"
#include "shell/bars/ZKStatusBar.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "trading/ProductsKit.h"
#include "trading/TradeMessageLog.h"

namespace {

// 2026-12-13 06:00:00 UTC.
constexpr __int64 kStatusBarTestServerTime = 1797141600;

// The bar with what it was told and what it stretched recorded.
class RecordingStatusBar : public CZKStatusBar {
 public:
  // What reached the bar, in arrival order: timer ids from WM_TIMER, and the wParam ("kind") of
  // each WM_USER + 1, the message through which the stores tell windows of a change. Tests clear
  // these lists after set-up so that earlier traffic doesn't count.
  std::vector<UINT_PTR> timers;
  std::vector<WPARAM> kinds;
  std::vector<CRect> stretched;
  // Records before the base class runs, so a message is listed whether or not the bar handles it.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_TIMER) timers.push_back(UINT_PTR(wParam));
    if (msg == WM_USER + 1) kinds.push_back(wParam);
    return CZKStatusBar::OnWndMsg(msg, wParam, lParam, result);
  }

 protected:
  // Keeps the rectangles in drawing order, which the two-halves test relies on, then lets the real
  // stretch go ahead so that the painted picture stays true.
  void StretchBackground(CDC* dc, const CRect& rc) override {
    stretched.push_back(rc);
    CZKStatusBar::StretchBackground(dc, rc);
  }
};

// Stands in for the windows the bar can open. Each request becomes a word in calls, so a test can
// compare both what was asked for and how often; an empty list means nothing was opened.
class RecordingOpener : public IStatusBarOpener {
 public:
  std::vector<std::string> calls;
  void OpenSpeedTest(CWnd*) override { calls.push_back("speed test"); }
  void OpenDisclaimer(CWnd*) override { calls.push_back("disclaimer"); }
  void ShowNetTip() override { calls.push_back("net tip"); }
};

// Gives each test a temporary home, a test clock, fixed text metrics and freshly set global
// stores. SetUp leaves the windows uncreated, because some tests change the zone first or create
// the bar without a size; Make builds them. TearDown undoes the global state, since the stores are
// process-wide and would carry over into the next test.
class ZKStatusBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    // The trade server's clock as at start-up (no time, tick base 0), then 7 s of ticks.
    vclock::SetTestClock(kStatusBarTestServerTime * 1000 - 7000, 0);
    // The test clock was set 7 s early with tick 0, so after the advance below its wall time
    // equals kStatusBarTestServerTime while the tick count is 7000 ms.
    SetTradeServerTime(0);
    vclock::Advance(7000);
    namespace fs = std::filesystem;
    // The language files have to be in the temporary home before SetLanguage below is asked to
    // succeed.
    fs::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), fs::copy_options::recursive);
    home.Write("config/zkclt.ini", "[TEXT]\nstatusbar-tip=tip of the broker\n");
    // The folder comes before SetLogFileName, and LogTexts later reads log/bar.txt from it.
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"bar.txt"));
    g_nLogLevel = 1;
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    CColorManager::GetInstance()->m_nSkin = 0;
    // The bar reaches the opener through this global pointer, so TearDown sets it back to null
    // before the fixture's member dies.
    SetStatusBarOpener(&opener);
    SetTimeZone(0);
  }
  void TearDown() override {
    // A hook set by a test captures that test's local vector by reference. The vector is gone by
    // now, so the hook is removed before anything else can draw.
    SetDrawTextHook(nullptr);
    // The windows go before the stores: Init registered the bar with CData, CState, CConfig,
    // CLangPublic and CTradeData, all torn down below. The pump then clears messages still queued.
    bar.DestroyWindow();
    owner.DestroyWindow();
    PumpMessages();
    SetStatusBarOpener(nullptr);
    SetAppTradeSide({});
    SetTradeServerTime(0);
    SetTimeZone(0);
    CColorManager::GetInstance()->m_nSkin = 0;
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
    CState::DeleteInstance();
    CData::DeleteInstance();
    CConfig::GetInstance()->SetLoginAccount(u"", u"", 0);
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    delete CClientConfig::GetInstance();
    delete CConfig::GetInstance();
    g_nLogLevel = 0;
    vclock::UseRealClock();
    ::unsetenv("TZ");
    ::tzset();
  }
  // Builds the bar in its required order, Create, then Init, then a size. It sits at the bottom of
  // a 100-pixel owner, 70 + 30, so its client area is width by 30, the height the expected
  // rectangles assume. The pump delivers what creation and sizing posted before a test looks.
  void Make(int width) {
    ASSERT_TRUE(owner.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, width, 100}, nullptr, 0));
    ASSERT_TRUE(bar.Create(&owner));
    ASSERT_TRUE(bar.Init());
    bar.MoveWindow(0, 70, width, 30);
    PumpMessages();
  }
  // Returns the text of each log line without its bracketed prefixes. For "[a] [b] text" the first
  // "] [" is at 2, the search from 5 finds "] " at 6, and the text starts after the last "] ", at
  // 8. A line without a second closed bracket is skipped, and a text that itself holds "] " loses
  // everything up to it.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> out;
    std::istringstream in(home.Read("log/bar.txt"));
    for (std::string line; std::getline(in, line);)
      if (const std::size_t at = line.find("] ", line.find("] [") + 3); at != std::string::npos)
        out.push_back(line.substr(line.rfind("] ") + 2));
    return out;
  }
  // Plays the message loop's part for one mouse message: PreTranslateMessage sees it first, and it
  // is sent to the window only if that did not consume it. The point is in the bar's client
  // coordinates, x in the low word and y in the high word.
  void Relay(UINT msg, CPoint at) {
    MSG m;
    m.hwnd = bar.m_hWnd;
    m.message = msg;
    m.lParam = MAKELPARAM(at.x, at.y);
    if (!bar.PreTranslateMessage(&m)) bar.SendMessage(msg, 0, m.lParam);
  }
  // A trade message of gold's deal at the test's server time.
  static TradeMessage GoldMessage() {
    // textEng stays unset here; a test that shows English fills it in itself.
    TradeMessage m;
    m.time = kStatusBarTestServerTime;
    m.text = u"黄金 买入 0.10 手 成交";
    m.textTrad = u"黃金 買入 0.10 手 成交";
    m.symbol = "XAUUSD";
    return m;
  }

  // Members are destroyed in reverse order, so useMetrics, which points at metrics, has to stay
  // declared after it. Each character measures 8 by 16, which makes the widths in the tests
  // computable by hand.
  TempHome home;
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  RecordingOpener opener;
  CWnd owner;
  RecordingStatusBar bar;
};

TEST_F(ZKStatusBarTest, InitSetsThePanesStartsTheTimersAndRegistersWithTheStores) {
  Make(1280);
  const struct {
    UINT id;
    int width;
  } panes[] = {{4007, 20}, {4006, 19 * 8}, {4030, 132}};  // the clock pane: 19 characters of 8 px
  // Pane 0 is the stretching one with id 0; the three fixed panes follow it, hence the i + 1
  // below.
  ASSERT_EQ(bar.GetCount(), 4);
  EXPECT_EQ(bar.GetItemID(0), 0u);
  for (int i = 0; i < 3; ++i) {
    // The style starts at 1 because SBPS_NORMAL is 0: an output that GetPaneInfo left untouched
    // would fail the check.
    UINT id = 0, style = 1;
    int width = 0;
    bar.GetPaneInfo(i + 1, id, style, width);
    EXPECT_EQ(id, panes[i].id);
    EXPECT_EQ(width, panes[i].width) << id;
    EXPECT_EQ(style, SBPS_NORMAL);
    EXPECT_TRUE(bar.GetPaneText(i + 1).IsEmpty());
  }
  std::vector<std::string> lines;
  for (const std::string& line : LogTexts())
    if (line.rfind("zkstatusbar", 0) == 0) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"zkstatusbar::init 1", "zkstatusbar::init 2", "zkstatusbar::init 3",
                                             "zkstatusbar::init 4"}));

  // Ten seconds: timers 1 and 5 every second, 3 every two, 4 every five.
  bar.timers.clear();
  // The clock moves a second at a time with a pump after each step, so a timer that falls due is
  // handled before the next one. Over ten seconds that gives 10 / 2 = 5 ticks for timer 3 and 10 /
  // 5 = 2 for timer 4.
  for (int i = 0; i < 10; ++i) {
    vclock::Advance(1000);
    PumpMessages();
  }
  auto ticks = [&](UINT_PTR id) { return std::count(bar.timers.begin(), bar.timers.end(), id); };
  EXPECT_EQ(ticks(1), 10);
  EXPECT_EQ(ticks(3), 5);
  EXPECT_EQ(ticks(4), 2);
  EXPECT_EQ(ticks(5), 10);

  // A post from each store it registered with reaches it.
  bar.kinds.clear();
  // Each store sends a kind of its own, so the list shows which one arrived. Comparing the whole
  // list also catches a missing registration, a doubled one and a wrong order.
  CData::GetInstance()->GetMarketData()->NotifyAll(9001, 0);
  CData::GetInstance()->NotifyAll(9002, 0);
  CState::GetInstance()->NotifyAll(9003, 0);
  CConfig::GetInstance()->NotifyAll(9004, 0);
  CLangPublic::GetInstance()->NotifyAll(9005, 0);
  CData::GetInstance()->GetDict()->NotifyAll(9006, 0);
  CTradeData::GetInstance()->NotifyWindows(9007, 0);
  PumpMessages();
  EXPECT_EQ(bar.kinds, (std::vector<WPARAM>{9001, 9002, 9003, 9004, 9005, 9006, 9007}));
}

// Left edges chain up from pane 0's end at 970: the icon's pane takes 20 + 2, so the clock starts
// at 992; 152 more reaches 1144, and the gap puts the zone box at 1146. The box is 124 wide and
// the corner takes the last 10. The tip covers the 200 pixels before 970 with the link inside it,
// and the 12-pixel notice icon is centred at (30 - 12) / 2 = 9.
TEST_F(ZKStatusBarTest, LayoutOfA1280PixelBar) {
  Make(1280);
  // Fixed panes from the right: 132, the clock's 152 and 20, each with a 2-pixel gap; pane 0
  // takes the 970 pixels left.
  const CZKStatusBar::Layout& l = bar.GetLayout();
  const struct {
    const char* part;
    CRect got, want;
  } rows[] = {
      {"connection icon", l.icon, CRect(970, 0, 986, 30)},   // image 593 is 16 wide
      {"tip", l.tip, CRect(770, 0, 970, 30)},
      {"link", l.link, CRect(900, 0, 960, 30)},
      {"notice", l.notice, CRect(2, 0, 703, 30)},
      {"notice time", l.noticeTime, CRect(42, 0, 172, 30)},
      {"notice text", l.noticeText, CRect(172, 0, 703, 30)},
      {"notice icon", l.noticeIcon, CRect(14, 9, 26, 21)},
      {"clock", l.clock, CRect(992, 0, 1144, 30)},
      {"zone box", l.combo, CRect(1146, 5, 1270, 29)},  // (30 - 24) / 2 + 2
      {"corner", l.corner, CRect(1270, 0, 1280, 30)},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.part;
  // The layout is only numbers, so the real child window is checked against it too. GetWindowRect
  // answers in screen coordinates, which have to be turned into the bar's before comparing; the
  // height is left out of the comparison.
  CRect combo;
  bar.GetTimeZoneCombo().GetWindowRect(&combo);
  bar.ScreenToClient(&combo);
  EXPECT_EQ(combo.TopLeft(), l.combo.TopLeft());
  EXPECT_EQ(combo.Width(), l.combo.Width());
}

// Make is not used here because it would give the bar a size at once, and the empty size has to
// come first.
TEST_F(ZKStatusBarTest, TheIconTipIsMadeOnceAtTheFirstNonEmptySize) {
  ASSERT_TRUE(owner.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 800, 100}, nullptr, 0));
  ASSERT_TRUE(bar.Create(&owner));
  ASSERT_TRUE(bar.Init());
  // An empty bar has no icon area to attach a tip to, so no tip window may exist yet.
  bar.MoveWindow(0, 0, 0, 0);
  EXPECT_EQ(bar.GetIconTip().m_hWnd, nullptr);
  bar.MoveWindow(0, 0, 800, 30);
  // The handle is kept to prove that the later resize to 900 reuses this window. A tool count
  // still at 1 shows that the resize did not add the icon a second time.
  const HWND tip = bar.GetIconTip().m_hWnd;
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(bar.GetIconTip().GetToolCount(), 1);
  bar.MoveWindow(0, 0, 900, 30);
  EXPECT_EQ(bar.GetIconTip().m_hWnd, tip);
  EXPECT_EQ(bar.GetIconTip().GetToolCount(), 1);
  EXPECT_EQ(bar.GetIconTipText(), CString(u"网络连接正常"));
}

// An item's index is its zone plus 12: GMT-12 is item 0, GMT-7 item 5, GMT+8 item 20 and GMT+12
// item 24, which makes 25 items.
TEST_F(ZKStatusBarTest, TheZoneBoxListsTwentyFiveZonesInTheirOrder) {
  Make(1280);
  CTradeComboboxEx& box = bar.GetTimeZoneCombo();
  ASSERT_EQ(box.GetCount(), CZKStatusBar::kZoneCount);
  const struct {
    int index;
    const char16_t* text;
  } rows[] = {{0, u"GMT-12"}, {5, u"GMT-7(洛杉矶)"}, {8, u"GMT-4(纽约)"}, {12, u"GMT+0(服务器时间)"},
              {13, u"GMT+1(伦敦)"}, {15, u"GMT+3(莫斯科)"}, {20, u"GMT+8(北京,香港)"}, {22, u"GMT+10(悉尼)"},
              {24, u"GMT+12"}};
  for (const auto& r : rows) {
    CString text;
    box.GetLBText(r.index, text);
    EXPECT_EQ(text, CString(r.text)) << r.index;
  }
  EXPECT_EQ(box.GetCurSel(), 12) << "the user's zone 0";
  // Zones are found by position, so the box must not reorder its strings.
  EXPECT_FALSE(box.m_bAutoSort);
  EXPECT_TRUE(box.m_bReadOnly);
  EXPECT_EQ(box.GetDlgCtrlID(), int(CZKStatusBar::kTimeZoneComboId));
}

TEST_F(ZKStatusBarTest, TheZoneBoxSpeaksTheInterfaceLanguageAndKeepsThePick) {
  // Set before the bar exists; it must show as item 8 + 12 = 20 after each language switch below.
  SetTimeZone(8);
  Make(1280);
  CTradeComboboxEx& box = bar.GetTimeZoneCombo();
  const struct {
    int language;
    const char16_t* server;  // item 12
    const char16_t* beijing;  // item 20
    const char16_t* angeles;  // item 5
  } rows[] = {
      {1, u"GMT+0(伺服器時間)", u"GMT+8(北京,香港)", u"GMT-7(洛杉磯)"},
      {2, u"GMT+0(Server time)", u"GMT+8(Beijing, Hong Kong)", u"GMT-7(Los Angeles)"},
      {0, u"GMT+0(服务器时间)", u"GMT+8(北京,香港)", u"GMT-7(洛杉矶)"},
  };
  // The fixture starts in language 0 and the rows run 1, 2, 0, so each one is a real change. The
  // pump lets the switch reach the bar. A count still at kZoneCount shows that the list was
  // refilled rather than appended to, and GMT-12 has no place name, so it reads the same in each
  // language.
  for (const auto& r : rows) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(r.language));
    PumpMessages();
    ASSERT_EQ(box.GetCount(), CZKStatusBar::kZoneCount) << r.language;
    CString server, beijing, angeles, first;
    box.GetLBText(12, server);
    box.GetLBText(20, beijing);
    box.GetLBText(5, angeles);
    box.GetLBText(0, first);
    EXPECT_EQ(server, CString(r.server));
    EXPECT_EQ(beijing, CString(r.beijing));
    EXPECT_EQ(angeles, CString(r.angeles));
    EXPECT_EQ(first, CString(u"GMT-12"));
    EXPECT_EQ(box.GetCurSel(), 20) << "the user's zone +8 stays picked";
  }
}

TEST_F(ZKStatusBarTest, PickingAZoneShiftsTheClockAndTheNotice) {
  Make(1280);
  SetTradeServerTime(kStatusBarTestServerTime);
  const TradeMessage message = GoldMessage();
  bar.SetNotice(&message);
  EXPECT_EQ(bar.GetClockText(), CString(u"2026-12-13 06:00:00"));
  EXPECT_EQ(bar.GetNoticeTime(), CString(u"2026-12-13 06:00:00"));

  // Hours are index - 12. Item 20 gives +8, so 06:00 becomes 14:00; item 4 gives -8, so 06:00
  // falls back to 22:00 of the day before; item 12 returns to the server's own time.
  const struct {
    int index;
    int hours;
    const char16_t* clock;
  } rows[] = {{20, 8, u"2026-12-13 14:00:00"}, {4, -8, u"2026-12-12 22:00:00"}, {12, 0, u"2026-12-13 06:00:00"}};
  for (const auto& r : rows) {
    // SetCurSel sends no CBN_SELCHANGE, as in Win32, so the test sends the command a user's pick
    // would cause.
    bar.GetTimeZoneCombo().SetCurSel(r.index);
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(CZKStatusBar::kTimeZoneComboId, CBN_SELCHANGE),
                    LPARAM(bar.GetTimeZoneCombo().m_hWnd));
    EXPECT_EQ(GetTimeZoneHours(), r.hours) << r.index;
    // The clock has to be right as soon as the command returns, before the pump; the notice
    // follows only with the posted change.
    EXPECT_EQ(bar.GetClockText(), CString(r.clock)) << r.index;
    PumpMessages();  // the zone's change (kind 40) moves the notice shown already
    EXPECT_EQ(bar.GetNoticeTime(), CString(r.clock)) << r.index;
  }
  EXPECT_EQ(GetUserTimeZone(), 0) << "the pick is stored";

  // A selection outside the list changes nothing.
  bar.GetTimeZoneCombo().SetCurSel(20);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(CZKStatusBar::kTimeZoneComboId, CBN_SELCHANGE), 0);
  ASSERT_EQ(GetTimeZoneHours(), 8);
  // -1 means no selection, which as an index would work out at -13 hours. The +8 picked just
  // before must survive.
  bar.GetTimeZoneCombo().SetCurSel(-1);
  bar.SendMessage(WM_COMMAND, MAKEWPARAM(CZKStatusBar::kTimeZoneComboId, CBN_SELCHANGE), 0);
  EXPECT_EQ(GetTimeZoneHours(), 8);
}

// The sync turns the stored zone into an index, zone + 12, and acts only if that index exists and
// differs from the selected one. Stored 8 gives 20 and stored -12 gives 0, but 13 gives 25, one
// past the last item, so selection and zone stay. In the "already selected" row the zone in use
// stays 99: the comparison is with the selection, not with that zone.
TEST_F(ZKStatusBarTest, SyncSelectsTheStoredZoneAndAppliesItOnlyOnAChange) {
  Make(1280);
  const struct {
    const char* name;
    int stored;
    int selected;
    int selectedAfter;
    bool applied;
  } rows[] = {
      {"a new zone", 8, 12, 20, true},
      {"already selected", 8, 20, 20, false},
      {"the lowest", -12, 20, 0, true},
      {"outside the list", 13, 12, 12, false},
  };
  for (const auto& r : rows) {
    SetTimeZone(99);  // a value no row applies, to see whether the sync applied one
    SetUserTimeZone(r.stored);
    bar.GetTimeZoneCombo().SetCurSel(r.selected);
    // Drains whatever the set-up lines posted before the list is cleared, so that a kind recorded
    // afterwards comes from the sync itself.
    PumpMessages();
    bar.kinds.clear();
    bar.SyncTimeZoneCombo();
    PumpMessages();
    EXPECT_EQ(bar.GetTimeZoneCombo().GetCurSel(), r.selectedAfter) << r.name;
    EXPECT_EQ(GetTimeZoneHours(), r.applied ? r.stored : 99) << r.name;
    EXPECT_EQ(!bar.kinds.empty(), r.applied) << r.name << ": kind 40 tells the windows";
  }
}

TEST_F(ZKStatusBarTest, TheSkinTimerReskinsTheZoneBox) {
  Make(1280);
  EXPECT_EQ(bar.GetTimeZoneCombo().m_nSkin, CTradeComboboxEx::kDarkSkin);
  // Only the skin number changes and no message is sent; the box has to pick it up at the next
  // one-second tick.
  CColorManager::GetInstance()->m_nSkin = CColorManager::kWhiteSkin;
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_EQ(bar.GetTimeZoneCombo().m_nSkin, CTradeComboboxEx::kLightSkin);
  EXPECT_EQ(bar.GetTimeZoneCombo().m_clrBack, COLORREF(0xDEDEDE));
  CColorManager::GetInstance()->m_nSkin = 0;
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_EQ(bar.GetTimeZoneCombo().m_nSkin, CTradeComboboxEx::kDarkSkin);
}

TEST_F(ZKStatusBarTest, TheClockTicksIntoTheWindowWithoutAPaint) {
  Make(1280);
  std::vector<std::u16string> drawn;
  // The hook sees the text of each DrawText call, whichever part of the bar makes it, so the
  // checks look for the clock's string among them instead of comparing the whole list. Nothing in
  // this test invalidates the bar.
  SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.push_back(call.text); });
  // Before any server time the tick count (7 s, then 8 s) shows as a time after 1970.
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"1970-01-01 00:00:08"), drawn.end());
  drawn.clear();
  SetTradeServerTime(kStatusBarTestServerTime);
  SetTimeZone(8);
  // One second after the server time was set, and eight hours east of it: 06:00:00 becomes
  // 14:00:01.
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), u"2026-12-13 14:00:01"), drawn.end());
}

TEST_F(ZKStatusBarTest, TheNoticeTakesTheLanguageAndTheUsersProductName) {
  // The "101" given to the symbol is the code of the dictionary entry below. That link lets the
  // bar get from XAUUSD to the names 黄金, 黃金 and Gold.
  Load(Symbol(1, u"XAUUSD", u"101"));
  FileDict({Code("101", u"XAUUSD", u"黄金", u"黃金", u"Gold")});
  Make(1280);
  TradeMessage m = GoldMessage();
  // The bar looks for one of the product's names at the start of the text and puts the name for
  // the current language and form in its place. It works in both directions, so "Gold 买入" goes
  // back to 黄金 under form 0, while a name further on in the text is left alone.
  const struct {
    const char* name;
    int language;
    int form;
    const char16_t* text;
    const char16_t* want;
  } rows[] = {
      {"form 0 keeps the language name", 0, 0, u"黄金 买入", u"黄金 买入"},
      {"form 2 swaps in the form-2 name", 0, 2, u"黄金 买入", u"Gold 买入"},
      {"form 0 swaps a form-2 name back", 0, 0, u"Gold 买入", u"黄金 买入"},
      {"traditional text under language 1", 1, 2, u"黃金 買入", u"Gold 買入"},
      {"a text that starts otherwise stays", 0, 2, u"买入 黄金", u"买入 黄金"},
      {"English text under language 2, form 0", 2, 0, u"Gold Buy", u"Gold Buy"},
      {"English text under language 2, form 2", 2, 2, u"Gold Buy", u"Gold Buy"},
  };
  for (const auto& r : rows) {
    CTextRes::GetInstance()->SetLangType(r.language);
    CConfig::GetInstance()->SetSymbolNameMode(r.form);
    // Only the field of the row's language holds the real text. If the bar read another field, the
    // notice would say "other".
    m.text = r.language == 0 ? CString(r.text) : CString(u"other");
    m.textTrad = r.language == 1 ? CString(r.text) : CString(u"other");
    m.textEng = r.language == 2 ? CString(r.text) : CString(u"other");
    bar.SetNotice(&m);
    EXPECT_EQ(bar.GetNoticeText(), CString(r.want)) << r.name;
    EXPECT_EQ(bar.GetNoticeTime(), CString(u"2026-12-13 06:00:00")) << r.name;
  }
  // The last row left language 2 set; the checks below read the Chinese text again.
  CTextRes::GetInstance()->SetLangType(0);

  // A refresh re-reads the name and repaints only when the text changed.
  CConfig::GetInstance()->SetSymbolNameMode(0);
  m.text = u"黄金 买入";
  bar.SetNotice(&m);
  PumpMessages();
  // Empties the update region, so that GetUpdateRect afterwards reports only what the refresh
  // itself invalidated.
  bar.ValidateRect(nullptr);
  bar.RefreshProductName();
  EXPECT_FALSE(::GetUpdateRect(bar.m_hWnd, nullptr, FALSE)) << "nothing changed";
  CConfig::GetInstance()->SetSymbolNameMode(2);
  bar.RefreshNoticeName();
  EXPECT_EQ(bar.GetNoticeText(), CString(u"Gold 买入"));
  EXPECT_TRUE(::GetUpdateRect(bar.m_hWnd, nullptr, FALSE));

  // A null record is ignored; clearing empties both texts.
  bar.SetNotice(nullptr);
  EXPECT_EQ(bar.GetNoticeText(), CString(u"Gold 买入"));
  bar.ClearNotice();
  EXPECT_TRUE(bar.GetNoticeText().IsEmpty());
  EXPECT_TRUE(bar.GetNoticeTime().IsEmpty());
}

// The last trade's message is worded again at a language switch, in the new language's words and
// product name, as the bar draws it; the time stays the trade's.
TEST_F(ZKStatusBarTest, ALanguageSwitchRewordsTheLastTradeMessage) {
  Load(Symbol(1, u"XAUUSD", u"101"));
  FileDict({Code("101", u"XAUUSD", u"黄金", u"黃金", u"Gold")});
  Make(1280);
  TradeMessage m = GoldMessage();
  // GoldMessage leaves the English text empty, and the first switch ends in English.
  m.textEng = u"Gold Buy 0.10 lots done";
  const struct {
    int from, to;
    const char16_t* want;
  } switches[] = {
      {1, 2, u"Gold Buy 0.10 lots done"},
      {2, 0, u"黄金 买入 0.10 手 成交"},
      {0, 1, u"黃金 買入 0.10 手 成交"},
  };
  // The notice is set while the old language is in force and not set again after the switch, so
  // the new wording has to come from what the bar kept of the message.
  for (const auto& s : switches) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(s.from));
    PumpMessages();
    bar.SetNotice(&m);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(s.to));
    PumpMessages();
    std::vector<std::u16string> drawn;
    // Hooked only around one forced repaint, so the notice must be drawn exactly once. The drawn
    // string carries two leading spaces that GetNoticeText does not have. The hook comes off
    // before the vector it writes to goes out of scope.
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.push_back(call.text); });
    bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    SetDrawTextHook(nullptr);
    EXPECT_EQ(bar.GetNoticeText(), CString(s.want)) << s.from << " -> " << s.to;
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), u"  " + std::u16string(s.want)), 1) << s.from << " -> " << s.to;
    EXPECT_EQ(bar.GetNoticeTime(), CString(u"2026-12-13 06:00:00"));
  }
}

TEST_F(ZKStatusBarTest, TheConnectionIconFollowsTheTradeServerTheQuotesAndTheSession) {
  Make(1280);
  HWND controller = owner.m_hWnd;  // any live window stands for the controller's
  int session = 0;
  // With no controller window, the trade server must be up and the quotes in state 1 or 3. With
  // one, its session state must be 3 as well: {1, 3, 2} fails on the session alone, {0, 3, 3} on
  // the trade server and {1, 2, 3} on the quotes.
  const struct {
    int trade;
    int quote;
    int controller;  // 0 none, else its session state
    bool connected;
  } rows[] = {
      {1, 1, 0, true},  {1, 3, 0, true},  {1, 4, 0, false}, {0, 1, 0, false},
      {1, 1, 3, true},  {1, 3, 2, false}, {0, 3, 3, false}, {1, 2, 3, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "trade " << r.trade << " quote " << r.quote << " controller " << r.controller);
    AppTradeSide side;
    // has is copied for this row, while session is captured by reference, so the callback answers
    // with its value at the time of the call.
    side.controllerWindow = [&, has = r.controller != 0] { return has ? controller : HWND(nullptr); };
    session = r.controller;
    side.sessionState = [&] { return session; };
    SetAppTradeSide(side);
    CState::GetInstance()->SetTradeServerState(r.trade);
    CState::GetInstance()->ChangeNetState({r.quote, 1, 0});
    PumpMessages();
    EXPECT_EQ(bar.IsConnected(), r.connected);
    CColorManager::GetInstance()->m_nSkin = 0;
    // The image is chosen from the connection and the skin together; the light skin's pair lies 3
    // above the dark one's.
    EXPECT_EQ(bar.GetConnectionImageId(), r.connected ? 594u : 593u);
    CColorManager::GetInstance()->m_nSkin = 1;
    EXPECT_EQ(bar.GetConnectionImageId(), r.connected ? 597u : 596u);
    CColorManager::GetInstance()->m_nSkin = 0;
    // Kinds 18 and 21 set the tip from the trade server and the quotes alone.
    const bool up = r.trade != 0 && (r.quote == 1 || r.quote == 3);
    EXPECT_EQ(bar.GetIconTipText(), CString(up ? u"网络连接正常" : u"网络连接异常，点击测速"));
  }
}

TEST_F(ZKStatusBarTest, ThePaintedLightIsGreenOnlyWhileTradeAndQuotesAreUp) {
  // What the user sees is the light the bar paints: read from the bar's picture, against the
  // colours the lights are made of (green, red; a darker pair on the light skin).
  Make(1280);
  // With no controller, the session state plays no part and the light depends on the trade server
  // and the quotes alone.
  SetAppTradeSide(AppTradeSide{});
  constexpr QRgb kGreenDark = 0xFF3CB043, kRedDark = 0xFFD73232, kGreenLight = 0xFF2E9A36, kRedLight = 0xFFC82828;
  const struct {
    const char* state;
    int trade, quote;
    QRgb dark, light;
  } rows[] = {
      {"connected", 1, 1, kGreenDark, kGreenLight},
      {"trade server down", 0, 1, kRedDark, kRedLight},
      {"quotes down", 1, 4, kRedDark, kRedLight},
      {"both down", 0, 4, kRedDark, kRedLight},
  };
  for (const auto& r : rows) {
    CState::GetInstance()->SetTradeServerState(r.trade);
    CState::GetInstance()->ChangeNetState({r.quote, 1, 0});
    for (int skin : {0, 1}) {
      SCOPED_TRACE(std::string(r.state) + (skin ? ", light skin" : ", dark skin"));
      CColorManager::GetInstance()->m_nSkin = skin;
      // The skin is a plain field, so setting it repaints nothing; the bar has to be invalidated
      // before its picture is read.
      bar.Invalidate(FALSE);
      PumpMessages();
      const QImage picture = RenderWindow(bar.m_hWnd);
      const CRect icon = bar.GetLayout().icon;
      // The 16-pixel light stands 8 pixels below the top of its box; its middle is the fill.
      const QRgb middle = picture.pixel(icon.left + 8, icon.top + 8 + 8);
      EXPECT_EQ(middle, skin ? r.light : r.dark) << std::hex << middle;
    }
  }
  CColorManager::GetInstance()->m_nSkin = 0;
}

TEST_F(ZKStatusBarTest, PointingAndClickingOpenWhatTheBarOffers) {
  Make(1280);
  const CZKStatusBar::Layout& l = bar.GetLayout();
  // The net tip appears if any of three things is down: the trade server, the first market link or
  // the second. The last row has trade and quotes up and fails on the second link alone.
  const struct {
    const char* name;
    int trade, quote, other;
    bool tip;
  } rows[] = {
      {"all up", 1, 3, 1, false},
      {"trade server down", 0, 3, 1, true},
      {"quotes down", 1, 4, 1, true},
      {"second market link down", 1, 1, 4, true},
  };
  for (const auto& r : rows) {
    CState::GetInstance()->SetTradeServerState(r.trade);
    CState::GetInstance()->ChangeNetState({r.quote, 1, 0});
    CState::GetInstance()->ChangeNetState({r.other, 2, 0});
    opener.calls.clear();
    // Goes through Relay so that PreTranslateMessage sees the move as it would in the running
    // program.
    Relay(WM_MOUSEMOVE, l.icon.CenterPoint());
    EXPECT_EQ(opener.calls, r.tip ? std::vector<std::string>{"net tip"} : std::vector<std::string>{}) << r.name;
    opener.calls.clear();
    Relay(WM_MOUSEMOVE, l.link.CenterPoint());
    EXPECT_TRUE(opener.calls.empty()) << r.name << ": only over the icon";
  }

  // Clicks: the icon opens the speed test, the link the disclaimer, elsewhere nothing.
  const struct {
    // A down and an up are sent as a pair and the whole list is compared, so a part that opened
    // its window on both would fail.
    CPoint at;
    std::vector<std::string> calls;
  } clicks[] = {{l.icon.CenterPoint(), {"speed test"}}, {l.link.CenterPoint(), {"disclaimer"}},
                {l.clock.CenterPoint(), {}}, {l.noticeText.CenterPoint(), {}}};
  for (const auto& c : clicks) {
    opener.calls.clear();
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(opener.calls, c.calls) << c.at.x;
  }

  // The hand only over the link; leaving the bar ends the hover.
  const struct {
    CPoint at;
    bool hand;
  } cursors[] = {{l.link.CenterPoint(), true}, {l.icon.CenterPoint(), false}, {l.tip.TopLeft(), false}};
  for (const auto& c : cursors) {
    // WM_SETCURSOR carries a hit-test code but no position, so the move is sent first to tell the
    // bar where the pointer is.
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x, c.at.y));
    bar.SendMessage(WM_SETCURSOR, WPARAM(bar.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(::GetCursor() == ::LoadCursorW(nullptr, IDC_HAND), c.hand) << c.at.x;
    EXPECT_EQ(bar.IsLinkHovered(), c.hand);
  }
  // The cursor rows ended off the link, so the hover is started again to give the leave something
  // to end.
  bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(l.link.CenterPoint().x, l.link.CenterPoint().y));
  bar.SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(bar.IsLinkHovered());
}

TEST_F(ZKStatusBarTest, PageNamesAndTheOtherMessages) {
  Make(1280);
  EXPECT_EQ(bar.GetPageName(), CString(u"默认页面")) << "no main view: the default page's text";
  CTextRes::GetInstance()->SetLangType(2);
  // Kind 23 makes the bar word a system page's name in the current language, whichever Chinese
  // script the name came in. A user's own page name passes through it unchanged. The newest-page
  // name needs no kind: its traditional form comes out as the simplified one even under language
  // 2.
  const struct {
    const char16_t* sent;
    WPARAM kind;  // 0: the name alone, else a later change of that kind
    CString want;
  } rows[] = {
      {u"我的页面", 0, u"我的页面"},
      {u"最新页面", 0, CString(u"最新页面")},
      {u"最新頁面", 0, CString(u"最新页面")},
      {u"系统页面（竖）", 23, CString(u"System Page (Vertical)")},
      {u"系統頁面（豎）", 23, CString(u"System Page (Vertical)")},
      {u"系统页面（横）", 23, CString(u"System Page (Horizontal)")},
      {u"系統頁面（橫）", 23, CString(u"System Page (Horizontal)")},
      {u"我的页面", 23, u"我的页面"},
  };
  for (const auto& r : rows) {
    // The message passes a bare pointer to the characters, so the string has to stay alive while
    // SendMessage runs.
    const std::u16string sent(r.sent);
    EXPECT_EQ(bar.SendMessage(WM_STATUSBAR_PAGE_NAME, WPARAM(sent.c_str()), 0), 1);
    if (r.kind) { EXPECT_EQ(bar.SendMessage(WM_USER + 1, r.kind, 0), 1); }
    EXPECT_EQ(bar.GetPageName(), r.want) << CString(r.sent).ToUtf8();
  }
  CTextRes::GetInstance()->SetLangType(0);
  EXPECT_EQ(LoadTextRes(7156), CString(u"系统页面（竖）")) << "the texts of the system pages exist";
  // 300 characters go in and 260 come out: a longer name is cut, not refused.
  const std::u16string longName(300, u'页');
  bar.SendMessage(WM_STATUSBAR_PAGE_NAME, WPARAM(longName.c_str()), 0);
  EXPECT_EQ(bar.GetPageName().GetLength(), 260);

  // 0x4C6 answers 1 and changes nothing; kinds 16 and 40 repaint the whole bar.
  const TradeMessage message = GoldMessage();
  // Gives the bar a notice, so that the "unchanged" check below compares real text and not two
  // empty strings.
  bar.SetNotice(&message);
  PumpMessages();
  const CString before = bar.GetNoticeText();
  EXPECT_EQ(bar.SendMessage(0x4C6, 0, 0), 1);
  EXPECT_EQ(bar.GetNoticeText(), before);
  for (WPARAM kind : {WPARAM(16), WPARAM(40)}) {
    PumpMessages();
    // Clears the update region first, so that a dirty width of 1280 can only come from the kind
    // just sent.
    bar.ValidateRect(nullptr);
    EXPECT_EQ(bar.SendMessage(WM_USER + 1, kind, 0), 1);
    CRect dirty;
    EXPECT_TRUE(::GetUpdateRect(bar.m_hWnd, &dirty, FALSE)) << kind;
    EXPECT_EQ(dirty.Width(), 1280) << kind;
  }
}

TEST_F(ZKStatusBarTest, AWideBarStretchesItsBackgroundInTwoHalves) {
  // A 1600-pixel bar is split at 1600 / 2 = 800, and the two halves meet without a gap. A
  // 1400-pixel one is still stretched in one piece.
  const struct {
    int width;
    std::vector<CRect> background;
  } rows[] = {{1600, {CRect(0, 0, 800, 30), CRect(800, 0, 1600, 30)}}, {1400, {CRect(0, 0, 1400, 30)}}};
  for (const auto& r : rows) {
    Make(r.width);
    // Drops what was drawn while Make sized the bar, so that the list starts with the repaint
    // forced below.
    bar.stretched.clear();
    bar.Invalidate(FALSE);
    bar.UpdateWindow();
    // Has to stop the test here: the next check builds a range of that many elements from the
    // front of the list.
    ASSERT_GE(bar.stretched.size(), r.background.size());
    // The whole-bar stretches come first; the tip, icon and clock take theirs after.
    EXPECT_EQ(std::vector<CRect>(bar.stretched.begin(), bar.stretched.begin() + long(r.background.size())),
              r.background)
        << r.width;
    EXPECT_NE(bar.stretched[r.background.size()].Width(), r.width / 2) << r.width;
    // Make creates both windows anew for the next width, so this pair has to go first.
    bar.DestroyWindow();
    owner.DestroyWindow();
  }
}

// Writes one picture per skin for people to look at. The test itself checks only that each file
// could be rendered, not its pixels.
TEST_F(ZKStatusBarTest, PicturesOfTheBarInBothSkins) {
  Load(Symbol(1, u"XAUUSD", u"101"));
  FileDict({Code("101", u"XAUUSD", u"黄金", u"黃金", u"Gold")});
  Make(1280);
  SetTradeServerTime(kStatusBarTestServerTime);
  const TradeMessage message = GoldMessage();
  bar.SetNotice(&message);
  const std::string folder = std::string(VRM2_TEST_OUTPUT_DIR) + "/shell";
  std::filesystem::create_directories(folder);
  for (int skin : {0, 1}) {
    CColorManager::GetInstance()->m_nSkin = skin;
    // Changing the skin number alone leaves the zone box in its old colours. The one-second tick
    // reskins it before the picture is taken.
    vclock::Advance(1000);
    PumpMessages();
    bar.Invalidate(FALSE);
    EXPECT_TRUE(RenderWindowToPng(bar.m_hWnd, folder + (skin ? "/statusbar-light.png" : "/statusbar-dark.png")));
  }
}

}  // namespace
