#include "intraday/FenShiWnd.h"

#include <algorithm>

#include "chartwnd/VirtualScreen.h"
#include "core/Config.h"

void CFenShiWnd::SetActive(BOOL active) {
  m_bActive = active;
  if (active && m_bData && m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CFenShiWnd::SetProduct(int productId, BOOL) {
  m_bData = TRUE;
  m_nId = productId;
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CFenShiWnd::UpdateData(int nID, BOOL) {
  if (!m_bData || (nID != -1 && nID != m_nId)) return;
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

BOOL CFenShiWnd::LoadData(BOOL, BOOL) { return FALSE; }

void CFenShiWnd::BuildCursorInfo() {}

void CFenShiWnd::SetDayCount(int n) { m_nDayCount = std::clamp(n, 1, 6); }

int CFenShiWnd::GetVisiblePaneCount() const { return m_nShownPanes; }

void CFenShiWnd::SetPaneCount(int n) { m_nShownPanes = std::clamp(n, 1, kPaneCount); }

void CFenShiWnd::LoadSubIndicators() {}

void CFenShiWnd::SetSubChartIndicator(const CString& name) { m_subIndicators[0] = name; }

void CFenShiWnd::RemoveMainIndicator(const CString&) {}

CString CFenShiWnd::GetSelectedIndicatorName() const { return m_subIndicators[0]; }

void CFenShiWnd::OnColoursChanged() {
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CFenShiWnd::OnFormulasChanged() {}

void CFenShiWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_nShownDay = 0;
  m_nDayCount = 1;
}

void CFenShiWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CFenShiWnd::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, CConfig::GetInstance()->GetCurrentColourScheme().colours[0]);
}
