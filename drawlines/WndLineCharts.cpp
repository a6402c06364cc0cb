#include "drawlines/WndLineCharts.h"

#include "intraday/FenShiWnd.h"
#include "intraday/TickWnd.h"
#include "kline/KLineWnd.h"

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
