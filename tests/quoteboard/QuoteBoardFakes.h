// Fakes behind the quote board's trading, order-opener and shell seams: products with symbol
// records by code, a tradability table, the quick-trade settings, and openers and a shell that
// record their calls.
// Each installs itself for its lifetime.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "marketdata/MarketHelpers.h"
#include "quoteboard/QuoteBoardOrders.h"
#include "quoteboard/QuoteBoardShell.h"
#include "quoteboard/QuoteBoardTrading.h"

// Answers the quote board's trading, shell, order and market calls from public members that a test
// sets beforehand, and keeps what was asked in public counters and vectors the test reads
// afterwards. Each fake registers itself in its constructor and sets the seam to null in its
// destructor, not back to an earlier fake, so two of one kind must not overlap. In the trading
// fake one packed code keys the product, its symbol record and its tradable flag, and the lookups
// read those maps. The order and market fakes log each call's arguments; the shell also takes
// ownership of the records it accepts.
class FakeTrading : public IQuoteBoardTrading {
 public:
  FakeTrading() { SetQuoteBoardTrading(this); }
  ~FakeTrading() override { SetQuoteBoardTrading(nullptr); }

  // A product for a code text (the code is its first three letters packed), with a symbol
  // record of these figures; tradable unless told otherwise.
  ProductEntry& AddProduct(const std::string& text, int digits, int pointFactor, std::vector<double> volumes = {},
                           double maxVolume = 10, double defaultVolume = 1.0) {
    const int code = int(PackCode3(text));
    auto symbol = std::make_unique<VRM2_DATA_SYMBOL>();
    symbol->Digits = BYTE(digits);
    symbol->LargePipsRatio = DWORD(pointFactor);
    symbol->volumeList = std::move(volumes);
    symbol->maxVolume = maxVolume;
    symbol->Enable = 1;
    symbol->Tradable = 1;
    auto product = std::make_unique<ProductEntry>();
    product->name = text;
    product->source = text;
    product->symbol = symbol.get();
    product->defaultVolume = defaultVolume;
    product->codeId = DWORD(code);
    // Taken before the moves below: moving a unique_ptr leaves the object where it is, so this
    // reference and product->symbol stay valid as the maps grow. Adding the same text again
    // replaces both objects and leaves earlier references dangling.
    ProductEntry& ref = *product;
    symbols[code] = std::move(symbol);
    products[code] = std::move(product);
    tradable[code] = true;
    return ref;
  }
  static int Code(const std::string& text) { return int(PackCode3(text)); }

  ProductEntry* FindProduct(int codeId) override {
    auto it = products.find(codeId);
    return it == products.end() ? nullptr : it->second.get();
  }
  bool IsSymbolTradableByName(int codeId, int* state) override {
    auto it = tradable.find(codeId);
    const bool ok = it != tradable.end() && it->second;
    // A code absent from the table and one stored as false both give 404; state may be null.
    if (state) *state = ok ? 1 : 404;
    return ok;
  }
  // Presence alone counts: a code stored with the value false still answers true.
  bool IsTradableQuoteCode(int codeId) override { return quoteCodes.count(codeId) > 0; }
  // An explicit entry in symbolsByText wins; otherwise a product's own name maps to itself, and an
  // unknown text gives an empty string.
  CString MapTradeSymbol(const CString& codeText) override {
    auto it = symbolsByText.find(codeText.ToUtf8());
    if (it != symbolsByText.end()) return CString(it->second);
    for (const auto& [code, product] : products)
      if (CString(product->name) == codeText) return codeText;
    return CString();
  }
  bool GetCodeTradeInfo(int codeId, SymbolSearchItem* out) override {
    // Counted before the lookup, so calls for unknown codes, which return false and leave out
    // untouched, are included.
    ++tradeInfoCalls;
    auto it = products.find(codeId);
    if (it == products.end()) return false;
    // A product whose symbol pointer was cleared reports 2 digits.
    out->nDigits = it->second->symbol ? it->second->symbol->Digits : 2;
    out->bTradable = tradable[codeId] ? 1 : 0;
    return true;
  }
  TradeSettings GetTradeSettings() override { return settings; }
  void SetDefaultVolume(int codeId, double volume) override {
    // Recorded even when no product has the code; only a known product's default volume changes.
    storedVolumes.push_back({codeId, volume});
    if (ProductEntry* product = FindProduct(codeId)) product->defaultVolume = volume;
  }
  CString GetXauusdCode() override { return gold; }
  CString GetXagusdCode() override { return silver; }

  std::map<int, std::unique_ptr<ProductEntry>> products;
  std::map<int, std::unique_ptr<VRM2_DATA_SYMBOL>> symbols;
  std::map<int, bool> tradable;
  std::map<int, bool> quoteCodes;
  std::map<std::string, std::string> symbolsByText;
  TradeSettings settings;
  std::vector<std::pair<int, double>> storedVolumes;
  CString gold = u"XAUUSD";
  CString silver = u"XAGUSD";
  int tradeInfoCalls = 0;
};

// The shell as the board and the keyboard wizard see it: it records what they ask and frees the
// chart records it takes.
class RecordingShell : public IQuoteBoardShell {
 public:
  RecordingShell() { SetQuoteBoardShell(this); }
  ~RecordingShell() override {
    SetQuoteBoardShell(nullptr);
    // Frees what both Apply methods accepted, so a test may read these records but must not delete
    // them.
    for (BusinessWndLayoutRecord* r : applied) delete r;
  }
  bool HasTradeController() override { return controller; }
  void ShowCodeInLinkedWindows(int code) override { shown.push_back(code); }
  int LinkedProduct() override { return linked; }
  // TRUE takes ownership of the record; FALSE leaves it with the caller. Refused records still
  // count in offers.
  BOOL ApplyRecordToAll(BusinessWndLayoutRecord* record) override {
    ++offers;
    if (!takeRecords) return FALSE;
    applied.push_back(record);
    return TRUE;
  }
  // Switched by inLayout, not takeRecords, and counted apart, but accepted records join the same
  // list in call order.
  BOOL ApplyPickedProduct(BusinessWndLayoutRecord* record) override {
    ++pickOffers;
    if (!inLayout) return FALSE;
    applied.push_back(record);
    return TRUE;
  }
  void DispatchHotKey(int id) override { hotKeys.push_back(id); }
  void ApplyHotKeyTexts(CMenu*) override { ++hotKeyTexts; }
  void OpenWatchListDialog() override { ++watchDialogs; }
  void ShowProductSpecifications(int code) override { specifications.push_back(code); }
  void UpdateTradeViews() override { ++tradeViews; }

  bool controller = true;
  bool takeRecords = true;
  bool inLayout = true;
  std::vector<int> hotKeys;
  std::vector<int> shown;
  std::vector<BusinessWndLayoutRecord*> applied;
  int hotKeyTexts = 0, watchDialogs = 0, tradeViews = 0, offers = 0, pickOffers = 0;
  int linked = 0;  // the product the linked windows show
  std::vector<int> specifications;
};

// Both ways of opening an order share this shape so one vector keeps their order. Equality is
// memberwise and compares volume exactly; a buy-or-sell dialog call for direction 1 with flag 0
// reads {false, code, 1, 0, 0}.
struct OrderCall {
  bool atPrice;
  int code;
  int direction;
  int third;      // volume flag or range
  double volume;  // one-click orders only
  bool operator==(const OrderCall&) const = default;
};

class RecordingOrders : public IQuoteBoardOrders {
 public:
  RecordingOrders() { SetQuoteBoardOrders(this); }
  ~RecordingOrders() override { SetQuoteBoardOrders(nullptr); }
  void OpenOrderDialog(int codeId, int direction, int volumeFlag) override {
    // This call has no volume, so 0 fills the field.
    calls.push_back({false, codeId, direction, volumeFlag, 0});
  }
  bool OpenOrderDialogAtPrice(int codeId, int direction, int range, double volume) override {
    calls.push_back({true, codeId, direction, range, volume});
    return true;
  }
  std::vector<OrderCall> calls;
};

#include "quoteboard/QuoteBoardMarket.h"

// Canned pages behind the market seam, recording every read.
class FakeMarket : public IQuoteBoardMarket {
 public:
  struct Read {
    bool block;  // GetBlockMarkets, else RequestCategoryMarkets
    std::u16string name;
    DWORD typeKey;
    // firstOrCount holds the first row for a block read and the row count for a category read.
    WORD sortKey, order, firstOrCount;
    // A copy of the slot as it stood on entry; the fake never writes to the caller's slot.
    RequestSlot slot;
    bool subscribe;
  };
  FakeMarket() { SetQuoteBoardMarket(this); }
  ~FakeMarket() override { SetQuoteBoardMarket(nullptr); }

  void GetBlockMarkets(const CString& block, DWORD typeKey, WORD sortKey, WORD order, WORD firstRow,
                       MarketItemPage* out, RequestSlot* slot, bool subscribe) override {
    // Values follow the field order of Read. The slot is dereferenced, so it must not be null.
    reads.push_back({true, block.Str(), typeKey, sortKey, order, firstRow, *slot, subscribe});
    Fill(out);
  }
  void RequestCategoryMarkets(DWORD typeKey, WORD sortKey, WORD order, WORD count, MarketItemPage* out,
                              RequestSlot* slot, bool subscribe) override {
    reads.push_back({false, u"", typeKey, sortKey, order, count, *slot, subscribe});
    Fill(out);
  }
  // Copies page from its start whatever first row, count or sort was asked, so a test supplies the
  // rows already in the order it wants. Two quotes in page give count 2.
  void Fill(MarketItemPage* out) {
    out->Clear();
    out->count = 0;
    for (const MarketItem& item : page) {
      // Checked before the write, so the last index used is kCapacity - 1 and any further rows are
      // dropped.
      if (out->count >= MarketItemPage::kCapacity) break;
      out->items[out->count++] = item;
    }
  }

  // Read afresh on each request: replacing it changes what the next read returns, not pages
  // already filled.
  std::vector<MarketItem> page;
  std::vector<Read> reads;
};
