/*
 * Owns the symbol records in a map and guards it with the trading store's model lock rather than
 * one of its own. Find and FindByName return plain pointers that outlive the lock; they stay
 * usable because Update writes into the existing record and only Clear removes any.
 */
#include "trading/InterfaceSymbol.h"

#include <vector>

#include "core/Log.h"
#include "core/ScopedLock.h"
#include "trading/TradeData.h"

namespace {

CMySyncObject& ModelLock() { return CTradeData::GetInstance()->GetModelLock(); }

// Display names the mini window offers whose records carry another second name.
CString TranslateName(const CString& name) {
  static const struct {
    const char16_t* from;
    const char16_t* to;
  } kNames[] = {{u"HSBC Holdings", u"00005.HK"}, {u"HKEX", u"00388.HK"}, {u"Apple Inc", u"AAPL"}, {u"Alibaba Group", u"BABA"}};
  for (const auto& n : kNames)
    if (name == n.from) return n.to;
  return name;
}

}  // namespace

CInterfaceSymbol* CInterfaceSymbol::GetInstance() {
  static CInterfaceSymbol* registry = new CInterfaceSymbol;  // never deleted: products point into it
  return registry;
}

CInterfaceSymbol::~CInterfaceSymbol() = default;

void CInterfaceSymbol::Add(const VRM2_DATA_SYMBOL& record) {
  auto copy = std::make_unique<VRM2_DATA_SYMBOL>(record);
  CScopedLock lock(ModelLock());
  // For an id already present try_emplace leaves the map alone, and the new copy is freed on
  // return.
  records_.try_emplace(record.id, std::move(copy));
}

VRM2_DATA_SYMBOL* CInterfaceSymbol::Find(DWORD id) const {
  CScopedLock lock(ModelLock());
  auto it = records_.find(id);
  return it == records_.end() ? nullptr : it->second.get();
}

int CInterfaceSymbol::Update(const VRM2_DATA_SYMBOL& record) {
  CScopedLock lock(ModelLock());
  // The map is keyed by id but the match is on Name and Groupid, so the records are walked; the
  // given record's id plays no part.
  for (auto& [id, stored] : records_) {
    if (!stored || stored->Name != record.Name || stored->Groupid != record.Groupid) continue;
    // Saved because the assignment below overwrites the whole record. A stored DipName "A" updated
    // with DipName "B" ends as DipName "A" and Name2 "B".
    const CString keptDisplayName = stored->DipName;
    VRM2_DATA_SYMBOL copy = record;
    copy.id = stored->id;  // the stored record keeps its id
    *stored = std::move(copy);
    stored->Name2 = record.DipName;
    stored->DipName = keptDisplayName;
    return 1;
  }
  return 0;
}

int CInterfaceSymbol::MarkWithdrawn(DWORD id) {
  CScopedLock lock(ModelLock());
  auto it = records_.find(id);
  if (it == records_.end() || !it->second) return 0;
  // The record stays in the map, so pointers to it hold and lookups still find it.
  it->second->Enable = 2;
  return 1;
}

void CInterfaceSymbol::Clear() {
  // One lock spans the detaching and the freeing, so no thread holding it sees a product between
  // the two.
  CScopedLock lock(ModelLock());
  // No product may point at a freed record, whichever of the two a caller clears first.
  CTradeData::GetInstance()->DetachProductSymbols();
  records_.clear();
}

VRM2_DATA_SYMBOL* CInterfaceSymbol::FindByName(const CString& given) const {
  const CString name = TranslateName(given);
  // "EUR/USD." is tried as given, then as "EURUSD." and "EURUSD". A name without a slash equals
  // its second form, so it too matches in any case.
  CString withoutSlash = name;
  withoutSlash.Remove(u'/');
  CString bare = withoutSlash;
  bare.Remove(u'.');
  VRM2_DATA_SYMBOL* found = nullptr;
  std::vector<CString> passed;  // logged after the lock is released
  {
    CScopedLock lock(ModelLock());
    for (const auto& [id, record] : records_) {
      if (!record) continue;
      const CString& second = record->Name2;
      if (second == name || second.CompareNoCase(withoutSlash) == 0 || second.CompareNoCase(bare) == 0) {
        found = record.get();
        break;
      }
      passed.push_back(FormatString(u"%s, %s, %s, %s", record->DipName, record->Name2, record->Name, record->Source));
    }
  }
  for (const CString& line : passed) WriteLogText(1, line);
  if (!found) WriteLogText(1, name);
  return found;
}

std::size_t CInterfaceSymbol::Count() const {
  CScopedLock lock(ModelLock());
  return records_.size();
}
