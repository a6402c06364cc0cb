#include "drawlines/WndLineCharts.h"

#include "intraday/FenShiWnd.h"
#include "intraday/TickWnd.h"
#include "kline/KLineWnd.h"

#include <algorithm>
#include <cmath>

#include "chartwnd/VirtualScreen.h"
#include "intraday/ChartHelpers.h"
#include "marketdata/Data.h"
#include "marketdata/KLineData.h"

CVirtualWnd* KLineWndLineChart::Window() const { return m_wnd; }
CVirtualScreen* KLineWndLineChart::Screen() const { return m_wnd ? m_wnd->m_pScreen : nullptr; }
int KLineWndLineChart::ProductId() const { return m_wnd ? m_wnd->m_nId : 0; }
int KLineWndLineChart::PeriodCode() const { return m_wnd ? m_wnd->m_nPeriod : 0; }

CVirtualWnd* FenShiWndLineChart::Window() const { return m_wnd; }
CVirtualScreen* FenShiWndLineChart::Screen() const { return m_wnd ? m_wnd->m_pScreen : nullptr; }
int FenShiWndLineChart::ProductId() const { return m_wnd ? m_wnd->m_nId : 0; }

CVirtualWnd* TickWndLineChart::Window() const { return m_wnd; }
CVirtualScreen* TickWndLineChart::Screen() const { return m_wnd ? m_wnd->m_pScreen : nullptr; }
int TickWndLineChart::ProductId() const { return m_wnd ? m_wnd->m_nId : 0; }

namespace {

bool WndLinePaneOk(const std::vector<std::unique_ptr<KLinePane>>& panes, int pane) {
  return pane >= 0 && pane < int(panes.size());
}

CDC* WndLineBorrow(CVirtualScreen* screen, CVirtualWnd* wnd) { return screen && wnd ? screen->GetChildDC(1, wnd) : nullptr; }

void WndLineReturn(CVirtualScreen* screen, CDC* dc) {
  if (screen && dc) screen->ReleaseChildDC(1, dc);
}

}  // namespace

// --- K-line: no left axis, the plot from the window's own plot top and height, bars as data
RECT KLineWndLineChart::PlotRect(int pane) const {
  if (!m_wnd || !WndLinePaneOk(m_wnd->m_panes, pane)) return RECT{};
  const int top = m_wnd->GetPlotTop(pane);
  return RECT{m_wnd->GetKLineLeftAxisWidth(), top, m_wnd->GetKLinePlotRight(), top + m_wnd->GetPlotHeight(pane)};
}
bool KLineWndLineChart::IsRightOfData(int x) const {
  if (!m_wnd) return true;
  return x > m_wnd->IndexToX(m_wnd->m_kline.windowStart + m_wnd->m_kline.count) - m_wnd->m_nBarWidth;
}
double KLineWndLineChart::BarStep() const { return m_wnd ? m_wnd->m_nBarWidth + m_wnd->m_nBarGap : 8.0; }
void KLineWndLineChart::CollectPoints(int x1, int x2, int kind, std::vector<POINT>& out) const {
  if (m_wnd) m_wnd->CollectBarValues(x1, x2, kind, out);
}
double KLineWndLineChart::ValueAtY(int pane, int y) const {
  return m_wnd && WndLinePaneOk(m_wnd->m_panes, pane) ? m_wnd->YToValue(y, pane) : 0.0;
}
CDC* KLineWndLineChart::BorrowLayerDC() const { return WndLineBorrow(Screen(), m_wnd); }
void KLineWndLineChart::ReturnLayerDC(CDC* dc) const { WndLineReturn(Screen(), dc); }

// --- intraday: value axes of 66 on both sides, minutes as data
RECT FenShiWndLineChart::PlotRect(int pane) const {
  if (!m_wnd || !WndLinePaneOk(m_wnd->m_panes, pane)) return RECT{};
  return RECT{CFenShiWnd::kAxisWidth, m_wnd->GetPaneTop(pane) + CFenShiWnd::kTitleRow,
              m_wnd->m_nWidth - CFenShiWnd::kAxisWidth, m_wnd->GetPlotBottom(pane)};
}
bool FenShiWndLineChart::IsRightOfData(int x) const {
  if (!m_wnd) return true;
  return x > m_wnd->PointCount() * m_wnd->m_dMinuteStep + CFenShiWnd::kAxisWidth;
}
double FenShiWndLineChart::BarStep() const { return m_wnd ? m_wnd->m_dMinuteStep : 8.0; }
void FenShiWndLineChart::CollectPoints(int x1, int x2, int kind, std::vector<POINT>& out) const {
  if (m_wnd) m_wnd->CollectPricesBetween(x1, x2, kind, out);
}
double FenShiWndLineChart::ValueAtY(int pane, int y) const {
  return m_wnd && WndLinePaneOk(m_wnd->m_panes, pane) ? m_wnd->YToValue(y, pane) : 0.0;
}
CDC* FenShiWndLineChart::BorrowLayerDC() const { return WndLineBorrow(Screen(), m_wnd); }
void FenShiWndLineChart::ReturnLayerDC(CDC* dc) const { WndLineReturn(Screen(), dc); }

// --- tick: no left axis, the value axis on the right, ticks as data
RECT TickWndLineChart::PlotRect(int pane) const {
  if (!m_wnd || !WndLinePaneOk(m_wnd->m_panes, pane)) return RECT{};
  const int left = m_wnd->GetTickLeftAxisWidth();
  return RECT{left, m_wnd->GetPaneTop(pane) + CTickWnd::kTitleRow, left + m_wnd->m_nWidth - CTickWnd::kAxisWidth,
              m_wnd->GetPlotBottom(pane)};
}
bool TickWndLineChart::IsRightOfData(int x) const {
  if (!m_wnd) return true;
  return x > m_wnd->IndexToX(m_wnd->First() + std::max(0, m_wnd->VisibleCount()));
}
double TickWndLineChart::BarStep() const { return m_wnd ? m_wnd->m_dTickStep : 8.0; }
void TickWndLineChart::CollectPoints(int x1, int x2, int kind, std::vector<POINT>& out) const {
  if (m_wnd) m_wnd->CollectPricesBetween(x1, x2, kind, out);
}
double TickWndLineChart::ValueAtY(int pane, int y) const {
  return m_wnd && WndLinePaneOk(m_wnd->m_panes, pane) ? m_wnd->YToValue(y, pane) : 0.0;
}
CDC* TickWndLineChart::BorrowLayerDC() const { return WndLineBorrow(Screen(), m_wnd); }
void TickWndLineChart::ReturnLayerDC(CDC* dc) const { WndLineReturn(Screen(), dc); }

// --- the data of the coordinate rules

namespace {

// N of the custom period kinds (N days, N minutes, N hours), 0 for the others.
int WndLineCustomN(const CKLineWnd& wnd) {
  switch (wnd.m_nPeriod) {
    case 15: return wnd.m_nCustomDays;
    case 16: return wnd.m_nCustomMinutes;
    case 17: return wnd.m_nCustomHours;
    default: return 0;
  }
}

}  // namespace

int KLineWndLineChart::FirstIndex() const { return m_wnd ? m_wnd->m_kline.windowStart : 0; }
int KLineWndLineChart::DataCount() const { return m_wnd && m_wnd->m_bData ? m_wnd->m_kline.count : 0; }
double KLineWndLineChart::IndexToX(int index) const { return m_wnd ? m_wnd->IndexToX(index) : 0; }
int KLineWndLineChart::XToIndex(int x) const { return m_wnd ? m_wnd->XToIndex(x) : 0; }
std::int32_t KLineWndLineChart::TimeOf(int index) const {
  if (!m_wnd || index < 0 || std::size_t(index) >= m_wnd->m_kline.bars.size()) return 0;
  return std::int32_t(m_wnd->Bar(index).time);
}
bool KLineWndLineChart::PriceToY(float price, int pane, int* y) const {
  if (!m_wnd || !WndLinePaneOk(m_wnd->m_panes, pane)) return false;
  const double axis = pane == 0 ? m_wnd->ValueToAxis(price, FALSE, -1) : double(price);
  if (!std::isfinite(axis)) return false;
  const double row = m_wnd->AxisToY(float(axis), pane);
  if (!std::isfinite(row)) return false;
  *y = RoundNearIntK(float(row));
  return true;
}
int KLineWndLineChart::BarWidth() const { return m_wnd ? m_wnd->m_nBarWidth : 0; }
int KLineWndLineChart::CountBarsBetween(std::int32_t from, std::int32_t to) const {
  if (!m_wnd) return -1;
  return CData::GetInstance()->GetKLineData()->CountBarsBetween(m_wnd->m_nId, m_wnd->m_nPeriod, std::uint32_t(from),
                                                                 std::uint32_t(to), WndLineCustomN(*m_wnd));
}
std::int32_t KLineWndLineChart::TimeByOffset(std::int32_t time, int n) const {
  if (!m_wnd) return time;
  return std::int32_t(CData::GetInstance()->GetKLineData()->GetTimeByOffset(m_wnd->m_nId, m_wnd->m_nPeriod,
                                                                             std::uint32_t(time), n, WndLineCustomN(*m_wnd)));
}

int FenShiWndLineChart::FirstIndex() const { return 0; }
int FenShiWndLineChart::DataCount() const { return m_wnd ? m_wnd->PointCount() : 0; }
double FenShiWndLineChart::IndexToX(int index) const { return m_wnd ? m_wnd->IndexToX(index) : 0; }
int FenShiWndLineChart::XToIndex(int x) const { return m_wnd ? m_wnd->XToIndex(x) : 0; }
std::int32_t FenShiWndLineChart::TimeOf(int index) const {
  if (!m_wnd || index < 0 || index >= m_wnd->PointCount()) return 0;
  return std::int32_t(m_wnd->Point(index).time);
}
bool FenShiWndLineChart::PriceToY(float price, int pane, int* y) const {
  if (!m_wnd || !WndLinePaneOk(m_wnd->m_panes, pane)) return false;
  const double row = m_wnd->ValueToY(price, pane);
  if (!std::isfinite(row)) return false;
  *y = RoundNearInt(float(row));
  return true;
}
int FenShiWndLineChart::BarWidth() const { return 0; }
int FenShiWndLineChart::CountBarsBetween(std::int32_t, std::int32_t) const { return -1; }
std::int32_t FenShiWndLineChart::TimeByOffset(std::int32_t time, int) const { return time; }

int TickWndLineChart::FirstIndex() const { return m_wnd ? m_wnd->First() : 0; }
int TickWndLineChart::DataCount() const { return m_wnd ? m_wnd->VisibleCount() : 0; }
double TickWndLineChart::IndexToX(int index) const { return m_wnd ? m_wnd->IndexToX(index) : 0; }
int TickWndLineChart::XToIndex(int x) const { return m_wnd ? m_wnd->XToIndex(x) : 0; }
std::int32_t TickWndLineChart::TimeOf(int index) const {
  if (!m_wnd || index < m_wnd->First() || index > m_wnd->Last()) return 0;
  return std::int32_t(m_wnd->Tick(index).time);
}
bool TickWndLineChart::PriceToY(float price, int pane, int* y) const {
  if (!m_wnd || !WndLinePaneOk(m_wnd->m_panes, pane)) return false;
  const double row = m_wnd->ValueToY(price, pane);
  if (!std::isfinite(row)) return false;
  *y = RoundNearInt(float(row));
  return true;
}
int TickWndLineChart::BarWidth() const { return 0; }
int TickWndLineChart::CountBarsBetween(std::int32_t, std::int32_t) const { return -1; }
std::int32_t TickWndLineChart::TimeByOffset(std::int32_t time, int) const { return time; }
