// CZiXuan: the watch lists of the hub (named blocks of codes, kept per user). The hub loads
// them at every login and saves them at the end of every session.
#pragma once

#include <vector>

#include "core/DataBase.h"
#include "core/MyCriticalSection.h"
#include "platform/win/String.h"

// A named block of codes, owned by the store.
struct WatchBlock {
  CString name;
  std::vector<int> codes;
};

// The blocks live in memory for the session: nothing is written or read back yet (WriteBlob
// answers false). Tests derive a store of their own where they need one.
class CZiXuan : public CDataBase {
 public:
  static constexpr int kMaxBlocks = 6;
  static constexpr int kMaxCodes = 50;

  // The start-up step of every login.
  bool Load() override { return true; }
  // The end of a session: the blocks go.
  void Save() override { RemoveAllBlocks(); }

  // The store lock (re-entrant); hold it while a found block is read.
  CMyCriticalSection& GetLock() const { return lock_; }
  // The block of that name (the custom block also under its localised name); null when none.
  virtual WatchBlock* FindBlock(const CString& name);
  // The block's number of codes; 0 when there is no such block.
  virtual int GetCodeCount(const CString& name);
  // The code at the 0-based index; 0 past the end or when there is no such block.
  virtual int GetCodeAt(const CString& name, int index);
  // The code after (before) `code` in the named block, wrapping around; the block's first code
  // when `code` is not in it; `code` itself for an unknown or empty block. Takes the store lock.
  int NextCode(const CString& name, int code);
  int PrevCode(const CString& name, int code);
  // 0 added (notifies 15), -3 a block of that name exists, -4 six blocks exist.
  virtual int AddBlock(const CString& name);
  // Drops every block (the login starts from an empty set before the custom block is added).
  virtual void RemoveAllBlocks();
  // 0 (notifies 13), or -2 when there is no such block.
  virtual int ClearCodes(const CString& name);
  // 0 all taken, -1 stopped at 50 codes, -2 no such block; notifies 13.
  virtual int SetCodes(const CString& name, const std::vector<int>& codes);
  // Appends the code (notifies 13): 0 added or already there, -1 the block is full (50 codes,
  // the held-products block has no limit), -2 no such block.
  virtual int AddCode(const CString& name, int codeId);
  // Removes every occurrence (notifies 13): 0, -2 no such block, -6 the held-products block.
  virtual int RemoveCode(const CString& name, int codeId);
  // Moves the code to the 0-based position among the others (past the end: last); notifies 14.
  virtual int MoveCode(const CString& name, int codeId, int index);
  // Appends the block's codes in order to `out` (not emptied first): 0, or -2 no such block.
  virtual int GetCodes(const CString& name, std::vector<int>* out);
  // How many of the block's codes the trading store reports tradable; 0 without the block.
  virtual int CountTradableCodes(const CString& name);
  // Writes the user's watch-list blob; false when nothing was written (not built yet).
  virtual bool WriteBlob() { return false; }

 private:
  mutable CMyCriticalSection lock_;
  std::vector<WatchBlock> blocks_;
};
