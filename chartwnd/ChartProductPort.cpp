/*
 * Answers the title bar's product questions by forwarding each one to the market-data,
 * configuration or trading store and returning copies or plain values. A missing dictionary,
 * category or watch-list store turns into an empty, zero or false answer, so callers need not know
 * which stores exist. ChartProductPort() picks the bound port at each call, and binding null
 * brings the stores back.
 */
#include "chartwnd/ChartProductPort.h"

#include "core/ClientConfig.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/FenLei.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/ZiXuan.h"
#include "core/StringConvert.h"
#include "trading/TradeData.h"
#include "trading/TradeDataReader.h"

namespace {

// The stores. The dictionary is copied under its own lock and the trading store is asked only
// afterwards, never while that lock is held.
class StoreProductPort : public IChartProductPort {
 public:
  std::vector<CodeDictItem> CopyDictionary() const override {
    CDict* dict = CData::GetInstance()->GetDict();
    return dict ? dict->CopyEntries() : std::vector<CodeDictItem>();
  }
  bool GetOneDict(int codeId, CodeDictItem* out) const override {
    CDict* dict = CData::GetInstance()->GetDict();
    return dict && dict->GetOneDict(codeId, out);
  }
  int GetCompanyMode() const override { return CClientConfig::GetInstance()->GetConfigInt(1); }
  int CountTradableCodes(int category) const override {
    CFenLei* fenLei = CData::GetInstance()->GetFenLei();
    return fenLei ? fenLei->CountTradableCodes(std::uint32_t(category)) : 0;
  }
  std::map<int, int> GetCodeSet(int key) const override {
    std::map<int, int> out;
    // The store's unsigned keys and values become the plain ints the chart side uses for code ids.
    for (const auto& [code, value] : CData::GetInstance()->GetCodeSet(std::uint32_t(key)))
      out[int(code)] = int(value);
    return out;
  }
  std::vector<int> GetWatchBlockCodes(const CString& blockName) const override {
    std::vector<int> out;
    if (CZiXuan* ziXuan = CData::GetInstance()->GetZiXuan()) {
      const int count = ziXuan->GetCodeCount(blockName);
      for (int i = 0; i < count; ++i) out.push_back(ziXuan->GetCodeAt(blockName, i));
    }
    return out;
  }
  bool FindProduct(const std::string& symbol, ChartProductFacts* out) const override {
    ProductSnapshot product;
    // On failure `out` is left untouched, so callers must test the result before reading it.
    if (!GetTradeDataReader().CopyProductBySource(symbol, &product)) return false;
    // A product without symbol data still counts as found: its kind is then 0 and its name comes
    // from the trading entry instead.
    out->kind = product.hasSymbol ? product.symbol.type : 0;
    out->name = product.hasSymbol ? product.symbol.Name : StdStringToCString(product.entry.name);
    return true;
  }
  CString GetProductShortName(int selector, const std::string& symbol) const override {
    // The charts know a product by its quote source ("101"); the trading store names it by the
    // product's own name ("XAUUSD").
    ProductSnapshot product;
    // A symbol the reader cannot find by source is passed on unchanged as the name.
    const std::string name = GetTradeDataReader().CopyProductBySource(symbol, &product) ? product.entry.name : symbol;
    return CTradeData::GetInstance()->GetProductShortName(selector, name);
  }
  bool IsCodeTradable(int codeId) const override {
    SymbolSearchItem info;
    // A code without trade information counts as not tradable; `info` is read only after the
    // lookup succeeded.
    return GetTradeDataReader().GetCodeTradeInfo(codeId, &info) && info.bTradable != 0;
  }
  // The leading :: is needed: without it the member would call itself without end.
  bool ConvertFuturesCode(CString* out, const CString& code) const override { return ::ConvertFuturesCode(out, code); }
};

StoreProductPort g_stores;
IChartProductPort* g_bound = nullptr;

}  // namespace

IChartProductPort& ChartProductPort() { return g_bound ? *g_bound : g_stores; }

void BindChartProductPort(IChartProductPort* port) { g_bound = port; }
