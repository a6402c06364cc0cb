// CMarketData: the quote store of the hub (one quote per code, the rows of quote pages, the
// snapshot). The data interface feeds it from the quote library; windows read it and register
// with it for the quote kinds.
#pragma once

#include <cstdint>

#include "core/DataBase.h"
#include "platform/win/String.h"
#include "platform/wire/MarketRecords.h"

// A window's request slot for quote reads: the request in flight (0 none), the word its cancel
// carries, and the id the next request goes out under.
struct RequestSlot {
  int activeId = 0;
  DWORD cancelWord = 0;
  int nextId = 0;
};

// The numbers of a display record: the quote fields as in MarketQuoteRecord (offsets 0-83),
// the figures GetOneMarket derives by kind and the finance block. Plain bytes, so the
// no-value pattern can be written over all of them at once.
struct MarketItemNumbers {
  float prevClose = 0;
  float open = 0;
  float high = 0;
  float low = 0;
  float last = 0;
  float curVolume = 0;
  float volume = 0;
  float amount = 0;
  float change = 0;
  float buyPrice = 0;   // the ask, at which the client buys
  float sellPrice = 0;  // the bid
  float valueA = 0;
  float valueB = 0;
  DWORD time = 0;
  DWORD precedence = 0;  // non-zero: the quote carries prices
  DWORD reserved60 = 0;
  float extra1 = 0;
  float extra2 = 0;
  float extra3 = 0;
  float extra4 = 0;
  float extra5 = 0;
  float derived1 = 0;
  float derived2 = 0;
  float derived3 = 0;
  FinanceBlock finance;
};
static_assert(sizeof(MarketItemNumbers) == 84 + 12 + 40);

// The display record of one code's quote, filled by GetOneMarket; callers own it.
struct MarketItem : MarketItemNumbers {
  int codeId = 0;
  CString name;  // the dictionary's display name
  CString code;  // the code text
  int reserved0 = 0;
  int valid = 0;
  int row = 0;  // position in a watch-list block, then the 1-based row of a page
  int reserved1[2] = {0, 0};
  BYTE typeKey[3] = {0, 0, 0};  // typeKey[2] is the product kind
  BYTE zero = 0;
  int reserved2[3] = {0, 0, 0};
};

// A page of quote rows: 500 items and the number filled.
struct MarketItemPage {
  static constexpr int kCapacity = 500;
  MarketItem items[kCapacity];
  int count = 0;
  // Zeroes the numbers, code ids and valid flags of all items and the count; the texts and the
  // row numbers keep their values.
  void Clear();
};

// So far the store keeps no quotes: reads answer as for a code without a stored quote, and the
// requests go out as the full store sends them.
class CMarketData : public CDataBase {
 public:
  // Fills `out` for a code: the no-value pattern in every number, then the dictionary part
  // (code text, display name, type key, valid 1). With `subscribe` it cancels the slot's active
  // request and asks for the code's quotes under the slot's next id (the slot is unchanged).
  // False when the code is not in the dictionary or has no stored quote.
  bool GetOneMarket(int codeId, MarketItem* out, RequestSlot* slot, bool subscribe);
  // The rows of a category page (count cut to 500) from what the store holds; with
  // `subscribe` also requests the page from the quote library.
  void RequestCategoryMarkets(DWORD typeKey, WORD sortKey, WORD order, WORD count, MarketItemPage* out,
                              RequestSlot* slot, bool subscribe);
  // Cancels the slot's active request and sends the page request under the slot's next id.
  void RequestMarketData(DWORD typeKey, WORD sortKey, WORD order, WORD count, RequestSlot* slot);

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
