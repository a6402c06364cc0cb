// CFenShiDrawLine: the line-tool engine of one pane of an intraday chart (CTickDrawLine: of a tick
// chart). It knows pixels, not prices: the pane's manager turns each line into a DrawLineShape,
// and the engine draws the shapes clipped to the pane's plot rectangle, draws the line being
// placed, draws and finds the selection handles, answers which line lies under the pointer and
// moves a shape. Arrows and texts are XOR-blitted and handles drawn with a NOT-XOR pen, so drawing
// the same thing twice restores the pane.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "drawlines/DrawLineChart.h"
#include "drawlines/DrawLineShape.h"
#include "drawlines/LineGeometry.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/Font.h"

enum class LineFamily;

// The tool primitives every engine draws with (window pixels, clipped by the caller to `plot`).
namespace linedraw {
void Segment(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour);
void TrendLine(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour);
// Pen style 0 solid, 2 dotted (transparent gaps).
void HorzLine(CDC* dc, const RECT& plot, int style, COLORREF colour, int x, int y);
void VertLine(CDC* dc, const RECT& plot, int style, COLORREF colour, int x, int y);
// up: the 45-degree ray rising to the right from p1, else the one falling to the right.
void Diagonal45(CDC* dc, const RECT& plot, POINT p1, bool up, COLORREF colour);
// Leaves p1 and p2 holding the last line's border crossings.
void Parallel(CDC* dc, const RECT& plot, POINT* p1, POINT* p2, COLORREF colour);
void Rectangle(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour);
// The arrow of `type` XOR-blitted with its 16 x 16 cell's top-left corner at the anchor.
void Arrow(CDC* dc, const RECT& plot, int type, POINT at, COLORREF colour);
void Sine(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour);
void Arc(CDC* dc, POINT p1, POINT p2, COLORREF colour);
// Cycle lines every x2 - x1 pixels from x1 on.
void CycleLines(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour);
// The fan of `type` (Gann fan or speed lines) through p1 with p2 on its 1.0 line.
void Fan(CDC* dc, const RECT& plot, int type, POINT p1, POINT p2, COLORREF colour);
}  // namespace linedraw

class CFenShiDrawLine {
 public:
  CFenShiDrawLine(LineFamily family, IDrawLineChart* chart, int pane);
  virtual ~CFenShiDrawLine();
  CFenShiDrawLine(const CFenShiDrawLine&) = delete;
  CFenShiDrawLine& operator=(const CFenShiDrawLine&) = delete;

  // --- the pane's shapes, in the manager's order
  void AddShape(POINT p1, POINT p2, int type, COLORREF colour, bool hasText, const DrawLineShape* textAndFont);
  void ClearShapes() { m_shapes.clear(); }
  // Removes the first shape with the same tool and points; false when none matches.
  BOOL RemoveShape(const DrawLineShape& shape);
  const std::vector<DrawLineShape>& Shapes() const { return m_shapes; }

  // The plot rectangle from the chart (the managers call this before each pass).
  void RefreshPlot();
  void SetPlot(const RECT& plot) { m_plot = plot; }
  const RECT& Plot() const { return m_plot; }

  // --- drawing
  virtual void DrawAll(CDC* dc);
  void DrawShape(CDC* dc, const DrawLineShape& shape);
  // The tool's primitive on an unclipped DC, for the line being placed. Some tools write results
  // back into the points (parallels, regression tools): pass copies where that matters.
  virtual void DrawTool(CDC* dc, int type, POINT* p1, POINT* p2, COLORREF colour, const DrawLineShape* text);
  // Draws a text XOR-ed over the pixels under it, only its part inside the plot; its extent
  // becomes TextWidth/TextHeight. Drawing it twice removes it.
  virtual void DrawXorText(CDC* dc, POINT at, const CString& text, const LOGFONTW* font, COLORREF colour);
  int TextWidth() const { return m_nTextWidth; }
  int TextHeight() const { return m_nTextHeight; }

  // The analytic tools.
  void DrawLevels(CDC* dc, int type, POINT* p1, POINT* p2, COLORREF colour);
  void DrawFibCycle(CDC* dc, int x, int y, COLORREF colour);
  void DrawRegression(CDC* dc, int type, POINT* p1, POINT* p2, COLORREF colour);
  // The least-squares fit over the pane's data between x1 and x2 (window pixels); nothing without
  // data there or when all of it lies in one column.
  std::optional<linegeom::RegressionFit> FitRegression(int x1, int x2) const;

  // --- selection handles: 6 x 6 magenta squares on the two points
  virtual void DrawHandles(CDC* dc, const DrawLineShape& shape);
  // The same with a NOT-XOR pen: drawn twice, they are gone.
  void DrawHandlesXor(CDC* dc, const DrawLineShape& shape);
  // Whether pt lies in handle 1 (*which 0) or 2 (*which 1) as drawn last.
  BOOL HitHandle(int* which, const DrawLineShape& shape, POINT pt) const;
  const RECT& Handle(int i) const { return m_handles[i ? 1 : 0]; }

  // --- the pointer
  // The first shape under (x, y): it becomes the hit shape and the family's hot shape. After a
  // miss the hot shape is this engine's hit shape again; outside the plot nothing changes.
  BOOL HitTest(int x, int y);
  virtual BOOL HitTestShape(const DrawLineShape& shape, int x, int y) const;
  const DrawLineShape& HitShape() const { return m_hitShape; }
  DrawLineShape& HotShape() const { return m_hot; }
  // Moves the points by the pointer's movement, keeping the shape vertically inside the plot.
  void MoveShape(POINT* p1, POINT* p2, int fromX, int fromY, int toX, int toY) const;
  BOOL IsInPane(int x, int y) const { return linegeom::Inside(m_plot, x, y); }

  // The chart and pane the engine serves (the manager's, set before each pass).
  void Bind(IDrawLineChart* chart, int pane) { m_pChart = chart, m_nPane = pane; }
  double BarStep() const { return m_dBarStep; }
  IDrawLineChart* Chart() const { return m_pChart; }
  int Pane() const { return m_nPane; }

  // The colour a label shows in when XOR-ed over the chart background of the current skin.
  static COLORREF LabelColour(COLORREF colour);

 protected:
  // The colour handed to DrawXorText for the labels of a line drawn in `colour` (the level and
  // Fibonacci-cycle labels), so that they show in the line's colour.
  virtual COLORREF LabelTextColour(COLORREF colour) const { return LabelColour(colour); }

  IDrawLineChart* m_pChart;
  int m_nPane;
  std::vector<DrawLineShape> m_shapes;
  int m_nTextWidth = 0;
  int m_nTextHeight = 0;
  DrawLineShape m_hitShape;
  RECT m_handles[2]{};
  CFont m_labelFont;
  RECT m_plot{};
  double m_dBarStep = 8.0;
  DrawLineShape& m_hot;
};

// The same engine on a tick chart's pane, sharing the tick family's hot shape.
class CTickDrawLine : public CFenShiDrawLine {
 public:
  CTickDrawLine(IDrawLineChart* chart, int pane);
};
