// CMySemaphore: the counting semaphore of the trading store's command queue; producers
// release one unit per queued command and the dispatcher thread takes them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "core/MySyncObject.h"

class CMySemaphore : public CMySyncObject {
 public:
  static constexpr std::int64_t kMaximum = 2147483647;
  CMySemaphore() = default;
  // True when a unit was taken within `timeoutMs` (0: only a look, INFINITE: no limit).
  bool Lock(DWORD timeoutMs = INFINITE) override;
  // Releases `count` units; false, changing nothing, for a count below 1 or one that would
  // take the semaphore past its maximum.
  bool Unlock(int count) override;

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  std::int64_t count_ = 0;
};
