// IQuoteBoardTrading: everything the quote board reads from the trading store, and its one write
// (a product's quick-trade lot), behind one narrow seam. The tiles, the tile board, the grid
// manager with its cell writers and the view call it on the UI thread; tests install fakes.
#pragma once

#include "core/SymbolSearchItem.h"
#include "platform/win/String.h"
#include "trading/TradeData.h"

class IQuoteBoardTrading {
 public:
  virtual ~IQuoteBoardTrading() = default;

  // The product traded under the code's packed letters (UnpackCode3); null when the store has
  // none. The entry stays valid until the UI thread removes the product.
  virtual ProductEntry* FindProduct(int codeId) = 0;
  // The product is known, enabled, tradable and in its trading and validity window; `state`
  // (may be null) gets 404, 405, 406 or the symbol's Tradable byte.
  virtual bool IsSymbolTradableByName(int codeId, int* state) = 0;
  // The code is in the market dictionary with kind byte 3 (a trade product).
  virtual bool IsTradableQuoteCode(int codeId) = 0;
  // The trade symbol the store maps to a quote code text; empty when there is none.
  virtual CString MapTradeSymbol(const CString& codeText) = 0;
  // What the store knows of a market-data code; false when it cannot map it.
  virtual bool GetCodeTradeInfo(int codeId, SymbolSearchItem* out) = 0;
  // The quick-trade settings of TradeSetting.ini, copied whole.
  virtual TradeSettings GetTradeSettings() = 0;
  // Stores the quick-trade lot of the code's product (every tile and panel offers it); nothing
  // for an unknown product.
  virtual void SetDefaultVolume(int codeId, double volume) = 0;
  // The configured quote code texts of gold and silver.
  virtual CString GetXauusdCode() = 0;
  virtual CString GetXagusdCode() = 0;
};

// The installed seam: the trading store's, or the one a test installed.
IQuoteBoardTrading& QuoteBoardTrading();
// Installs `trading` in place of the store's (null restores it). Tests; UI thread.
void SetQuoteBoardTrading(IQuoteBoardTrading* trading);
