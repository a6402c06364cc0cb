// CDict: the market code dictionary of the hub (codes, names, past codes, spread lists). The
// data interface hands it the dictionaries the quote library delivers; the hub empties it.
#pragma once

#include "core/DataBase.h"
#include "platform/wire/MarketRecords.h"

// So far only the operations that the hub and the data interface call; they keep nothing yet.
class CDict : public CDataBase {
 public:
  // Merges a dictionary the quote library delivered (its library thread).
  void ProcessDict(const DictMessage* dict) {}
  // Keeps the codes that are no longer listed (its library thread).
  void SavePastDict(const DictMessage* dict) {}
  // Keeps the spread lists (its library thread).
  void SaveSpreadInfo(const SpreadInfoMessage* message) {}
  // Drops the dictionary at the end of a session.
  void Save() override {}
};
