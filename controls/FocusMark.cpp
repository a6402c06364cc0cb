/*
 * Decides which skin controls take part in keyboard focus and draws the dotted mark on the one
 * that holds it. WS_TABSTOP is the shared switch: it is handed out or cleared when controls are
 * set up, and both the mark and the press rule test it later.
 */
#include "controls/FocusMark.h"

#include "controls/BaseSkinDialog.h"
#include "controls/TextContrast.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Pen.h"

DWORD DialogTabStop(const CWnd* parent) {
  if (!parent || !parent->m_hWnd) return 0;
  const HWND top = ::GetAncestorWindow(parent->m_hWnd);
  // A window without a permanent wrapper object gives null here, and the cast of null yields 0.
  return dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(top)) ? WS_TABSTOP : 0;
}

void LeaveOutOfTabWalk(std::initializer_list<CWnd*> controls) {
  for (CWnd* c : controls)
    if (c && c->m_hWnd) c->ModifyStyle(WS_TABSTOP, 0);
}

bool ShowsFocusMark(const CWnd& wnd) {
  return wnd.m_hWnd && ::GetFocus() == wnd.m_hWnd && (wnd.GetStyle() & WS_TABSTOP) && wnd.IsWindowEnabled() &&
         !(::SendMessageW(wnd.m_hWnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

bool PressTakesKeyboard(const CWnd& control) {
  if (!control.m_hWnd || !(control.GetStyle() & WS_TABSTOP)) return false;
  const auto* window = dynamic_cast<const IBaseSkinDialog*>(CWnd::FromHandlePermanent(::GetAncestorWindow(control.m_hWnd)));
  // A top window that is no IBaseSkinDialog gives null, and the press then takes the keyboard.
  return !(window && window->m_bPressesLeaveKeys);
}

void DrawFocusMark(CDC* dc, const CRect& rect, COLORREF colour) {
  if (!dc || rect.Width() < 3 || rect.Height() < 3) return;
  CPen pen(PS_ALTERNATE, 1, ReadableTextColourAt(dc, colour, CPoint(rect.left, rect.top)));
  CPen* oldPen = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_COPYPEN);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // LineTo leaves out its end point: each side ends where the next begins.
  dc->MoveTo(rect.left, rect.top);
  // Right and bottom lie just outside a rectangle: from 0 to 10, the mark covers pixels 0 to 9.
  dc->LineTo(rect.right - 1, rect.top);
  dc->LineTo(rect.right - 1, rect.bottom - 1);
  dc->LineTo(rect.left, rect.bottom - 1);
  dc->LineTo(rect.left, rect.top);
  dc->SetBkMode(oldMode);
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
}
