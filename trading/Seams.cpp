// The registrations of the order-entry, trade-panel, web-page and quote-board seams.
#include "trading/OrderEntrySeam.h"
#include "trading/QuoteBoardSeam.h"
#include "trading/TradePanelSeam.h"
#include "trading/WebPageSeam.h"

namespace {
OrderEntryWindows* g_orderEntry = nullptr;
TradePanelWindows* g_tradePanels = nullptr;
WebPageWindows* g_webPages = nullptr;
SpecificationsDialogRunner& Specifications() {
  static SpecificationsDialogRunner runner;
  return runner;
}
}  // namespace

void SetOrderEntryWindows(OrderEntryWindows* windows) { g_orderEntry = windows; }
OrderEntryWindows& GetOrderEntryWindows() {
  static OrderEntryWindows defaults;
  return g_orderEntry ? *g_orderEntry : defaults;
}

void SetTradePanelWindows(TradePanelWindows* windows) { g_tradePanels = windows; }
TradePanelWindows& GetTradePanelWindows() {
  static TradePanelWindows defaults;
  return g_tradePanels ? *g_tradePanels : defaults;
}

void SetWebPageWindows(WebPageWindows* windows) { g_webPages = windows; }
WebPageWindows& GetWebPageWindows() {
  static WebPageWindows defaults;
  return g_webPages ? *g_webPages : defaults;
}

void SetSpecificationsDialog(SpecificationsDialogRunner runner) { Specifications() = std::move(runner); }
bool RunSpecificationsDialog(int productId, const std::string& sheet, HWND owner) {
  if (!Specifications()) return false;
  Specifications()(productId, sheet, owner);
  return true;
}
