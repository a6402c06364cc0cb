// The kinds of the data-change message 0x401 that stores post to their registered windows
// (kind in wParam, detail in lParam). Receivers switch on these; the numbers are fixed.
#pragma once

#include "platform/win/WinTypes.h"

// The data-change message (WM_USER + 1).
constexpr UINT kDataChangeMessage = 0x0401;

enum DataChangeKind : int {
  // Posted by the trading data store.
  kKindSymbolUpdated = 152,     // lParam: symbol id
  kKindSymbolAdded = 153,       // lParam: symbol id
  kKindSymbolDeleted = 154,     // lParam: 0
  kKindTradeTimeUpdated = 155,  // lParam: trade-time record id
  kKindTradeTimeAdded = 156,    // lParam: trade-time record id (added or fetched)
  kKindTradeTimeDeleted = 157,  // lParam: id of the removed trade time
  kKindHolidayUpdated = 158,    // lParam: holiday id
  kKindHolidayAdded = 159,      // lParam: holiday id (added or fetched)
  kKindAccountChanged = 174,    // lParam: 0; the account or its group changed
};
