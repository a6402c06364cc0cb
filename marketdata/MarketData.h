// CMarketData: the quote store of the hub: one stored quote per code, the codes at each row of
// the category pages, the last snapshot, and the codes changed since the last flush. The data
// interface feeds it on the quote library's threads; every window that shows a price reads it
// (GetOneMarket, the page reads) and hears of changes through kinds 1, 2, 5, 11, 29 and 30.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/DataBase.h"
#include "core/MyCriticalSection.h"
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
  float buyPrice = 0;    // the ask, at which the client buys
  float sellPrice = 0;   // the bid
  float valueA = 0;
  float valueB = 0;
  DWORD time = 0;
  DWORD precedence = 0;  // the has-data flag: non-zero when the quote carries prices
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
static_assert(sizeof(MarketItemNumbers) == 136);

// The display record of one code's quote, filled by GetOneMarket; callers own it.
struct MarketItem : MarketItemNumbers {
  int codeId = 0;
  CString name;  // the dictionary's display name
  CString code;  // the code text
  int filled = 0;  // set to 0 by GetOneMarket
  int valid = 0;   // 1 once the dictionary knows the code
  int row = 0;     // the list position: in a watch-list block, then the 1-based row of a page
  int stateWord = 0;
  int reserved1 = 0;
  BYTE typeKey[3] = {0, 0, 0};  // typeKey[2] is the product kind (the family byte)
  BYTE zero = 0;
  // The last move of the buy price (low byte) and the sell price (next byte), signed; the quote
  // board keeps them, the store leaves them.
  int tickDirections = 0;
  double quickLot = 0;  // the quote board's one-click lot, kept with the row
  BYTE Family() const { return typeKey[2]; }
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

// A code's quote as the store keeps it: created with every byte 0xFF (the no-value pattern).
struct StoredQuote {
  float prevClose, open, high, low, last, curVolume, volume, amount, change, buyPrice, sellPrice, valueA, valueB;
  DWORD time, precedence, reserved60;
  float extra1, extra2, extra3, extra4, extra5;
  DWORD reserved84;
  FinanceBlock finance;
  DWORD tail;
  DWORD reserved;
};
static_assert(sizeof(StoredQuote) == 136);

// The order of quote rows by a sort key (low 16 bits of `sortValue`) and order (high 16 bits: 1
// ascending, anything else descending): < 0, 0 or > 0. Rows with prices come first and no-value
// figures last in both orders.
int CompareMarketItems(const MarketItem& a, const MarketItem& b, std::uint32_t sortValue);
// The order of the index categories, chosen by the first row's type key: 0x80304 by the rows'
// quote codes (texts of up to five characters first, then by text), 0x80305 by region rank.
int CompareIndexRows(const MarketItem& a, const MarketItem& b);

class CMarketData : public CDataBase {
 public:
  CMarketData();
  ~CMarketData() override;

  // --- reads (UI thread)

  // Fills `out` for a code: the no-value pattern in every number, the dictionary part (code text,
  // display name, type key, valid 1), then the stored quote rounded to the product's digits and
  // the figures derived by kind. With `subscribe` it cancels the slot's active request and asks
  // for the code's quotes under the slot's next id (the slot is unchanged). False when the code
  // is not in the dictionary or has no stored quote.
  bool GetOneMarket(int codeId, MarketItem* out, RequestSlot* slot, bool subscribe);
  // Up to 100 rows of a watch-list block, sorted, from `firstRow` on; only for a type key with
  // byte 0 or byte 2 of 0xFF (otherwise `out` is just cleared). With `subscribe` it asks for the
  // quotes of all the block's codes.
  void GetBlockMarkets(const CString& block, DWORD typeKey, WORD sortKey, WORD order, WORD firstRow,
                       MarketItemPage* out, RequestSlot* slot, bool subscribe);
  // The rows of a category page (count cut to 500) from what the store holds; with `subscribe`
  // also requests the page from the quote library.
  void RequestCategoryMarkets(DWORD typeKey, WORD sortKey, WORD order, WORD count, MarketItemPage* out,
                              RequestSlot* slot, bool subscribe);
  // Cancels the slot's active request and sends the page request under the slot's next id.
  void RequestMarketData(DWORD typeKey, WORD sortKey, WORD order, WORD count, RequestSlot* slot);
  // Cancels the request whose id is the code id; false for a code not in the dictionary.
  bool CancelCodeRequest(int codeId);

  // --- feeds (the quote library's threads)

  // A quote of a code; mode 2 for a live push, anything else a page row (which creates the code).
  // False for a code not in the dictionary, and for a push of a code the store does not hold.
  bool SaveOneMarket(int codeId, const MarketQuoteRecord* quote, int mode);
  // A page of quotes: row positions, code sets, every row; `notify` posts kinds 2 and 30.
  void SaveMarketPage(const MarketPage* page, bool notify);
  // Keeps the snapshot and posts kind 5.
  void SaveSnapshot(int codeId, const MarketQuoteRecord* quote);
  void SaveFinance(const FinanceMessage* message);
  void SaveNominalPrice(int codeId, const PriceNotifyRecord* price);
  void SaveFairPrice(int codeId, const PriceNotifyRecord* price);
  void SaveJiesuanPrice(int codeId, const PriceNotifyRecord* price);
  // Creates the code's stored quote from the record; false when the code is held already.
  bool AddOneMarket(int codeId, const MarketQuoteRecord* quote);

  // --- change batches
  void MarkChanged(int codeId);
  // The main frame's 500 ms timer: kind 1 then kind 11 for every flagged code; the flags clear.
  void FlushChanged();
  // The main window is shown: kind 29 to every window.
  void NotifyCleared();

  // The end of a session: drops every stored quote and row; the changed codes, the snapshot and
  // the working array stay.
  void Save() override;

  // --- copies for readers and tests
  bool CopyStoredQuote(int codeId, StoredQuote* out) const;
  // The last snapshot and its code id (0 before any).
  StoredQuote CopySnapshot(int* codeId) const;
  // The codes at each row position of a category page and sort key.
  std::map<int, int> CopyRows(DWORD typeKey, WORD sortKey) const;
  std::size_t GetQuoteCount() const;

 private:
  using Rows = std::map<int, int>;                   // position -> code id
  using SortedRows = std::map<WORD, Rows>;           // sort key -> rows

  // Rounds the item's prices and derives its figures (lock 1 held).
  void CopyIntoItem(const StoredQuote& stored, MarketItem* out) const;

  std::map<std::uint32_t, std::unique_ptr<StoredQuote>> quotes_;
  std::map<DWORD, SortedRows> rows_;
  mutable CMyCriticalSection lock1_;  // quotes, rows, snapshot, copies into items
  std::vector<MarketItem> working_;   // watch-list blocks, UI thread only
  StoredQuote snapshot_{};
  int snapshotCode_ = 0;
  std::map<int, int> changed_;
  mutable CMyCriticalSection lock2_;  // the changed map
};
