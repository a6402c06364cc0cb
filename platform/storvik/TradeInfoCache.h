// TradeInfoCache: the shared cache database of the store: the trade-information blobs
// (symbol and trade-time lists) by environment, list type and group, and the users'
// hand information. Used by CStorvik only.
#pragma once

#include <string>

#include "platform/storvik/SqliteDb.h"
#include "platform/storvik/StorvikTypes.h"

class TradeInfoCache {
 public:
  // Writable, damaged files kept aside, schema created when missing.
  bool Open(const std::string& path);
  void Close() { db_.Close(); }
  bool IsOpen() const { return db_.IsOpen(); }

  // Header and, with a buffer, the bytes of {environment, type, group}; see CStorvik.
  BOOL Load(const std::string& environment, tagTradeInfoDB& info);
  BOOL Save(const std::string& environment, const tagTradeInfoDB& info);
  BOOL SaveHandInfo(const CString& user, int value1, int value2);

 private:
  bool EnsureSchema();

  SqliteDb db_;
};
