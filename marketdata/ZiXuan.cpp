/*
 * Keeps the watch-list blocks in memory behind one re-entrant lock and turns them into the stored
 * blob. Lookups for reading and editing codes go through FindBlock, so the custom block's other
 * names reach it too, while HasBlock and DeleteBlock take a name literally. An edit changes the
 * list under the lock and posts its notice after the lock is released. A session runs Load, then
 * MarkStoredListsRead once the stored lists are in, then Save, which writes through WriteBlob and
 * empties the store.
 */
#include "marketdata/ZiXuan.h"

#include <algorithm>
#include <set>

#include "core/ClientConfig.h"
#include "core/DataChangeKind.h"
#include "core/MarketData.h"
#include "core/ScopedLock.h"
#include "core/StoredBlobs.h"
#include "marketdata/Data.h"
#include "marketdata/MarketHelpers.h"
#include "platform/storvik/StorvikTypes.h"
#include "platform/win/ByteWriter.h"

namespace {

bool IsDefaultBlock(const CString& name) { return name == kCustomBlockName || name == kHeldBlockName; }

}  // namespace

bool CZiXuan::Load() {
  // AddBlock takes the lock itself and posts its notice unlocked, so both calls come before the
  // guard below. A block that is already there only yields a status, which is ignored here.
  AddBlock(kCustomBlockName);
  AddBlock(kHeldBlockName);
  // The quote board names the watch-list tab from the client configuration; outside simplified
  // Chinese that name need not be the localised one, and the tab must still reach the custom block.
  const CString tabName = CClientConfig::GetInstance()->GetBlockNameById(kWatchTabId);
  CScopedLock guard(lock_);
  saved_ = false;
  watchTabName_ = tabName;
  return true;
}

void CZiXuan::Save() {
  {
    // The flag is tested and set in one locked step, so of two callers only one goes on to write.
    // The lock is dropped again before WriteBlob, which takes the write lock first and the store
    // lock second; holding the store lock here would reverse that order and could deadlock.
    CScopedLock guard(lock_);
    if (saved_) return;
    saved_ = true;
  }
  WriteBlob();
  ClearAll();
}

bool CZiXuan::WriteBlob() {
  // Taken before the blocks are read, not just around the disk write: a second writer takes its
  // copy only after the first has finished, so an older copy cannot land on top of a newer one.
  std::lock_guard<std::mutex> writing(writeLock_);
  ByteWriter w;
  {
    CScopedLock guard(lock_);
    // Blocks put in before the user's own lists arrive (the login's empty custom block, the quote
    // board's defaults for it) must not replace those lists in the store.
    if (!storedListsRead_) return false;
    // The count goes ahead of the records, so it must leave out the same block the loop skips.
    // With the custom block, the held-products block and one user block, n is 3 - 1 = 2 and two
    // records follow.
    const int n = int(blocks_.size()) - (HasBlock(kHeldBlockName) ? 1 : 0);
    if (n < 1) return false;
    w.I32(n);
    for (const WatchBlock& block : blocks_) {
      if (block.name == kHeldBlockName) continue;
      // A record is the fixed-width name, the number of codes, then the codes as 32-bit values. A
      // reader must take them in exactly this order.
      w.FixedWide(block.name, kBlobNameChars);
      w.I32(std::int32_t(block.codes.size()));
      for (int code : block.codes) w.U32(std::uint32_t(code));
    }
  }
  // The store is written outside the store lock: readers never wait on the disk.
  return SaveUserConfigBlob(DB_CONFIG_WATCH_LIST, w.Data());
}

WatchBlock* CZiXuan::FindExact(const CString& name) {
  for (WatchBlock& block : blocks_)
    if (block.name == name) return &block;
  return nullptr;
}

WatchBlock* CZiXuan::FindBlock(const CString& name) {
  CScopedLock guard(lock_);
  // The emptiness test keeps an unset tab name from turning an empty `name` into the custom block.
  // The lock is taken again here even when the caller holds it, which works only because it is
  // re-entrant.
  const bool custom = IsCustomBlockAlias(name) || (!watchTabName_.IsEmpty() && name == watchTabName_);
  return FindExact(custom ? CString(kCustomBlockName) : name);
}

bool CZiXuan::HasBlock(const CString& name) {
  CScopedLock guard(lock_);
  return FindExact(name) != nullptr;
}

int CZiXuan::AddBlock(const CString& name) {
  {
    // The limit is tested under the lock: two threads cannot make a seventh block.
    CScopedLock guard(lock_);
    if (int(blocks_.size()) >= kMaxBlocks) return kWatchTooManyBlocks;
    // Looked up with aliases, so while the custom block exists no second block can be added under
    // one of its other names.
    if (FindBlock(name)) return kWatchBlockExists;
    blocks_.push_back({name, {}});
  }
  NotifyAll(kKindWatchBlocksChanged, 0);
  return kWatchDone;
}

int CZiXuan::DeleteBlock(const CString& name) {
  if (IsDefaultBlock(name)) return kWatchFixedBlock;
  {
    CScopedLock guard(lock_);
    // The match is on the literal name, so an alias of the custom block gives kWatchNoBlock
    // instead of deleting it. An iterator is needed for the erase, hence no call to FindExact.
    auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const WatchBlock& b) { return b.name == name; });
    if (it == blocks_.end()) return kWatchNoBlock;
    blocks_.erase(it);
  }
  NotifyAll(kKindWatchBlocksChanged, 0);
  return kWatchDone;
}

int CZiXuan::RenameBlock(const CString& oldName, const CString& newName) {
  {
    CScopedLock guard(lock_);
    if (IsDefaultBlock(oldName)) return kWatchFixedBlock;
    WatchBlock* block = FindBlock(oldName);
    if (!block) return kWatchNoBlock;
    // The custom block's localised name finds it too, and it keeps its name under either.
    if (IsDefaultBlock(block->name)) return kWatchFixedBlock;
    // A block's own current name counts as taken too, so renaming a block to the name it has
    // returns kWatchBlockExists.
    if (FindExact(newName)) return kWatchBlockExists;
    block->name = newName;
  }
  NotifyAll(kKindWatchBlocksChanged, 0);
  return kWatchDone;
}

void CZiXuan::GetBlockNames(std::vector<CString>* out) {
  if (!out) return;
  CScopedLock guard(lock_);
  for (const WatchBlock& block : blocks_) out->push_back(block.name);
}

void CZiXuan::MarkStoredListsRead() {
  CScopedLock guard(lock_);
  storedListsRead_ = true;
}

void CZiXuan::ClearAll() {
  CScopedLock guard(lock_);
  blocks_.clear();
  storedListsRead_ = false;
}

int CZiXuan::AddCode(const CString& name, int codeId) {
  // Code 0 is never appended here, because GetCodeAt returns 0 to say there is no code.
  if (codeId == 0) return kWatchDone;
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return kWatchNoBlock;
    if (block->name != kHeldBlockName && int(block->codes.size()) >= kMaxCodes) return kWatchBlockFull;
    if (std::find(block->codes.begin(), block->codes.end(), codeId) != block->codes.end()) return kWatchDone;
    block->codes.push_back(codeId);
  }
  NotifyAll(kKindWatchCodesChanged, 0);
  return kWatchDone;
}

bool CZiXuan::HasCode(const CString& name, int codeId) {
  CScopedLock guard(lock_);
  const WatchBlock* block = FindBlock(name);
  return block && std::find(block->codes.begin(), block->codes.end(), codeId) != block->codes.end();
}

int CZiXuan::RemoveCode(const CString& name, int codeId) {
  if (name == kHeldBlockName) return kWatchHeldBlock;
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return kWatchNoBlock;
    // SetCodes can store duplicates, so all equal entries go, not just the first.
    std::erase(block->codes, codeId);
  }
  NotifyAll(kKindWatchCodesChanged, 0);
  return kWatchDone;
}

int CZiXuan::SetCodes(const CString& name, const std::vector<int>& codes) {
  int result = kWatchDone;
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return kWatchNoBlock;
    block->codes = codes;
    // The stored block's name is tested, not the argument. Given 53 codes, an ordinary block keeps
    // the first 50 and the call returns kWatchBlockFull, yet the notice is still posted because
    // the content has changed.
    if (block->name != kHeldBlockName && block->codes.size() > std::size_t(kMaxCodes)) {
      block->codes.resize(std::size_t(kMaxCodes));
      result = kWatchBlockFull;
    }
  }
  NotifyAll(kKindWatchCodesChanged, 0);
  return result;
}

int CZiXuan::ClearCodes(const CString& name) {
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return kWatchNoBlock;
    block->codes.clear();
  }
  NotifyAll(kKindWatchCodesChanged, 0);
  return kWatchDone;
}

int CZiXuan::GetCodes(const CString& name, std::vector<int>* out) {
  CScopedLock guard(lock_);
  const WatchBlock* block = FindBlock(name);
  if (!block) return kWatchNoBlock;
  if (out) out->insert(out->end(), block->codes.begin(), block->codes.end());
  return kWatchDone;
}

int CZiXuan::GetCodeCount(const CString& name) {
  CScopedLock guard(lock_);
  const WatchBlock* block = FindBlock(name);
  return block ? int(block->codes.size()) : 0;
}

int CZiXuan::GetCodeAt(const CString& name, int index) {
  CScopedLock guard(lock_);
  const WatchBlock* block = FindBlock(name);
  if (!block || index < 0 || index >= int(block->codes.size())) return 0;
  return block->codes[std::size_t(index)];
}

int CZiXuan::CountTradableCodes(const CString& name) {
  // The trading store is asked outside the store lock: the two locks are never nested.
  std::vector<int> codes;
  // The status can be ignored: for a missing block the vector stays empty and the count is 0.
  GetCodes(name, &codes);
  return int(std::count_if(codes.begin(), codes.end(), [](int code) { return IsCodeTradable(code); }));
}

int CZiXuan::Step(const CString& name, int code, int direction) {
  CScopedLock guard(lock_);
  const WatchBlock* block = FindBlock(name);
  if (!block || block->codes.empty()) return code;
  const std::vector<int>& codes = block->codes;
  auto it = std::find(codes.begin(), codes.end(), code);
  if (it == codes.end()) return codes.front();
  const int count = int(codes.size());
  // Adding count keeps the left operand of % from going negative. With three codes, back from the
  // first is (0 - 1 + 3) % 3 = 2, the last; forward from the last is (2 + 1 + 3) % 3 = 0, the
  // first.
  return codes[std::size_t((int(it - codes.begin()) + direction + count) % count)];
}

int CZiXuan::NextCode(const CString& name, int code) { return Step(name, code, 1); }
int CZiXuan::PrevCode(const CString& name, int code) { return Step(name, code, -1); }

int CZiXuan::MoveCode(const CString& name, int codeId, int index) {
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return kWatchDone;
    auto it = std::find(block->codes.begin(), block->codes.end(), codeId);
    if (it == block->codes.end()) return kWatchDone;
    block->codes.erase(it);
    // The range is taken after the erase, so `index` counts among the remaining codes. Moving A to
    // 2 in A B C D leaves B C D and gives B C A D; an index of 9 is cut to 3 and puts A last.
    const int at = std::clamp(index, 0, int(block->codes.size()));
    block->codes.insert(block->codes.begin() + at, codeId);
  }
  NotifyAll(kKindWatchCodeMoved, 0);
  return kWatchDone;
}

void CZiXuan::PurgeUnknownCodes() {
  // A set, so a code held by several blocks is looked up once.
  std::set<int> codes;
  {
    CScopedLock guard(lock_);
    for (const WatchBlock& block : blocks_) codes.insert(block.codes.begin(), block.codes.end());
  }
  // The dictionary is asked outside the store lock: the two locks are never nested.
  CDict* dict = CData::GetInstance()->GetDict();
  std::set<int> unknown;
  for (int code : codes) {
    CodeDictItem item;
    if (!dict || !dict->GetOneDict(code, &item)) unknown.insert(code);
  }
  if (unknown.empty()) return;
  // The blocks may have changed while the lock was free, so they are walked afresh. A code added
  // meanwhile stays unless it is among those found unknown.
  CScopedLock guard(lock_);
  for (WatchBlock& block : blocks_) std::erase_if(block.codes, [&](int code) { return unknown.count(code) != 0; });
}

void GetBlockProducts(const CString& block, std::vector<CodeDictItem>* out) {
  CData* hub = CData::GetInstance();
  CZiXuan* store = hub->GetZiXuan();
  CDict* dict = hub->GetDict();
  if (!store || !dict || !out) return;
  std::vector<int> codes;
  // GetCodes copies the codes and releases the store lock on return, so the dictionary calls below
  // run without it.
  store->GetCodes(block, &codes);
  for (int code : codes) {
    CodeDictItem item;
    if (dict->GetOneDict(code, &item)) out->push_back(item);
  }
}
