// The drawn lines' anchors and pixels on the three chart families over fake charts: capturing
// anchors, folding offsets, rebuilding points after scrolling, snapping clicks and typed times,
// keeping moved points over the data, and K-line cycle lines on whole bars.
#include <gtest/gtest.h>

#include <vector>

#include "controls/ColorManager.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/FenShiDrawLine.h"
#include "drawlines/LineCoords.h"
#include "fakes/FakeDrawLineChart.h"

namespace {

using namespace linetool;

constexpr std::int32_t kT0 = 1767225600;  // 2026-01-01 00:00 UTC

// 100 K-line bars a minute apart, 50 visible from bar 20, bar width 5 and gap 2, no left axis.
void MakeKLine(FakeDrawLineChart& c, std::int32_t spacing = 60) {
  c.times.clear();
  for (int i = 0; i < 100; ++i) c.times.push_back(kT0 + i * spacing);
  c.first = 20, c.count = 50, c.barStep = 7, c.barWidth = 5, c.axisLeft = 0;
  c.plot = {0, 22, 600, 400};
  c.valueMin = 2300, c.valueMax = 2400;
  c.periodCode = 35;
}

// 240 minute points of one day, 4 px apart, right of the 66-px axis.
void MakeIntraday(FakeDrawLineChart& c) {
  c.times.clear();
  for (int i = 0; i < 240; ++i) c.times.push_back(kT0 + 60 + i * 60);
  c.first = 0, c.count = 240, c.barStep = 4, c.axisLeft = 66;
  c.plot = {66, 13, 1100, 400};
  c.valueMin = 2300, c.valueMax = 2400;
}

DrawLineItem Line(int type, POINT p1, POINT p2 = {}) {
  DrawLineItem l;
  l.type = type;
  l.points[0] = p1, l.points[1] = p2;
  l.Color() = RGB(255, 0, 0);
  return l;
}

class LineCoordsTest : public ::testing::Test {
 protected:
  LineCoordsTest() { ResetLineFamilyStates(); }
  ~LineCoordsTest() override { ResetLineFamilyStates(); }
  FakeDrawLineChart chart;
};

TEST_F(LineCoordsTest, KLineOffsetsAreWholeBarsFoldedIntoTheBarsTime) {
  MakeKLine(chart);
  const LineCoords k(LineFamily::kKLine, chart, 0);
  // 3.6 bar steps right of the first visible bar.
  DrawLineItem line = Line(kHorizontal, {25, 200});
  k.CaptureAnchors(line);
  EXPECT_EQ(line.beginTime, chart.times[20]);
  EXPECT_EQ(line.beginOffset, 3.0);
  EXPECT_NEAR(line.beginPrice, 2300 + (400.0 - 200) / (400 - 22) * 100, 1e-3);
  std::vector<DrawLineItem> lines{line};
  CFenShiDrawLine engine(LineFamily::kKLine, &chart, 0);
  ASSERT_TRUE(k.UpdateLinePoints(lines, engine, nullptr));
  EXPECT_EQ(lines[0].beginTime, chart.times[23]);
  EXPECT_EQ(lines[0].beginOffset, 0.0);
  ASSERT_EQ(engine.Shapes().size(), 1u);
  EXPECT_EQ(engine.Shapes()[0].x1, 3 * 7 + 2);  // the centre of bar 23
  EXPECT_EQ(engine.Shapes()[0].y1, 200);
}

TEST_F(LineCoordsTest, IntradayOffsetsAreFractionsAndNormaliseToTheMinuteAtOrBefore) {
  MakeIntraday(chart);
  const LineCoords c(LineFamily::kIntraday, chart, 0);
  DrawLineItem line = Line(kVertical, {66 + 10, 100});  // 2.5 minute steps
  c.CaptureAnchors(line);
  EXPECT_EQ(line.beginTime, chart.times[0]);
  EXPECT_EQ(line.beginOffset, 2.5);
  std::int32_t t = line.beginTime;
  double offset = line.beginOffset;
  ASSERT_TRUE(c.NormaliseAnchor(t, offset));
  EXPECT_EQ(t, chart.times[2]);
  EXPECT_EQ(offset, 0.0);
  // Past the last point the walk stops there; from a time that is no minute point it fails.
  t = chart.times[238], offset = 5;
  ASSERT_TRUE(c.NormaliseAnchor(t, offset));
  EXPECT_EQ(t, chart.times[239]);
  t = chart.times[1], offset = -3;
  EXPECT_FALSE(c.NormaliseAnchor(t, offset));
  EXPECT_EQ(t, chart.times[1]);
  EXPECT_EQ(offset, -3.0);
  t = kT0 - 86400, offset = 1;
  EXPECT_FALSE(c.NormaliseAnchor(t, offset));
}

TEST_F(LineCoordsTest, TwoTicksOfOneSecondShowOnTheFirstTickOfThatSecond) {
  chart.times = {kT0, kT0 + 1, kT0 + 1, kT0 + 2, kT0 + 3};
  chart.first = 0, chart.count = 5, chart.barStep = 10, chart.axisLeft = 0;
  chart.plot = {0, 13, 500, 300};
  const LineCoords c(LineFamily::kTick, chart, 0);
  DrawLineItem a = Line(kVertical, {10, 100}), b = Line(kVertical, {20, 100});
  c.CaptureAnchors(a);
  c.CaptureAnchors(b);
  EXPECT_EQ(a.beginOffset, 1.0);
  EXPECT_EQ(b.beginOffset, 2.0);
  std::vector<DrawLineItem> lines{a, b};
  CTickDrawLine engine(&chart, 0);
  ASSERT_TRUE(c.UpdateLinePoints(lines, engine, nullptr));
  ASSERT_EQ(engine.Shapes().size(), 2u);
  EXPECT_EQ(engine.Shapes()[0].x1, 10);
  EXPECT_EQ(engine.Shapes()[1].x1, 10);
}

TEST_F(LineCoordsTest, ALineLeavingTheVisibleBarsIsHiddenAndComesBackInPlace) {
  MakeKLine(chart);
  const LineCoords c(LineFamily::kKLine, chart, 0);
  DrawLineItem seg = Line(kSegment, {5 * 7 + 2, 300}, {10 * 7 + 2, 150});  // bars 25 and 30
  c.CaptureAnchors(seg);
  std::vector<DrawLineItem> lines{seg};
  CFenShiDrawLine engine(LineFamily::kKLine, &chart, 0);
  std::vector<char> shown;
  ASSERT_TRUE(c.UpdateLinePoints(lines, engine, &shown));
  ASSERT_EQ(engine.Shapes().size(), 1u);
  const DrawLineShape before = engine.Shapes()[0];
  const DrawLineItem anchored = lines[0];
  chart.first = 26;  // scrolled: bar 25 is no longer visible
  ASSERT_TRUE(c.UpdateLinePoints(lines, engine, &shown));
  EXPECT_TRUE(engine.Shapes().empty());
  EXPECT_EQ(shown, std::vector<char>{0});
  EXPECT_EQ(lines[0].beginTime, anchored.beginTime);
  EXPECT_EQ(lines[0].beginPrice, anchored.beginPrice);
  chart.first = 15;  // scrolled back further left: the same bars, further right
  ASSERT_TRUE(c.UpdateLinePoints(lines, engine, &shown));
  ASSERT_EQ(engine.Shapes().size(), 1u);
  EXPECT_EQ(engine.Shapes()[0].x1, before.x1 + 5 * 7);
  EXPECT_EQ(engine.Shapes()[0].y1, before.y1);
  EXPECT_EQ(engine.Shapes()[0].y2, before.y2);
  // Without data nothing changes.
  chart.count = 0;
  EXPECT_FALSE(c.UpdateLinePoints(lines, engine, &shown));
  EXPECT_EQ(engine.Shapes().size(), 1u);
}

TEST_F(LineCoordsTest, ALineOfAnotherDayIsNotShownAndKeepsItsAnchors) {
  MakeIntraday(chart);
  const LineCoords c(LineFamily::kIntraday, chart, 0);
  DrawLineItem other = Line(kSegment, {});
  other.beginTime = kT0 - 86400 + 600, other.beginOffset = 1.5, other.beginPrice = 2350;
  other.endTime = kT0 - 86400 + 1200, other.endOffset = 0, other.endPrice = 2360;
  DrawLineItem today = Line(kHorizontal, {80, 200});
  c.CaptureAnchors(today);
  std::vector<DrawLineItem> lines{other, today};
  CFenShiDrawLine engine(LineFamily::kIntraday, &chart, 0);
  ASSERT_TRUE(c.UpdateLinePoints(lines, engine, nullptr));
  ASSERT_EQ(engine.Shapes().size(), 1u);
  EXPECT_EQ(engine.Shapes()[0].type, kHorizontal);
  EXPECT_EQ(lines[0].beginTime, other.beginTime);
  EXPECT_EQ(lines[0].beginOffset, 1.5);
  EXPECT_EQ(lines[0].endTime, other.endTime);
  EXPECT_EQ(lines[0].endPrice, 2360.0f);
}

TEST_F(LineCoordsTest, AFibonacciCycleBetweenBarsIsPutOnABarCentreWithWholeBars) {
  MakeKLine(chart);
  const LineCoords c(LineFamily::kKLine, chart, 0);
  std::vector<DrawLineItem> lines{Line(kCycleLines, {2 * 7 + 5, 200}, {6 * 7 + 1, 200})};
  c.CaptureAnchors(lines[0]);
  // As placed (points between bars), then re-snapped.
  const std::vector<char> shown{1};
  c.CycleSnap(lines, shown);
  EXPECT_EQ(lines[0].points[0].x, 2 * 7 + 2);
  EXPECT_EQ(lines[0].points[1].x, 2 * 7 + 2 + 7 * 3);  // 26 px is 3 whole bars
  CFenShiDrawLine engine(LineFamily::kKLine, &chart, 0);
  ASSERT_TRUE(c.UpdateLinePoints(lines, engine, nullptr));
  EXPECT_EQ(engine.Shapes()[0].x1, 16);
  EXPECT_EQ(engine.Shapes()[0].x2, 37);
  // A line not shown keeps its anchors.
  DrawLineItem hidden = lines[0];
  hidden.points[0].x = 1000;
  std::vector<DrawLineItem> more{hidden};
  c.CycleSnap(more, {0});
  EXPECT_EQ(more[0].beginTime, hidden.beginTime);
}

TEST_F(LineCoordsTest, TypedTimesMoveOntoABar) {
  struct Case {
    const char* name;
    std::int32_t spacing;
    int period;
    std::int64_t in, out;
  } cases[] = {
      {"between two 5-minute bars: forward to the next", 300, 1, kT0 + 20 * 300 + 120, kT0 + 21 * 300},
      {"after the last visible bar", 300, 1, kT0 + 90 * 300, kT0 + 69 * 300},
      {"before the first visible bar", 300, 1, kT0, kT0 + 20 * 300},
      {"a period without a step stays", 300, 0, kT0 + 20 * 300 + 120, kT0 + 20 * 300 + 120},
      {"day bars two days apart step a day", 2 * 86400, 5, kT0 + 20 * 2 * 86400 + 86400, kT0 + 21 * 2 * 86400},
  };
  for (const Case& k : cases) {
    MakeKLine(chart, k.spacing);
    chart.periodCode = k.period;
    std::int64_t t = k.in;
    LineCoords(LineFamily::kKLine, chart, 0).SnapTimeToBar(t);
    EXPECT_EQ(t, k.out) << k.name;
  }
  // Intraday: a minute of the midday break moves to the first minute after it.
  MakeIntraday(chart);
  for (int i = 120; i < 240; ++i) chart.times[std::size_t(i)] += 3600;
  std::int64_t t = chart.times[119] + 600;
  LineCoords(LineFamily::kIntraday, chart, 0).SnapTimeToBar(t);
  EXPECT_EQ(t, chart.times[120]);
}

TEST_F(LineCoordsTest, ClicksSnapAndMovedPointsStayOverTheData) {
  // K-line: bar centres; data ends one slot after the last bar less the bar width.
  MakeKLine(chart);
  const LineCoords k(LineFamily::kKLine, chart, 0);
  EXPECT_EQ(k.SnapX(0), 2);
  EXPECT_EQ(k.SnapX(13), 9);
  EXPECT_EQ(k.EndX(), 50 * 7 - 5);
  // Intraday: the minute at or left of x, the next one within 0.01 step; step 0 gives the axis.
  MakeIntraday(chart);
  const LineCoords m(LineFamily::kIntraday, chart, 0);
  EXPECT_EQ(m.SnapX(66 + 9), 66 + 8);
  EXPECT_EQ(m.SnapX(66 + 12), 66 + 12);
  EXPECT_EQ(m.EndX(), 240 * 4 + 66);
  chart.barStep = 3.0 + 1e-9;
  EXPECT_EQ(m.SnapX(66 + 9), 66 + 9);  // 2.9999... steps is the third minute, not the second
  chart.barStep = 0;
  EXPECT_EQ(m.SnapX(500), 66);
  chart.barStep = 4;
  // Tick: the tick at or left of x; the end is the slot after the last visible tick.
  FakeDrawLineChart tick;
  tick.times = {kT0, kT0 + 1, kT0 + 2, kT0 + 3};
  tick.first = 0, tick.count = 4, tick.barStep = 10, tick.axisLeft = 0;
  const LineCoords t(LineFamily::kTick, tick, 0);
  EXPECT_EQ(t.SnapX(19), 10);
  EXPECT_EQ(t.EndX(), 40);

  struct Move {
    const char* name;
    bool oneAnchor, oneEnd;
    POINT p1, p2, e1, e2;
  } moves[] = {
      {"one anchor past the end", true, false, {2000, 50}, {}, {66 + 239 * 4, 50}, {}},
      {"one anchor before the start", true, false, {10, 50}, {}, {66, 50}, {}},
      {"whole line past the end keeps its width", false, false, {1000, 50}, {1100, 60}, {1022 - 100, 50}, {1022, 60}},
      {"one end past the end", false, true, {1000, 50}, {1100, 60}, {1000, 50}, {1022, 60}},
      {"whole line before the start", false, false, {40, 50}, {100, 60}, {66, 50}, {126, 60}},
  };
  for (const Move& mv : moves) {
    POINT a = mv.p1, b = mv.p2;
    m.ClampMovedPoints(mv.oneAnchor, &a, &b, mv.oneEnd);
    EXPECT_TRUE(a.x == mv.e1.x && a.y == mv.e1.y && b.x == mv.e2.x && b.y == mv.e2.y)
        << mv.name << ": " << a.x << " " << b.x;
  }
  DrawLineShape s;
  s.x1 = 100, s.x2 = 160;
  m.ShiftToEnd(s);
  EXPECT_EQ(s.x1, m.EndX());
  EXPECT_EQ(s.x2, m.EndX() + 60);
  POINT p{5, 7};
  m.ClampToEnd(&p);
  EXPECT_EQ(p.x, m.EndX());
}

TEST_F(LineCoordsTest, ArrowsSitEightPixelsLeftAndXoredColoursFollowTheSkin) {
  MakeIntraday(chart);
  const LineCoords c(LineFamily::kIntraday, chart, 0);
  DrawLineItem arrow = Line(kUpArrow, {66 + 40, 200});
  DrawLineItem text = Line(kText, {66 + 40, 100});
  text.text = u"note";
  c.CaptureAnchors(arrow);
  c.CaptureAnchors(text);
  std::vector<DrawLineItem> lines{arrow, text};
  CFenShiDrawLine engine(LineFamily::kIntraday, &chart, 0);
  ASSERT_TRUE(c.UpdateLinePoints(lines, engine, nullptr));
  EXPECT_EQ(engine.Shapes()[0].x1, 66 + 40 - 8);
  EXPECT_EQ(engine.Shapes()[1].x1, 66 + 40);
  EXPECT_EQ(engine.Shapes()[1].text, CString(u"note"));
  const COLORREF xored = LineCoords::DrawColourOf(LineFamily::kIntraday, arrow);
  EXPECT_EQ(engine.Shapes()[0].colour, xored);
  EXPECT_EQ(engine.Shapes()[1].colour, xored);
  EXPECT_EQ(LineCoords::DrawColourOf(LineFamily::kKLine, text), text.Color());
  // A K-line arrow is XOR-ed over the K-line chart's own background.
  EXPECT_EQ(LineCoords::DrawColourOf(LineFamily::kKLine, arrow),
            (arrow.Color() ^ CColorManager::GetInstance()->GetColor(48)) & 0xFFFFFF);
  EXPECT_EQ(LineCoords::DrawColourOf(LineFamily::kTick, Line(kSegment, {})), RGB(255, 0, 0));
}

}  // namespace
