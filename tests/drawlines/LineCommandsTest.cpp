// What the user does to a drawn line besides dragging it: the line menu, the Delete key, delete
// all, the text of a text line, the properties dialog (its layouts, the period's time resolution
// and the price trim), the value tip and the colours after a skin change.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chartwnd/ChartView.h"
#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "drawlines/DlgDrawlineProprety.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineGestures.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "drawlines/TickDrawLineMgr.h"
#include "fakes/FakeChartView.h"
#include "fakes/FakeDrawLineChart.h"
#include "kline/KLineWnd.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/view/BusinessWnd.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

namespace {

// Minutes of a trading day with a gap of one minute between data points (2026-01-01 08:00 local,
// the zone pinned to UTC+8).
constexpr std::int32_t kCommandsT0 = 1767225600;

// The active chart page: its display mode and period decide the dialog's time resolution; it
// records the commands the line menu sends it.
class CommandsChartView : public FakeChartView {
 public:
  // With mode 1 and period 16, EditLineProperties opens its dialog with kIntradayPeriod, as the
  // segment properties test checks. The layout test overwrites both fields for each of its cases.
  CommandsChartView() {
    mode = 1;
    period = 16;
  }
  // Records the two messages the tests look at and answers them here with result 0, so the base
  // class handles neither. Only the low word of a command's wParam is the command id, hence
  // LOWORD. Any other message takes the normal route.
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override {
    if (msg == WM_COMMAND) commands.push_back(UINT(LOWORD(w)));
    if (msg == 0x659) toolDone.push_back(int(w));
    if (msg == WM_COMMAND || msg == 0x659) {
      if (result) *result = 0;
      return TRUE;
    }
    return IBusinessWnd::OnWndMsg(msg, w, l, result);
  }
  std::vector<UINT> commands;
  std::vector<int> toolDone;
};

// Pins the process time zone while it lives and puts the old one back afterwards. POSIX zone
// strings count westward, so "UTC-8" means eight hours ahead of UTC: kCommandsT0, midnight UTC,
// reads as 08:00 local. tzset has to follow each change of TZ for the C library to pick it up.
struct CommandsTz {
  CommandsTz() {
    // The value is copied because setenv may invalidate the pointer getenv returned. had_ tells a
    // variable that was unset from one that was set but empty, so the destructor can remove it
    // again instead of leaving it empty.
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", "UTC-8", 1);
    ::tzset();
  }
  ~CommandsTz() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  std::string old_;
  bool had_ = false;
};

// Turns a local calendar time into seconds since the epoch, in the zone CommandsTz has pinned. tm
// counts years from 1900 and months from 0, and tm_isdst -1 leaves the daylight saving question to
// the library.
std::int64_t CommandsLocal(int y, int mo, int d, int h, int mi, int s) {
  std::tm tm{};
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::int64_t(_mktime64(&tm));
}

// Fills only the date and time fields; weekday and milliseconds stay zero. Callers that need just
// a date leave the time at midnight, and callers that need just a time pass 2000-01-01 as a filler
// date.
SYSTEMTIME CommandsSt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  SYSTEMTIME st{};
  st.wYear = WORD(y), st.wMonth = WORD(mo), st.wDay = WORD(d), st.wHour = WORD(h), st.wMinute = WORD(mi),
  st.wSecond = WORD(s);
  return st;
}

// Runs the intraday line manager against a fake chart on a real screen, with a recording page as
// the active one. The selected tool, the calendar switches and the per-family states are
// process-wide, so they are reset both before and after each test; otherwise one test's tool or
// tip text would leak into the next.
class LineCommandsTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    // The language files have to be in the temporary home before SetLanguage runs, and the text
    // resource instance of an earlier test is dropped first. The menu test depends on this, as it
    // compares real Chinese captions.
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"),
                          std::filesystem::copy_options::recursive);
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    ResetLineFamilyStates();
    ResetKLineWndShared();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"view", WS_POPUP | WS_VISIBLE, 100, 100, 1000, 440, nullptr, 0));
    // The active page is where the managers' reports and the line menu's commands arrive, so the
    // tests read them back from view.toolDone and view.commands.
    SetActiveBusinessWnd(&view);
    ASSERT_TRUE(screen.CreateScreen(&view, RECT{0, 0, 1000, 440}, 1));
    for (int layer : {0, 1, 2}) screen.AddLayer(layer);
    screen.AddChild(&chart, nullptr, TRUE, RECT{0, 0, 1000, 440});
    chart.screen = &screen;
    // Point i lies at x = 66 + 4 * i and carries the time 08:00 plus 2 * (i + 1) minutes. The
    // first is 08:02 at x 66 and the last 14:40 at x 862, inside the plot's right edge of 934. One
    // data point to the right therefore means 4 px and 120 seconds.
    for (int i = 0; i < 200; ++i) chart.times.push_back(kCommandsT0 + 120 * (i + 1));
    chart.first = 0, chart.count = 200, chart.barStep = 4, chart.axisLeft = 66;
    chart.plot = {66, 13, 934, 400};
    chart.valueMin = 2300, chart.valueMax = 2400;
    mgr.m_pChart = &chart;
    mgr.m_pToolTip = &tip;
    ASSERT_TRUE(tip.Create(&screen, TTS_ALWAYSTIP));
    TOOLINFOW tool;
    tool.hwnd = screen.m_hWnd;
    tool.uId = 1;
    tool.lpszText = const_cast<WCHAR*>(u"");
    tip.AddTool(&tool);
  }
  void TearDown() override {
    // The hooks go first: the tests install lambdas that capture their own locals by reference,
    // and those locals are gone once the test body returns. Nothing that runs during the rest of
    // the teardown may call them.
    CDialog::SetModalAnswerer(nullptr);
    SetMenuChooser(nullptr);
    SetLineTextInput(nullptr);
    SetColorDialogService(nullptr);
    SetMessageBoxService(nullptr);
    ::ClipCursor(nullptr);
    // The page must stop being the active one before its window is destroyed. After that the tip
    // and the screen go before the view that hosts them, and the pump drains what is still queued
    // before the shared states are reset.
    SetActiveBusinessWnd(nullptr);
    tip.DestroyWindow();
    screen.DestroyWindow();
    view.DestroyWindow();
    PumpMessages();
    ResetKLineWndShared();
    ResetLineFamilyStates();
    CLangPublic::GetInstance()->Release();
    delete CConfig::GetInstance();
    WndTest::TearDown();
  }
  // Slot 1 of the tool array belongs to the intraday family, the one mgr serves. A reference is
  // returned, so a test can select a tool through it and later read whether the manager has
  // released it.
  int& Tool() { return GetKLineWndShared().currentTool[1]; }
  // Press and release at the same spot, so nothing is dragged. A segment takes two such clicks,
  // one for each end, while a horizontal line is complete after one.
  void Click(int x, int y) {
    mgr.OnLButtonDown(x, y);
    mgr.OnLButtonUp(x, y);
  }
  std::string FileText() {
    CString path;
    EXPECT_TRUE(mgr.GetFilePath(path));
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Reads the lines back from the manager's own file, which lets a test compare what was saved
  // with what is in memory. A failed path lookup is recorded without ending the test.
  std::vector<DrawLineItem> FileLines() {
    CString path;
    EXPECT_TRUE(mgr.GetFilePath(path));
    std::vector<DrawLineItem> lines;
    DrawLineFile::Load(path, lines, 0);
    return lines;
  }
  // Selects the tool anew on every call, because a finished line may have released it. The pointer
  // is moved to the row first, as it would be before a real click.
  void PlaceHorizontal(int y) {
    Tool() = linetool::kHorizontal;
    mgr.OnMouseMove(300, y);
    Click(300, y);
  }
  // A segment from (101, 50) to (501, 300), then the pointer on its middle.
  void PlaceSegmentAndHover() {
    Tool() = linetool::kSegment;
    Click(101, 50);
    mgr.OnMouseMove(300, 150);
    Click(501, 300);
    ASSERT_EQ(mgr.m_lines.size(), 1u);
    // The stored points are used instead of the clicked ones, since placing a line can shift x to
    // a data point. Their midpoint is on the line as it is really drawn. The ASSERTs here leave
    // only this helper, so a calling test runs on after a failure.
    const POINT a = mgr.m_lines[0].points[0], b = mgr.m_lines[0].points[1];
    mgr.OnMouseMove((a.x + b.x) / 2, (a.y + b.y) / 2);
    ASSERT_TRUE(mgr.isHovering);
  }

  // Member order matters: tz is built before the other members and destroyed after them, so the
  // zone holds throughout their lives. mgr comes last because it keeps pointers to chart and tip
  // and must go before them.
  CommandsTz tz;
  TempHome home;
  CommandsChartView view;
  CVirtualScreen screen;
  FakeDrawLineChart chart;
  CToolTipCtrl tip;
  DrawLineGestures<CFenShiDrawLineMgr> mgr;
};

TEST_F(LineCommandsTest, ARightClickOnALineShowsTheLineMenuOwnedByTheActivePage) {
  std::vector<std::pair<UINT, QString>> items;
  int shown = 0;
  // Stands in for the user: it notes the id and caption of each entry, then picks 728, the
  // properties entry. Separators are noted as "-" so that their place in the menu can be checked
  // too.
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    ++shown;
    for (QAction* a : menu.actions()) items.push_back({MenuActionId(a), a->isSeparator() ? QString("-") : a->text()});
    return FindMenuAction(menu, 728);
  });
  PlaceHorizontal(200);
  mgr.OnMouseMove(600, 320);
  EXPECT_FALSE(mgr.OnRButtonUp(600, 320)) << "beside the line the chart shows its own menu";
  EXPECT_EQ(shown, 0);
  mgr.OnMouseMove(600, 200);
  ASSERT_TRUE(mgr.isHovering);
  EXPECT_TRUE(mgr.OnRButtonUp(600, 200));
  ASSERT_EQ(shown, 1);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].first, 727u);
  EXPECT_TRUE(items[0].second.startsWith(QStringLiteral(u"删除")));
  EXPECT_TRUE(items[0].second.endsWith("(&E)"));
  EXPECT_EQ(items[1].first, 729u);
  EXPECT_TRUE(items[1].second.startsWith(QStringLiteral(u"全部删除")));
  EXPECT_EQ(items[2].second, QString("-"));
  EXPECT_EQ(items[3].first, 728u);
  EXPECT_TRUE(items[3].second.startsWith(QStringLiteral(u"属性")));
  // The chosen command may reach the page only once messages are pumped, so the test waits for it.
  // Comparing the whole vector also proves that 728 was sent just once and nothing else with it.
  ASSERT_TRUE(PumpUntil([&] { return !view.commands.empty(); }));
  EXPECT_EQ(view.commands, std::vector<UINT>{728});
}

TEST_F(LineCommandsTest, TheDeleteKeyDeletesTheLineUnderThePointerOnly) {
  PlaceHorizontal(200);
  PlaceHorizontal(300);
  // Placing the two lines sends tool reports of its own. They are pumped out and cleared here, so
  // that the final check sees only what the Delete key caused.
  PumpMessages();
  view.toolDone.clear();
  // Row 250 is 50 px from both lines, so neither is under the pointer.
  mgr.OnMouseMove(600, 250);
  EXPECT_FALSE(mgr.DeleteOnKey()) << "nothing under the pointer";
  EXPECT_EQ(mgr.m_lines.size(), 2u);
  mgr.OnMouseMove(600, 300);
  ASSERT_TRUE(mgr.isHovering);
  EXPECT_TRUE(mgr.DeleteOnKey());
  ASSERT_EQ(mgr.m_lines.size(), 1u);
  EXPECT_EQ(mgr.m_lines[0].points[0].y, 200);
  EXPECT_EQ(FileLines().size(), 1u);
  PumpMessages();
  EXPECT_EQ(view.toolDone, std::vector<int>{726});
}

TEST_F(LineCommandsTest, DeleteAllLeavesOnlyTheDeclarationAndClearsTheFamilysCalendarSwitch) {
  // Both calendar switches are turned on before the delete, and each case says which one its
  // family clears. The other must still be 1 afterwards: deleting all lines on the tick chart
  // leaves the snail calendar on, and the K-line and intraday managers leave the tick calendar on.
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing. Each case gets a fresh
    // manager of its family, and Family() then gives the tool slot to fill.
    std::unique_ptr<CDrawLineMgr> (*make)();
    bool clearsSnail, clearsTick;
  };
  const Case cases[] = {
      {"kline", [] { return std::unique_ptr<CDrawLineMgr>(new DrawLineGestures<CKlineDrawLineMgr>); }, true, false},
      {"intraday", [] { return std::unique_ptr<CDrawLineMgr>(new DrawLineGestures<CFenShiDrawLineMgr>); }, true, false},
      {"tick", [] { return std::unique_ptr<CDrawLineMgr>(new DrawLineGestures<CTickDrawLineMgr>); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CDrawLineMgr> m = c.make();
    m->m_pChart = &chart;
    GetKLineWndShared().currentTool[int(m->Family())] = linetool::kHorizontal;
    m->OnMouseMove(300, 200);
    m->OnLButtonDown(300, 200);
    m->OnLButtonUp(300, 200);
    ASSERT_EQ(m->m_lines.size(), 1u);
    GetKLineWndShared().snailCalendarOn = 1;
    GetKLineWndShared().tickCalendarOn = 1;
    m->DeleteAllLines();
    EXPECT_TRUE(m->m_lines.empty());
    CString path;
    ASSERT_TRUE(m->GetFilePath(path));
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // A byte order mark and trailing line ends are tolerated and removed before the check. rfind
    // with position 0 matches only at the very start, so it works as a "starts with" test; any
    // line feed still left would mean a second line in the file.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << "only the declaration line: " << text;
    EXPECT_EQ(GetKLineWndShared().snailCalendarOn, c.clearsSnail ? 0 : 1);
    EXPECT_EQ(GetKLineWndShared().tickCalendarOn, c.clearsTick ? 0 : 1);
  }
}

TEST_F(LineCommandsTest, TheTextDialogsOkPlacesTheTextAndCancelReleasesTheTool) {
  LOGFONTW chosenFont{};
  chosenFont.lfHeight = -16;
  chosenFont.lfWeight = 700;
  bool answer = false;
  LOGFONTW seenFont{};
  COLORREF seenColour = 0;
  // Replaces the text dialog. It notes the colour it was offered and then does what answer says;
  // answer is captured by reference, so the same hook serves first as Cancel and later as OK.
  SetLineTextInput([&](CString& text, LOGFONTW& font, COLORREF& colour) {
    seenFont = font;
    seenColour = colour;
    if (!answer) return false;
    text = u"支撑位";
    font = chosenFont;
    colour = 0x00A000;
    return true;
  });
  Tool() = linetool::kText;
  EXPECT_TRUE(mgr.OnLButtonDown(301, 120));
  PumpMessages();  // the view asks the pane for the text (0x5F5); here the test does
  mgr.BeginTextEntry();
  // A COLORREF holds red in its lowest byte, so the colour first offered is pure red.
  EXPECT_EQ(seenColour, COLORREF(0x0000FF));
  EXPECT_TRUE(mgr.m_lines.empty());
  // Cancel must undo the whole gesture: no line, no selected tool, no placing in progress, and a
  // report of 718 so that the page learns the tool is done.
  EXPECT_EQ(Tool(), linetool::kNone);
  EXPECT_FALSE(mgr.isPlacing);
  PumpMessages();
  EXPECT_EQ(view.toolDone, std::vector<int>{718});

  answer = true;
  Tool() = linetool::kText;
  EXPECT_TRUE(mgr.OnLButtonDown(301, 120));
  mgr.BeginTextEntry();
  ASSERT_EQ(mgr.m_lines.size(), 1u);
  const DrawLineItem& line = mgr.m_lines[0];
  EXPECT_EQ(line.type, linetool::kText);
  EXPECT_EQ(line.text, CString(u"支撑位"));
  EXPECT_EQ(line.font.lfHeight, -16);
  EXPECT_EQ(line.font.lfWeight, 700);
  EXPECT_EQ(line.Color(), COLORREF(0x00A000));
  EXPECT_EQ(line.points[0].y, 120);
  // The click at 301 is 235 px from the axis, which is 58 whole steps of 4 px and a remainder of
  // 3. The text goes to point 58, at 66 + 58 * 4 = 298.
  EXPECT_EQ(line.points[0].x, 66 + 232);  // the data point at or left of the click
  ASSERT_EQ(FileLines().size(), 1u);
  EXPECT_EQ(FileLines()[0].text, CString(u"支撑位"));
}

TEST_F(LineCommandsTest, PropertiesOfASegmentMoveItsBeginOntoTheNextDataPointWithTheDialogsPriceAndColour) {
  PlaceSegmentAndHover();
  const DrawLineItem before = mgr.m_lines[0];
  // Cancel changes nothing.
  CDialog::SetModalAnswerer([](CDialog&) -> INT_PTR { return IDCANCEL; });
  mgr.EditLineProperties();
  EXPECT_EQ(mgr.m_lines[0].beginTime, before.beginTime);
  EXPECT_EQ(mgr.m_lines[0].Color(), before.Color());

  // The begin one minute after a data point (they are two minutes apart), a new price and colour.
  const std::int64_t between = std::int64_t(before.beginTime) + 60;
  std::int64_t shownBegin = 0, shownEnd = 0;
  double shownPrice = 0;
  SetColorDialogService([](COLORREF, COLORREF* chosen) {
    *chosen = 0x00C0FF;
    return true;
  });
  // Runs in place of the user while the dialog is open. It first notes what the dialog was given,
  // then edits the fields and sends the colour and OK messages. The colour has to be picked before
  // OK, which takes over the values.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto& dlg = static_cast<CDlgDrawlineProprety&>(d);
    shownBegin = dlg.m_nBeginTime;
    shownEnd = dlg.m_nEndTime;
    shownPrice = dlg.m_dBeginPrice;
    EXPECT_EQ(dlg.m_nPeriod, CDlgDrawlineProprety::kIntradayPeriod);
    std::tm tm{};
    const __time64_t at = between;
    _localtime64_s(&tm, &at);
    const SYSTEMTIME date = CommandsSt(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    // The date in the time picker is a filler, since the day comes from the other picker. The 33
    // seconds cannot change the outcome: 60 and 93 seconds after the old begin both lie between
    // two data points, and both lead to the one at 120.
    const SYSTEMTIME time = CommandsSt(2000, 1, 1, tm.tm_hour, tm.tm_min, 33);
    dlg.m_beginDate.SetTime(&date);
    dlg.m_beginTime.SetTime(&time);
    dlg.SetDlgItemText(CDlgDrawlineProprety::kBeginPriceId, u"2345.5");
    dlg.SendMessage(CDlgDrawlineProprety::kColourMessage, 0, 0);
    dlg.SendMessage(CDlgDrawlineProprety::kOkMessage, 0, 0);
    return IDOK;
  });
  mgr.EditLineProperties();
  EXPECT_EQ(shownBegin, before.beginTime);
  EXPECT_EQ(shownEnd, before.endTime);
  EXPECT_NEAR(shownPrice, before.beginPrice, 1e-3);
  ASSERT_EQ(mgr.m_lines.size(), 1u);
  const DrawLineItem& after = mgr.m_lines[0];
  EXPECT_EQ(after.beginTime, std::int32_t(before.beginTime + 120)) << "the next data point";
  // The offset is zero because the begin now sits exactly on a data point.
  EXPECT_EQ(after.beginOffset, 0);
  EXPECT_FLOAT_EQ(after.beginPrice, 2345.5f);
  EXPECT_EQ(after.endTime, before.endTime);
  EXPECT_EQ(after.Color(), COLORREF(0x00C0FF));
  // The colour used for drawing is derived from the stored one, so it has to be worked out again
  // when the dialog changes the colour.
  EXPECT_EQ(after.DrawColor(), LineCoords::DrawColourOf(LineFamily::kIntraday, after));
  const std::vector<DrawLineItem> stored = FileLines();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].beginTime, after.beginTime);
  EXPECT_EQ(stored[0].Color(), COLORREF(0x00C0FF));
  // The moved line is drawn at its new place: its first point at the new time's x.
  EXPECT_EQ(after.points[0].x, before.points[0].x + 4);
}

TEST_F(LineCommandsTest, TheDialogsLayoutTimeResolutionAndPriceTrimFollowTheLineAndThePeriod) {
  struct Case {
    const char* name;
    int type, mode, period;
    SYSTEMTIME time;  // what the time picker shows at OK
    std::int64_t (*expect)(std::int64_t midnight);
    bool timesEnabled, compact;
  };
  // What is kept of 10:37:45 depends on the chart: 10:37 at 15 minutes, 10:00 at 120 minutes, all
  // of it on the tick chart. On the daily chart the picker is disabled and the anchor's own
  // 14:05:07 survives. Mode is decisive before period: the tick and the daily case share period 5
  // and still differ.
  const Case cases[] = {
      {"a horizontal line on a 15-minute chart", linetool::kHorizontal, 0, 2, CommandsSt(2000, 1, 1, 10, 37, 45),
       [](std::int64_t d) { return d + 10 * 3600 + 37 * 60; }, true, true},
      {"a segment on a 120-minute chart", linetool::kSegment, 0, 37, CommandsSt(2000, 1, 1, 10, 37, 45),
       [](std::int64_t d) { return d + 10 * 3600; }, true, false},
      {"a segment on the tick chart", linetool::kSegment, 2, 5, CommandsSt(2000, 1, 1, 10, 37, 45),
       [](std::int64_t d) { return d + 10 * 3600 + 37 * 60 + 45; }, true, false},
      {"a segment on a daily chart keeps the anchors' time of day", linetool::kSegment, 0, 5,
       CommandsSt(2000, 1, 1, 9, 0, 0), [](std::int64_t d) { return d + 14 * 3600 + 5 * 60 + 7; }, false, false},
  };
  const std::int64_t begin = CommandsLocal(2026, 3, 4, 14, 5, 7);
  const std::int64_t midnight = CommandsLocal(2026, 3, 4, 0, 0, 0);
  // Each case runs under both skins, and the last pass leaves skin 0 set.
  for (int skin : {1, 0})
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CColorManager::GetInstance()->m_nSkin = skin;
    view.mode = c.mode;
    view.period = c.period;
    CDlgDrawlineProprety dlg;
    dlg.m_nLineType = c.type;
    dlg.m_nBeginTime = dlg.m_nEndTime = begin;
    dlg.m_dBeginPrice = 1234.123456789;
    dlg.m_dEndPrice = 2.5;
    CString priceText;
    bool secondShown = true, timeEnabled = false;
    RECT ok{}, secondDate{};
    CRect client;
    // Everything is measured while the dialog is still open and before OK is sent. The rectangles
    // are converted to client coordinates so that they can be compared with the client area.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& p = static_cast<CDlgDrawlineProprety&>(d);
      p.GetDlgItemText(CDlgDrawlineProprety::kBeginPriceId, priceText);
      secondShown = p.m_endDate.IsWindowVisible() != FALSE;
      timeEnabled = p.m_beginTime.IsWindowEnabled() != FALSE;
      p.m_btnOk.GetWindowRect(&ok);
      p.ScreenToClient(&ok);
      p.m_endDate.GetWindowRect(&secondDate);
      p.ScreenToClient(&secondDate);
      p.GetClientRect(&client);
      const std::string name = std::string("line-properties-") + (c.compact ? "compact" : "two-anchor") + "-" +
                               (CColorManager::GetInstance()->m_nSkin == CColorManager::kWhiteSkin ? "white" : "black");
      // The picture's name depends only on layout and skin, so the three two-anchor cases write to
      // the same file and the last of them remains.
      RenderWindowToPng(&p, std::string(VRM2_TEST_OUTPUT_DIR) + "/drawlines/" + name + ".png");
      if (c.timesEnabled) p.m_beginTime.SetTime(&c.time);
      p.SetDlgItemText(CDlgDrawlineProprety::kBeginPriceId, u"1234.1234567");
      p.SendMessage(CDlgDrawlineProprety::kOkMessage, 0, 0);
      return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The price 1234.123456789 has nine decimals and is shown with seven. Rounding would give
    // 1234.1234568, because the digits dropped are 89.
    EXPECT_EQ(priceText, CString(u"1234.1234567")) << "cut, not rounded";
    EXPECT_EQ(timeEnabled, c.timesEnabled);
    EXPECT_EQ(dlg.m_nBeginTime, c.expect(midnight));
    EXPECT_EQ(secondShown, !c.compact);
    if (c.compact) {
      // The second date picker is hidden in the compact layout but keeps its position, which makes
      // it a usable reference for where the buttons should be.
      EXPECT_EQ(ok.top, secondDate.top - 10) << "the buttons move up to the second anchor's place";
      EXPECT_EQ(client.bottom, ok.bottom + 10);
    } else {
      EXPECT_GT(ok.top, secondDate.bottom);
    }
  }
}

TEST_F(LineCommandsTest, ThePricesShowAtTheProductsDigitsAndAnUntouchedOneKeepsItsValue) {
  // With m_nDigits set, prices are rounded for display: 31250.7 at 0 digits shows as 31251, and
  // 9.49 as 9. The value behind an unedited field must not take on that rounding, so 2480.004
  // shown as 2480.00 stays 2480.004, while a typed 1.2 replaces 1.5.
  const struct {
    int digits;
    double begin, end;
    const char16_t* beginShown;
    const char16_t* endShown;
    const char16_t* endTyped;  // the second price the user types, null: left as shown
    double endAfter;
  } cases[] = {
      {2, 2475.3579101, 2480.004, u"2475.36", u"2480.00", nullptr, 2480.004},
      {5, 1.0823456789, 1.5, u"1.08235", u"1.50000", u"1.2", 1.2},
      {0, 31250.7, 9.49, u"31251", u"9", u"10", 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    CDlgDrawlineProprety dlg;
    dlg.m_nLineType = linetool::kSegment;
    dlg.m_nDigits = c.digits;
    dlg.m_dBeginPrice = c.begin;
    dlg.m_dEndPrice = c.end;
    CString begin, end;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      d.GetDlgItemText(CDlgDrawlineProprety::kBeginPriceId, begin);
      d.GetDlgItemText(CDlgDrawlineProprety::kEndPriceId, end);
      if (c.endTyped) d.SetDlgItemText(CDlgDrawlineProprety::kEndPriceId, c.endTyped);
      d.SendMessage(CDlgDrawlineProprety::kOkMessage, 0, 0);
      return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(begin, CString(c.beginShown));
    EXPECT_EQ(end, CString(c.endShown));
    // Compared exactly on purpose: even a tiny change would mean the shown text had been read back
    // into the price.
    EXPECT_EQ(dlg.m_dBeginPrice, c.begin) << "left as shown: the line does not move";
    EXPECT_DOUBLE_EQ(dlg.m_dEndPrice, c.endAfter);
  }
}

TEST_F(LineCommandsTest, APriceThatIsNotANumberKeepsTheDialogOpenWithTheMessage) {
  std::vector<CString> boxes;
  SetMessageBoxService([&](HWND, const CString& text, const CString&, UINT) {
    boxes.push_back(text);
    return IDOK;
  });
  CDlgDrawlineProprety dlg;
  dlg.m_nLineType = linetool::kSegment;
  bool stillOpen = false;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    d.SetDlgItemText(CDlgDrawlineProprety::kEndPriceId, u"abc");
    d.SendMessage(CDlgDrawlineProprety::kOkMessage, 0, 0);
    // Has to be sampled inside the answerer, right after OK was refused. Once the answerer returns
    // IDCANCEL the dialog ends anyway, and DoModal's result alone could not show that OK had left
    // it open.
    stillOpen = static_cast<CDlgDrawlineProprety&>(d).IsModalLoopRunning() != FALSE;
    return IDCANCEL;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(LineCommandsTest, TheValueTipNamesTheToolAndThePriceAndStaysWhileItsTextDoesNot) {
  PlaceHorizontal(200);
  mgr.OnMouseMove(600, 200);
  ASSERT_TRUE(mgr.isHovering);
  // The tip holds the tool's name, a line break and the price at the line's row with four
  // decimals. The price is asked of the chart itself, so the test does not depend on how the fake
  // maps rows to values.
  const CString expected = u"水平线（价格）\r\n" + FormatString(u"%.4f", chart.ValueAtY(0, 200));
  EXPECT_EQ(GetLineFamilyState(LineFamily::kIntraday).lastTipText, expected);
  // Along the line the text stays, so the tip is not given it again.
  int updates = 0;
  const CString before = GetLineFamilyState(LineFamily::kIntraday).lastTipText;
  // A horizontal line has the same price at each x, so moving along row 200 must leave the tip
  // text as it is.
  for (int x : {620, 640, 660}) {
    mgr.OnMouseMove(x, 200);
    if (GetLineFamilyState(LineFamily::kIntraday).lastTipText != before) ++updates;
  }
  EXPECT_EQ(updates, 0);
  mgr.OnMouseMove(600, 320);
  EXPECT_TRUE(GetLineFamilyState(LineFamily::kIntraday).lastTipText.IsEmpty()) << "off the line the tip empties";
}

TEST_F(LineCommandsTest, AfterASkinChangeLinesKeepTheirOwnColourOverTheNewBackground) {
  // A text line of the intraday family is drawn XOR over the chart: what shows is its own colour.
  Tool() = linetool::kText;
  SetLineTextInput([](CString& text, LOGFONTW&, COLORREF& colour) {
    text = u"T";
    colour = 0x2060C0;
    return true;
  });
  mgr.OnLButtonDown(301, 120);
  mgr.BeginTextEntry();
  ASSERT_EQ(mgr.m_lines.size(), 1u);
  for (int skin : {1, 0}) {
    SCOPED_TRACE(skin);
    CColorManager::GetInstance()->m_nSkin = skin;
    // Must come after the skin is switched, since the drawing colour is worked out against the new
    // background. The line's stored colour is left alone.
    mgr.OnSkinChanged();
    const DrawLineItem& line = mgr.m_lines[0];
    EXPECT_EQ(line.Color(), COLORREF(0x2060C0));
    // XOR with the same value twice gives back the original. Over a background of 0xFFFFFF, for
    // instance, 0x2060C0 would be drawn as 0xDF9F3F, and XOR-ing that with the background shows
    // 0x2060C0 again; over black the two colours are equal.
    EXPECT_EQ(line.DrawColor() ^ LineCoords::ChartBackground(LineFamily::kIntraday), COLORREF(0x2060C0))
        << "drawn XOR over the background it shows the stored colour";
  }
}

}  // namespace
