// The per-user trade files of the current account: OrderInfo.ini's price digits and pip ratio of
// every symbol the session announced. The symbol-list step writes them, the trading store reads
// them for symbols that have no product. User-interface thread, and the dictionary's thread
// through the store's quote information (reads only).
#pragma once

#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"

// Writes "Digit" and "Pips" (the pip ratio) of the symbol under the section of its source code.
// An account that cannot name a folder writes nothing.
void SaveSymbolOrderInfo(const VRM2_DATA_SYMBOL& symbol);
// digits := "Digit" (0) and pips := "Pips" (-1) of the section when OrderInfo.ini exists; true
// when a "Pips" is stored. Without the file false, outputs untouched.
bool ReadSymbolOrderInfo(const CString& section, int* digits, int* pips);
