// CLoginDlg: the login progress window of the trading side. Created hidden by
// StartTradingDialogs and never shown; it holds the trade account and password of the session
// in two boxes and two strings, keeps the current progress text that the controller's panel
// draws, and turns the controller's progress and link states into texts and posts to the login
// window (the trade-state notify target of CCurrentUser).
#pragma once

#include "platform/win/qt/Dialog.h"

// The controller's link states as the login window hears of them.
namespace linkstate {
constexpr int kNotConnected = 0;  // boxes enabled
constexpr int kConnecting = 1;    // a connect attempt is under way: boxes disabled
constexpr int kLoggedIn = 2;      // logged in and the main window shown
constexpr int kSwitching = 3;     // a real/demo switch or re-login is under way
}  // namespace linkstate

class CLoginDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 1437;
  static constexpr UINT kAccountBox = 1300;   // editable drop-down list of accounts
  static constexpr UINT kPasswordBox = 1301;  // password edit, 16 characters
  static constexpr UINT_PTR kTimerCountdown = 100;

  CLoginDlg();
  // Registers template 1437 (once; later calls do nothing).
  static void RegisterTemplate();

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // Return and Escape never end the hidden window.
  void OnOK() override {}
  void OnCancel() override {}

  // Whether the account box lists remembered accounts.
  bool HasAccountEntries() const;
  // Keeps `text` as the progress text and posts a copy to the notify target: wParam 1 for an
  // error, 0 for progress. A post that cannot be delivered frees its copy.
  void SetStateText(const CString& text, int isError);
  // Tells the notify target the link state (see linkstate) and enables or disables the boxes.
  void SetLinkState(int state);
  // One tick of the retry countdown (timer 100).
  void OnCountdownTick();

  CString account;
  CString password;
  CString stateText;
  int retryCountdown = 0;
};

// The login progress window of the running trading side (null before StartTradingDialogs and
// after ShutdownTrade).
extern CLoginDlg* g_pLoginDlg;

// Reports a progress state of `session` (-1 none in particular, 0 trade server, 1 message server)
// with `code` (a result code for state 7, an error flag for state 4) to the login progress
// window; nothing while there is none.
void SetLoginState(int session, int state, int code);
