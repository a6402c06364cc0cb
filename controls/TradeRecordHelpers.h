// The quote record that the mini window, the order dialogs and the trading controller fill from
// the market data, and the point unit of a trade symbol record; shared by the trade windows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wire/SessionRecords.h"

struct QuoteRecord {
  std::string code;
  double values[8];  // eight 64-bit values
  std::int32_t first;
  std::int32_t second;
  std::int32_t third;
  std::uint8_t flag;
};

// Empties the code and sets every other field to 0; returns the record.
QuoteRecord* QuoteRecordInit(QuoteRecord* record);

// The symbol's point unit: LargePipsRatio when it is not 0, else PipsRatio. 0 when both are 0
// (logged once per symbol): callers that divide by it must test for 0 first.
std::uint32_t SymbolRecordGetUnit(const VRM2_DATA_SYMBOL& symbol);
