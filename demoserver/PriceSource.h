// IPriceSource: where the broker takes the bid and ask it fills at. Tests and, for now, the process
// use FixedPriceSource; the market side replaces it with its seeded random walk, which also feeds
// the quote servers, so the terminal sees exactly the prices the broker fills at.
#pragma once

#include <cstdint>
#include <string>

namespace demo {

struct BrokerQuote {
  double bid = 0;  // sells and buy-position closes fill here
  double ask = 0;  // buys and sell-position closes fill here
};

class IPriceSource {
 public:
  virtual ~IPriceSource() = default;
  // The current quote of the product whose market-data code text (symbol Source) is `source`.
  // False when the source has none; the broker then neither fills nor triggers that product.
  // Called under the broker's lock; must not call back into the broker.
  virtual bool GetQuote(const std::string& source, BrokerQuote* out) const = 0;
  // Moves the prices on to `now` (seconds since 1970); the broker calls it on every tick, before it
  // checks pending orders and stops. Never moves backwards in time.
  virtual void AdvanceTo(std::int64_t now) = 0;
};

}  // namespace demo
