// CDlgTradeMZSM: the modal trade disclaimer: a local HTML page in an embedded browser view with an
// agree and a disagree button and a check box "do not show again". The trade settings, the order
// panel's close-mode button and the chart's one-click panel run it before a trading mode that
// skips the confirmation takes effect; OK means the user agreed.
#pragma once

#include "login/dialogs/DisclaimerDialog.h"
#include "web/ZKHtmlView.h"

class CDlgTradeMZSM : public CDisclaimerDialog {
 public:
  static constexpr UINT kSkinCheckId = 1003;
  static constexpr UINT kMsgCheck = 0x5F7;
  static constexpr int kWidth = 650;
  static constexpr int kHeight = 550;

  explicit CDlgTradeMZSM(CWnd* parent = nullptr);
  ~CDlgTradeMZSM() override;

  // The page of a language (0 simplified, 1 traditional Chinese, 2 English) and skin, below the
  // program folder.
  static CString PageName(int language, bool white);
  // Navigates the browser to the page of the language and skin in force.
  void LoadPage() override;
  // The check box's and the buttons' images and colours of the skin in force.
  void ApplySkinImages();
  // Lays the controls out for the client size.
  void Layout() override;

  BOOL OnInitDialog() override;
  // Copies the check box into the user's "do not show again" flag (saved), then ends with OK.
  void OnAgree() override;
  // Ends with Cancel; nothing is stored.
  void OnDisagree() override { EndDialog(IDCANCEL); }

  // The caller offers the template's own check box 4078 when set before the dialog runs.
  BOOL m_bShowTemplateCheck = FALSE;
  CZKHtmlView m_browser;

 private:
  void OnPaint() override;
};

// Runs the disclaimer modally without its template check box: IDOK when the user agreed.
int RunTradeDisclaimerDialog();
