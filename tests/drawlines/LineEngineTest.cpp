// The line-tool engine on a fake chart: what the tools draw (pixel probes on small images), the
// XOR paths that drawing twice must undo, the clip to the plot, handles, moving a shape and the
// hit test's hot shape.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <algorithm>
#include <set>
#include <string>

#include "controls/ColorManager.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/FenShiDrawLine.h"
#include "fakes/FakeDrawLineChart.h"
#include "support/Canvas.h"

namespace {

using namespace linetool;

constexpr COLORREF kBack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kW = 320, kH = 240;

class LineEngineTest : public ::testing::Test {
 protected:
  LineEngineTest() : canvas(kW, kH, kBack), engine(LineFamily::kIntraday, &chart, 0) {
    ResetLineFamilyStates();
    chart.plot = {20, 20, 300, 220};
    engine.RefreshPlot();
  }
  ~LineEngineTest() override { ResetLineFamilyStates(); }

  DrawLineShape Shape(int type, int x1, int y1, int x2 = 0, int y2 = 0, COLORREF colour = kRed) {
    DrawLineShape s;
    s.type = type;
    s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
    s.colour = colour;
    return s;
  }
  // Every pixel that is not the background.
  PixelSet Drawn() {
    PixelSet out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (canvas.At(x, y) != kBack) out.insert({x, y});
    return out;
  }
  QImage Snapshot() { return canvas.Image().copy(); }
  bool SameAs(const QImage& before) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if ((canvas.Image().pixel(x, y) & 0xFFFFFF) != (before.pixel(x, y) & 0xFFFFFF)) return false;
    return true;
  }

  Canvas canvas;
  FakeDrawLineChart chart;
  CFenShiDrawLine engine;
};

TEST_F(LineEngineTest, SegmentWithOneEndOutsideStopsOnTheBorder) {
  engine.DrawShape(&canvas.dc, Shape(kSegment, 100, 100, 100, 400));
  const PixelSet drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(*drawn.begin(), std::make_pair(100, 100));
  // Up to the bottom edge, where the segment leaves (a line leaves out its last pixel).
  EXPECT_EQ(*drawn.rbegin(), std::make_pair(100, 219));
  // Both ends outside: nothing, even though the segment crosses the plot.
  Canvas other(kW, kH, kBack);
  engine.DrawShape(&other.dc, Shape(kSegment, 10, 100, 310, 100));
  EXPECT_TRUE(other.Where(kRed).empty());
}

TEST_F(LineEngineTest, HorizontalAndVerticalLinesNeedTheirRowOrColumnInside) {
  struct Case {
    DrawLineShape shape;
    bool drawn;
  } cases[] = {
      {Shape(kHorizontal, 50, 20), true},   {Shape(kHorizontal, 50, 19), false},
      {Shape(kHorizontal, 50, 220), true},  {Shape(kVertical, 20, 50), true},
      {Shape(kVertical, 300, 50), true},    {Shape(kVertical, 301, 50), false},
  };
  for (const Case& c : cases) {
    Canvas cv(kW, kH, kBack);
    engine.DrawShape(&cv.dc, c.shape);
    EXPECT_EQ(!cv.Where(kRed).empty(), c.drawn) << c.shape.type << " " << c.shape.x1 << "," << c.shape.y1;
  }
}

TEST_F(LineEngineTest, Diagonal45RaysRunFromTheirPointToTheBorder) {
  engine.DrawShape(&canvas.dc, Shape(kUp45, 100, 150));
  PixelSet drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) {
    EXPECT_GE(x, 100);
    EXPECT_EQ(x - 100, 150 - y);
  }
  EXPECT_TRUE(drawn.count({229, 21}) || drawn.count({230, 20}));  // up to the top edge
  Canvas down(kW, kH, kBack);
  engine.DrawShape(&down.dc, Shape(kDown45, 100, 150));
  const PixelSet below = down.Where(kRed);
  ASSERT_FALSE(below.empty());
  for (const auto& [x, y] : below) EXPECT_EQ(x - 100, y - 150);
}

TEST_F(LineEngineTest, ParallelDrawsThreeLinesAndNothingForAnUprightPair) {
  engine.DrawShape(&canvas.dc, Shape(kParallel, 100, 120, 200, 120));
  // Level points: the pair's row and its copies shifted by 0 (the same row three times).
  std::set<int> rows;
  for (const auto& [x, y] : Drawn()) rows.insert(y);
  EXPECT_EQ(rows, (std::set<int>{120}));
  Canvas rising(kW, kH, kBack);
  engine.DrawShape(&rising.dc, Shape(kParallel, 100, 150, 200, 130));
  // At column 150 the three lines lie 20 px apart.
  std::set<int> at150;
  for (const auto& [x, y] : rising.Where(kRed))
    if (x == 150) at150.insert(y);
  EXPECT_EQ(at150.size(), 3u);
  EXPECT_EQ(*at150.rbegin() - *at150.begin(), 40);
  Canvas upright(kW, kH, kBack);
  engine.DrawShape(&upright.dc, Shape(kParallel, 100, 150, 100, 100));
  EXPECT_TRUE(upright.Where(kRed).empty());
}

TEST_F(LineEngineTest, RectangleReachingOutsideIsOutlinedAsItsVisiblePart) {
  engine.DrawShape(&canvas.dc, Shape(kRectangle, 100, 300, 200, 100));
  const PixelSet drawn = Drawn();
  EXPECT_TRUE(drawn.count({100, 150}));  // left edge
  EXPECT_TRUE(drawn.count({150, 100}));  // top edge
  EXPECT_TRUE(drawn.count({199, 150}));  // right edge, GDI leaves the last column out
  EXPECT_FALSE(drawn.count({150, 150}));
  for (const auto& [x, y] : drawn) EXPECT_LE(y, 220);
}

TEST_F(LineEngineTest, NothingDrawnThroughDrawShapeLeavesThePlot) {
  const DrawLineShape shapes[] = {
      Shape(kTrendLine, 30, 30, 60, 40),    Shape(kGannFan, 30, 200, 40, 190), Shape(kSine, 50, 100, 90, 60),
      Shape(kArc, 290, 200, 310, 150),      Shape(kCycleLines, 25, 0, 40, 0),  Shape(kUp45, 10, 200),
      Shape(kParallel, 30, 40, 200, 60),    Shape(kGoldenSection, 60, 60, 90, 200)};
  for (const DrawLineShape& s : shapes) engine.DrawShape(&canvas.dc, s);
  const PixelSet drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) {
    EXPECT_TRUE(x >= 20 && x <= 300 && y >= 20 && y <= 220) << x << "," << y;
  }
}

TEST_F(LineEngineTest, ArrowsTextAndHandlesDrawnTwiceLeaveThePaneAsItWas) {
  // A patterned background so that XOR differences show.
  for (int y = 0; y < kH; y += 3) canvas.dc.FillSolidRect(0, y, kW, 1, RGB(40, 90, 200));
  const QImage before = Snapshot();
  DrawLineShape text = Shape(kText, 120, 100);
  text.text = u"Support 2,350";
  text.font.lfHeight = -14;
  const DrawLineShape shapes[] = {Shape(kUpArrow, 40, 40),        Shape(kDownArrow, 60, 40),
                                  Shape(kNorthEastArrow, 80, 40), Shape(kNorthWestArrow, 100, 40),
                                  Shape(kSouthEastArrow, 120, 40), Shape(kSouthWestArrow, 140, 40), text};
  for (const DrawLineShape& s : shapes) {
    engine.DrawShape(&canvas.dc, s);
    EXPECT_FALSE(SameAs(before)) << s.type;
    engine.DrawShape(&canvas.dc, s);
    EXPECT_TRUE(SameAs(before)) << s.type;
  }
  const DrawLineShape segment = Shape(kSegment, 60, 150, 200, 180);
  engine.DrawHandlesXor(&canvas.dc, segment);
  EXPECT_FALSE(SameAs(before));
  engine.DrawHandlesXor(&canvas.dc, segment);
  EXPECT_TRUE(SameAs(before));
}

TEST_F(LineEngineTest, AnArrowShowsAsItsColourXorTheBackground) {
  canvas.dc.FillSolidRect(0, 0, kW, kH, RGB(0x20, 0x30, 0x40));
  engine.DrawShape(&canvas.dc, Shape(kUpArrow, 100, 100, 0, 0, RGB(0xF0, 0x0F, 0x33)));
  // (8, 8) lies inside the up arrow's cell polygon.
  EXPECT_EQ(canvas.At(108, 108), RGB(0xF0 ^ 0x20, 0x0F ^ 0x30, 0x33 ^ 0x40));
  EXPECT_EQ(canvas.At(100, 100), RGB(0x20, 0x30, 0x40));  // the cell's corner stays
  // Anchored on the right edge it is not drawn, one pixel left of it it is (unclipped here, so
  // that the cell shows).
  Canvas edge(kW, kH, kBack);
  linedraw::Arrow(&edge.dc, engine.Plot(), kUpArrow, {300, 100}, kRed);
  EXPECT_TRUE(edge.Where(kRed).empty());
  linedraw::Arrow(&edge.dc, engine.Plot(), kUpArrow, {299, 100}, kRed);
  EXPECT_FALSE(edge.Where(kRed).empty());
}

TEST_F(LineEngineTest, ATextHalfOutsideShowsOnlyItsInsidePart) {
  DrawLineShape text = Shape(kText, 270, 100);
  text.text = u"A long label text";
  text.font.lfHeight = -14;
  engine.DrawShape(&canvas.dc, text);
  EXPECT_GT(engine.TextWidth(), 40);
  const PixelSet drawn = Drawn();
  ASSERT_FALSE(drawn.empty());
  for (const auto& [x, y] : drawn) EXPECT_LE(x, 300);
}

TEST_F(LineEngineTest, ADottedLevelLineHasGapsThatLetTheBackgroundThrough) {
  // Golden section from row 200 to row 100: the dotted levels alternate line and background.
  engine.DrawShape(&canvas.dc, Shape(kGoldenSection, 100, 100, 200, 200));
  const int level = 200 - int(0.5 * 100);  // the 50% level
  int on = 0, off = 0;
  for (int x = 140; x < 200; ++x) (canvas.At(x, level) == kRed ? on : off)++;
  EXPECT_GT(on, 10);
  EXPECT_GT(off, 10);
  // Its solid end lines are unbroken.
  for (int x = 140; x < 200; ++x) EXPECT_EQ(canvas.At(x, 100), kRed) << x;
}

TEST_F(LineEngineTest, LevelLabelsShowInTheLineColourWithPriceOnTheRight) {
  // On the chart background of the current skin, labels XOR-ed with the label colour show in the
  // line colour.
  const COLORREF background = CColorManager::GetInstance()->GetColor(0) & 0xFFFFFF;
  canvas.dc.FillSolidRect(0, 0, kW, kH, background);
  chart.valueMin = 1000, chart.valueMax = 2000;
  std::vector<std::u16string> labels;
  SetTextRunHook([&](HDC, const TextRun& run) { labels.push_back(run.text); });
  engine.DrawShape(&canvas.dc, Shape(kPercent, 100, 100, 200, 200, RGB(0, 200, 255)));
  SetTextRunHook(nullptr);
  // Percent labels first, then the prices: 25% lies 25 px below p1 (row 125), its price is the
  // axis value there.
  ASSERT_EQ(labels.size(), 6u);
  EXPECT_EQ(labels[0], u"25%");
  EXPECT_EQ(labels[1], u"50%");
  EXPECT_EQ(labels[2], u"75%");
  const double at125 = 1000 + double(220 - 125) / 200 * 1000;
  EXPECT_EQ(CString(labels[3].c_str()), FormatString(u"%.3f", double(float(at125))));
  std::set<COLORREF> left, right;
  for (int y = 126; y < 140; ++y) {
    for (int x = 20; x < 60; ++x) left.insert(canvas.At(x, y));
    for (int x = 200; x < 260; ++x) right.insert(canvas.At(x, y));
  }
  // Text edges are smoothed: every label pixel is the line colour XOR-ed in at some coverage,
  // which over the background shows as a shade of the line colour.
  for (const std::set<COLORREF>* side : {&left, &right}) {
    EXPECT_GT(side->size(), 3u);
    for (COLORREF c : *side) {
      const COLORREF shown = (c ^ background) & 0xFFFFFF;
      EXPECT_EQ(GetRValue(shown), 0) << std::hex << c;
      EXPECT_LE(GetGValue(shown), GetBValue(shown)) << std::hex << c;
    }
  }
}

TEST_F(LineEngineTest, ALevelOnTheTopEdgeGetsNeitherLabelNorDottedLine) {
  // From row 0 to row 40: the 25% level lies at 10 (outside), 50% at 20 (the top edge), 75% at 30.
  std::vector<std::u16string> labels;
  SetTextRunHook([&](HDC, const TextRun& run) { labels.push_back(run.text); });
  engine.DrawShape(&canvas.dc, Shape(kPercent, 100, 0, 200, 40));
  SetTextRunHook(nullptr);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0], u"75%");
  for (int x = 21; x < 300; ++x) EXPECT_NE(canvas.At(x, 20), kRed) << x;
  int dotted = 0;
  for (int x = 21; x < 300; ++x) dotted += canvas.At(x, 30) == kRed;
  EXPECT_GT(dotted, 50);
}

TEST_F(LineEngineTest, GannFanDrawsNineRaysOnlyToTheRight) {
  engine.DrawShape(&canvas.dc, Shape(kGannFan, 150, 150, 140, 100));
  EXPECT_TRUE(Drawn().empty());
  // The second point one column right and 20 rows up: base slope 20, every ray steep.
  engine.DrawShape(&canvas.dc, Shape(kGannFan, 100, 200, 101, 180));
  const PixelSet drawn = Drawn();
  const float ratios[] = {0.125f, 0.25f, 0.33f, 0.5f, 1.0f, 2.0f, 3.03f, 4.0f, 8.0f};
  std::set<int> raysSeen;
  for (const auto& [x, y] : drawn) {
    ASSERT_LE(y, 200);
    ASSERT_GE(x, 100);
    bool onARay = false;
    for (int i = 0; i < 9; ++i) {
      const double ideal = 100 + (200 - y) / (ratios[i] * 20.0);
      if (std::fabs(x - ideal) <= 1.5) onARay = true, raysSeen.insert(i);
    }
    EXPECT_TRUE(onARay) << x << "," << y;
  }
  EXPECT_EQ(raysSeen.size(), 9u);
  // The 1.0 ray is solid: unbroken from the first point up to the top.
  for (int y = 21; y < 200; ++y) {
    const int x = 100 + (200 - y) / 20;
    EXPECT_TRUE(drawn.count({x, y}) || drawn.count({x + 1, y}) || drawn.count({x - 1, y})) << y;
  }
  // Right of the chart's last data point the fan is not drawn at all.
  chart.lastDataX = 99;
  Canvas past(kW, kH, kBack);
  engine.DrawShape(&past.dc, Shape(kGannFan, 100, 200, 101, 180));
  EXPECT_TRUE(past.Where(kRed).empty());
}

TEST_F(LineEngineTest, FibonacciCycleDrawsOnlyInsideAndRefreshesItsStep) {
  chart.barStep = 10;
  engine.DrawShape(&canvas.dc, Shape(kFibCycle, 0, 100));  // anchor left of the plot
  EXPECT_EQ(engine.BarStep(), 10);
  // 10, 20, 30, 50, 80, 130, 210: those strictly inside (20, 300), no "0" line at x = 0. The
  // dotted lines skip rows: look at a band of them below the labels.
  std::set<int> columns;
  for (const auto& [x, y] : Drawn())
    if (y > 140 && y < 160) columns.insert(x);
  EXPECT_EQ(columns, (std::set<int>{30, 50, 80, 130, 210}));
}

TEST_F(LineEngineTest, RegressionDrawsNothingWithoutDataAndStopsAtTheRightEdge) {
  engine.DrawShape(&canvas.dc, Shape(kRegressionChannel, 50, 100, 150, 100));
  EXPECT_TRUE(Drawn().empty());
  for (int x = 50; x < 150; x += 5) chart.points.push_back({x, 150 - (x - 50) / 5});
  engine.DrawShape(&canvas.dc, Shape(kRegressionChannel, 50, 100, 150, 100));
  const PixelSet channel = Drawn();
  // Continued dotted beyond the second point up to the right edge.
  EXPECT_TRUE(std::any_of(channel.begin(), channel.end(), [](auto p) { return p.first > 200; }));
  Canvas beyond(kW, kH, kBack);
  engine.DrawShape(&beyond.dc, Shape(kRegressionChannel, 50, 100, 310, 100));
  const PixelSet cut = beyond.Where(kRed);
  ASSERT_FALSE(cut.empty());
  // The second point lies beyond the edge: the solid lines run to it, no dotted continuation
  // (the dotted pattern would leave gaps in the last columns).
  for (int x = 290; x < 300; ++x) {
    int rows = 0;
    for (const auto& p : cut) rows += p.first == x;
    EXPECT_GE(rows, 1) << x;
  }
}

TEST_F(LineEngineTest, HandlesOfOneAnchorLinesAndOfCoincidingPoints) {
  auto handles = [&](const DrawLineShape& s) {
    Canvas cv(kW, kH, kBack);
    engine.DrawHandles(&cv.dc, s);
    return cv.Where(RGB(255, 0, 255)).size();
  };
  const std::size_t one = handles(Shape(kHorizontal, 100, 100, 200, 150));
  EXPECT_GT(one, 0u);
  EXPECT_EQ(handles(Shape(kSegment, 100, 100, 200, 150)), 2 * one);
  EXPECT_EQ(handles(Shape(kSegment, 100, 100, 100, 100)), one);
  EXPECT_EQ(handles(Shape(kUpArrow, 100, 100)), 0u);
  // HitHandle includes the left and top edges, not the right and bottom ones.
  engine.DrawHandles(&canvas.dc, Shape(kSegment, 100, 100, 200, 150));
  int which = -1;
  EXPECT_TRUE(engine.HitHandle(&which, Shape(kSegment, 100, 100, 200, 150), {97, 97}));
  EXPECT_EQ(which, 0);
  EXPECT_TRUE(engine.HitHandle(&which, Shape(kSegment, 100, 100, 200, 150), {202, 152}));
  EXPECT_EQ(which, 1);
  EXPECT_FALSE(engine.HitHandle(&which, Shape(kSegment, 100, 100, 200, 150), {103, 100}));
  EXPECT_FALSE(engine.HitHandle(&which, Shape(kSegment, 100, 100, 200, 150), {100, 103}));
}

TEST_F(LineEngineTest, MovingKeepsTheShapeVerticallyInsideButNeverClampsX) {
  struct Case {
    int type;
    POINT p1, p2;
    int dx, dy;
    POINT e1, e2;
  } cases[] = {
      {kSegment, {100, 60}, {150, 100}, -500, -100, {-400, 21}, {-350, 61}},  // up past the top
      {kSegment, {100, 100}, {150, 60}, 0, -100, {100, 61}, {150, 21}},       // the second point leads
      {kSegment, {100, 200}, {150, 180}, 0, 50, {100, 219}, {150, 199}},      // down past the bottom
      {kHorizontal, {100, 60}, {0, 0}, 0, -100, {100, 21}, {0, -39}},        // one anchor: only p1
  };
  for (const Case& c : cases) {
    // The hit shape's tool decides whether the second point is clamped too.
    engine.AddShape(c.p1, c.p2, c.type, kRed, false, nullptr);
    ASSERT_TRUE(engine.HitTest(c.p1.x, c.p1.y));
    POINT a = c.p1, b = c.p2;
    engine.MoveShape(&a, &b, 0, 0, c.dx, c.dy);
    EXPECT_TRUE(a.x == c.e1.x && a.y == c.e1.y && b.x == c.e2.x && b.y == c.e2.y)
        << c.type << ": " << a.x << "," << a.y << " " << b.x << "," << b.y;
    engine.ClearShapes();
  }
}

TEST_F(LineEngineTest, HitTestTakesTheFirstShapeAndKeepsTheHotShapeAfterAMiss) {
  engine.AddShape({50, 100}, {0, 0}, kHorizontal, kRed, false, nullptr);
  engine.AddShape({40, 100}, {250, 100}, kSegment, RGB(0, 255, 0), false, nullptr);
  DrawLineShape& hot = GetLineFamilyState(LineFamily::kIntraday).hotShape;
  ASSERT_TRUE(engine.HitTest(150, 100));
  EXPECT_EQ(hot.type, kHorizontal);  // the earlier of two overlapping shapes wins
  EXPECT_EQ(engine.HitShape().type, kHorizontal);
  EXPECT_FALSE(engine.HitTest(150, 150));
  EXPECT_EQ(hot.type, kHorizontal);
  EXPECT_EQ(hot.x1, 50);
  // Outside the plot nothing changes, not even the hot shape.
  hot.type = kArc;
  EXPECT_FALSE(engine.HitTest(10, 100));
  EXPECT_EQ(hot.type, kArc);
  // The tick family's hot shape is its own.
  EXPECT_EQ(GetLineFamilyState(LineFamily::kTick).hotShape.type, 0);
  EXPECT_TRUE(engine.RemoveShape(engine.Shapes()[0]));
  ASSERT_TRUE(engine.HitTest(150, 100));
  EXPECT_EQ(hot.type, kSegment);
}

TEST_F(LineEngineTest, ATextIsHitInsideItsMeasuredExtentOnlyWithALayerDC) {
  DrawLineShape text = Shape(kText, 100, 100);
  text.text = u"Breakout";
  text.font.lfHeight = -14;
  text.hasText = true;
  engine.AddShape(text.P1(), text.P2(), kText, kRed, true, &text);
  EXPECT_FALSE(engine.HitTest(105, 105));  // no layer-1 DC to measure on
  chart.layerDC = &canvas.dc;
  CFont font;
  font.CreateFontIndirect(&text.font);
  CFont* old = canvas.dc.SelectObject(&font);
  const CSize extent = canvas.dc.GetTextExtent(text.text);
  canvas.dc.SelectObject(old);
  EXPECT_TRUE(engine.HitTest(101, 101));
  EXPECT_TRUE(engine.HitTest(100 + extent.cx - 1, 100 + extent.cy - 1));
  EXPECT_FALSE(engine.HitTest(100 + extent.cx, 105));
  EXPECT_EQ(chart.lent, 0);
}

}  // namespace

namespace {

// Every tool with its handles on one 900 x 500 pane, on the chart background of both skins, for
// a look at tests/drawlines/line-tools-<skin>.png.
TEST(LineEnginePicture, EveryToolOnBothSkins) {
  CColorManager* colours = CColorManager::GetInstance();
  const int skin = colours->m_nSkin;
  for (int white = 0; white < 2; ++white) {
    colours->m_nSkin = white ? CColorManager::kWhiteSkin : 0;
    ResetLineFamilyStates();
    const COLORREF background = colours->GetColor(0) & 0xFFFFFF;
    Canvas cv(1000, 540, background);
    FakeDrawLineChart chart;
    chart.plot = {66, 20, 966, 520};
    chart.valueMin = 2300, chart.valueMax = 2400;
    chart.barStep = 6;
    for (int x = 500; x < 700; x += 6) chart.points.push_back({x, 300 + int(40 * std::sin(x / 30.0)) - (x - 500) / 4});
    CFenShiDrawLine engine(LineFamily::kIntraday, &chart, 0);
    engine.RefreshPlot();
    const COLORREF line = white ? RGB(0, 0, 200) : RGB(255, 200, 0);
    DrawLineShape text;
    text.text = u"Resistance 2,380";
    text.font.lfHeight = -14;
    struct Tool {
      int type;
      POINT p1, p2;
    } tools[] = {
        {kSegment, {80, 60}, {200, 120}},        {kTrendLine, {80, 480}, {140, 450}},
        {kHorizontal, {80, 500}, {}},            {kVertical, {960, 100}, {}},
        {kUp45, {220, 500}, {}},                 {kDown45, {220, 40}, {}},
        {kParallel, {300, 160}, {380, 140}},     {kGannFan, {80, 300}, {180, 250}},
        {kSpeedLines, {420, 480}, {520, 380}},   {kGoldenSection, {250, 380}, {330, 460}},
        {kPercent, {600, 60}, {700, 120}},       {kComplexPercent, {760, 200}, {860, 300}},
        {kRegressionBand, {500, 0}, {600, 0}},   {kRegressionChannel, {600, 0}, {690, 0}},
        {kCycleLines, {700, 400}, {740, 400}},   {kFibCycle, {400, 500}, {}},
        {kUpArrow, {450, 200}, {}},              {kDownArrow, {475, 200}, {}},
        {kNorthEastArrow, {500, 200}, {}},       {kNorthWestArrow, {525, 200}, {}},
        {kSouthEastArrow, {550, 200}, {}},       {kSouthWestArrow, {575, 200}, {}},
        {kRectangle, {620, 440}, {700, 500}},    {kText, {720, 460}, {}},
        {kSine, {80, 200}, {120, 170}},          {kArc, {820, 440}, {880, 380}},
    };
    // Arrows and texts are XOR-ed over the background: the managers hand them colour XOR background.
    for (const Tool& t : tools) {
      const bool xored = t.type == kText || IsArrow(t.type);
      engine.AddShape(t.p1, t.p2, t.type, xored ? engine.LabelColour(line) : line, t.type == kText, &text);
    }
    engine.DrawAll(&cv.dc);
    for (const DrawLineShape& s : engine.Shapes()) engine.DrawHandles(&cv.dc, s);
    EXPECT_GT(cv.Colours().size(), 10u);
    std::filesystem::create_directories(VRM2_TEST_OUTPUT_DIR "/drawlines");
    EXPECT_TRUE(cv.Image().save(QString::fromStdString(std::string(VRM2_TEST_OUTPUT_DIR "/drawlines/line-tools-") +
                                                       (white ? "white" : "black") + ".png")));
  }
  colours->m_nSkin = skin;
  ResetLineFamilyStates();
}

}  // namespace
