// The K-line window's mouse and keys in a chart view over a fake store of 5,000 day bars: events
// go through the screen's window procedure (mouse) and the view (keys); posts, pointer moves,
// drawn-line managers and order lines are recorded.
#include <gtest/gtest.h>

#include "KLineViewKit.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Keyboard.h"

using namespace viewkit;

namespace {

constexpr int kKLineInputGold = 0x313031;
constexpr int kSilver = 0x323031;
constexpr int kType = 0x080301;

class CountingKLineWnd : public CKLineWnd {
 public:
  void Draw(int layer, CDC* dc) override {
    if (layer >= -1 && layer <= 2) ++draws[layer + 1];
    CKLineWnd::Draw(layer, dc);
  }
  int draws[4] = {};  // layers -1, 0, 1, 2
};

class RecordingManager : public CKlineDrawLineMgr {
 public:
  explicit RecordingManager(CallLog* log) : log(log) {}
  BOOL OnLButtonDown(int, int) override {
    log->push_back("mgr" + S(m_nPane) + ".LDown");
    return acceptPress;
  }
  BOOL OnRButtonUp(int, int) override {
    log->push_back("mgr" + S(m_nPane) + ".RUp");
    return acceptPress;
  }
  BOOL DeleteOnKey() override {
    log->push_back("mgr" + S(m_nPane) + ".DeleteOnKey");
    return FALSE;
  }
  CallLog* log;
  BOOL acceptPress = FALSE;
};

class RecordingOrderLines : public CKLineOrderLines {
 public:
  explicit RecordingOrderLines(CallLog* log) : log(log) {}
  BOOL OnLButtonDown(int, int) override {
    log->push_back("orders.LDown");
    return accept;
  }
  BOOL OnRButtonUp(int, int) override {
    log->push_back("orders.RUp");
    return accept;
  }
  CallLog* log;
  BOOL accept = FALSE;
};

class InputView : public CKLineView {
 public:
  explicit InputView(CallLog* log) {
    m_pKLineWnd = std::make_unique<CountingKLineWnd>();
    m_pOrderLines = std::make_unique<RecordingOrderLines>(log);
    for (auto& m : m_klineManagerStore) m = std::make_unique<RecordingManager>(log);
  }
  void ShowContextMenu() override { ++menus; }
  CountingKLineWnd& K() { return static_cast<CountingKLineWnd&>(*m_pKLineWnd); }
  RecordingManager& Manager(int pane) { return static_cast<RecordingManager&>(*m_klineManagerStore[pane]); }
  RecordingOrderLines& Orders() { return static_cast<RecordingOrderLines&>(*m_pOrderLines); }
  int menus = 0;
};

class KLineInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApp();
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1709600822045LL, 100000);
    CCursorService::Instance().Reset();
    CKeyboardState::Instance().Reset();
    ResetKLineWndShared();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    store.AddProduct(kKLineInputGold, 2);
    store.AddProduct(kSilver, 3);
    store.AddFormula(u"MACD");
    store.AddFormula(u"MA", true);
    store.AddBars(kKLineInputGold, 5000, 100, 0.01f);
    store.AddBars(kSilver, 300, 20, 0.01f);
    port.categories = {{kType, {kKLineInputGold, kSilver}}};
    port.trading = {kKLineInputGold, kSilver};
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 700, nullptr, 0));
    view = std::make_unique<InputView>(&log);
    ASSERT_TRUE(view->Create(nullptr, u"", 0x56010000, CRect(0, 0, 802, 602), &host, 100));
    PumpMessages();
    view->SetProduct(kKLineInputGold, kType, 0, FALSE);
    PumpMessages();
    log.clear();
  }
  void TearDown() override {
    view.reset();
    host.DestroyWindow();
    PumpMessages();
    CKeyboardState::Instance().Reset();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
    vclock::UseRealClock();
  }
  CKLineWnd& K() { return view->K(); }
  CVirtualScreen& Screen() { return *view->GetScreen(); }
  // The K-line window's origin on the screen (under the title bar).
  POINT Origin() {
    RECT r{};
    Screen().GetChildRect(&r, &K());
    return POINT{r.left, r.top};
  }
  // A mouse message at window coordinates, through the screen's window procedure.
  void Mouse(UINT msg, int x, int y) {
    const POINT o = Origin();
    Screen().SendMessage(msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(WORD(x + o.x), WORD(y + o.y)));
  }
  // A double click as the system delivers it: press, release, double click, release.
  void DoubleClick(int x, int y) {
    Mouse(WM_LBUTTONDOWN, x, y);
    Mouse(WM_LBUTTONUP, x, y);
    Mouse(WM_LBUTTONDBLCLK, x, y);
    Mouse(WM_LBUTTONUP, x, y);
  }
  // A key as the user presses it: through the view's pre-translation and the application's key path.
  void Key(UINT vk) {
    // The screen gets the key, and the view the copy the application's key filter posts to the
    // active page window.
    MSG msg{Screen().m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    if (view->PreTranslateMessage(&msg)) return;
    Screen().SendMessage(WM_KEYDOWN, vk, 0);
    view->SendMessage(WM_KEYDOWN, vk, 1);
  }
  // The commands the view has waiting (taken from the queue).
  std::vector<UINT> PostedCommands() {
    std::vector<UINT> out;
    for (MSG m; CMessageQueue::Instance().Peek(&m, view->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE);)
      out.push_back(UINT(LOWORD(m.wParam)));
    return out;
  }
  int Centre(int shown) { return K().IndexToX(K().m_kline.windowStart + shown) + K().m_nBarWidth / 2; }
  std::uint32_t FirstTime() { return K().Bar(K().m_kline.windowStart).time; }
  int Last() { return K().BarCount() - 1; }

  TempHome home;
  FakeKLineStore store;
  FakeViewPort port;
  PageHost host;
  CallLog log;
  std::unique_ptr<InputView> view;
};

// ---------------------------------------------------------------- the time strip

TEST_F(KLineInputTest, DraggingTheTimeStripScrollsBarByBarAndGrowsTheBlankSlots) {
  CKLineWnd& w = K();
  ASSERT_EQ(w.BarCount(), w.GetBarCapacity() - 20);
  const int step = w.m_nBarWidth + w.m_nBarGap, y = w.m_nTimeStripTop + 5;
  EXPECT_TRUE(w.OnSetCursor(300, y));
  EXPECT_FALSE(w.OnSetCursor(300, y - 20));
  const std::uint32_t start = FirstTime();
  const std::size_t reads = store.reads.size();
  Mouse(WM_LBUTTONDOWN, 300, y);
  ASSERT_TRUE(w.m_bTimeDrag);
  EXPECT_TRUE(w.OnSetCursor(100, 100));  // the left-right cursor all through the drag
  Mouse(WM_MOUSEMOVE, 300 + step - 1, y);  // less than a step: nothing
  EXPECT_EQ(FirstTime(), start);
  EXPECT_EQ(store.reads.size(), reads);
  Mouse(WM_MOUSEMOVE, 300 + 3 * step, y);  // three steps right: three bars into the past
  EXPECT_EQ(FirstTime(), start - 3 * 86400);
  EXPECT_EQ(w.m_nRightBlankBars, 17);
  // More than a screen (no blank slots left after the first 17): a page to the left.
  Mouse(WM_MOUSEMOVE, 300 + 20 * step, y);
  ASSERT_EQ(w.m_nRightBlankBars, 0);
  const std::uint32_t beforePage = FirstTime();
  const int shown = w.BarCount();
  Mouse(WM_MOUSEMOVE, 300 + 20 * step + (shown + 1) * step, y);
  EXPECT_LT(FirstTime(), beforePage);
  Mouse(WM_LBUTTONUP, 300, y);
  EXPECT_FALSE(w.m_bTimeDrag);

  // Back at the newest bar, a drag to the left grows the blank slots up to capacity - 1 and loads nothing.
  w.ResetAnchor();
  w.SetRightBlankBars(20);
  w.LoadKLines(0, FALSE, FALSE, TRUE);
  ASSERT_TRUE(w.m_kline.atNewest);
  Mouse(WM_LBUTTONDOWN, 500, y);
  const std::size_t readsBefore = store.reads.size();
  Mouse(WM_MOUSEMOVE, 500 - 200 * step, y);
  EXPECT_EQ(w.m_nRightBlankBars, w.GetBarCapacity() - 1);
  EXPECT_EQ(store.reads.size(), readsBefore);
  Mouse(WM_LBUTTONUP, -1, -1);  // released outside the window
  EXPECT_FALSE(w.m_bTimeDrag);
}

TEST_F(KLineInputTest, AStalledDragAtTheOldestBarLoadsOnlyOnce) {
  CKLineWnd& w = K();
  store.bars[kKLineInputGold].resize(100);  // few bars: the oldest is soon reached
  w.ResetAnchor();
  w.LoadKLines(0, FALSE, FALSE, TRUE);
  w.SetRightBlankBars(0);
  const int step = w.m_nBarWidth + w.m_nBarGap, y = w.m_nTimeStripTop + 5;
  Mouse(WM_LBUTTONDOWN, 100, y);
  Mouse(WM_MOUSEMOVE, 100 + 2 * step, y);
  const std::size_t reads = store.reads.size();
  const std::uint32_t first = FirstTime();
  ASSERT_EQ(first, store.bars[kKLineInputGold].front().time);  // stalled at the oldest bar
  Mouse(WM_MOUSEMOVE, 100 + 4 * step, y);
  Mouse(WM_MOUSEMOVE, 100 + 6 * step, y);
  EXPECT_EQ(store.reads.size(), reads);
  Mouse(WM_LBUTTONUP, 100, y);
}

// ---------------------------------------------------------------- keys

TEST_F(KLineInputTest, KeysZoomPageStepTheCursorAndReachTheView) {
  CKLineWnd& w = K();
  Key(VK_UP);
  EXPECT_EQ(w.m_nBarWidth, 7);
  Key(VK_DOWN);
  EXPECT_EQ(w.m_nBarWidth, 5);
  // Ctrl+Left and Ctrl+Right page.
  const std::uint32_t start = FirstTime();
  CKeyboardState::Instance().SetDown(VK_CONTROL, true);
  Key(VK_LEFT);
  EXPECT_LT(FirstTime(), start);
  Key(VK_RIGHT);
  CKeyboardState::Instance().SetDown(VK_CONTROL, false);
  EXPECT_FALSE(w.m_bCrossCursor);

  // Left with the cursor hidden: shown on the last shown bar, and the pointer follows.
  w.ResetAnchor();
  w.LoadKLines(0, FALSE, FALSE, TRUE);
  Key(VK_LEFT);
  ASSERT_TRUE(w.m_bCrossCursor);
  EXPECT_EQ(w.m_nMouseX, Centre(Last()));
  POINT expected{};
  Screen().ChildToHost(&expected, &w, w.m_nMouseX, w.m_nMouseY);
  ::ClientToScreen(Screen().m_hWnd, &expected);
  ASSERT_FALSE(CCursorService::Instance().Moves().empty());
  EXPECT_EQ(CCursorService::Instance().Moves().back().x, expected.x);
  EXPECT_EQ(CCursorService::Instance().Moves().back().y, expected.y);
  Key(VK_LEFT);
  EXPECT_EQ(w.m_nMouseX, Centre(Last() - 1));
  // Right on the last shown bar at the newest data does nothing.
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  const std::size_t reads = store.reads.size();
  const int x = w.m_nMouseX;
  Key(VK_RIGHT);
  EXPECT_EQ(w.m_nMouseX, x);
  EXPECT_EQ(store.reads.size(), reads);
  // Left on the first shown bar scrolls one bar and stays there.
  for (int i = 0; i < Last() + 1; ++i) Key(VK_LEFT);
  ASSERT_EQ(w.m_nMouseX, Centre(0));
  const std::uint32_t first = FirstTime();
  Key(VK_LEFT);
  EXPECT_EQ(FirstTime(), first - 86400);
  EXPECT_EQ(w.m_nMouseX, Centre(0));
  // Right with the cursor hidden starts on the first shown bar.
  Key(VK_ESCAPE);
  ASSERT_FALSE(w.m_bCrossCursor);
  Key(VK_RIGHT);
  EXPECT_EQ(w.m_nMouseX, Centre(0));

  // Enter, PageDown and PageUp reach the view.
  Key(VK_RETURN);
  EXPECT_EQ(view->m_nDisplayMode, 1);
  view->SwitchChartMode(0);
  Key(VK_NEXT);
  EXPECT_EQ(view->m_nProductId, kSilver);
  Key(VK_PRIOR);
  EXPECT_EQ(view->m_nProductId, kKLineInputGold);
}

TEST_F(KLineInputTest, EscHidesTheCursorThenGoesBackThenLeavesThePageOnce) {
  CKLineWnd& w = K();
  view->SwitchChartMode(1);
  view->SwitchChartMode(0);
  ASSERT_EQ(view->m_nPrevMode, 1);
  Screen().SetDefaultFocus(&w);
  w.OnLButtonDblClk(10, 10);
  ASSERT_TRUE(w.m_bCrossCursor);
  const __int64 before = GetKLineWndShared().snailCalendarBase;
  vclock::Advance(2000);
  Key(VK_ESCAPE);
  EXPECT_FALSE(w.m_bCrossCursor);
  EXPECT_EQ(view->m_nDisplayMode, 0);
  EXPECT_GT(GetKLineWndShared().snailCalendarBase, before);  // the remembered time is written anew
  Key(VK_ESCAPE);
  EXPECT_EQ(view->m_nDisplayMode, 1);
  EXPECT_EQ(view->m_nPrevMode, -1);
  // The intraday chart has the focus now; the K-line chart's own Esc with nothing to go back to:
  view->SwitchChartMode(0);
  view->m_nPrevMode = -1;
  PumpMessages();
  host.requests.clear();
  w.OnKeyDown(VK_ESCAPE);
  PumpMessages();
  EXPECT_EQ(host.requests, std::vector<int>{11});
}

// ---------------------------------------------------------------- clicks

TEST_F(KLineInputTest, TitleClicksToggleLinesOrOpenParametersAndOtherPressesStartABand) {
  CKLineWnd& w = K();
  w.RecalcAllIndicators();
  w.LayoutSubPaneTitle(w.m_subSets[0].get(), 1, FALSE);
  std::vector<TitleButton>& buttons = w.m_panes[1]->titleButtons;
  ASSERT_GE(buttons.size(), 2u);
  // The check box: the line goes and its entry reads "---".
  const RECT box = buttons[1].rect;
  Mouse(WM_LBUTTONDOWN, box.left + 5, box.top + 5);
  Mouse(WM_LBUTTONUP, box.left + 5, box.top + 5);
  EXPECT_EQ(buttons[1].lineShown, 0);
  std::vector<std::u16string> texts;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c.text); });
  Screen().InvalidateChild(0, &w, nullptr);
  UpdateWindow(Screen().m_hWnd);
  SetDrawTextHook(nullptr);
  EXPECT_NE(std::find(texts.begin(), texts.end(), u":---"), texts.end());
  // The header: MACD selected, its parameters asked for.
  PostedCommands();
  const RECT header = buttons[0].rect;
  Mouse(WM_LBUTTONDOWN, header.left + 3, header.top + 3);
  Mouse(WM_LBUTTONUP, header.left + 3, header.top + 3);
  EXPECT_EQ(w.m_pSelectedSet, w.m_subSets[0].get());
  EXPECT_EQ(PostedCommands(), std::vector<UINT>{33416});
  // Every press went to the shown panes' managers, then to the order lines.
  log.clear();
  Mouse(WM_LBUTTONDOWN, 300, 100);
  EXPECT_EQ(log, (std::vector<std::string>{"mgr0.LDown", "mgr1.LDown", "orders.LDown"}));
  EXPECT_TRUE(w.m_bBandSelecting);
  Mouse(WM_MOUSEMOVE, 340, 140);
  EXPECT_EQ(w.m_ptBandCurrent.x, 340);
  Mouse(WM_LBUTTONUP, -1, -1);
  EXPECT_FALSE(w.m_bBandSelecting);
  // A manager or the order lines taking the press: no band.
  struct Row {
    BOOL manager, orders;
  };
  for (const Row& row : {Row{TRUE, FALSE}, Row{FALSE, TRUE}}) {
    view->Manager(1).acceptPress = row.manager;
    view->Orders().accept = row.orders;
    Mouse(WM_LBUTTONDOWN, 300, 100);
    EXPECT_FALSE(w.m_bBandSelecting) << row.manager;
    Mouse(WM_LBUTTONUP, 300, 100);
  }
}

TEST_F(KLineInputTest, ADoubleClickTogglesTheCursorAndOnALineSelectsIt) {
  CKLineWnd& w = K();
  w.RecalcAllIndicators();
  KLinePane& sub = *w.m_panes[1];
  const int i = w.m_kline.windowStart + 10;
  const int x = w.IndexToX(i) + w.m_nBarWidth / 2;
  const int y = RoundNearIntK(float(w.AxisToY(float(w.m_subSets[0]->lines[0].values[i]), 1)));
  ASSERT_GT(y, w.GetPaneTop(1));
  ASSERT_LT(y, w.GetPaneTop(1) + sub.height);
  PostedCommands();
  Mouse(WM_MOUSEMOVE, x, y);
  DoubleClick(x, y);
  EXPECT_TRUE(w.m_bCrossCursor);
  EXPECT_EQ(w.m_pSelectedSet, w.m_subSets[0].get());
  EXPECT_EQ(w.m_nCurrentSubPane, 1);
  EXPECT_EQ(PostedCommands(), std::vector<UINT>{33416});
  // Elsewhere: the cursor goes, nothing is selected, nothing asked.
  Mouse(WM_MOUSEMOVE, x, w.GetPaneTop(1) - 60);
  PostedCommands();
  DoubleClick(x, w.GetPaneTop(1) - 60);
  EXPECT_FALSE(w.m_bCrossCursor);
  EXPECT_EQ(w.m_pSelectedSet, nullptr);
  EXPECT_TRUE(PostedCommands().empty());
}

TEST_F(KLineInputTest, TheRightButtonSelectsAndOpensTheMenuOnlyWhenNobodyTookIt) {
  struct Row {
    BOOL manager, orders;
    int menus;
  };
  for (const Row& row : {Row{FALSE, FALSE, 1}, Row{TRUE, FALSE, 0}, Row{FALSE, TRUE, 0}}) {
    view->menus = 0;
    view->Manager(0).acceptPress = row.manager;
    view->Orders().accept = row.orders;
    Mouse(WM_MOUSEMOVE, 300 + row.menus, 100);  // a right press counts once the pointer was seen
    Mouse(WM_RBUTTONDOWN, 300, 100);
    Mouse(WM_RBUTTONUP, 300, 100);
    EXPECT_EQ(view->menus, row.menus) << row.manager << row.orders;
  }
}

TEST_F(KLineInputTest, DeleteRemovesAnOverlayTheDrawnLinesOrAsksToDeleteTheIndicator) {
  CKLineWnd& w = K();
  w.SetOverlay(kSilver);
  ASSERT_EQ(w.m_overlays.size(), 1u);
  w.m_pSelectedOverlay = w.m_overlays[0].get();
  PostedCommands();
  Key(VK_DELETE);
  EXPECT_TRUE(w.m_overlays.empty());
  EXPECT_EQ(w.m_nCoordinateType, 0);
  log.clear();
  Key(VK_DELETE);
  EXPECT_EQ(log, (std::vector<std::string>{"mgr0.DeleteOnKey", "mgr1.DeleteOnKey"}));
  EXPECT_TRUE(PostedCommands().empty());
  w.m_pSelectedSet = w.m_subSets[0].get();
  w.m_nSelectedPane = 1;
  log.clear();
  Key(VK_DELETE);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(PostedCommands(), std::vector<UINT>{33415});
}

// ---------------------------------------------------------------- splitters and repaints

TEST_F(KLineInputTest, DraggingASplitterMovesPixelsBetweenItsTwoPanesWithinTheLimits) {
  CKLineWnd& w = K();
  w.SetPaneCount(3);
  KLinePane& one = *w.m_panes[1];
  KLinePane& two = *w.m_panes[2];
  struct Row {
    int drag;
    int expectedMove;
  };
  for (const Row& row : {Row{40, 40}, Row{1000, -1}, Row{-400, -2}}) {
    const int h1 = one.height, h2 = two.height;
    const double w1 = one.weight, w2 = two.weight;
    const int y = two.splitterY;
    Mouse(WM_LBUTTONDOWN, 100, y);
    Mouse(WM_MOUSEMOVE, 100, y + row.drag);
    Mouse(WM_LBUTTONUP, 100, y + row.drag);
    if (row.expectedMove == 40) {
      EXPECT_EQ(one.height, h1 + 40);
      EXPECT_EQ(two.height, h2 - 40);
      EXPECT_DOUBLE_EQ(one.weight, w1 * (h1 + 40) / h1);
      EXPECT_DOUBLE_EQ(two.weight, w2 * (h2 - 40) / h2);
    } else if (row.expectedMove == -1) {
      EXPECT_EQ(two.height, 34);  // the lower pane keeps 34 pixels
    } else {
      EXPECT_EQ(one.height, 34);  // and so does the upper one
    }
    EXPECT_EQ(two.splitterY + 1, w.GetPaneTop(2));
  }
}

TEST_F(KLineInputTest, MouseMovesRepaintOnlyLayerTwoWithinTheCollectedRectangles) {
  CKLineWnd& w = K();
  w.m_bCrossCursor = TRUE;
  UpdateWindow(Screen().m_hWnd);
  const POINT o = Origin();
  std::vector<std::pair<int, RECT>> observed;
  Screen().SetInvalidationObserver([&](int layer, const RECT& r) { observed.push_back({layer, r}); });
  std::fill(std::begin(view->K().draws), std::end(view->K().draws), 0);
  bool allInside = true;
  for (int k = 0; k < 100; ++k) {
    const int x = 20 + 5 * k, y = 60 + (k % 40);
    std::vector<RECT> before;
    w.CollectCursorRects(before);
    w.CollectCursorLabelRects(before);
    w.CollectCursorBoxRect(before);
    w.CollectMainTitleRects(before);
    for (int pane = 1; pane < 5; ++pane) w.CopyTitleButtons(before, w.m_subSets[std::size_t(pane - 1)].get(), pane);
    observed.clear();
    Mouse(WM_MOUSEMOVE, x, y);
    std::vector<RECT> collected = before;
    w.CollectCursorRects(collected);
    w.CollectCursorLabelRects(collected);
    w.CollectCursorBoxRect(collected);
    w.CollectMainTitleRects(collected);
    for (int pane = 1; pane < 5; ++pane) w.CopyTitleButtons(collected, w.m_subSets[std::size_t(pane - 1)].get(), pane);
    for (const auto& [layer, r] : observed) {
      EXPECT_EQ(layer, 2);
      const bool inside = std::any_of(collected.begin(), collected.end(), [&, r = r](const RECT& c) {
        return r.left >= c.left + o.x && r.top >= c.top + o.y && r.right <= c.right + o.x && r.bottom <= c.bottom + o.y;
      });
      allInside = allInside && (inside || IsRectEmpty(&r));
    }
    UpdateWindow(Screen().m_hWnd);
  }
  EXPECT_TRUE(allInside);
  EXPECT_EQ(view->K().draws[1], 0);  // layer 0
  EXPECT_EQ(view->K().draws[2], 0);  // layer 1
  EXPECT_GE(view->K().draws[3], 100);
  Screen().SetInvalidationObserver(nullptr);
}

}  // namespace
