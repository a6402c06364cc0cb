/*
 * Keeps a table of bid and ask quotes by source name, filled from the catalogue and changed only
 * by the setters, with one mutex guarding reads and writes once the object is built.
 */
#include "demoserver/FixedPriceSource.h"

#include "demoserver/Catalogue.h"

namespace demo {

FixedPriceSource::FixedPriceSource() {
  for (const CatalogueProduct& p : CatalogueProducts())
    quotes_[p.source] = {p.nearPrice, p.nearPrice + p.spreadPoints * p.Point()};
}

bool FixedPriceSource::GetQuote(const std::string& source, BrokerQuote* out) const {
  std::lock_guard<std::mutex> lock(m_);
  const auto it = quotes_.find(source);
  if (it == quotes_.end()) return false;
  *out = it->second;
  return true;
}

void FixedPriceSource::SetQuote(const std::string& source, double bid, double ask) {
  std::lock_guard<std::mutex> lock(m_);
  quotes_[source] = {bid, ask};
}

void FixedPriceSource::SetBid(const std::string& source, double bid) {
  std::lock_guard<std::mutex> lock(m_);
  BrokerQuote& q = quotes_[source];
  // The spread is taken before the bid is overwritten: 100/102 moved to a bid of 110 becomes
  // 110/112.
  const double spread = q.ask - q.bid;
  q.bid = bid;
  q.ask = bid + spread;
}

void FixedPriceSource::Remove(const std::string& source) {
  std::lock_guard<std::mutex> lock(m_);
  quotes_.erase(source);
}

}  // namespace demo
