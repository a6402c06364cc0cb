/*
 * Works out where drawn lines, fans, levels, arcs, fits and curves lie on a plot rectangle, and
 * whether a pixel touches one. Slope tools convert window points with ToPlot and use y = k x + c
 * with y growing upward; level, arc, regression and sine tools stay in window pixels, where y
 * grows downward. HitShape dispatches on the shape's type to the helpers that supply slopes,
 * levels and ellipses. Nothing is kept between calls except the Fibonacci table, built on first
 * use.
 */
#include "drawlines/LineGeometry.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdlib>

#include "drawlines/DrawLineTools.h"

namespace linegeom {

namespace {

// "Near": closer than 4 pixels along one axis.
bool GeomNear(int a, int b) { return std::abs(static_cast<long long>(a) - b) < 4; }

bool GeomBetween(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

constexpr float kGannRatios[] = {0.125f, 0.25f, 0.33f, 0.5f, 1.0f, 2.0f, 3.03f, 4.0f, 8.0f};
constexpr float kSpeedRatios[] = {0.333f, 0.667f, 1.0f};

constexpr double kGoldenDistances[] = {0.382, 0.5, 0.618, 1.618, 2.618};
constexpr const char16_t* kGoldenLabels[] = {u"38.2%", u"50%", u"61.8%", u"161.8%", u"261.8%"};
// Distances are measured from the second point while these labels count from the first, so they
// are complements: 0.75 goes with 25%. One index reads both arrays, so they must keep the same
// length and order.
constexpr double kPercentDistances[] = {0.75, 0.5, 0.25};
constexpr const char16_t* kPercentLabels[] = {u"25%", u"50%", u"75%"};
// The level at 0.333 keeps its label "67.5%" as users know it.
constexpr double kComplexDistances[] = {0.875, 0.75, 0.667, 0.625, 0.5, 0.375, 0.333, 0.25, 0.125};
constexpr const char16_t* kComplexLabels[] = {u"12.5%", u"25%", u"33.3%", u"37.5%", u"50%",
                                              u"62.5%", u"67.5%", u"75%", u"87.5%"};

}  // namespace

int Trunc(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

bool Inside(const RECT& plot, int x, int y) {
  return x >= plot.left && x <= plot.right && y >= plot.top && y <= plot.bottom;
}

POINT ToPlot(const RECT& plot, POINT p) { return POINT{p.x - plot.left, plot.bottom - p.y}; }
POINT FromPlot(const RECT& plot, POINT p) { return POINT{p.x + plot.left, plot.bottom - p.y}; }

int ExtendSlopeToPane(const RECT& plot, float k, POINT* out1, POINT* out2, int c) {
  const int w = plot.right - plot.left, h = plot.bottom - plot.top;
  POINT found[4];
  int count = 0;
  bool bottomIsCorner = false;
  auto take = [&](POINT p) { found[count++] = p; };
  if (c >= 0 && c <= h) take({0, c});
  // A flat line never meets the top or bottom edge (the division would be by zero).
  if (k != 0.0f) {
    const int topX = Trunc((double(h) - c) / k);
    if (topX >= 0 && topX <= w) take({topX, h});
  }
  const int rightY = Trunc(double(c) + Trunc(double(w) * k));
  if (rightY >= 0 && rightY <= h) take({w, rightY});
  if (k != 0.0f) {
    const int bottomX = Trunc(-double(c) / k);
    if (bottomX >= 0 && bottomX <= w) {
      // A bottom crossing at x 0 is the lower-left corner. With w 200, h 100, k 0.25 and c 0 the
      // list is (0, 0), (200, 50), (0, 0), so the second entry is the other end.
      bottomIsCorner = bottomX == 0;
      take({bottomX, 0});
    }
  }
  if (count == 0) return 0;
  *out1 = FromPlot(plot, found[0]);
  // A single crossing serves as both ends. Otherwise the first two may be one corner: w 200, h
  // 100, k -0.25 and c 100 give (0, 100) twice, then (200, 50) as the third entry.
  if (count == 1) *out2 = *out1;
  else if (count >= 3 && !bottomIsCorner) *out2 = FromPlot(plot, found[2]);
  else *out2 = FromPlot(plot, found[1]);
  return count;
}

int ExtendToPane(const RECT& plot, POINT* p1, POINT* p2, int mode) {
  // An upright pair is settled before the division by the x difference below; two equal points
  // also land here.
  if (mode == 0 && p1->x == p2->x) {
    p1->y = plot.top, p2->y = plot.bottom;
    return 2;
  }
  if (mode == 0 && p1->y == p2->y) {
    p1->x = plot.left, p2->x = plot.right;
    return 2;
  }
  const POINT a = ToPlot(plot, *p1), b = ToPlot(plot, *p2);
  // In modes 1 and -1 the mode itself is the slope and p2 serves only as output; plot y grows
  // upward, so 1 rises to the right.
  const float k = mode != 0 ? float(mode) : float(double(b.y - a.y) / double(b.x - a.x));
  const int c = Trunc(a.y - double(a.x) * k);
  return ExtendSlopeToPane(plot, k, p1, p2, c);
}

float GetSlope(const RECT& plot, POINT* p1, POINT* p2) {
  *p1 = ToPlot(plot, *p1);
  *p2 = ToPlot(plot, *p2);
  // A vertical pair returns 0 just like a flat one, so HitShape compares the x values before it
  // calls this.
  if (p1->x == p2->x) return 0.0f;
  return float(double(p2->y - p1->y) / double(p2->x - p1->x));
}

bool SegmentExit(const RECT& plot, POINT p1, POINT p2, POINT* exit) {
  POINT a = p1, b = p2;
  if (ExtendToPane(plot, &a, &b, 0) == 0) return false;
  // The crossing between the points lies toward the outside one. (An x-or-y range test alone
  // takes the wrong border for a level or upright segment, whose y or x range always matches.)
  const bool inside1 = Inside(plot, p1.x, p1.y);
  const POINT from = inside1 ? p1 : p2, to = inside1 ? p2 : p1;
  const auto toward = [&](POINT c) {
    // This dot product grows the farther a crossing lies toward the outside point. On a plot from
    // x 0 to 200, a segment from (50, 80) to (300, 80) scores -50 * 250 = -12500 at the left edge
    // and 150 * 250 = 37500 at the right, so the right one is taken.
    return (static_cast<long long>(c.x) - from.x) * (to.x - from.x) + (static_cast<long long>(c.y) - from.y) * (to.y - from.y);
  };
  *exit = toward(a) >= toward(b) ? a : b;
  return true;
}

bool ParallelLines(const RECT& plot, POINT p1, POINT p2, float* k, int c[3]) {
  if (p1.x == p2.x) return false;
  const POINT a = ToPlot(plot, p1), b = ToPlot(plot, p2);
  *k = float(double(b.y - a.y) / double(b.x - a.x));
  // The first line runs through both points, the others through (a.x, b.y) and (b.x, a.y). For a
  // (10, 20) and b (30, 60), k is 2 and the intercepts are 0, 40 and -40.
  c[0] = a.y - Trunc(double(a.x) * *k);
  c[1] = b.y - Trunc(double(a.x) * *k);
  c[2] = a.y - Trunc(double(b.x) * *k);
  return true;
}

FanRatios FanRatiosOf(int type) {
  if (type == linetool::kGannFan) return {kGannRatios, int(std::size(kGannRatios))};
  if (type == linetool::kSpeedLines) return {kSpeedRatios, int(std::size(kSpeedRatios))};
  return {nullptr, 0};
}

float FanSlope(const RECT& plot, POINT p1, POINT p2) {
  const POINT a = ToPlot(plot, p1), b = ToPlot(plot, p2);
  if (a.x == b.x) return 0.0f;
  return float(double(a.y - b.y) / double(a.x - b.x));
}

LevelTable LevelTableOf(int type) {
  switch (type) {
    case linetool::kGoldenSection: return {kGoldenDistances, kGoldenLabels, int(std::size(kGoldenDistances))};
    case linetool::kPercent: return {kPercentDistances, kPercentLabels, int(std::size(kPercentDistances))};
    case linetool::kComplexPercent: return {kComplexDistances, kComplexLabels, int(std::size(kComplexDistances))};
    default: return {nullptr, nullptr, 0};
  }
}

std::vector<int> LevelYs(int type, int y1, int y2) {
  std::vector<int> out;
  if (y1 == y2) return out;
  const LevelTable t = LevelTableOf(type);
  const double h = std::abs(double(y2) - y1);
  for (int i = 0; i < t.count; ++i) {
    // From y1 100 to y2 300, distance 0.382 gives 76 and y 224, while 1.618 gives 323 and y -23,
    // beyond the first point. The results keep the table's order, so entry i belongs to label i.
    const int d = Trunc(t.distances[i] * h);
    out.push_back(y1 < y2 ? y2 - d : y2 + d);
  }
  return out;
}

ArcGeometry ArcOf(POINT p1, POINT p2) {
  const int x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  const int dx = std::abs(x1 - x2), dy = std::abs(y1 - y2);
  ArcGeometry g{};
  g.start = p1;
  // The direction of the second point picks the half of the ellipse. Up and to the right, (100,
  // 200) and (150, 160) give dx 50, dy 40, the box (50, 120) to (150, 200), the centre (100, 160)
  // and the right half, x 100 to 150.
  if (y1 >= y2 && x2 >= x1) {
    g.box = {x1 - dx, y1 - 2 * dy, x1 + dx, y1};
    g.end = {x1, y1 - 2 * dy};
    g.centre = {x1, y2};
    g.fromX = x1, g.toX = x2;
  } else if (y1 >= y2) {
    g.box = {x1 - 2 * dx, y1 - dy, x1, y1 + dy};
    g.end = {x1 - 2 * dx, y1};
    g.centre = {x2, y1};
    g.fromX = x1 - 2 * dx, g.toX = x1;
  } else if (x1 >= x2) {
    g.box = {x1 - dx, y1, x1 + dx, y1 + 2 * dy};
    g.end = {x1, y1 + 2 * dy};
    g.centre = {x1, y2};
    g.fromX = x2, g.toX = x1;
  } else {
    g.box = {x1, y1 - dy, x1 + 2 * dx, y1 + dy};
    g.end = {x1 + 2 * dx, y1};
    g.centre = {x2, y1};
    g.fromX = x1, g.toX = x1 + 2 * dx;
  }
  return g;
}

std::optional<RegressionFit> FitPoints(const std::vector<POINT>& fit, const std::vector<POINT>& highs,
                                       const std::vector<POINT>& lows) {
  if (fit.empty()) return std::nullopt;
  long long sx = 0, sy = 0;
  for (const POINT& p : fit) sx += p.x, sy += p.y;
  const double n = double(fit.size());
  const double mx = double(sx) / n, my = double(sy) / n;
  double sxy = 0, sxx = 0;
  for (const POINT& p : fit) {
    sxy += (p.x - mx) * (p.y - my);
    sxx += (p.x - mx) * (p.x - mx);
  }
  // One point, or all in one column: there is no line to fit.
  if (sxx == 0) return std::nullopt;
  RegressionFit f;
  f.k = sxy / sxx;
  f.centre = my - f.k * mx;
  f.upper = f.lower = f.centre;
  // Window y grows downward, so the highest point has the smallest intercept. Starting from the
  // centre keeps upper from falling below it, and an empty list leaves that parallel on the centre
  // line.
  for (const POINT& p : highs) f.upper = std::min(f.upper, p.y - f.k * p.x);
  for (const POINT& p : lows) f.lower = std::max(f.lower, p.y - f.k * p.x);
  return f;
}

int SineY(int x, POINT p1, POINT p2) {
  // The span from p1 to p2 is a quarter wave, so t 1 reaches p2.y. With p1 (100, 200) and p2 (140,
  // 150), x 120 has t 0.5, sine 0.707 and y 164. A vertical pair stays at p1.y.
  const float t = p1.x == p2.x ? 0.0f : float(double(x - p1.x) / double(p2.x - p1.x));
  const float s = float(std::sin(double(t * 3.14159f * 0.5f)));
  return Trunc(p1.y + double(float(p2.y - p1.y) * s));
}

const int* FibTable() {
  static const auto table = [] {
    std::array<int, kFibCount> t{};
    t[0] = t[1] = 1;
    for (int i = 2; i < kFibCount; ++i) t[std::size_t(i)] = t[std::size_t(i - 1)] + t[std::size_t(i - 2)];
    return t;
  }();
  return table.data();
}

namespace {

// The straight-line rule of the segment, trend line and fans: with |k| <= 1 the y is compared,
// steeper lines compare x, both in plot coordinates through the first point.
bool GeomNearLine(POINT a, float k, POINT p) {
  // On a steep line a small step in x moves y far. With a (10, 20) and k 4, the point (22, 60) is
  // 2 from the line's x of 20 but 8 from its y of 68.
  if (std::fabs(k) <= 1.0f) return GeomNear(p.y, a.y + Trunc(double(p.x) * k) - Trunc(double(a.x) * k));
  return GeomNear(p.x, Trunc((double(p.y) + Trunc(double(a.x) * k) - a.y) / k));
}

bool HitRegression(const DrawLineShape& s, int px, int py, const HitContext& context) {
  const std::optional<RegressionFit> fit = context.Fit(s.x1, s.x2);
  if (!fit) return false;
  // The band counts strictly between its anchors, while the channel continues to the right of the
  // first without limit.
  const bool inRange = s.type == linetool::kRegressionBand ? s.x1 < px && px < s.x2 : px > s.x1;
  if (!inRange) return false;
  const float k = float(fit->k);
  for (double c : {fit->upper, fit->centre, fit->lower})
    if (GeomNear(py, Trunc(double(px) * k) + Trunc(c))) return true;
  return false;
}

bool HitArc(const DrawLineShape& s, int px, int py) {
  if (s.x1 == s.x2) return false;
  const ArcGeometry g = ArcOf(s.P1(), s.P2());
  if (px < g.fromX || px > g.toX) return false;
  const double dx = std::abs(double(s.x1) - s.x2), dy = std::abs(double(s.y1) - s.y2);
  const double u = px - g.centre.x;
  // This is the ellipse equation solved for the squared height over the centre: dx 50, dy 40 and u
  // 30 give 1600 - 576 = 1024, so the curve lies 32 rows from the centre.
  const double arg = dy * dy - dy * dy * u * u / (dx * dx);
  // Beyond the ellipse's width there is no curve to be near.
  if (arg < 0) return false;
  const double root = std::sqrt(arg);
  const double y = py > g.centre.y ? g.centre.y + root : py < g.centre.y ? g.centre.y - root : g.centre.y;
  return GeomNear(py, Trunc(y));
}

}  // namespace

bool HitShape(const RECT& plot, const DrawLineShape& s, int px, int py, const HitContext& context) {
  using namespace linetool;
  const POINT p = ToPlot(plot, {px, py});
  switch (s.type) {
    case kSegment:
    case kTrendLine: {
      if (s.x1 == s.x2) return GeomNear(px, s.x1);
      POINT a = s.P1(), b = s.P2();
      const float k = GetSlope(plot, &a, &b);
      if (s.type == kTrendLine) return GeomNearLine(a, k, p);
      const int c = a.y - Trunc(double(a.x) * k);
      const bool near = std::fabs(k) <= 1.0f ? GeomNear(p.y, Trunc(double(p.x) * k) + c)
                                             : GeomNear(p.x, Trunc((double(p.y) - c) / k));
      return near && GeomBetween(p.x, a.x, b.x);
    }
    case kHorizontal: return py == s.y1;
    case kVertical: return px == s.x1;
    case kUp45:
    case kDown45: {
      const POINT a = ToPlot(plot, s.P1());
      // Both rays start at the first point and run right only: from (50, 50), column 80 expects y
      // 80 going up and 20 going down.
      const int rise = s.type == kUp45 ? p.x - a.x : a.x - p.x;
      return p.x > a.x && GeomNear(p.y, a.y + rise);
    }
    case kParallel: {
      float k = 0;
      int c[3];
      if (!ParallelLines(plot, s.P1(), s.P2(), &k, c)) return false;
      for (int ci : c)
        if (GeomNear(p.y, Trunc(double(p.x) * k) + ci)) return true;
      return false;
    }
    case kSpeedLines:
    case kGannFan: {
      if (s.x1 == s.x2) return GeomNear(px, s.x1);
      const POINT a = ToPlot(plot, s.P1()), b = ToPlot(plot, s.P2());
      if (p.x <= std::min(a.x, b.x)) return false;
      const float base = FanSlope(plot, s.P1(), s.P2());
      const FanRatios r = FanRatiosOf(s.type);
      for (int i = 0; i < r.count; ++i)
        if (GeomNearLine(a, r.ratios[i] * base, p)) return true;
      return false;
    }
    case kGoldenSection:
    case kPercent:
    case kComplexPercent: {
      // The tables leave out the two anchor rows, so these are tested here; when they are equal,
      // LevelYs gives nothing more.
      if (GeomNear(py, s.y1) || GeomNear(py, s.y2)) return true;
      for (int y : LevelYs(s.type, s.y1, s.y2))
        if (GeomNear(py, y)) return true;
      return false;
    }
    case kRegressionBand:
    case kRegressionChannel: return HitRegression(s, px, py, context);
    case kCycleLines: {
      if (s.x1 == s.x2) return GeomNear(px, s.x1);
      const long long d = std::abs(static_cast<long long>(s.x2) - s.x1);
      const long long most = (plot.right - plot.left) / d;
      // Only the cycle lines near px can match: start a little before it.
      const long long first = std::max(0LL, (static_cast<long long>(px) - 4 - s.x1) / d);
      // Lines repeat rightward from x1. With x1 100, spacing 20 and px 202, first is 98 / 20 = 4:
      // column 180 misses, then 200 hits.
      for (long long n = first; n <= most && s.x1 + n * d <= plot.right; ++n) {
        const long long x = s.x1 + n * d;
        if (x > px + 3) break;
        if (std::abs(x - px) < 4) return true;
      }
      return false;
    }
    case kFibCycle: {
      if (GeomNear(px, s.x1)) return true;
      const double step = context.BarStep();
      // Entry 0 equals entry 1, so the loop skips it. With a step of 8 the first lines lie 8, 16,
      // 24 and 40 to the right of x1.
      for (int i = 1; i < kFibCount; ++i)
        if (GeomNear(px, Trunc(FibTable()[i] * step + s.x1))) return true;
      return false;
    }
    case kUpArrow:
    case kDownArrow:
    case kNorthEastArrow:
    case kNorthWestArrow:
    case kSouthEastArrow:
    case kSouthWestArrow: return s.x1 < px && px < s.x1 + 16 && s.y1 < py && py < s.y1 + 16;
    case kRectangle: {
      const int l = std::min(s.x1, s.x2), r = std::max(s.x1, s.x2);
      const int t = std::min(s.y1, s.y2), b = std::max(s.y1, s.y2);
      const auto within1 = [](int a, int v) { return std::abs(static_cast<long long>(a) - v) <= 1; };
      // Only the outline counts, one pixel to either side; the inside of the rectangle does not.
      return (px >= l && px <= r && (within1(py, t) || within1(py, b))) ||
             (py >= t && py <= b && (within1(px, l) || within1(px, r)));
    }
    case kText: {
      SIZE size{};
      if (!context.TextExtent(s, &size)) return false;
      return s.x1 < px && px < s.x1 + size.cx && s.y1 < py && py < s.y1 + size.cy;
    }
    case kSine: return GeomNear(py, SineY(px, s.P1(), s.P2()));
    case kArc: return HitArc(s, px, py);
    default: return false;
  }
}

}  // namespace linegeom
