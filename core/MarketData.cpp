/*
 * Holds the registered hub pointer and recognises the custom block's localised name.
 */
#include "core/MarketData.h"

#include "core/UnboundSeam.h"
#include "platform/lexora/TextRes.h"

namespace {
IMarketData* g_marketData = nullptr;
const SeamSlot kMarketDataSlot("IMarketData", [] { return g_marketData != nullptr; });
constexpr UINT kCustomBlockTextId = 60066;
}  // namespace

bool IsCustomBlockAlias(const CString& name) {
  // An unknown text id loads as an empty string, which an empty name would otherwise match.
  if (name.IsEmpty()) return false;
  return name == CTextRes::GetInstance()->LoadStringW(kCustomBlockTextId, 1);
}

void SetMarketData(IMarketData* marketData) { g_marketData = marketData; }
IMarketData* GetMarketData() { return g_marketData; }
