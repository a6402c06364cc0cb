// ITradeComboboxMessageHandler: how a trade combo box tells its owner (the quote tiles' trade
// cells, the trade-setting dialog) that its text changed or that it lost the focus.
#pragma once

#include "platform/win/WinTypes.h"

class ITradeComboboxMessageHandler {
 public:
  virtual ~ITradeComboboxMessageHandler() = default;
  // Slot 0: an accepted new text (typed or chosen) in the box with this control id.
  virtual void OnTradeComboTextChanged(UINT controlId) = 0;
  // Slot 1: the box lost the focus.
  virtual void OnTradeComboKillFocus(UINT controlId) = 0;
};
