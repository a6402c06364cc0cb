/*
 * Shows one centred line of text in a child window that hides itself again. Create makes the
 * window once, hidden; Show stores the text and restarts the timer, whose message hides the window
 * and posts the parent a notice if one was asked for. Painting covers the client area through a
 * memory DC, so erasing the background is answered without drawing.
 */
#include "quoteboard/DlgTips.h"

#include "controls/MemDCLy.h"
#include "core/PublicDraw.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/WindowDC.h"

namespace {
DialogTemplate TipsTemplate() {
  DialogTemplate t;
  t.style = WS_CHILD;
  t.rect = {0, 0, 143, 54};
  t.fontPoints = 8;
  return t;
}
}  // namespace

CDlgTips::CDlgTips() {
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, &TipsTemplate);
}

BOOL CDlgTips::Create(CWnd* parent) {
  if (!CDialog::Create(kTemplateId, parent)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

void CDlgTips::Show(BOOL show, const CString& text, BOOL notifyParent) {
  m_strText = text;
  if (!m_hWnd) return;
  // A tip shown again during its second starts a full second anew instead of ending with the first
  // one's timer.
  KillTimer(kHideTimer);
  if (show) {
    Invalidate(TRUE);
    SetTimer(kHideTimer, kShowMs);
    ShowWindow(SW_SHOW);
    m_bNotifyParent = notifyParent;
  } else {
    ShowWindow(SW_HIDE);
  }
}

BOOL CDlgTips::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_TIMER:
      if (wParam != kHideTimer) break;
      if (m_bNotifyParent)
        if (CWnd* parent = GetParent()) parent->PostMessage(WM_USER + 1, kHiddenKind, 0);
      ShowWindow(SW_HIDE);
      KillTimer(kHideTimer);
      *result = 0;
      return TRUE;
    case WM_PAINT:
      OnPaint();
      *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      *result = TRUE;
      return TRUE;
    default:
      break;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

void CDlgTips::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.SetBkMode(TRANSPARENT);
  dc.FillSolidRect(&client, kBackground);
  dc.SetTextColor(RGB(0, 0, 0));
  CFont* old = dc.SelectObject(CPublicDraw::GetInstance()->GetFont(1));
  // A band 20 pixels high about the middle: a client height of 80 gives 30 to 50.
  CRect line(0, client.Height() / 2 - 10, client.Width(), client.Height() / 2 + 10);
  dc.DrawText(m_strText, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(old);
}
