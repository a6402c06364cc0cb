// The tick chart's layer 2 and selection.
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "intraday/TickWnd.h"

void CTickWnd::LayoutSubPaneTitle(IndicatorResultSet*, int, BOOL) {}

void CTickWnd::BuildCursorInfo() { m_infoRows.clear(); }

void CTickWnd::SelectAt(int, int) {
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
}

BOOL CTickWnd::HitTestIndicator(IndicatorResultSet*, int, int, int) { return FALSE; }

void CTickWnd::CollectBandRects(std::vector<RECT>&) {}

void CTickWnd::CollectCursorMarks(std::vector<RECT>&) {}
