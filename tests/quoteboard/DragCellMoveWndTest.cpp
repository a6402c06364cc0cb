// The quote board's drag window: the start threshold, following the cursor, the drop-target
// search among the main view's children, the slide and fade on the test clock, re-arming,
// the image and its lifetime.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/win/MessageQueue.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/DragCellMoveWnd.h"
#include "shell/view/MainView.h"
#include "support/Canvas.h"
#include "support/WndTestKit.h"

namespace {

// Stands in for the K-line view: a window class that takes drops.
class ChartWnd : public CWnd {};
// Derives from the registered class, so a drop on it shows that registering ChartWnd also covers
// its subclasses.
class OtherChart : public ChartWnd {};

// The view's side: receives the drop and hands its EndDrag to the window in the window's order.
class DropHandler : public IDragMoveCellHander {
 public:
  explicit DropHandler(CDragCellMoveWnd& wnd) : wnd_(wnd) {}
  int BeginDrag(int x, int y, int offsetX, int offsetY) override {
    wnd_.Arm(x, y, offsetX, offsetY);
    return 1;
  }
  int DragMove(int x, int y, RECT) override { return wnd_.DragMove(x, y); }
  int EndDrag(int x, int y, int cancel) override {
    wnd_.EndDrag(cancel, x, y);
    return 1;
  }
  int IsDragging() override { return wnd_.armed; }
  int DropOnWindow(HWND target) override {
    drops.push_back(target);
    return 1;
  }
  std::vector<HWND> drops;

 private:
  CDragCellMoveWnd& wnd_;
};

// Member order matters here. The drag window is declared after the view and its children, so it is
// destroyed before them, and the handler, which keeps a reference to the window, is destroyed
// before all of these.
class DragCellMoveWndTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    // The search root at screen (0, 0) with its children.
    ASSERT_TRUE(view.CreatePopup({0, 0, 800, 600}));
    ASSERT_TRUE(chart.Create(nullptr, u"chart", WS_CHILD | WS_VISIBLE, CRect(100, 100, 300, 250), &view, 1));
    ASSERT_TRUE(derived.Create(nullptr, u"derived", WS_CHILD | WS_VISIBLE, CRect(320, 100, 420, 200), &view, 2));
    ASSERT_TRUE(plain.Create(nullptr, u"plain", WS_CHILD | WS_VISIBLE, CRect(450, 100, 600, 250), &view, 3));
    ASSERT_TRUE(hidden.Create(nullptr, u"hidden", WS_CHILD, CRect(100, 300, 300, 400), &view, 4));
    ASSERT_TRUE(disabled.Create(nullptr, u"disabled", WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(450, 300, 600, 400),
                                &view, 5));
    // A grandchild of the root: the search never looks this deep.
    ASSERT_TRUE(deep.Create(nullptr, u"deep", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &plain, 6));
    SetMainViewInstance(&view);
    ASSERT_TRUE(wnd.Create(&view));
    // With only ChartWnd registered, chart and derived can match, while the bare CWnd children
    // cannot.
    wnd.AddDropTarget<ChartWnd>();
    wnd.SetHandler(&handler);
    // Sets the size the window takes while it follows the cursor, 100 by 30. The slide tests rely
    // on it: half of it, 50 and 15, is what centres the window on a target.
    wnd.imageRect = CRect(0, 0, 100, 30);
  }
  void TearDown() override {
    // The view is a fixture member, so the global pointer to it has to be cleared before the
    // fixture goes away.
    SetMainViewInstance(nullptr);
    WndTest::TearDown();
  }
  // Arms at (x, y) with the cursor 20, 10 inside the item, and starts the drag there.
  void StartAt(int x, int y) {
    handler.BeginDrag(x, y, 20, 10);
    // This first move, 10 px from the press, only starts the drag. The second one at the same
    // point shows the window and places it at the cursor less the grab offset, so StartAt(200, 40)
    // leaves it at (190, 30).
    ASSERT_TRUE(wnd.DragMove(x + 10, y));
    ASSERT_TRUE(wnd.DragMove(x + 10, y));
  }
  CRect Placed() {
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc;
  }
  BYTE Alpha() {
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    GetLayeredWindowAttributes(wnd.m_hWnd, &key, &alpha, &flags);
    return alpha;
  }
  // Ticks the slide until its timer stops; returns the window positions after each tick.
  std::vector<CPoint> Slide(int maxTicks = 100) {
    std::vector<CPoint> at;
    // MsUntilNextTimer gives -1 when no timer is left, which is how the end of the slide is
    // noticed. The tick limit keeps a slide that fails to end from hanging the test.
    for (int t = 0; t < maxTicks && CMessageQueue::Instance().MsUntilNextTimer() >= 0; ++t) {
      vclock::Advance(CDragCellMoveWnd::kSlideMs);
      PumpMessages();
      // The ending tick is recorded too, although it no longer moves the window, so the last real
      // move is the entry before the final one.
      at.push_back(Placed().TopLeft());
    }
    return at;
  }

  RecordingWnd view;
  ChartWnd chart;
  OtherChart derived;
  CWnd plain, hidden, disabled, deep;
  CDragCellMoveWnd wnd;
  DropHandler handler{wnd};
};

TEST_F(DragCellMoveWndTest, TheDragStartsBeyondFivePixels) {
  // Each axis is judged on its own and must exceed 5 px. A move of (5, 5) is about 7 px long and
  // still does not start the drag, while (6, 0) does.
  const struct {
    bool armed;
    int dx, dy;
    BOOL result;
    bool started;
  } cases[] = {
      {false, 20, 20, FALSE, false}, {true, 5, 5, FALSE, false}, {true, -5, 5, FALSE, false},
      {true, 6, 0, TRUE, true},      {true, 0, -6, TRUE, true},
  };
  for (const auto& c : cases) {
    if (c.armed) handler.BeginDrag(200, 200, 20, 10);
    else wnd.armed = FALSE;
    // Set after the arming, because arming stops a running slide and would remove this timer
    // again.
    wnd.SetTimer(CDragCellMoveWnd::kSlideTimer, CDragCellMoveWnd::kSlideMs);  // a slide still running
    EXPECT_EQ(wnd.DragMove(200 + c.dx, 200 + c.dy), c.result) << c.dx << "," << c.dy;
    EXPECT_EQ(wnd.started != FALSE, c.started);
    EXPECT_EQ(wnd.justStarted != FALSE, c.started);
    EXPECT_EQ(CMessageQueue::Instance().MsUntilNextTimer() < 0, c.started) << "the slide's timer stops at the start";
    EXPECT_FALSE(wnd.IsWindowVisible()) << "shown only from the next move";
    // In the cases that do not start, the timer is still running and would carry over into the
    // next case.
    wnd.KillTimer(CDragCellMoveWnd::kSlideTimer);
  }
}

TEST_F(DragCellMoveWndTest, OnceStartedTheWindowFollowsTheCursor) {
  handler.BeginDrag(200, 200, 20, 10);
  ASSERT_TRUE(wnd.DragMove(210, 200));
  // The last point is replaced once the cursor is more than 3 px away from it. The first row also
  // shows that the starting move did not store its own point: from (210, 200) the cursor would be
  // only 2 and 3 px off, and the last point would have stayed.
  const struct {
    int x, y;
    CPoint last;
  } moves[] = {
      {212, 203, {212, 203}},  // the last point was the press
      {214, 205, {212, 203}},  // at most 3 px from the last point: moved, last kept
      {215, 200, {212, 203}},
      {216, 207, {216, 207}},
      {214, 205, {216, 207}},
  };
  for (const auto& m : moves) {
    EXPECT_TRUE(wnd.DragMove(m.x, m.y));
    EXPECT_FALSE(wnd.justStarted);
    EXPECT_TRUE(wnd.IsWindowVisible());
    // The window keeps the grabbed spot under the cursor: its corner is the cursor less the offset
    // given at arming, so (212, 203) puts it at (192, 193).
    EXPECT_EQ(Placed(), CRect(m.x - 20, m.y - 10, m.x - 20 + 100, m.y - 10 + 30));
    EXPECT_EQ(CPoint(wnd.lastX, wnd.lastY), m.last) << m.x << "," << m.y;
  }
  EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOPMOST);
  EXPECT_TRUE(WidgetOfWindow(wnd.m_hWnd)->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(DragCellMoveWndTest, DropsAndWhereTheSlideGoes) {
  const struct {
    const char* what;
    POINT drop;        // screen
    HWND* target;      // null: back to the pick-up place
  } cases[] = {
      {"on a registered class", {150, 150}, &chart.m_hWnd},
      {"on a derived class", {350, 150}, &derived.m_hWnd},
      {"on an unregistered window", {500, 150}, nullptr},
      {"on a grandchild of the root", {470, 120}, nullptr},
      {"on an invisible child", {150, 350}, nullptr},
      {"on a disabled child", {500, 350}, nullptr},
      {"outside every child", {700, 500}, nullptr},
      {"outside the root", {900, 700}, nullptr},
  };
  for (const auto& c : cases) {
    handler.drops.clear();
    StartAt(200, 40);
    ASSERT_TRUE(wnd.DragMove(230, 60));  // the window follows to (210, 50)
    // The drop point only selects the target. The slide starts from where the last move left the
    // window, (210, 50), which is why the bounds below measure from there.
    handler.EndDrag(c.drop.x, c.drop.y, 0);
    EXPECT_FALSE(wnd.armed);
    EXPECT_FALSE(wnd.started);
    // Without a target the window returns to the pick-up place, the press point less the grab
    // offset: (180, 30).
    POINT destination{200 - 20, 40 - 10};
    if (c.target) {
      // The window is to end centred on the target. The chart spans (100, 100) to (300, 250), so
      // its centre is (200, 175) and the window's corner should reach about (150, 160).
      CRect target;
      ::GetWindowRect(*c.target, &target);
      destination = POINT{target.CenterPoint().x - 50, target.CenterPoint().y - 15};
    }
    const std::vector<CPoint> path = Slide();
    ASSERT_FALSE(path.empty()) << c.what;
    // The last move lands within the triangle-number error of the destination.
    const CPoint end = path[path.size() - 2];
    // The first step is the whole part of sqrt(2d), and the steps shrink by one to zero, so the
    // path covers a triangle number near d. For the chart, d is 60 across: the step is 10 and the
    // path 55, which is 5 px short and within the bound of 11.
    EXPECT_LE(std::abs(end.x - destination.x), int(std::sqrt(2.0 * std::abs(210 - destination.x))) + 1) << c.what;
    EXPECT_LE(std::abs(end.y - destination.y), int(std::sqrt(2.0 * std::abs(50 - destination.y))) + 1) << c.what;
    EXPECT_FALSE(wnd.IsWindowVisible()) << c.what;
    // The resting alpha is 70 percent of 255, cut to 178. The ending tick restores it after the
    // fade.
    EXPECT_EQ(Alpha(), 178) << c.what;
    // The handler is told of the target only when the slide has run out, and not at all when the
    // window slid back.
    if (c.target) EXPECT_EQ(handler.drops, std::vector<HWND>{*c.target}) << c.what;
    else EXPECT_TRUE(handler.drops.empty()) << c.what;
    EXPECT_EQ(wnd.dropTarget, nullptr);
  }
}

TEST_F(DragCellMoveWndTest, CancelEarlyDropAndNoMainView) {
  // Cancel: hidden, no target, no slide.
  StartAt(200, 40);
  wnd.DragMove(230, 60);
  // The point lies over the chart, so it is the cancel flag alone that prevents a target.
  handler.EndDrag(150, 150, 1);
  EXPECT_FALSE(wnd.IsWindowVisible());
  EXPECT_EQ(wnd.dropTarget, nullptr);
  EXPECT_EQ(CMessageQueue::Instance().MsUntilNextTimer(), -1);
  EXPECT_FALSE(wnd.armed);

  // A drop before the threshold only disarms.
  handler.BeginDrag(200, 40, 20, 10);
  // Only 3 and 2 px from the press, so the drag is armed but never starts.
  wnd.DragMove(203, 42);
  handler.EndDrag(150, 150, 0);
  EXPECT_FALSE(wnd.armed || wnd.started || wnd.justStarted);
  EXPECT_EQ(CMessageQueue::Instance().MsUntilNextTimer(), -1);

  // Without a main view there is no target.
  SetMainViewInstance(nullptr);
  StartAt(200, 40);
  EXPECT_EQ(wnd.FindAnyDropTarget(150, 150), nullptr);
  handler.EndDrag(150, 150, 0);
  // The window still slides, but back to the pick-up place, so no drop is reported.
  Slide();
  EXPECT_TRUE(handler.drops.empty());
}

TEST_F(DragCellMoveWndTest, SlideMaths) {
  // Each step is the whole part of sqrt(2d) with the sign of the direction: 50 px gives 10, 8 px
  // gives 4, 12 px gives 4. The alpha step is 70 divided by the larger step, cut to a whole
  // number: 70 / 10 = 7, 70 / 4 = 17, 70 / 28 = 2.
  const struct {
    const char* what;
    POINT from, to;
    int stepX, stepY, alphaStep;
  } cases[] = {
      {"50 px to the right", {100, 100}, {150, 100}, 10, 0, 7},
      {"50 px to the left and 8 up", {150, 100}, {100, 92}, -10, -4, 7},
      {"down only", {100, 100}, {100, 112}, 0, 4, 17},
      {"a long way", {0, 0}, {-400, 300}, -28, 24, 2},
  };
  for (const auto& c : cases) {
    wnd.SetWindowPos(nullptr, c.from.x, c.from.y, 100, 30, SWP_NOZORDER | SWP_NOACTIVATE);
    wnd.alphaStep = 0;
    wnd.StartSlide(c.to);
    EXPECT_EQ(wnd.stepX, c.stepX) << c.what;
    EXPECT_EQ(wnd.stepY, c.stepY) << c.what;
    EXPECT_EQ(wnd.alphaStep, c.alphaStep) << c.what;
    EXPECT_EQ(wnd.tick, 0);
    // Each tick moves by the steps, then brings each one pixel nearer 0; the alpha of tick t is
    // (70 - alpha step x t) x 255 / 100, never from a negative percentage.
    CPoint at = c.from;
    // A model of the slide kept beside the real one. The axes run down separately: in the second
    // case x moves for 10 ticks but y only for 4.
    int sx = c.stepX, sy = c.stepY, t = 0;
    while (sx || sy) {
      vclock::Advance(CDragCellMoveWnd::kSlideMs);
      PumpMessages();
      at.Offset(sx, sy);
      EXPECT_EQ(Placed().TopLeft(), at) << c.what << " tick " << t;
      EXPECT_EQ(Alpha(), BYTE(std::max(0, 70 - c.alphaStep * t) * 255 / 100)) << c.what << " tick " << t;
      EXPECT_TRUE(wnd.IsWindowVisible());
      sx -= sx > 0 ? 1 : sx < 0 ? -1 : 0;
      sy -= sy > 0 ? 1 : sy < 0 ? -1 : 0;
      if (70 - c.alphaStep * (t + 1) >= 0) ++t;
    }
    const int n = std::abs(c.stepX), m = std::abs(c.stepY);
    // The distance covered is the sum of the shrinking steps, not the distance asked for: 50 px
    // becomes 10 + 9 + ... + 1 = 55, and 400 px becomes 406.
    EXPECT_EQ(std::abs(at.x - c.from.x), n * (n + 1) / 2) << c.what;
    EXPECT_EQ(std::abs(at.y - c.from.y), m * (m + 1) / 2) << c.what;
    // When both steps reach 0 the timer is still set. One more tick hides the window and restores
    // its alpha.
    Slide();  // the ending tick
    EXPECT_FALSE(wnd.IsWindowVisible());
    EXPECT_EQ(Alpha(), 178);
  }
  // The first alphas of a 50-px slide.
  wnd.SetWindowPos(nullptr, 100, 100, 100, 30, SWP_NOZORDER | SWP_NOACTIVATE);
  wnd.StartSlide({150, 100});
  std::vector<int> alphas;
  for (int i = 0; i < 3; ++i) {
    vclock::Advance(CDragCellMoveWnd::kSlideMs);
    PumpMessages();
    alphas.push_back(Alpha());
  }
  // Tick 0 still has the full 70 percent; then 63 percent gives 160 and 56 percent gives 142, each
  // cut to a whole number.
  EXPECT_EQ(alphas, (std::vector<int>{178, 160, 142}));
  Slide();

  // A zero distance ends at the first tick.
  wnd.SetWindowPos(nullptr, 100, 100, 100, 30, SWP_NOZORDER | SWP_NOACTIVATE);
  // Shown first, so that the check for a hidden window below tests the ending tick rather than the
  // initial state.
  wnd.ShowWindow(SW_SHOWNA);
  wnd.StartSlide({100, 100});
  EXPECT_EQ(Slide().size(), 1u);
  EXPECT_EQ(Placed().TopLeft(), CPoint(100, 100));
  EXPECT_FALSE(wnd.IsWindowVisible());
}

TEST_F(DragCellMoveWndTest, ANewArmingStopsARunningSlide) {
  StartAt(200, 40);
  wnd.DragMove(230, 60);
  handler.EndDrag(150, 150, 0);
  // Two ticks are needed, since the first one still paints at the full 178.
  for (int t = 0; t < 2; ++t) {
    vclock::Advance(CDragCellMoveWnd::kSlideMs);
    PumpMessages();
  }
  ASSERT_LT(Alpha(), 178);
  const CPoint stopped = Placed().TopLeft();
  handler.BeginDrag(300, 300, 5, 5);
  EXPECT_TRUE(wnd.armed);
  EXPECT_FALSE(wnd.started);
  EXPECT_FALSE(wnd.IsWindowVisible());
  EXPECT_EQ(Alpha(), 178);
  EXPECT_EQ(CMessageQueue::Instance().MsUntilNextTimer(), -1);
  vclock::Advance(200);
  PumpMessages();
  EXPECT_EQ(Placed().TopLeft(), stopped);
  // The slide was heading for the chart, but a drop whose slide is interrupted is not delivered.
  EXPECT_TRUE(handler.drops.empty());
}

TEST_F(DragCellMoveWndTest, SetImageCopiesTheSourceForThePaint) {
  Canvas source(80, 40, RGB(10, 20, 30));
  source.dc.FillSolidRect(5, 5, 50, 20, RGB(200, 100, 50));
  EXPECT_FALSE(wnd.SetImage(nullptr, CRect(5, 5, 55, 25)));
  ASSERT_TRUE(wnd.SetImage(&source.dc, CRect(5, 5, 55, 25)));
  QImage shown = RenderWindow(wnd.m_hWnd);
  // No drag has placed the window yet, so it still has its width from creation and not the 100 px
  // of imageRect.
  ASSERT_EQ(shown.width(), 500);
  // Captures the picture by reference, so the same lambda reads the second rendering below. The
  // mask removes the top byte and leaves a plain RGB value.
  auto at = [&](int x, int y) { return vgdi::ColorOf(shown.pixel(x, y)) & 0xFFFFFF; };
  EXPECT_EQ(at(0, 0), RGB(200, 100, 50));
  EXPECT_EQ(at(49, 19), RGB(200, 100, 50));
  EXPECT_EQ(at(50, 19), RGB(0, 0, 0)) << "the image is the client's size; the rest is empty";
  // Without a source the old image stays.
  EXPECT_FALSE(wnd.SetImage(nullptr, CRect(0, 0, 10, 10)));
  shown = RenderWindow(wnd.m_hWnd);
  EXPECT_EQ(at(10, 10), RGB(200, 100, 50));
}

TEST_F(DragCellMoveWndTest, DestroyingTheWindowDuringASlideEndsIt) {
  {
    CDragCellMoveWnd sliding;
    ASSERT_TRUE(sliding.Create(&view));
    sliding.AddDropTarget<ChartWnd>();
    sliding.SetHandler(&handler);
    sliding.imageRect = CRect(0, 0, 100, 30);
    Canvas source(100, 30, RGB(1, 2, 3));
    sliding.SetImage(&source.dc, CRect(0, 0, 100, 30));
    sliding.Arm(200, 40, 20, 10);
    sliding.DragMove(210, 40);
    sliding.DragMove(220, 50);
    sliding.EndDrag(FALSE, 150, 150);
    // This check and the next establish that a drop really was pending, so the empty list at the
    // end is due to the destruction.
    ASSERT_EQ(sliding.dropTarget, chart.m_hWnd);
    ASSERT_GE(CMessageQueue::Instance().MsUntilNextTimer(), 0);
  }
  EXPECT_EQ(CMessageQueue::Instance().MsUntilNextTimer(), -1);
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_TRUE(handler.drops.empty());
}

}  // namespace
