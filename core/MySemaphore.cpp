/*
 * A counter under a mutex, with a condition variable on which takers sleep until the counter is
 * above zero.
 */
#include "core/MySemaphore.h"

#include <chrono>

bool CMySemaphore::Lock(DWORD timeoutMs) {
  std::unique_lock lock(mutex_);
  auto taken = [this] { return count_ > 0; };
  if (timeoutMs == INFINITE) available_.wait(lock, taken);
  else if (!available_.wait_for(lock, std::chrono::milliseconds(timeoutMs), taken)) return false;
  --count_;
  return true;
}

bool CMySemaphore::Unlock(int count) {
  if (count < 1) return false;
  {
    std::lock_guard lock(mutex_);
    // The sum is 64-bit and cannot wrap: 2147483647 held plus 1 compares as 2147483648 and is
    // refused.
    if (count_ + count > kMaximum) return false;
    count_ += count;
  }
  if (count == 1) available_.notify_one();
  else available_.notify_all();
  return true;
}
