/*
 * Asks for one password and proves it with one bind request or two in a row. OnConfirm chooses
 * between a real bind of the login name and a demo bind of the account; OnBindResult then either
 * sends the second request or reports to the parent and closes. Accounts, mode and flags must be
 * set before the dialog runs, and the accounts before SetPromptMode, which formats them
 * immediately.
 */
#include "login/dialogs/DlgConfirmPwd.h"

#include <memory>
#include <vector>

#include "core/LangPublic.h"
#include "core/StringConvert.h"
#include "platform/win/qt/UiProbe.h"

namespace {
DialogTemplate ConfirmPwdTemplate() { return BindDialogTemplate(true); }
}  // namespace

CDlgConfirmPwd::CDlgConfirmPwd(CWnd* parent) : CBindDialogBase(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, &ConfirmPwdTemplate);
}

void CDlgConfirmPwd::SetPromptMode(int kind) {
  switch (kind) {
    case 0:
      m_strPrompt.Format(LoadTextRes(kTextPromptBoth).GetString(), m_strLoginName, m_strAccount);
      break;
    case 1:
      m_strPrompt.Format(LoadTextRes(kTextPromptLogin).GetString(), m_strLoginName);
      break;
    case 2:
      m_strPrompt.Format(LoadTextRes(kTextPromptAccount).GetString(), m_strAccount);
      break;
    default:
      break;
  }
}

// When the login account is reported, only modes 4103 and 4110 add the demo bind; otherwise the
// login-first modes do.
bool CDlgConfirmPwd::ChainsDemoBind() const {
  if (reportLoginAccount) return mode == 4103 || mode == 4110;
  return IsLoginFirstMode(mode);
}

BOOL CDlgConfirmPwd::OnInitDialog() {
  CDialog::OnInitDialog();
  InitLook(89, 320, 240);
  // The drawn prompt, for a driver outside the program (the window's spots go with it).
  CUiProbe::SetSpotSource(m_hWnd, [this] { return std::vector<UiProbeSpot>{{"prompt", RECT{}, m_strPrompt}}; });
  m_editPassword.SetFocus();
  return FALSE;
}

void CDlgConfirmPwd::OnConfirm() {
  const CString password = ReadPassword();
  if (password.IsEmpty()) {
    ShowError(LoadLangString(kTextEmptyPassword));
    return;
  }
  ShowError(CString());
  if (verifyLoginFirst || IsLoginFirstMode(mode))
    SendBind(true, m_strLoginName, password);
  else
    SendBind(false, m_strAccount, password);
}

void CDlgConfirmPwd::OnBindResult(UINT message, int status, BindResult* received) {
  std::unique_ptr<BindResult> record(received);
  if (status != 0) {
    // The dialog stays open after a failure, so the user can confirm again.
    ShowBindFailure(record.get());
    return;
  }
  if (message == WM_BIND_REAL_RESULT && ChainsDemoBind()) {
    // The login name is proven; the account follows with the same password.
    record.reset();
    SendBind(false, m_strAccount, m_strPassword);
    return;
  }
  if (record) {
    // The parent is told the account chosen by reportLoginAccount, whatever number the reply
    // carried.
    BindResult copy(*record);
    copy.customerNumber = CStringToStdString(reportLoginAccount ? m_strLoginName : m_strAccount);
    copy.isReal = reportLoginAccount ? 1 : 0;
    PostCopyToParent(message, copy);
  }
  EndDialog(IDOK);
}
