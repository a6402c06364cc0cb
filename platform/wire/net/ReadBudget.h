// ReadBudget: one budget of memory for the frames that the connections of a server have begun to
// receive but not yet received whole. A listener hands it to every connection it accepts; each
// connection reports what its partial frame holds as bytes arrive, and when the sum goes past the
// budget the connection holding the most is closed. Thread-safe: the connections of several I/O
// threads share one.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace wire {

class FramedConnection;

class ReadBudget {
 public:
  explicit ReadBudget(std::size_t bytes) : budget_(bytes) {}

  // `conn` holds `held` bytes of partial frames now (0: none). Returns the connection to close when
  // the sum is past the budget (the one holding the most, maybe `conn` itself), else null.
  std::shared_ptr<FramedConnection> Update(const std::shared_ptr<FramedConnection>& conn, std::size_t held);
  // `conn` is gone or closed: it holds nothing any more.
  void Remove(const FramedConnection* conn);

  std::size_t Budget() const { return budget_; }
  std::size_t Held() const;
  // The most the connections held together at any time.
  std::size_t Peak() const;

 private:
  struct Entry {
    std::weak_ptr<FramedConnection> conn;
    std::size_t held = 0;
  };
  const std::size_t budget_;
  mutable std::mutex mutex_;
  std::map<const FramedConnection*, Entry> entries_;
  std::size_t held_ = 0;
  std::size_t peak_ = 0;
};

}  // namespace wire
