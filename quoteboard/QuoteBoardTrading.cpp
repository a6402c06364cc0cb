/*
 * Answers the quote board's trading questions from the CTradeData singleton, or from an installed
 * replacement, and converts between packed codes, wide texts and the store's GBK names on the way.
 */
#include "quoteboard/QuoteBoardTrading.h"

#include "core/ScopedLock.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/CodePage.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeStart.h"

namespace {

// The trading store behind the seam.
class StoreTrading : public IQuoteBoardTrading {
 public:
  ProductEntry* FindProduct(int codeId) override {
    // Code 0 stands for no product, so it is turned away before it is unpacked into letters and
    // looked up as a name.
    if (codeId == 0) return nullptr;
    return CTradeData::GetInstance()->FindProductByName(UnpackCode3(DWORD(codeId)));
  }
  bool IsSymbolTradableByName(int codeId, int* state) override {
    return CTradeData::GetInstance()->IsSymbolTradableByName(codeId, state);
  }
  // The leading :: picks the free function; without it the member would call itself without end.
  bool IsTradableQuoteCode(int codeId) override { return ::IsTradableQuoteCode(codeId); }
  CString MapTradeSymbol(const CString& codeText) override {
    CTradeData* store = CTradeData::GetInstance();
    const ProductEntry* product = store->FindProductByCode(codeText);
    // The text is tried as a code first, then in GBK as a product name.
    if (!product) product = store->FindProductByName(WideToGbk(codeText.Str()));
    return product ? CString(GbkToWide(product->name)) : CString();
  }
  bool GetCodeTradeInfo(int codeId, SymbolSearchItem* out) override {
    return CTradeData::GetInstance()->GetCodeTradeInfo(codeId, out);
  }
  TradeSettings GetTradeSettings() override { return CTradeData::GetInstance()->GetTradeSettings(); }
  void SetDefaultVolume(int codeId, double volume) override {
    CTradeData* store = CTradeData::GetInstance();
    // Other threads copy products under the model lock.
    CScopedLock lock(store->GetModelLock());
    // Lookup and write share one locked stretch, and an unknown code writes nothing.
    if (ProductEntry* product = FindProduct(codeId)) product->defaultVolume = volume;
  }
  CString GetXauusdCode() override { return ::GetXauusdCode(); }
  CString GetXagusdCode() override { return ::GetXagusdCode(); }
};

StoreTrading g_quoteBoardTradingStore;
IQuoteBoardTrading* g_quoteBoardTradingTrading = nullptr;

}  // namespace

IQuoteBoardTrading& QuoteBoardTrading() { return g_quoteBoardTradingTrading ? *g_quoteBoardTradingTrading : g_quoteBoardTradingStore; }

void SetQuoteBoardTrading(IQuoteBoardTrading* trading) { g_quoteBoardTradingTrading = trading; }
