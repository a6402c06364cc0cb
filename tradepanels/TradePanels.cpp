#include "tradepanels/TradePanels.h"

#include "tradepanels/DlgIntrest.h"
#include "trading/TradeHelperFunctions.h"

std::unique_ptr<IDlgIntrest> TradePanels::MakeSwapTable() { return std::make_unique<CDlgIntrest>(); }

void RegisterTradePanelWindows() {
  static TradePanels panels;
  CDlgIntrest::RegisterTemplates();
  SetTradePanelWindows(&panels);
  SetTradeWindowKindTest(TradeWindowSlot::kSwap,
                         [](const CWnd* object) { return dynamic_cast<const CDlgIntrest*>(object) != nullptr; });
}
