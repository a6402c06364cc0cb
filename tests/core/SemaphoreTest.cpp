#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/MySemaphore.h"

namespace {

TEST(Semaphore, ReleasesAndTakesUnits) {
  CMySemaphore sem;
  EXPECT_FALSE(sem.Unlock(0));
  EXPECT_FALSE(sem.Unlock(-1));
  EXPECT_FALSE(sem.Lock(0));  // the refused releases added nothing
  EXPECT_TRUE(sem.Unlock(3));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sem.Lock(0)) << i;
  EXPECT_FALSE(sem.Lock(0));
  EXPECT_FALSE(sem.Lock(10));  // a timed wait that runs out
}

TEST(Semaphore, AnInfiniteLockReturnsAfterAReleaseOnAnotherThread) {
  CMySemaphore sem;
  CMySyncObject& lock = sem;  // the command queue holds it as its base
  std::atomic<bool> taken{false};
  std::thread waiter([&] { taken = lock.Lock(INFINITE); });
  EXPECT_TRUE(lock.Unlock(1));
  waiter.join();
  EXPECT_TRUE(taken);
  EXPECT_FALSE(sem.Lock(0));
}

TEST(Semaphore, AReleaseBeyondTheMaximumFailsAndChangesNothing) {
  CMySemaphore sem;
  EXPECT_TRUE(sem.Unlock(2147483647));
  EXPECT_FALSE(sem.Unlock(1));
  EXPECT_TRUE(sem.Lock(0));
  EXPECT_TRUE(sem.Unlock(1));  // back at the maximum
  EXPECT_FALSE(sem.Unlock(2147483647));
}

}  // namespace
