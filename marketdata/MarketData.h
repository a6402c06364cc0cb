// CMarketData: the quote store of the hub (one quote per code, the rows of quote pages, the
// snapshot). The data interface feeds it from the quote library; windows read it and register
// with it for the quote kinds.
#pragma once

#include "core/DataBase.h"
#include "platform/wire/MarketRecords.h"

// So far only the operations that the hub and the data interface call; they keep nothing yet
// and report that nothing was stored.
class CMarketData : public CDataBase {
 public:
  // A quote of a code; mode 2 for a live push, 1 for a page row. False: nothing stored.
  bool SaveOneMarket(int codeId, const MarketQuoteRecord* quote, int mode) { return false; }
  // A page of quotes; `notify` asks for the page notices.
  void SaveMarketPage(const MarketPage* page, bool notify) {}
  void SaveSnapshot(int codeId, const MarketQuoteRecord* quote) {}
  void SaveFinance(const FinanceMessage* message) {}
  void SaveNominalPrice(int codeId, const PriceNotifyRecord* price) {}
  void SaveFairPrice(int codeId, const PriceNotifyRecord* price) {}
  void SaveJiesuanPrice(int codeId, const PriceNotifyRecord* price) {}
  // Drops every quote at the end of a session.
  void Save() override {}
};
