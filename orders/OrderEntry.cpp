/*
 * Builds the four order dialogs on demand and hooks them into the trading controller. Each maker
 * returns a new object that the caller owns; registration also installs the dialog templates and
 * two window tests.
 */
#include "orders/OrderEntry.h"

#include "orders/DlgFlashTradeShow.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "trading/TradeHelperFunctions.h"

std::unique_ptr<IDlgOdd> OrderEntry::MakeOrderDialog() { return std::make_unique<CDlgOdd>(); }

std::unique_ptr<IDlgSettingStopLoseWin> OrderEntry::MakeStopLossDialog() {
  return std::make_unique<CDlgSettingStopLoseWin>();
}

std::unique_ptr<IDlgPingCang> OrderEntry::MakeCloseDialog() { return std::make_unique<CDlgPingCang>(); }

std::unique_ptr<IDlgFlashTradeShow> OrderEntry::MakeOneClickPanel() { return std::make_unique<CDlgFlashTradeShow>(); }

void RegisterOrderEntryWindows() {
  // Static because SetOrderEntryWindows is given its address, which must stay valid after this
  // function returns.
  static OrderEntry entry;
  CDlgOdd::RegisterTemplate();
  CDlgSettingStopLoseWin::RegisterTemplate();
  CDlgPingCang::RegisterTemplate();
  CDlgFlashTradeShow::RegisterTemplate();
  SetOrderEntryWindows(&entry);
  // dynamic_cast yields null for a null pointer or a window of another class, so the test is then
  // false.
  SetTradeWindowKindTest(TradeWindowSlot::kOrderEntry,
                         [](const CWnd* w) { return dynamic_cast<const CDlgOdd*>(w) != nullptr; });
  SetTradeWindowKindTest(TradeWindowSlot::kClose,
                         [](const CWnd* w) { return dynamic_cast<const CDlgPingCang*>(w) != nullptr; });
}
