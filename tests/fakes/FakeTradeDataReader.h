// FakeTradeDataReader: a trading store as market data reads it, for market-data tests. It
// answers the codes it was told are tradable, maps names through its aliases and reports the
// account currency it was given; it stands in for the store while it lives.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "trading/TradeDataReader.h"

class FakeTradeDataReader : public ITradeDataReader {
 public:
  FakeTradeDataReader() { SetTradeDataReaderForTest(this); }
  ~FakeTradeDataReader() { SetTradeDataReaderForTest(nullptr); }
  FakeTradeDataReader(const FakeTradeDataReader&) = delete;
  FakeTradeDataReader& operator=(const FakeTradeDataReader&) = delete;

  // A code the store knows: tradable or not, with the symbol name its trade information gives.
  void Know(int codeId, bool tradable, const CString& name = CString(), int digits = 2) {
    std::lock_guard<std::mutex> guard(lock_);
    codes_[codeId] = {tradable, name, digits};
  }
  void SetAlias(const std::string& name, const std::string& alias) {
    std::lock_guard<std::mutex> guard(lock_);
    aliases_[name] = alias;
  }
  void SetCurrency(const CString& currency) {
    std::lock_guard<std::mutex> guard(lock_);
    currency_ = currency;
  }

  // A product of that source text with a symbol record of these digits and spreads.
  void AddProduct(const std::string& source, int digits, short spread = 0, short spread2 = 0) {
    std::lock_guard<std::mutex> guard(lock_);
    ProductSnapshot& p = products_[source];
    p.entry.source = source;
    p.hasSymbol = true;
    p.symbol.Source = CString(source);
    p.symbol.Digits = BYTE(digits);
    p.symbol.spread = spread;
    p.symbol.spread2 = spread2;
  }

  bool CopyProductBySource(const std::string& source, ProductSnapshot* out) const override {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = products_.find(source);
    if (it == products_.end()) return false;
    if (out) *out = it->second;
    return true;
  }
  bool CopyProductByDisplayName(const CString&, ProductSnapshot*) const override { return false; }
  std::vector<VRM2_TRADETIME_INFO> CopyTradeTimesOfSymbol(DWORD) const override { return {}; }
  std::vector<VRM2_HOLIDAY_INFO> CopyHolidaysOfSymbol(const CString&) const override { return {}; }
  bool GetCodeTradeInfo(int codeId, SymbolSearchItem* out) const override {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = codes_.find(codeId);
    SymbolSearchItem info;
    if (it == codes_.end()) {
      info.nDigits = 2, info.bTradable = 0, info.nCategory = 404, info.nValue = 10, info.bInDict = 0;
    } else {
      info.nDigits = it->second.digits;
      info.bTradable = it->second.tradable ? 1 : 0;
      info.strText = info.strSymbol = info.strQuoteCode = it->second.name;
    }
    if (out) *out = info;
    return it != codes_.end();
  }
  int GetDigitsByCode(int codeId) const override {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = codes_.find(codeId);
    return it == codes_.end() ? 2 : it->second.digits;
  }
  bool IsSymbolTradableByName(int codeId, int* state) const override {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = codes_.find(codeId);
    if (state) *state = it == codes_.end() ? 404 : it->second.tradable ? 1 : 0;
    return it != codes_.end() && it->second.tradable;
  }
  std::string MapProductName(const std::string& name) const override {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = aliases_.find(name);
    return it == aliases_.end() ? name : it->second;
  }
  CString GetAccountCurrency() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return currency_;
  }

 private:
  struct Code {
    bool tradable = false;
    CString name;
    int digits = 2;
  };
  mutable std::mutex lock_;
  std::map<int, Code> codes_;
  std::map<std::string, std::string> aliases_;
  std::map<std::string, ProductSnapshot> products_;
  CString currency_;
};
