// CAboutDlg: the About box (template 100): the client's About caption and the installed version
// read from config/zksvr.ini, with a small OK button at the top-right corner. The About command
// shows it; start-up's warm-up creates one hidden.
#pragma once

#include "controls/PngButtonEx.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"

class CAboutDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 100;
  static constexpr UINT kVersionTextId = 4079;
  static constexpr UINT kSecondTextId = 4084;
  static constexpr UINT WM_ABOUT_OK = 0x464;
  // The About command of the main menu.
  static constexpr UINT kCommand = 57664;

  CAboutDlg();

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // "version：%d.%d.%d" from [Version] Major, Minor, ThirdVer of the program's zksvr.ini (1 each
  // when missing).
  static CString VersionLine();

  CString m_strVersion;
  CString m_strSecond;
  CPngButtonEx m_btnOk;
  CFont m_font;

 private:
  void OnPaint(CDC& dc, const CRect& client);
};
