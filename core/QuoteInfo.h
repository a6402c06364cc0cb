// GetQuoteInfo: how windows of core, controls and the quote board ask the trading side what it
// knows of a product code, without depending on trading. Trading registers its lookup at
// start-up; tests register a fake.
#pragma once

#include <functional>
#include <string>

#include "core/MarketData.h"
#include "core/SymbolSearchItem.h"

// Fills `item` for the trade symbol `symbol` (GBK bytes; the part after "/" counts when there is
// one), with the dictionary entry `dictItem` when the caller has it (null: the trading side
// looks it up). TRUE when the answer is complete (bTradable tells whether the product may be
// traded); FALSE when the product exists but has no symbol record.
using QuoteInfoLookup = std::function<BOOL(SymbolSearchItem* item, const CodeDictItem* dictItem,
                                           const std::string& symbol)>;

// Registers the trading side's lookup (an empty function removes it). UI thread, at start-up.
void SetQuoteInfoLookup(QuoteInfoLookup lookup);

// Asks the registered lookup. With none registered the item stays as it is and the answer is
// FALSE (the product is not known at all). Never throws; UI thread.
BOOL GetQuoteInfo(SymbolSearchItem* item, const CodeDictItem* dictItem, const std::string& symbol);
