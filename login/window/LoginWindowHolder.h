// LoginWindowHolder: the process-wide owner of the login-time windows (login window, login
// statement, network tip). Every part that needs one of them asks the holder; the main frame's
// final close destroys them. UI thread only.
#pragma once

#include <functional>

#include "platform/win/qt/Wnd.h"

class CDlgLogin;
class CDlgLoginSM;
class CDlgNetTip;

class LoginWindowHolder {
 public:
  // Each creator constructs its window's object and creates the window (null on failure). The
  // login window's issue registers the login creator, the statement and the tip issues theirs;
  // a creator that is not registered counts as a failed allocation: the getter gives null.
  using LoginDlgCreator = std::function<CDlgLogin*(CWnd* parent)>;
  using LoginSMDlgCreator = std::function<CDlgLoginSM*(CWnd* parent)>;
  using NetTipCreator = std::function<CDlgNetTip*(CWnd* owner)>;
  static void SetLoginDlgCreator(LoginDlgCreator creator);
  static void SetLoginSMDlgCreator(LoginSMDlgCreator creator);
  static void SetNetTipCreator(NetTipCreator creator);

  // The holder, created on first use; null once the main frame has destroyed it.
  static LoginWindowHolder* GetInstance();
  // The main frame's final close: DestroyAll, delete the holder and refuse a new one.
  static void DestroyInstance();
  // Tests start a new run: a fresh holder may be created again.
  static void ReviveForTests();

  // The login window, created on first use with the application's main window as its parent
  // (none while there is no main window); the same window on every call. Null when it could not
  // be created.
  CDlgLogin* GetLoginDlg();
  // The login statement window, created the same way.
  CDlgLoginSM* GetLoginSMDlg();
  // The statement window when it was created; never creates it.
  CDlgLoginSM* ExistingLoginSMDlg() const { return m_pLoginSM; }
  // The network tip, created only once the application has a main window (its owner); null
  // before, and nothing is created then.
  CDlgNetTip* GetNetTipWnd();
  // Destroys and deletes the statement window, the login window and the tip, in that order.
  void DestroyAll();

 private:
  LoginWindowHolder() = default;
  ~LoginWindowHolder();

  CDlgLoginSM* m_pLoginSM = nullptr;
  CDlgLogin* m_pLogin = nullptr;
  CDlgNetTip* m_pNetTip = nullptr;
};
