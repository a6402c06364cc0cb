#include "orders/OrderEntry.h"

#include "orders/DlgOdd.h"
#include "orders/DlgSettingStopLoseWin.h"

std::unique_ptr<IDlgOdd> OrderEntry::MakeOrderDialog() { return std::make_unique<CDlgOdd>(); }

std::unique_ptr<IDlgSettingStopLoseWin> OrderEntry::MakeStopLossDialog() {
  return std::make_unique<CDlgSettingStopLoseWin>();
}

void RegisterOrderEntryWindows() {
  static OrderEntry entry;
  CDlgOdd::RegisterTemplate();
  CDlgSettingStopLoseWin::RegisterTemplate();
  SetOrderEntryWindows(&entry);
}
