#include "intraday/TickWnd.h"

#include <algorithm>

#include "chartwnd/VirtualScreen.h"
#include "core/Config.h"

void CTickWnd::SetActive(BOOL active) {
  m_bActive = active;
  if (active && m_bData && m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CTickWnd::SetProduct(int productId, BOOL) {
  m_bData = TRUE;
  m_nId = productId;
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CTickWnd::UpdateData(int nID, BOOL) {
  if (!m_bData || (nID != -1 && nID != m_nId)) return;
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CTickWnd::BuildCursorInfo() {}

int CTickWnd::GetVisiblePaneCount() const { return m_nShownPanes; }

void CTickWnd::SetPaneCount(int n) { m_nShownPanes = std::clamp(n, 1, kPaneCount); }

void CTickWnd::LoadSubIndicators() {}

void CTickWnd::SetSubChartIndicator(const CString& name) { m_subIndicators[0] = name; }

CString CTickWnd::GetSelectedIndicatorName() const { return m_subIndicators[0]; }

void CTickWnd::OnColoursChanged() {
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CTickWnd::OnFormulasChanged() {}

void CTickWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
}

void CTickWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CTickWnd::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, CConfig::GetInstance()->GetCurrentColourScheme().colours[0]);
}
