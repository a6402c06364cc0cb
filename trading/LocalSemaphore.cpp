/*
 * A counting semaphore within the process: Lock waits for a positive count and takes one, Unlock
 * gives some back.
 */
#include "trading/LocalSemaphore.h"

#include <chrono>

namespace {
constexpr long long kMaximumCount = 2147483647;
}

bool CLocalSemaphore::Lock(DWORD timeoutMs) {
  std::unique_lock lock(mutex_);
  auto ready = [this] { return count_ > 0; };
  if (timeoutMs == INFINITE) {
    available_.wait(lock, ready);
  } else if (!available_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  --count_;
  return true;
}

bool CLocalSemaphore::Unlock(int count) {
  if (count < 1) return false;
  {
    std::lock_guard lock(mutex_);
    if (count_ + count > kMaximumCount) return false;
    count_ += count;
  }
  // Wakes every waiter, since count may admit several; those finding zero wait on.
  available_.notify_all();
  return true;
}
