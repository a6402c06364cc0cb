#include "ScreenTestKit.h"

namespace {

constexpr COLORREF kBase = RGB(10, 20, 30);
constexpr COLORREF kLine = RGB(200, 200, 0);
constexpr COLORREF kVirtualScreenPaintCross = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kGreen = RGB(0, 180, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);

class VirtualScreenPaintTest : public ScreenTest {};

TEST_F(VirtualScreenPaintTest, APaintStartsAtTheLowestDirtyLayerAndAlwaysDrawsTheOverlay) {
  struct Row {
    int invalidated;
    CallLog draws;
  };
  const Row rows[] = {
      {0, {"Draw 0", "Draw 1", "Draw 2", "Draw -1"}},
      {1, {"Draw 1", "Draw 2", "Draw -1"}},
      {2, {"Draw 2", "Draw -1"}},
  };
  auto a = Add("A", {10, 10, 110, 110});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.invalidated);
    Settle();
    screen.InvalidateChild(row.invalidated, a.get(), nullptr);
    Paint();
    EXPECT_EQ(Of("A"), row.draws);
  }
}

TEST_F(VirtualScreenPaintTest, RepaintingLayer2CopiesTheLayersBelowUnderTheDirtyArea) {
  auto a = Add("A", {0, 0, 200, 200});
  a->fill[0] = kBase;
  POINT cross{-1, -1};
  a->draw = [&](int layer, CDC* dc) {
    if (layer == 1) dc->FillSolidRect(0, 100, 200, 1, kLine);  // a drawn line
    if (layer == 2 && cross.x >= 0) {
      dc->FillSolidRect(cross.x, 0, 1, 200, kVirtualScreenPaintCross);
      dc->FillSolidRect(0, cross.y, 200, 1, kVirtualScreenPaintCross);
    }
  };
  cross = {50, 60};
  Settle();
  ASSERT_EQ(WindowPixel(50, 10), kVirtualScreenPaintCross);
  ASSERT_EQ(WindowPixel(120, 100), kLine);

  // The cursor moves away: only layer 2 is repainted, from layers 0 and 1.
  cross = {-1, -1};
  RECT vertical{50, 0, 51, 200}, horizontal{0, 60, 200, 61};
  screen.InvalidateChild(2, a.get(), &vertical);
  screen.InvalidateChild(2, a.get(), &horizontal);
  Paint();
  EXPECT_EQ(Of("A"), (CallLog{"Draw 2", "Draw -1"}));
  EXPECT_EQ(WindowPixel(50, 10), kBase);
  EXPECT_EQ(WindowPixel(10, 60), kBase);
  EXPECT_EQ(WindowPixel(50, 100), kLine);  // where the cross met the line, layer 1 shows through
  EXPECT_EQ(LayerPixel(1, 50, 10), kBase);
  EXPECT_EQ(LayerPixel(2, 50, 10), kBase);
}

TEST_F(VirtualScreenPaintTest, TheFirstAddedSiblingIsOnTopAndParentsAreDrawnBeforeChildren) {
  auto first = Add("First", {0, 0, 100, 100});
  auto second = Add("Second", {50, 50, 150, 150});
  auto child = Add("Child", {55, 5, 75, 25}, second.get());
  first->fill[0] = kRed;
  second->fill[0] = kGreen;
  child->fill[0] = kBlue;
  log.clear();
  Paint();
  CallLog layer0;
  for (const std::string& s : log)
    if (s.find("Draw 0") != std::string::npos) layer0.push_back(s);
  EXPECT_EQ(layer0, (CallLog{"Second Draw 0", "Child Draw 0", "First Draw 0"}));
  EXPECT_EQ(WindowPixel(60, 60), kRed);     // the first added covers the second and its child
  EXPECT_EQ(WindowPixel(110, 60), kBlue);   // a child covers its parent
  EXPECT_EQ(WindowPixel(120, 120), kGreen);

  log.clear();
  Mouse(WM_LBUTTONDOWN, 60, 60);
  Mouse(WM_LBUTTONUP, 60, 60);
  Mouse(WM_LBUTTONDOWN, 110, 60);
  EXPECT_EQ(log, (CallLog{"First LDown 60,60", "First LUp 60,60", "Child LDown 5,5"}));
}

TEST_F(VirtualScreenPaintTest, AHiddenParentHidesItsWholeSubtree) {
  auto parent = Add("P", {100, 100, 200, 200});
  auto child = Add("C", {10, 10, 50, 50}, parent.get());
  parent->fill[0] = kRed;
  child->fill[0] = kBlue;
  auto other = Add("O", {0, 0, 400, 300});  // under both, shows where they are hidden
  other->fill[0] = kGreen;
  Settle();
  ASSERT_EQ(WindowPixel(120, 120), kBlue);

  screen.ShowChild(parent.get(), FALSE);
  Paint();
  for (const std::string& s : log) EXPECT_EQ(s.rfind("P ", 0) == 0 || s.rfind("C ", 0) == 0, false) << s;
  EXPECT_EQ(WindowPixel(120, 120), kGreen);
  EXPECT_EQ(WindowPixel(105, 105), kGreen);

  log.clear();
  Mouse(WM_MOUSEMOVE, 120, 120);
  Mouse(WM_LBUTTONDOWN, 120, 120);
  EXPECT_EQ(log, (CallLog{"O Enter", "O Move 120,120", "O LDown 120,120"}));

  RECT update{};
  screen.InvalidateChild(0, child.get(), nullptr);
  EXPECT_FALSE(GetUpdateRect(screen.m_hWnd, &update, FALSE));
  EXPECT_FALSE(screen.IsChildRectDirty(0, child.get(), nullptr));
}

TEST_F(VirtualScreenPaintTest, APartOfAChildCutAtItsLeftAndTopIsPlacedAtTheChildsOrigin) {
  // The child starts 20 pixels left of and 10 above the host: its visible rect starts at (0, 0).
  auto cut = Add("Cut", {-20, -10, 100, 100});
  cut->fill[0] = kRed;
  Settle();
  ASSERT_EQ(WindowPixel(15, 5), kRed);

  cut->fill[0] = kGreen;
  RECT part{30, 10, 40, 20};  // host (10, 0) to (20, 10)
  screen.InvalidateChild(0, cut.get(), &part);
  Paint();
  EXPECT_EQ(WindowPixel(10, 0), kGreen);
  EXPECT_EQ(WindowPixel(19, 9), kGreen);
  EXPECT_EQ(WindowPixel(20, 9), kRed);
  EXPECT_EQ(WindowPixel(35, 15), kRed);  // where the part would land from the visible rect's corner
}

TEST_F(VirtualScreenPaintTest, ASecondChildDcOfALayerSharesTheFirstUsersClipAndOrigin) {
  auto a = Add("A", {10, 10, 60, 60});
  auto b = Add("B", {200, 100, 300, 200});
  for (auto* w : {a.get(), b.get()}) w->fill[1] = kBase;
  Settle();

  CDC* first = screen.GetChildDC(1, a.get());
  CDC* second = screen.GetChildDC(1, b.get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  second->FillSolidRect(-5, -5, 400, 400, kRed);  // lands at A's origin, clipped to A
  EXPECT_EQ(LayerPixel(1, 10, 10), kRed);
  EXPECT_EQ(LayerPixel(1, 59, 59), kRed);
  EXPECT_NE(LayerPixel(1, 60, 60), kRed);
  EXPECT_NE(LayerPixel(1, 250, 150), kRed);

  screen.ReleaseChildDC(1, second);
  EXPECT_EQ(first->GetViewportOrg(), CPoint(10, 10));  // the first user still draws
  screen.ReleaseChildDC(1, first);
  EXPECT_EQ(first->GetViewportOrg(), CPoint(0, 0));
  first->FillSolidRect(0, 0, 400, 300, kGreen);  // the layer bitmap is no longer selected
  EXPECT_EQ(LayerPixel(1, 250, 150), kBase);

  // Nothing was invalidated: the window still shows the layers as they were painted.
  EXPECT_EQ(WindowPixel(20, 20), kBase);
  screen.InvalidateChild(1, a.get(), nullptr);
  Paint();
  EXPECT_EQ(Of("A"), (CallLog{"Draw 1", "Draw 2", "Draw -1"}));
  EXPECT_EQ(WindowPixel(20, 20), kBase);
  EXPECT_EQ(LayerPixel(1, 20, 20), kBase);
}

TEST_F(VirtualScreenPaintTest, TheWindowsChildDcDrawsOntoTheWindowClippedToTheChild) {
  auto a = Add("A", {10, 10, 60, 60});
  auto all = Add("All", {0, 0, 400, 300});
  all->fill[2] = kBase;
  Settle();
  CDC* dc = screen.GetChildDC(-1, a.get());
  ASSERT_NE(dc, nullptr);
  dc->FillSolidRect(-5, -5, 400, 400, kRed);
  screen.ReleaseChildDC(-1, dc);
  EXPECT_EQ(WindowPixel(10, 10), kRed);
  EXPECT_EQ(WindowPixel(59, 59), kRed);
  EXPECT_EQ(WindowPixel(60, 60), kBase);
  EXPECT_EQ(WindowPixel(9, 9), kBase);
  EXPECT_EQ(LayerPixel(2, 10, 10), kBase);  // no layer took it: the next paint of that area drops it
  screen.InvalidateChild(2, a.get(), nullptr);
  Paint();
  EXPECT_EQ(WindowPixel(10, 10), kBase);
}

TEST_F(VirtualScreenPaintTest, PixelsWrittenThroughTheLayerBitsReachTheWindow) {
  auto a = Add("A", {30, 20, 130, 120});
  a->fill[0] = kBase;
  LayerBits before;
  screen.GetLayerBits(0, &before);
  ASSERT_NE(before.bits, nullptr);
  EXPECT_EQ(before.width, kWidth);
  EXPECT_EQ(before.height, kHeight);
  a->draw = [&](int layer, CDC*) {
    if (layer != 0) return;
    LayerBits bits;
    screen.GetLayerBits(0, &bits);
    POINT o;
    screen.ChildToHost(&o, a.get(), 0, 0);
    bits.originX = o.x, bits.originY = o.y;
    for (int x = 0; x < 50; ++x)  // a diagonal, blue in the low byte
      bits.bits[std::size_t(bits.originY + x) * std::size_t(bits.width) + std::size_t(bits.originX + x)] = 0xFF0000C8u;
  };
  Paint();
  EXPECT_EQ(WindowPixel(30, 20), RGB(0, 0, 200));
  EXPECT_EQ(WindowPixel(79, 69), RGB(0, 0, 200));
  EXPECT_EQ(WindowPixel(31, 20), kBase);
  screen.InvalidateChild(0, a.get(), nullptr);
  Paint();
  LayerBits after;
  screen.GetLayerBits(0, &after);
  EXPECT_EQ(after.bits, before.bits);  // the layer's own memory, kept across paints
}

TEST_F(VirtualScreenPaintTest, UnknownLayersGiveNoDcAndNoPixels) {
  auto a = Add("A", {0, 0, 10, 10});
  EXPECT_EQ(screen.GetChildDC(5, a.get()), nullptr);
  screen.ReleaseChildDC(5, nullptr);
  LayerBits bits;
  screen.GetLayerBits(5, &bits);
  EXPECT_EQ(bits.bits, nullptr);
  EXPECT_EQ(bits.width, 0);
  EXPECT_EQ(bits.height, 0);
  EXPECT_FALSE(screen.IsChildRectDirty(5, a.get(), nullptr));
  screen.InvalidateChild(5, a.get(), nullptr);  // nothing happens
  RECT update{};
  Settle();
  EXPECT_FALSE(GetUpdateRect(screen.m_hWnd, &update, FALSE));
}

TEST_F(VirtualScreenPaintTest, ShrinkingToZeroWidthAndBackRepaintsEverythingFromLayer0) {
  auto a = Add("A", {0, 0, 100, 100});
  auto b = Add("B", {200, 0, 300, 100});
  a->fill[0] = kRed;
  b->fill[0] = kGreen;
  Settle();
  screen.MoveWindow(0, 0, 0, kHeight);
  LayerBits bits;
  screen.GetLayerBits(0, &bits);
  EXPECT_EQ(bits.bits, nullptr);
  Send(WM_PAINT);  // a paint with no pixels anywhere does nothing harmful
  log.clear();
  screen.MoveWindow(0, 0, kWidth, kHeight);
  Paint();
  for (const char* name : {"A", "B"})
    EXPECT_EQ(Of(name), (CallLog{"Draw 0", "Draw 1", "Draw 2", "Draw -1"})) << name;
  EXPECT_EQ(WindowPixel(50, 50), kRed);
  EXPECT_EQ(WindowPixel(250, 50), kGreen);
}

// A paint may copy only the update region to the window, but an overlay drawn last time lies on
// the window, not in a layer: it must be covered before the overlay draws again, or an inverting
// overlay would undo itself and a removed one would stay.
TEST_F(VirtualScreenPaintTest, AnOverlayDrawsOnceOverTheLayersAndGoesWhenItStops) {
  auto a = Add("A", {0, 0, 200, 200});
  a->fill[0] = kBase;
  bool overlay = true;
  a->draw = [&](int layer, CDC* dc) {
    if (layer == -1 && overlay) dc->PatBlt(20, 20, 20, 20, DSTINVERT);
  };
  const COLORREF inverted = RGB(255 - 10, 255 - 20, 255 - 30);
  Settle();
  ASSERT_EQ(WindowPixel(25, 25), inverted);
  struct Row {
    bool overlay;
    COLORREF at25;  // what the window shows under the overlay's place
  };
  // Two small dirty areas whose box holds the overlay while neither of them does.
  const Row rows[] = {{true, inverted}, {true, inverted}, {false, kBase}, {false, kBase}, {true, inverted}};
  int step = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(step++);
    overlay = row.overlay;
    RECT corner{0, 0, 5, 5}, far{100, 100, 110, 110};
    screen.InvalidateChild(2, a.get(), &corner);
    screen.InvalidateChild(2, a.get(), &far);
    Paint();
    EXPECT_EQ(WindowPixel(25, 25), row.at25);
    EXPECT_EQ(WindowPixel(102, 102), kBase);
  }
}

// A window that writes straight into a layer's pixels (grid rows) asks which pieces of a row the
// running paint can show: the dirty rectangles on that row, joined; any other time the whole row.
TEST_F(VirtualScreenPaintTest, AWindowLearnsWhichPiecesOfARowAPaintCanShow) {
  auto a = Add("A", {20, 10, 220, 110});
  std::vector<std::pair<int, int>> spans;
  BOOL reachesMark = -1, reachesClean = -1;
  a->draw = [&](int layer, CDC* dc) {
    if (layer != 2) return;
    screen.PaintRowSpans(dc, a.get(), 50, 0, 200, &spans);
    reachesMark = screen.PaintReaches(dc, a.get(), RECT{35, 45, 40, 55});
    reachesClean = screen.PaintReaches(dc, a.get(), RECT{100, 70, 110, 80});
  };
  Settle();
  // Two marks overlapping on row 50, one apart, one off the row (window coordinates).
  for (RECT r : {RECT{30, 40, 60, 60}, RECT{50, 50, 80, 51}, RECT{120, 0, 130, 100}, RECT{0, 90, 200, 95}})
    screen.InvalidateChild(2, a.get(), &r);
  Paint();
  EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{30, 80}, {120, 130}}));
  EXPECT_EQ(reachesMark, TRUE);
  EXPECT_EQ(reachesClean, FALSE);

  // Outside a paint the layer's DC reaches everywhere.
  CDC* dc = screen.GetChildDC(2, a.get());
  screen.PaintRowSpans(dc, a.get(), 50, 0, 200, &spans);
  EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{0, 200}}));
  EXPECT_EQ(screen.PaintReaches(dc, a.get(), RECT{100, 70, 110, 80}), TRUE);
  screen.ReleaseChildDC(2, dc);
}

}  // namespace
