/*
 * Answers questions about a chart window, such as its plot rectangle, its data columns and the
 * pixel row of a price, for three window types. The adaptor's members test that a window is bound,
 * test the pane where one is given, then ask the window directly or through a helper chosen by its
 * type. The helpers must be declared above those members, because argument-dependent lookup for
 * the global window classes does not look into the unnamed namespace.
 */
#include "drawlines/WndLineCharts.h"

#include "intraday/FenShiWnd.h"
#include "intraday/TickWnd.h"
#include "kline/KLineWnd.h"

#include <algorithm>
#include <cmath>

#include "chartbase/ChartHelpers.h"
#include "chartwnd/VirtualScreen.h"
#include "marketdata/Data.h"
#include "marketdata/KLineData.h"

// Each window's own answers are overloads here; the adaptor's members, written once below, call
// them. The intraday and tick charts have no bars and no periods: the templates answer for both.
namespace {

bool WndLinePaneOk(const std::vector<std::unique_ptr<KLinePane>>& panes, int pane) {
  return pane >= 0 && pane < int(panes.size());
}

// --- K-line: no left axis, the plot from the window's own plot top and height, bars as data

// N of the custom period kinds (N days, N minutes, N hours), 0 for the others.
int WndLineCustomN(const CKLineWnd& wnd) {
  switch (wnd.m_nPeriod) {
    case 15: return wnd.m_nCustomDays;
    case 16: return wnd.m_nCustomMinutes;
    case 17: return wnd.m_nCustomHours;
    default: return 0;
  }
}

int WndLinePeriod(const CKLineWnd& w) { return w.m_nPeriod; }
RECT WndLinePlot(const CKLineWnd& w, int pane) {
  const int top = w.GetPlotTop(pane);
  return RECT{w.GetKLineLeftAxisWidth(), top, w.GetKLinePlotRight(), top + w.GetPlotHeight(pane)};
}
// windowStart + count is the slot after the last bar of the window range; the limit lies one bar
// width to the left of that slot's x.
bool WndLineRightOfData(const CKLineWnd& w, int x) {
  return x > w.IndexToX(w.m_kline.windowStart + w.m_kline.count) - w.m_nBarWidth;
}
// The distance from one bar to the next: width 6 and gap 2 give 8.
double WndLineStep(const CKLineWnd& w) { return w.m_nBarWidth + w.m_nBarGap; }
void WndLinePoints(CKLineWnd& w, int x1, int x2, int kind, std::vector<POINT>& out) {
  w.CollectBarValues(x1, x2, kind, out);
}
int WndLineFirst(const CKLineWnd& w) { return w.m_kline.windowStart; }
int WndLineCount(const CKLineWnd& w) { return w.m_bData ? w.m_kline.count : 0; }
std::int32_t WndLineTime(const CKLineWnd& w, int index) {
  // The negative test comes first, since a negative index cast to size_t would turn into a huge
  // one. A time of 0 stands for no bar.
  if (index < 0 || std::size_t(index) >= w.m_kline.bars.size()) return 0;
  return std::int32_t(w.Bar(index).time);
}
bool WndLinePriceToY(const CKLineWnd& w, float price, int pane, int* y) {
  // Only pane 0 passes the price through ValueToAxis; other panes hand it to AxisToY as it is.
  // Each stage is checked for infinity and NaN, and on failure y is left unwritten.
  const double axis = pane == 0 ? w.ValueToAxis(price, FALSE, -1) : double(price);
  if (!std::isfinite(axis)) return false;
  const double row = w.AxisToY(float(axis), pane);
  if (!std::isfinite(row)) return false;
  *y = RoundNearIntK(float(row));
  return true;
}
int WndLineBarWidth(const CKLineWnd& w) { return w.m_nBarWidth; }
int WndLineBarsBetween(const CKLineWnd& w, std::int32_t from, std::int32_t to) {
  return CData::GetInstance()->GetKLineData()->CountBarsBetween(w.m_nId, w.m_nPeriod, std::uint32_t(from),
                                                                 std::uint32_t(to), WndLineCustomN(w));
}
std::int32_t WndLineTimeByOffset(const CKLineWnd& w, std::int32_t time, int n) {
  return std::int32_t(CData::GetInstance()->GetKLineData()->GetTimeByOffset(w.m_nId, w.m_nPeriod, std::uint32_t(time), n,
                                                                             WndLineCustomN(w)));
}

// --- intraday: value axes of 66 on both sides, minutes as data

RECT WndLinePlot(const CFenShiWnd& w, int pane) {
  return RECT{CFenShiWnd::kAxisWidth, w.GetPaneTitleHeight(pane), w.m_nWidth - CFenShiWnd::kAxisWidth,
              w.GetPlotBottom(pane)};
}
bool WndLineRightOfData(const CFenShiWnd& w, int x) {
  // Points start at the left axis: 100 points at a step of 2.5 put the limit at 250 plus the axis
  // width.
  return x > w.PointCount() * w.m_dMinuteStep + CFenShiWnd::kAxisWidth;
}
double WndLineStep(const CFenShiWnd& w) { return w.m_dMinuteStep; }
int WndLineFirst(const CFenShiWnd&) { return 0; }
int WndLineCount(const CFenShiWnd& w) { return w.PointCount(); }
std::int32_t WndLineTime(const CFenShiWnd& w, int index) {
  if (index < 0 || index >= w.PointCount()) return 0;
  return std::int32_t(w.Point(index).time);
}

// --- tick: no left axis, the value axis on the right, ticks as data

RECT WndLinePlot(const CTickWnd& w, int pane) {
  const int left = w.GetTickLeftAxisWidth();
  return RECT{left, w.GetPaneTitleHeight(pane), left + w.m_nWidth - CTickWnd::kAxisWidth,
              w.GetPlotBottom(pane)};
}
// A negative visible count is raised to 0, so the limit is then the x of the first tick's slot.
bool WndLineRightOfData(const CTickWnd& w, int x) { return x > w.IndexToX(w.First() + std::max(0, w.VisibleCount())); }
double WndLineStep(const CTickWnd& w) { return w.m_dTickStep; }
int WndLineFirst(const CTickWnd& w) { return w.First(); }
int WndLineCount(const CTickWnd& w) { return w.VisibleCount(); }
std::int32_t WndLineTime(const CTickWnd& w, int index) {
  if (index < w.First() || index > w.Last()) return 0;
  return std::int32_t(w.Tick(index).time);
}

// --- the intraday and tick charts alike: prices as they lie, no bars, no periods

template <class W>
int WndLinePeriod(const W&) {
  // For a K-line window the plain overload above matches equally well and wins over this template,
  // so only the other two windows reach it.
  return 0;
}
template <class W>
void WndLinePoints(W& w, int x1, int x2, int kind, std::vector<POINT>& out) {
  w.CollectPricesBetween(x1, x2, kind, out);
}
template <class W>
bool WndLinePriceToY(const W& w, float price, int pane, int* y) {
  const double row = w.ValueToY(price, pane);
  if (!std::isfinite(row)) return false;
  *y = RoundNearInt(float(row));
  return true;
}
template <class W>
int WndLineBarWidth(const W&) {
  return 0;
}
template <class W>
int WndLineBarsBetween(const W&, std::int32_t, std::int32_t) {
  // There are no bars to count: -1 keeps this apart from a count of 0, and CountBarsBetween gives
  // the same without a window.
  return -1;
}
template <class W>
std::int32_t WndLineTimeByOffset(const W&, std::int32_t time, int) {
  return time;
}

}  // namespace

template <class Wnd>
CVirtualWnd* WndLineChart<Wnd>::Window() const {
  return m_wnd;
}
template <class Wnd>
CVirtualScreen* WndLineChart<Wnd>::Screen() const {
  return m_wnd ? m_wnd->m_pScreen : nullptr;
}
template <class Wnd>
int WndLineChart<Wnd>::ProductId() const {
  return m_wnd ? m_wnd->m_nId : 0;
}
template <class Wnd>
int WndLineChart<Wnd>::PeriodCode() const {
  return m_wnd ? WndLinePeriod(*m_wnd) : 0;
}
template <class Wnd>
RECT WndLineChart<Wnd>::PlotRect(int pane) const {
  // The null test must precede the pane test, which reads m_panes. The rectangle is all zeros when
  // either fails.
  if (!m_wnd || !WndLinePaneOk(m_wnd->m_panes, pane)) return RECT{};
  return WndLinePlot(*m_wnd, pane);
}
template <class Wnd>
bool WndLineChart<Wnd>::IsRightOfData(int x) const {
  // Without a window, every x counts as right of the data.
  return !m_wnd || WndLineRightOfData(*m_wnd, x);
}
template <class Wnd>
double WndLineChart<Wnd>::BarStep() const {
  // The fallback step is positive, unlike the zeros elsewhere, so positions spaced by it do not
  // all fall on one column.
  return m_wnd ? WndLineStep(*m_wnd) : 8.0;
}
template <class Wnd>
void WndLineChart<Wnd>::CollectPoints(int x1, int x2, int kind, std::vector<POINT>& out) const {
  if (m_wnd) WndLinePoints(*m_wnd, x1, x2, kind, out);
}
template <class Wnd>
double WndLineChart<Wnd>::ValueAtY(int pane, int y) const {
  return m_wnd && WndLinePaneOk(m_wnd->m_panes, pane) ? m_wnd->YToValue(y, pane) : 0.0;
}
template <class Wnd>
CDC* WndLineChart<Wnd>::BorrowLayerDC() const {
  CVirtualScreen* screen = Screen();
  // A DC taken from layer 1 goes back through ReturnLayerDC, which uses the same layer number.
  // That call accepts null, so a failed borrow needs no special case.
  return screen && m_wnd ? screen->GetChildDC(1, m_wnd) : nullptr;
}
template <class Wnd>
void WndLineChart<Wnd>::ReturnLayerDC(CDC* dc) const {
  if (CVirtualScreen* screen = Screen(); screen && dc) screen->ReleaseChildDC(1, dc);
}
template <class Wnd>
int WndLineChart<Wnd>::FirstIndex() const {
  return m_wnd ? WndLineFirst(*m_wnd) : 0;
}
template <class Wnd>
int WndLineChart<Wnd>::DataCount() const {
  return m_wnd ? WndLineCount(*m_wnd) : 0;
}
template <class Wnd>
double WndLineChart<Wnd>::IndexToX(int index) const {
  return m_wnd ? m_wnd->IndexToX(index) : 0;
}
template <class Wnd>
int WndLineChart<Wnd>::XToIndex(int x) const {
  return m_wnd ? m_wnd->XToIndex(x) : 0;
}
template <class Wnd>
std::int32_t WndLineChart<Wnd>::TimeOf(int index) const {
  return m_wnd ? WndLineTime(*m_wnd, index) : 0;
}
template <class Wnd>
bool WndLineChart<Wnd>::PriceToY(float price, int pane, int* y) const {
  // The tests short-circuit, so y is written only when the whole result is true.
  return m_wnd && WndLinePaneOk(m_wnd->m_panes, pane) && WndLinePriceToY(*m_wnd, price, pane, y);
}
template <class Wnd>
int WndLineChart<Wnd>::BarWidth() const {
  return m_wnd ? WndLineBarWidth(*m_wnd) : 0;
}
template <class Wnd>
int WndLineChart<Wnd>::CountBarsBetween(std::int32_t from, std::int32_t to) const {
  return m_wnd ? WndLineBarsBetween(*m_wnd, from, to) : -1;
}
template <class Wnd>
std::int32_t WndLineChart<Wnd>::TimeByOffset(std::int32_t time, int n) const {
  return m_wnd ? WndLineTimeByOffset(*m_wnd, time, n) : time;
}

// These definitions match the extern declarations in the header. A further window type needs a
// line in both places, and overloads wherever the shared templates do not fit.
template class WndLineChart<CKLineWnd>;
template class WndLineChart<CFenShiWnd>;
template class WndLineChart<CTickWnd>;
