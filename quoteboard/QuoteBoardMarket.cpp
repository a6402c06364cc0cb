/*
 * Forwards the quote board's page requests unchanged to the market data object of CData, unless
 * another reader has been installed through the setter, which then answers in its place.
 */
#include "quoteboard/QuoteBoardMarket.h"

#include "marketdata/Data.h"

namespace {

class StoreMarket : public IQuoteBoardMarket {
 public:
  void GetBlockMarkets(const CString& block, DWORD typeKey, WORD sortKey, WORD order, WORD firstRow,
                       MarketItemPage* out, RequestSlot* slot, bool subscribe) override {
    CData::GetInstance()->GetMarketData()->GetBlockMarkets(block, typeKey, sortKey, order, firstRow, out, slot,
                                                           subscribe);
  }
  void RequestCategoryMarkets(DWORD typeKey, WORD sortKey, WORD order, WORD count, MarketItemPage* out,
                              RequestSlot* slot, bool subscribe) override {
    CData::GetInstance()->GetMarketData()->RequestCategoryMarkets(typeKey, sortKey, order, count, out, slot,
                                                                  subscribe);
  }
};

StoreMarket g_store;
IQuoteBoardMarket* g_market = nullptr;

}  // namespace

IQuoteBoardMarket& QuoteBoardMarket() { return g_market ? *g_market : g_store; }

// The pointer is borrowed: nothing here deletes it, so the caller must keep `market` alive until
// it is replaced.
void SetQuoteBoardMarket(IQuoteBoardMarket* market) { g_market = market; }
