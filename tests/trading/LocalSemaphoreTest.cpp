/*
 * Exercises a counting semaphore alone and across two threads: a release adds its amount, a
 * successful lock takes one, and a wait without limit ends when another thread releases.
 */
#include <gtest/gtest.h>

#include <thread>

#include "trading/LocalSemaphore.h"

namespace {

TEST(LocalSemaphore, CountsReleasesAndRefusesBadOnes) {
  CLocalSemaphore sem;
  EXPECT_FALSE(sem.Unlock(0));
  EXPECT_FALSE(sem.Unlock(-1));
  EXPECT_FALSE(sem.Lock(0));
  EXPECT_TRUE(sem.Unlock(3));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(sem.Lock(0));
  EXPECT_FALSE(sem.Lock(0));
  // The three locks emptied the count, so the whole maximum still fits here.
  EXPECT_TRUE(sem.Unlock(2147483647));
  EXPECT_FALSE(sem.Unlock(1));  // beyond the maximum
}

TEST(LocalSemaphore, InfiniteWaitEndsWithARelease) {
  CLocalSemaphore sem;
  std::thread waiter([&] { EXPECT_TRUE(sem.Lock(INFINITE)); });
  EXPECT_TRUE(sem.Unlock(1));
  waiter.join();
  EXPECT_FALSE(sem.Lock(0));
}

}  // namespace
