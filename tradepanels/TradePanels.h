// TradePanels: the trade-panel subsystem's makers of the trading controller's owned windows,
// registered at start-up. The application calls RegisterTradePanelWindows once.
#pragma once

#include "trading/TradePanelSeam.h"

class TradePanels : public TradePanelWindows {
 public:
  std::unique_ptr<IDlgIndent> MakeOrderPanel() override;
  std::unique_ptr<IDlgIntrest> MakeSwapTable() override;
  std::unique_ptr<IDlgWaiting> MakeBusyDialog() override;
  std::unique_ptr<IDlgAccount> MakeAccountDialog() override;
  std::unique_ptr<IDlgTradeSetting> MakeTradeSettings() override;
  std::unique_ptr<IDlgLiveRoom> MakeLiveRoom() override;
  std::unique_ptr<IDlgMiniMode> MakeMiniWindow() override;
};

// Registers the makers with the trading controller, the templates of their dialogs and the
// swap table's trade-window kind.
void RegisterTradePanelWindows();
