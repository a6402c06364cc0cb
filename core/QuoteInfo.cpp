/*
 * Holds one replaceable callback and passes each query on to it.
 */
#include "core/QuoteInfo.h"

#include <utility>

namespace {
// Built at the first call, so registration works even during static initialisation.
QuoteInfoLookup& Lookup() {
  static QuoteInfoLookup lookup;
  return lookup;
}
}  // namespace

void SetQuoteInfoLookup(QuoteInfoLookup lookup) { Lookup() = std::move(lookup); }

BOOL GetQuoteInfo(SymbolSearchItem* item, const CodeDictItem* dictItem, const std::string& symbol) {
  if (!item || !Lookup()) return FALSE;
  return Lookup()(item, dictItem, symbol);
}
