#include "platform/win/GlobalMemory.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Blocks of more than this are refused rather than attempted (a clipboard text never comes near).
constexpr std::size_t kMaxBlock = std::size_t(1) << 30;

struct Block {
  std::unique_ptr<unsigned char[]> bytes;  // never null: a zero-sized block has an address too
  std::size_t size = 0;
  int locks = 0;
};

struct Blocks {
  std::mutex lock;
  std::unordered_map<HGLOBAL, std::unique_ptr<Block>> live;
  std::uintptr_t next = 0x1000;
};

// Never destroyed: blocks may be freed by objects that outlive static destruction.
Blocks& Table() {
  static auto* blocks = new Blocks;
  return *blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
  if (bytes > kMaxBlock) return nullptr;
  auto block = std::make_unique<Block>();
  block->bytes = std::make_unique<unsigned char[]>(bytes == 0 ? 1 : bytes);  // zeroed
  block->size = bytes;
  Blocks& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  HGLOBAL handle = reinterpret_cast<HGLOBAL>(t.next);
  t.next += 0x10;
  t.live.emplace(handle, std::move(block));
  return handle;
}

void* GlobalLock(HGLOBAL block) {
  Blocks& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.live.find(block);
  if (it == t.live.end()) return nullptr;
  ++it->second->locks;
  return it->second->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL block) {
  Blocks& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.live.find(block);
  if (it == t.live.end() || it->second->locks == 0) return FALSE;
  return --it->second->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL block) {
  Blocks& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.live.find(block);
  return it == t.live.end() ? 0 : it->second->size;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  Blocks& t = Table();
  std::unique_ptr<Block> freed;
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.live.find(block);
  if (it == t.live.end()) return block;
  freed = std::move(it->second);
  t.live.erase(it);
  return nullptr;
}
