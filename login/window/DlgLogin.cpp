#include "login/window/DlgLogin.h"

#include "platform/win/qt/DialogTemplate.h"

namespace {
DialogTemplate LoginTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP;
  t.rect = {0, 0, 290, 260};
  t.caption = u"VRM2";
  return t;
}
}  // namespace

CDlgLogin::CDlgLogin(CWnd* parent) { m_pParentWnd = parent; }

CDlgLogin* CDlgLogin::CreateForHolder(CWnd* parent) {
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, &LoginTemplate);
  auto* dlg = new CDlgLogin(parent);
  if (!dlg->Create(kTemplateId, nullptr)) {
    delete dlg;
    return nullptr;
  }
  return dlg;
}
