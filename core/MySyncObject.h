// CMySyncObject: the base of the program's lock classes (the critical section that
// guards every shared store, and the trading store's semaphore).
#pragma once

#include "platform/win/WinTypes.h"

class CMySyncObject {
 public:
  virtual ~CMySyncObject() = default;
  // True when the lock was taken within `timeoutMs` (INFINITE waits forever).
  virtual bool Lock(DWORD timeoutMs = INFINITE) = 0;
  virtual bool Unlock(int count) = 0;

 protected:
  CMySyncObject() = default;
  CMySyncObject(const CMySyncObject&) = delete;
  CMySyncObject& operator=(const CMySyncObject&) = delete;
};
