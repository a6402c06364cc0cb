/*
 * Holds the input handling and shared drawing that derived button classes build their own painting
 * and click rules on. OnWndMsg turns mouse, focus and Space messages into the hover, pressed and
 * Space-held flags, and each change invalidates the window instead of drawing. When a derived
 * OnPaint runs, CurrentState folds those flags and the enabled flag into one state, which
 * StripImageIndex or DrawFlatButtonFace turns into a picture. A click is a BeginPress, then an
 * EndPress that returned TRUE, then PostNotify, in that order.
 */
#include "controls/OwnerDrawButton.h"

#include "controls/FocusMark.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/WindowDC.h"
#include "platform/win/qt/Keyboard.h"

// The three live states are their own index: Neither 0, One 1, Both 2. Disabled depends on the
// style: a SkinButton strip gives 3 with fourState and 0 without it, while the default styles give
// 3 and so need a fourth image in the strip.
int StripImageIndex(StripStyle style, ButtonState state, BOOL fourState) {
  if (state != ButtonState::Disabled) return int(state);
  switch (style) {
    case StripStyle::ButtonEx: return 0;
    case StripStyle::SkinButton: return fourState ? 3 : 0;
    default: return 3;
  }
}

// The fills are indexed by the numeric value of ButtonState, so the table and the enum must keep
// the same order.
void DrawFlatButtonFace(CDC* dc, const CRect& client, ButtonState state, CBitmap* icon, BOOL drawIcon) {
  static const COLORREF fills[] = {0x3C3C3C, 0x5A5A5A, 0x282828, 0xF7F3F7};
  CPen pen(PS_SOLID, 1, state == ButtonState::Disabled ? 0xCECBCE : 0x9F9F9F);
  CBrush brush(fills[int(state)]);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Rectangle(&client);
  // The pen and brush are locals that are deleted on return, and GDI does not delete an object
  // still selected into a DC, so the old ones go back first.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  if (!drawIcon || !icon || !icon->m_hObject) return;
  BITMAP bm{};
  icon->GetBitmap(&bm);
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(icon);
  // A 16 x 16 icon in an 80 x 24 client lands at x = 80 - 16 - 5 = 59 and y = (24 - 16) / 2 = 4.
  // The key colour equals the fill of the Neither state.
  dc->TransparentBlt(client.right - bm.bmWidth - 5, client.top + (client.Height() - bm.bmHeight) / 2, bm.bmWidth,
                     bm.bmHeight, &mem, 0, 0, bm.bmWidth, bm.bmHeight, 0x3C3C3C);
  mem.SelectObject(old);
}

// With a 20 px strip, caps of 4 and a 100 px client, the left cap covers x 0 to 3, strip column 4
// is stretched over the 92 px from x = 4, and the right cap is copied from strip x = 16 to x = 96.
// The caps are copied at the client's height without scaling, so imageHeight has to equal that
// height for the three slices to line up.
void DrawStripSlices(CDC* dc, const CRect& client, CBitmap* strip, int stripWidth, int imageTop, int imageHeight,
                     int leftCap, int rightCap) {
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(strip);
  const int w = client.Width(), h = client.Height();
  dc->BitBlt(client.left, client.top, leftCap, h, &mem, 0, imageTop, SRCCOPY);
  dc->StretchBlt(client.left + leftCap, client.top, w - leftCap - rightCap, h, &mem, leftCap, imageTop, 1, imageHeight,
                 SRCCOPY);
  dc->BitBlt(client.right - rightCap, client.top, rightCap, h, &mem, stripWidth - rightCap, imageTop, SRCCOPY);
  // A bitmap can be selected into one memory DC at a time, so the strip is released here for the
  // next button that paints from it.
  mem.SelectObject(old);
}

COwnerDrawButton::COwnerDrawButton() {
  m_font.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 136, 0, 0, 2, 32, u"宋体");
}

COwnerDrawButton::~COwnerDrawButton() {
  m_bitmapIcon.DeleteObject();
  m_font.DeleteObject();
  // The tip goes before the button window it serves. In this destructor the derived part is
  // already gone, so virtual calls made while the window is destroyed reach this class's versions.
  if (m_toolTip.m_hWnd) m_toolTip.DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL COwnerDrawButton::Create(const WCHAR* text, const RECT& rect, CWnd* parent, UINT id, UINT notify) {
  // These are set before the window exists, because creating it already sends messages to
  // OnWndMsg.
  m_nNotify = notify;
  m_bPressed = FALSE;
  m_nSecondFlag = 0;
  m_bHover = FALSE;
  if (!CWnd::Create(nullptr, nullptr, OWNER_BUTTON_STYLE | DialogTabStop(parent), rect, parent, id)) return FALSE;
  SetWindowText(text);
  Invalidate(FALSE);
  return TRUE;
}

void COwnerDrawButton::SetText(const WCHAR* text) {
  SetWindowText(text);
  Invalidate(FALSE);
}

BOOL COwnerDrawButton::EnableButton(BOOL enable) {
  // Read before EnableWindow changes it, so that a caller can restore the earlier state.
  const BOOL wasEnabled = IsWindowEnabled();
  EnableWindow(enable);
  Invalidate(FALSE);
  return wasEnabled;
}

BOOL COwnerDrawButton::SetToolTipText(const WCHAR* text) {
  if (!m_hWnd) return FALSE;
  // The text is kept as well as handed to the tip, because OnMouseMove sets it again at each new
  // hover. A null text is stored as an empty string.
  m_strTip = text ? text : u"";
  if (m_toolTip.m_hWnd) {
    m_toolTip.UpdateTipText(m_strTip, this);
    return TRUE;
  }
  m_toolTip.Create(this, TTS_ALWAYSTIP);
  m_toolTip.AddTool(this, m_strTip);
  m_toolTip.SetMaxTipWidth(200);
  m_toolTip.Activate(TRUE);
  return TRUE;
}

BOOL COwnerDrawButton::PreTranslateMessage(MSG* msg) {
  // The tip control sees the button's mouse messages through this relay; without it no tip would
  // appear.
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

// A case that breaks out of the switch is answered here with `answer` and goes no further. A case
// that returns CWnd::OnWndMsg lets the base class handle the message too.
BOOL COwnerDrawButton::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    // A button to the window layer: its presses are its own at a frame's edge too.
    case WM_GETDLGCODE: answer = DLGC_BUTTON | (m_bReturnClicks ? DLGC_UNDEFPUSHBUTTON : 0); break;
    // The dialog's click of the push button with the keyboard (its Return).
    case BM_CLICK:
      if (m_bReturnClicks && IsWindowEnabled()) OnKeyClick();
      break;
    case WM_PAINT: OnPaint(); break;
    // TRUE claims the background is already erased, which avoids flicker but leaves the derived
    // OnPaint to cover the whole client.
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), CPoint(lParam)); break;
    // A second press soon after the first comes as a double click (the class takes them): it is a
    // press of its own, so each of two quick clicks acts.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnLButtonDown(UINT(wParam), CPoint(lParam)); break;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), CPoint(lParam)); break;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
    // The keyboard's mark comes and goes with the focus; Space pressed and released on the button
    // is its click, as on the desktop (a held key's repeats click nothing more).
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Losing the focus with Space down cancels the click: the later WM_KEYUP finds the flag
      // cleared.
      m_bSpaceHeld = FALSE;
      Invalidate(FALSE);
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
    case WM_KEYDOWN:
      if (wParam != VK_SPACE) return CWnd::OnWndMsg(msg, wParam, lParam, result);
      if (!(lParam & kKeyPreviousState) && IsWindowEnabled()) {
        m_bSpaceHeld = TRUE;
        Invalidate(FALSE);
      }
      break;
    case WM_KEYUP:
      if (wParam != VK_SPACE || !m_bSpaceHeld) return CWnd::OnWndMsg(msg, wParam, lParam, result);
      m_bSpaceHeld = FALSE;
      Invalidate(FALSE);
      // Checked again at the release, since the button may have been disabled while Space was
      // down.
      if (IsWindowEnabled()) OnKeyClick();
      break;
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

// Disabled wins over the other flags. A mouse press dragged off the button, or Space held without
// the pointer over it, gives One, the same state as plain hover.
ButtonState COwnerDrawButton::CurrentState() const {
  if (!IsWindowEnabled()) return ButtonState::Disabled;
  const BOOL pressed = m_bPressed || m_bSpaceHeld;
  if (m_bHover && pressed) return ButtonState::Both;
  if (m_bHover || pressed) return ButtonState::One;
  return ButtonState::Neither;
}

void COwnerDrawButton::OnMouseMove(UINT, CPoint point) {
  // A leave request serves for one WM_MOUSELEAVE, so it is made anew each time hover begins.
  if (!m_bHover) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    TrackMouseEvent(&tme);
    m_bHover = TRUE;
    Invalidate(FALSE);
    // The tip follows the button: setting its text again places it anew.
    if (m_toolTip.m_hWnd) m_toolTip.UpdateTipText(m_strTip, this);
  }
  CRect client;
  GetClientRect(&client);
  // While BeginPress holds the capture, moves arrive from outside the client too, and hover is
  // dropped here without waiting for a leave message.
  if (!client.PtInRect(point)) {
    m_bHover = FALSE;
    Invalidate(FALSE);
  }
  Default();
}

void COwnerDrawButton::OnMouseLeave() {
  m_bHover = FALSE;
  Invalidate(FALSE);
}

void COwnerDrawButton::BeginPress() {
  if (!IsWindowEnabled()) return;
  if (m_bTakesFocus && PressTakesKeyboard(*this)) SetFocus();
  m_bPressed = TRUE;
  // With the capture the release reaches this button even when the pointer has left it, so
  // EndPress can clear the pressed flag.
  SetCapture();
  Invalidate(FALSE);
}

BOOL COwnerDrawButton::EndPress() {
  // A release whose press began elsewhere, or while the button was disabled, ends here and does
  // not count as a click.
  if (!m_bPressed) return FALSE;
  ReleaseCapture();
  m_bPressed = FALSE;
  Invalidate(FALSE);
  return TRUE;
}

void COwnerDrawButton::DrawKeyboardMark(CDC* dc, const CRect& client, COLORREF colour, int inset) const {
  if (!ShowsFocusMark(*this)) return;
  CRect mark = client;
  mark.DeflateRect(inset, inset);
  DrawFocusMark(dc, mark, colour);
}

int COwnerDrawButton::TextWidth() {
  if (!m_hWnd) return 0;
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) return 0;
  CClientDC dc(this);
  // Measured in the font TextFont returns, so a new m_pCustomFont makes an earlier width stale.
  // The result has no room for padding or the icon.
  CFont* old = dc.SelectObject(TextFont());
  const int width = dc.GetTextExtent(text).cx;
  dc.SelectObject(old);
  return width;
}

// Posted, not sent, so the parent's handler runs after the button has finished its own message.
// Both parameters are 0, so the parent tells buttons apart by the message value alone.
void COwnerDrawButton::PostNotify() { ::PostMessageW(::GetParent(m_hWnd), m_nNotify, 0, 0); }
