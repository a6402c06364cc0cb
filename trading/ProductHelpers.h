// Free helpers around trade symbols and their market-data codes: how the symbol list classifies a
// record, futures names, the price grid of the price buttons, code texts split into letters and
// digits, the dictionary's view of a code (digits, company offer, quote kind) and a product's name
// in a language. Called by the trading store, the order entry, the trade panels and the charts.
#pragma once

#include <cstdint>

#include "core/MarketData.h"
#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"
#include "trading/TradeDataReader.h"  // GetReducedDigits, ConvertFuturesCode

// -1 (keep as it is), 1 (an enabled type-2 symbol) or 2 (drop the symbol): by type and Enable.
int ClassifySymbolRecord(const VRM2_DATA_SYMBOL& symbol);

// The symbol's pip ratio: LargePipsRatio, or PipsRatio when that is 0.
int GetPipsRatio(const VRM2_DATA_SYMBOL& symbol);

// True when the entry's 64-bit visibility mask shares a bit with the company mode (sign-extended).
bool IsOfferedToCompany(const CodeDictItem& entry);

// The dictionary entry of a code through the market-data hub; false (out untouched) when absent.
// Takes the dictionary's lock; any thread.
bool LookUpDictEntry(int codeId, CodeDictItem* entry);

// The dictionary holds the code and its type key's first byte is 3.
bool IsTradableQuoteCode(int codeId);

// The price at `digits` decimals with its last digit replaced by 0: cut, or with `upward` raised
// to the next multiple of ten units of the last digit.
CString FormatPriceWithDigits(int digits, bool upward, double price);

// The letters before the first digit and the digits that follow, of the text after the last '/'.
void SplitLettersDigits(const CString& code, CString* letters, CString* digits);

// The product's dictionary name in a language (0, 1, 2; the English name of a type-2 symbol as a
// futures name or the text after its last '/'), into `out` and returned; `found` (may be null)
// tells whether the dictionary holds the product's code. User-interface thread.
CString GetProductLanguageName(CString& out, const ProductEntry* product, int language, bool* found);

// The price step of a symbol record: 1 / 10^digits computed in single precision and widened to
// double, 1.0 for 0 digits.
double GetSymbolPointSize(const VRM2_DATA_SYMBOL& symbol);
