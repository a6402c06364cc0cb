#include "controls/XCMemDC.h"

XCMemDC::XCMemDC(CDC* target) : m_pDC(target) {
  if (!target) return;
  m_bMemDC = !target->IsPrinting();
  if (!m_bMemDC) {
    m_hDC = target->m_hDC;
    m_hAttribDC = target->m_hAttribDC;
    return;
  }
  target->GetClipBox(&m_rect);
  CreateCompatibleDC(target);
  if (m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height()))
    m_pOldBitmap = SelectObject(&m_bitmap);
  SetWindowOrg(m_rect.left, m_rect.top);
  FillSolidRect(&m_rect, target->GetBkColor());
}

XCMemDC::~XCMemDC() {
  if (m_bMemDC) {
    if (m_pDC && m_bitmap.m_hObject)
      m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    if (m_pOldBitmap) SelectObject(m_pOldBitmap);
  } else {
    // The handles are the target's: forget them so that nothing of the target is deleted.
    m_hDC = m_hAttribDC = nullptr;
  }
}
