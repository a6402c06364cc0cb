/*
 * Merges partial buy/sell records into one entry per code and signals the windows after each save.
 * Saving, clearing and copying share one lock, so a copy cannot mix two saves.
 */
#include "marketdata/BuySellData.h"

#include <cstring>
#include <new>

#include "core/DataChangeKind.h"
#include "core/ScopedLock.h"

bool CBuySellData::SaveBuySell(DWORD codeId, const BuySellRecord* record) {
  if (!record) return false;
  CScopedLock guard(lock_);
  std::unique_ptr<BuySellEntry>& entry = entries_[codeId];
  if (!entry) {
    entry.reset(new (std::nothrow) BuySellEntry);
    if (!entry) {
      // operator[] has already inserted an empty pointer; it must go, since CopyEntry dereferences
      // whatever pointer it finds.
      entries_.erase(codeId);
      return false;
    }
  }
  // A half whose flag is missing keeps its earlier bytes, so separate first-half and second-half
  // records add up to a full entry.
  if (record->flags & BuySellRecord::kFirstHalf) {
    std::memcpy(entry->firstHalf, record->firstHalf, sizeof(entry->firstHalf));
    entry->flags |= BuySellRecord::kFirstHalf;
  }
  if (record->flags & BuySellRecord::kSecondHalf) {
    std::memcpy(entry->secondHalf, record->secondHalf, sizeof(entry->secondHalf));
    entry->flags |= BuySellRecord::kSecondHalf;
  }
  NotifyAll(kKindBuySellStored, LPARAM(codeId));
  return true;
}

void CBuySellData::Save() {
  CScopedLock guard(lock_);
  entries_.clear();
}

bool CBuySellData::CopyEntry(DWORD codeId, BuySellEntry* out) const {
  if (!out) return false;
  CScopedLock guard(lock_);
  auto it = entries_.find(codeId);
  if (it == entries_.end()) return false;
  *out = *it->second;
  return true;
}
