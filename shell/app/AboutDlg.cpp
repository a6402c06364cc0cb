#include "shell/app/AboutDlg.h"

#include "platform/win/qt/DialogTemplate.h"

namespace {
DialogTemplate AboutTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.rect = {0, 0, 240, 120};
  t.caption = u"VRM2";
  return t;
}
}  // namespace

CAboutDlg::CAboutDlg() {
  m_nTemplateId = kTemplateId;
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, &AboutTemplate);
}
