/*
 * Converts drawn lines between their stored anchors (time, offset, price) and window pixels, with
 * separate rules for the K-line, intraday and tick families. UpdateLinePoints goes from anchors to
 * pixels: it normalises, looks up the bar, snaps the column and hands the shapes to the engine.
 * CaptureAnchors goes the other way and must follow a change of a line's points, or the next
 * update would bring the old position back. CycleSnap runs after UpdateLinePoints, as it needs the
 * flags of the lines shown.
 */
#include "drawlines/LineCoords.h"

#include <cmath>

#include "controls/ColorManager.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/FenShiDrawLine.h"
#include "drawlines/LineGeometry.h"

using linegeom::Trunc;

int LineCoords::SnapX(int x) const {
  const double s = Step();
  switch (m_family) {
    case LineFamily::kKLine: return int(m_chart.IndexToX(m_chart.XToIndex(x))) + m_chart.BarWidth() / 2;
    case LineFamily::kIntraday: {
      if (s == 0) return 66;
      const double i = (x - 66) / s;
      double n = std::trunc(i);
      const float f = float(i - n);
      // A column produced by truncation can divide to just under its own index. With a step of
      // 30.1, slot 1 is column 96, which gives 0.9967; within 0.01 of the next whole number it
      // counts as 1 and stays at 96 instead of dropping to 66.
      if (f - 1 > -0.01f && f - 1 < 0.01f) n += 1;
      else if (f + 1 > -0.01f && f + 1 < 0.01f) n -= 1;
      return Trunc(n * s + 66);
    }
    case LineFamily::kTick: return Trunc(m_chart.IndexToX(m_chart.XToIndex(x)));
  }
  return x;
}

// The column of the slot after the last data point, less one bar width on the K-line chart. A
// negative count is taken as no data.
int LineCoords::EndX() const {
  const int f = m_chart.FirstIndex(), c = std::max(0, m_chart.DataCount());
  switch (m_family) {
    case LineFamily::kKLine: return int(m_chart.IndexToX(f + c)) - m_chart.BarWidth();
    case LineFamily::kIntraday: return Trunc(c * Step() + 66);
    case LineFamily::kTick: return Trunc(m_chart.IndexToX(f + c));
  }
  return 0;
}

// Both points move by the same distance, so the shape keeps its width: with the end at 500, x
// values 300 and 360 become 500 and 560.
void LineCoords::ShiftToEnd(DrawLineShape& shape) const {
  const int dx = EndX() - shape.x1;
  shape.x1 += dx;
  shape.x2 += dx;
}

void LineCoords::ClampMovedPoints(bool oneAnchor, POINT* p1, POINT* p2, bool oneEnd) const {
  const int f = m_chart.FirstIndex(), c = m_chart.DataCount();
  const int left = Trunc(m_chart.IndexToX(f));
  const int right = Trunc(m_chart.IndexToX(f + c - 1));
  if (oneAnchor) {
    if (p1->x > right) p1->x = right;
    else if (p1->x < left) p1->x = left;
    return;
  }
  // The right end is tested on p2 and the left on p1. A moved line is shifted whole: with the
  // right limit at 400, points 350 and 430 become 320 and 400. With oneEnd set, the other point
  // stays put.
  if (p2->x > right) {
    const int d = p2->x - right;
    p2->x = right;
    if (!oneEnd) p1->x -= d;
  } else if (p1->x < left) {
    const int d = left - p1->x;
    p1->x = left;
    if (!oneEnd) p2->x += d;
  }
}

// The time stored is that of the first visible bar, whatever x is; the distance from it goes into
// the offset until NormaliseAnchor turns that into a bar time.
void LineCoords::Anchor(int x, int y, std::int32_t* time, double* offset, float* price) const {
  const int f = m_chart.FirstIndex();
  *time = m_chart.TimeOf(f);
  const double s = Step();
  if (m_family == LineFamily::kKLine) {
    // K-line offsets are whole bars: with a step of 8 and the first bar at 10, x = 37 gives 27 / 8
    // = 3. The other families keep the fraction.
    const int step = int(s);
    *offset = step > 0 ? double((x - int(m_chart.IndexToX(f))) / step) : 0.0;
  } else {
    *offset = s != 0 ? (x - m_chart.IndexToX(f)) / s : 0.0;
  }
  *price = PriceOfRow(y);
}

float LineCoords::PriceOfRow(int y) const {
  const float value = float(m_chart.ValueAtY(m_pane, y));
  int row = 0;
  if (!std::isfinite(value) || !m_chart.PriceToY(value, m_pane, &row) || row == y) return value;
  // The row's value held in a float lies up to half a float step off the row's edge (at 2350 a
  // step is 0.00024, a tenth of a row on a tight scale), and the row of a price is the whole part
  // of its height: a hair above the edge is the row above. The float next to it, toward the row's
  // inside, is the price of the row.
  const float inside = float(m_chart.ValueAtY(m_pane, row < y ? y + 1 : y - 1));
  float price = value;
  // Walks one float at a time towards the neighbouring row and stops at the first price that maps
  // back to y. After 256 steps, or on reaching the neighbour's value, the uncorrected value is
  // returned.
  for (int step = 0; step < 256 && price != inside; ++step) {
    price = std::nextafter(price, inside);
    if (!m_chart.PriceToY(price, m_pane, &row)) break;
    if (row == y) return price;
  }
  return value;
}

void LineCoords::CaptureAnchors(DrawLineItem& line) const {
  Anchor(line.points[0].x, line.points[0].y, &line.beginTime, &line.beginOffset, &line.beginPrice);
  Anchor(line.points[1].x, line.points[1].y, &line.endTime, &line.endOffset, &line.endPrice);
}

int LineCoords::FindVisible(std::int32_t time) const {
  const int f = m_chart.FirstIndex(), c = m_chart.DataCount();
  for (int i = f; i < f + c; ++i)
    if (m_chart.TimeOf(i) == time) return i;
  return -1;
}

// Moves the whole bars of the offset into the time and drops the fraction, so a second call
// changes nothing. On false both values are left as they were, and the line can be tried again
// when other data is visible.
bool LineCoords::NormaliseAnchor(std::int32_t& time, double& offset) const {
  if (offset == 0) return true;
  const int n = Trunc(offset);
  std::int32_t t = time;
  if (m_family == LineFamily::kKLine) {
    t = m_chart.TimeByOffset(time, n);
  } else if (n != 0) {
    const int at = FindVisible(time);
    if (at < 0) return false;
    const int first = m_chart.FirstIndex(), last = first + m_chart.DataCount() - 1;
    // Added in 64 bits so that a huge stored offset cannot overflow. A target before the first
    // point fails, while one past the last is held at the last.
    const long long to = static_cast<long long>(at) + n;
    if (to < first) return false;
    t = m_chart.TimeOf(int(std::min<long long>(to, last)));
  }
  time = t;
  offset = 0;
  return true;
}

bool LineCoords::IsDataTime(std::int64_t t) const {
  // Tested before the narrowing casts below, which would otherwise wrap to an unrelated time.
  if (t < INT32_MIN || t > INT32_MAX) return false;
  if (m_family == LineFamily::kKLine) return m_chart.CountBarsBetween(std::int32_t(t), LastTime()) != -1;
  return FindVisible(std::int32_t(t)) >= 0;
}

// In seconds. For a period with no entry the step is 0, and SnapTimeToBar then leaves a time
// inside the range unchanged.
std::int64_t LineCoords::TimeStep() const {
  if (m_family == LineFamily::kIntraday) return 60;
  if (m_family == LineFamily::kTick) return 1;
  switch (m_chart.PeriodCode()) {
    case 1: case 2: case 3: case 4: case 16: case 35: case 36: return 60;
    case 5: case 6: case 7: case 15: return 86400;
    case 17: case 37: case 38: return 3600;
    default: return 0;
  }
}

void LineCoords::SnapTimeToBar(std::int64_t& t) const {
  if (!HasData()) return;
  const std::int64_t first = FirstTime(), last = LastTime();
  if (t > last) {
    t = last;
    return;
  }
  if (t < first) {
    t = first;
    return;
  }
  const std::int64_t step = TimeStep();
  // The search only runs forward and steps before it tests, so a time already on a bar moves on as
  // well. The cap ends it when no bar turns up, for example across a long gap.
  for (int i = 0; i < 1001; ++i) {
    t += step;
    if (IsDataTime(t) || t > last) break;
  }
}

int LineCoords::IndexOfTime(std::int32_t time) const {
  if (m_family == LineFamily::kKLine) {
    // The count starts at the first visible bar, hence the first index is added; a negative count
    // means the time was not found.
    const int n = m_chart.CountBarsBetween(FirstTime(), time);
    return n < 0 ? -1 : m_chart.FirstIndex() + n;
  }
  return FindVisible(time);
}

// Writes *p only on success, so callers may keep a default in it.
bool LineCoords::PointOf(std::int32_t time, double offset, float price, POINT* p) const {
  const int index = IndexOfTime(time);
  if (index < 0) return false;
  int y = 0;
  if (!m_chart.PriceToY(price, m_pane, &y)) return false;
  *p = POINT{Trunc(m_chart.IndexToX(index) + Step() * offset), y};
  return true;
}

COLORREF LineCoords::ChartBackground(LineFamily family) {
  return CColorManager::GetInstance()->GetColor(family == LineFamily::kKLine ? 48 : 0) & 0xFFFFFF;
}

COLORREF LineCoords::DrawColourOf(LineFamily family, const DrawLineItem& line) {
  const COLORREF background = ChartBackground(family);
  // Shapes blitted with XOR need the background mixed in beforehand. K-line texts are left out
  // because their engine does that itself in DrawXorText.
  const bool xored = linetool::IsArrow(line.type) || (line.type == linetool::kText && family != LineFamily::kKLine);
  return xored ? (line.Color() ^ background) & 0xFFFFFF : line.Color();
}

// Without data it returns false before touching the engine, so the previous shapes remain.
// Otherwise the shape list is rebuilt in line order but without the skipped lines, so a shape's
// index need not equal its line's index; `shown` tells which lines made it.
bool LineCoords::UpdateLinePoints(std::vector<DrawLineItem>& lines, CFenShiDrawLine& engine,
                                  std::vector<char>* shown) const {
  if (!HasData()) return false;
  engine.ClearShapes();
  if (shown) shown->assign(lines.size(), 0);
  const std::int32_t first = FirstTime(), last = LastTime();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DrawLineItem& line = lines[i];
    const bool one = linetool::IsSingleAnchorTool(line.type);
    // This rewrites the stored anchor even when a later test skips the line.
    if (!NormaliseAnchor(line.beginTime, line.beginOffset)) continue;
    if (!one && !NormaliseAnchor(line.endTime, line.endOffset)) continue;
    if (line.beginTime < first || line.beginTime > last) continue;
    if (!one && (line.endTime < first || line.endTime > last)) continue;
    // One-anchor tools pass their second point through unchanged.
    POINT p1{}, p2 = line.points[1];
    if (!PointOf(line.beginTime, line.beginOffset, line.beginPrice, &p1)) continue;
    if (!one && !PointOf(line.endTime, line.endOffset, line.endPrice, &p2)) continue;
    p1.x = SnapX(p1.x);
    if (!one) p2.x = SnapX(p2.x);
    // An arrow's 16-pixel cell is drawn from its left edge, so half of it is taken off to centre
    // it: column 100 starts the cell at 92.
    if (linetool::IsArrow(line.type)) p1.x -= 8;
    line.points[0] = p1;
    line.points[1] = p2;
    line.DrawColor() = DrawColourOf(m_family, line);
    DrawLineShape text;
    if (line.type == linetool::kText) {
      text.text = line.text;
      text.font = line.font;
    }
    engine.AddShape(p1, p2, line.type, line.DrawColor(), !line.text.IsEmpty(),
                    line.type == linetool::kText ? &text : nullptr);
    if (shown) (*shown)[i] = 1;
  }
  return true;
}

// Puts cycle lines on bar centres with a spacing of whole bars, then recaptures the anchors so
// that the stored line agrees with the pixels.
void LineCoords::CycleSnap(std::vector<DrawLineItem>& lines, const std::vector<char>& shown) const {
  if (m_family != LineFamily::kKLine) return;
  const int s = int(Step());
  if (s <= 0) return;
  const int left = int(m_chart.IndexToX(m_chart.FirstIndex()));
  for (std::size_t i = 0; i < lines.size() && i < shown.size(); ++i) {
    DrawLineItem& line = lines[i];
    if (!shown[i] || (line.type != linetool::kCycleLines && line.type != linetool::kFibCycle)) continue;
    const int x1 = line.points[0].x, x2 = line.points[1].x;
    // Rounds down on both sides of the first bar, where plain division would round towards zero:
    // with a step of 8, a distance of 11 gives slot 1 and -3 gives slot -1.
    const int slot = x1 - left >= 0 ? (x1 - left) / s : -((left - x1 + s - 1) / s);
    const int nx1 = left + s * slot + m_chart.BarWidth() / 2;
    line.points[0].x = nx1;
    // The spacing is cut to whole steps: 29 pixels at a step of 8 become 24.
    line.points[1].x = nx1 + s * ((x2 - x1) / s);
    CaptureAnchors(line);
  }
}
