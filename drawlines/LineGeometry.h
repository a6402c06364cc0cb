// LineGeometry: the pixel geometry of the line tools on one plot rectangle, free of any DC: plot
// coordinates (origin at the plot's lower-left corner, y upward, truncated toward zero), where a
// line meets the plot's border, the levels of the level tools, the arc's ellipse, the least-squares
// fit of the regression tools and the hit rule of every tool. The engines of the three chart
// families draw and hit-test through these.
#pragma once

#include <optional>
#include <vector>

#include "drawlines/DrawLineShape.h"
#include "platform/win/qt/GdiTypes.h"

namespace linegeom {

// Truncation toward zero of a value that may be huge or not a number: values beyond ±1e9 are
// held there, NaN gives 0. Pixel arithmetic on far-away anchors stays defined.
int Trunc(double v);

// Inside the plot rectangle, edges included.
bool Inside(const RECT& plot, int x, int y);
// Plot coordinates of a window point and back.
POINT ToPlot(const RECT& plot, POINT p);
POINT FromPlot(const RECT& plot, POINT p);

// The two points where a line meets the plot's border, in window pixels, written into p1 and p2.
// Mode 0: the line through p1 and p2; mode 1 and -1: the line through p1 with slope +1 or -1.
// Candidates are taken in the order left, top, right, bottom; a corner counted twice is skipped.
// Returns how many candidates counted (0: the line misses the plot; p1 and p2 then unchanged).
int ExtendToPane(const RECT& plot, POINT* p1, POINT* p2, int mode);
// The same for y' = c + k x' given in plot coordinates. A flat line (k = 0) meets only the left
// and right edges.
int ExtendSlopeToPane(const RECT& plot, float k, POINT* out1, POINT* out2, int c);
// Converts both points to plot coordinates in place; their slope, 0 for a vertical pair.
float GetSlope(const RECT& plot, POINT* p1, POINT* p2);

// The end a segment from its inside point toward its outside one is drawn to: of the two border
// crossings of the line through them, the one toward the outside point. False when the line
// misses the plot.
bool SegmentExit(const RECT& plot, POINT p1, POINT p2, POINT* exit);

// The three intercepts (plot coordinates) of the parallel tool and their common slope; false for a
// vertical pair.
bool ParallelLines(const RECT& plot, POINT p1, POINT p2, float* k, int c[3]);

// The fans' slope ratios (32-bit floats, as the tools draw them) and the solid one.
struct FanRatios {
  const float* ratios;
  int count;
};
FanRatios FanRatiosOf(int type);
// The base slope of a fan, (y1' - y2') / (x1' - x2'), in plot coordinates.
float FanSlope(const RECT& plot, POINT p1, POINT p2);

// The level tools: the distance of each level from the second point toward the first, and its label.
struct LevelTable {
  const double* distances;
  const char16_t* const* labels;
  int count;
};
LevelTable LevelTableOf(int type);
// The y of each level of a level tool between y1 and y2 (empty when y1 = y2).
std::vector<int> LevelYs(int type, int y1, int y2);

// The arc tool's ellipse: the bounding rectangle, start and end of the GDI arc, the centre and
// the x range that hit testing uses.
struct ArcGeometry {
  RECT box;
  POINT start, end;
  POINT centre;
  int fromX, toX;
};
ArcGeometry ArcOf(POINT p1, POINT p2);

// The least-squares line through the kind-1 points and the parallels through the highest kind-2
// and the lowest kind-3 point (window pixels, y = k x + c). Nothing without points or when all
// points lie in one column.
struct RegressionFit {
  double k = 0;
  double upper = 0, centre = 0, lower = 0;
};
std::optional<RegressionFit> FitPoints(const std::vector<POINT>& fit, const std::vector<POINT>& highs,
                                       const std::vector<POINT>& lows);

// The sine tool's y at column x, as drawn.
int SineY(int x, POINT p1, POINT p2);

// The Fibonacci numbers 1, 1, 2, 3, 5, ..., 6765 of the cycle tool.
inline constexpr int kFibCount = 20;
const int* FibTable();

// What a hit test needs beyond the shape and the plot: the bar step of the Fibonacci cycle, the
// regression fit over the shape's x range and the extent of a text.
class HitContext {
 public:
  virtual ~HitContext() = default;
  virtual double BarStep() const = 0;
  virtual std::optional<RegressionFit> Fit(int x1, int x2) const = 0;
  // False when the text cannot be measured.
  virtual bool TextExtent(const DrawLineShape& shape, SIZE* size) const = 0;
};
// Whether (px, py) lies on the shape: one rule per tool, matching what the tool draws.
bool HitShape(const RECT& plot, const DrawLineShape& s, int px, int py, const HitContext& context);

}  // namespace linegeom
