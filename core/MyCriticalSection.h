// CMyCriticalSection: the recursive lock that a shared store owns and takes,
// through CScopedLock, around every read and write.
#pragma once

#include <mutex>

#include "core/MySyncObject.h"

class CMyCriticalSection : public CMySyncObject {
 public:
  CMyCriticalSection() = default;
  ~CMyCriticalSection() override = default;
  // Ignores the time-out and returns true; the holder may take it again.
  bool Lock(DWORD timeoutMs = INFINITE) override;
  // Ignores the count and returns true; every Lock needs its Unlock.
  bool Unlock(int count = 0) override;

 private:
  std::recursive_mutex mutex_;
};
