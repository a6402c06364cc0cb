/*
 * Gives the chart panels their quotes, dictionary entries and request control through one
 * replaceable port, backed by the market-data stores by default. The free functions below it
 * decode the records that the port delivers.
 */
#include "chartwnd/ChartQuotePort.h"

#include <cstring>

#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketHelpers.h"

namespace {

class StoreQuotePort : public IChartQuotePort {
 public:
  bool GetOneMarket(int codeId, MarketItem* out, RequestSlot* slot, bool subscribe) override {
    CMarketData* market = CData::GetInstance()->GetMarketData();
    return market && market->GetOneMarket(codeId, out, slot, subscribe);
  }
  bool GetOneDict(int codeId, CodeDictItem* out) const override {
    CDict* dict = CData::GetInstance()->GetDict();
    return dict && dict->GetOneDict(codeId, out);
  }
  // The :: reaches the free function; the unqualified name would be this member again.
  int GetSymbolDigits(int codeId) const override { return ::GetSymbolDigits(codeId); }
  int NextRequestId() override { return NextMarketRequestId(); }
  void CancelMarketRequest(int requestId, DWORD cancelWord, int codeId) override {
    CDataInterface::GetInstance()->CancelMarketRequest(requestId, cancelWord, codeId);
  }
};

StoreQuotePort g_chartQuotePortStores;
IChartQuotePort* g_chartQuotePortBound = nullptr;

}  // namespace

IChartQuotePort& ChartQuotePort() { return g_chartQuotePortBound ? *g_chartQuotePortBound : g_chartQuotePortStores; }

void BindChartQuotePort(IChartQuotePort* port) { g_chartQuotePortBound = port; }

float QuoteField(const MarketItemNumbers& quote, int index) {
  // The sign is tested first because -1 cast to size_t would wrap to a byte end of 0 and pass the
  // size test. Index 9 needs bytes 36 to 39 inside the record.
  if (index < 0 || std::size_t(index) * 4 + 4 > sizeof(MarketItemNumbers)) return NoValueFloat;
  float v;
  std::memcpy(&v, reinterpret_cast<const char*>(&quote) + std::size_t(index) * 4, 4);
  return v;
}

DWORD ProductTypeWord(const CodeDictItem& entry) {
  // Type bytes 1, 3, 1 give 0x010301.
  return DWORD(entry.byType[0]) | DWORD(entry.byType[1]) << 8 | DWORD(entry.byType[2]) << 16;
}

int DictionaryDigits(int codeId) {
  // Asks through the port, so a bound replacement also decides the digits.
  CodeDictItem entry;
  return ChartQuotePort().GetOneDict(codeId, &entry) ? entry.nDigits : 3;
}
