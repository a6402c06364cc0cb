// SymbolSearchItem: what the trading side knows of one product code (digits, whether it may be
// traded, its names). The keyboard wizard, the order windows and the quote windows fill it
// through GetQuoteInfo (core/QuoteInfo.h) and read it on the UI thread.
#pragma once

#include "platform/win/String.h"

struct SymbolSearchItem {
  int nDigits = 2;      // decimals of the product's price; callers that get no answer assume 3
  int bTradable = 0;    // 1 when the trading side knows the product and the configuration allows it
  int nCategory = 0;    // the category byte of the trade symbol record
  CString strText;      // a text of the trade symbol record (its display name)
  CString strSymbol;    // the trade symbol's code
  CString strQuoteCode; // the code that was asked for
  int nValue = 1;       // the pip ratio of the symbol record or of the dictionary entry
  int nReserved = 0;    // never written
  int bInDict = 1;      // 0 when the market-data dictionary does not hold the code
};
