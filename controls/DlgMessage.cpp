#include "controls/DlgMessage.h"

#include "platform/win/qt/DialogTemplate.h"

namespace {
DialogTemplate MessageTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION;
  t.rect = {0, 0, 200, 90};
  return t;
}
}  // namespace

CDlgMessage::CDlgMessage(CWnd* parent, const WCHAR*, const WCHAR*) {
  m_pParentWnd = parent;
  m_nTemplateId = kTemplateId;
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, &MessageTemplate);
}
