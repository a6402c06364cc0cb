// CDlgBindRealAccount: the modal dialog (template 123) that asks for the password of a real
// account and binds it; for relation statuses 4103 and 4110 the login account is bound as a demo
// account with the same password as well. The trading controller opens it and receives the real
// bind's result as WM_BIND_REAL_RESULT.
#pragma once

#include <optional>

#include "login/dialogs/BindDialogBase.h"

class CDlgBindRealAccount : public CBindDialogBase {
 public:
  static constexpr UINT kTemplateId = 123;
  static constexpr UINT kTextPrompt = 64696;

  explicit CDlgBindRealAccount(CWnd* parent = nullptr);

  // The prompt: text 64696 with the real account.
  void SetPrompt();
  // True for the statuses that add the demo bind of the login account.
  bool ChainsDemoBind() const { return mode == 4103 || mode == 4110; }

  BOOL OnInitDialog() override;

  int mode = 0;
  CString m_strRealAccount;   // customer number of the real bind
  CString m_strLoginAccount;  // customer number of the added demo bind

 protected:
  void OnConfirm() override;
  void OnBindResult(UINT message, int status, BindResult* record) override;

 private:
  // The real bind's record while the added demo bind is in flight: what the parent gets.
  std::optional<BindResult> m_realResult;
};
