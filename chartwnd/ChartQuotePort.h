// IChartQuotePort: what the chart-side panels (price ladder, quote panel, one-click panel) read
// of the market-data stores: the stored quote, the dictionary entry, the price digits, and the
// quote requests they take out and cancel. The stores answer unless something else was bound
// (tests bind a fake). UI thread.
#pragma once

#include "core/MarketData.h"
#include "marketdata/MarketData.h"

class IChartQuotePort {
 public:
  virtual ~IChartQuotePort() = default;
  // The stored quote of the code (see CMarketData::GetOneMarket); with `subscribe` the slot's
  // active request is cancelled and the code asked for under the slot's next id.
  virtual bool GetOneMarket(int codeId, MarketItem* out, RequestSlot* slot, bool subscribe) = 0;
  virtual bool GetOneDict(int codeId, CodeDictItem* out) const = 0;
  // The product's price decimals from the trading store (3 when it does not know the product).
  virtual int GetSymbolDigits(int codeId) const = 0;
  // A fresh market request id from the program-wide counter.
  virtual int NextRequestId() = 0;
  virtual void CancelMarketRequest(int requestId, DWORD cancelWord, int codeId) = 0;
};

// The bound port: the stores until another port is bound.
IChartQuotePort& ChartQuotePort();
// Binds `port` (not owned; it must outlive its use); null binds the stores again.
void BindChartQuotePort(IChartQuotePort* port);

// Quote field `index` of a display record, as the record's 32-bit slots count (0 previous
// close, 1 open, 2 high, 3 low, 4 last, 5 current volume, 6 volume, 7 amount, 8 change, 9 buy,
// 10 sell, 16-23 the figures by kind, 24-33 the finance block); the no-value pattern for an
// index outside the record.
float QuoteField(const MarketItemNumbers& quote, int index);
// The cancel word of a product: its three type bytes, the first the lowest.
DWORD ProductTypeWord(const CodeDictItem& entry);
// The price decimals of a code's dictionary entry, 3 when the dictionary lacks the code.
int DictionaryDigits(int codeId);
