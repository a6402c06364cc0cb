#include "demoserver/LogQueue.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

namespace demo {

namespace {
// How long a stopping queue still tries to write what it holds.
constexpr auto kDrainTime = std::chrono::milliseconds(200);
// A pipe takes a write of at most this many bytes whole once it reports room.
constexpr std::size_t kChunk = 4096;
}  // namespace

LogQueue::LogQueue(int fd, std::size_t maxBytes) : fd_(fd), maxBytes_(maxBytes), writer_([this] { Run(); }) {}

LogQueue::~LogQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
}

bool LogQueue::Push(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || bytes_ + line.size() + 1 > maxBytes_) {
      ++dropped_;
      ++droppedUnsaid_;
      return false;
    }
    lines_.push_back(line + "\n");
    bytes_ += lines_.back().size();
  }
  wake_.notify_one();
  return true;
}

std::uint64_t LogQueue::Dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

void LogQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  std::chrono::steady_clock::time_point giveUp{};
  for (;;) {
    wake_.wait(lock, [this] { return !lines_.empty() || droppedUnsaid_ || stopping_; });
    if (stopping_ && giveUp == std::chrono::steady_clock::time_point{})
      giveUp = std::chrono::steady_clock::now() + kDrainTime;
    if (lines_.empty() && !droppedUnsaid_) return;  // stopping with nothing left
    std::string batch;
    while (!lines_.empty() && batch.size() < 64 * 1024) {
      batch += lines_.front();
      bytes_ -= lines_.front().size();
      lines_.pop_front();
    }
    // The count of dropped lines follows the lines that were kept before them.
    if (droppedUnsaid_ && lines_.empty()) {
      batch += "Demo server: " + std::to_string(droppedUnsaid_) + " log lines dropped (the log is not read fast enough)\n";
      droppedUnsaid_ = 0;
    }
    lock.unlock();
    const bool written = WriteAll(batch);
    lock.lock();
    if (!written) return;
    if (stopping_ && std::chrono::steady_clock::now() >= giveUp) return;
  }
}

bool LogQueue::WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return false;  // nobody reads: what is left is given up
      continue;
    }
    if (p.revents & (POLLERR | POLLNVAL)) return false;
    const ssize_t n = ::write(fd_, bytes.data() + done, std::min(kChunk, bytes.size() - done));
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

}  // namespace demo
