/*
 * Holds removed records in one locked list, each with the second from which it may be freed.
 * DeferFree appends at the back and PurgeDeferredFrees takes the due ones from the front. Nothing
 * is freed by time alone: a purge has to be called.
 */
#include "trading/DeferredFree.h"

#include <cstdint>
#include <list>

#include "core/MyCriticalSection.h"
#include "core/ScopedLock.h"
#include "platform/win/Clock.h"

namespace {

constexpr std::int64_t kDelaySeconds = 5;

struct Entry {
  std::int32_t due;  // seconds since 1970, kept in 32 bits
  DeferredPointer record;
};

// The list and its lock are taken alone: nothing else is locked or called while they are held.
struct DeferredList {
  CMyCriticalSection lock;
  std::list<Entry> entries;

  ~DeferredList() {
    for (Entry& e : entries) e.record.destroy(e.record.ptr);
  }
};

DeferredList& List() {
  static DeferredList list;
  return list;
}

std::int32_t Now32(std::int64_t addSeconds) {
  return static_cast<std::int32_t>(_time64(nullptr) + addSeconds);
}

}  // namespace

void DeferFree(DeferredPointer p) {
  if (!p.ptr || !p.destroy) return;
  DeferFree(std::vector<DeferredPointer>{p});
}

// The whole batch shares one due time: queued at second 1000, it is freed by a purge at second
// 1005, not at 1004.
void DeferFree(const std::vector<DeferredPointer>& batch) {
  std::int32_t due = Now32(kDelaySeconds);
  DeferredList& list = List();
  CScopedLock lock(list.lock);
  for (const DeferredPointer& p : batch) {
    if (p.ptr && p.destroy) list.entries.push_back(Entry{due, p});
  }
}

void PurgeDeferredFrees() {
  std::int32_t now = Now32(0);
  std::list<Entry> due;
  {
    DeferredList& list = List();
    CScopedLock lock(list.lock);
    auto end = list.entries.begin();
    while (end != list.entries.end() && end->due <= now) ++end;
    // Splicing moves the due entries out without copying, so the deleters run after the lock is
    // released.
    due.splice(due.end(), list.entries, list.entries.begin(), end);
  }
  for (Entry& e : due) e.record.destroy(e.record.ptr);
}

std::size_t DeferredFreeCount() {
  DeferredList& list = List();
  CScopedLock lock(list.lock);
  return list.entries.size();
}
