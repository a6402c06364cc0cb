// CMainFrame: the terminal's top-level window, created hidden at start-up by the document
// template and shown after a login (CCorvaneApp::ShowMainWindow). For now an empty frame around
// the main view: its bars, timers and close path come with the frame's own work.
#pragma once

#include "shell/app/DocTemplate.h"

class CMainFrame : public CFrameWnd {
 public:
  CMainFrame();

  // Goes back to the login window with `text` as its message (empty: none).
  virtual void ShowReLoginDlg(const CString& text);

  // 1 while the main window is in use (set when it is shown after a login).
  int m_bMainWndActive = 0;
  // 1 when the user asked to leave the program: a close is then a real exit.
  int m_nExitFlag = 0;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  // The final close: the login-time windows go, then the application's loop ends.
  virtual void OnClose();
};
