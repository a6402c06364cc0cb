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
  // The buffer keeps the target's clip region: only what can reach the target is drawn (a paint
  // of a few scattered cells draws those, not the whole box around them).
  // Target device units are its logical ones moved by its origin; the buffer's start at m_rect.
  CRgn clip;
  if (target->GetMapMode() == MM_TEXT && clip.CreateRectRgn(0, 0, 0, 0) &&
      ::GetClipRgn(target->m_hDC, HRGN(clip.m_hObject)) == 1) {
    POINT origin{0, 0};
    target->LPtoDP(&origin);
    clip.OffsetRgn(-(origin.x + m_rect.left), -(origin.y + m_rect.top));
    SelectClipRgn(&clip);
  }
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
