#include "controls/MemDCLy.h"

CMemDCLy::CMemDCLy(CDC* target, const RECT* rect, const SIZE* size) : m_pDC(target) {
  if (rect) m_rect = *rect;
  CreateCompatibleDC(target);
  int w = size ? size->cx : m_rect.Width();
  int h = size ? size->cy : m_rect.Height();
  m_pBitmap = new CBitmap;
  if (!m_pBitmap->CreateCompatibleBitmap(target, w, h)) {
    // No buffer: the DC keeps its placeholder, on which nothing is drawn.
    delete m_pBitmap;
    m_pBitmap = nullptr;
    return;
  }
  m_pOldBitmap = SelectObject(m_pBitmap);
}

CMemDCLy::~CMemDCLy() {
  if (m_pBitmap && m_pDC) {
    BITMAP bm;
    m_pBitmap->GetBitmap(&bm);
    int sx = m_bSrcOffset ? m_rect.left : 0, sy = m_bSrcOffset ? m_rect.top : 0;
    // Never read outside the buffer: the copy shrinks to what the buffer holds.
    int w = std::min<int>(m_rect.Width(), bm.bmWidth - sx);
    int h = std::min<int>(m_rect.Height(), bm.bmHeight - sy);
    if (sx >= 0 && sy >= 0 && w > 0 && h > 0) m_pDC->BitBlt(m_rect.left, m_rect.top, w, h, this, sx, sy, SRCCOPY);
  }
  if (m_pOldBitmap) SelectObject(m_pOldBitmap);
  delete m_pBitmap;
}
