// SemaphoreQueue: the FIFO through which the session library's threads hand decoded answers to
// the user-interface thread. Owned by the trading store, which takes its store lock around it.
#pragma once

#include <cstddef>
#include <deque>

#include "core/MyCriticalSection.h"
#include "platform/netmoor/AckCmdBase.h"
#include "trading/LocalSemaphore.h"

class SemaphoreQueue {
 public:
  SemaphoreQueue() = default;
  SemaphoreQueue(const SemaphoreQueue&) = delete;
  SemaphoreQueue& operator=(const SemaphoreQueue&) = delete;
  // Frees the answers still queued.
  ~SemaphoreQueue();

  // Appends the answer at the back and counts it. The answer stays queued even when the count
  // cannot be raised.
  void Push(vrm2::CAckCmdBase* cmd);
  // The front answer, or null when the queue is empty. Never waits: the deque decides emptiness
  // and the count is only taken without waiting.
  vrm2::CAckCmdBase* Pop();
  // Empties the queue and its count; the caller owns the answers returned.
  std::deque<vrm2::CAckCmdBase*> TakeAll();
  std::size_t Size() const;

 private:
  friend struct TradeDataTestAccess;

  mutable CMyCriticalSection lock_;  // guards the deque
  CLocalSemaphore semaphore_;        // counts the queued answers
  std::deque<vrm2::CAckCmdBase*> deque_;
};
