#include "intraday/FullFenBiWnd.h"

#include "chartwnd/PalettePort.h"
#include "chartwnd/VirtualScreen.h"

void CFullFenBiWnd::SetActive(BOOL active) {
  m_bActive = active;
  if (active && m_bData && m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CFullFenBiWnd::SetProduct(int productId) {
  m_bData = TRUE;
  m_nId = productId;
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CFullFenBiWnd::UpdateData(int nID, BOOL) {
  if (!m_bData || (nID != -1 && nID != m_nId)) return;
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CFullFenBiWnd::ResetFilter() {}

void CFullFenBiWnd::OnLanguageChanged() {}

void CFullFenBiWnd::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
}

void CFullFenBiWnd::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CFullFenBiWnd::Draw(int layer, CDC* dc) {
  if (layer == 0) dc->FillSolidRect(0, 0, m_nWidth, m_nHeight, PalettePort().GetColor(82));
}
