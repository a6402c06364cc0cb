#include "trading/ShellSeam.h"

#include "controls/ShowMessageBox.h"
#include "platform/win/qt/WinApp.h"

namespace {
TradeShellServices* g_shellSeamServices = nullptr;
}

int TradeShellServices::ShowMessageBox(const CString& text, int style, HWND owner) {
  return ::ShowMessageBox(text.GetString(), UINT(style), owner);
}

int TradeShellServices::ShowMessageBoxEx(const CString& text, const CString& caption, int style) {
  return ::ShowMessageBoxEx(text.GetString(), caption.GetString(), UINT(style));
}

HWND TradeShellServices::GetMainWindow() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

void SetTradeShellServices(TradeShellServices* services) { g_shellSeamServices = services; }
TradeShellServices& GetTradeShellServices() {
  static TradeShellServices defaults;
  return g_shellSeamServices ? *g_shellSeamServices : defaults;
}
