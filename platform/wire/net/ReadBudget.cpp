/*
 * Keeps the sum of all partial-frame bytes in step with the per-connection entries under one
 * mutex, and picks the connection to give up when a report takes the sum past the budget. Closing
 * it is left to the caller.
 */
#include "platform/wire/net/ReadBudget.h"

#include <algorithm>

namespace wire {

std::shared_ptr<FramedConnection> ReadBudget::Update(const std::shared_ptr<FramedConnection>& conn, std::size_t held) {
  std::lock_guard<std::mutex> lock(mutex_);
  Entry& e = entries_[conn.get()];
  // The new figure replaces the old one: with 100 held in all, 30 of them here, a report of 50
  // gives 120.
  held_ = held_ - e.held + held;
  e.held = held;
  if (!held) {
    entries_.erase(conn.get());
    return nullptr;
  }
  e.conn = conn;
  // Taken before the budget check, so the peak can exceed the budget.
  peak_ = std::max(peak_, held_);
  if (held_ <= budget_) return nullptr;
  // The largest partial frame goes; its bytes leave the sum now, so one burst closes one connection.
  auto largest = std::max_element(entries_.begin(), entries_.end(),
                                  [](const auto& a, const auto& b) { return a.second.held < b.second.held; });
  // Null if that connection is already destroyed; its bytes leave the sum all the same.
  std::shared_ptr<FramedConnection> victim = largest->second.conn.lock();
  held_ -= largest->second.held;
  entries_.erase(largest);
  return victim;
}

void ReadBudget::Remove(const FramedConnection* conn) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = entries_.find(conn);
  if (it == entries_.end()) return;
  held_ -= it->second.held;
  entries_.erase(it);
}

std::size_t ReadBudget::Held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

std::size_t ReadBudget::Peak() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return peak_;
}

}  // namespace wire
