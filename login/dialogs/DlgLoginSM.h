// CDlgLoginSM: the login statement window (template 232) shown after a login when the user has
// not ticked do-not-show-again; owned by the login-window holder. Empty until it is built.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDlgLoginSM : public CDialog {
 public:
  static constexpr UINT kTemplateId = 232;
};
