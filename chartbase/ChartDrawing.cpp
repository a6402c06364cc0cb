/*
 * Draws with borrowed GDI selections and tests whether the pointer touches an indicator line.
 * Whatever is selected into a DC here is swapped back out before the font, pen or brush behind it
 * is destroyed. The hit test draws nothing: it rebuilds each line's shape from the caller's
 * coordinate callbacks and stops at the first part that is touched.
 */
#include "chartbase/ChartDrawing.h"

#include <algorithm>

#include "chartbase/HitGeometry.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "marketdata/IndicatorResultSet.h"
#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

ChartFont::ChartFont(CDC* dc, int index) : dc_(dc) {
  const LOGFONTW lf = CConfig::GetInstance()->GetFont(index);
  font_.CreateFontIndirect(&lf);
  old_ = dc_->SelectObject(&font_);
}

// The body runs before `font_` is destroyed, so the font is no longer selected when it goes. The
// DC must outlive this object.
ChartFont::~ChartFont() { dc_->SelectObject(old_); }

void DrawChartTag(CDC* dc, const RECT& r, const CString& text, UINT align) {
  CPen pen(PS_SOLID, 1, CColorManager::GetInstance()->GetColor(69));
  CBrush brush(CConfig::GetInstance()->GetCurrentColourScheme().colours[20]);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->RoundRect(r.left, r.top, r.right, r.bottom, 2, 2);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->SetTextColor(CColorManager::GetInstance()->GetColor(52));
  RECT textRect = r;
  dc->DrawText(text, &textRect, DT_SINGLELINE | DT_VCENTER | align);
}

bool HitIndicatorLine(const IndicatorLine& line, int from, int to, int x, int y, int zeroY, bool volumeSet, int distance,
                      const std::function<int(int)>& pointX, const std::function<int(float)>& valueY) {
  auto near = [&](int x1, int y1, int x2, int y2) { return PointToSegmentDistance(x, y, x1, y1, x2, y2) <= distance; };
  auto yOf = [&](int i) { return valueY(float(line.values[i])); };
  switch (line.style) {
    case 0:
      // Each segment joins a point to the next one, so the loop ends one short of `to` and a range
      // of a single point is never hit.
      if (line.kind == kSeriesPlain) {
        for (int i = from; i + 1 < to; ++i)
          if (near(pointX(i), yOf(i), pointX(i + 1), yOf(i + 1))) return true;
      } else if (line.kind == kSeriesStickLine) {
        for (const LooseValue& point : line.points) {
          const int i = point.index;
          if (i < from || i >= to) continue;
          // A point without a stored width gets 0, which makes an empty rectangle that cannot be
          // hit.
          const int width = std::size_t(i) < line.stickWidths.size() ? int(line.stickWidths[std::size_t(i)]) : 0;
          RECT r{pointX(i), std::min(yOf(i), valueY(float(point.value))), pointX(i) + width,
                 std::max(yOf(i), valueY(float(point.value)))};
          // Centres the stick on its point: width 5 at x 100 gives 100..105, moved by 2 to
          // 98..103, so pixels 98 to 102 count. `distance` plays no part for these sticks.
          OffsetRect(&r, -(width / 2), 0);
          if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        }
      }
      break;
    case 1:
      if (volumeSet) break;
      [[fallthrough]];
    case 4:
    case 6:
      for (int i = from; i < to; ++i)
        if (near(pointX(i), yOf(i), pointX(i), zeroY)) return true;
      break;
    case 3:
      for (int i = from; i < to; ++i)
        if (PointDistance(x, y, pointX(i), yOf(i)) <= distance) return true;
      break;
    default: break;
  }
  return false;
}
