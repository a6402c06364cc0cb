// BlobDatabase: the blob tables of one store database, a user's or the shipped default:
// configuration blobs by type, named layout blobs and each type's ordered layout list.
// Used by CStorvik and by the default-database builder.
#pragma once

#include <string>

#include "platform/storvik/SqliteDb.h"
#include "platform/storvik/StorvikTypes.h"

// The two-call protocol over one found blob of `n` bytes: a null `buf` only reports the
// size; a buffer of at least `size` bytes receives the blob; a smaller buffer receives
// nothing, the call fails and `size` tells what is needed.
BOOL CopyBlobOut(const void* data, std::size_t n, void* buf, int& size);

// A text as exact UTF-16LE bytes: names are compared by these, never folded or converted.
std::string WideKey(const CString& text);
CString WideFromKey(const void* data, std::size_t size);

class BlobDatabase {
 public:
  // A user database: writable, damaged files kept aside, schema created when missing.
  // `created` tells whether the database was new (had no tables).
  bool OpenWritable(const std::string& path, bool* created = nullptr);
  // Where the last OpenWritable put a damaged file aside; empty when it found none.
  const std::string& KeptAside() const { return db_.KeptAside(); }
  // The shipped default database, read-only.
  bool OpenReadOnly(const std::string& path);
  // A new file with the schema, for the builder.
  bool CreateFresh(const std::string& path);
  void Close() { db_.Close(); }
  bool IsOpen() const { return db_.IsOpen(); }
  SqliteDb& Db() { return db_; }

  // Loads follow CopyBlobOut; a missing blob gives FALSE and size 0.
  BOOL LoadConfig(int type, void* buf, int& size);
  BOOL SaveConfig(int type, const void* data, int size);
  BOOL LoadLayout(int type, const CString& name, void* buf, int& size);
  // Stores the blob; the list entry of that name keeps its place and takes the two
  // ints, or a new entry is appended. One transaction.
  BOOL SaveLayout(int type, const CString& name, int order, int selected, const void* data, int size);
  // Removes the blob and every list entry of that name; a missing name is no error.
  BOOL DeleteLayout(int type, const CString& name);
  BOOL LoadList(int type, LayoutInfoList& out);
  // Replaces the type's list, order and ints; blobs stay as they are.
  BOOL SaveList(int type, const LayoutInfoList& list);

 private:
  bool EnsureSchema(bool* created);
  BOOL Fail(const char16_t* what, int type);

  SqliteDb db_;
};
