/*
 * Creates the login-time windows on demand through registered creator functions and destroys them
 * together. GetInstance makes the holder on first use, and each getter then calls its creator once
 * and keeps the pointer. DestroyInstance ends this for the rest of the run by setting a flag that
 * GetInstance checks.
 */
#include "login/window/LoginWindowHolder.h"

#include "login/dialogs/DlgLoginSM.h"
#include "login/dialogs/DlgNetTip.h"
#include "login/window/DlgLogin.h"
#include "platform/win/qt/WinApp.h"

namespace {
LoginWindowHolder* g_pHolder = nullptr;
bool g_bHolderDestroyed = false;

// A function-local static is constructed on first use, so a creator can be registered even from
// another file's static initialiser.
LoginWindowHolder::LoginDlgCreator& LoginCreator() {
  static LoginWindowHolder::LoginDlgCreator c;
  return c;
}
LoginWindowHolder::LoginSMDlgCreator& LoginSMCreator() {
  static LoginWindowHolder::LoginSMDlgCreator c;
  return c;
}
LoginWindowHolder::NetTipCreator& TipCreator() {
  static LoginWindowHolder::NetTipCreator c;
  return c;
}

template <class T>
void DestroyAndDelete(T*& wnd) {
  if (!wnd) return;
  T* doomed = wnd;
  // Cleared first, so code that runs during DestroyWindow does not get the dying window from the
  // holder. The object itself is deleted only after its window is gone.
  wnd = nullptr;
  doomed->DestroyWindow();
  delete doomed;
}
}  // namespace

void LoginWindowHolder::SetLoginDlgCreator(LoginDlgCreator creator) { LoginCreator() = std::move(creator); }
void LoginWindowHolder::SetLoginSMDlgCreator(LoginSMDlgCreator creator) { LoginSMCreator() = std::move(creator); }
void LoginWindowHolder::SetNetTipCreator(NetTipCreator creator) { TipCreator() = std::move(creator); }

LoginWindowHolder* LoginWindowHolder::GetInstance() {
  if (!g_pHolder && !g_bHolderDestroyed) g_pHolder = new LoginWindowHolder;
  return g_pHolder;
}

void LoginWindowHolder::DestroyInstance() {
  if (g_pHolder) {
    g_pHolder->DestroyAll();
    delete g_pHolder;
    g_pHolder = nullptr;
  }
  // Set even when no holder was ever made, so a first request after the close gets null too.
  g_bHolderDestroyed = true;
}

void LoginWindowHolder::ReviveForTests() {
  if (g_pHolder) {
    g_pHolder->DestroyAll();
    delete g_pHolder;
    g_pHolder = nullptr;
  }
  g_bHolderDestroyed = false;
}

LoginWindowHolder::~LoginWindowHolder() = default;

CDlgLogin* LoginWindowHolder::GetLoginDlg() {
  // A creator that returns null leaves the member null, so the next call tries again.
  if (!m_pLogin && LoginCreator()) m_pLogin = LoginCreator()(AfxGetMainWnd());
  return m_pLogin;
}

CDlgLoginSM* LoginWindowHolder::GetLoginSMDlg() {
  if (!m_pLoginSM && LoginSMCreator()) m_pLoginSM = LoginSMCreator()(AfxGetMainWnd());
  return m_pLoginSM;
}

CDlgNetTip* LoginWindowHolder::GetNetTipWnd() {
  CWnd* main = AfxGetMainWnd();
  if (!m_pNetTip && main && TipCreator()) m_pNetTip = TipCreator()(main);
  return m_pNetTip;
}

void LoginWindowHolder::DestroyAll() {
  DestroyAndDelete(m_pLoginSM);
  DestroyAndDelete(m_pLogin);
  DestroyAndDelete(m_pNetTip);
}
