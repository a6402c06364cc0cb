// The chart tool strip over the default page: its process-wide price-line switches with what every
// chart is told and what the user's setting.ini keeps, the pane toggles, the chart combinations,
// the right-edge room, the icons and the strip's showing and hiding.
#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

#include "MainViewTestKit.h"
#include "chartview/KLineView.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Menu.h"
#include "shell/panes/ToolsView.h"
#include "shell/panes/ToolsWnd.h"

namespace {

// Stands in for a chart's own calls and notes them as "<chart> <call>".
class ToolStripRecorder : public IToolStripChartSettings {
 public:
  ToolStripRecorder(int chart, std::vector<std::string>& log) : m_chart(chart), m_log(log) {}
  void SetRightBlankSpace(BOOL on) override { Note(on ? "room on" : "room off"); }
  void ApplyConsignLineSetting() override { Note("consign"); }
  void ApplyDealAverageLineSetting() override { Note("average"); }

 private:
  void Note(const std::string& what) { m_log.push_back(std::to_string(m_chart) + " " + what); }
  int m_chart;
  std::vector<std::string>& m_log;
};

struct ToolStripSwitches {
  BOOL ask, bid, deal, average, consign;
  bool operator==(const ToolStripSwitches&) const = default;
};

ToolStripSwitches ToolStripNow() {
  return {g_bKLineShowAskLine, g_bKLineShowBidLine, g_bKLineShowDealLine, g_bKLineShowDealAverageLine,
          g_bKLineShowConsignLine};
}

void ToolStripSet(const ToolStripSwitches& s) {
  g_bKLineShowAskLine = s.ask;
  g_bKLineShowBidLine = s.bid;
  g_bKLineShowDealLine = s.deal;
  g_bKLineShowDealAverageLine = s.average;
  g_bKLineShowConsignLine = s.consign;
}

class ToolStripTest : public MainViewTest {
 protected:
  void TearDown() override {
    SetMenuChooser(nullptr);
    for (CKLineView* chart : charts) chart->SetToolStripSettings(nullptr);
    ToolStripSet({TRUE, TRUE, FALSE, FALSE, FALSE});
    MainViewTest::TearDown();
  }
  // The default page with `count` charts (1, 2 or 4), each with a recorder.
  CToolsWnd* Page(int chartMode = 0) {
    view = ShownView();
    if (!view) return nullptr;
    CUserUsageHabit::GetInstance()->m_nChartMode = chartMode;
    view->InitDefaultPage();
    PumpMessages();
    Record();
    return view->m_pToolsView ? view->m_pToolsView->GetStrip() : nullptr;
  }
  void Record() {
    for (CKLineView* chart : charts) chart->SetToolStripSettings(nullptr);
    charts = CToolsWnd::RegisteredCharts();
    recorders.clear();
    recorders.reserve(charts.size());
    for (std::size_t i = 0; i < charts.size(); ++i) {
      recorders.emplace_back(int(i), log);
      charts[i]->SetToolStripSettings(&recorders[i]);
    }
  }
  std::string Stored(const char* key) {
    const int v = GetUserSettingInt(u"ChartParas", CString::FromUtf8(key), -1);
    return v < 0 ? "-" : std::to_string(v);
  }

  TestView* view = nullptr;
  std::vector<CKLineView*> charts;
  std::vector<ToolStripRecorder> recorders;
  std::vector<std::string> log;
};

TEST_F(ToolStripTest, TheSwitchesLoadFromTheUsersSettings) {
  view = ShownView();
  ASSERT_NE(view, nullptr);
  // A first start: both price lines, no order lines.
  ToolStripSet({FALSE, FALSE, TRUE, TRUE, TRUE});
  g_bKLineShowAskLine = g_bKLineShowBidLine = TRUE;
  LoadAskBidLineSettings();
  LoadOrderLineSettings();
  EXPECT_EQ(ToolStripNow(), (ToolStripSwitches{TRUE, TRUE, FALSE, FALSE, FALSE}));
  // Stored values; any non-zero one counts as on.
  Setting("ChartParas", "AskPrice", "0");
  Setting("ChartParas", "BidPrice", "7");
  Setting("ChartParas", "DealLine", "2");
  Setting("ChartParas", "DealAverageLine", "0");
  Setting("ChartParas", "ConsignLine", "1");
  LoadAskBidLineSettings();
  LoadOrderLineSettings();
  EXPECT_EQ(ToolStripNow(), (ToolStripSwitches{FALSE, TRUE, TRUE, FALSE, TRUE}));
  // The default page reads them before its charts: its chart draws no ask line.
  g_bKLineShowAskLine = TRUE;
  view->InitDefaultPage();
  PumpMessages();
  ASSERT_FALSE(Charts(view).empty());
  EXPECT_FALSE(Charts(view).front()->GetKLineWnd()->m_bShowAskLine);
  EXPECT_TRUE(Charts(view).front()->GetKLineWnd()->m_bShowBidLine);
}

TEST_F(ToolStripTest, PriceLineCodesChangeTheSwitchesEveryChartAndTheStore) {
  CToolsWnd* strip = Page(1);
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(charts.size(), 2u);
  struct Case {
    int code;
    ToolStripSwitches before, after;
    std::vector<std::string> calls;  // of the recorders, chart 0 first
    std::vector<std::string> stored;  // AskPrice BidPrice DealLine DealAverageLine ConsignLine
  } cases[] = {
      // Position lines on: pending-order lines follow, the average line goes.
      {104, {1, 1, 0, 1, 0}, {1, 1, 1, 0, 1}, {"0 consign", "1 consign", "0 average", "1 average"}, {"-", "-", "1", "0", "1"}},
      {104, {1, 1, 1, 0, 1}, {1, 1, 0, 0, 0}, {"0 consign", "1 consign"}, {"-", "-", "0", "-", "0"}},
      // The average line on: the position and pending-order lines go.
      {111, {1, 1, 1, 0, 1}, {1, 1, 0, 1, 0}, {"0 consign", "1 consign", "0 average", "1 average"}, {"-", "-", "0", "1", "0"}},
      {111, {1, 1, 0, 1, 0}, {1, 1, 0, 0, 0}, {"0 average", "1 average"}, {"-", "-", "-", "0", "-"}},
      // Pending-order lines alone.
      {112, {1, 0, 1, 0, 0}, {1, 0, 1, 0, 1}, {"0 consign", "1 consign"}, {"-", "-", "-", "-", "1"}},
      // Ask and bid lines.
      {109, {1, 1, 0, 0, 0}, {0, 1, 0, 0, 0}, {}, {"0", "-", "-", "-", "-"}},
      {110, {0, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, {}, {"-", "0", "-", "-", "-"}},
      // Delete all: everything off, "DealLine" left as stored.
      {113, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {"0 average", "0 consign", "1 average", "1 consign"}, {"0", "0", "-", "0", "0"}},
      // Codes outside the table change nothing.
      {106, {1, 0, 1, 0, 1}, {1, 0, 1, 0, 1}, {}, {"-", "-", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    home.Write("UserData/80001/setting.ini", "");
    ToolStripSet(c.before);
    log.clear();
    strip->SendMessage(CToolsWnd::kCommandMessage, WPARAM(c.code), 0);
    EXPECT_EQ(ToolStripNow(), c.after);
    EXPECT_EQ(log, c.calls);
    const std::vector<std::string> stored = {Stored("AskPrice"), Stored("BidPrice"), Stored("DealLine"),
                                             Stored("DealAverageLine"), Stored("ConsignLine")};
    EXPECT_EQ(stored, c.stored);
    // The charts draw what the switches say.
    for (CKLineView* chart : charts) {
      if (c.code == 109 || c.code == 113) { EXPECT_EQ(chart->GetKLineWnd()->m_bShowAskLine, c.after.ask); }
      if (c.code == 110 || c.code == 113) { EXPECT_EQ(chart->GetKLineWnd()->m_bShowBidLine, c.after.bid); }
      if (c.code == 104 || c.code == 113) { EXPECT_EQ(chart->GetOrderLines()->m_bShowDealLine, c.after.deal); }
    }
  }
  // The stored "DealLine" of an earlier "on" survives a delete-all and comes back at the next load.
  home.Write("UserData/80001/setting.ini", "");
  ToolStripSet({1, 1, 0, 0, 0});
  strip->SendMessage(CToolsWnd::kCommandMessage, 104, 0);
  strip->SendMessage(CToolsWnd::kCommandMessage, 113, 0);
  LoadOrderLineSettings();
  EXPECT_TRUE(g_bKLineShowDealLine);
}

TEST_F(ToolStripTest, PaneIconsCollapseAndExpandTheBoardAndTheTickView) {
  CToolsWnd* strip = Page();
  ASSERT_NE(strip, nullptr);
  ITreeNode* board = view->m_layout.m_pReportView;
  ITreeNode* tick = view->m_layout.m_pFenbiView;
  ASSERT_TRUE(board && tick);
  struct Case {
    int button;
    ITreeNode* pane;
    const char* key;
  } cases[] = {{CToolsWnd::kLeftPane, board, "ReportViewShow"}, {CToolsWnd::kRightPane, tick, "FenbiViewShow"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const int width = c.pane->fixedWidth;
    ASSERT_GT(width, 1);
    EXPECT_EQ(strip->SendMessage(CToolsWnd::kTogglePaneMessage, WPARAM(c.button), 0), 0);
    EXPECT_TRUE(c.pane->collapsed);
    EXPECT_EQ(c.pane->fixedWidth, 1);
    EXPECT_EQ(c.pane->area.right - c.pane->area.left, 1) << "laid out";
    EXPECT_EQ(GetUserSettingInt(u"MainGrid", CString::FromUtf8(c.key), -1), 0);
    EXPECT_EQ(strip->SendMessage(CToolsWnd::kTogglePaneMessage, WPARAM(c.button), 0), 0);
    EXPECT_FALSE(c.pane->collapsed);
    EXPECT_EQ(c.pane->fixedWidth, width);
    EXPECT_EQ(GetUserSettingInt(u"MainGrid", CString::FromUtf8(c.key), -1), 1);
  }
  // A maximized window: the first click only asks the view to restore the page.
  IBusinessWnd* chart = charts.front();
  view->m_layout.m_pMaximized = chart;
  strip->TogglePane(CToolsWnd::kLeftPane);
  EXPECT_FALSE(board->collapsed);
  MSG posted{};
  ASSERT_TRUE(::PeekMessageW(&posted, view->m_hWnd, WM_BUSINESS_REQUEST, WM_BUSINESS_REQUEST, PM_REMOVE));
  EXPECT_EQ(posted.wParam, WPARAM(kRequestRestore));
  EXPECT_EQ(posted.lParam, reinterpret_cast<LPARAM>(chart));
  view->m_layout.m_pMaximized = nullptr;
  // Without a main view.
  SetMainViewInstance(nullptr);
  EXPECT_EQ(strip->TogglePane(CToolsWnd::kLeftPane), -1);
  SetMainViewInstance(view);
}

TEST_F(ToolStripTest, TheCombinationMenuBuildsTheChartPagesAndTheRoomIconReachesEveryChart) {
  CToolsWnd* strip = Page();
  ASSERT_NE(strip, nullptr);
  struct Case {
    int choice;  // 0: none
    std::vector<std::string> checked;
    std::size_t chartsAfter;
    int modeAfter;
  } cases[] = {{2, {"1"}, 2, 1}, {4, {"2"}, 4, 2}, {0, {"4"}, 4, 2}, {1, {"4"}, 1, 0}};
  // (ids 1, 2 and 4 stand for the chart counts)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    std::vector<std::string> texts, checked;
    SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
      QAction* pick = nullptr;
      for (QAction* a : menu.actions()) {
        texts.push_back(a->text().toStdString());
        if (a->isChecked()) checked.push_back(std::to_string(MenuActionId(a)));
        if (int(MenuActionId(a)) == c.choice) pick = a;
      }
      return pick;
    });
    strip->SendMessage(CToolsWnd::kLayoutMenuMessage, 0, 0);
    PumpMessages();
    EXPECT_EQ(texts, (std::vector<std::string>{"單圖", "雙圖", "四圖"}));
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(CToolsWnd::RegisteredCharts().size(), c.chartsAfter);
    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, c.modeAfter);
  }
  SetMenuChooser(nullptr);

  // The room icon and the title bar's 0x468: every chart, on and off in turn.
  Record();
  strip->SendMessage(CToolsWnd::kCommandMessage, 105, 0);
  EXPECT_EQ(log, std::vector<std::string>{"0 room off"});
  log.clear();
  strip->SendMessage(CToolsWnd::kKLinePosMessage, 0, 0);
  EXPECT_EQ(log, std::vector<std::string>{"0 room on"});
}

TEST_F(ToolStripTest, TheStripShowsOverTheBarWithItsIconsAndHidesWhenLeft) {
  CToolsWnd* strip = Page();
  ASSERT_NE(strip, nullptr);
  CToolsView* bar = view->m_pToolsView;
  EXPECT_EQ(view->GetToolsStripWnd(), strip->m_hWnd);
  EXPECT_FALSE(strip->IsWindowVisible());
  // The pointer on the bar: the strip at (left, top + 1) of the bar, 24 high, above the charts.
  CRect barRect;
  bar->GetWindowRect(&barRect);
  view->ScreenToClient(&barRect);
  input::Move(bar->m_hWnd, 20, 1);
  PumpMessages();
  ASSERT_TRUE(strip->IsWindowVisible());
  const Rect placed = Place(view, strip);
  EXPECT_EQ(placed, (Rect{barRect.left, barRect.top + 1, barRect.right, barRect.top + 1 + CToolsWnd::kHeight}));
  // The icons at their places with their tips.
  struct Icon {
    UINT id;
    Rect at;
    const char16_t* tip;
  };
  const LONG r = barRect.Width();
  const Icon icons[] = {{101, {1, 0, 23, 22}, u"左縮進"},     {103, {38, 0, 60, 22}, u"圖表組合"},   {104, {65, 0, 87, 22}, u"持倉線"},
                        {105, {92, 0, 114, 22}, u"持倉工具"},   {107, {119, 0, 141, 22}, u"指標公式管理"}, {109, {146, 0, 168, 22}, u"買價線"},
                        {110, {173, 0, 195, 22}, u"賣價線"},  {108, {200, 0, 222, 22}, u"數據刷新"}, {102, {r - 23, 1, r - 1, 23}, u"右縮進"}};
  for (std::size_t i = 0; i < std::size(icons); ++i) {
    SCOPED_TRACE(icons[i].id);
    EXPECT_EQ(strip->m_icons[i].GetId(), icons[i].id);
    RECT at;
    strip->m_icons[i].GetWindowRect(&at);
    EXPECT_EQ(R(at), icons[i].at);
    EXPECT_EQ(strip->m_icons[i].GetToolTip(), CString(icons[i].tip));
    EXPECT_EQ(strip->m_icons[i].GetToolTipDelay(), 500);
  }
  EXPECT_EQ(strip->m_icons[9].GetId(), 0u) << "the tenth slot stays empty";
  // A language change reloads every tip.
  for (CXDIButton& icon : strip->m_icons) icon.SetToolTipInfo(u"old", 0);
  strip->SendMessage(WM_USER + 1, WPARAM(CLangPublic::kLanguageChanged), 0);
  for (std::size_t i = 0; i < std::size(icons); ++i) EXPECT_EQ(strip->m_icons[i].GetToolTip(), CString(icons[i].tip));
  // A click on the ask icon posts its code: the switch flips. (The test screen is smaller than
  // the page: the strip's messages are sent; the end-to-end run clicks.)
  const BOOL ask = g_bKLineShowAskLine;
  strip->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(150, 10));
  EXPECT_EQ(strip->m_icons[5].GetState(), CXDICtrl::kStateHot);
  EXPECT_EQ(strip->m_strTipText, CString(u"買價線")) << "the tip follows the hot icon";
  strip->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 10));
  strip->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 10));
  PumpMessages();
  EXPECT_NE(g_bKLineShowAskLine, ask);
  // Escape is swallowed.
  MSG escape{strip->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(strip->PreTranslateMessage(&escape));
  // The bar answers the view's tracking with 0.
  EXPECT_EQ(bar->SendMessage(WM_TOOLS_STRIP_TRACK, 0, 0), 0);
  // The pointer leaving the strip hides it.
  strip->SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(strip->IsWindowVisible());
  // The skin's background.
  CConfig::GetInstance()->SetStyle(1);
  strip->UpdateSkin();
  EXPECT_EQ(strip->m_crBackground, CToolsWnd::kWhiteBackground);
  CConfig::GetInstance()->SetStyle(0);
  strip->UpdateSkin();
  EXPECT_EQ(strip->m_crBackground, CToolsWnd::kDarkBackground);
}

}  // namespace
