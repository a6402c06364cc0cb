// The kinds of the data-change message 0x401 that stores post to their registered windows
// (kind in wParam, detail in lParam). Receivers switch on these; the numbers are fixed.
#pragma once

#include "platform/win/WinTypes.h"

// The data-change message (WM_USER + 1).
constexpr UINT kDataChangeMessage = 0x0401;

enum DataChangeKind : int {
  // Posted by the market-data stores (lParam as noted; "code" is the code id).
  kKindQuoteChanged = 1,         // code; a changed quote found by the periodic pass, kind 11 follows
  kKindQuoteStored = 2,          // code, or the page's type key after a page of other than one row
  kKindQuoteRefresh = 4,         // code; its quote is to be applied again (the trading side takes it as 1)
  kKindSnapshotStored = 5,       // code
  kKindKLineStored = 6,          // code
  kKindLiveBarUpdated = 7,       // code
  kKindUptrendStored = 8,        // code
  kKindUptrendUpdated = 9,       // code
  kKindTicksStored = 10,         // code
  kKindTickAppended = 11,        // code
  kKindBuySellStored = 12,       // code
  kKindWatchCodesChanged = 13,   // 0
  kKindWatchCodeMoved = 14,      // 0
  kKindWatchBlocksChanged = 15,  // 0
  kKindNetStateChanged = 18,     // 0; a data connection changed state
  kKindNetFlow = 19,             // 0
  kKindPackageCount = 20,        // 0
  kKindTradeServerState = 21,    // 0
  kKindLoginRefused = 22,        // the (negative) login state
  kKindDictSecondNotice = 25,    // 0
  kKindDictMerged = 26,          // 0; first of the three dictionary notices
  kKindDictThirdNotice = 27,     // 0
  kKindMarketCleared = 29,       // 0; quotes of a market kind dropped, or the main window shown
  kKindRedrawAll = 30,           // -1; every code must be redrawn
  kKindDataSourceLost = 33,      // 0
  kKindKLineHistoryWanted = 34,  // a new KLineRequestMark the receiver owns
  kKindDepthRebuild = 36,        // 0; the depth window and the quote board rebuild their rows
  kKindSymbolRemoved = 37,       // the removed symbol's code; to the K-line store's windows
  kKindNetStateReported = 39,    // 0; a data connection reported a state, changed or not
  kKindTimeZoneOrTicksDropped = 40,  // 0; the user time zone was set, or a code's ticks were dropped
  // Taken elsewhere, never to be reused for market data: 16, 17 and 24 (configuration), 23
  // (language), 181 (user habits).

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
