#include "orders/OrderEntry.h"

#include "orders/DlgOdd.h"

std::unique_ptr<IDlgOdd> OrderEntry::MakeOrderDialog() { return std::make_unique<CDlgOdd>(); }

void RegisterOrderEntryWindows() {
  static OrderEntry entry;
  CDlgOdd::RegisterTemplate();
  SetOrderEntryWindows(&entry);
}
