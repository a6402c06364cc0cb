// CDlgLogin: the login window, created by the login-window holder and shown by start-up.
// A plain dialog of template 231 until the login window itself is built.
#pragma once

#include "platform/win/qt/Dialog.h"

class CDlgLogin : public CDialog {
 public:
  static constexpr UINT kTemplateId = 231;

  explicit CDlgLogin(CWnd* parent = nullptr);

  // The holder's creator: the object with `parent` as its parent, created modeless from
  // template 231 without a parent window; null when the window could not be created.
  static CDlgLogin* CreateForHolder(CWnd* parent);

  // Fades the window in as it is shown.
  virtual void StartFadeIn() {}
  // Fills the window for a login that starts by itself (language, account type, name, password).
  virtual void AutoLogin(int language, int accountType, const CString& loginName, const CString& password) {}

  // What the main frame and the speed test ask of the login window.
  // Kills the login timers 102-105 and clears the dictionary-loaded flag.
  virtual void StopTimers() {}
  // The status line under the form and its kind (0 or 1).
  virtual void SetTipText(const CString& text, int kind) {}
  // A login is running (true) or not: the animation and the form's enabled state follow.
  virtual void ShowBusy(bool busy) {}
  // Prepares the window for being shown again (fade-in, focus, not busy, centred).
  virtual void BeginFadeIn() {}
  // Reloads the texts in the interface language.
  virtual void ApplyLanguageTexts() {}
  // Preselects the demo (true) or real environment for the next login.
  virtual void SetDemoSelection(bool demo) {}
  // The login progress machine: one step by its code.
  virtual void OnTypeStates(int code, int extra) {}
  // The servers the user chose in the speed-test dialog.
  virtual void SelectMarketServer(const CString& address, int port) {}
  virtual void SelectTradeServer(const CString& address, int port) {}
  // The box that takes the focus when the window comes back (the account box); null without one.
  virtual CWnd* GetInputBox() { return nullptr; }
};
