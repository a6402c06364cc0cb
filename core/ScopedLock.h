// CScopedLock: the stack holder through which all code takes a CMySyncObject;
// it unlocks only what it locked, also when the scope is left by an exception.
#pragma once

#include "core/MySyncObject.h"

class CScopedLock {
 public:
  explicit CScopedLock(CMySyncObject* lock) : lock_(lock) { locked_ = lock_ && lock_->Lock(INFINITE); }
  explicit CScopedLock(CMySyncObject& lock) : CScopedLock(&lock) {}
  ~CScopedLock() {
    if (active_ && locked_) lock_->Unlock(0);
  }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;
  bool IsLocked() const { return locked_; }

 private:
  bool active_ = true;
  bool locked_ = false;
  CMySyncObject* lock_;
};
