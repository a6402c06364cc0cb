#include "login/dialogs/DlgBindRealAccount.h"

#include <memory>

#include "core/LangPublic.h"

namespace {
DialogTemplate BindRealTemplate() { return BindDialogTemplate(true); }
constexpr int kBindRealButtonTextEntry = 89;
}  // namespace

CDlgBindRealAccount::CDlgBindRealAccount(CWnd* parent) : CBindDialogBase(kTemplateId, parent) {
  RegisterDialogTemplate(kTemplateId, &BindRealTemplate);
}

void CDlgBindRealAccount::SetPrompt() { m_strPrompt.Format(LoadTextRes(kTextPrompt).GetString(), m_strRealAccount); }

BOOL CDlgBindRealAccount::OnInitDialog() {
  CDialog::OnInitDialog();
  InitLook(kBindRealButtonTextEntry, 325, 240);
  m_editPassword.SetFocus();
  return FALSE;
}

void CDlgBindRealAccount::OnConfirm() {
  ShowError(CString());
  const CString password = ReadPassword();
  if (password.IsEmpty()) {
    ShowError(LoadTextRes(kTextEmptyPassword));
    return;
  }
  m_realResult.reset();
  SendBind(true, m_strRealAccount, password);
}

void CDlgBindRealAccount::OnBindResult(UINT message, int status, BindResult* received) {
  std::unique_ptr<BindResult> record(received);
  if (status != 0) {
    m_realResult.reset();
    ShowBindFailure(record.get());
    return;
  }
  if (message == WM_BIND_REAL_RESULT && ChainsDemoBind()) {
    // The real account is proven; the login account follows with the password now in the edit.
    if (record) m_realResult = *record;
    else m_realResult.reset();
    record.reset();
    SendBind(false, m_strLoginAccount, ReadPassword());
    return;
  }
  if (message == WM_BIND_DEMO_RESULT && m_realResult) {
    // The added demo bind succeeded: the parent gets the account it asked for, the real one.
    PostCopyToParent(WM_BIND_REAL_RESULT, *m_realResult);
    m_realResult.reset();
  } else if (record) {
    PostCopyToParent(WM_BIND_REAL_RESULT, *record);
  }
  EndDialog(IDOK);
}
