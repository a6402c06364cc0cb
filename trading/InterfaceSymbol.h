// CInterfaceSymbol: the program-wide registry of the session's symbol records, keyed by symbol id,
// which the trading store's product entries point into. The symbol-list steps fill and update it,
// the order dialogs, trade panels and mini window look records up. Created on first use and kept
// for the run; the trading controller empties it at every login and reset.
//
// Threads: written on the user-interface thread only. Its records are read by other threads
// through the products of CTradeData, so every change is made under the store's model lock, and
// Clear detaches the records from the products before it frees them.
#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "platform/wire/SessionRecords.h"

class CInterfaceSymbol {
 public:
  static CInterfaceSymbol* GetInstance();
  CInterfaceSymbol() = default;
  // Frees every record.
  virtual ~CInterfaceSymbol();
  CInterfaceSymbol(const CInterfaceSymbol&) = delete;
  CInterfaceSymbol& operator=(const CInterfaceSymbol&) = delete;

  // Keeps a deep copy of the record under its id; an id already present keeps its first record.
  void Add(const VRM2_DATA_SYMBOL& record);
  // The record of the id, null when absent. The pointer stays valid until Clear.
  VRM2_DATA_SYMBOL* Find(DWORD id) const;
  // Overwrites the first record (id order) with the same Name and Groupid with the given one,
  // keeping its id and display name; its second name becomes the given display name. 1 when a
  // record was updated, 0 when none matched (nothing changes).
  int Update(const VRM2_DATA_SYMBOL& record);
  // Marks the record withdrawn (Enable 2); 0 when the id is absent.
  int MarkWithdrawn(DWORD id);
  // Frees every record; products of the trading store that pointed at one lose their symbol.
  void Clear();
  // The first record (id order) whose second name is the name (after four fixed translations),
  // or, ignoring case, the name without "/" or without "/" and "."; null when none.
  VRM2_DATA_SYMBOL* FindByName(const CString& name) const;
  std::size_t Count() const;

 private:
  std::map<DWORD, std::unique_ptr<VRM2_DATA_SYMBOL>> records_;
};
