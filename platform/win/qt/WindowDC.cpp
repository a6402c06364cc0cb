/*
 * Ties BeginPaint and EndPaint to a CPaintDC's lifetime; a null surface skips both.
 */
#include "platform/win/qt/WindowDC.h"

CPaintDC::CPaintDC(IWindowSurface* wnd) : wnd_(wnd) {
  if (!wnd) return;
  m_ps.rcPaint = wnd->BeginPaint();
  Attach(CreateSurfaceDC(wnd, true));
  m_ps.hdc = m_hDC;
  IntersectClipRect(m_ps.rcPaint.left, m_ps.rcPaint.top, m_ps.rcPaint.right, m_ps.rcPaint.bottom);
}

CPaintDC::~CPaintDC() {
  // Released first, so nothing draws through it once EndPaint runs.
  DeleteDC();
  if (wnd_) wnd_->EndPaint();
}
