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
};
