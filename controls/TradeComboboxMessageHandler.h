// ITradeComboboxMessageHandler: the owner of a CTradeCombobox hears of its user's edits here
// (the quote tile for its volume box).
#pragma once

class ITradeComboboxMessageHandler {
 public:
  virtual ~ITradeComboboxMessageHandler() = default;
  // The user edited the text or picked an item of the box with that control id.
  virtual void OnComboValueChanged(int controlId) = 0;
  // The box with that control id lost the focus.
  virtual void OnComboKillFocus(int controlId) = 0;
};
