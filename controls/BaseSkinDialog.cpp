/*
 * Paints a skinned dialog in full and runs the hover and press states of its close box. OnWndMsg
 * routes messages to the handlers; the mouse handlers change m_nCloseHover, m_bClosePressed and
 * m_bTracking and invalidate the window, and OnPaint then draws from those fields through
 * DrawFrame and DrawTitleBar. OnSize has to place m_rcClose before hit testing, hovering or
 * drawing can find the box.
 */
#include "controls/BaseSkinDialog.h"

#include "controls/SkinResources.h"

namespace {

constexpr COLORREF kDialogBackground = 0xC7D0D4;
constexpr COLORREF kTitleStrip = 0xA54932;
constexpr int kTitleStripRows = 19;

}  // namespace

IBaseSkinDialog::IBaseSkinDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
  m_font.CreateFont(8, 0, 0, 0, FW_BOLD, 0, 0, 0, 136, 0, 0, 2, 32, u"宋体");
}

IBaseSkinDialog::~IBaseSkinDialog() { m_font.DeleteObject(); }

BOOL IBaseSkinDialog::OnInitDialog() {
  m_bClosePressed = FALSE;
  m_bTracking = FALSE;
  m_nCloseHover = -1;
  // An empty rectangle contains no point, so nothing counts as the close box until OnSize sets it.
  m_rcClose.SetRectEmpty();
  return CDialog::OnInitDialog();
}

void IBaseSkinDialog::OnOK() { ShowWindow(SW_HIDE); }
void IBaseSkinDialog::OnCancel() { ShowWindow(SW_HIDE); }

// A case that ends in break stores its answer and returns TRUE without calling the base, so a
// handler that wants the standard processing calls Default itself. WM_MOUSELEAVE resets the close
// box and still goes on to the base.
BOOL IBaseSkinDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SIZE: OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), CPoint(lParam)); break;
    case WM_NCHITTEST: answer = OnNcHitTest(CPoint(lParam)); break;
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), CPoint(lParam)); break;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), CPoint(lParam)); break;
    case WM_MOUSELEAVE:
      m_bTracking = FALSE;
      m_bClosePressed = FALSE;
      m_nCloseHover = -1;
      Invalidate(FALSE);
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

void IBaseSkinDialog::OnSize(UINT, int, int) {
  Default();
  CRect client;
  GetClientRect(&client);
  // A 15 by 15 box: in a client 300 wide it spans x 280 to 295 and y 3 to 18.
  m_rcClose.SetRect(client.right - 20, 3, client.right - 5, 18);
}

LRESULT IBaseSkinDialog::OnNcHitTest(CPoint screen) {
  CPoint p = screen;
  ScreenToClient(&p);
  CRect client;
  GetClientRect(&client);
  if (p.y >= client.top && p.y < client.top + kTitleStripRows && p.x >= client.left && p.x < client.right &&
      !m_rcClose.PtInRect(p))
    return HTCAPTION;
  return Default();
}

void IBaseSkinDialog::OnMouseMove(UINT, CPoint point) {
  // One leave request yields one WM_MOUSELEAVE, which clears m_bTracking so that the next move
  // asks again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    TrackMouseEvent(&tme);
    m_bTracking = TRUE;
    Invalidate(FALSE);
  }
  const int hover = m_rcClose.PtInRect(point) ? 0 : -1;
  if (hover != m_nCloseHover) {
    m_nCloseHover = hover;
    Invalidate(FALSE);
  }
  Default();
}

void IBaseSkinDialog::OnLButtonDown(UINT, CPoint) {
  if (m_nCloseHover == 0) {
    m_bClosePressed = TRUE;
    Invalidate(FALSE);
  }
  Default();
}

void IBaseSkinDialog::OnLButtonUp(UINT, CPoint) {
  if (m_bClosePressed) {
    // Cleared before OnCloseBox, so the box is not left pressed while the dialog is hidden; a
    // release off the box only cancels the press.
    m_bClosePressed = FALSE;
    Invalidate(FALSE);
    if (m_nCloseHover == 0) OnCloseBox();
  }
  Default();
}

void IBaseSkinDialog::OnCloseBox() { ShowWindow(SW_HIDE); }

void IBaseSkinDialog::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  DrawFrame(&dc, 0, kDialogBackground, TRUE);
}

void IBaseSkinDialog::DrawFrame(CMemDCLy* dc, int, COLORREF background, BOOL drawPanel) {
  CRect client;
  GetClientRect(&client);
  CPen black(PS_SOLID, 1, 0x000000);
  CBrush fill(background);
  CPen* oldPen = dc->SelectObject(&black);
  CBrush* oldBrush = dc->SelectObject(&fill);
  dc->Rectangle(&client);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);

  DrawTitleBar(dc, client);

  // Any hover value other than 0 gives image 0; over the box it is 1, or 2 while pressed.
  const int image = m_nCloseHover != 0 ? 0 : m_bClosePressed ? 2 : 1;
  if (SkinCloseImages.GetSafeHandle()) SkinCloseImages.Draw(dc, image, m_rcClose.TopLeft(), ILD_TRANSPARENT);

  if (drawPanel) {
    CBrush panel(0x000000);
    oldPen = dc->SelectObject(&black);
    oldBrush = dc->SelectObject(&panel);
    dc->Rectangle(client.left + 7, client.top + 45, client.right - 7, client.bottom - 7);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
}

void IBaseSkinDialog::DrawTitleBar(CDC* dc, const CRect& client) {
  // Rectangle leaves out the bottom edge, so this covers rows 1 to 19; the pen in the dialog
  // colour takes the first and last, leaving rows 2 to 18 filled.
  CRect strip(client.left + 1, client.top + 1, client.right - 1, client.top + 20);
  CPen pen(PS_SOLID, 1, kDialogBackground);
  CBrush brush(kTitleStrip);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Rectangle(&strip);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);

  CString title;
  GetWindowText(title);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(0xFFFFFF);
  CFont* oldFont = dc->SelectObject(&SkinTitleFont);
  strip.left += 10;
  dc->DrawText(title, &strip, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc->SelectObject(oldFont);
}
