/*
 * Answers core's questions about codes, categories, watch lists and formulas by passing each one
 * to the part of the CData singleton that holds the data. The hub is fetched anew on every call,
 * so the adapter keeps no state of its own. One static object serves both as market data and as
 * language listener. Core reaches it only between RegisterMarketDataSeams and
 * UnregisterMarketDataSeams. Formula searches go through the registered formula set registry
 * instead of the hub.
 */
#include "marketdata/HubMarketData.h"

#include "core/LangPublic.h"
#include "core/ScopedLock.h"
#include "formula/FormulaSet.h"
#include "formula/FormulaSet.h"
#include "marketdata/Data.h"
#include "marketdata/FormulaRegistry.h"

namespace {
CData* Hub() { return CData::GetInstance(); }
}  // namespace

bool CHubMarketData::GetOneDict(int codeId, CodeDictItem& item) { return Hub()->GetDict()->GetOneDict(codeId, &item); }

int CHubMarketData::GetCategoryCount(int categoryId) { return Hub()->GetFenLei()->GetCount(std::uint32_t(categoryId)); }

int CHubMarketData::GetCategoryCodeAt(int categoryId, int index) {
  return Hub()->GetFenLei()->GetCodeAt(std::uint32_t(categoryId) & 0xFFFFFF, index);
}

// Hands out the same lock FindWatchBlock takes, so a caller can hold it across a count and the
// GetWatchBlockCodeAt calls that depend on it.
CMySyncObject& CHubMarketData::GetWatchListLock() { return Hub()->GetZiXuan()->GetLock(); }

bool CHubMarketData::FindWatchBlock(const CString& blockName, int& codeCount) {
  CZiXuan* watch = Hub()->GetZiXuan();
  // Held over both calls, so the count belongs to the block just found. When the block is missing,
  // codeCount keeps the caller's value.
  CScopedLock guard(watch->GetLock());
  if (!watch->FindBlock(blockName)) return false;
  codeCount = watch->GetCodeCount(blockName);
  return true;
}

int CHubMarketData::GetWatchBlockCodeAt(const CString& blockName, int index) {
  return Hub()->GetZiXuan()->GetCodeAt(blockName, index);
}

int CHubMarketData::AddWatchBlock(const CString& blockName) { return Hub()->GetZiXuan()->AddBlock(blockName); }

int CHubMarketData::ClearWatchBlock(const CString& blockName) { return Hub()->GetZiXuan()->ClearCodes(blockName); }

int CHubMarketData::SetWatchBlockCodes(const CString& blockName, const std::vector<int>& codes) {
  return Hub()->GetZiXuan()->SetCodes(blockName, codes);
}

void CHubMarketData::MarkWatchListsRead() { Hub()->GetZiXuan()->MarkStoredListsRead(); }

std::vector<int> CHubMarketData::GetMarketCodes() { return Hub()->GetShownBlocks(); }

bool CHubMarketData::CollectItems(const CString& text, std::map<CString, CodeDictItem>& out) {
  out.clear();
  Hub()->GetDict()->CollectItems(text, &out);
  return !out.empty();
}

bool CHubMarketData::CollectFormulas(const CString& text, std::map<CString, CString>& out) {
  // Emptied before the registry check, so a false result comes with an empty map and not with the
  // hits of an earlier search.
  out.clear();
  const CFormulaRegistry* registry = GetFormulaSetRegistry();
  if (!registry) return false;
  std::map<CString, FormulaNameEntry> found;
  registry->FindFormulasByName(text, found);
  for (const auto& [name, entry] : found) out[name] = entry.secondText;
  return !out.empty();
}

void CHubMarketData::SetLanguage(int language) { Hub()->GetDict()->ApplyLanguage(language); }

namespace {
CHubMarketData g_hubMarketData;
}  // namespace

void RegisterMarketDataSeams() {
  SetMarketData(&g_hubMarketData);
  SetLanguageListener(&g_hubMarketData);
  SetFormulaSetRegistry(&Hub()->GetKLineData()->GetFormulaRegistry());
  g_hubMarketData.SetLanguage(CLangPublic::GetInstance()->GetLanguage());
}

void UnregisterMarketDataSeams() {
  // Each slot is cleared only while it still holds what was registered here; a replacement set by
  // someone else stays. The last check reads the hub's K-line store, so this has to run while the
  // hub exists.
  if (GetMarketData() == &g_hubMarketData) SetMarketData(nullptr);
  if (GetLanguageListener() == &g_hubMarketData) SetLanguageListener(nullptr);
  CData* hub = CData::GetInstance();
  if (GetFormulaSetRegistry() == &hub->GetKLineData()->GetFormulaRegistry()) SetFormulaSetRegistry(nullptr);
}
