/*
 * Draws, hit-tests and moves the pixel shapes of one pane. DrawAll sends each shape through
 * DrawShape, which sets the clip, to DrawTool, which picks a primitive of linedraw or a member
 * that needs chart data. All of them work on the cached plot rectangle, so RefreshPlot has to run
 * after the pane's layout changes and before anything else. DrawHandles stores the handle boxes
 * that HitHandle reads later, and HitTest stores the hit shape whose type MoveShape consults.
 */
#include "drawlines/FenShiDrawLine.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "controls/ColorManager.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/XorText.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

using linegeom::Inside;
using linegeom::Trunc;

namespace {

// Built on first use, one entry per family, and alive until the program ends.
std::array<LineFamilyState, 3>& LineFamilyStates() {
  static std::array<LineFamilyState, 3> states;
  return states;
}

constexpr COLORREF kHandleColour = 0xFF00FF;

// A 1-pixel pen of a style selected for the lifetime of the object; dotted pens draw with
// transparent gaps.
class EnginePen {
 public:
  EnginePen(CDC* dc, int style, COLORREF colour) : m_dc(dc), m_pen(style, 1, colour) {
    m_old = dc->SelectObject(&m_pen);
    m_mode = dc->SetBkMode(TRANSPARENT);
  }
  // The old pen goes back before m_pen is destroyed, since a destructor's body runs ahead of its
  // members' destructors. Nested objects unwind in reverse order, each restoring the pen it found.
  ~EnginePen() {
    m_dc->SetBkMode(m_mode);
    m_dc->SelectObject(m_old);
  }
  EnginePen(const EnginePen&) = delete;
  EnginePen& operator=(const EnginePen&) = delete;

 private:
  CDC* m_dc;
  CPen m_pen;
  CPen* m_old;
  int m_mode;
};

void EngineLine(CDC* dc, POINT a, POINT b) {
  dc->MoveTo(a.x, a.y);
  dc->LineTo(b.x, b.y);
}

// The outline is relative to the cell's top left corner: an up arrow anchored at (100, 50) has its
// tip (8, 2) at (108, 52).
struct ArrowCell {
  int type;
  POINT points[7];
};
constexpr ArrowCell kArrowCells[] = {
    {linetool::kUpArrow, {{4, 6}, {8, 2}, {12, 6}, {10, 6}, {10, 14}, {6, 14}, {6, 6}}},
    {linetool::kDownArrow, {{4, 10}, {6, 10}, {6, 2}, {10, 2}, {10, 10}, {12, 10}, {8, 14}}},
    {linetool::kNorthEastArrow, {{7, 2}, {14, 2}, {14, 9}, {12, 7}, {5, 14}, {2, 11}, {9, 4}}},
    {linetool::kNorthWestArrow, {{2, 9}, {2, 2}, {9, 2}, {7, 4}, {14, 11}, {11, 14}, {4, 7}}},
    {linetool::kSouthEastArrow, {{13, 7}, {13, 14}, {6, 14}, {8, 12}, {1, 5}, {4, 2}, {11, 9}}},
    {linetool::kSouthWestArrow, {{9, 14}, {2, 14}, {2, 7}, {4, 9}, {11, 2}, {14, 5}, {7, 12}}},
};

// The segment rule of the regression lines: both ends inside gives the segment; one end inside
// runs to the border crossing whose x lies in [x1, x2).
void RegressionSegment(CDC* dc, const RECT& plot, POINT e1, POINT e2) {
  const bool in1 = Inside(plot, e1.x, e1.y), in2 = Inside(plot, e2.x, e2.y);
  // A line with both ends outside is dropped even where its middle would cross the plot.
  if (!in1 && !in2) return;
  if (in1 && in2) return EngineLine(dc, e1, e2);
  POINT a = e1, b = e2;
  if (linegeom::ExtendToPane(plot, &a, &b, 0) == 0) return;
  // The crossing between the two ends is the wanted one. With ends at x 50 (inside) and 200 and
  // crossings at 10 and 150, a fails the range test, b is taken and the line runs from 50 to 150.
  const POINT exit = a.x >= e1.x && a.x < e2.x ? a : b;
  EngineLine(dc, in1 ? e1 : e2, exit);
}

}  // namespace

LineFamilyState& GetLineFamilyState(LineFamily family) {
  // An out-of-range family is clamped to the nearest state instead of indexing past the array.
  return LineFamilyStates()[std::size_t(std::clamp(int(family), 0, 2))];
}

void ResetLineFamilyStates() {
  // The states are overwritten in place, so references handed out by GetLineFamilyState stay
  // valid.
  for (LineFamilyState& s : LineFamilyStates()) s = LineFamilyState{};
}

// --- the tool primitives

namespace linedraw {

void Segment(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour) {
  if (p1.x == p2.x && p1.y == p2.y) return;
  const bool in1 = Inside(plot, p1.x, p1.y), in2 = Inside(plot, p2.x, p2.y);
  // As with the regression lines, one end must lie inside for anything to appear.
  if (!in1 && !in2) return;
  EnginePen pen(dc, PS_SOLID, colour);
  if (in1 && in2) return EngineLine(dc, p1, p2);
  POINT exit{};
  if (linegeom::SegmentExit(plot, p1, p2, &exit)) EngineLine(dc, in1 ? p1 : p2, exit);
}

void TrendLine(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour) {
  if (p1.x == p2.x && p1.y == p2.y) return;
  // The points are by-value copies, so replacing them with the border crossings does not touch the
  // caller's anchors.
  if (linegeom::ExtendToPane(plot, &p1, &p2, 0) == 0) return;
  EnginePen pen(dc, PS_SOLID, colour);
  EngineLine(dc, p1, p2);
}

void HorzLine(CDC* dc, const RECT& plot, int style, COLORREF colour, int, int y) {
  // The border rows count as inside here, whereas DrawLevels and DrawFibCycle leave out the
  // borders before they call these helpers.
  if (y < plot.top || y > plot.bottom) return;
  EnginePen pen(dc, style, colour);
  EngineLine(dc, {plot.left, y}, {plot.right, y});
}

void VertLine(CDC* dc, const RECT& plot, int style, COLORREF colour, int x, int) {
  if (x < plot.left || x > plot.right) return;
  EnginePen pen(dc, style, colour);
  EngineLine(dc, {x, plot.top}, {x, plot.bottom});
}

void Diagonal45(CDC* dc, const RECT& plot, POINT p1, bool up, COLORREF colour) {
  POINT a = p1, b = p1;
  // Both points are the anchor, so the direction comes from the last argument alone: 1 for up, -1
  // for down.
  if (linegeom::ExtendToPane(plot, &a, &b, up ? 1 : -1) == 0) return;
  EnginePen pen(dc, PS_SOLID, colour);
  // An anchor outside the plot has no visible start, so the whole stretch between the two
  // crossings is drawn.
  if (!Inside(plot, p1.x, p1.y)) return EngineLine(dc, a, b);
  // The ray goes to the higher crossing (up) or the lower one (down).
  const POINT end = up == (a.y <= b.y) ? a : b;
  // With a.y = 20 and b.y = 180 an up ray ends at a and a down ray at b, because y grows
  // downwards.
  EngineLine(dc, p1, end);
}

void Parallel(CDC* dc, const RECT& plot, POINT* p1, POINT* p2, COLORREF colour) {
  float k = 0;
  int c[3];
  // Slope and the three intercepts are fixed before the loop, which then reuses the caller's
  // points for each line's crossings. On return the points no longer hold the anchors, so callers
  // pass copies if they still need them.
  if (!linegeom::ParallelLines(plot, *p1, *p2, &k, c)) return;
  for (int ci : c) {
    if (linegeom::ExtendSlopeToPane(plot, k, p1, p2, ci) == 0) continue;
    TrendLine(dc, plot, *p1, *p2, colour);
  }
}

void Rectangle(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour) {
  if (p1.x == p2.x && p1.y == p2.y) return;
  RECT r{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
  // Only a rectangle that leaves the plot is cut, and the cut side is drawn along the border:
  // corners at x 80 and 150 in a plot ending at 100 give a right edge at 100. No overlap at all
  // draws nothing.
  if (!Inside(plot, p1.x, p1.y) || !Inside(plot, p2.x, p2.y)) {
    r = {std::max(r.left, plot.left), std::max(r.top, plot.top), std::min(r.right, plot.right),
         std::min(r.bottom, plot.bottom)};
    if (r.left > r.right || r.top > r.bottom) return;
  }
  EnginePen pen(dc, PS_SOLID, colour);
  // The null brush keeps the chart visible inside the outline.
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Rectangle(r.left, r.top, r.right, r.bottom);
  dc->SelectObject(oldBrush);
}

void Arrow(CDC* dc, const RECT& plot, int type, POINT at, COLORREF colour) {
  // Only the anchor is tested. The cell extends 16 pixels right and down from it, so the caller's
  // clip has to cut what passes the border.
  if (at.x < plot.left || at.x >= plot.right || at.y < plot.top || at.y >= plot.bottom) return;
  const ArrowCell* cell = nullptr;
  for (const ArrowCell& c : kArrowCells)
    if (c.type == type) cell = &c;
  if (!cell) return;
  CDC mem;
  if (!mem.CreateCompatibleDC(dc)) return;
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(dc, 16, 16);
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);
  // Black is neutral under XOR, so the part of the cell around the arrow leaves the chart
  // unchanged.
  mem.FillSolidRect(0, 0, 16, 16, RGB(0, 0, 0));
  CPen pen(PS_SOLID, 1, colour);
  CBrush brush(colour);
  CPen* oldPen = mem.SelectObject(&pen);
  CBrush* oldBrush = mem.SelectObject(&brush);
  mem.Polygon(cell->points, 7);
  // Blitting the same arrow a second time at the same place removes it again.
  dc->BitBlt(at.x, at.y, 16, 16, &mem, 0, 0, SRCINVERT);
  // Everything is deselected before the bitmap, pen and brush are destroyed at the end of the
  // scope.
  mem.SelectObject(oldBrush);
  mem.SelectObject(oldPen);
  mem.SelectObject(oldBitmap);
}

void Sine(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour) {
  const int width = plot.right - plot.left;
  // Besides skipping an empty plot this guarantees that points[0] exists below.
  if (width < 1) return;
  std::vector<POINT> points(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) {
    const int x = plot.left + i;
    // There is one sample per pixel column across the whole plot, not just between the anchors.
    // The y values are not limited to the plot, so the curve relies on the caller's clip.
    points[std::size_t(i)] = {x, linegeom::SineY(x, p1, p2)};
  }
  EnginePen pen(dc, PS_SOLID, colour);
  dc->MoveTo(points[0].x, points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i) dc->LineTo(points[i].x, points[i].y);
}

// No plot rectangle is passed: the arc is confined only by the clip region DrawShape has set.
void Arc(CDC* dc, POINT p1, POINT p2, COLORREF colour) {
  const linegeom::ArcGeometry g = linegeom::ArcOf(p1, p2);
  EnginePen pen(dc, PS_SOLID, colour);
  dc->Arc(g.box.left, g.box.top, g.box.right, g.box.bottom, g.start.x, g.start.y, g.end.x, g.end.y);
}

void CycleLines(CDC* dc, const RECT& plot, POINT p1, POINT p2, COLORREF colour) {
  // The spacing is p2.x - p1.x, so a second point to the left of the first draws nothing.
  if ((p1.x == p2.x && p1.y == p2.y) || p2.x < p1.x) return;
  const long long d = static_cast<long long>(p2.x) - p1.x;
  // Points above one another give a zero spacing, which would divide by zero below; a single line
  // stands for the cycle.
  if (d == 0) {
    if (plot.left < p1.x && p1.x < plot.right) VertLine(dc, plot, PS_SOLID, colour, p1.x, 0);
    return;
  }
  if (p1.x > plot.right) return;
  // Lines left of the plot are not drawn: start at the first one that can be.
  const long long first = p1.x >= plot.left ? 0 : (plot.left - static_cast<long long>(p1.x) + d - 1) / d;
  // With p1.x = -95, a spacing of 20 and the plot starting at 10, first is 124 / 20 = 6 and the
  // loop starts at x 25. The 64-bit counter cannot overflow when a step passes the right border.
  for (long long x = p1.x + first * d; x <= plot.right; x += d)
    if (plot.left < x && x < plot.right) VertLine(dc, plot, PS_SOLID, colour, int(x), 0);
}

void Fan(CDC* dc, const RECT& plot, int type, POINT p1, POINT p2, COLORREF colour) {
  if (p1.x >= p2.x) return;
  const POINT a = linegeom::ToPlot(plot, p1);
  const float s = linegeom::FanSlope(plot, p1, p2);
  const linegeom::FanRatios r = linegeom::FanRatiosOf(type);
  const bool inside = Inside(plot, p1.x, p1.y);
  for (int i = 0; i < r.count; ++i) {
    const float k = r.ratios[i] * s;
    // The intercept makes the ray pass through the anchor: at (10, 100) with k = -0.5 it is 100 +
    // 5 = 105.
    const int c = a.y - Trunc(double(k) * a.x);
    POINT e1{}, e2{};
    if (linegeom::ExtendSlopeToPane(plot, k, &e1, &e2, c) == 0) continue;
    // The ray of ratio 1 passes through the second point's direction and is solid; the other
    // ratios are dotted.
    EnginePen pen(dc, r.ratios[i] == 1.0f ? PS_SOLID : PS_DOT, colour);
    if (!inside) {
      EngineLine(dc, e1, e2);
      continue;
    }
    POINT end;
    // The ray leaves the anchor on the side of p2: to the higher crossing when p2 is above,
    // otherwise to the lower one. A level ray has no lower crossing, so the one to the right of
    // the anchor is chosen.
    if (p2.y < p1.y) end = e1.y <= e2.y ? e1 : e2;
    else if (e1.y == p1.y) end = e1.x > p1.x ? e1 : e2;
    else end = e1.y >= e2.y ? e1 : e2;
    EngineLine(dc, p1, end);
  }
}

}  // namespace linedraw

// --- the engine

namespace {

// Lets the geometry's hit test ask the engine for the bar step, the fit and text sizes; it holds a
// reference, so it must not outlive the engine.
class EngineHitContext : public linegeom::HitContext {
 public:
  explicit EngineHitContext(const CFenShiDrawLine& engine) : m_engine(engine) {}
  double BarStep() const override { return m_engine.BarStep(); }
  std::optional<linegeom::RegressionFit> Fit(int x1, int x2) const override { return m_engine.FitRegression(x1, x2); }
  bool TextExtent(const DrawLineShape& shape, SIZE* size) const override {
    IDrawLineChart* chart = m_engine.Chart();
    CDC* dc = chart ? chart->BorrowLayerDC() : nullptr;
    // Without a DC the text size is unknown and *size stays untouched.
    if (!dc) return false;
    CFont font;
    font.CreateFontIndirect(&shape.font);
    CFont* old = dc->SelectObject(&font);
    const CSize extent = dc->GetTextExtent(shape.text);
    // The font is deselected before the DC goes back, as it is destroyed when this method returns.
    dc->SelectObject(old);
    chart->ReturnLayerDC(dc);
    *size = SIZE{extent.cx, extent.cy};
    return true;
  }

 private:
  const CFenShiDrawLine& m_engine;
};

LOGFONTW EngineLabelLogFont() {
  LOGFONTW lf{};
  // A positive height asks for the cell height, unlike the negative one in DrawFibCycle, which
  // asks for the character height.
  lf.lfHeight = 12;
  lf.lfWeight = 300;
  lf.lfCharSet = 136;
  lf.lfQuality = 2;
  lf.lfPitchAndFamily = 32;
  const char16_t face[] = u"Arial";
  // The copied range includes the terminating zero of the face name.
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return lf;
}

}  // namespace

CFenShiDrawLine::CFenShiDrawLine(LineFamily family, IDrawLineChart* chart, int pane)
    : m_pChart(chart), m_nPane(pane), m_hot(GetLineFamilyState(family).hotShape) {
  const LOGFONTW lf = EngineLabelLogFont();
  m_labelFont.CreateFontIndirect(&lf);
}

CFenShiDrawLine::~CFenShiDrawLine() = default;

CTickDrawLine::CTickDrawLine(IDrawLineChart* chart, int pane) : CFenShiDrawLine(LineFamily::kTick, chart, pane) {}

// Appends without looking for duplicates. The flag hasText is stored as given and not derived from
// textAndFont; when that is null, text and font stay empty.
void CFenShiDrawLine::AddShape(POINT p1, POINT p2, int type, COLORREF colour, bool hasText,
                               const DrawLineShape* textAndFont) {
  DrawLineShape s;
  s.type = type;
  s.x1 = p1.x, s.y1 = p1.y, s.x2 = p2.x, s.y2 = p2.y;
  s.colour = colour;
  s.hasText = hasText;
  if (textAndFont) {
    s.text = textAndFont->text;
    s.font = textAndFont->font;
  }
  m_shapes.push_back(std::move(s));
}

// Colour and text are not compared, and of several shapes with the same tool and points only the
// first goes.
BOOL CFenShiDrawLine::RemoveShape(const DrawLineShape& shape) {
  const auto it = std::find_if(m_shapes.begin(), m_shapes.end(), [&](const DrawLineShape& s) { return s.SameLine(shape); });
  if (it == m_shapes.end()) return FALSE;
  m_shapes.erase(it);
  return TRUE;
}

void CFenShiDrawLine::RefreshPlot() {
  // Without a chart the last rectangle stays in use.
  if (m_pChart) m_plot = m_pChart->PlotRect(m_nPane);
}

COLORREF CFenShiDrawLine::LabelColour(COLORREF colour) {
  // XOR-drawing the result over palette colour 0 yields the wanted colour: 0xFF00FF over 0x202020
  // is stored as 0xDF20DF, and 0xDF20DF ^ 0x202020 is 0xFF00FF again. The mask drops the top byte,
  // which is no part of an RGB value.
  return (colour ^ CColorManager::GetInstance()->GetColor(0)) & 0xFFFFFF;
}

void CFenShiDrawLine::DrawAll(CDC* dc) {
  for (const DrawLineShape& s : m_shapes) DrawShape(dc, s);
}

void CFenShiDrawLine::DrawShape(CDC* dc, const DrawLineShape& shape) {
  // A fan whose anchor lies right of the data is not drawn at all.
  if ((shape.type == linetool::kGannFan || shape.type == linetool::kSpeedLines) && m_pChart &&
      m_pChart->IsRightOfData(shape.x1))
    return;
  const int saved = dc->SaveDC();
  // Clip rectangles exclude their right and bottom edges, so one pixel is added to keep the plot's
  // border row and column drawable.
  dc->IntersectClipRect(m_plot.left, m_plot.top, m_plot.right + 1, m_plot.bottom + 1);
  // DrawTool may rewrite the points, so it gets copies and the stored shape keeps its anchors.
  POINT p1 = shape.P1(), p2 = shape.P2();
  DrawTool(dc, shape.type, &p1, &p2, shape.colour, &shape);
  dc->RestoreDC(saved);
}

// The points are in and out: the parallel and regression tools write back through them. The
// function sets no clip itself, text without a shape draws nothing, and codes without a case that
// are no arrows are ignored.
void CFenShiDrawLine::DrawTool(CDC* dc, int type, POINT* p1, POINT* p2, COLORREF colour, const DrawLineShape* text) {
  using namespace linetool;
  switch (type) {
    case kSegment: return linedraw::Segment(dc, m_plot, *p1, *p2, colour);
    case kTrendLine: return linedraw::TrendLine(dc, m_plot, *p1, *p2, colour);
    case kHorizontal: return linedraw::HorzLine(dc, m_plot, PS_SOLID, colour, p1->x, p1->y);
    case kVertical: return linedraw::VertLine(dc, m_plot, PS_SOLID, colour, p1->x, p1->y);
    case kUp45: return linedraw::Diagonal45(dc, m_plot, *p1, true, colour);
    case kDown45: return linedraw::Diagonal45(dc, m_plot, *p1, false, colour);
    case kParallel: return linedraw::Parallel(dc, m_plot, p1, p2, colour);
    case kSpeedLines:
    case kGannFan: return linedraw::Fan(dc, m_plot, type, *p1, *p2, colour);
    case kGoldenSection:
    case kPercent:
    case kComplexPercent: return DrawLevels(dc, type, p1, p2, colour);
    case kRegressionBand:
    case kRegressionChannel: return DrawRegression(dc, type, p1, p2, colour);
    case kCycleLines: return linedraw::CycleLines(dc, m_plot, *p1, *p2, colour);
    case kFibCycle: return DrawFibCycle(dc, p1->x, p1->y, colour);
    case kRectangle: return linedraw::Rectangle(dc, m_plot, *p1, *p2, colour);
    case kText:
      if (text) DrawXorText(dc, *p1, text->text, &text->font, colour);
      return;
    case kSine: return linedraw::Sine(dc, m_plot, *p1, *p2, colour);
    case kArc: return linedraw::Arc(dc, *p1, *p2, colour);
    default:
      if (IsArrow(type)) linedraw::Arrow(dc, m_plot, type, *p1, colour);
      return;
  }
}

void CFenShiDrawLine::DrawXorText(CDC* dc, POINT at, const CString& text, const LOGFONTW* font, COLORREF colour) {
  CFont made;
  if (font) made.CreateFontIndirect(font);
  const RECT clip{m_plot.left, m_plot.top, m_plot.right + 1, m_plot.bottom + 1};
  const SIZE size = XorTextBlit(dc, at.x, at.y, text, font ? &made : nullptr, colour, clip);
  // The size of the last text drawn is kept, and level and cycle labels overwrite it too.
  m_nTextWidth = size.cx, m_nTextHeight = size.cy;
}

void CFenShiDrawLine::DrawLevels(CDC* dc, int type, POINT* p1, POINT* p2, COLORREF colour) {
  for (const POINT* p : {p1, p2})
    if (p->y > m_plot.top && p->y < m_plot.bottom) linedraw::HorzLine(dc, m_plot, PS_SOLID, colour, p->x, p->y);
  CFont* oldFont = dc->SelectObject(&m_labelFont);
  LOGFONTW lf{};
  m_labelFont.GetLogFont(&lf);
  const std::vector<int> levels = linegeom::LevelYs(type, p1->y, p2->y);
  const linegeom::LevelTable table = linegeom::LevelTableOf(type);
  const COLORREF label = LabelTextColour(colour);
  // Levels on the border itself are left out, together with their labels and values.
  auto shown = [&](int y) { return y > m_plot.top && y < m_plot.bottom; };
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (shown(levels[i])) DrawXorText(dc, {m_plot.left, levels[i] + 1}, CString(table.labels[i]), &lf, label);
  for (int y : levels) {
    if (!shown(y) || !m_pChart) continue;
    // The figure is read back from the pixel row, so it is the value of that row and not an exact
    // ratio of the anchors' prices.
    const float value = float(m_pChart->ValueAtY(m_nPane, y));
    DrawXorText(dc, {m_plot.right - 100, y + 1}, FormatString(u"%.3f", double(value)), &lf, label);
  }
  // The lines follow the labels because XOR text laid over a finished line would alter its pixels.
  for (int y : levels)
    if (shown(y)) linedraw::HorzLine(dc, m_plot, PS_DOT, colour, m_plot.left, y);
  dc->SelectObject(oldFont);
}

void CFenShiDrawLine::DrawFibCycle(CDC* dc, int x, int, COLORREF colour) {
  // Refreshed on each draw so that the spacing follows the zoom; without a chart the previous step
  // is used.
  if (m_pChart) m_dBarStep = m_pChart->BarStep();
  LOGFONTW lf{};
  lf.lfHeight = -12;
  lf.lfWeight = 400;
  lf.lfCharSet = 134;
  const COLORREF label = LabelTextColour(colour);
  if (m_plot.left < x && x < m_plot.right) {
    linedraw::VertLine(dc, m_plot, PS_SOLID, colour, x, 0);
    DrawXorText(dc, {x, m_plot.top + 1}, CString(u"0"), &lf, label);
  }
  // Later lines lie further right, so none could show. An anchor left of the plot goes on, as its
  // later lines may fall inside.
  if (x > m_plot.right) return;
  const int* fib = linegeom::FibTable();
  for (int i = 1; i < linegeom::kFibCount; ++i) {
    // A table entry of 8 with a bar step of 7.5 and the anchor at x 100 gives 160; the position is
    // truncated only when drawn, so errors do not add up.
    const double xi = fib[i] * m_dBarStep + x;
    if (!(m_plot.left < xi && xi < m_plot.right)) continue;
    linedraw::VertLine(dc, m_plot, PS_DOT, colour, Trunc(xi), 0);
    DrawXorText(dc, {Trunc(xi), m_plot.top + 1}, FormatString(u"%d", fib[i]), &lf, label);
  }
}

std::optional<linegeom::RegressionFit> CFenShiDrawLine::FitRegression(int x1, int x2) const {
  if (!m_pChart) return std::nullopt;
  std::vector<POINT> fit, highs, lows;
  m_pChart->CollectPoints(x1, x2, 1, fit);
  // No points to fit means no line, and callers must handle the empty result. Only this first set
  // is checked here.
  if (fit.empty()) return std::nullopt;
  m_pChart->CollectPoints(x1, x2, 2, highs);
  m_pChart->CollectPoints(x1, x2, 3, lows);
  return linegeom::FitPoints(fit, highs, lows);
}

void CFenShiDrawLine::DrawRegression(CDC* dc, int type, POINT* p1, POINT* p2, COLORREF colour) {
  if ((p1->x == p2->x && p1->y == p2->y) || p2->x < p1->x) return;
  const std::optional<linegeom::RegressionFit> fit = FitRegression(p1->x, p2->x);
  if (!fit) return;
  const bool channel = type == linetool::kRegressionChannel;
  const auto yAt = [&](int x, double c) {
    // The channel truncates the slope term before adding the intercept, the band only the sum: for
    // 10.6 and 5.6 the channel gives 15 and the band 16.
    return channel ? Trunc(double(Trunc(x * fit->k)) + c) : Trunc(x * fit->k + c);
  };
  // The caller's points are moved onto the centre line, x unchanged.
  p1->y = yAt(p1->x, fit->centre);
  p2->y = yAt(p2->x, fit->centre);
  EnginePen pen(dc, PS_SOLID, colour);
  for (double c : {fit->centre, fit->upper, fit->lower}) {
    const POINT e1{p1->x, yAt(p1->x, c)}, e2{p2->x, yAt(p2->x, c)};
    RegressionSegment(dc, m_plot, e1, e2);
    // Only the channel is prolonged, and only from a right end that is still inside the plot.
    if (!channel || !Inside(m_plot, e2.x, e2.y) || e1.x == e2.x) continue;
    POINT a = e1, b = e2;
    if (linegeom::ExtendToPane(m_plot, &a, &b, 0) == 0) continue;
    const POINT right = a.x >= b.x ? a : b;
    if (right.x <= e2.x) continue;
    // The dotted pen lives for this pass only, so the next of the three lines is solid again.
    EnginePen dotted(dc, PS_DOT, colour);
    EngineLine(dc, e2, right);
  }
}

// Stores both boxes as well as drawing them. Text and arrows return early and leave the boxes of
// the previous shape, which is why HitHandle turns those types away itself.
void CFenShiDrawLine::DrawHandles(CDC* dc, const DrawLineShape& shape) {
  if (shape.type == linetool::kText || linetool::IsArrow(shape.type)) return;
  int y1 = shape.y1, y2 = shape.y2;
  if (shape.type == linetool::kRegressionBand || shape.type == linetool::kRegressionChannel) {
    // Without data between the points there is no fitted line: the handles stay on the points.
    if (const auto fit = FitRegression(shape.x1, shape.x2)) {
      const float k = float(fit->k);
      y1 = Trunc(double(shape.x1) * k) + Trunc(fit->centre);
      y2 = Trunc(double(shape.x2) * k) + Trunc(fit->centre);
    }
  }
  m_handles[0] = {shape.x1 - 3, y1 - 3, shape.x1 + 3, y1 + 3};
  m_handles[1] = {shape.x2 - 3, y2 - 3, shape.x2 + 3, y2 + 3};
  linedraw::Rectangle(dc, m_plot, {m_handles[0].left, m_handles[0].top}, {m_handles[0].right, m_handles[0].bottom},
                      kHandleColour);
  const int t = shape.type;
  const bool oneHandle = t == linetool::kHorizontal || t == linetool::kVertical || t == linetool::kUp45 ||
                         t == linetool::kFibCycle || t == linetool::kDown45;
  // Coinciding boxes are drawn once: under the XOR mode of DrawHandlesXor a second drawing would
  // erase the first.
  const bool same = m_handles[0].left == m_handles[1].left && m_handles[0].top == m_handles[1].top;
  if (!oneHandle && !same)
    linedraw::Rectangle(dc, m_plot, {m_handles[1].left, m_handles[1].top}, {m_handles[1].right, m_handles[1].bottom},
                        kHandleColour);
}

void CFenShiDrawLine::DrawHandlesXor(CDC* dc, const DrawLineShape& shape) {
  // Drawing the same handles twice in this mode restores the pixels, so a second call with
  // unchanged shape, data and plot removes them.
  const int old = dc->SetROP2(R2_NOTXORPEN);
  DrawHandles(dc, shape);
  // A result of 0 means the earlier mode could not be read; plain copying is set instead.
  dc->SetROP2(old == 0 ? R2_COPYPEN : old);
}

// Valid only after DrawHandles has run for the same shape. An anchor at x 100 is hit from 97 to
// 102, and where the boxes overlap the first point wins.
BOOL CFenShiDrawLine::HitHandle(int* which, const DrawLineShape& shape, POINT pt) const {
  if (shape.type == linetool::kText || linetool::IsArrow(shape.type)) return FALSE;
  for (int i = 0; i < 2; ++i) {
    const RECT& h = m_handles[i];
    if (pt.x >= h.left && pt.x < h.right && pt.y >= h.top && pt.y < h.bottom) {
      if (which) *which = i;
      return TRUE;
    }
  }
  return FALSE;
}

// The first match in list order wins, even if a later shape is drawn over it. A point outside the
// pane changes no state.
BOOL CFenShiDrawLine::HitTest(int x, int y) {
  if (!IsInPane(x, y)) return FALSE;
  for (const DrawLineShape& s : m_shapes) {
    // The candidate is the hot shape while it is tested; after a miss on every shape the last hit
    // one is put back.
    m_hot = s;
    if (HitTestShape(s, x, y)) {
      m_hitShape = s;
      return TRUE;
    }
  }
  m_hot = m_hitShape;
  return FALSE;
}

BOOL CFenShiDrawLine::HitTestShape(const DrawLineShape& shape, int x, int y) const {
  const EngineHitContext context(*this);
  return linegeom::HitShape(m_plot, shape, x, y, context) ? TRUE : FALSE;
}

// Shifts both points by the drag distance and keeps them a pixel inside the plot vertically; x is
// not limited. The tool type comes from m_hitShape, so that must be the shape being moved.
void CFenShiDrawLine::MoveShape(POINT* p1, POINT* p2, int fromX, int fromY, int toX, int toY) const {
  const int dx = toX - fromX, dy = toY - fromY;
  const int y1 = p1->y, y2 = p2->y;
  p1->x += dx, p1->y += dy;
  p2->x += dx, p2->y += dy;
  const int top = m_plot.top + 1, bottom = m_plot.bottom - 1;
  // The other point follows to keep the height: y 60 and 90 dragged up by 20 with the limit at 51
  // become 51 and 81.
  if (p1->y < top) p1->y = top, p2->y = top + (y2 - y1);
  else if (p1->y > bottom) p1->y = bottom, p2->y = bottom + (y2 - y1);
  // The second point of a one-anchor tool has no meaning and must not push the anchor about.
  if (linetool::IsSingleAnchorTool(m_hitShape.type)) return;
  if (p2->y < top) p2->y = top, p1->y = top + (y1 - y2);
  else if (p2->y > bottom) p2->y = bottom, p1->y = bottom + (y1 - y2);
}
