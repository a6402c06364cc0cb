// The mapping between the trading session's symbols and the market-data codes, which depends on
// the kind of account group the user trades in ("pm" groups trade the packed code texts, the
// others map through the dictionary). The trading session classifies the group when its
// information arrives; market data, order entry and the trade panels translate. Any thread: the
// account kind and the group-known mark (trading/ServerKindKnown.h) are atomic.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

// Account kinds.
inline constexpr int kAccountKindOther = 0;
inline constexpr int kAccountKindPreciousMetals = 1;  // "pm"
inline constexpr int kAccountKindForex = 2;           // "fx"
inline constexpr int kAccountKindQvpm = 3;            // "qvpm"

// Sets the account kind from the name of the trading store's account group; TRUE when it is not 0.
BOOL ClassifyServerKind();
int GetAccountKind();

// The trade symbol (GBK) of a code: its packed text for a known "pm" group, else the dictionary's
// code text, answering whether the code is offered to the company. FALSE, symbol unchanged, when
// the dictionary does not hold the code.
BOOL CodeIdToTradeSymbol(int codeId, std::string& symbol);
// The code of a trade symbol (GBK): FALSE before the group is known; the packed text for a "pm"
// group; else the code of the dictionary entry of that name offered to the company (FALSE when
// none).
BOOL TradeSymbolToCodeId(const std::string& symbol, int& codeId);
