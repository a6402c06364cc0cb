// Deferred freeing: records removed from the trading store stay allocated for at least five
// seconds, until a later product clear purges them, so a reader that took one just before its
// removal can finish. Process-wide; any thread. Whatever is still queued is freed at exit.
#pragma once

#include <cstddef>
#include <vector>

// One queued record with the deleter of its own type.
struct DeferredPointer {
  void* ptr = nullptr;
  void (*destroy)(void*) = nullptr;
};

template <class T>
DeferredPointer MakeDeferred(T* p) {
  return DeferredPointer{p, [](void* q) { delete static_cast<T*>(q); }};
}

// Queues the record to be freed by the first purge five seconds or more from now. Null is
// ignored.
void DeferFree(DeferredPointer p);
// The same for several records, in order.
void DeferFree(const std::vector<DeferredPointer>& batch);
template <class T>
void DeferFree(T* p) {
  if (p) DeferFree(MakeDeferred(p));
}

// Frees every queued record that is due, oldest first, stopping at the first that is not.
void PurgeDeferredFrees();
// The number of records waiting.
std::size_t DeferredFreeCount();
