/*
 * Checks the lock class and its scope guard together: the guard locks in its constructor and
 * unlocks on leaving the scope, also by exception, but not after a refused lock. A counting fake
 * shows the guard's calls. The real critical section is tried from a second thread, because its
 * holder could retake it anyway.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/MyCriticalSection.h"
#include "core/ScopedLock.h"

namespace {

// The answer is settable, so a refused lock can be played on one thread.
struct FakeLock : CMySyncObject {
  bool answer = true;
  int locks = 0, unlocks = 0;
  bool Lock(DWORD) override {
    ++locks;
    return answer;
  }
  bool Unlock(int) override {
    ++unlocks;
    return true;
  }
};

TEST(Locks, CriticalSectionMayBeTakenAgainByItsHolder) {
  CMyCriticalSection cs;
  EXPECT_TRUE(cs.Lock(0));
  EXPECT_TRUE(cs.Lock(INFINITE));  // would hang here if the lock were not recursive
  EXPECT_TRUE(cs.Unlock(0));
  EXPECT_TRUE(cs.Unlock(0));
  // Released as often as taken: another thread gets it.
  std::thread([&] {
    CScopedLock guard(cs);
  }).join();
}

TEST(Locks, ScopedLockUnlocksOnlyWhatItLocked) {
  FakeLock refused;
  refused.answer = false;
  { CScopedLock guard(refused); }
  EXPECT_EQ(refused.locks, 1);
  EXPECT_EQ(refused.unlocks, 0);

  FakeLock taken;
  { CScopedLock guard(&taken); }
  EXPECT_EQ(taken.unlocks, 1);

  // A null pointer is accepted: the guard then reports that it holds nothing.
  CScopedLock none(static_cast<CMySyncObject*>(nullptr));
  EXPECT_FALSE(none.IsLocked());
}

TEST(Locks, LeavingByExceptionReleases) {
  FakeLock lock;
  try {
    CScopedLock guard(lock);
    throw std::runtime_error("leave");
  } catch (const std::exception&) {
  }
  EXPECT_EQ(lock.unlocks, 1);

  CMyCriticalSection cs;
  try {
    CScopedLock guard(cs);
    throw 1;
  } catch (int) {
  }
  // Another thread can take it now.
  std::thread([&] {
    CScopedLock guard(cs);
  }).join();
}

TEST(Locks, GuardsAStoreAcrossThreads) {
  CMyCriticalSection cs;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        CScopedLock guard(cs);
        // A plain increment loses counts if two threads overlap, so the exact total 4 * 10000
        // proves exclusion.
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 40000);
}

}  // namespace
