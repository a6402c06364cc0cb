// RandomWalk: the demo broker's prices, one seeded path per catalogue product from about three
// years before the broker started to wherever its clock gets. The market server builds every quote,
// bar, tick and uptrend point from it and the trade server fills at it, so all of them agree.
//
// The path is a pure function of the seed, the start time and the time asked for, never of the
// order of requests:
// - a daily anchor walk: the opening price of each trading day (the start day opens at the
//   product's near price), one step per day drawn from (seed, product, day);
// - inside a trading day, one bar per open minute: a bridge from the day's anchor to the next
//   day's, drawn from (seed, product, day), with each minute's high and low around it;
// - inside a minute, 12-24 ticks at whole seconds, drawn from (seed, product, minute), the first at
//   the minute's open, the last at its close, touching its high and low; each tick has its volume
//   (1-5 lots) and its spread (within the product's band).
// Minutes that started before the broker are listed as one tick each (their close); from the
// broker's start minute on, every tick is listed and pushed. Prices are kept in points
// (10^-digits). Not thread-safe: the broker's lock guards it.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demoserver/Catalogue.h"
#include "demoserver/PriceSource.h"

namespace demo {

// One minute of a product's path; the bar is stamped start + 60.
struct MinuteBar {
  std::int64_t start = 0;  // the minute's first second
  std::int64_t open = 0, high = 0, low = 0, close = 0;  // points
  std::int64_t volume = 0;   // lots
  double amount = 0;         // volume times the bar's mean price
  int ticks = 0;             // ticks in the minute
  int closeSecond = 0;       // second of the minute of its last tick
  std::int64_t closeVolume = 0;
  int closeSpread = 0;
};

struct WalkTick {
  std::int64_t time = 0;
  std::int64_t price = 0;  // the last price, points
  std::int64_t volume = 0;  // lots
  int spread = 0;           // ask - bid, points
  std::int64_t Bid() const { return price - spread / 2; }
  std::int64_t Ask() const { return Bid() + spread; }
};

// A trading day's figures up to a moment (points).
struct DayFigures {
  bool traded = false;  // false: no tick yet; the rest is 0
  std::int64_t open = 0, high = 0, low = 0, close = 0;
  std::int64_t volume = 0;
  double amount = 0;
};

class RandomWalk : public IPriceSource {
 public:
  static constexpr int kHistoryDays = 1100;  // trading days of history before the start day

  // `walkKey` is the seed's stream for the walk (BrokerRandom::Stream); `start` the broker's start.
  RandomWalk(std::uint64_t walkKey, std::int64_t start, bool weekendClosed);

  // IPriceSource: the bid and ask of the newest tick at the time the walk was moved to.
  bool GetQuote(const std::string& source, BrokerQuote* out) const override;
  void AdvanceTo(std::int64_t now) override;

  std::int64_t Start() const { return start_; }
  std::int64_t Now() const { return now_; }
  // The oldest trading day (TradingDayKey) with history.
  std::int64_t FirstDay() const { return firstDay_; }

  // Whether the product trades in the minute that holds `t` (its weekly trade times).
  bool IsOpenMinute(const CatalogueProduct& p, std::int64_t t) const;
  // The bars of trading day `day` that have a tick at or before `until`, oldest first; the last
  // one is cut at `until` when its minute is not over.
  std::vector<MinuteBar> Minutes(const CatalogueProduct& p, std::int64_t day, std::int64_t until) const;
  // The figures of trading day `day` up to `until`.
  DayFigures Day(const CatalogueProduct& p, std::int64_t day, std::int64_t until) const;
  // The close of the last earlier trading day that traded (within two weeks); else the day's
  // opening anchor.
  std::int64_t PreviousClose(const CatalogueProduct& p, std::int64_t day) const;
  // Every tick of one minute of the path, in time order.
  std::vector<WalkTick> MinuteTicks(const CatalogueProduct& p, const MinuteBar& bar) const;
  // The listed ticks of trading day `day` up to `until`: how many there are, and those numbered
  // `from` to `to` (the first tick of the day is number 1).
  int DayTickCount(const CatalogueProduct& p, std::int64_t day, std::int64_t until) const;
  std::vector<WalkTick> DayTicks(const CatalogueProduct& p, std::int64_t day, std::int64_t until, int from,
                                 int to) const;
  // The newest listed tick at or before `until`; false before the history.
  bool LastTick(const CatalogueProduct& p, std::int64_t until, WalkTick* out) const;

 private:
  using Path = std::vector<MinuteBar>;
  struct PathKey {
    int product;
    std::int64_t day;
    auto operator<=>(const PathKey&) const = default;
  };

  double Anchor(const CatalogueProduct& p, std::int64_t day) const;
  // The whole day's bars (cached, the most recent days kept).
  std::shared_ptr<const Path> DayPath(const CatalogueProduct& p, std::int64_t day) const;
  Path MakePath(const CatalogueProduct& p, std::int64_t day) const;
  DayFigures WholeDay(const CatalogueProduct& p, std::int64_t day) const;
  // A bar's listed tick at its close: the whole minute's volume before the start minute.
  WalkTick CloseTick(const MinuteBar& bar) const;
  // Walks the listed ticks of a day up to `until`, calling `take` for those numbered from..to.
  int ListTicks(const CatalogueProduct& p, std::int64_t day, std::int64_t until, int from, int to,
                std::vector<WalkTick>* take) const;

  const std::uint64_t key_;
  const std::int64_t start_;
  const std::int64_t liveFrom_;  // the broker's start minute
  const std::int64_t startDay_;
  const std::int64_t firstDay_;
  std::int64_t now_;
  std::vector<std::vector<bool>> open_;  // per product: 7 x 1440 minutes of the UTC week

  mutable std::vector<std::vector<double>> anchors_;  // per product, from firstDay_ on
  mutable std::map<PathKey, std::shared_ptr<const Path>> paths_;
  mutable std::list<PathKey> pathUse_;  // most recently used first
  mutable std::map<PathKey, DayFigures> wholeDays_;
};

}  // namespace demo
