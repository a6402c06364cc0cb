// The per-user trade files of the current account below UserData/<account>/: TradeSetting.ini
// (the trade-settings block, CTradeData::LoadTradeSetting/SaveTradeSetting) and OrderInfo.ini's
// keys of the trading side: the price digits and pip ratio of every symbol the session announced
// and the one-click volume. User-interface thread, and the dictionary's thread through the
// store's quote information (reads only). An account that cannot name a folder reads defaults
// and writes nothing.
#pragma once

#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"

// Writes "Digit" and "Pips" (the pip ratio) of the symbol under the section of its source code.
// An account that cannot name a folder writes nothing.
void SaveSymbolOrderInfo(const VRM2_DATA_SYMBOL& symbol);
// digits := "Digit" (0) and pips := "Pips" (-1) of the section when OrderInfo.ini exists; true
// when a "Pips" is stored. Without the file false, outputs untouched.
bool ReadSymbolOrderInfo(const CString& section, int* digits, int* pips);
// Writes "Hands" = the volume with two decimals under the symbol's section; nothing for an empty
// symbol name.
void SaveOneClickVolume(double volume, const CString& symbol);
