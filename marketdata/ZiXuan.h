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
  // 0 added, -3 a block of that name exists, -4 six blocks exist (and no room here).
  virtual int AddBlock(const CString& name) { return -4; }
  // Drops every block (the login starts from an empty set before the custom block is added).
  virtual void RemoveAllBlocks() {}
  // 0, or -2 when there is no such block.
  virtual int ClearCodes(const CString& name) { return -2; }
  // 0 all taken, -1 stopped at 50 codes, -2 no such block.
  virtual int SetCodes(const CString& name, const std::vector<int>& codes) { return -2; }
  // Appends the code (notifies 13): 0 added or already there, -1 the block is full (50 codes,
  // the held-products block has no limit), -2 no such block.
  virtual int AddCode(const CString& name, int codeId) { return -2; }
  // Removes every occurrence (notifies 13): 0, -2 no such block, -6 the held-products block.
  virtual int RemoveCode(const CString& name, int codeId) { return -2; }
  // Moves the code to the 0-based position among the others (past the end: last); notifies 14.
  virtual int MoveCode(const CString& name, int codeId, int index) { return 0; }
  // Appends the block's codes in order to `out` (not emptied first): 0, or -2 no such block.
  virtual int GetCodes(const CString& name, std::vector<int>* out) { return -2; }
  // How many of the block's codes the trading store reports tradable; 0 without the block.
  virtual int CountTradableCodes(const CString& name) { return 0; }
  // Writes the user's watch-list blob; false when nothing was written.
  virtual bool WriteBlob() { return false; }

 private:
  mutable CMyCriticalSection lock_;
};
