#include "drawlines/DlgDrawTool.h"

#include "platform/win/qt/DialogTemplate.h"

namespace {

DialogTemplate PaletteTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.rect = RECT{0, 0, 60, 200};
  return t;
}

}  // namespace

BOOL CDlgDrawTool::Create(CWnd* parent) {
  DialogTemplate existing;
  if (!FindDialogTemplate(kTemplateId, &existing)) RegisterDialogTemplate(kTemplateId, PaletteTemplate);
  if (!CDialog::Create(kTemplateId, parent)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

void CDlgDrawTool::ClearSelection() {
  if (m_hWnd) Invalidate(FALSE);
}
