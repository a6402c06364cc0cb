#include "shell/frame/MainFrame.h"

#include "core/Log.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"

CMainFrame::CMainFrame() = default;

void CMainFrame::ShowReLoginDlg(const CString& text) {
  WriteLog(1, u"MainFrame: ShowReLoginDlg <%s>", text);
  ShowWindow(SW_HIDE);
  if (LoginWindowHolder* holder = LoginWindowHolder::GetInstance())
    if (CWnd* login = holder->GetLoginDlg()) login->ShowWindow(SW_SHOW);
}

BOOL CMainFrame::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_CLOSE) {
    OnClose();
    *result = 0;
    return TRUE;
  }
  return CFrameWnd::OnWndMsg(msg, wParam, lParam, result);
}

void CMainFrame::OnClose() {
  LoginWindowHolder::DestroyInstance();
  DestroyWindow();
  PostQuitMessage(0);
}
