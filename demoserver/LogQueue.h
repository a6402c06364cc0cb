// LogQueue: the demo broker's log writer. A line is queued without waiting for any I/O (a bounded
// queue: when it is full the line is dropped and counted, and the count is written as soon as
// there is room again); a thread of its own writes the lines to a descriptor. A log that nobody
// reads (a full pipe) therefore never stalls a server. vrm2-demo-server routes its log here.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace demo {

class LogQueue {
 public:
  // Writes to `fd` (not owned; it stays open while the queue lives), holding at most `maxBytes`
  // of lines not yet written.
  LogQueue(int fd, std::size_t maxBytes);
  // Writes what it can of the queue within a short time (a descriptor nobody reads is given up)
  // and stops the writer.
  ~LogQueue();
  LogQueue(const LogQueue&) = delete;
  LogQueue& operator=(const LogQueue&) = delete;

  // Queues one line (a line end is added). Never blocks on the descriptor; false when the line
  // was dropped because the queue is full.
  bool Push(const std::string& line);
  // Lines dropped so far.
  std::uint64_t Dropped() const;

 private:
  void Run();
  // Writes `bytes` whole, waiting for the descriptor in slices so a stop is seen; false when
  // stopped (or the descriptor failed) before the end.
  bool WriteAll(const std::string& bytes);

  const int fd_;
  const std::size_t maxBytes_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> lines_;
  std::size_t bytes_ = 0;
  std::uint64_t dropped_ = 0;         // in total
  std::uint64_t droppedUnsaid_ = 0;   // not yet reported in the log
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace demo
