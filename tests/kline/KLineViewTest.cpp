// The K-line view with recording parts over a recording view port: creation, layout, display
// modes, products and stepping, change-notice routing, the title bar's notices, Esc, the 5 s
// refresh, the indicator by name, the view's own messages and its teardown.
#include <malloc.h>

#include "KLineViewKit.h"
#include "core/UserUsageHabit.h"
#include "formula/FormulaTime.h"
#include "platform/win/Clock.h"
#include "platform/win/PrivateProfile.h"
#include "shell/app/CorvaneApp.h"
#include "core/DataChangeKind.h"

using namespace viewkit;

// Rectangles compare and print in tests.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Like operator== above, this sits outside the unnamed namespace, in the global scope where
// argument-dependent lookup finds it for RECT, so that the test macros' templates can use it. A
// failing check then shows a rectangle as (0,25,600,383).
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// In decimal this is 3223601, the number some tests below expect as the first query product.
constexpr int kKLineViewGold = 0x313031;
constexpr int kKLineViewSilver = 0x414741;
constexpr int kKLineViewOil = 0x4C494F;
constexpr int kKLineViewType = 0x080301;

// The set-up stops at the host window: each test opens its view itself, so it can first store
// settings or change the fake port that creation reads. The view is declared last and so destroyed
// first, before the log, port and store it works with.
class KLineViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApp();
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1709600822045LL, 100000);
    ResetKLineWndShared();
    FillIndicatorNameLists();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    store.AddProduct(kKLineViewGold, 2);
    store.AddProduct(kKLineViewSilver, 3);
    store.AddFormula(u"MA", true);
    store.AddFormula(u"MACD");
    store.AddFormula(u"KDJ");
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 800, 600, nullptr, 0));
  }
  void TearDown() override {
    view.reset();
    host.DestroyWindow();
    PumpMessages();
    SetMessageBoxHook(nullptr);
    ResetKLineWndShared();
    delete CConfig::GetInstance();
    vclock::UseRealClock();
  }
  SpyKLineView& Open(int chartNumber = 1, const CRect& rc = CRect(0, 0, 602, 402)) {
    // The new view is built before this assignment releases the old one, so a test that opens
    // several calls view.reset() first; otherwise the old view's teardown would run after the new
    // one's constructor.
    view = std::make_unique<SpyKLineView>(&log);
    // Set before Create, because creation already reads the settings kept under this number, such
    // as ViewCount2 for chart 2.
    view->m_nChartNumber = chartNumber;
    EXPECT_TRUE(view->Create(nullptr, u"", 0x56010000, rc, &host, 100));
    return *view;
  }
  // Opened, shown on the K-line chart with the gold product, with an empty log.
  SpyKLineView& OpenOnGold() {
    SpyKLineView& v = Open();
    // Handles the message that creation leaves in the queue before the product is set; the logs
    // are cleared last, so set-up calls do not mix with a test's.
    PumpMessages();
    v.SetProduct(kKLineViewGold, kKLineViewType, 0, FALSE);
    log.clear();
    port.calls.clear();
    return v;
  }
  // The rectangle is relative to the child screen, not to the view, which is why a chart can start
  // at x = 0 although the screen lies at (1, 1).
  RECT Place(CVirtualWnd* wnd) {
    RECT r{};
    view->GetScreen()->GetChildRect(&r, wnd);
    return r;
  }
  bool Shown(CVirtualWnd* wnd) {
    const VirtualWndNode* node = view->GetScreen()->FindNode(wnd);
    return node && node->visible;
  }
  void WriteSetting(const char16_t* section, const char16_t* key, int value) { SetUserSettingInt(section, key, value); }
  // The entries of the log that start with one of the prefixes, in order.
  std::vector<std::string> Only(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& s : log)
      for (const char* p : prefixes)
        if (s.rfind(p, 0) == 0) {
          out.push_back(s);
          break;
        }
    return out;
  }

  TempHome home;
  FakeKLineStore store;
  FakeViewPort port;
  PageHost host;
  CallLog log;
  std::unique_ptr<SpyKLineView> view;
};

// ---------------------------------------------------------------- creation

TEST_F(KLineViewTest, CreationWiresThePartsSetsPaneCountsOnlyWhereStoredAndRegisters) {
  CDataBase quotes, klines;
  port.stores = {&quotes, &klines};
  port.timeZone = -5;
  // Only the K-line and tick charts get a stored count for chart 2, so the expected calls hold no
  // intraday.SetPaneCount, though the intraday chart still loads its sub-indicators. Where there
  // is a count, it is set before the load.
  WriteSetting(u"klineChart", u"ViewCount2", 3);
  WriteSetting(u"tickChart", u"ViewCount2", 4);
  SpyKLineView& v = Open(2);

  EXPECT_EQ(Only({"orders.", "kline.SetPaneCount", "kline.LoadSub", "intraday.SetPaneCount", "intraday.LoadSub",
                  "tick.SetPaneCount", "tick.LoadSub"}),
            (std::vector<std::string>{"orders.LoadDealLineSetting(2)", "kline.SetPaneCount(3)", "kline.LoadSubIndicators",
                                      "intraday.LoadSubIndicators", "tick.SetPaneCount(4)", "tick.LoadSubIndicators"}));
  EXPECT_EQ(v.m_nDisplayMode, -1);
  EXPECT_EQ(v.m_nPrevMode, -1);
  // Only the title bar and its rule show before the first mode.
  EXPECT_TRUE(Shown(v.GetTitleWnd()) && Shown(&v.TitleRule()));
  for (CVirtualWnd* w : std::vector<CVirtualWnd*>{v.GetKLineWnd(), v.GetFenShiWnd(), v.GetTickWnd(), &v.StripRule(),
                                                   v.GetSwitchWnd(), v.GetFullFenBiWnd()})
    EXPECT_FALSE(Shown(w));
  // The parts know one another.
  EXPECT_EQ(v.GetKLineWnd()->m_pOrderLines, v.GetOrderLines());
  EXPECT_EQ(v.GetKLineWnd()->m_ppDrawLineMgrs[3]->m_nPane, 3);
  EXPECT_EQ(v.GetKLineWnd()->m_nChartSlot, 2);
  EXPECT_EQ(v.GetTitleWnd()->m_pFenShiWnd, v.GetFenShiWnd());
  EXPECT_EQ(v.GetSwitchWnd()->m_pTickWnd, v.GetTickWnd());
  EXPECT_EQ(v.m_tickManagers[4]->m_pToolTip, &v.m_toolTip);
  EXPECT_EQ(v.GetOrderLines()->m_pOwner, v.GetKLineWnd());
  // One tool tip for the whole screen, and the palette hidden.
  ASSERT_TRUE(v.m_toolTip.m_hWnd);
  EXPECT_EQ(v.m_toolTip.GetStyle() & 0x90000001u, 0x90000001u);
  EXPECT_EQ(v.m_toolTip.GetToolCount(), 1);
  EXPECT_EQ(v.m_toolTip.GetMaxTipWidth(), 200);
  EXPECT_TRUE(v.m_toolTip.IsActive());
  ASSERT_TRUE(v.m_palette.m_hWnd);
  EXPECT_FALSE(v.m_palette.IsWindowVisible());
  EXPECT_EQ(GetFormulaTimeZoneHours(), -5);
  // 0x1103 waits in the queue; the stores reach the view.
  MSG m;
  // PM_NOREMOVE only looks, so the message is still there for PumpMessages, which lets the view
  // finish its start before the log is cleared.
  EXPECT_TRUE(CMessageQueue::Instance().Peek(&m, v.m_hWnd, 0x1103, 0x1103, PM_NOREMOVE));
  PumpMessages();
  log.clear();
  // Kind 6 leads to the K-line chart and kind 10 to the tick chart. Both calls arrive after a
  // pump, which shows that creation registered the view with each store.
  klines.NotifyAll(6, kKLineViewGold);
  quotes.NotifyAll(10, kKLineViewGold);
  PumpMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"kline.UpdateData(" + S(kKLineViewGold) + ",0)", "tick.UpdateData(" + S(kKLineViewGold) + ",0)"}));
}

TEST_F(KLineViewTest, AFailedPageWindowCreationCreatesNothing) {
  view = std::make_unique<SpyKLineView>(&log);
  // failBase makes the page window's own creation fail. The screen, its child nodes and the tool
  // tip must then not exist either, and no part may have been called.
  view->failBase = true;
  CDataBase quotes;
  port.stores = {&quotes};
  view->Create(nullptr, u"", 0x56010000, CRect(0, 0, 300, 200), &host, 100);
  EXPECT_EQ(view->GetScreen()->m_hWnd, nullptr);
  EXPECT_EQ(view->GetScreen()->FindNode(view->GetKLineWnd()), nullptr);
  EXPECT_EQ(view->m_toolTip.m_hWnd, nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(KLineViewTest, RestoringChartSettingsTakesAPeriodEntryAndAnOverlay) {
  struct Row {
    int minuteType;
    int overlay;
    std::vector<std::string> expected;
  };
  // A stored period entry counts from 1 to 14: the rows take both ends and refuse -1, 0 and 15.
  // The overlay product is judged by itself: 0 and -3 are dropped, while the silver product is set
  // even next to the unused entry 0.
  const Row rows[] = {
      {-1, 0, {}},
      {1, 0, {"title.SelectPeriod(1)"}},
      {14, kKLineViewSilver, {"title.SelectPeriod(14)", "kline.SetOverlay(" + S(kKLineViewSilver) + ")"}},
      {15, -3, {}},
      {0, kKLineViewSilver, {"kline.SetOverlay(" + S(kKLineViewSilver) + ")"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.minuteType);
    view.reset();
    SetChartInt(1, u"MinuteType", row.minuteType);
    SetChartInt(1, u"OverlayID", row.overlay);
    Open();
    // Cleared between opening and pumping, so the calls counted are those made when the message
    // left by creation is handled.
    log.clear();
    PumpMessages();
    EXPECT_EQ(Only({"title.SelectPeriod", "kline.SetOverlay"}), row.expected);
  }
}

// ---------------------------------------------------------------- layout

TEST_F(KLineViewTest, TheLayoutFollowsTitleStripInfoBarAndLeftPanel) {
  // The numbers follow from a 600 x 400 screen: the title bar takes y 0 to 24 and its rule 24 to
  // 25, so charts start at 25, or at 0 without a title. The strip bar is 17 high, 383 to 400, and
  // ends the charts at 383 when shown. In the shifted rows the charts and bars move right by 1,
  // and with the strip the charts end at 382; the full list does not move.
  struct Row {
    const char* what;
    int title, strip, infoBar, leftPanel, mode;
    RECT chart, titleBar, stripBar, full;
  };
  // The view is 602 x 402: the screen 600 x 400 at (1, 1).
  const Row rows[] = {
      {"both shown", 1, 1, 1, 0, 0, {0, 25, 600, 383}, {0, 0, 600, 24}, {0, 383, 600, 400}, {0, 25, 600, 400}},
      {"no title", 0, 1, 1, 0, 1, {0, 0, 600, 383}, {0, 0, 600, 24}, {0, 383, 600, 400}, {0, 0, 600, 400}},
      {"no strip", 1, 0, 1, 0, 2, {0, 25, 600, 400}, {0, 0, 600, 24}, {0, 383, 600, 400}, {0, 25, 600, 400}},
      {"neither", 0, 0, 0, 1, 0, {0, 0, 600, 400}, {0, 0, 600, 24}, {0, 383, 600, 400}, {0, 0, 600, 400}},
      {"shifted", 1, 1, 1, 1, 0, {1, 25, 601, 382}, {1, 0, 601, 24}, {1, 383, 601, 400}, {0, 25, 600, 400}},
      {"shifted no strip", 1, 0, 1, 1, 0, {1, 25, 601, 400}, {1, 0, 601, 24}, {1, 383, 601, 400}, {0, 25, 600, 400}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CConfig* config = CConfig::GetInstance();
    config->m_nTitleBar = row.title;
    config->m_nIndicatorStrip = row.strip;
    config->m_nInfoBar = row.infoBar;
    config->m_nLeftPanel = row.leftPanel;
    view.reset();
    SpyKLineView& v = Open();
    v.SwitchChartMode(row.mode);
    v.RecalcLayout();
    CRect screen;
    v.GetScreen()->GetWindowRect(&screen);
    v.ScreenToClient(&screen);
    EXPECT_EQ(RECT(screen), (RECT{1, 1, 601, 401}));
    for (CVirtualWnd* chart : std::vector<CVirtualWnd*>{v.GetKLineWnd(), v.GetFenShiWnd(), v.GetTickWnd()})
      EXPECT_EQ(Place(chart), row.chart);
    EXPECT_EQ(Place(v.GetTitleWnd()), row.titleBar);
    EXPECT_EQ(Place(&v.TitleRule()), (RECT{row.titleBar.left, 24, row.titleBar.right, 25}));
    // The strip bar has its rectangle even when it is switched off; what follows the setting is
    // its visibility, checked last.
    EXPECT_EQ(Place(v.GetSwitchWnd()), row.stripBar);
    EXPECT_EQ(Place(v.GetFullFenBiWnd()), row.full);
    EXPECT_EQ(Place(&v.StripRule()), (RECT{0, 0, 0, 0}));
    EXPECT_EQ(Shown(v.GetSwitchWnd()), row.strip == 1);
  }
  CConfig::GetInstance()->m_nTitleBar = 1;
  CConfig::GetInstance()->m_nIndicatorStrip = 1;
  CConfig::GetInstance()->m_nInfoBar = 1;
  CConfig::GetInstance()->m_nLeftPanel = 0;
}

// ---------------------------------------------------------------- display modes

TEST_F(KLineViewTest, ModeSwitchesLeaveAndEnterChartsAndRelayoutOnlyForTheListedChanges) {
  // callbacks is the port's switch: without it the new chart gets no SetActive(1), though the old
  // one is still deactivated. relayout tells whether the layout must have run: it does for 0 to 1
  // and for the changes into and out of mode 4, not for 1 to 2 or 2 to 0.
  struct Row {
    int from, to;
    bool callbacks;
    std::vector<std::string> calls;
    bool relayout;
    int previous;
  };
  const Row rows[] = {
      {0, 1, true, {"kline.SetActive(0)", "full.ResetFilter", "intraday.SetActive(1)"}, true, 0},
      {1, 2, true, {"intraday.SetActive(0)", "full.ResetFilter", "tick.SetActive(1)"}, false, 1},
      {2, 0, false, {"tick.SetActive(0)", "full.ResetFilter"}, false, 2},
      {0, 4, true, {"kline.SetActive(0)", "full.ResetFilter", "full.SetActive(1)"}, true, 0},
      {0, 4, false, {"kline.SetActive(0)", "full.ResetFilter"}, true, 0},
      {4, 2, true, {"full.ResetFilter", "tick.SetActive(1)"}, true, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + "->" + std::to_string(row.to));
    view.reset();
    SpyKLineView& v = Open();
    v.SwitchChartMode(row.from);
    // A changed strip setting shows whether the layout ran (it re-reads the setting).
    CConfig::GetInstance()->m_nIndicatorStrip = 0;
    port.callbacks = row.callbacks;
    log.clear();
    v.SwitchChartMode(row.to);
    port.callbacks = true;
    CConfig::GetInstance()->m_nIndicatorStrip = 1;
    std::vector<std::string> expected = row.calls;
    for (const char* tail : {"title.RelayoutForMode", "strip.Rebuild", "title.UpdateModeCaption"}) expected.push_back(tail);
    EXPECT_EQ(log, expected);
    // m_bStrip was still TRUE before the switch, so FALSE here means that the layout read the
    // changed setting.
    EXPECT_EQ(v.m_bStrip == FALSE, row.relayout);
    EXPECT_EQ(v.m_nDisplayMode, row.to);
    // Mode 4 is not remembered: going from 4 to 2 leaves the previous mode at -1, where 0 to 1
    // makes it 0.
    EXPECT_EQ(v.m_nPrevMode, row.previous);
    EXPECT_EQ(GetActiveBusinessWnd(), &v);
    CVirtualWnd* charts[] = {v.GetKLineWnd(), v.GetFenShiWnd(), v.GetTickWnd()};
    for (int mode = 0; mode < 3; ++mode) EXPECT_EQ(Shown(charts[mode]), mode == row.to) << mode;
    EXPECT_FALSE(Shown(v.GetFullFenBiWnd()));
    EXPECT_EQ(Shown(v.GetSwitchWnd()), row.to != 4 && !row.relayout);
  }
}

TEST_F(KLineViewTest, SwitchingToTheCurrentModeChangesNothingNotEvenThePreviousMode) {
  SpyKLineView& v = Open();
  v.SwitchChartMode(1);
  v.SwitchChartMode(0);
  log.clear();
  v.SwitchChartMode(0);
  EXPECT_TRUE(log.empty());
  // The first two switches left 1 as the previous mode; a repeated request that stored the current
  // mode as previous would make it 0.
  EXPECT_EQ(v.m_nPrevMode, 1);
}

TEST_F(KLineViewTest, TheFirstChartShownTakesTheFocusOnlyWhenNoneHasIt) {
  SpyKLineView& v = Open();
  v.SwitchChartMode(1);
  EXPECT_EQ(v.GetScreen()->GetFocusChild(), v.GetFenShiWnd());
  // The hidden chart lost the focus with its visibility: the new chart takes it.
  v.SwitchChartMode(0);
  EXPECT_EQ(v.GetScreen()->GetFocusChild(), v.GetKLineWnd());
  view.reset();
  SpyKLineView& w = Open();
  w.GetScreen()->SetDefaultFocus(w.GetTitleWnd());
  w.SwitchChartMode(2);
  EXPECT_EQ(w.GetScreen()->GetFocusChild(), w.GetTitleWnd());
}

// The toggle goes 0, 1, 2 and back to 0, and does nothing in mode 4. On the way to the intraday
// chart the day under the cursor is handed over, and the day count of 4 falls back to 1.
TEST_F(KLineViewTest, EnterCyclesTheChartsAndOpensTheIntradayChartOnTheCursorsDay) {
  struct Row {
    std::uint32_t cursorDay;
    BOOL data;
  };
  for (const Row& row : {Row{0, FALSE}, Row{1709510400, TRUE}}) {
    SCOPED_TRACE(row.cursorDay);
    view.reset();
    SpyKLineView& v = OpenOnGold();
    v.KLine().cursorDay = row.cursorDay;
    v.Intraday().hasData = row.data;
    v.Intraday().m_nDayCount = 4;
    v.ToggleChartMode();
    // The first load comes before the K-line chart is left, with 0 as its second argument; the
    // load on activation passes 1. The cursor information is built after each load, but only when
    // the chart has data.
    std::vector<std::string> expected{"intraday.LoadData(1,0) day " + S(int(row.cursorDay)) + " count 1"};
    if (row.data) expected.push_back("intraday.BuildCursorInfo");
    expected.push_back("kline.SetActive(0)");
    // The intraday chart's activation loads again, for the exact day.
    expected.push_back("intraday.LoadData(1,1) day " + S(int(row.cursorDay)) + " count 1");
    if (row.data) expected.push_back("intraday.BuildCursorInfo");
    EXPECT_EQ(Only({"intraday.LoadData", "intraday.BuildCursorInfo", "kline.SetActive"}), expected);
    EXPECT_EQ(v.m_nDisplayMode, 1);
    v.ToggleChartMode();
    EXPECT_EQ(v.m_nDisplayMode, 2);
    EXPECT_EQ(v.m_nPrevMode, 1);
    v.ToggleChartMode();
    EXPECT_EQ(v.m_nDisplayMode, 0);
    EXPECT_EQ(v.m_nPrevMode, 2);
    v.SwitchChartMode(4);
    log.clear();
    v.ToggleChartMode();
    EXPECT_EQ(v.m_nDisplayMode, 4);
    EXPECT_TRUE(log.empty());
  }
}

// ---------------------------------------------------------------- products

TEST_F(KLineViewTest, SetProductTellsTheChartsInOrderAndReplacesTheWatchOnlyForANewProduct) {
  SpyKLineView& v = Open();
  PumpMessages();
  log.clear();
  // The top byte of the type is dropped: 0x7F080301 is stored as 0x080301. Mode -1 asks for no
  // particular mode: a view without one goes to 0, and at the end of the test a view in mode 2
  // stays there.
  v.SetProduct(kKLineViewGold, 0x7F080301, -1, TRUE);
  // The watch is exchanged with one call that names the old and the new product, with 0 for none;
  // showing the same product again must not make that call.
  EXPECT_EQ(port.calls, std::vector<std::string>{"Replace(0," + S(kKLineViewGold) + ")"});
  EXPECT_EQ(v.m_nProductType, 0x080301);
  EXPECT_EQ(v.m_nWatchedProduct, kKLineViewGold);
  // The charts learn of the product before the mode is switched, and the title bar's own product
  // comes last. RelayoutForMode and the strip's rebuild occur twice, once for the product and once
  // for the switch to mode 0.
  EXPECT_EQ(Only({"kline.SetProduct", "intraday.SetProduct", "tick.SetProduct", "strip.", "title.", "kline.SetActive"}),
            (std::vector<std::string>{"kline.SetProduct(" + S(kKLineViewGold) + ",1)", "intraday.SetProduct(" + S(kKLineViewGold) + ",1)",
                                      "tick.SetProduct(" + S(kKLineViewGold) + ",1)", "strip.Rebuild", "title.RelayoutForMode",
                                      "kline.SetActive(1)", "title.RelayoutForMode", "strip.Rebuild",
                                      "title.UpdateModeCaption", "title.SetProduct(" + S(kKLineViewGold) + ")"}));
  EXPECT_EQ(v.m_nDisplayMode, 0);
  port.calls.clear();
  v.SetProduct(kKLineViewGold, kKLineViewType, 2, FALSE);
  EXPECT_TRUE(port.calls.empty());
  EXPECT_EQ(v.m_nDisplayMode, 2);
  v.SetProduct(kKLineViewSilver, kKLineViewType, -1, FALSE);
  EXPECT_EQ(port.calls, std::vector<std::string>{"Replace(" + S(kKLineViewGold) + "," + S(kKLineViewSilver) + ")"});
  EXPECT_EQ(v.m_nDisplayMode, 2);
}

TEST_F(KLineViewTest, InitProductTakesTheLastClosedProductAndPeriodAndTouchesNoWatch) {
  struct Row {
    int lastProduct, lastPeriod;
    int shown;
    std::vector<std::string> period;
  };
  // With nothing remembered the given product is shown; a remembered one wins over it, here silver
  // over gold, and its period 6 is set as well.
  const Row rows[] = {{0, 0, kKLineViewGold, {}}, {kKLineViewSilver, 6, kKLineViewSilver, {"kline.SetPeriod(6,1)"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lastProduct);
    view.reset();
    SpyKLineView& v = Open();
    PumpMessages();
    // Set after the view is open, since closing the previous row's view records its product and
    // period in the same shared state.
    GetKLineWndShared().lastClosedProduct = row.lastProduct;
    GetKLineWndShared().lastClosedPeriod = row.lastPeriod;
    log.clear();
    port.calls.clear();
    v.InitProduct(kKLineViewGold, kKLineViewType, -1);
    EXPECT_TRUE(port.calls.empty());
    EXPECT_EQ(v.m_nProductId, row.shown);
    EXPECT_EQ(v.m_nWatchedProduct, 0);
    std::vector<std::string> expected{"kline.SetProduct(" + S(row.shown) + ",0)", "intraday.SetProduct(" + S(row.shown) + ",0)",
                                      "tick.SetProduct(" + S(row.shown) + ",0)", "strip.Rebuild"};
    expected.insert(expected.end(), row.period.begin(), row.period.end());
    for (const char* s : {"title.RelayoutForMode", "strip.Rebuild", "title.UpdateModeCaption"}) expected.push_back(s);
    expected.push_back("title.SetProduct(" + S(row.shown) + ")");
    expected.push_back("title.RelayoutForMode");
    EXPECT_EQ(Only({"kline.SetProduct", "intraday.SetProduct", "tick.SetProduct", "strip.", "title.", "kline.SetPeriod"}),
              expected);
  }
}

TEST_F(KLineViewTest, SteppingWalksTheListSkippingProductsTheTradingStoreDoesNotKnow) {
  struct Row {
    const char* what;
    bool block;
    std::vector<int> list;
    std::set<int> trading;
    int start;
    bool forward;
    int expected;
  };
  // trading holds the products that the trading store knows, and the walk passes over the others:
  // with oil alone known, a step from gold skips silver. Backwards from gold, the first entry, it
  // wraps to oil. With none known it comes back to gold. A product that is not in its category
  // does not move, even though oil could be traded.
  const Row rows[] = {
      {"next known", false, {kKLineViewGold, kKLineViewSilver, kKLineViewOil}, {kKLineViewSilver, kKLineViewOil}, kKLineViewGold, true, kKLineViewSilver},
      {"skips unknown", false, {kKLineViewGold, kKLineViewSilver, kKLineViewOil}, {kKLineViewOil}, kKLineViewGold, true, kKLineViewOil},
      {"backwards wraps", false, {kKLineViewGold, kKLineViewSilver, kKLineViewOil}, {kKLineViewOil, kKLineViewSilver}, kKLineViewGold, false, kKLineViewOil},
      {"none known: back at the start", false, {kKLineViewGold, kKLineViewSilver, kKLineViewOil}, {}, kKLineViewGold, true, kKLineViewGold},
      {"not in the category", false, {kKLineViewSilver, kKLineViewOil}, {kKLineViewOil}, kKLineViewGold, true, kKLineViewGold},
      {"watch block", true, {kKLineViewOil, kKLineViewGold, kKLineViewSilver}, {kKLineViewOil, kKLineViewSilver}, kKLineViewGold, true, kKLineViewSilver},
      // The product is not in the block and the block knows no tradable product: the walk ends
      // where its circle closed instead of going round for ever.
      {"watch block without the product", true, {kKLineViewSilver, kKLineViewOil}, {}, kKLineViewGold, true, kKLineViewSilver},
      {"no product: the first query product", false, {}, {}, 0, true, 3223601},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    view.reset();
    SpyKLineView& v = Open();
    PumpMessages();
    v.m_bWatchBlock = row.block;
    v.m_strWatchBlock = u"自选";
    v.m_nProductId = row.start;
    v.m_nProductType = kKLineViewType;
    // The list goes either into the category or into the block and the other one stays empty, so a
    // walk through the wrong source would miss the expected product.
    port.categories = {{kKLineViewType, row.block ? std::vector<int>{} : row.list}};
    port.blocks = {{"自选", row.block ? row.list : std::vector<int>{}}};
    port.trading = row.trading;
    log.clear();
    v.StepProduct(row.forward);
    EXPECT_EQ(v.m_nProductId, row.expected);
    EXPECT_EQ(v.GetKLineWnd()->m_nId, row.expected);
  }
}

TEST_F(KLineViewTest, ALinkedStepMovesEveryLinkedViewAndAnnouncesEachToTheMainView) {
  std::vector<std::pair<int, int>> shown;
  SetLinkedChartsShowCode([&](int code, int flag) { shown.push_back({code, flag}); });
  SpyKLineView& v = Open();
  CallLog otherLog;
  SpyKLineView other(&otherLog);
  ASSERT_TRUE(other.Create(nullptr, u"", 0x56010000, CRect(0, 0, 300, 200), &host, 101));
  PumpMessages();
  v.m_bLinkage = TRUE;
  v.m_bWatchBlock = TRUE;
  v.m_strWatchBlock = u"自选";
  v.m_nProductId = kKLineViewGold;
  port.blocks = {{"自选", {kKLineViewGold, kKLineViewSilver}}};
  port.trading = {kKLineViewSilver};
  struct Row {
    bool controller, mainView;
    std::size_t announced;
  };
  // Announcements need both the trade controller and the main view; with either missing the views
  // still move but none is announced. With both there is one for each of the two linked views.
  for (const Row& row : {Row{true, true, 2}, Row{false, true, 0}, Row{true, false, 0}}) {
    shown.clear();
    // Put back to gold, because the step before left the view on silver, and silver is the one
    // tradable product here.
    v.m_nProductId = kKLineViewGold;
    port.linked = {&v, &other};
    port.tradeController = row.controller;
    port.mainView = row.mainView;
    v.StepProduct(TRUE);
    EXPECT_EQ(other.m_nProductId, kKLineViewSilver);
    EXPECT_TRUE(other.m_bWatchBlock);
    EXPECT_EQ(other.m_strWatchBlock, CString(u"自选"));
    EXPECT_EQ(v.m_nProductId, kKLineViewSilver);
    EXPECT_EQ(shown.size(), row.announced);
    if (row.announced) { EXPECT_EQ(shown[0], std::make_pair(kKLineViewSilver, 0)); }
  }
  SetLinkedChartsShowCode(nullptr);
}

// ---------------------------------------------------------------- change notices

TEST_F(KLineViewTest, ChangeNoticesReachTheChartsInTheirOrderAndAnswerZero) {
  const std::string g = S(kKLineViewGold);
  struct Row {
    int kind;
    LPARAM value;
    std::vector<std::string> calls;
  };
  // Kinds that carry a product hand the value on as it came, including -1, while 29 and 40 use the
  // product on show although their value is 0. The order differs too: kind 1 begins with the
  // intraday chart, kind 30 with the tick chart. Kind 37 for silver does nothing, since gold is
  // shown, and kinds 11 and 99 pass without a call.
  const Row rows[] = {
      {1, kKLineViewGold, {"intraday.UpdateData(" + g + ")", "kline.UpdateData(" + g + ",0)", "tick.UpdateData(" + g + ",0)"}},
      {4, -1, {"intraday.UpdateData(-1)", "kline.UpdateData(-1,0)", "tick.UpdateData(-1,0)"}},
      {6, kKLineViewGold, {"kline.UpdateData(" + g + ",0)"}},
      {8, kKLineViewGold, {"intraday.UpdateData(" + g + ")"}},
      {10, kKLineViewGold, {"tick.UpdateData(" + g + ",0)"}},
      {15, 0, {"title.LoadBlockConfig", "title.BuildProductLists"}},
      {25, 0, {"title.LoadBlockConfig", "title.BuildProductLists"}},
      {16, 0, {"kline.OnColoursChanged", "intraday.OnColoursChanged", "tick.OnColoursChanged"}},
      {23, 0, {"title.UpdateLang", "kline.BuildCursorInfo", "kline.ResetPaneTitles", "intraday.BuildCursorInfo",
               "tick.BuildCursorInfo", "full.OnLanguageChanged"}},
      {24, 0, {"kline.OnFormulasChanged", "intraday.OnFormulasChanged", "tick.OnFormulasChanged", "strip.Rebuild"}},
      {29, 0, {"kline.UpdateData(" + g + ",1)", "intraday.SetActive(1)", "intraday.LoadData(1,1) day 0 count 1",
               "tick.UpdateData(" + g + ",1)"}},
      {30, -1, {"tick.UpdateData(-1,0)", "intraday.UpdateData(-1)", "kline.UpdateData(-1,0)"}},
      {37, kKLineViewSilver, {}},
      {38, 0, {"title.BuildProductLists"}},
      {40, 0, {"intraday.UpdateData(" + g + ")", "kline.UpdateData(" + g + ",0)", "tick.UpdateData(" + g + ",0)",
               "kline.ResetPaneTitles"}},
      {181, 0, {"kline.OnUsageSettingsChanged"}},
      {11, kKLineViewGold, {}},
      {99, 0, {}},
  };
  RecordingCommands commands;
  SpyKLineView& v = OpenOnGold();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    log.clear();
    commands.skins = 0;
    EXPECT_EQ(v.SendMessage(0x401, WPARAM(row.kind), row.value), 0);
    EXPECT_EQ(log, row.calls);
    EXPECT_EQ(commands.skins, row.kind == 16 ? 1 : 0);
  }
}

TEST_F(KLineViewTest, DisplaySettingsReReadTheFlagsAndTheTimeZoneIsHandedToTheFormulas) {
  SpyKLineView& v = OpenOnGold();
  CConfig::GetInstance()->m_nIndicatorStrip = 0;
  CConfig::GetInstance()->m_nInfoBar = 0;
  // The title flag is switched off in the view only, while the configuration still has it on; that
  // it is TRUE afterwards shows that the notice reads the flags again from there.
  v.m_bTitle = FALSE;
  v.SendMessage(0x401, 16, 0);
  EXPECT_FALSE(v.m_bStrip);
  EXPECT_FALSE(v.m_bInfoBar);
  EXPECT_TRUE(v.m_bTitle);
  EXPECT_EQ(Place(v.GetKLineWnd()), (RECT{0, 25, 600, 400}));
  CConfig::GetInstance()->m_nIndicatorStrip = 1;
  CConfig::GetInstance()->m_nInfoBar = 1;
  port.timeZone = 3;
  v.SendMessage(0x401, 40, 0);
  EXPECT_EQ(GetFormulaTimeZoneHours(), 3);
}

TEST_F(KLineViewTest, AWithdrawnProductStepsOnOrFallsBackToTheFirstQueryProductWithLinkage) {
  struct Row {
    const char* what;
    std::set<int> trading;
    int expected;
    BOOL linkage;
  };
  // Silver is next in the category, so it is taken while it can be traded, and the linkage flag
  // stays off. With nothing tradable the view goes to the port's first query product, oil, takes
  // its type 0x010203 from the dictionary and has the linkage flag set.
  const Row rows[] = {
      {"next tradable", {kKLineViewSilver}, kKLineViewSilver, FALSE},
      {"none left", {}, kKLineViewOil, TRUE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    view.reset();
    ResetKLineWndShared();
    SpyKLineView& v = OpenOnGold();
    port.categories = {{kKLineViewType, {kKLineViewGold, kKLineViewSilver}}};
    port.trading = row.trading;
    port.firstQuery = kKLineViewOil;
    port.dict = {{kKLineViewOil, 0x010203}};
    port.linked = {};
    v.SendMessage(0x401, 37, kKLineViewGold);
    EXPECT_EQ(v.m_nProductId, row.expected);
    EXPECT_EQ(v.m_bLinkage, row.linkage);
    if (row.linkage) { EXPECT_EQ(v.m_nProductType, 0x010203); }
  }
}

TEST_F(KLineViewTest, EveryDeliveredHistoryRequestMarkIsFreed) {
  SpyKLineView& v = OpenOnGold();
  CDataBase klines;
  klines.AddWnd(v.m_hWnd);
  // Posts n notices, each with its own mark made on the heap by the first lambda, and has them
  // delivered. The second lambda can free a mark, but one that has been delivered is the view's to
  // free.
  auto post = [&](int n) {
    for (int i = 0; i < n; ++i)
      klines.NotifyAllWithPayload(
          kKindKLineHistoryWanted, [] { return LPARAM(new KLineRequestMark{kKLineViewGold, 1, -1}); },
          [](WPARAM, LPARAM p) { delete reinterpret_cast<KLineRequestMark*>(p); });
    PumpMessages();
  };
  post(100);  // the queue and the allocator settle
  // uordblks is the number of bytes in use by malloc, so marks that are not freed show up as
  // growth. The check below counts a fall in use as 0, where an unsigned difference would wrap to
  // a huge number.
  const std::size_t before = mallinfo2().uordblks;
  post(4000);
  const std::size_t after = mallinfo2().uordblks;
  // Kept marks would hold at least 4000 x 32 bytes.
  EXPECT_LT(after > before ? after - before : 0, 32000u);
}

// ---------------------------------------------------------------- title bar notices and keys

TEST_F(KLineViewTest, TheTitleBarsNoticesMapToTheirCalls) {
  RecordingCommands commands;
  SpyKLineView& v = OpenOnGold();
  struct Row {
    UINT message;
    LPARAM lParam;
    std::vector<std::string> calls;
    std::vector<UINT> commands;
  };
  // 0x78F stands apart from the title bar's calls: it sends the linkage command 33349 to the
  // command recorder. 0x4CD passes its lParam, 5002, on as the combo selection.
  const Row rows[] = {
      {0x778, 0, {"title.OnClick(26)"}, {}},
      {0x78E, 0, {"title.OnClick(5100)"}, {}},
      {0x78F, 0, {}, {33349}},
      {0x790, 0, {"title.ShowIndicatorMenu"}, {}},
      {0x791, 0, {"title.ShowProductMenu(0)"}, {}},
      {0x792, 0, {"title.ShowStyleMenu(0)"}, {}},
      {0x793, 0, {"title.ShowPeriodMenu(0)"}, {}},
      {0x794, 0, {"title.ShowSettingsMenu"}, {}},
      {0x4CD, 5002, {"title.OnComboSelection(5002)"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    log.clear();
    commands.commands.clear();
    // The messages are addressed to the child screen, not to the view, and are acted on in
    // PreTranslateMessage. FALSE lets them go on to normal dispatch.
    MSG msg{v.GetScreen()->m_hWnd, row.message, 0, row.lParam, 0, {}};
    EXPECT_FALSE(v.PreTranslateMessage(&msg));
    EXPECT_EQ(log, row.calls);
    EXPECT_EQ(commands.commands, row.commands);
  }
  // 0x779 asks for the refresh, which is due only 5 s after the last one.
  vclock::Advance(5000);
  MSG refresh{v.GetScreen()->m_hWnd, 0x779, 0, 0, 0, {}};
  v.PreTranslateMessage(&refresh);
  EXPECT_EQ(port.calls, std::vector<std::string>{"ClearKLine(" + S(kKLineViewGold) + ",5,0)"});
}

TEST_F(KLineViewTest, TheSidePageNoticesToggleTheQuoteListAndTickViewAndSaveTheirState) {
  SpyKLineView& v = OpenOnGold();
  ITreeNode quotes, ticks;
  port.sideNodes[0] = &quotes;
  port.sideNodes[1] = &ticks;
  struct Row {
    UINT message;
    std::string call;
    const char16_t* key;
    int stored;
  };
  // The pages start as shown, so each notice first hides its page and then, sent again, shows it;
  // the new state is stored each time under the page's own key.
  const Row rows[] = {
      {0x798, "SidePage(quotes,0)", u"ReportViewShow", 0},
      {0x798, "SidePage(quotes,1)", u"ReportViewShow", 1},
      {0x799, "SidePage(ticks,0)", u"FenbiViewShow", 0},
      {0x799, "SidePage(ticks,1)", u"FenbiViewShow", 1},
  };
  for (const Row& row : rows) {
    port.calls.clear();
    MSG msg{v.m_hWnd, row.message, 0, 0, 0, {}};
    EXPECT_FALSE(v.PreTranslateMessage(&msg));
    EXPECT_EQ(port.calls, std::vector<std::string>{row.call});
    EXPECT_EQ(GetUserSettingInt(u"MainGrid", row.key, -1), row.stored);
  }
  // With a maximized page the main view restores it instead.
  PageHost mainView;
  ASSERT_TRUE(mainView.CreateEx(0, nullptr, u"main", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  port.mainViewWindow = mainView.m_hWnd;
  port.maximized = &v;
  port.calls.clear();
  MSG msg{v.m_hWnd, 0x798, 0, 0, 0, {}};
  EXPECT_FALSE(v.PreTranslateMessage(&msg));
  PumpMessages();
  EXPECT_TRUE(port.calls.empty());
  EXPECT_EQ(mainView.requests, std::vector<int>{2});
  mainView.DestroyWindow();
}

TEST_F(KLineViewTest, EscReachesTheFocusChartAndIsSwallowedSoThePageIsNotLeftTwice) {
  SpyKLineView& v = OpenOnGold();
  v.SwitchChartMode(1);
  // The focus is set explicitly, and requests from opening are dropped below, so one found later
  // can come only from Esc.
  v.GetScreen()->SetDefaultFocus(v.GetFenShiWnd());
  PumpMessages();
  host.requests.clear();
  log.clear();
  MSG esc{v.GetScreen()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  EXPECT_TRUE(v.PreTranslateMessage(&esc));
  PumpMessages();
  EXPECT_EQ(log, std::vector<std::string>{"intraday.OnKeyDown(27)"});
  EXPECT_TRUE(host.requests.empty());
  // Other keys pass the view's pre-translation untouched and reach the focus chart once, through
  // the copy the application's key filter posts to the active page window.
  log.clear();
  MSG down{v.GetScreen()->m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
  EXPECT_FALSE(v.PreTranslateMessage(&down));
  EXPECT_TRUE(log.empty());
  v.SendMessage(WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(log, std::vector<std::string>{"intraday.OnKeyDown(40)"});
}

TEST_F(KLineViewTest, TheLineManagersTipHearsTheScreensMouseOnlyForTheShownChartFamily) {
  SpyKLineView& v = OpenOnGold();
  CToolTipCtrl klineTip, otherTip;
  for (CToolTipCtrl* tip : {&klineTip, &otherTip}) {
    ASSERT_TRUE(tip->Create(v.GetScreen(), TTS_ALWAYSTIP));
    // Each tip has one tool over the whole screen and a delay of 100 ms, so once the pointer has
    // stood at (50, 50) for 200 ms, a tip that heard the mouse must be visible.
    const RECT whole{0, 0, 600, 400};
    tip->AddTool(v.GetScreen(), u"线", &whole, 7);
    tip->Activate(TRUE);
    tip->SetDelayTime(100);
  }
  for (int i = 0; i < 5; ++i) {
    v.m_klineManagers[i]->m_pToolTip = &klineTip;
    v.m_fenShiManagers[i]->m_pToolTip = &otherTip;
    v.m_tickManagers[i]->m_pToolTip = &otherTip;
  }
  MSG move{v.GetScreen()->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50), 0, {}};
  v.PreTranslateMessage(&move);
  vclock::Advance(200);
  PumpMessages();
  EXPECT_TRUE(::IsWindowVisible(klineTip.m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(otherTip.m_hWnd));
  klineTip.DestroyWindow();
  otherTip.DestroyWindow();
}

// ---------------------------------------------------------------- refresh

TEST_F(KLineViewTest, TheRefreshRunsAtMostEveryFiveSecondsAndClearsTheShownData) {
  struct Row {
    int mode;
    int period;
    std::vector<std::string> port;
    std::vector<std::string> calls;
  };
  const std::string g = S(kKLineViewGold);
  // What is cleared depends on the mode: K-line data by product and period in mode 0, the uptrend
  // data in mode 1, nothing in the port in mode 2. In mode 4 no chart is called either, yet the
  // refresh counts as done. The last argument for the K-line data goes with the period: 0 for 5, 5
  // for 15, 8 for 16 and 2 for 17.
  const Row rows[] = {
      {0, 5, {"ClearKLine(" + g + ",5,0)"}, {"kline.ResetAnchor", "kline.SetActive(1)"}},
      {0, 16, {"ClearKLine(" + g + ",16,8)"}, {"kline.ResetAnchor", "kline.SetActive(1)"}},
      {0, 17, {"ClearKLine(" + g + ",17,2)"}, {"kline.ResetAnchor", "kline.SetActive(1)"}},
      {0, 15, {"ClearKLine(" + g + ",15,5)"}, {"kline.ResetAnchor", "kline.SetActive(1)"}},
      {1, 5, {"ClearUptrend(" + g + ")"}, {"intraday.SetActive(1)"}},
      {2, 5, {}, {"tick.SetActive(1)"}},
      {4, 5, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mode) + "/" + std::to_string(row.period));
    view.reset();
    SpyKLineView& v = OpenOnGold();
    v.GetKLineWnd()->m_nPeriod = row.period;
    v.SwitchChartMode(row.mode);
    log.clear();
    // The time is counted from opening: 4999 ms is too early, 5000 ms is due. The count then
    // starts again, so a further 4999 ms is refused as well.
    vclock::Advance(4999);
    EXPECT_FALSE(v.OnPeriodicQuery());
    EXPECT_TRUE(log.empty());
    vclock::Advance(1);
    EXPECT_TRUE(v.OnPeriodicQuery());
    EXPECT_EQ(port.calls, row.port);
    EXPECT_EQ(Only({"kline.ResetAnchor", "kline.SetActive", "intraday.SetActive", "tick.SetActive"}), row.calls);
    log.clear();
    port.calls.clear();
    vclock::Advance(4999);
    EXPECT_FALSE(v.OnPeriodicQuery());
    EXPECT_TRUE(port.calls.empty() && log.empty());
  }
}

TEST_F(KLineViewTest, TheRefreshThrottleCountsAcrossTheTickCounterWrap) {
  // The counter starts 4096 ms below the 32-bit wrap. After 4000 ms it is still 96 below it and
  // the refresh is not due; after 5000 ms it is 904 past it, and the elapsed time must still come
  // out as 5000.
  vclock::SetTestClock(1709600822045LL, 0xFFFFF000ull);
  SpyKLineView& v = OpenOnGold();
  vclock::Advance(4000);  // past the 32-bit wrap
  EXPECT_FALSE(v.OnPeriodicQuery());
  vclock::Advance(1000);
  EXPECT_TRUE(v.OnPeriodicQuery());
}

TEST_F(KLineViewTest, ARefreshWithoutAProductShowsTheFirstQueryProduct) {
  SpyKLineView& v = Open();
  PumpMessages();
  // A view without a product has nothing to refresh, so the due refresh shows the port's first
  // query product instead and enters mode 0 from no mode.
  vclock::Advance(5000);
  EXPECT_TRUE(v.OnPeriodicQuery());
  EXPECT_EQ(v.m_nProductId, 3223601);
  EXPECT_EQ(v.m_nDisplayMode, 0);
}

// ---------------------------------------------------------------- panes, indicators, messages

TEST_F(KLineViewTest, PaneCountsAndIndicatorsByNameFollowTheMode) {
  SpyKLineView& v = OpenOnGold();
  CFormularContent& custom = store.AddFormula(u"MYIND");
  custom.periodEnabled[0] = 1;  // usable on the tick and intraday charts
  CFormularContent& dayOnly = store.AddFormula(u"DAYIND");
  // With entry 10 alone enabled, the K-line chart still takes DAYIND by name, while the intraday
  // chart, which needs entry 0, refuses it.
  for (auto& e : dayOnly.periodEnabled) e = 0;
  dayOnly.periodEnabled[10] = 1;
  v.GetFenShiWnd()->SetPaneCount(3);
  v.GetTickWnd()->SetPaneCount(4);
  struct Row {
    int mode;
    const char16_t* name;
    int panes;
    std::vector<std::string> calls;
  };
  // ROC was not added to the store, yet the tick chart accepts it, as a listed name is enough;
  // NONE is in neither place and changes nothing. In mode 4 there are no panes, and a name that
  // works elsewhere is ignored.
  const Row rows[] = {
      {0, u"DAYIND", 2, {"kline.SelectIndicator(DAYIND)", "strip.Rebuild"}},
      {1, u"KDJ", 3, {"intraday.SetSubChartIndicator(KDJ)", "strip.Rebuild"}},
      {1, u"MYIND", 3, {"intraday.SetSubChartIndicator(MYIND)", "strip.Rebuild"}},
      {1, u"DAYIND", 3, {}},
      {2, u"ROC", 4, {"tick.SetSubChartIndicator(ROC)", "strip.Rebuild"}},
      {2, u"NONE", 4, {}},
      {4, u"KDJ", 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    v.SwitchChartMode(row.mode);
    log.clear();
    EXPECT_EQ(v.GetVisiblePaneCount(), row.panes);
    v.SelectIndicatorByName(row.name);
    EXPECT_EQ(log, row.calls);
  }
}

TEST_F(KLineViewTest, TheViewsOwnMessagesShowTextSetColoursAndReachTheManagers) {
  SpyKLineView& v = OpenOnGold();
  std::vector<std::string> shown;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    shown.push_back(text.ToUtf8());
    return 1;
  });
  // The text is a CString from the heap whose address travels in wParam. The test does not delete
  // it, so it is given up to the receiver.
  v.SendMessage(0x5F4, WPARAM(new CString(u"线条已保存")), 0);
  EXPECT_EQ(shown, std::vector<std::string>{"线条已保存"});
  struct Row {
    int mode;
    WPARAM pane;
    std::vector<std::string> calls;
  };
  // wParam is the pane index among the five managers of the family on show: 4 is the last, 7 is
  // out of range and reaches none, and in mode 4 no manager is called.
  for (const Row& row : {Row{0, 3, {"klineMgr3.BeginTextEntry"}}, Row{1, 0, {"intradayMgr0.BeginTextEntry"}},
                         Row{2, 4, {"tickMgr4.BeginTextEntry"}}, Row{2, 7, {}}, Row{4, 1, {}}}) {
    v.SwitchChartMode(row.mode);
    log.clear();
    v.SendMessage(0x5F5, row.pane, 0);
    EXPECT_EQ(log, row.calls) << row.mode;
  }
  // The colour goes to the fifteen managers of the three families, not just to those on show; the
  // view is still in mode 4 here.
  v.SendMessage(0x5F7, 0, LPARAM(0x123456));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v.m_klineManagers[i]->m_clrDraw, 0x123456u);
    EXPECT_EQ(v.m_fenShiManagers[i]->m_clrDraw, 0x123456u);
    EXPECT_EQ(v.m_tickManagers[i]->m_clrDraw, 0x123456u);
  }
  EXPECT_EQ(v.SendMessage(0x659, 726, 0), 0);
}

// ---------------------------------------------------------------- drawing tools

TEST_F(KLineViewTest, DrawingCommandsStoreTheToolOfTheFamilyOnShow) {
  SpyKLineView& v = OpenOnGold();
  struct Row {
    UINT command;
    int tool;
  };
  // Command 719 is missing because it toggles the snail calendar and picks no tool. The row for
  // 697 stores 34, which is also the value after a reset, so it shows only that no other tool is
  // stored.
  const Row rows[] = {{697, 34}, {698, -1}, {699, 24}, {700, 0},  {701, 4},  {702, 1},  {703, 2},  {704, 21},
                      {705, 3},  {706, 25}, {707, 26}, {708, 27}, {709, 5},  {710, 7},  {711, 8},  {712, 10},
                      {713, 28}, {714, 14}, {715, 15}, {716, 11}, {717, 12}, {718, 22}, {720, 19}, {721, 29},
                      {722, 30}, {723, 20}, {724, 31}, {725, 32}, {726, 33}};
  for (int mode : {0, 1, 2}) {
    v.SwitchChartMode(mode);
    for (const Row& row : rows) {
      ResetKLineWndShared();
      v.SendMessage(WM_COMMAND, row.command, 0);
      for (int family = 0; family < 3; ++family)
        EXPECT_EQ(GetKLineWndShared().currentTool[family], family == mode ? row.tool : 34)
            << "mode " << mode << " command " << row.command << " family " << family;
    }
  }
  // The full tick list has no drawn lines: nothing is stored.
  ResetKLineWndShared();
  v.SwitchChartMode(4);
  v.SendMessage(WM_COMMAND, 711, 0);
  EXPECT_EQ(GetKLineWndShared().currentTool[0], 34);
  EXPECT_EQ(GetKLineWndShared().currentTool[1], 34);
  EXPECT_EQ(GetKLineWndShared().currentTool[2], 34);
}

TEST_F(KLineViewTest, DeleteAndPropertiesAndTheSnailCalendarReachThePanesOfTheFamilyOnShow) {
  SpyKLineView& v = OpenOnGold();
  GetKLineWndShared().selectedLinePane[0] = 3;
  GetKLineWndShared().selectedLinePane[1] = 1;
  GetKLineWndShared().selectedLinePane[2] = 0;
  struct Row {
    int mode;
    UINT command;
    std::vector<std::string> calls;
  };
  // Deleting, of the selected line or of all lines, goes to the five K-line managers but to just
  // the first two of the intraday and tick charts. Properties go to the one selected pane. The
  // snail calendar answers on the K-line chart alone, in pane 0.
  const Row rows[] = {
      {0, 719, {"klineMgr0.ToggleSnailCalendar"}},
      {1, 719, {}},
      {2, 719, {}},
      {0, 727,
       {"klineMgr0.DeleteSelectedLine", "klineMgr1.DeleteSelectedLine", "klineMgr2.DeleteSelectedLine",
        "klineMgr3.DeleteSelectedLine", "klineMgr4.DeleteSelectedLine"}},
      {1, 727, {"intradayMgr0.DeleteSelectedLine", "intradayMgr1.DeleteSelectedLine"}},
      {2, 727, {"tickMgr0.DeleteSelectedLine", "tickMgr1.DeleteSelectedLine"}},
      {0, 729,
       {"klineMgr0.DeleteAllLines", "klineMgr1.DeleteAllLines", "klineMgr2.DeleteAllLines",
        "klineMgr3.DeleteAllLines", "klineMgr4.DeleteAllLines"}},
      {1, 729, {"intradayMgr0.DeleteAllLines", "intradayMgr1.DeleteAllLines"}},
      {2, 729, {"tickMgr0.DeleteAllLines", "tickMgr1.DeleteAllLines"}},
      {0, 728, {"klineMgr3.EditLineProperties"}},
      {1, 728, {"intradayMgr1.EditLineProperties"}},
      {2, 728, {"tickMgr0.EditLineProperties"}},
      {4, 727, {}},
      {4, 728, {}},
      {4, 729, {}},
  };
  for (const Row& row : rows) {
    v.SwitchChartMode(row.mode);
    log.clear();
    v.SendMessage(WM_COMMAND, row.command, 0);
    std::vector<std::string> managerCalls;
    for (const std::string& call : log)
      if (call.find("Mgr") != std::string::npos) managerCalls.push_back(call);
    EXPECT_EQ(managerCalls, row.calls) << "mode " << row.mode << " command " << row.command;
  }
}

TEST_F(KLineViewTest, ThePaletteIsPlacedBesideTheProductBoxOnceAndHidesWithTheView) {
  SpyKLineView& v = OpenOnGold();
  ASSERT_NE(v.m_palette.m_hWnd, nullptr);
  RECT box{};
  v.GetTitleWnd()->GetProductBoxScreenRect(&box);
  v.SendMessage(WM_COMMAND, CKLineView::kDrawingPaletteCommand, 0);
  ASSERT_TRUE(v.m_palette.IsWindowVisible());
  CRect placed;
  v.m_palette.GetWindowRect(&placed);
  // Beside the product box, just below the title strip: it covers none of the strip's lists.
  RECT strip{};
  v.m_screen.GetNodeRect(&strip, v.m_screen.FindNode(v.GetTitleWnd()));
  POINT stripBottom{strip.left, strip.bottom};
  v.m_screen.ClientToScreen(&stripBottom);
  // Makes sure that the strip's bottom and the box's top differ, or the check on placed.top could
  // not tell the two apart.
  ASSERT_GT(stripBottom.y, box.top);
  EXPECT_EQ(placed.left, box.right);
  EXPECT_EQ(placed.top, stripBottom.y);
  // The user moves it and closes it; the title bar's button shows it where it was left.
  v.m_palette.SetWindowPos(nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  v.m_palette.ShowWindow(SW_HIDE);
  // This second command shows the palette too, but does not place it again: (40, 50) must survive.
  v.SendMessage(WM_COMMAND, CKLineView::kDrawingPaletteForward, 0);
  EXPECT_TRUE(v.m_palette.IsWindowVisible());
  v.m_palette.GetWindowRect(&placed);
  EXPECT_EQ(placed.left, 40);
  EXPECT_EQ(placed.top, 50);
  // A page switch hides the view and the palette; showing the view again leaves the palette hidden.
  v.ShowWindow(SW_HIDE);
  EXPECT_FALSE(v.m_palette.IsWindowVisible());
  v.ShowWindow(SW_SHOW);
  EXPECT_FALSE(v.m_palette.IsWindowVisible());
  // Nothing in the full tick list.
  v.SwitchChartMode(4);
  v.SendMessage(WM_COMMAND, CKLineView::kDrawingPaletteCommand, 0);
  EXPECT_FALSE(v.m_palette.IsWindowVisible());
}

// ---------------------------------------------------------------- teardown

TEST_F(KLineViewTest, TeardownDropsTheWatchRecordsTheProductAndLeavesTheLinkage) {
  SpyKLineView& v = OpenOnGold();
  // Period 6 is not the 5 a view opens with, so finding 6 afterwards shows that the chart's
  // current period was recorded.
  v.GetKLineWnd()->SetPeriod(6, FALSE);
  v.m_bLinkage = TRUE;
  port.linked = {&v};
  SetActiveBusinessWnd(&v);
  port.calls.clear();
  // v refers to the view destroyed here and must not be used below; the checks read the port and
  // the shared state instead.
  view.reset();
  EXPECT_EQ(port.calls, (std::vector<std::string>{"LeaveLinkage", "Remove(" + S(kKLineViewGold) + ")", "Subscribe(1)"}));
  EXPECT_TRUE(port.linked.empty());
  EXPECT_EQ(GetActiveBusinessWnd(), nullptr);
  EXPECT_EQ(GetKLineWndShared().lastClosedProduct, kKLineViewGold);
  EXPECT_EQ(GetKLineWndShared().lastClosedPeriod, 6);
}

}  // namespace
