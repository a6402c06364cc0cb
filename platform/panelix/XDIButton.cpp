/*
 * Drives an icon button that has no window of its own: relayed mouse messages change its state in
 * RelayEvent, and Draw picks the picture frame with that state's number.
 */
#include "platform/panelix/XDIButton.h"

#include <QImage>

#include "platform/win/Paths.h"
#include "platform/win/qt/NativeWindow.h"

BOOL CXDICtrl::RelayEvent(const MSG& msg) {
  const int before = m_nState;
  const CPoint p(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
  const bool inside = m_rect.PtInRect(p) != FALSE;
  switch (msg.message) {
    case WM_MOUSEMOVE:
      m_nState = inside ? (m_bPressed ? kStatePressed : kStateHot) : kStateNormal;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Mouse moves leave this set, so dragging out and back in shows pressed again; a press that
      // began outside never becomes a click.
      m_bPressed = inside;
      if (inside) m_nState = kStatePressed;
      break;
    case WM_LBUTTONUP: {
      const bool click = m_bPressed && inside;
      m_bPressed = false;
      m_nState = inside ? kStateHot : kStateNormal;
      if (click) OnClick();
      break;
    }
    case WM_MOUSELEAVE:
      m_bPressed = false;
      m_nState = kStateNormal;
      break;
    default: break;
  }
  return m_nState != before;
}

void CXDICtrl::OnClick() {
  // Posted, not sent, so RelayEvent returns before the holder handles the click.
  if (m_hHolder && ::IsWindow(m_hHolder)) ::PostMessageW(m_hHolder, CXDIButton::kClickMessage, WPARAM(m_nId), 0);
}

BOOL CXDIButton::SetBitmap(const CString& file, int frames, BOOL horizontal) {
  QImage probe(ToQString(ResolvePathW(file)));
  const bool stacked = !horizontal || (!probe.isNull() && probe.height() > probe.width());
  return m_image.SetImage(file, frames, stacked ? CImageObj::kStacked : CImageObj::kSideBySide, u"png");
}

void CXDIButton::Draw(CDC* dc) {
  if (!dc || m_rect.IsRectEmpty()) return;
  // A picture with fewer frames falls back to the normal one: with two frames, hot (2) draws frame
  // 0.
  const int state = m_nState < m_image.GetStateCount() ? m_nState : 0;
  m_image.DrawPng(dc, m_rect, state);
}
