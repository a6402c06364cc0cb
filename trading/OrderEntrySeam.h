// The four order dialogs that the trading controller owns (order entry, close position,
// stop-loss / take-profit, one-click panel), as the order-entry subsystem provides them. It
// registers their makers at start-up (SetOrderEntryWindows); a maker that answers null leaves the
// controller's slot empty, which behaves as "has no window".
#pragma once

#include <memory>

#include "trading/TradeWindow.h"

// Order entry (template 1657).
class IDlgOdd : public ITradeWindow {};

// Close position (template 1667).
class IDlgPingCang : public ITradeWindow {
 public:
  // Empties the dialog's positions.
  virtual void Clear() {}
  // Scrolls the positions grid to its top-left cell.
  virtual void ScrollToTopLeft() {}
};

// Stop-loss / take-profit (template 466).
class IDlgSettingStopLoseWin : public ITradeWindow {};

// One-click panel (template 504).
class IDlgFlashTradeShow : public ITradeWindow {};

class OrderEntryWindows {
 public:
  virtual ~OrderEntryWindows() = default;
  virtual std::unique_ptr<IDlgOdd> MakeOrderDialog() { return nullptr; }
  virtual std::unique_ptr<IDlgPingCang> MakeCloseDialog() { return nullptr; }
  virtual std::unique_ptr<IDlgSettingStopLoseWin> MakeStopLossDialog() { return nullptr; }
  virtual std::unique_ptr<IDlgFlashTradeShow> MakeOneClickPanel() { return nullptr; }
};

// Null restores the defaults (no dialogs). The object must outlive its registration.
void SetOrderEntryWindows(OrderEntryWindows* windows);
OrderEntryWindows& GetOrderEntryWindows();
