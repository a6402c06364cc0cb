#include "login/window/LoginSeams.h"

#include "platform/win/qt/WinApp.h"

namespace {
ILoginFrame* g_frame = nullptr;
ILoginTrading* g_trading = nullptr;
}  // namespace

bool ILoginFrame::IsFrameVisible() {
  CWnd* main = AfxGetMainWnd();
  return main && ::IsWindowVisible(main->GetSafeHwnd());
}

void SetLoginFrame(ILoginFrame* frame) { g_frame = frame; }

ILoginFrame& GetLoginFrame() {
  static ILoginFrame defaults;
  return g_frame ? *g_frame : defaults;
}

void SetLoginTrading(ILoginTrading* trading) { g_trading = trading; }

ILoginTrading& GetLoginTrading() {
  static ILoginTrading defaults;
  return g_trading ? *g_trading : defaults;
}
