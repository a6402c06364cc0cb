// Waiter: lets a test wait, with a deadline, for state that another thread (a library's I/O thread)
// changes. Change the state inside Update; wait with WaitUntil.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/WaitBudget.h"

class Waiter {
 public:
  template <class F>
  void Update(F&& change) {
    {
      std::lock_guard<std::mutex> lock(m_);
      change();
    }
    cv_.notify_all();
  }

  // True once `holds` is true; false when the deadline (a budget: see WaitBudget.h) passed first.
  template <class P>
  bool WaitUntil(P&& holds, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, testwait::Budget(deadline), holds);
  }
  // The deadline is a quiet one: it is stretched here, never twice.
  template <class P>
  bool WaitUntil(P&& holds, testwait::Stretched deadline) = delete;

  // Reads state under the lock.
  template <class F>
  auto Read(F&& read) {
    std::lock_guard<std::mutex> lock(m_);
    return read();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
};
