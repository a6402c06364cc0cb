// FixedPriceSource: prices that stay where they are put. Starts every catalogue product at its
// near price with its spread; tests move a product with SetQuote and then let the broker tick.
#pragma once

#include <map>
#include <mutex>

#include "demoserver/PriceSource.h"

namespace demo {

class FixedPriceSource : public IPriceSource {
 public:
  // Every catalogue product at bid = near price, ask = bid + spread.
  FixedPriceSource();

  bool GetQuote(const std::string& source, BrokerQuote* out) const override;
  void AdvanceTo(std::int64_t) override {}

  // Any thread. The next broker tick fills and triggers at the new prices.
  void SetQuote(const std::string& source, double bid, double ask);
  // Moves the bid, keeping the product's spread.
  void SetBid(const std::string& source, double bid);
  // The product has no quote from now on.
  void Remove(const std::string& source);

 private:
  mutable std::mutex m_;
  std::map<std::string, BrokerQuote> quotes_;
};

}  // namespace demo
