// TradePanels: the trade-panel subsystem's makers of the trading controller's owned windows,
// registered at start-up in place of the empty defaults. The application calls
// RegisterTradePanelWindows once; the windows not built yet stay empty slots.
#pragma once

#include "trading/TradePanelSeam.h"

class TradePanels : public TradePanelWindows {
 public:
  std::unique_ptr<IDlgIndent> MakeOrderPanel() override;
  std::unique_ptr<IDlgIntrest> MakeSwapTable() override;
};

// Registers the makers with the trading controller, the templates of their dialogs and the
// swap table's trade-window kind.
void RegisterTradePanelWindows();
