// CDlgTradeMZSM: the modal trade disclaimer: a local HTML page in an embedded browser view with an
// agree and a disagree button and a check box "do not show again". The trade settings, the order
// panel's close-mode button and the chart's one-click panel run it before a trading mode that
// skips the confirmation takes effect; OK means the user agreed.
#pragma once

#include "controls/PngButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "web/ZKHtmlView.h"

class CDlgTradeMZSM : public CDialog {
 public:
  static constexpr UINT kTemplateId = 232;
  static constexpr UINT kBrowser = 2010;
  static constexpr UINT kSecondBrowser = 2011;
  static constexpr UINT kTemplateCheck = 4078;
  static constexpr UINT kButtonId = 110001;
  static constexpr UINT kSkinCheckId = 1003;
  static constexpr UINT kMsgAgree = 0x5F5;
  static constexpr UINT kMsgDisagree = 0x5F6;
  static constexpr UINT kMsgCheck = 0x5F7;
  static constexpr int kWidth = 650;
  static constexpr int kHeight = 550;

  explicit CDlgTradeMZSM(CWnd* parent = nullptr);
  ~CDlgTradeMZSM() override;
  static void RegisterTemplates();

  // The page of a language (0 simplified, 1 traditional Chinese, 2 English) and skin, below the
  // program folder.
  static CString PageName(int language, bool white);
  // Navigates the browser to the page of the language and skin in force.
  void LoadPage();
  // The check box's and the buttons' images and colours of the skin in force.
  void ApplySkinImages();
  // Lays the controls out for the client size.
  void Layout();

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // IDOK (Return) agrees as the agree button does.
  void OnOK() override { Agree(); }
  // Copies the check box into the user's "do not show again" flag (saved), then ends with OK.
  void Agree();

  // The caller offers the template's own check box 4078 when set before the dialog runs.
  BOOL m_bShowTemplateCheck = FALSE;
  CZKHtmlView m_browser;
  CPngButtonEx m_btnAgree;
  CPngButtonEx m_btnDisagree;
  CMySkinCheckBox m_check;
  CFont m_fontBold;
  CBitmap m_bmpBack;

 private:
  void OnPaint();
  void LoadBackground();
};

// Runs the disclaimer modally without its template check box: IDOK when the user agreed.
int RunTradeDisclaimerDialog();
