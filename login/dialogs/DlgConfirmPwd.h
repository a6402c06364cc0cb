// CDlgConfirmPwd: the modal dialog (template 125) that proves the password of an account with a
// bind request and, on success, posts a copy of the bind result to its parent and closes with
// IDOK. Opened by the demo binding dialog, the login window after a phone lookup and the trading
// controller's real/demo switch; after IDOK they wait for the posted result.
#pragma once

#include "login/dialogs/BindDialogBase.h"

class CDlgConfirmPwd : public CBindDialogBase {
 public:
  static constexpr UINT kTemplateId = 125;
  // Prompts: login name and account, login name only, account only.
  static constexpr UINT kTextPromptBoth = 64642;
  static constexpr UINT kTextPromptLogin = 64696;
  static constexpr UINT kTextPromptAccount = 64693;

  explicit CDlgConfirmPwd(CWnd* parent = nullptr);

  void SetAccount(const CString& account) { m_strAccount = account; }
  void SetLoginName(const CString& loginName) { m_strLoginName = loginName; }
  // Kind 0: both accounts (64642), 1: the login name (64696), 2: the account (64693); any other
  // kind keeps the prompt.
  void SetPromptMode(int kind);
  // True when a successful real bind is followed by the demo bind of the account.
  bool ChainsDemoBind() const;

  BOOL OnInitDialog() override;

  int mode = 0;
  BOOL verifyLoginFirst = FALSE;
  BOOL reportLoginAccount = FALSE;
  CString m_strAccount;    // customer number of a demo bind
  CString m_strLoginName;  // customer number of a real bind

 protected:
  void OnConfirm() override;
  void OnBindResult(UINT message, int status, BindResult* record) override;
};
