#include "quoteboard/DLGKeyAngel.h"

#include "platform/win/qt/DialogTemplate.h"

namespace {
DialogTemplate WizardTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP;
  t.rect = {0, 0, 120, 150};
  return t;
}
}  // namespace

CDLGKeyAngel::CDLGKeyAngel() {
  if (!FindDialogTemplate(kTemplateId, nullptr)) RegisterDialogTemplate(kTemplateId, &WizardTemplate);
}

BOOL CDLGKeyAngel::CreateModeless() { return Create(kTemplateId, nullptr); }
