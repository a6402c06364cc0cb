// SqliteDb: one SQLite connection with prepared statements and transactions, as the
// store's databases use it. Used by BlobDatabase, TradeInfoCache and the default builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }

  // Makes the statement ready to run again with new parameters.
  SqliteStatement& Reset();
  // Parameters count from 1, as in SQL.
  SqliteStatement& Bind(int index, std::int64_t value);
  // A zero-length blob is stored as an empty blob, never as NULL.
  SqliteStatement& BindBlob(int index, const void* data, std::size_t size);
  SqliteStatement& BindText(int index, const std::string& utf8);

  // One step: true while a row is there. Done() tells a clean end from an error.
  bool Step();
  bool Done() const { return done_; }
  // Runs to the end; true without error.
  bool Run();

  std::int64_t Int(int column) const;
  const void* BlobData(int column) const;
  std::size_t BlobSize(int column) const;
  std::vector<std::uint8_t> Blob(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool done_ = false;
  bool bindOk_ = true;
};

class SqliteDb {
 public:
  SqliteDb() = default;
  ~SqliteDb() { Close(); }
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Opens the file for reading and writing, creating it when missing, in WAL mode with
  // full syncing and a busy time-out; then runs the quick check. A file that SQLite
  // cannot open or that fails the check is renamed aside (kept, never deleted) and a
  // fresh database is created in its place.
  bool OpenWritable(const std::string& path);
  // Opens an existing file read-only; never creates, changes or moves it.
  bool OpenReadOnly(const std::string& path);
  // Creates a fresh single-file database (no WAL, no syncing) for a build step that
  // renames it into place when whole; the file must not exist.
  bool CreateFresh(const std::string& path);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  const std::string& Path() const { return path_; }
  // Where the last OpenWritable put a damaged file aside; empty when it found none.
  const std::string& KeptAside() const { return keptAside_; }

  bool Exec(const char* sql);
  SqliteStatement Prepare(const char* sql);
  bool TableExists(const char* name);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int Changes() const;
  // The message of the last failure of this connection.
  std::string LastError() const;

  // "ok" when the file passes the check, else SQLite's report (or the error).
  std::string Check(bool full);

  // BEGIN IMMEDIATE ... COMMIT; a scope that ends without Commit rolls back.
  class Transaction {
   public:
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    bool Begun() const { return begun_; }
    bool Commit();

   private:
    SqliteDb& db_;
    bool begun_ = false;
    bool done_ = false;
  };

 private:
  bool OpenRaw(const std::string& path, int flags);
  bool Configure();
  // SQLite's primary result code: SQLITE_OK (0) when the check ran, its rows in `report`.
  int RunCheck(bool full, std::string& report);
  bool MoveAside();

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string keptAside_;
};
