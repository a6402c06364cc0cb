/*
 * Shows a dark popup holding an animated picture, which can be hidden or shown apart from the
 * popup. Creation registers the template first; initialisation then fixes the pixel size, loads
 * the picture and centres the popup. Painting fills only the background, because the picture has a
 * window of its own.
 */
#include "tradepanels/DlgWaiting.h"

#include "controls/MemDCLy.h"
#include "core/CommonHelpers.h"

namespace dlgwaiting {

DialogTemplate WaitingTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP;
  t.rect = {0, 0, CDlgWaiting::kSize * 4 / kDialogBaseUnitX, CDlgWaiting::kSize * 8 / kDialogBaseUnitY};
  t.caption = u"";
  return t;
}

}  // namespace dlgwaiting

CDlgWaiting::CDlgWaiting() : CDialog(kTemplateId, nullptr) {}

CDlgWaiting::~CDlgWaiting() {
  m_picture.Release();
  if (m_hWnd) DestroyWindow();
}

void CDlgWaiting::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &dlgwaiting::WaitingTemplate); }

BOOL CDlgWaiting::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplates();
  return Create(templateId, CWnd::FromHandle(parent));
}

BOOL CDlgWaiting::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template's size in dialog units comes from integer division and may lose pixels, so the
  // exact size is set here, before CenterWindow relies on it.
  SetWindowPos(nullptr, 0, 0, kSize, kSize, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A missing picture leaves the dialog empty.
  if (m_picture.LoadImage(GetAppDirectory() + u"img\\loading.gif") && m_picture.Create(m_hWnd, 0, 0, kSize, kSize))
    ::SetWindowPos(m_picture.m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  return TRUE;
}

void CDlgWaiting::HideAnimation() {
  if (m_picture.m_hWnd) ::ShowWindow(m_picture.m_hWnd, SW_HIDE);
}

void CDlgWaiting::ShowAnimation() {
  if (m_picture.m_hWnd) ::ShowWindow(m_picture.m_hWnd, SW_SHOW);
}

BOOL CDlgWaiting::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_PAINT: OnPaint(); break;
    // OnPaint covers the whole client area, so erasing it first would only add flicker.
    case WM_ERASEBKGND:
      if (result) *result = TRUE;
      return TRUE;
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = 0;
  return TRUE;
}

void CDlgWaiting::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, 0x1A1A1A);
}
