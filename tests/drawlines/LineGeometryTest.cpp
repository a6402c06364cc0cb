// The pixel geometry of the line tools without a DC: where lines meet the plot's border, the
// level sets, the arc, the regression fit, and the hit rule of every tool.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "drawlines/DrawLineTools.h"
#include "drawlines/LineGeometry.h"

namespace {

using namespace linetool;

constexpr RECT kPlot{66, 113, 934, 500};  // W = 868, H = 387

bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

std::string Str(POINT p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

TEST(LineGeometry, ExtendToPaneMeetsTheBorderInCandidateOrder) {
  struct Case {
    const char* name;
    POINT p1, p2;
    int mode;
    POINT e1, e2;
  } cases[] = {
      {"vertical takes top and bottom", {300, 200}, {300, 250}, 0, {300, 113}, {300, 500}},
      {"horizontal takes left and right", {300, 200}, {350, 200}, 0, {66, 200}, {934, 200}},
      // Through the lower-left corner with slope 1: left (0,0), top (387,387) and bottom (0,0):
      // the duplicate corner is skipped, the second point is the top crossing.
      {"through the lower-left corner", {66, 500}, {166, 400}, 0, {66, 500}, {453, 113}},
      // Slope +1 from (100, 300): plot (34, 200), c = 166: left (0,166), top (221,387).
      {"mode +1", {100, 300}, {0, 0}, 1, {66, 334}, {287, 113}},
      // Slope -1 from the same point: c = 234: left (0,234), bottom (234,0).
      {"mode -1", {100, 300}, {0, 0}, -1, {66, 266}, {300, 500}},
      // Through the upper-left corner falling to the right: left and top both (0, 387),
      // the third candidate is the right or bottom crossing.
      {"through the upper-left corner", {66, 113}, {166, 213}, 0, {66, 113}, {453, 500}},
  };
  for (const Case& c : cases) {
    POINT a = c.p1, b = c.p2;
    EXPECT_GE(linegeom::ExtendToPane(kPlot, &a, &b, c.mode), 1) << c.name;
    EXPECT_TRUE(a == c.e1 && b == c.e2) << c.name << ": " << Str(a) << " " << Str(b);
  }
}

TEST(LineGeometry, AFlatLineMeetsOnlyTheSidesAndAMissChangesNothing) {
  POINT a{}, b{};
  EXPECT_EQ(linegeom::ExtendSlopeToPane(kPlot, 0.0f, &a, &b, 100), 2);
  EXPECT_TRUE(a == (POINT{66, 400}) && b == (POINT{934, 400})) << Str(a) << Str(b);
  a = {1, 1}, b = {2, 2};
  EXPECT_EQ(linegeom::ExtendSlopeToPane(kPlot, 0.0f, &a, &b, 1000), 0);
  EXPECT_TRUE(a == (POINT{1, 1}) && b == (POINT{2, 2}));
  // A nearly flat slope keeps its crossings defined (no overflow into the int conversion).
  EXPECT_EQ(linegeom::ExtendSlopeToPane(kPlot, 1e-30f, &a, &b, 100), 2);
}

TEST(LineGeometry, ASegmentLeavesThePlotAtTheCrossingBetweenItsEnds) {
  struct Case {
    POINT inside, outside, exit;
  } cases[] = {
      {{300, 300}, {300, 50}, {300, 113}},
      {{300, 300}, {1000, 300}, {934, 300}},
      {{500, 300}, {0, 300}, {66, 300}},
      {{300, 300}, {300, 600}, {300, 500}},    // upright, leaving at the bottom
      {{100, 400}, {1100, 200}, {934, 234}},   // slope 0.2: c = 93, right crossing 93 + 173
      {{1100, 200}, {100, 400}, {934, 234}},   // the outside point given first
  };
  for (const Case& c : cases) {
    POINT exit{};
    ASSERT_TRUE(linegeom::SegmentExit(kPlot, c.inside, c.outside, &exit));
    EXPECT_TRUE(exit == c.exit) << Str(c.inside) << " -> " << Str(exit);
  }
}

TEST(LineGeometry, LevelsLieAtTheirShareOfTheRangeFromTheSecondPoint) {
  // p1 100 px above p2.
  EXPECT_EQ(linegeom::LevelYs(kGoldenSection, 300, 400), (std::vector<int>{362, 350, 339, 239, 139}));
  EXPECT_EQ(linegeom::LevelYs(kPercent, 300, 400), (std::vector<int>{325, 350, 375}));
  // p1 below p2: the levels go down from p2.
  EXPECT_EQ(linegeom::LevelYs(kPercent, 400, 300), (std::vector<int>{375, 350, 325}));
  EXPECT_TRUE(linegeom::LevelYs(kGoldenSection, 300, 300).empty());
  const linegeom::LevelTable complex = linegeom::LevelTableOf(kComplexPercent);
  ASSERT_EQ(complex.count, 9);
  EXPECT_EQ(complex.distances[6], 0.333);
  EXPECT_EQ(std::u16string(complex.labels[6]), u"67.5%");
}

TEST(LineGeometry, ArcCasesGiveTheirBoxesStartsAndEnds) {
  struct Case {
    POINT p1, p2;
    RECT box;
    POINT end;
  } cases[] = {
      {{100, 200}, {130, 150}, {70, 100, 130, 200}, {100, 100}},   // y1 >= y2, x2 >= x1
      {{100, 200}, {70, 150}, {40, 150, 100, 250}, {40, 200}},     // y1 >= y2, x2 < x1
      {{100, 200}, {70, 250}, {70, 200, 130, 300}, {100, 300}},    // y1 < y2, x1 >= x2
      {{100, 200}, {130, 250}, {100, 150, 160, 250}, {160, 200}},  // y1 < y2, x1 < x2
      {{100, 200}, {100, 150}, {100, 100, 100, 200}, {100, 100}},  // x1 = x2: zero width
      {{100, 200}, {130, 200}, {70, 200, 130, 200}, {100, 200}},   // y1 = y2: zero height
  };
  for (const Case& c : cases) {
    const linegeom::ArcGeometry g = linegeom::ArcOf(c.p1, c.p2);
    EXPECT_TRUE(g.box.left == c.box.left && g.box.top == c.box.top && g.box.right == c.box.right &&
                g.box.bottom == c.box.bottom)
        << Str(c.p1) << Str(c.p2);
    EXPECT_TRUE(g.start == c.p1);
    EXPECT_TRUE(g.end == c.end) << Str(g.end);
  }
}

TEST(LineGeometry, RegressionFitsTheLineAndItsExtremeParallels) {
  // y = 2x + 10 exactly, the highest point 5 above and the lowest 7 below its line.
  const std::vector<POINT> fit{{10, 30}, {20, 50}, {30, 70}, {40, 90}};
  const std::vector<POINT> highs{{10, 30}, {20, 45}, {30, 70}, {40, 90}};
  const std::vector<POINT> lows{{10, 30}, {20, 50}, {30, 77}, {40, 90}};
  const auto f = linegeom::FitPoints(fit, highs, lows);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->k, 2.0);
  EXPECT_DOUBLE_EQ(f->centre, 10.0);
  EXPECT_DOUBLE_EQ(f->upper, 5.0);
  EXPECT_DOUBLE_EQ(f->lower, 17.0);
  // A hand-made scatter: x 0,1,2,3 and y 1,3,2,5: slope 1.1, intercept 1.1.
  const std::vector<POINT> scatter{{0, 1}, {1, 3}, {2, 2}, {3, 5}};
  const auto g = linegeom::FitPoints(scatter, {}, {});
  ASSERT_TRUE(g);
  EXPECT_NEAR(g->k, 1.1, 1e-12);
  EXPECT_NEAR(g->centre, 1.1, 1e-12);
  // No points, one point, or all in one column: no fit (no division by zero).
  EXPECT_FALSE(linegeom::FitPoints({}, {}, {}));
  EXPECT_FALSE(linegeom::FitPoints({{5, 5}}, {}, {}));
  EXPECT_FALSE(linegeom::FitPoints({{5, 5}, {5, 9}}, {}, {}));
}

TEST(LineGeometry, TheSinePassesThroughBothPointsAndRepeats) {
  const POINT p1{100, 300}, p2{140, 200};
  EXPECT_EQ(linegeom::SineY(100, p1, p2), 300);
  EXPECT_EQ(linegeom::SineY(140, p1, p2), 200);
  EXPECT_NEAR(linegeom::SineY(180, p1, p2), 300, 1);  // a quarter period on: back on the first level
  EXPECT_EQ(linegeom::SineY(220, p1, p2), 400);
  EXPECT_EQ(linegeom::SineY(120, p1, {100, 200}), 300);  // x1 = x2: flat
}

// --- hit rules

class ScriptedHitContext : public linegeom::HitContext {
 public:
  double BarStep() const override { return step; }
  std::optional<linegeom::RegressionFit> Fit(int, int) const override { return fit; }
  bool TextExtent(const DrawLineShape&, SIZE* size) const override {
    if (!measurable) return false;
    *size = SIZE{40, 12};
    return true;
  }
  double step = 8.0;
  std::optional<linegeom::RegressionFit> fit;
  bool measurable = true;
};

DrawLineShape Shape(int type, int x1, int y1, int x2 = 0, int y2 = 0) {
  DrawLineShape s;
  s.type = type;
  s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
  return s;
}

TEST(LineGeometry, EachToolIsHitWhereItIsDrawn) {
  const RECT plot{0, 0, 1000, 600};
  ScriptedHitContext context;
  context.fit = linegeom::RegressionFit{0.5, 90, 100, 110};
  struct Case {
    const char* name;
    DrawLineShape shape;
    POINT at;
    bool hit;
  } cases[] = {
      {"horizontal on its row", Shape(kHorizontal, 300, 200), {500, 200}, true},
      {"horizontal a row off", Shape(kHorizontal, 300, 200), {500, 199}, false},
      {"vertical on its column", Shape(kVertical, 300, 200), {300, 20}, true},
      {"vertical a column off", Shape(kVertical, 300, 200), {301, 20}, false},
      {"segment 3 px off", Shape(kSegment, 100, 100, 200, 200), {150, 153}, true},
      {"segment 4 px off", Shape(kSegment, 100, 100, 200, 200), {150, 154}, false},
      {"segment beyond its end", Shape(kSegment, 100, 100, 200, 200), {210, 210}, false},
      {"steep segment by x", Shape(kSegment, 100, 100, 110, 300), {108, 250}, true},
      {"vertical segment any y", Shape(kSegment, 100, 100, 100, 300), {102, 500}, true},
      {"trend line beyond the points", Shape(kTrendLine, 100, 100, 200, 200), {210, 210}, true},
      {"trend line 4 px off", Shape(kTrendLine, 100, 100, 200, 200), {150, 154}, false},
      {"up 45 right of its point", Shape(kUp45, 100, 300), {150, 251}, true},
      {"up 45 left of its point", Shape(kUp45, 100, 300), {50, 350}, false},
      {"down 45 right of its point", Shape(kDown45, 100, 300), {150, 349}, true},
      {"parallel: the upper copy", Shape(kParallel, 100, 300, 200, 250), {400, 100}, true},
      {"parallel: between the lines", Shape(kParallel, 100, 300, 200, 250), {400, 175}, false},
      {"gann fan right of its point", Shape(kGannFan, 100, 300, 200, 200), {300, 100}, true},
      {"gann fan: the 0.5 ray", Shape(kGannFan, 100, 300, 200, 200), {300, 200}, true},
      {"gann fan left of its point", Shape(kGannFan, 100, 300, 200, 200), {50, 350}, false},
      {"speed line 0.333", Shape(kSpeedLines, 100, 300, 400, 0), {400, 200}, true},
      {"golden section level 61.8%", Shape(kGoldenSection, 100, 300, 200, 400), {700, 340}, true},
      {"golden section off the levels", Shape(kGoldenSection, 100, 300, 200, 400), {700, 320}, false},
      {"percentage on p1's row", Shape(kPercent, 100, 300, 200, 400), {900, 302}, true},
      {"regression band on the centre", Shape(kRegressionBand, 100, 0, 300, 0), {200, 202}, true},
      {"regression band at its end", Shape(kRegressionBand, 100, 0, 300, 0), {300, 250}, false},
      {"regression channel beyond x2", Shape(kRegressionChannel, 100, 0, 300, 0), {400, 290}, true},
      {"cycle lines third line", Shape(kCycleLines, 100, 0, 150, 0), {201, 50}, true},
      {"cycle lines between lines", Shape(kCycleLines, 100, 0, 150, 0), {125, 50}, false},
      {"cycle lines before x1", Shape(kCycleLines, 100, 0, 150, 0), {50, 50}, false},
      {"fibonacci cycle 5 steps on", Shape(kFibCycle, 100, 0), {141, 50}, true},
      {"fibonacci cycle 4 steps on", Shape(kFibCycle, 100, 0), {132, 50}, false},
      {"up arrow inside its cell", Shape(kUpArrow, 50, 60), {51, 61}, true},
      {"up arrow far corner", Shape(kUpArrow, 50, 60), {65, 75}, true},
      {"up arrow on its anchor", Shape(kUpArrow, 50, 60), {50, 60}, false},
      {"up arrow past its cell", Shape(kUpArrow, 50, 60), {66, 76}, false},
      {"rectangle left edge", Shape(kRectangle, 100, 300, 200, 200), {101, 250}, true},
      {"rectangle right edge", Shape(kRectangle, 100, 300, 200, 200), {199, 250}, true},
      {"rectangle top edge", Shape(kRectangle, 100, 300, 200, 200), {150, 201}, true},
      {"rectangle bottom edge", Shape(kRectangle, 100, 300, 200, 200), {150, 299}, true},
      {"rectangle inside", Shape(kRectangle, 100, 300, 200, 200), {150, 250}, false},
      {"text inside its extent", Shape(kText, 100, 100), {139, 111}, true},
      {"text past its extent", Shape(kText, 100, 100), {140, 105}, false},
      {"sine on its curve", Shape(kSine, 100, 300, 140, 200), {180, 302}, true},
      {"arc on its apex", Shape(kArc, 100, 200, 130, 150), {100, 150}, true},
      {"arc on its side", Shape(kArc, 100, 200, 130, 150), {130, 150}, true},
      {"arc past its width", Shape(kArc, 100, 200, 130, 150), {131, 150}, false},
      {"arc with x1 = x2", Shape(kArc, 100, 200, 100, 150), {100, 150}, false},
      {"eraser code", Shape(kEraser, 100, 100, 200, 200), {150, 150}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(linegeom::HitShape(plot, c.shape, c.at.x, c.at.y, context), c.hit) << c.name;
}

TEST(LineGeometry, RegressionAndTextNeedTheirData) {
  const RECT plot{0, 0, 1000, 600};
  ScriptedHitContext context;  // no fit
  EXPECT_FALSE(linegeom::HitShape(plot, Shape(kRegressionBand, 100, 0, 300, 0), 200, 200, context));
  context.measurable = false;
  EXPECT_FALSE(linegeom::HitShape(plot, Shape(kText, 100, 100), 110, 105, context));
}

TEST(LineGeometry, AnArcIsHitOnlyOverItsEllipse) {
  // Points beyond the ellipse's width would take the root of a negative number: they are misses,
  // on both sides of each of the four cases, also level with the centre.
  const RECT plot{0, 0, 1000, 600};
  ScriptedHitContext context;
  const DrawLineShape arcs[] = {Shape(kArc, 100, 200, 130, 250), Shape(kArc, 100, 200, 70, 250),
                                Shape(kArc, 100, 200, 70, 150), Shape(kArc, 100, 200, 130, 150)};
  for (const DrawLineShape& arc : arcs) {
    const linegeom::ArcGeometry g = linegeom::ArcOf(arc.P1(), arc.P2());
    EXPECT_TRUE(linegeom::HitShape(plot, arc, arc.x1, arc.y1, context)) << Str(arc.P2());
    for (int y = g.centre.y - 60; y <= g.centre.y + 60; y += 10) {
      EXPECT_FALSE(linegeom::HitShape(plot, arc, g.fromX - 1, y, context)) << Str(arc.P2()) << y;
      EXPECT_FALSE(linegeom::HitShape(plot, arc, g.toX + 1, y, context)) << Str(arc.P2()) << y;
    }
  }
}

}  // namespace
