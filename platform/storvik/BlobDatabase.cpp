/*
 * Keeps configuration blobs, layout blobs and ordered layout lists in SQLite tables through
 * SqliteDb. An open succeeds only once the needed tables are there; otherwise the database is
 * closed again. Loads hand a found blob to CopyBlobOut, and saves that need several statements run
 * them in one transaction, where a failed statement skips the rest and the commit. Database errors
 * in loads, saves and deletes end in Fail, which logs them and gives the FALSE to return. Layout
 * names are stored and matched as the bytes WideKey makes.
 */
#include "platform/storvik/BlobDatabase.h"

#include <cstring>

#include "platform/win/LogSink.h"

namespace {

constexpr int kSchemaVersion = 1;

// Layout blobs can be large, so they live in rowid tables; names are exact UTF-16LE bytes.
constexpr const char* kSchema =
    "CREATE TABLE storvik_schema(version INTEGER NOT NULL);"
    "CREATE TABLE config_blob(type INTEGER PRIMARY KEY, data BLOB NOT NULL);"
    "CREATE TABLE layout_blob(type INTEGER NOT NULL, name BLOB NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(type, name));"
    "CREATE TABLE layout_list(type INTEGER NOT NULL, position INTEGER NOT NULL, name BLOB NOT NULL,"
    " value1 INTEGER NOT NULL, value2 INTEGER NOT NULL, PRIMARY KEY(type, position));";

// Null data is fine for an empty blob. A negative size must stop here, because the savers cast it
// to std::size_t, where it would become huge.
bool ValidInput(const void* data, int size, int type) {
  if (size >= 0 && (data || size == 0)) return true;
  vlog::Write(1, u"[storvik] save of type %d refused: %d bytes at %p", type, size, data);
  return false;
}

}  // namespace

// `size` ends up as the stored size in each outcome. For a 100-byte blob, a 60-byte buffer gives
// FALSE and 100, and a 200-byte buffer gives TRUE and 100.
BOOL CopyBlobOut(const void* data, std::size_t n, void* buf, int& size) {
  int stored = int(n);
  if (!buf) {
    size = stored;
    return TRUE;
  }
  if (size < stored) {
    size = stored;
    return FALSE;
  }
  // An empty blob can come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (n > 0) std::memcpy(buf, data, n);
  size = stored;
  return TRUE;
}

// The low byte goes first whatever the machine's byte order: U+20AC becomes AC 20. Stored names
// depend on this, so changing it would orphan existing layouts.
std::string WideKey(const CString& text) {
  std::string key;
  key.reserve(std::size_t(text.GetLength()) * 2);
  for (char16_t c : text.Str()) {
    key.push_back(char(c & 0xFF));
    key.push_back(char(c >> 8));
  }
  return key;
}

CString WideFromKey(const void* data, std::size_t size) {
  auto* p = static_cast<const unsigned char*>(data);
  std::u16string s;
  if (p) {
    s.reserve(size / 2);
    // Stops before a lone last byte, so 5 bytes give 2 characters.
    for (std::size_t i = 0; i + 1 < size; i += 2) s.push_back(char16_t(p[i] | (p[i + 1] << 8)));
  }
  return CString(std::move(s));
}

bool BlobDatabase::OpenWritable(const std::string& path, bool* created) {
  if (created) *created = false;
  if (!db_.OpenWritable(path)) return false;
  if (!EnsureSchema(created)) {
    vlog::Write(1, u"[storvik] cannot prepare %S: %S", path, db_.LastError());
    db_.Close();
    return false;
  }
  return true;
}

bool BlobDatabase::OpenReadOnly(const std::string& path) {
  if (!db_.OpenReadOnly(path)) return false;
  // Only the data tables are required; the schema version is not looked at for a read-only
  // database.
  if (!db_.TableExists("config_blob") || !db_.TableExists("layout_blob") || !db_.TableExists("layout_list")) {
    vlog::Write(1, u"[storvik] %S is not a store database: %S", path, db_.LastError());
    db_.Close();
    return false;
  }
  return true;
}

bool BlobDatabase::CreateFresh(const std::string& path) {
  if (!db_.CreateFresh(path)) return false;
  if (!EnsureSchema(nullptr)) {
    db_.Close();
    return false;
  }
  return true;
}

bool BlobDatabase::EnsureSchema(bool* created) {
  // The check for existing tables and their creation share one transaction, so the tables and the
  // version row are committed together.
  SqliteDb::Transaction t(db_);
  if (!t.Begun()) return false;
  if (db_.TableExists("storvik_schema")) {
    SqliteStatement q = db_.Prepare("SELECT MAX(version) FROM storvik_schema");
    // A newer schema is only logged; the database is still opened and used.
    if (q.Step() && q.Int(0) > kSchemaVersion)
      vlog::Write(1, u"[storvik] %S has schema %d, newer than this program's %d", db_.Path(), q.Int(0), kSchemaVersion);
    return true;
  }
  if (!db_.Exec(kSchema)) return false;
  if (!db_.Prepare("INSERT INTO storvik_schema(version) VALUES(?)").Bind(1, kSchemaVersion).Run()) return false;
  if (!t.Commit()) return false;
  // Set only after the commit, so a failed creation is never reported as a new database.
  if (created) *created = true;
  return true;
}

// Callers that hold a Transaction call this within their return statement, so the error text is
// read before the transaction object is destroyed.
BOOL BlobDatabase::Fail(const char16_t* what, int type) {
  vlog::Write(1, u"[storvik] %s of type %d failed in %S: %S", what, type, db_.Path(), db_.LastError());
  return FALSE;
}

BOOL BlobDatabase::LoadConfig(int type, void* buf, int& size) {
  SqliteStatement q = db_.Prepare("SELECT data FROM config_blob WHERE type=?");
  if (q.Bind(1, type).Step()) return CopyBlobOut(q.BlobData(0), q.BlobSize(0), buf, size);
  size = 0;
  // Step gives false both at the end of the rows and on an error; Done tells them apart, so a
  // missing blob is not logged as a failure.
  return q.Done() ? FALSE : Fail(u"load", type);
}

BOOL BlobDatabase::SaveConfig(int type, const void* data, int size) {
  if (!ValidInput(data, size, type)) return FALSE;
  // The upsert keeps one row per type: a second save replaces the data instead of failing on the
  // primary key.
  SqliteStatement q = db_.Prepare(
      "INSERT INTO config_blob(type, data) VALUES(?, ?) ON CONFLICT(type) DO UPDATE SET data=excluded.data");
  // A single statement is its own transaction.
  if (!q.Bind(1, type).BindBlob(2, data, std::size_t(size)).Run()) return Fail(u"save", type);
  return TRUE;
}

BOOL BlobDatabase::LoadLayout(int type, const CString& name, void* buf, int& size) {
  SqliteStatement q = db_.Prepare("SELECT data FROM layout_blob WHERE type=? AND name=?");
  std::string key = WideKey(name);
  if (q.Bind(1, type).BindBlob(2, key.data(), key.size()).Step())
    return CopyBlobOut(q.BlobData(0), q.BlobSize(0), buf, size);
  size = 0;
  return q.Done() ? FALSE : Fail(u"layout load", type);
}

BOOL BlobDatabase::SaveLayout(int type, const CString& name, int order, int selected, const void* data, int size) {
  if (!ValidInput(data, size, type)) return FALSE;
  std::string key = WideKey(name);
  SqliteDb::Transaction t(db_);
  if (!t.Begun()) return Fail(u"layout save", type);
  bool ok = db_.Prepare("INSERT INTO layout_blob(type, name, data) VALUES(?, ?, ?)"
                        " ON CONFLICT(type, name) DO UPDATE SET data=excluded.data")
                .Bind(1, type)
                .BindBlob(2, key.data(), key.size())
                .BindBlob(3, data, std::size_t(size))
                .Run();
  // The list has no unique rule on names, so this updates each entry with that name and leaves its
  // position alone.
  ok = ok && db_.Prepare("UPDATE layout_list SET value1=?, value2=? WHERE type=? AND name=?")
                 .Bind(1, order)
                 .Bind(2, selected)
                 .Bind(3, type)
                 .BindBlob(4, key.data(), key.size())
                 .Run();
  // SQLite counts the rows an UPDATE matched even when the values stay the same, so 0 means that
  // the name is not in the list yet.
  if (ok && db_.Changes() == 0) {
    // The new entry goes after the highest position: with 0, 1 and 4 taken it gets 5. For a type
    // with no entries MAX is NULL, and COALESCE makes the position 0.
    ok = db_.Prepare("INSERT INTO layout_list(type, position, name, value1, value2)"
                     " SELECT ?1, COALESCE(MAX(position) + 1, 0), ?2, ?3, ?4 FROM layout_list WHERE type=?1")
             .Bind(1, type)
             .BindBlob(2, key.data(), key.size())
             .Bind(3, order)
             .Bind(4, selected)
             .Run();
  }
  if (!ok || !t.Commit()) return Fail(u"layout save", type);
  return TRUE;
}

BOOL BlobDatabase::DeleteLayout(int type, const CString& name) {
  std::string key = WideKey(name);
  SqliteDb::Transaction t(db_);
  if (!t.Begun()) return Fail(u"layout delete", type);
  bool ok = db_.Prepare("DELETE FROM layout_blob WHERE type=? AND name=?")
                .Bind(1, type)
                .BindBlob(2, key.data(), key.size())
                .Run();
  // The other entries keep their positions. The gap does no harm, since LoadList only sorts by
  // position.
  ok = ok && db_.Prepare("DELETE FROM layout_list WHERE type=? AND name=?")
                 .Bind(1, type)
                 .BindBlob(2, key.data(), key.size())
                 .Run();
  if (!ok || !t.Commit()) return Fail(u"layout delete", type);
  return TRUE;
}

BOOL BlobDatabase::LoadList(int type, LayoutInfoList& out) {
  out.clear();
  SqliteStatement q = db_.Prepare("SELECT name, value1, value2 FROM layout_list WHERE type=? ORDER BY position");
  q.Bind(1, type);
  while (q.Step()) out.push_back({WideFromKey(q.BlobData(0), q.BlobSize(0)), int(q.Int(1)), int(q.Int(2))});
  // The loop also ends on an error, so the rows read so far are dropped rather than returned as a
  // shorter list.
  if (!q.Done()) {
    out.clear();
    return Fail(u"list load", type);
  }
  return TRUE;
}

BOOL BlobDatabase::SaveList(int type, const LayoutInfoList& list) {
  SqliteDb::Transaction t(db_);
  if (!t.Begun()) return Fail(u"list save", type);
  // The old rows must go first, or the new positions would collide with them on the primary key.
  // An empty `list` therefore just clears the type's list.
  bool ok = db_.Prepare("DELETE FROM layout_list WHERE type=?").Bind(1, type).Run();
  SqliteStatement insert =
      db_.Prepare("INSERT INTO layout_list(type, position, name, value1, value2) VALUES(?, ?, ?, ?, ?)");
  // One prepared statement is reset and bound again for each entry. Positions are renumbered from
  // 0, which closes gaps left by deletions; the first failure ends the loop and skips the commit.
  for (std::size_t i = 0; ok && i < list.size(); ++i) {
    std::string key = WideKey(list[i].name);
    ok = insert.Reset()
             .Bind(1, type)
             .Bind(2, std::int64_t(i))
             .BindBlob(3, key.data(), key.size())
             .Bind(4, list[i].order)
             .Bind(5, list[i].selected)
             .Run();
  }
  if (!ok || !t.Commit()) return Fail(u"list save", type);
  return TRUE;
}
