// CLocalSemaphore: a counting semaphore (initial count 0, at most 2147483647) behind the lock
// interface, counting the answers in the trading store's command queue. Stands in for the
// program's CMySemaphore until that exists; SemaphoreQueue is its only user.
#pragma once

#include <condition_variable>
#include <mutex>

#include "core/MySyncObject.h"

class CLocalSemaphore : public CMySyncObject {
 public:
  CLocalSemaphore() = default;
  ~CLocalSemaphore() override = default;
  // Takes one unit; true when one was available within `timeoutMs` (INFINITE waits forever).
  bool Lock(DWORD timeoutMs = INFINITE) override;
  // Releases `count` units: false, and nothing changed, for a count below 1 or one that would
  // pass the maximum.
  bool Unlock(int count) override;

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  long long count_ = 0;
};
