#include "tradepanels/TradePanels.h"

#include "tradepanels/DlgIndent.h"
#include "tradepanels/DlgIntrest.h"
#include "trading/TradeHelperFunctions.h"

std::unique_ptr<IDlgIndent> TradePanels::MakeOrderPanel() { return std::make_unique<CDlgIndent>(); }
std::unique_ptr<IDlgIntrest> TradePanels::MakeSwapTable() { return std::make_unique<CDlgIntrest>(); }

void RegisterTradePanelWindows() {
  static TradePanels panels;
  CDlgIndent::RegisterTemplates();
  CDlgIntrest::RegisterTemplates();
  SetTradePanelWindows(&panels);
  SetTradeWindowKindTest(TradeWindowSlot::kOrderPanel,
                         [](const CWnd* object) { return dynamic_cast<const CDlgIndent*>(object) != nullptr; });
  SetTradeWindowKindTest(TradeWindowSlot::kSwap,
                         [](const CWnd* object) { return dynamic_cast<const CDlgIntrest*>(object) != nullptr; });
}
