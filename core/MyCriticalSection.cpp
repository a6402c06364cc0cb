/*
 * Forwards to a std::recursive_mutex, so Lock waits without limit.
 */
#include "core/MyCriticalSection.h"

bool CMyCriticalSection::Lock(DWORD) {
  mutex_.lock();
  return true;
}

bool CMyCriticalSection::Unlock(int) {
  mutex_.unlock();
  return true;
}
