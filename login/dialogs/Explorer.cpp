/*
 * Swallows right-button presses and releases twice: in PreTranslateMessage, before dispatch, and
 * in WindowProc, for messages that reach the window without passing through the message loop.
 */
#include "login/dialogs/Explorer.h"

CExplorer::CExplorer() {
  m_kind = WebViewKind::Local;
  m_nContextMenuMode = 0;  // a right click inside the page shows no menu
}

BOOL CExplorer::PreTranslateMessage(MSG* msg) {
  if (msg && (msg->message == WM_RBUTTONDOWN || msg->message == WM_RBUTTONUP)) return TRUE;
  return CZKHtmlView::PreTranslateMessage(msg);
}

LRESULT CExplorer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) return 0;
  return CZKHtmlView::WindowProc(msg, wParam, lParam);
}
