// PumpUntil and StartWorker: for tests with real worker threads that post and send to the UI
// thread, which serves its messages (as a modal loop would) until a condition holds.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "platform/win/MessageQueue.h"
#include "platform/win/WinThread.h"
#include "support/WaitBudget.h"

// True when `done` came true within `timeoutMs` of real time (a budget: see WaitBudget.h).
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  auto end = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::milliseconds(timeoutMs));
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    PumpMessages();
    // Sends, posts and ending workers wake this wait; the cap covers conditions nobody signals.
    CMessageQueue::Instance().WaitForWork(5);
  }
  return true;
}

// Starts `body` on a counted worker; false when no thread could be started.
inline bool StartWorker(std::function<void()> body) { return vthread::StartWorker(std::move(body)); }
