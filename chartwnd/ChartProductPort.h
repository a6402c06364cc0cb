// IChartProductPort: what the chart title bar reads of the market and trading stores to build
// its product menu and captions (dictionary, categories, code sets, the watch list, the trading
// products and their labels). The stores answer unless something else was bound (tests bind a
// fake). UI thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/MarketData.h"
#include "platform/win/String.h"

// What the title bar needs of a trading product.
struct ChartProductFacts {
  int kind = 0;   // the symbol's product type byte; 2 = futures
  CString name;   // the symbol's name
};

class IChartProductPort {
 public:
  virtual ~IChartProductPort() = default;
  // Copies of every dictionary entry, in code-id order, taken under the dictionary's lock.
  virtual std::vector<CodeDictItem> CopyDictionary() const = 0;
  virtual bool GetOneDict(int codeId, CodeDictItem* out) const = 0;
  // The company mode of the client configuration (a mask of product families).
  virtual int GetCompanyMode() const = 0;
  // How many of the category's codes the trading store knows as products.
  virtual int CountTradableCodes(int category) const = 0;
  // The category's code set (code id -> value); empty for a key without one.
  virtual std::map<int, int> GetCodeSet(int key) const = 0;
  // The codes of the named watch-list block, in order; empty when there is no such block.
  virtual std::vector<int> GetWatchBlockCodes(const CString& blockName) const = 0;
  // The trading product under a trade symbol; false when the trading store has none.
  virtual bool FindProduct(const std::string& symbol, ChartProductFacts* out) const = 0;
  // The label of the product under a trade symbol (as FindProduct takes it) for the product-name
  // selector (0, 1, 2).
  virtual CString GetProductShortName(int selector, const std::string& symbol) const = 0;
  // Whether the trading side marks the market code tradable.
  virtual bool IsCodeTradable(int codeId) const = 0;
  // The quote code of a futures or index code; false when it is neither.
  virtual bool ConvertFuturesCode(CString* out, const CString& code) const = 0;
};

// The bound port: the stores until another port is bound.
IChartProductPort& ChartProductPort();
// Binds `port` (not owned; it must outlive its use); null binds the stores again.
void BindChartProductPort(IChartProductPort* port);
