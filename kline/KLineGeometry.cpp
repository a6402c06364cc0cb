// The coordinate system of the K-line window: pane layout, bar slots, value axes, ranges, grid,
// hit test and the pixel-row writer.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chartbase/ChartPanes.h"
#include "chartbase/IndicatorLinePainter.h"
#include "chartbase/KLineDataPort.h"
#include "core/Config.h"
#include "core/IndicatorInfo.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "formula/FormularContent.h"
#include "kline/KLineWnd.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/qt/Bitmap.h"

namespace {

constexpr float kSnap = 0.01f;

// Floor and ceil of the range rounding: truncate, then snap a remainder within 0.01 of a whole.
float SnapFloor(float x) {
  const float t = std::trunc(x);
  const float f = x - t;
  if (std::fabs(f - 1.0f) < kSnap) return t + 1;
  if (std::fabs(f + 1.0f) < kSnap) return t - 1;
  if (std::fabs(f) < kSnap) return t;
  return x < 0 ? t - 1 : t;
}

float SnapCeil(float x) {
  const float t = std::trunc(x);
  const float f = x - t;
  if (std::fabs(f - 1.0f) < kSnap) return t + 1;
  if (std::fabs(f + 1.0f) < kSnap) return t - 1;
  if (std::fabs(f) < kSnap) return t;
  return x > 0 ? t + 1 : t;
}

bool IsStickStyle(int style) { return style == 1 || style == 4 || style == 6; }

bool HasStickLine(const IndicatorResultSet& set) {
  for (int i = 0; i < set.lineCount && i < IndicatorResultSet::kMaxLines; ++i)
    if (IsStickStyle(set.lines[std::size_t(i)].style)) return true;
  return false;
}

// A range collected from candidate values; values that cannot be drawn are left out.
struct RangeBuilder {
  bool any = false;
  double lo = 0;
  double hi = 0;
  void Add(double v) {
    if (!IsDrawable(v)) return;
    if (!any) {
      lo = hi = v;
      any = true;
      return;
    }
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

// Decimals of an indicator's value-axis labels: -1 or no record the product's, -2 and -3 none.
int IndicatorDigits(const IndicatorInfo* info, bool alt, int productDigits) {
  if (!info) return productDigits;
  const int code = alt ? info->digitsA : info->digitsB;
  if (code == -1) return productDigits;
  if (code == -2 || code == -3) return 0;
  return code;
}

}  // namespace


// The value axis always stands at the right: the configuration's value-axis-right switch is set
// whenever its block is loaded, so there is no left axis to leave room for.
int CKLineWnd::GetKLineLeftAxisWidth() const { return 0; }

int CKLineWnd::IndexToX(int index) const {
  return GetKLineLeftAxisWidth() + (m_nBarGap + m_nBarWidth) * (index - m_kline.windowStart);
}

int CKLineWnd::XToIndex(int x) const {
  return (x - GetKLineLeftAxisWidth()) / (m_nBarGap + m_nBarWidth) + m_kline.windowStart;
}

int CKLineWnd::GetBarCapacity() const {
  const int axisSpace = m_nValueAxisWidth + 1;
  if (m_nWidth < axisSpace) return 1;
  const int n = (m_nWidth - axisSpace + m_nBarGap) / (m_nBarWidth + m_nBarGap);
  return n == 0 ? 1 : n;
}

int CKLineWnd::GetPaneTop(int pane) const {
  const KLinePane& p = *m_panes[std::size_t(pane)];
  return p.hasSplitter ? p.splitterY + 1 : 0;
}

int CKLineWnd::GetPaneBottom(int pane) const { return GetPaneTop(pane) + m_panes[std::size_t(pane)]->height; }

// The rows over a pane's plot: the title row, and in the main pane the room of the highest
// price's label; the rows under it: the lowest price's label in the main pane.
static int PlotTopRows(const CKLineWnd& w, int pane) { return w.IsPaneCrowded(pane) ? 1 : pane == 0 ? 22 : 13; }
static int PlotBottomRows(const CKLineWnd& w, int pane) { return w.IsPaneCrowded(pane) ? 1 : pane == 0 ? 9 : 5; }

int CKLineWnd::GetPlotTop(int pane) const { return GetPaneTop(pane) + PlotTopRows(*this, pane); }

int CKLineWnd::GetPlotBottom(int pane) const {
  return GetPaneTop(pane) + m_panes[std::size_t(pane)]->height - PlotBottomRows(*this, pane);
}

int CKLineWnd::GetPlotHeight(int pane) const {
  return m_panes[std::size_t(pane)]->height - PlotTopRows(*this, pane) - PlotBottomRows(*this, pane);
}

BOOL CKLineWnd::IsPaneReversed(int pane) const { return m_bReverse && (pane == 0 || m_bSubReverse); }

int CKLineWnd::CompareBarTimes(std::uint32_t a, std::uint32_t b) const {
  auto sign = [](long long d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); };
  if (m_nPeriod == klineperiod::kYear || m_nPeriod == klineperiod::kMonth) {
    DateParts pa, pb;
    SplitZoneTime(__int64(a), &pa);
    SplitZoneTime(__int64(b), &pb);
    if (pa.year != pb.year || m_nPeriod == klineperiod::kYear) return sign(pa.year - pb.year);
    return sign(pa.month - pb.month);
  }
  return sign((long long)a - (long long)b);
}

// The percent reference of a series: the first shown main open, or the open of the overlay bar
// that belongs to the first shown main bar (or to the next main bar that has one).
float CKLineWnd::SeriesReference(int series) const {
  if (!HasBars()) return 0;
  const int first = m_kline.windowStart;
  if (series < 0) return Bar(first).open;
  if (series >= int(m_overlays.size())) return 0;
  const KLineResult& ov = m_overlays[std::size_t(series)]->series;
  if (ov.count <= 0) return 0;
  int j = ov.windowStart;
  const int jEnd = ov.windowStart + ov.count;
  for (int i = first; i < first + m_kline.count; ++i) {
    const std::uint32_t t = Bar(i).time;
    while (j < jEnd && CompareBarTimes(ov.bars[std::size_t(j)].time, t) < 0) ++j;
    if (j >= jEnd) return ov.bars[std::size_t(jEnd - 1)].open;
    if (CompareBarTimes(ov.bars[std::size_t(j)].time, t) == 0) return ov.bars[std::size_t(j)].open;
  }
  return ov.bars[std::size_t(std::min(j, jEnd - 1))].open;
}

double CKLineWnd::ValueToAxis(float value, BOOL raw, int series) const {
  if (raw || m_nCoordinateType == klinetype::kCoordPrice) return value;
  if (m_nCoordinateType == klinetype::kCoordPercent) {
    const float ref = SeriesReference(series);
    // Without a usable reference the values stand as they are rather than divided by zero.
    if (ref == 0 || !std::isfinite(ref)) return value;
    return double((value / ref - 1.0f) * 100.0f);
  }
  if (!(value > 0) || !std::isfinite(value)) return std::numeric_limits<double>::quiet_NaN();
  return double(float(std::log10(value)));
}

// The range runs from the plot's last row (its minimum) up to its first row.
double CKLineWnd::AxisToY(float v, int pane) const {
  if (!std::isfinite(v)) return std::numeric_limits<double>::quiet_NaN();
  const KLinePane& p = *m_panes[std::size_t(pane)];
  const int first = GetPlotTop(pane), last = GetPlotBottom(pane) - 1;
  const double span = last - first;
  const double range = p.maximum - p.minimum;
  if (IsPaneReversed(pane)) {
    if (std::fabs(range) < 1e-8) return first;
    return first + span * (v - p.minimum) / range;
  }
  if (std::fabs(range) < 1e-8) return last;
  return last - span * (v - p.minimum) / range;
}

float CKLineWnd::YToAxis(double y, int pane) const {
  const KLinePane& p = *m_panes[std::size_t(pane)];
  const int first = GetPlotTop(pane), last = GetPlotBottom(pane) - 1;
  const double span = last - first;
  const double range = p.maximum - p.minimum;
  if (IsPaneReversed(pane)) return float((y - first) / span * range + p.minimum);
  return float((last - y) / span * range + p.minimum);
}

float CKLineWnd::YToValue(double y, int pane) const {
  const float v = YToAxis(y, pane);
  if (pane != 0) return v;
  if (m_nCoordinateType == klinetype::kCoordPercent) {
    const float ref = SeriesReference(-1);
    if (ref == 0 || !std::isfinite(ref)) return v;
    return (v / 100.0f + 1.0f) * ref;
  }
  if (m_nCoordinateType == klinetype::kCoordLog) return std::pow(10.0f, v);
  return v;
}

BOOL CKLineWnd::HitTest(int x, int y, int* pane, int* part) const {
  if (x < 0 || x >= m_nWidth) return FALSE;
  int found = -1;
  for (int i = 0; i < kPaneCount; ++i)
    if (m_panes[std::size_t(i)]->shown && GetPaneTop(i) <= y && y < GetPaneBottom(i)) {
      found = i;
      break;
    }
  if (found < 0) return FALSE;
  int kind;
  if (x >= GetKLineValueAxisLeft() && x < GetKLineValueAxisRight()) kind = 0;
  else if (x < GetKLineLeftAxisWidth() || x >= GetKLinePlotRight()) return FALSE;
  else if (!IsPaneCrowded(found) && y < GetPaneTop(found) + kTitleRow) kind = 1;
  else if (y >= GetPaneTop(found) + (IsPaneCrowded(found) ? PlotTopRows(*this, found) : 22) && y < GetPlotBottom(found))
    kind = 3;
  else kind = 2;
  if (pane) *pane = found;
  if (part) *part = kind;
  return TRUE;
}

void CKLineWnd::LayoutPanes() {
  if (m_panes.size() != std::size_t(kPaneCount)) return;
  const PaneRowsPlan plan{m_nHeight, kMinPaneHeight, kTimeStripHeight, true, kBottomRows};
  m_bTimeStrip = LayoutPaneRows(m_panes, plan, m_nWidth, m_pScreen).strip;
  PlaceTimeStrip();
  SetSplitterLimits();
  RelayoutSubTitles();
  RelayoutMainTitle();
}

void CKLineWnd::SetSplitterLimits() { SetPaneSplitterLimits(m_panes, kMinPaneHeight); }

int CKLineWnd::GetPaneDigits(int pane, BOOL alt) const {
  if (pane == 0) return m_nCoordinateType == klinetype::kCoordPercent ? 2 : m_nDigits;
  if (pane < 1 || pane >= kPaneCount || std::size_t(pane - 1) >= m_subSets.size()) return 0;
  return IndicatorDigits(FindIndicatorInfo(m_subSets[std::size_t(pane - 1)]->name), alt, m_nDigits);
}

void CKLineWnd::RescalePane(int pane) {
  if (pane < 0 || pane >= kPaneCount || std::size_t(pane) >= m_panes.size()) return;
  KLinePane& p = *m_panes[std::size_t(pane)];
  RangeBuilder range;
  int digits;
  if (pane == 0) {
    if (HasBars()) {
      range.Add(ValueToAxis(m_kline.minLow, FALSE, -1));
      range.Add(ValueToAxis(m_kline.maxHigh, FALSE, -1));
    }
    if (m_overlays.empty()) {
      for (const auto& set : m_mainSets) {
        if (!set->valid || set->lineCount <= 0) continue;
        range.Add(ValueToAxis(float(set->minimum), FALSE, -1));
        range.Add(ValueToAxis(float(set->maximum), FALSE, -1));
        // Sticks stand on 0; in log mode 0 has no place and is left out.
        if (HasStickLine(*set)) range.Add(ValueToAxis(0, FALSE, -1));
      }
    } else {
      for (std::size_t i = 0; i < m_overlays.size(); ++i) {
        const KLineResult& ov = m_overlays[i]->series;
        if (ov.count <= 0) continue;
        range.Add(ValueToAxis(ov.minLow, FALSE, int(i)));
        range.Add(ValueToAxis(ov.maxHigh, FALSE, int(i)));
      }
    }
    digits = m_nCoordinateType == klinetype::kCoordPercent ? 2 : m_nDigits;
  } else {
    const IndicatorResultSet& set = *m_subSets[std::size_t(pane - 1)];
    const IndicatorInfo* info = FindIndicatorInfo(set.name);
    if (set.valid && set.lineCount > 0) {
      range.Add(set.minimum);
      range.Add(set.maximum);
      // Fixed levels: the first may lower the minimum, the last raise the maximum.
      auto widen = [&range](double first, double last) {
        if (!range.any) return;
        if (IsDrawable(first)) range.lo = std::min(range.lo, first);
        if (IsDrawable(last)) range.hi = std::max(range.hi, last);
      };
      if (info && info->levelCount > 0 && info->levels) {
        widen(info->levels[0], info->levels[info->levelCount - 1]);
      } else if (const CFormularContent* f = KLineDataPort().FindFormula(set.name)) {
        int n = 0;
        while (n < 7 && f->hLines[std::size_t(n)] >= -1e20f) ++n;
        if (n > 0) widen(f->hLines[0], f->hLines[std::size_t(n - 1)]);
      }
      if (HasStickLine(set)) range.Add(0);
    } else if (set.name == CString(u"VOL")) {
      range.Add(0);
      range.Add(HasBars() ? m_kline.maxVolume : 0);
    } else if (set.name == CString(u"AMOUNT")) {
      range.Add(0);
      range.Add(HasBars() ? m_kline.maxAmount : 0);
    }
    digits = IndicatorDigits(info, true, m_nDigits);
  }
  double lo = range.any ? range.lo : 0;
  double hi = range.any ? range.hi : 0;
  const float s = std::pow(10.0f, float(digits));
  const float floored = SnapFloor(float(lo) * s) / s;
  const float ceiled = SnapCeil(float(hi) * s) / s;
  if (std::isfinite(floored)) lo = floored;
  if (std::isfinite(ceiled)) hi = ceiled;
  p.minimum = lo;
  p.maximum = hi;
  if (pane == 0) {
    // A main pane shorter than 61 rows still gets one grid row; a flat range gets it at its minimum.
    const int k = std::max((p.height - 31) / 30, 1);
    const double step = (hi - lo) / k;
    const double q = step != 0 ? lo / step : 0;
    if (step == 0 || !std::isfinite(step) || !std::isfinite(q)) {
      p.gridStep = 0;
      p.firstGrid = lo;
      p.gridCount = 1;
    } else {
      p.gridStep = step;
      p.firstGrid = RoundNearIntK(float(q)) * step;
      p.gridCount = k + 1;
    }
  }
  if (m_ppDrawLineMgrs && m_ppDrawLineMgrs[pane]) m_ppDrawLineMgrs[pane]->UpdateLinePoints();
}

void CKLineWnd::DrawDashedRowInLayer(int layer, int x1, int x2, int y, COLORREF colour, int style, const RECT* within) {
  DrawRowOverBackground(m_pScreen, this, layer, x1, x2, y, colour, style == 2, within);
}

void CKLineWnd::DrawDashedRowInPaint(CDC* dc, int layer, int x1, int x2, int y, COLORREF colour, int style) {
  if (!m_pScreen) return;
  RECT clip{};
  dc->GetClipBox(&clip);
  if (y < clip.top || y >= clip.bottom) return;
  std::vector<std::pair<int, int>> spans;
  m_pScreen->PaintRowSpans(dc, this, y, std::max(x1, int(clip.left)), std::min(x2, int(clip.right)), &spans);
  for (const auto& [from, to] : spans) {
    const RECT piece{from, y, to, y + 1};
    DrawRowOverBackground(m_pScreen, this, layer, x1, x2, y, colour, style == 2, &piece);
  }
}
