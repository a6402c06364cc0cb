/*
 * Blanks quote records before they are filled and picks a symbol's point unit from its two pip
 * ratios, logging a symbol that has neither.
 */
#include "controls/TradeRecordHelpers.h"

#include <mutex>
#include <set>

#include "core/Log.h"

QuoteRecord* QuoteRecordInit(QuoteRecord* record) {
  if (!record) return record;
  record->code.clear();
  for (double& v : record->values) v = 0;
  record->first = record->second = record->third = 0;
  record->flag = 0;
  return record;
}

std::uint32_t SymbolRecordGetUnit(const VRM2_DATA_SYMBOL& symbol) {
  if (symbol.LargePipsRatio != 0) return symbol.LargePipsRatio;
  if (symbol.PipsRatio == 0) {
    // Logged once per symbol: the quote grid asks on every refresh.
    static std::mutex mutex;
    static std::set<std::u16string> logged;
    bool first;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // insert reports true only for a name not yet in the set. The lock ends with this block, so
      // WriteLog runs without it.
      first = logged.insert(symbol.Name.Str()).second;
    }
    if (first) WriteLog(2, u"symbol %s has no point unit (both pip ratios are 0)", symbol.Name);
  }
  return symbol.PipsRatio;
}
