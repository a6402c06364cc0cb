/*
 * Draws a button from one image file that holds its states side by side or stacked, and posts a
 * message to the parent when a press is released on it. SetImage records the path and layout, and
 * each paint loads the file and cuts out the part CurrentPart picks. The mouse messages drive this
 * through the hover and pressed flags.
 */
#include "controls/PngButton2.h"

#include <algorithm>

#include "platform/win/qt/GdiPlus.h"

// Does not repaint, so a new picture shows at the next paint. OnPaint measures the file again and
// does not use the size stored here.
void CPngButton2::SetImage(PngImageSpec spec) {
  m_strImage = spec.path;
  m_nStates = spec.states;
  m_bVertical = spec.vertical;
  Gdiplus::Image image(m_strImage.GetString());
  m_nImageWidth = int(image.GetWidth());
  m_nImageHeight = int(image.GetHeight());
}

// Parts run normal 0, hover 1, pressed 2, disabled 3. With fewer than four states a disabled
// button shows the normal part.
int CPngButton2::CurrentPart() const {
  if (!IsWindowEnabled()) return m_nStates < 4 ? 0 : 3;
  if (m_bPressed) return 2;
  return m_bHover ? 1 : 0;
}

BOOL CPngButton2::PreTranslateMessage(MSG* msg) {
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(msg);
  return CButton::PreTranslateMessage(msg);
}

void CPngButton2::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  // The file is read for every paint, so a replaced picture shows at the next one.
  Gdiplus::Image image(m_strImage.GetString());
  // At least 1, so the divisions below cannot be by zero. A 120 px wide row of 4 states has parts
  // of 30 px, and the pressed part starts at x = 60.
  int states = std::max(1, m_nStates);
  int w = int(image.GetWidth()), h = int(image.GetHeight());
  int partW = m_bVertical ? w : w / states;
  int partH = m_bVertical ? h / states : h;
  int part = CurrentPart();
  // An image that did not load has no size, and a two-state image has no pressed part; in both
  // cases just the text is drawn.
  if (partW > 0 && partH > 0 && part < states) {
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.DrawImage(&image, 0, 0, m_bVertical ? 0 : part * partW, m_bVertical ? part * partH : 0, partW, partH,
                Gdiplus::UnitPixel);
  }
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) return;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(IsWindowEnabled() ? m_clrText : m_clrDisabledText);
  CFont* old = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
  dc.DrawText(text, &rc, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  if (old) dc.SelectObject(old);
}

BOOL CPngButton2::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The signed macros matter under capture, when a pointer left of or above the button gives
  // negative coordinates.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  CRect rc;
  switch (msg) {
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      *result = TRUE;
      return TRUE;
    case WM_LBUTTONDOWN:
      if (IsWindowEnabled()) {
        SetFocus();
        m_bPressed = TRUE;
        Invalidate();
        UpdateWindow();
        SetCapture();
      }
      *result = 0;
      return TRUE;
    case WM_LBUTTONUP:
      if (m_bPressed && IsWindowEnabled()) {
        ReleaseCapture();
        m_bPressed = FALSE;
        // Releasing outside cancels the click. The message carries the control id, so one handler
        // can serve several buttons.
        GetClientRect(&rc);
        if (rc.PtInRect(pt))
          if (CWnd* parent = GetParent()) parent->PostMessage(m_nNotifyMessage, WPARAM(GetDlgCtrlID()), 0);
        Invalidate(TRUE);
      }
      *result = 0;
      return TRUE;
    case WM_MOUSEMOVE:
      if (IsWindowVisible()) {
        if (!m_bHover) {
          TRACKMOUSEEVENT tme;
          tme.dwFlags = TME_LEAVE;
          tme.hwndTrack = m_hWnd;
          ::TrackMouseEvent(&tme);
          m_bHover = TRUE;
          Invalidate(TRUE);
        }
        GetClientRect(&rc);
        // Dragging out of the client also drops the press, so coming back and releasing posts
        // nothing.
        if (!rc.PtInRect(pt)) m_bHover = m_bPressed = FALSE;
      }
      *result = 0;
      return TRUE;
    case WM_MOUSELEAVE:
      m_bHover = FALSE;
      m_bPressed = FALSE;
      Invalidate(TRUE);
      UpdateWindow();
      *result = 0;
      return TRUE;
    default:
      return CButton::OnWndMsg(msg, wParam, lParam, result);
  }
}
