/*
 * Tests, shows and destroys a slot's window, with HasWindow guarding each step against an empty
 * slot.
 */
#include "trading/TradeWindow.h"

#include "platform/win/qt/Wnd.h"

bool HasWindow(const ITradeWindow* w) { return w && IsWindow(w->GetTradeHwnd()); }

bool IsTradeWindowVisible(const ITradeWindow* w) { return HasWindow(w) && ::IsWindowVisible(w->GetTradeHwnd()); }

void ShowTradeWindow(ITradeWindow* w, int cmd) {
  if (HasWindow(w)) ::ShowWindow(w->GetTradeHwnd(), cmd);
}

void DestroyTradeWindow(ITradeWindow* w) {
  if (!HasWindow(w)) return;
  HWND h = w->GetTradeHwnd();
  // A handle mapped to a CWnd is destroyed through that object.
  if (CWnd* wnd = CWnd::FromHandlePermanent(h)) wnd->DestroyWindow();
  else ::DestroyWindow(h);
}
