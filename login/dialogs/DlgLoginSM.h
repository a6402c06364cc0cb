// CDlgLoginSM: the login statement window (template 232), shown after a login unless the user
// ticked do-not-show-again. Modeless and kept by the login-window holder across logins: agreeing
// hides it and opens the main window, disagreeing ends the program.
#pragma once

#include "login/dialogs/DisclaimerDialog.h"
#include "login/dialogs/Explorer.h"

class CDlgLoginSM : public CDisclaimerDialog {
 public:
  static constexpr UINT kCheckId = 2001;
  static constexpr UINT kMsgCheck = 0x6C3;
  static constexpr int kWidth = 680;
  static constexpr int kHeight = 580;

  explicit CDlgLoginSM(CWnd* parent = nullptr);
  ~CDlgLoginSM() override;
  // The holder's creator: the window created hidden (null when it could not be).
  static CDlgLoginSM* CreateHidden(CWnd* parent);

  // The statement page (below the program folder) of a language and skin.
  static CString PageName(int language, bool white);
  // The skin's images, colours and background, then the page; called before every showing.
  void ApplySkin();
  void LoadPage() override;
  // Agree: stores the box, stamps the time, opens the main window and hides this one.
  void OnAgree() override;
  // Disagree: the program ends.
  void OnDisagree() override;

  BOOL OnInitDialog() override;

  CExplorer m_browser;
  CExplorer m_smallBrowser;
  CString m_strBackPath;  // the file the background came from
  CString m_strIconPath;  // the file the icon came from
  HICON m_hIcon = nullptr;
  CFont m_fontNormal;

 private:
  void Layout() override;
  void OnPaint() override;
};
