#include "controls/PngButtonEx.h"
#include "controls/TextContrast.h"

#include <algorithm>

#include "controls/FocusMark.h"
#include "controls/MemDCLy.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/SystemInfo.h"

CImageObj* CPngButtonEx::s_pHoverOverlay = nullptr;

namespace {

// A colour lightened by 50 in each of red, green and blue, capped at 255.
COLORREF Lighten(COLORREF c) {
  auto up = [](int v) { return std::min(255, v + 50); };
  return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// Half way from `a` to `b`.
COLORREF MixColour(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// A disabled label on its button's normal face: legible, fainter than an enabled one.
constexpr double kDisabledLabelContrast = 2.0;

}  // namespace

CPngButtonEx::CPngButtonEx() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExW(&version);
  if (version.dwMajorVersion > 5)
    m_font.CreateFont(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      PROOF_QUALITY, FF_SWISS, u"微软雅黑");
  else
    m_font.CreateFont(15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      PROOF_QUALITY, FF_SWISS, u"宋体");
  m_pFont = &m_font;
  m_brFrame.CreateSolidBrush(0x4C4C4C);
}

CPngButtonEx::~CPngButtonEx() {
  if (m_toolTip.m_hWnd) m_toolTip.DestroyWindow();
  m_image.Release();
}

BOOL CPngButtonEx::Create(const WCHAR* text, const RECT& rect, CWnd* parent, UINT id, UINT notifyMessage) {
  m_nNotifyMessage = notifyMessage;
  m_bPressed = FALSE;
  m_bHover = FALSE;
  if (!CWnd::Create(nullptr, text, kStyle | DialogTabStop(parent), rect, parent, id)) return FALSE;
  SetWindowText(text);
  Invalidate(FALSE);
  return TRUE;
}

BOOL CPngButtonEx::EnableButton(BOOL enable) {
  BOOL wasEnabled = IsWindowEnabled();
  EnableWindow(enable);
  if (enable) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (::WindowFromPoint(cursor) == m_hWnd) {
      ScreenToClient(&cursor);
      PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y));
    }
  }
  Invalidate(FALSE);
  return wasEnabled;
}

BOOL CPngButtonEx::SetToolTipText(const WCHAR* text, int delayMs) {
  if (!m_hWnd) return FALSE;
  m_strToolTip = text ? text : u"";
  if (m_toolTip.m_hWnd) {
    m_toolTip.UpdateTipText(text, this);
  } else {
    m_toolTip.Create(this, TTS_ALWAYSTIP);
    m_toolTip.AddTool(this, text);
    m_toolTip.SetMaxTipWidth(200);
    m_toolTip.Activate(TRUE);
  }
  m_toolTip.SetDelayTime(TTDT_AUTOMATIC, delayMs);
  return TRUE;
}

bool CPngButtonEx::HasDisabledFace() const { return m_image.GetStateCount() > kStateDisabled; }

int CPngButtonEx::FaceState() const {
  // A strip without a disabled picture shows its normal face: the button keeps its frame and
  // only its label says it is off, instead of a bare label that reads as text.
  const int state = CurrentState();
  return state == kStateDisabled && !HasDisabledFace() ? kStateNormal : state;
}

int CPngButtonEx::CurrentState() const {
  if (!IsWindowEnabled()) return kStateDisabled;
  if (m_bCheckMode) return m_bChecked ? kStatePressed : kStateNormal;
  if (m_bPressed || m_bSpaceHeld) return kStatePressed;
  return m_bHover ? kStateHover : kStateNormal;
}

BOOL CPngButtonEx::PreTranslateMessage(MSG* msg) {
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

BOOL CPngButtonEx::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    // A push button to the dialog, which hands it Return as its click when it holds the keyboard;
    // a button to the window layer too, so its presses are its own at a frame's edge.
    case WM_GETDLGCODE:
      *result = DLGC_BUTTON | (m_bCheckMode ? 0 : DLGC_UNDEFPUSHBUTTON);
      return TRUE;
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      *result = TRUE;
      return TRUE;
    // The mouse handlers do their work, then default processing follows.
    case WM_LBUTTONDOWN:
      OnLButtonDown(PointOf(lParam));
      return FALSE;
    case WM_LBUTTONUP:
      OnLButtonUp(PointOf(lParam));
      return FALSE;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(lParam));
      return FALSE;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return FALSE;
    // Return in a dialog while it holds the keyboard.
    case BM_CLICK:
      if (IsWindowEnabled()) OnKeyClick();
      *result = 0;
      return TRUE;
    // The keyboard's mark comes and goes with the focus; Space pressed and released on the button
    // is its click, as on the desktop (a held key's repeats click nothing more).
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      m_bSpaceHeld = FALSE;
      Invalidate(FALSE);
      return FALSE;
    case WM_KEYDOWN:
      if (wParam != VK_SPACE) return CWnd::OnWndMsg(msg, wParam, lParam, result);
      if (!(lParam & kKeyPreviousState) && IsWindowEnabled()) {
        m_bSpaceHeld = TRUE;
        Invalidate(FALSE);
      }
      *result = 0;
      return TRUE;
    case WM_KEYUP:
      if (wParam != VK_SPACE || !m_bSpaceHeld) return CWnd::OnWndMsg(msg, wParam, lParam, result);
      m_bSpaceHeld = FALSE;
      Invalidate(FALSE);
      if (IsWindowEnabled()) OnKeyClick();
      *result = 0;
      return TRUE;
    default:
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
}

void CPngButtonEx::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CMemDCLy mem(&dc, &rc);
  DrawButton(&mem, rc);
}

void CPngButtonEx::DrawLabel(CDC* dc, RECT rc, UINT format) {
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) return;
  dc->SetBkMode(TRANSPARENT);
  // Readable on whatever the face under the label shows in the style now.
  const CRect face(rc);
  COLORREF colour = IsWindowEnabled() ? m_clrText : m_clrDisabledText;
  if (!IsWindowEnabled() && !HasDisabledFace() && m_image.IsLoaded()) {
    // On the normal face the label alone tells the button is off: dimmed half way to the face,
    // still legible.
    const COLORREF under = dc->GetPixel(face.CenterPoint().x, face.CenterPoint().y);
    if (under != CLR_INVALID) colour = ReadableTextColour(MixColour(colour, under), under, kDisabledLabelContrast);
  } else {
    colour = ReadableTextColourAt(dc, colour, face.CenterPoint());
  }
  dc->SetTextColor(colour);
  CFont* old = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
  int oldExtra = dc->SetTextCharacterExtra(m_nCharSpacing);
  dc->DrawText(text, &rc, format);
  dc->SetTextCharacterExtra(oldExtra);
  if (old) dc->SelectObject(old);
}

void CPngButtonEx::DrawButton(CDC* dc, const CRect& rc) {
  dc->FillSolidRect(&rc, m_bFrame && m_bPressed ? m_clrPressedBackground : m_clrBackground);

  if (m_bColorSwatch) {
    CRect swatch(rc.left + 3, rc.top + 3, rc.right - 15, rc.bottom - 3);
    dc->FillSolidRect(&swatch, m_clrSwatch);
  } else if (m_bImageNaturalSize && m_image.IsLoaded()) {
    const SIZE size = m_image.GetStateSize();
    const int left = rc.left + (rc.Width() - size.cx) / 2, top = rc.top + (rc.Height() - size.cy) / 2;
    m_image.DrawPng(dc, CRect(left, top, left + size.cx, top + size.cy), FaceState());
  } else {
    m_image.DrawPng(dc, rc, FaceState());
  }

  if (m_bFrame) dc->FrameRect(&rc, &m_brFrame);

  if (m_bDropArrow) {
    int m = rc.top + (rc.Height() - 4) / 2;
    POINT corners[3] = {{rc.right - 12, m}, {rc.right - 4, m}, {rc.right - 8, m + 4}};
    COLORREF fill = m_bHover ? Lighten(m_clrArrowFill) : m_clrArrowFill;
    COLORREF outline = m_bHover ? Lighten(m_clrArrowOutline) : m_clrArrowOutline;
    CBrush brush;
    brush.CreateSolidBrush(fill);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, outline);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Polygon(corners, 3);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
  }

  if (!m_bColorSwatch) {
    CRect text = rc;
    if (m_bIndentText) {
      text.left += 10;
      DrawLabel(dc, text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    } else {
      if (m_bDropArrow) text.right -= 12;
      DrawLabel(dc, text, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
  }

  if (m_bHoverOverlay && m_bHover && s_pHoverOverlay) {
    CRect overlay(rc.left, rc.top, rc.right, rc.bottom - 1);
    s_pHoverOverlay->DrawPng(dc, overlay, 0);
  }
  DrawKeyboardMark(dc, rc);
}

void CPngButtonEx::DrawKeyboardMark(CDC* dc, const CRect& rc) {
  if (!ShowsFocusMark(*this)) return;
  CRect mark = rc;
  // Inside the face's rounded edge; a small picture button keeps a pixel of its own.
  const int inset = std::min(rc.Width(), rc.Height()) >= 24 ? 3 : 1;
  mark.DeflateRect(inset, inset);
  DrawFocusMark(dc, mark, m_clrText);
}

void CPngButtonEx::OnKeyClick() {
  m_bChecked = !m_bChecked;
  if (CWnd* parent = GetParent()) parent->PostMessage(m_nNotifyMessage, WPARAM(GetDlgCtrlID()), kByKeyboard);
  Invalidate(FALSE);
}

void CPngButtonEx::OnLButtonDown(POINT) {
  if (!IsWindowEnabled()) return;
  if (PressTakesKeyboard(*this)) SetFocus();
  m_bPressed = TRUE;
  {
    // The pressed look shows at once, before the capture.
    CClientDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy mem(&dc, &rc);
    DrawButton(&mem, rc);
  }
  SetCapture();
}

void CPngButtonEx::OnLButtonUp(POINT pt) {
  if (!m_bPressed || !IsWindowEnabled()) return;
  ReleaseCapture();
  m_bPressed = FALSE;
  m_bChecked = !m_bChecked;
  CRect rc;
  GetClientRect(&rc);
  if (rc.PtInRect(pt))
    if (CWnd* parent = GetParent()) parent->PostMessage(m_nNotifyMessage, WPARAM(GetDlgCtrlID()), 0);
  Invalidate(FALSE);
}

void CPngButtonEx::OnMouseMove(POINT pt) {
  if (!IsWindowEnabled()) return;
  if (!m_bHover) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&tme);
    m_bHover = TRUE;
    Invalidate(TRUE);
    // Setting the tool's text again keeps the tip with the button.
    if (m_toolTip.m_hWnd) m_toolTip.UpdateTipText(m_strToolTip, this);
  }
  CRect rc;
  GetClientRect(&rc);
  if (!rc.PtInRect(pt)) m_bHover = FALSE;
}

void CPngButtonEx::OnMouseLeave() {
  m_bHover = FALSE;
  Invalidate(TRUE);
}
