#include "marketdata/ZiXuan.h"

#include <algorithm>

#include "core/MarketData.h"
#include "core/ScopedLock.h"
#include "marketdata/MarketHelpers.h"

namespace {

constexpr char16_t kHeldBlock[] = u"持有品种";

// One step through the block: +1 forward, -1 backward.
int Step(CZiXuan& store, const CString& name, int code, int direction) {
  const int count = store.GetCodeCount(name);
  if (count <= 0) return code;
  for (int i = 0; i < count; ++i)
    if (store.GetCodeAt(name, i) == code) return store.GetCodeAt(name, (i + direction + count) % count);
  return store.GetCodeAt(name, 0);
}

}  // namespace

int CZiXuan::NextCode(const CString& name, int code) {
  CScopedLock guard(lock_);
  return Step(*this, name, code, 1);
}

int CZiXuan::PrevCode(const CString& name, int code) {
  CScopedLock guard(lock_);
  return Step(*this, name, code, -1);
}

WatchBlock* CZiXuan::FindBlock(const CString& name) {
  CScopedLock guard(lock_);
  const CString wanted = IsCustomBlockAlias(name) ? CString(kCustomBlockName) : name;
  for (WatchBlock& block : blocks_)
    if (block.name == wanted) return &block;
  return nullptr;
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

int CZiXuan::AddBlock(const CString& name) {
  {
    CScopedLock guard(lock_);
    if (int(blocks_.size()) >= kMaxBlocks) return -4;
    if (FindBlock(name)) return -3;
    blocks_.push_back({name, {}});
  }
  NotifyAll(15, 0);
  return 0;
}

void CZiXuan::RemoveAllBlocks() {
  CScopedLock guard(lock_);
  blocks_.clear();
}

int CZiXuan::ClearCodes(const CString& name) {
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return -2;
    block->codes.clear();
  }
  NotifyAll(13, 0);
  return 0;
}

int CZiXuan::SetCodes(const CString& name, const std::vector<int>& codes) {
  int result = 0;
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return -2;
    block->codes.clear();
    const bool limited = block->name != kHeldBlock;
    for (int code : codes) {
      if (limited && int(block->codes.size()) >= kMaxCodes) {
        result = -1;
        break;
      }
      block->codes.push_back(code);
    }
  }
  NotifyAll(13, 0);
  return result;
}

int CZiXuan::AddCode(const CString& name, int codeId) {
  if (codeId == 0) return 0;
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return -2;
    if (block->name != kHeldBlock && int(block->codes.size()) >= kMaxCodes) return -1;
    if (std::find(block->codes.begin(), block->codes.end(), codeId) != block->codes.end()) return 0;
    block->codes.push_back(codeId);
  }
  NotifyAll(13, 0);
  return 0;
}

int CZiXuan::RemoveCode(const CString& name, int codeId) {
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return -2;
    if (block->name == kHeldBlock) return -6;
    block->codes.erase(std::remove(block->codes.begin(), block->codes.end(), codeId), block->codes.end());
  }
  NotifyAll(13, 0);
  return 0;
}

int CZiXuan::MoveCode(const CString& name, int codeId, int index) {
  {
    CScopedLock guard(lock_);
    WatchBlock* block = FindBlock(name);
    if (!block) return 0;
    auto it = std::find(block->codes.begin(), block->codes.end(), codeId);
    if (it == block->codes.end()) return 0;
    block->codes.erase(it);
    const int at = std::clamp(index, 0, int(block->codes.size()));
    block->codes.insert(block->codes.begin() + at, codeId);
  }
  NotifyAll(14, 0);
  return 0;
}

int CZiXuan::GetCodes(const CString& name, std::vector<int>* out) {
  CScopedLock guard(lock_);
  const WatchBlock* block = FindBlock(name);
  if (!block) return -2;
  if (out) out->insert(out->end(), block->codes.begin(), block->codes.end());
  return 0;
}

int CZiXuan::CountTradableCodes(const CString& name) {
  CScopedLock guard(lock_);
  const WatchBlock* block = FindBlock(name);
  if (!block) return 0;
  return int(std::count_if(block->codes.begin(), block->codes.end(), [](int code) { return IsCodeTradable(code); }));
}
