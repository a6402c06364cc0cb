// CallbackGate: lets a connection's events through only while they belong to its current
// generation, and lets the owner wait for an event in progress. Every Connect and Close starts a new
// generation, so once either returns no event of what came before is delivered.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace wire {

class CallbackGate {
 public:
  using Generation = std::uint64_t;

  Generation Current() const {
    std::lock_guard<std::mutex> lock(m_);
    return gen_;
  }

  // Starts a new generation and returns it. With `wait`, returns only once no event is in
  // progress; the delivering thread itself must pass false (it would wait for itself).
  Generation Advance(bool wait) {
    std::unique_lock<std::mutex> lock(m_);
    ++gen_;
    if (wait) idle_.wait(lock, [this] { return running_ == 0; });
    return gen_;
  }

  // Runs `event` when `gen` is still the current generation. No lock is held while it runs.
  template <class F>
  bool Run(Generation gen, F&& event) {
    {
      std::lock_guard<std::mutex> lock(m_);
      if (gen != gen_) return false;
      ++running_;
    }
    struct Done {
      CallbackGate* gate;
      ~Done() {
        {
          std::lock_guard<std::mutex> lock(gate->m_);
          --gate->running_;
        }
        gate->idle_.notify_all();
      }
    } done{this};
    event();
    return true;
  }

 private:
  mutable std::mutex m_;
  std::condition_variable idle_;
  Generation gen_ = 1;
  int running_ = 0;
};

}  // namespace wire
