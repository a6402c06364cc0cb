// The order entry's makers of the trading controller's four order dialogs, registered at
// start-up in place of the empty defaults. The application calls RegisterOrderEntryWindows once.
#pragma once

#include "trading/OrderEntrySeam.h"

class OrderEntry : public OrderEntryWindows {
 public:
  std::unique_ptr<IDlgOdd> MakeOrderDialog() override;
  std::unique_ptr<IDlgSettingStopLoseWin> MakeStopLossDialog() override;
  std::unique_ptr<IDlgPingCang> MakeCloseDialog() override;
  std::unique_ptr<IDlgFlashTradeShow> MakeOneClickPanel() override;
};

// Registers the program's order dialogs with the trading controller (and their templates).
void RegisterOrderEntryWindows();
