// CDlgLoginSM: the login statement window (template 232), shown after a login unless the user
// ticked do-not-show-again. Modeless and kept by the login-window holder across logins: agreeing
// hides it and opens the main window, disagreeing ends the program.
#pragma once

#include "controls/PngButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "login/dialogs/Explorer.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Font.h"

// Template 232: the statement and trade disclaimers share it (browsers 2010 and 2011, the check
// box 4078, OK and Cancel).
DialogTemplate DisclaimerDialogTemplate();

class CDlgLoginSM : public CDialog {
 public:
  static constexpr UINT kTemplateId = 232;
  static constexpr UINT kBrowser = 2010;
  static constexpr UINT kSmallBrowser = 2011;
  static constexpr UINT kTemplateCheck = 4078;
  static constexpr UINT kButtonId = 110001;
  static constexpr UINT kCheckId = 2001;
  static constexpr UINT kMsgAgree = 0x5F5;
  static constexpr UINT kMsgDisagree = 0x5F6;
  static constexpr UINT kMsgCheck = 0x6C3;
  static constexpr int kWidth = 680;
  static constexpr int kHeight = 580;

  explicit CDlgLoginSM(CWnd* parent = nullptr);
  ~CDlgLoginSM() override;
  static void RegisterTemplates();
  // The holder's creator: the window created hidden (null when it could not be).
  static CDlgLoginSM* CreateHidden(CWnd* parent);

  // The statement page (below the program folder) of a language and skin.
  static CString PageName(int language, bool white);
  // The skin's images, colours and background, then the page; called before every showing.
  void ApplySkin();
  void LoadPage();
  // Agree: stores the box, stamps the time, opens the main window and hides this one.
  void OnAgree();
  // Disagree: the program ends.
  void OnDisagree();

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnOK() override { OnAgree(); }
  void OnCancel() override { OnDisagree(); }

  CExplorer m_browser;
  CExplorer m_smallBrowser;
  CPngButtonEx m_btnAgree;
  CPngButtonEx m_btnDisagree;
  CMySkinCheckBox m_check;
  CBitmap m_bmpBack;
  CString m_strBackPath;  // the file the background came from
  CString m_strIconPath;  // the file the icon came from
  HICON m_hIcon = nullptr;
  CFont m_fontNormal;
  CFont m_fontBold;

 private:
  void LoadBackground();
  void Layout();
  void OnPaint();
};
