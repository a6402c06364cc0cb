// CZiXuan: the watch lists of the hub (named blocks of codes, kept per user). The hub loads
// them at every login and saves them at the end of every session.
#pragma once

#include <vector>

#include "core/DataBase.h"
#include "core/MyCriticalSection.h"
#include "platform/win/String.h"

// A named block of codes, owned by the store.
struct WatchBlock;

// So far the store holds no block: every look-up answers "no such block" and nothing can be
// added. Tests derive a store with blocks of their own.
class CZiXuan : public CDataBase {
 public:
  // The start-up step of every login.
  bool Load() override { return true; }
  // Writes the blocks and frees them at the end of a session.
  void Save() override {}

  // The store lock (re-entrant); hold it while a found block is read.
  CMyCriticalSection& GetLock() const { return lock_; }
  // The block of that name (the custom block also under its localised name); null when none.
  virtual WatchBlock* FindBlock(const CString& name) { return nullptr; }
  // The block's number of codes; 0 when there is no such block.
  virtual int GetCodeCount(const CString& name) { return 0; }
  // The code at the 0-based index; 0 past the end or when there is no such block.
  virtual int GetCodeAt(const CString& name, int index) { return 0; }
  // The code after (before) `code` in the named block, wrapping around; the block's first code
  // when `code` is not in it; `code` itself for an unknown or empty block. Takes the store lock.
  int NextCode(const CString& name, int code);
  int PrevCode(const CString& name, int code);
  // 0 added, -3 a block of that name exists, -4 six blocks exist (and no room here).
  virtual int AddBlock(const CString& name) { return -4; }
  // Drops every block (the login starts from an empty set before the custom block is added).
  virtual void RemoveAllBlocks() {}
  // 0, or -2 when there is no such block.
  virtual int ClearCodes(const CString& name) { return -2; }
  // 0 all taken, -1 stopped at 50 codes, -2 no such block.
  virtual int SetCodes(const CString& name, const std::vector<int>& codes) { return -2; }

 private:
  mutable CMyCriticalSection lock_;
};
