// The intraday chart's mouse and keys inside a K-line view over the real uptrend store: mouse
// messages through the screen's window procedure, keys through the view, with the view's calls,
// the posted commands and page requests, the pointer's moves and clip, and the screen's
// invalidations recorded.
#include <gtest/gtest.h>

#include "FenShiTestKit.h"
#include "HandRows.h"
#include "chartview/KLineView.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Keyboard.h"

namespace {

// A page window that keeps the page requests (0x464) its chart views post.
class RequestHost : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == 0x464) requests.push_back(int(wParam));
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<int> requests;
};

// A K-line view whose intraday managers record and whose own calls from the chart are logged.
class IntradayView : public CKLineView {
 public:
  IntradayView() {
    for (auto& m : m_fenShiManagerStore) m = std::make_unique<RecordingFenShiMgr>();
  }
  void ToggleChartMode() override { calls.push_back("ToggleChartMode"); }
  void StepProduct(BOOL forward) override { calls.push_back(forward ? "StepProduct(1)" : "StepProduct(0)"); }
  void ShowContextMenu() override { calls.push_back("ShowContextMenu"); }
  RecordingFenShiMgr& Manager(int pane) { return static_cast<RecordingFenShiMgr&>(*m_fenShiManagerStore[pane]); }
  std::vector<std::string> calls;
};

class FenShiInputTest : public FenShiTest {
 protected:
  void SetUp() override {
    FenShiTest::SetUp();
    CCursorService::Instance().Reset();
    CKeyboardState::Instance().Reset();
    ResetKLineWndShared();
    UseTestServices();
    AddFormula(u"MAIN", u"M:C;", true, true);
    AddFormula(u"SUB", u"S:C;");
    SaveDay(kDay - 86400, 2340, {Minute(kDay - 86400, 1, 2341)});
    SaveDay(kDay, 2350, {Minute(kDay, 1, 2351, 2), Minute(kDay, 2, 2353, 3), Minute(kDay, 3, 2349, 4)});
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, kWidth + 40, 700, nullptr, 0));
    view = std::make_unique<IntradayView>();
    ASSERT_TRUE(view->Create(nullptr, u"", 0x56010000, CRect(0, 0, kWidth + 2, 602), &host, 100));
    PumpMessages();
    view->SetProduct(kGold, 0x080301, 1, FALSE);
    PumpMessages();
    W().SetPaneCount(2);
    W().SetSubChartIndicator(u"MAIN");
    W().m_nCurrentSubPane = 1;
    W().SetSubChartIndicator(u"SUB");
    ASSERT_EQ(W().LoadedDays(), 1);
    ASSERT_EQ(W().PointCount(), 11);
  }
  void TearDown() override {
    Screen().SetInvalidationObserver(nullptr);
    view.reset();
    host.DestroyWindow();
    PumpMessages();
    CKeyboardState::Instance().Reset();
    ResetKLineWndShared();
    FenShiTest::TearDown();
  }
  // 4 pixels a minute on the chart.
  static constexpr int kWidth = 1441 * 4 + 132;
  CFenShiWnd& W() { return *view->GetFenShiWnd(); }
  CVirtualScreen& Screen() { return *view->GetScreen(); }
  POINT Origin() {
    RECT r{};
    Screen().GetChildRect(&r, &W());
    return POINT{r.left, r.top};
  }
  void Mouse(UINT msg, int x, int y, WPARAM wParam = 0) {
    const POINT o = Origin();
    Screen().SendMessage(msg, wParam, MAKELPARAM(WORD(x + o.x), WORD(y + o.y)));
  }
  // A double click as the system delivers it: press, release, double click, release.
  void DoubleClick(int x, int y) {
    Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, x, y);
    Mouse(WM_LBUTTONDBLCLK, x, y);
    Mouse(WM_LBUTTONUP, x, y);
  }
  void Key(UINT vk) {
    // The screen gets the key, and the view the copy the application's key filter posts to the
    // active page window.
    MSG msg{Screen().m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    if (view->PreTranslateMessage(&msg)) return;
    Screen().SendMessage(WM_KEYDOWN, vk, 0);
    view->SendMessage(WM_KEYDOWN, vk, 1);
  }
  std::vector<UINT> PostedCommands() {
    std::vector<UINT> out;
    for (MSG m; CMessageQueue::Instance().Peek(&m, view->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE);)
      out.push_back(UINT(LOWORD(m.wParam)));
    return out;
  }
  // The cross-cursor flag of the class snapshot.
  static int SnapshotCross() { return Records(CFenShiWnd::GetSnapshot())[5].data[0]; }

  RequestHost host;
  std::unique_ptr<IntradayView> view;
};

TEST_F(FenShiInputTest, ArrowsStepTheCrossCursorAndThePointerFollows) {
  CFenShiWnd& w = W();
  const int last = w.PointCount() - 1;
  auto index = [&] { return w.XToIndex(w.m_dMouseX); };
  // The cursor stands on the price's row: the plot's rows as the window lays them out, the scale by
  // hand, three either side of the previous close 2350.
  ASSERT_EQ(w.m_panes[0]->minimum, 2347.0);
  ASSERT_EQ(w.m_panes[0]->maximum, 2353.0);
  const HandRows main{double(w.GetPaneTitleHeight(0)), double(w.GetPlotBottom(0)), 2347, 2353};
  const struct {
    const char* what;
    bool hideFirst;
    UINT key;
    int index;  // -1: unchanged from before
  } rows[] = {
      {"Left with the cursor hidden: on the last minute", true, VK_LEFT, last},
      {"Right with the cursor hidden: on the first", true, VK_RIGHT, 0},
      {"Left on the first minute: nothing", false, VK_LEFT, 0},
      {"Right", false, VK_RIGHT, 1},
      {"Right again", false, VK_RIGHT, 2},
  };
  for (const auto& row : rows) {
    if (row.hideFirst) {
      w.m_bCrossCursor = FALSE;
      w.SaveState(nullptr);
    }
    const std::size_t moves = CCursorService::Instance().Moves().size();
    const int snapshot = SnapshotCross();
    Key(row.key);
    EXPECT_TRUE(w.m_bCrossCursor) << row.what;
    EXPECT_EQ(index(), row.index) << row.what;
    EXPECT_EQ(SnapshotCross(), snapshot) << row.what;  // keys write no snapshot
    const bool moved = CCursorService::Instance().Moves().size() > moves;
    EXPECT_EQ(moved, !(row.key == VK_LEFT && !row.hideFirst)) << row.what;
    if (moved) {
      POINT p{};
      Screen().ChildToHost(&p, &w, w.m_nMouseX, w.m_nMouseY);
      ::ClientToScreen(Screen().m_hWnd, &p);
      EXPECT_EQ(CCursorService::Instance().Moves().back().x, p.x) << row.what;
      EXPECT_EQ(w.m_nMouseY, main.Row(w.Point(row.index).price)) << row.what;
    }
  }
  for (int i = 0; i < last; ++i) Key(VK_RIGHT);
  ASSERT_EQ(index(), last);
  const std::size_t moves = CCursorService::Instance().Moves().size();
  Key(VK_RIGHT);  // on the last: nothing
  EXPECT_EQ(index(), last);
  EXPECT_EQ(CCursorService::Instance().Moves().size(), moves);
}

TEST_F(FenShiInputTest, KeysAndTheWheelReachTheDaysAndTheView) {
  CFenShiWnd& w = W();
  const struct {
    const char* what;
    std::function<void()> act;
    int days;
    std::vector<std::string> calls;
  } rows[] = {
      {"Down: one day more", [&] { Key(VK_DOWN); }, 2, {}},
      {"Up: one day less", [&] { Key(VK_UP); }, 1, {}},
      {"the wheel towards the user", [&] { Mouse(WM_MOUSEWHEEL, 300, 100, MAKEWPARAM(0, WORD(-120))); }, 2, {}},
      {"the wheel away from the user", [&] { Mouse(WM_MOUSEWHEEL, 300, 100, MAKEWPARAM(0, 120)); }, 1, {}},
      {"Page Up", [&] { Key(VK_PRIOR); }, 1, {"StepProduct(0)"}},
      {"Page Down", [&] { Key(VK_NEXT); }, 1, {"StepProduct(1)"}},
      {"Enter", [&] { Key(VK_RETURN); }, 1, {"ToggleChartMode"}},
  };
  for (const auto& row : rows) {
    view->calls.clear();
    row.act();
    w.UpdateData(kGold, FALSE);  // the store's notice for the days asked for
    EXPECT_EQ(w.LoadedDays(), row.days) << row.what;
    EXPECT_EQ(view->calls, row.calls) << row.what;
  }
}

TEST_F(FenShiInputTest, EscapeHidesTheCursorThenGoesBackThenLeavesThePage) {
  CFenShiWnd& w = W();
  Mouse(WM_MOUSEMOVE, w.PointX(2), 100);
  DoubleClick(w.PointX(2), 100);
  ASSERT_TRUE(w.m_bCrossCursor);
  EXPECT_EQ(SnapshotCross(), 1);  // the double click writes a snapshot
  view->m_nPrevMode = 0;
  Key(VK_ESCAPE);
  EXPECT_FALSE(w.m_bCrossCursor);
  EXPECT_EQ(SnapshotCross(), 0);
  EXPECT_EQ(view->m_nDisplayMode, 1);
  Key(VK_ESCAPE);
  EXPECT_EQ(view->m_nDisplayMode, 0);
  EXPECT_EQ(view->m_nPrevMode, -1);
  // Back on the intraday chart without a mode to go back to: the page is left.
  view->SwitchChartMode(1);
  view->m_nPrevMode = -1;
  PumpMessages();
  host.requests.clear();
  Key(VK_ESCAPE);
  PumpMessages();
  EXPECT_EQ(host.requests, std::vector<int>{11});
}

TEST_F(FenShiInputTest, ClicksSelectLinesHeadersAndFlipCheckBoxes) {
  CFenShiWnd& w = W();
  // Where the lines are drawn, by hand: the price scale 2347 .. 2353 and SUB's 2349 .. 2353 (its
  // lowest close, 2349, on its plot's last row), over the plots as the window lays them out.
  ASSERT_EQ(w.m_panes[1]->minimum, 2349.0);
  const int subLine = w.GetPlotBottom(1);
  const int mainLine = HandRows{double(w.GetPaneTitleHeight(0)), double(w.GetPlotBottom(0)), 2347, 2353}.Row(2349);
  std::vector<TitleButton>& buttons = w.m_panes[1]->titleButtons;
  ASSERT_EQ(buttons.size(), 2u);
  const RECT header = buttons[0].rect, value = buttons[1].rect;
  const struct {
    const char* what;
    UINT msg;
    int x, y;
    int pane;  // selected pane, -1 none
    std::vector<UINT> commands;
    BYTE valueShown;
  } rows[] = {
      {"double click in the sub-pane away from its line", WM_LBUTTONDBLCLK, w.PointX(6), w.GetPaneTitleHeight(1) + 1, -1, {}, 1},
      {"double click within 5 px of the sub-pane line", WM_LBUTTONDBLCLK, w.PointX(6), subLine - 4, 1, {33416}, 1},
      {"double click on the main line", WM_LBUTTONDBLCLK, w.PointX(6), mainLine + 2, 0, {33416}, 1},
      {"click on the sub-pane header", WM_LBUTTONDOWN, int(header.left) + 3, int(header.top) + 5, 1, {33416}, 1},
      {"click on a value button: its line hides", WM_LBUTTONDOWN, int(value.left) + 3, int(value.top) + 5, -1, {}, 0},
      {"click on it again: shown", WM_LBUTTONDOWN, int(value.left) + 3, int(value.top) + 5, -1, {}, 1},
  };
  for (const auto& row : rows) {
    Mouse(WM_MOUSEMOVE, row.x, row.y);
    PostedCommands();
    if (row.msg == WM_LBUTTONDBLCLK) {
      DoubleClick(row.x, row.y);
    } else {
      Mouse(WM_LBUTTONDOWN, row.x, row.y, MK_LBUTTON);
      Mouse(WM_LBUTTONUP, row.x, row.y);
    }
    EXPECT_EQ(w.m_nSelectedPane, row.pane) << row.what;
    EXPECT_EQ(PostedCommands(), row.commands) << row.what;
    EXPECT_EQ(w.m_panes[1]->titleButtons[1].lineShown, row.valueShown) << row.what;
    if (row.y > w.GetPaneTop(1)) { EXPECT_EQ(w.m_nCurrentSubPane, 1) << row.what; }
  }
  // Delete: with a selection the view is asked to delete it, otherwise the managers delete.
  Mouse(WM_MOUSEMOVE, w.PointX(6), subLine - 2);
  Mouse(WM_LBUTTONDOWN, w.PointX(6), subLine - 2, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, w.PointX(6), subLine - 2);
  ASSERT_EQ(w.m_nSelectedPane, 1);
  Key(VK_DELETE);
  EXPECT_EQ(PostedCommands(), std::vector<UINT>{33415});
  w.m_nSelectedPane = -1;
  w.m_pSelectedSet = nullptr;
  view->Manager(1).isHovering = TRUE;
  Key(VK_DELETE);
  EXPECT_EQ(PostedCommands(), std::vector<UINT>{});
  EXPECT_EQ(view->Manager(1).deleteKeys, 1);
}

TEST_F(FenShiInputTest, AMoveRepaintsOnlyLayerTwoAndAGestureConfinesThePointer) {
  CFenShiWnd& w = W();
  Mouse(WM_MOUSEMOVE, w.PointX(2), 100);
  UpdateWindow(Screen().m_hWnd);
  std::vector<int> layers;
  Screen().SetInvalidationObserver([&](int layer, const RECT&) { layers.push_back(layer); });
  Mouse(WM_MOUSEMOVE, w.PointX(5), 120);
  EXPECT_FALSE(layers.empty());
  EXPECT_EQ(std::count(layers.begin(), layers.end(), 2), int(layers.size()));
  layers.clear();
  Mouse(WM_MOUSEMOVE, w.PointX(5), 120);  // the same point: nothing
  EXPECT_TRUE(layers.empty());
  Screen().SetInvalidationObserver(nullptr);

  // Entering while a manager moves a line keeps the pointer on that pane's plot.
  Screen().SendMessage(WM_MOUSELEAVE, 0, 0);
  ASSERT_FALSE(w.m_bMouseInside);
  view->Manager(1).isMoving = TRUE;
  Mouse(WM_MOUSEMOVE, w.PointX(5), w.GetPaneTitleHeight(1) + 5);
  RECT clip{};
  GetClipCursor(&clip);
  POINT a{}, b{};
  Screen().ChildToHost(&a, &w, 66, w.GetPaneTitleHeight(1));
  Screen().ChildToHost(&b, &w, kWidth - 66, w.GetPaneTitleHeight(1) + w.m_panes[1]->height - 19);
  ::ClientToScreen(Screen().m_hWnd, &a);
  ::ClientToScreen(Screen().m_hWnd, &b);
  EXPECT_EQ((std::vector<LONG>{clip.left, clip.top, clip.right, clip.bottom}), (std::vector<LONG>{a.x, a.y, b.x, b.y}));
  Screen().SendMessage(WM_MOUSELEAVE, 0, 0);
  GetClipCursor(&clip);
  EXPECT_EQ((std::vector<LONG>{clip.left, clip.right}), (std::vector<LONG>{-32768, 32767}));  // released

  // The cursor a manager's state asks for.
  const struct {
    BOOL onHandle, moving, hovering;
    int tool;
    int cursor;
  } cursors[] = {
      {TRUE, TRUE, TRUE, 33, CFenShiDrawLineMgr::kSelectCursor}, {FALSE, FALSE, TRUE, 33, CFenShiDrawLineMgr::kEraseCursor},
      {FALSE, TRUE, TRUE, 5, CFenShiDrawLineMgr::kMoveCursor},   {FALSE, FALSE, TRUE, 5, CFenShiDrawLineMgr::kHoverCursor},
      {FALSE, FALSE, FALSE, 5, CFenShiDrawLineMgr::kDrawCursor}, {FALSE, FALSE, FALSE, 34, -1},
      {FALSE, FALSE, FALSE, -1, -1},
  };
  for (const auto& c : cursors)
    EXPECT_EQ(IntradayCursorFor(c.onHandle, c.moving, c.hovering, c.tool), c.cursor) << c.tool << c.hovering;
}

}  // namespace
