// CDialogMZSM: the short disclaimer, a modal dialog with the local page of the language and skin
// and one button; the status bar's disclaimer link and the frame's command open it.
#pragma once

#include "controls/PngButtonEx.h"
#include "login/dialogs/Explorer.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"

class CDialogMZSM : public CDialog {
 public:
  static constexpr UINT kTemplateId = 337;
  static constexpr UINT kBrowser = 2031;
  static constexpr UINT kButtonId = 110001;
  static constexpr UINT kMsgClose = 0x5F5;

  CDialogMZSM();
  ~CDialogMZSM() override;
  static void RegisterTemplates();

  // The page (below the program folder) of a language (1 traditional Chinese, 2 English; any
  // other shows the simplified page) and skin.
  static CString PageName(int language, bool white);

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CExplorer m_browser;
  CPngButtonEx m_btnOk;
  CFont m_fontBold;

 private:
  void Layout();
};

// Runs the short disclaimer modally.
INT_PTR RunShortDisclaimer();
