// CZiXuan: the user's watch lists, named and ordered blocks of product codes, kept per user as one
// stored blob. The quote board, the main view, the K-line view, the mini window and the block
// editor edit and read it; the hub loads it at every login and saves it at the end of a session.
#pragma once

#include <list>
#include <mutex>
#include <vector>

#include "core/DataBase.h"
#include "core/MarketData.h"
#include "core/MyCriticalSection.h"
#include "platform/win/String.h"

// The status values of the watch-list operations.
enum WatchListStatus : int {
  kWatchDone = 0,
  kWatchBlockFull = -1,      // the block holds 50 codes already
  kWatchNoBlock = -2,        // no block of that name
  kWatchBlockExists = -3,    // a block of that name exists
  kWatchTooManyBlocks = -4,  // six blocks exist already
  kWatchFixedBlock = -5,     // the custom and held-products blocks keep their names and stay
  kWatchHeldBlock = -6,      // codes are never removed from the held-products block
};

// A named block of codes, owned by the store; read it only while holding the store lock.
struct WatchBlock {
  CString name;
  std::vector<int> codes;  // in display order
};

class CZiXuan : public CDataBase {
 public:
  static constexpr int kMaxBlocks = 6;
  static constexpr int kMaxCodes = 50;      // per block, except the held-products block
  static constexpr int kBlobNameChars = 25;  // the stored name field; longer names are cut there

  // Every operation below takes the store lock for its whole run and posts its change kind
  // (13 codes, 14 a code moved, 15 blocks) to the registered windows after releasing it.

  // The start-up step of every login: ensures the custom and held-products blocks and allows
  // the next Save to write. Always true.
  bool Load() override;
  // The end of a session: writes the blob and frees every block, once until the next Load.
  void Save() override;
  // Writes the blocks (all but the held-products one) as the user's watch-list blob. False, and
  // the stored blob stays as it was, when there is no block to write, the user's stored lists
  // have not been read into the store since the last ClearAll, or the store refused it.
  bool WriteBlob();
  // The user's stored lists are in the store (the loader read them, or there were none): from
  // now on WriteBlob may replace them. ClearAll forgets it.
  void MarkStoredListsRead();

  // The store lock (re-entrant); hold it while a found block is read.
  CMyCriticalSection& GetLock() const { return lock_; }

  // 0 added (notifies 15), -3 a block of that name exists, -4 six blocks exist.
  int AddBlock(const CString& name);
  // 0 removed (notifies 15), -2 no block of exactly that name, -5 one of the two default blocks.
  int DeleteBlock(const CString& name);
  // 0 renamed (notifies 15), -2 no such block, -3 a block has exactly the new name, -5 the old
  // name is (or stands for) one of the two default blocks.
  int RenameBlock(const CString& oldName, const CString& newName);
  // Whether a block has exactly this name (the custom block's localised name does not count).
  bool HasBlock(const CString& name);
  // The block of that name (the custom block also under its localised name and under the name of
  // the quote board's watch-list tab as configured at the last Load); null when none.
  WatchBlock* FindBlock(const CString& name);
  // Appends every block name in block order; `out` is not emptied first.
  void GetBlockNames(std::vector<CString>* out);
  // Frees every block and forgets that the stored lists were read; posts nothing.
  void ClearAll();

  // Appends the code (notifies 13): 0 added, also for code 0 or a code already there (both
  // change nothing and post nothing); -1 the block is full; -2 no such block.
  int AddCode(const CString& name, int codeId);
  bool HasCode(const CString& name, int codeId);
  // Removes every occurrence (notifies 13, also when there was none): 0, -2 no such block, -6
  // the held-products block.
  int RemoveCode(const CString& name, int codeId);
  // Replaces the block's codes in order, duplicates kept (notifies 13): 0 all taken, -1 stopped
  // at 50 codes (the held-products block takes any number), -2 no such block.
  int SetCodes(const CString& name, const std::vector<int>& codes);
  // Empties the block (notifies 13): 0, or -2 when there is no such block.
  int ClearCodes(const CString& name);
  // Appends the block's codes in order; `out` is not emptied first. 0, or -2 no such block.
  int GetCodes(const CString& name, std::vector<int>* out);
  // The block's number of codes; 0 when there is no such block.
  int GetCodeCount(const CString& name);
  // The code at the 0-based index; 0 past the end or when there is no such block.
  int GetCodeAt(const CString& name, int index);
  // How many of the block's codes the trading store reports tradable; 0 without the block.
  int CountTradableCodes(const CString& name);
  // The code after (before) `code` in the named block, wrapping around; the block's first code
  // when `code` is not in it; `code` itself for an unknown or empty block.
  int NextCode(const CString& name, int code);
  int PrevCode(const CString& name, int code);
  // Moves the code to the 0-based position among the block's other codes (at or past their end:
  // last) and notifies 14; a code not in the block or a missing block changes nothing. Always 0.
  int MoveCode(const CString& name, int codeId, int index);
  // Removes from every block the codes the code dictionary does not know; posts nothing.
  void PurgeUnknownCodes();

 private:
  // One step through the block: +1 forward, -1 backward.
  int Step(const CString& name, int code, int direction);
  // The block of exactly this name, or null; the caller holds the lock.
  WatchBlock* FindExact(const CString& name);

  mutable CMyCriticalSection lock_;
  std::list<WatchBlock> blocks_;  // in creation order; a found block stays where it is
  bool saved_ = false;            // Save has written since the last Load
  bool storedListsRead_ = false;  // the user's stored lists are in the store
  CString watchTabName_;          // the configured name of the watch-list tab
  static constexpr int kWatchTabId = 255;  // the block id of the watch-list tab
  std::mutex writeLock_;          // one blob write at a time, so the newest blocks land last
};

// Appends the block's codes, in block order, as the code dictionary's entries; codes the
// dictionary does not know are left out, a missing block appends nothing, and `out` is not
// emptied first.
void GetBlockProducts(const CString& block, std::vector<CodeDictItem>* out);
