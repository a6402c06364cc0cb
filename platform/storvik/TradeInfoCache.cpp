/*
 * Keeps cached trade lists and per-user number pairs in one SQLite database. Open has to succeed
 * first: it opens the file and has EnsureSchema create the tables when they are absent. Save and
 * Load then meet on the key of environment, list type and group id, while SaveHandInfo writes to a
 * table of its own.
 */
#include "platform/storvik/TradeInfoCache.h"

#include "platform/storvik/BlobDatabase.h"
#include "platform/win/LogSink.h"

namespace {

constexpr int kTradeInfoCacheSchemaVersion = 1;

constexpr const char* kTradeInfoCacheSchema =
    "CREATE TABLE storvik_schema(version INTEGER NOT NULL);"
    "CREATE TABLE trade_info(environment TEXT NOT NULL, type INTEGER NOT NULL, group_id INTEGER NOT NULL,"
    " crc INTEGER NOT NULL, compressed INTEGER NOT NULL, list_id INTEGER NOT NULL, version INTEGER NOT NULL,"
    " data BLOB NOT NULL, PRIMARY KEY(environment, type, group_id));"
    "CREATE TABLE hand_info(user BLOB PRIMARY KEY, value1 INTEGER NOT NULL, value2 INTEGER NOT NULL);";

}  // namespace

bool TradeInfoCache::Open(const std::string& path) {
  if (!db_.OpenWritable(path)) return false;
  if (!EnsureSchema()) {
    vlog::Write(1, u"[storvik] cannot prepare %S: %S", path, db_.LastError());
    db_.Close();
    return false;
  }
  return true;
}

// The check and the creation share one transaction, and Commit is reached only after the tables
// and the version row are in. That is why finding storvik_schema is enough to take the other two
// tables as present.
bool TradeInfoCache::EnsureSchema() {
  SqliteDb::Transaction t(db_);
  if (!t.Begun()) return false;
  if (db_.TableExists("storvik_schema")) return true;
  return db_.Exec(kTradeInfoCacheSchema) && db_.Prepare("INSERT INTO storvik_schema(version) VALUES(?)").Bind(1, kTradeInfoCacheSchemaVersion).Run() &&
         t.Commit();
}

BOOL TradeInfoCache::Load(const std::string& environment, tagTradeInfoDB& info) {
  SqliteStatement q = db_.Prepare(
      "SELECT crc, compressed, list_id, version, data FROM trade_info WHERE environment=? AND type=? AND group_id=?");
  q.BindText(1, environment).Bind(2, info.nListType).Bind(3, info.dwGroupId);
  if (!q.Step()) {
    // Step is false both for a missing row and for an error; only the error is logged, since a
    // miss is normal for a cache.
    if (!q.Done()) vlog::Write(1, u"[storvik] trade information load failed: %S", db_.LastError());
    info.nDataSize = 0;
    return FALSE;
  }
  info.dwCrc = DWORD(q.Int(0));
  info.wCompressed = WORD(q.Int(1));
  info.wListId = WORD(q.Int(2));
  info.ullListVersion = ULONGLONG(q.Int(3));
  // The header fields are set before the copy, so a caller with a null or too small buffer still
  // learns them.
  return CopyBlobOut(q.BlobData(4), q.BlobSize(4), info.pData, info.nDataSize);
}

BOOL TradeInfoCache::Save(const std::string& environment, const tagTradeInfoDB& info) {
  // A negative size would turn into a huge std::size_t at BindBlob.
  if (info.nDataSize < 0 || (!info.pData && info.nDataSize > 0)) {
    vlog::Write(1, u"[storvik] trade information save refused: %d bytes at %p", info.nDataSize, info.pData);
    return FALSE;
  }
  // SQLite integers are signed 64-bit, so a list version of 2^64-1 is stored as -1 and the cast in
  // Load turns it back.
  bool ok = db_.Prepare("INSERT OR REPLACE INTO trade_info(environment, type, group_id, crc, compressed, list_id,"
                        " version, data) VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
                .BindText(1, environment)
                .Bind(2, info.nListType)
                .Bind(3, info.dwGroupId)
                .Bind(4, info.dwCrc)
                .Bind(5, info.wCompressed)
                .Bind(6, info.wListId)
                .Bind(7, std::int64_t(info.ullListVersion))
                .BindBlob(8, info.pData, std::size_t(info.nDataSize))
                .Run();
  if (!ok) vlog::Write(1, u"[storvik] trade information save failed: %S", db_.LastError());
  return ok ? TRUE : FALSE;
}

BOOL TradeInfoCache::SaveHandInfo(const CString& user, int value1, int value2) {
  std::string key = WideKey(user);
  bool ok = db_.Prepare("INSERT OR REPLACE INTO hand_info(user, value1, value2) VALUES(?, ?, ?)")
                .BindBlob(1, key.data(), key.size())
                .Bind(2, value1)
                .Bind(3, value2)
                .Run();
  if (!ok) vlog::Write(1, u"[storvik] hand information save failed: %S", db_.LastError());
  return ok ? TRUE : FALSE;
}
