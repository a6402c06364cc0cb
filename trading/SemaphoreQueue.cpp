#include "trading/SemaphoreQueue.h"

#include "core/ScopedLock.h"

SemaphoreQueue::~SemaphoreQueue() {
  for (vrm2::CAckCmdBase* cmd : TakeAll()) delete cmd;
}

void SemaphoreQueue::Push(vrm2::CAckCmdBase* cmd) {
  CScopedLock lock(lock_);
  deque_.push_back(cmd);
  semaphore_.Unlock(1);
}

vrm2::CAckCmdBase* SemaphoreQueue::Pop() {
  CScopedLock lock(lock_);
  if (deque_.empty()) return nullptr;
  // The count may have fallen behind the deque when a release failed; the answer is taken anyway.
  semaphore_.Lock(0);
  vrm2::CAckCmdBase* cmd = deque_.front();
  deque_.pop_front();
  return cmd;
}

std::deque<vrm2::CAckCmdBase*> SemaphoreQueue::TakeAll() {
  CScopedLock lock(lock_);
  while (semaphore_.Lock(0)) {
  }
  std::deque<vrm2::CAckCmdBase*> taken;
  taken.swap(deque_);
  return taken;
}

std::size_t SemaphoreQueue::Size() const {
  CScopedLock lock(lock_);
  return deque_.size();
}
