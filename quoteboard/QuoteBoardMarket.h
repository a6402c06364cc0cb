// IQuoteBoardMarket: the page reads of the quote store that the tile board and the quote grid
// make (a watch-list block or a category page into a page buffer, with the request slot that
// subscribes it). The store answers by default; tests install canned pages.
#pragma once

#include "marketdata/MarketData.h"

class IQuoteBoardMarket {
 public:
  virtual ~IQuoteBoardMarket() = default;
  // The rows of a watch-list block from `firstRow` on, sorted; with `subscribe` the block's
  // quotes are asked for under the slot's next id.
  virtual void GetBlockMarkets(const CString& block, DWORD typeKey, WORD sortKey, WORD order, WORD firstRow,
                               MarketItemPage* out, RequestSlot* slot, bool subscribe) = 0;
  // The rows of a category page (at most `count` asked from the library).
  virtual void RequestCategoryMarkets(DWORD typeKey, WORD sortKey, WORD order, WORD count, MarketItemPage* out,
                                      RequestSlot* slot, bool subscribe) = 0;
};

// The installed reads: the hub's quote store's, or the ones a test installed.
IQuoteBoardMarket& QuoteBoardMarket();
// Installs `market` (null restores the store's). Tests; UI thread.
void SetQuoteBoardMarket(IQuoteBoardMarket* market);
