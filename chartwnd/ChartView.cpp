/*
 * Finds the chart view hosting a screen by casting its parent window object, giving null when any
 * step fails.
 */
#include "chartwnd/ChartView.h"

#include "chartwnd/VirtualScreen.h"

CWnd* FindChartViewWnd(const CVirtualScreen* screen) {
  if (!screen || !screen->m_hWnd) return nullptr;
  CWnd* parent = CWnd::FromHandlePermanent(::GetParent(screen->m_hWnd));
  return dynamic_cast<IChartView*>(parent) ? parent : nullptr;
}

IChartView* FindChartView(const CVirtualScreen* screen) {
  return dynamic_cast<IChartView*>(FindChartViewWnd(screen));
}
