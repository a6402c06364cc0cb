// CBuySellData: the buy/sell levels of each code as the quote library pushes them, kept as
// delivered. The data interface feeds it on the library's thread; windows use kind 12 as a signal.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "core/DataBase.h"
#include "core/MyCriticalSection.h"
#include "platform/wire/MarketRecords.h"

// The stored form per code: both halves and the presence bits seen so far (0x01, 0x10).
struct BuySellEntry {
  BYTE firstHalf[40] = {};
  BYTE secondHalf[40] = {};
  int flags = 0;
};
static_assert(sizeof(BuySellEntry) == 84);

class CBuySellData : public CDataBase {
 public:
  // Under the lock: finds or creates the code's entry (zeroed), copies each half the record
  // carries and adds its bit, then posts kind 12 (lParam code id) to every window, still under
  // the lock, so the notices follow the order of the saves. False, changing nothing, for a null
  // record or when a new entry cannot be allocated. Any thread.
  bool SaveBuySell(DWORD codeId, const BuySellRecord* record);
  // Under the lock: frees every entry. Called by the hub's Save.
  void Save() override;
  // Copies the code's entry; false when there is none.
  bool CopyEntry(DWORD codeId, BuySellEntry* out) const;

 private:
  std::map<DWORD, std::unique_ptr<BuySellEntry>> entries_;
  mutable CMyCriticalSection lock_;
};
