// IBrokerClock: the one clock of the demo broker (seconds since 1970, UTC). The process reads the
// program clock; tests drive a ManualClock and step over trading-day boundaries at will.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win/Clock.h"

namespace demo {

class IBrokerClock {
 public:
  virtual ~IBrokerClock() = default;
  // Seconds since 1970, UTC. Any thread.
  virtual std::int64_t Now() const = 0;
};

// The program clock (which a test may have switched to its settable mode).
class ProgramClock : public IBrokerClock {
 public:
  std::int64_t Now() const override { return vclock::NowUtcMs() / 1000; }
};

// A clock that moves only when told to.
class ManualClock : public IBrokerClock {
 public:
  explicit ManualClock(std::int64_t start = 0) : now_(start) {}
  std::int64_t Now() const override { return now_.load(); }
  void Set(std::int64_t t) { now_ = t; }
  void Advance(std::int64_t seconds) { now_ += seconds; }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace demo
