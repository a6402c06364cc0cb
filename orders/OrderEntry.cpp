#include "orders/OrderEntry.h"

#include "orders/DlgOdd.h"
#include "trading/TradeHelperFunctions.h"

std::unique_ptr<IDlgOdd> OrderEntry::MakeOrderDialog() { return std::make_unique<CDlgOdd>(); }

void RegisterOrderEntryWindows() {
  static OrderEntry entry;
  CDlgOdd::RegisterTemplate();
  SetOrderEntryWindows(&entry);
  SetTradeWindowKindTest(TradeWindowSlot::kOrderEntry,
                         [](const CWnd* w) { return dynamic_cast<const CDlgOdd*>(w) != nullptr; });
}
