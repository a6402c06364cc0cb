/*
 * Keeps a reference count per code and, beside it, the list last sent; one mutex guards both, and
 * the getters return copies that stay usable after it is released. Update first gathers the codes,
 * with the conversion pairs that GetUsdPairCodes finds, and then changes all their counts in one
 * locked pass, so a reader sees either none or all of one call's changes.
 */
#include "marketdata/SubscribeRegistry.h"

#include <algorithm>

#include "marketdata/MarketHelpers.h"
#include "trading/TradeDataReader.h"

std::vector<int> GetUsdPairCodes(int codeId) {
  const ITradeDataReader& trade = GetTradeDataReader();
  ProductSnapshot product;
  if (!trade.CopyProductBySource(UnpackCode3(DWORD(codeId)), &product)) return {};
  if (!product.hasSymbol || product.symbol.type != 0) return {};
  if (GetPairKind(&product.symbol) != 3) return {};
  const CString& name = product.symbol.Name2;
  if (name.GetLength() != 6) return {};
  const CString quote = name.Right(3);
  ProductSnapshot pair;
  // For the name EURGBP the quote part is GBP: GBPUSD is looked up first, and USDGBP only when
  // that is not found.
  if (trade.CopyProductByDisplayName(quote + u"USD", &pair)) return {int(pair.entry.codeId)};
  if (trade.CopyProductByDisplayName(CString(u"USD") + quote, &pair)) return {int(pair.entry.codeId)};
  return {};
}

void CSubscribeRegistry::Update(int delta, bool expand, const std::vector<int>& codes) {
  std::vector<int> touched;
  for (int code : codes) {
    if (code <= 0) continue;
    touched.push_back(code);
    if (expand) {
      // Looked up before the registry is locked: the trading store takes its own lock.
      for (int pair : GetUsdPairCodes(code)) {
        if (pair > 0) touched.push_back(pair);
      }
    }
  }
  std::lock_guard<std::mutex> guard(lock_);
  for (int code : touched) {
    int& count = counts_[code];
    // Removals beyond 0 leave no debt: from 0, a Remove and then an Add give 1. A code gathered
    // twice, say given directly and again as a pair, is changed twice.
    count = std::max(count + delta, 0);
  }
}

std::vector<int> CSubscribeRegistry::GetActiveCodes() const {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<int> active;
  for (const auto& [code, count] : counts_) {
    if (count > 0) active.push_back(code);
  }
  return active;
}

std::vector<int> CSubscribeRegistry::GetLastSent() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lastSent_;
}

void CSubscribeRegistry::SetLastSent(const std::vector<int>& codes) {
  std::lock_guard<std::mutex> guard(lock_);
  lastSent_ = codes;
}

int CSubscribeRegistry::GetCount(int codeId) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = counts_.find(codeId);
  return it == counts_.end() ? 0 : it->second;
}

bool CSubscribeRegistry::Contains(int codeId) const {
  std::lock_guard<std::mutex> guard(lock_);
  return counts_.count(codeId) != 0;
}
