// CLoginDlg: the login progress window of the trading side. Created hidden by
// StartTradingDialogs and never shown; it holds the trade account and password of the session
// in two boxes and turns the controller's progress states into texts for the login window.
#pragma once

#include <vector>

#include "platform/win/qt/Dialog.h"

class CLoginDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 1437;
  static constexpr UINT kAccountBox = 1300;   // editable drop-down list of accounts
  static constexpr UINT kPasswordBox = 1301;  // password edit, 16 characters

  CLoginDlg();
  // Registers template 1437 (once; later calls do nothing).
  static void RegisterTemplate();

  BOOL OnInitDialog() override;
  // Return and Escape never end the hidden window.
  void OnOK() override {}
  void OnCancel() override {}

  // Whether the account box lists remembered accounts.
  bool HasAccountEntries() const;
  // The progress text that the controller's panel shows.
  void SetStateText(const CString& text) { stateText = text; }
  // The controller's link state (0-3), passed on to the login window.
  void SetLinkState(int state) { linkState = state; }

  CString account;
  CString password;
  CString stateText;
  int retryCountdown = 0;
  int linkState = 0;

  // One call of SetLoginState as it arrived (session, state, code).
  struct StateCall {
    int session;
    int state;
    int code;
  };
  std::vector<StateCall> stateCalls;
};

// The login progress window of the running trading side (null before StartTradingDialogs and
// after ShutdownTrade).
extern CLoginDlg* g_pLoginDlg;

// Reports a progress state of `session` (-1 all, 0 trade server, 1 message server) with `code` to
// the login progress window; nothing while there is none.
void SetLoginState(int session, int state, int code);
