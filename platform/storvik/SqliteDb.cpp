#include "platform/storvik/SqliteDb.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "platform/win/Clock.h"
#include "platform/win/LogSink.h"

namespace {

// Another instance of the program may hold the write lock for one short transaction.
constexpr int kBusyTimeoutMs = 2000;

bool PathExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// An empty or missing file is a new database; anything else must start as SQLite's files do.
bool HasDatabaseHeader(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (!f) return true;  // missing, or a folder: SQLite reports what it is
  char head[16] = {};
  std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n == 0 || (n == sizeof head && std::memcmp(head, "SQLite format 3", 16) == 0);
}

// A check report for the log: one line, cut short (it can list every cell of a page).
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  if (text.size() > 300) text = text.substr(0, 300) + "...";
  return text;
}

// Only these codes mean the file itself is bad; anything else (no permission, a
// missing folder, a lock held by another process) must leave the file where it is.
bool IsDamage(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

}  // namespace

// ---- SqliteStatement ----

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
  if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(other.stmt_), done_(other.done_), bindOk_(other.bindOk_) {
  other.stmt_ = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = other.stmt_;
    done_ = other.done_;
    bindOk_ = other.bindOk_;
    other.stmt_ = nullptr;
  }
  return *this;
}

SqliteStatement& SqliteStatement::Reset() {
  if (stmt_) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  done_ = false;
  bindOk_ = true;
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) bindOk_ = false;
  return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const void* data, std::size_t size) {
  if (!stmt_) return *this;
  int rc = (size == 0 || !data) ? sqlite3_bind_zeroblob(stmt_, index, 0)
                                : sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) bindOk_ = false;
  return *this;
}

SqliteStatement& SqliteStatement::BindText(int index, const std::string& utf8) {
  if (stmt_ && sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
    bindOk_ = false;
  return *this;
}

bool SqliteStatement::Step() {
  if (!stmt_ || !bindOk_ || done_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  done_ = rc == SQLITE_DONE;
  if (!done_) bindOk_ = false;  // remembers the error: Done() stays false
  return false;
}

bool SqliteStatement::Run() {
  while (Step()) {
  }
  return done_;
}

std::int64_t SqliteStatement::Int(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }

const void* SqliteStatement::BlobData(int column) const { return stmt_ ? sqlite3_column_blob(stmt_, column) : nullptr; }

std::size_t SqliteStatement::BlobSize(int column) const {
  return stmt_ ? std::size_t(sqlite3_column_bytes(stmt_, column)) : 0;
}

std::vector<std::uint8_t> SqliteStatement::Blob(int column) const {
  auto* p = static_cast<const std::uint8_t*>(BlobData(column));
  std::size_t n = BlobSize(column);
  return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

std::string SqliteStatement::Text(int column) const {
  if (!stmt_) return std::string();
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return p ? std::string(p, std::size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}

// ---- SqliteDb ----

bool SqliteDb::OpenRaw(const std::string& path, int flags) {
  Close();
  path_ = path;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    vlog::Write(1, u"[storvik] cannot open %S: %S", path, db_ ? sqlite3_errmsg(db_) : "out of memory");
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  return true;
}

bool SqliteDb::Configure() {
  SqliteStatement mode = Prepare("PRAGMA journal_mode=WAL");
  if (!mode.Step() || mode.Text(0) != "wal") return false;
  return Exec("PRAGMA synchronous=FULL");
}

bool SqliteDb::OpenWritable(const std::string& path) {
  constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  keptAside_.clear();
  if (!OpenRaw(path, flags)) return false;
  std::string report;
  int code = SQLITE_OK;
  if (!HasDatabaseHeader(path)) {
    // SQLite would take a short foreign file beside a WAL for an empty database and
    // overwrite it; it is damage like any other.
    code = SQLITE_NOTADB;
    report = "no database header";
  } else {
    if (Configure()) {
      code = RunCheck(false, report);
    } else {
      // A refused WAL mode answers without an error code; it is no damage either.
      code = sqlite3_errcode(db_) & 0xFF;
      if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) code = SQLITE_ERROR;
    }
    if (code != SQLITE_OK) report = LastError();
  }
  if (code == SQLITE_OK && report == "ok") return true;
  if (code == SQLITE_OK || IsDamage(code)) {
    report = OneLine(report);
    vlog::Write(2, u"[storvik] database %S is damaged (%S); it is kept aside and a fresh one is created", path, report);
    Close();
    if (!MoveAside()) return false;
    if (!OpenRaw(path, flags) || !Configure()) {
      vlog::Write(1, u"[storvik] cannot create %S: %S", path, LastError());
      Close();
      return false;
    }
    return true;
  }
  vlog::Write(1, u"[storvik] cannot use %S: %S", path, LastError());
  Close();
  return false;
}

bool SqliteDb::OpenReadOnly(const std::string& path) {
  Close();
  if (!PathExists(path)) return false;
  if (!OpenRaw(path, SQLITE_OPEN_READONLY)) return false;
  // A shipped file in rollback mode: reading never writes beside it.
  if (!Exec("PRAGMA query_only=1")) {
    Close();
    return false;
  }
  return true;
}

bool SqliteDb::CreateFresh(const std::string& path) {
  Close();
  if (PathExists(path)) {
    vlog::Write(1, u"[storvik] %S exists already", path);
    return false;
  }
  if (!OpenRaw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return false;
  // A build product: written whole, then renamed into place by its maker.
  return Exec("PRAGMA journal_mode=DELETE") && Exec("PRAGMA synchronous=OFF");
}

void SqliteDb::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteDb::MoveAside() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u%02u%02u-%02u%02u%02u", unsigned(st.wYear), unsigned(st.wMonth),
                unsigned(st.wDay), unsigned(st.wHour), unsigned(st.wMinute), unsigned(st.wSecond));
  std::string aside = path_ + ".damaged-" + stamp;
  for (int n = 2; PathExists(aside); ++n) aside = path_ + ".damaged-" + stamp + "-" + std::to_string(n);
  // The journal files go with the file they belong to: a stale WAL left beside a
  // fresh database could be replayed into it.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::string from = path_ + suffix;
    if (!PathExists(from)) continue;
    if (std::rename(from.c_str(), (aside + suffix).c_str()) != 0) {
      vlog::Write(1, u"[storvik] cannot move %S aside to %S", from, aside + suffix);
      return false;
    }
  }
  vlog::Write(2, u"[storvik] damaged database kept as %S", aside);
  keptAside_ = aside;
  return true;
}

bool SqliteDb::Exec(const char* sql) {
  if (!db_) return false;
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    sqlite3_free(err);
    return false;
  }
  return true;
}

SqliteStatement SqliteDb::Prepare(const char* sql) { return SqliteStatement(db_, sql); }

bool SqliteDb::TableExists(const char* name) {
  SqliteStatement q = Prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
  q.BindText(1, name);
  return q.Step();
}

int SqliteDb::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }

std::string SqliteDb::LastError() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

int SqliteDb::RunCheck(bool full, std::string& report) {
  report.clear();
  SqliteStatement q = Prepare(full ? "PRAGMA integrity_check" : "PRAGMA quick_check");
  while (q.Step()) {
    if (!report.empty()) report += "; ";
    report += q.Text(0);
  }
  return q.Done() ? SQLITE_OK : (db_ ? (sqlite3_errcode(db_) & 0xFF) : SQLITE_MISUSE);
}

std::string SqliteDb::Check(bool full) {
  std::string report;
  return RunCheck(full, report) == SQLITE_OK ? report : LastError();
}

SqliteDb::Transaction::Transaction(SqliteDb& db) : db_(db) { begun_ = db_.Exec("BEGIN IMMEDIATE"); }

SqliteDb::Transaction::~Transaction() {
  if (begun_ && !done_) db_.Exec("ROLLBACK");
}

bool SqliteDb::Transaction::Commit() {
  if (!begun_ || done_) return false;
  done_ = true;
  if (db_.Exec("COMMIT")) return true;
  db_.Exec("ROLLBACK");
  return false;
}
