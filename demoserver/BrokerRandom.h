// BrokerRandom: the broker's one seeded generator. Each purpose (login tokens, the market side's
// random walk, ...) draws from its own stream derived from the seed and the purpose's name, so one
// purpose drawing more never shifts another's numbers: the same seed gives the same run.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>

namespace demo {

class BrokerRandom {
 public:
  explicit BrokerRandom(std::uint64_t seed) : seed_(seed) {}
  std::uint64_t Seed() const { return seed_; }
  // A generator for `purpose`, the same for the same seed and purpose.
  std::mt19937_64 Stream(std::string_view purpose) const {
    std::uint64_t h = 1469598103934665603ull ^ seed_;
    for (char c : purpose) h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    return std::mt19937_64(h);
  }

 private:
  std::uint64_t seed_;
};

}  // namespace demo
