#include "demoserver/RandomWalk.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "demoserver/TradingDay.h"

namespace demo {

namespace {

constexpr std::size_t kCachedPaths = 64;
constexpr int kTickBlocks = 12;  // a minute holds one or two ticks in each of its 5-second blocks

// The purposes of the walk's draws; each (purpose, product, day or minute) has its own numbers.
enum Purpose : std::uint64_t { kAnchorStep = 1, kDayPath = 2, kMinuteTicks = 3 };

std::uint64_t Mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A counter-based generator: the n-th number of a key costs one mix, so any day or minute of the
// path is drawn on its own, in any order.
class Draws {
 public:
  Draws(std::uint64_t walkKey, Purpose purpose, int product, std::int64_t n)
      : key_(Mix(Mix(Mix(walkKey ^ purpose) ^ std::uint64_t(product)) ^ std::uint64_t(n))) {}
  std::uint64_t Next() { return Mix(key_ + (++count_) * 0x9E3779B97F4A7C15ull); }
  int Below(int n) { return int(Next() % std::uint64_t(n)); }
  double Uniform() { return double(Next() >> 11) * 0x1.0p-53; }  // [0, 1)
  // Box-Muller: each pair of uniforms gives two normals, the second kept for the next call.
  double Normal() {
    if (spare_) {
      spare_ = false;
      return second_;
    }
    const double u1 = double((Next() >> 11) + 1) * 0x1.0p-53;  // (0, 1]
    const double angle = 6.283185307179586 * Uniform();
    const double radius = std::sqrt(-2.0 * std::log(u1));
    second_ = radius * std::sin(angle);
    spare_ = true;
    return radius * std::cos(angle);
  }

 private:
  std::uint64_t key_;
  std::uint64_t count_ = 0;
  double second_ = 0;
  bool spare_ = false;
};

// The seconds, volumes and spreads of a minute's ticks: the first draws of its generator, so that
// the day's bars (which need the volume and the close) and the ticks themselves agree. Each
// 5-second block of the minute holds one or two ticks. The draws, in order: which blocks hold two
// (a bit each); the first tick's second in each block (5 bits each, mod 5); how far the second
// tick lies after it (2 bits each); then per 8 ticks one draw of volumes and one of spreads (a
// byte each).
struct TickShape {
  static constexpr int kMax = 2 * kTickBlocks;
  int count = 0;
  std::uint8_t seconds[kMax] = {};
  std::uint8_t volumes[kMax] = {};  // lots, 1-5
  std::uint8_t spreads[kMax] = {};  // points above the narrowest spread

  static int Volume(std::uint64_t draw, int k) { return 1 + int((draw >> (8 * k)) & 0xFF) % 5; }
  static int Spread(std::uint64_t draw, int k, int band) {
    return int(((draw >> (8 * k)) & 0xFF) * std::uint64_t(band) >> 8);
  }
  static int Band(const CatalogueProduct& p) { return std::max(p.maxSpreadPoints, p.spreadPoints) - p.spreadPoints + 1; }
};

TickShape ShapeOf(Draws& d, const CatalogueProduct& p) {
  TickShape s;
  const std::uint64_t pairs = d.Next(), firsts = d.Next(), seconds = d.Next();
  for (int block = 0; block < kTickBlocks; ++block) {
    const int first = int((firsts >> (5 * block)) & 31) % 5;
    if ((pairs >> block) & 1) {
      const int second = (first + 1 + int((seconds >> (2 * block)) & 3)) % 5;
      s.seconds[s.count++] = std::uint8_t(block * 5 + std::min(first, second));
      s.seconds[s.count++] = std::uint8_t(block * 5 + std::max(first, second));
    } else {
      s.seconds[s.count++] = std::uint8_t(block * 5 + first);
    }
  }
  const int band = TickShape::Band(p);
  for (int i = 0; i < s.count; i += 8) {
    const std::uint64_t volumes = d.Next(), spreads = d.Next();
    for (int k = 0; k < 8 && i + k < s.count; ++k) {
      s.volumes[i + k] = std::uint8_t(TickShape::Volume(volumes, k));
      s.spreads[i + k] = std::uint8_t(TickShape::Spread(spreads, k, band));
    }
  }
  return s;
}

// What the day's bars need of a minute's ticks, from the same draws as ShapeOf, without the rest.
void SummarizeTicks(Draws& d, const CatalogueProduct& p, MinuteBar* bar) {
  const std::uint64_t pairs = d.Next(), firsts = d.Next(), seconds = d.Next();
  const int last = kTickBlocks - 1;
  const int first = int((firsts >> (5 * last)) & 31) % 5;
  const bool two = (pairs >> last) & 1;
  const int second = two ? (first + 1 + int((seconds >> (2 * last)) & 3)) % 5 : first;
  bar->ticks = kTickBlocks + std::popcount(pairs & ((1u << kTickBlocks) - 1));
  bar->closeSecond = last * 5 + std::max(first, second);
  bar->volume = 0;
  for (int i = 0; i < bar->ticks; i += 8) {
    const std::uint64_t volumes = d.Next(), spreads = d.Next();
    const int n = std::min(8, bar->ticks - i);
    for (int k = 0; k < n; ++k) bar->volume += TickShape::Volume(volumes, k);
    if (i + n == bar->ticks) {
      bar->closeVolume = TickShape::Volume(volumes, n - 1);
      bar->closeSpread = p.spreadPoints + TickShape::Spread(spreads, n - 1, TickShape::Band(p));
    }
  }
}

double Scale(const CatalogueProduct& p) { return std::pow(10.0, int(p.digits)); }

}  // namespace

RandomWalk::RandomWalk(std::uint64_t walkKey, std::int64_t start, bool weekendClosed)
    : key_(walkKey),
      start_(start),
      liveFrom_(FloorDiv(start, 60) * 60),
      startDay_(TradingDayKey(start)),
      firstDay_(TradingDayKey(start) - kHistoryDays),
      now_(start) {
  const std::vector<CatalogueProduct>& products = CatalogueProducts();
  for (const CatalogueProduct& p : products) {
    std::vector<bool> week(7 * 1440, false);
    for (const VRM2_TRADETIME_INFO& t : MakeTradeTimes(p, 0, weekendClosed)) {
      for (int m = t.StartTime; m <= t.EndTime && m < 1440; ++m) week[(t.DayOfWeek % 7) * 1440 + m] = true;
    }
    open_.push_back(std::move(week));
    // The anchors from the first day of history to the day after the start day.
    const std::size_t startIndex = std::size_t(startDay_ - firstDay_);
    std::vector<double> anchors(startIndex + 2);
    anchors[startIndex] = p.nearPrice;
    for (std::size_t i = startIndex; i-- > 0;) {
      const std::int64_t day = firstDay_ + std::int64_t(i) + 1;
      anchors[i] = anchors[i + 1] * std::exp(-p.dailyVolatility * Draws(key_, kAnchorStep, p.Index(), day).Normal());
    }
    anchors.back() = p.nearPrice * std::exp(p.dailyVolatility * Draws(key_, kAnchorStep, p.Index(), startDay_ + 1).Normal());
    anchors_.push_back(std::move(anchors));
  }
}

bool RandomWalk::GetQuote(const std::string& source, BrokerQuote* out) const {
  for (const CatalogueProduct& p : CatalogueProducts()) {
    if (source != p.source) continue;
    WalkTick tick;
    if (!LastTick(p, now_, &tick)) return false;
    out->bid = double(tick.Bid()) / Scale(p);
    out->ask = double(tick.Ask()) / Scale(p);
    return true;
  }
  return false;
}

void RandomWalk::AdvanceTo(std::int64_t now) { now_ = std::max(now_, now); }

bool RandomWalk::IsOpenMinute(const CatalogueProduct& p, std::int64_t t) const {
  return open_[std::size_t(p.Index())][std::size_t(UtcWeekday(t) * 1440 + UtcMinuteOfDay(t))];
}

double RandomWalk::Anchor(const CatalogueProduct& p, std::int64_t day) const {
  std::vector<double>& anchors = anchors_[std::size_t(p.Index())];
  if (day < firstDay_) day = firstDay_;
  while (std::int64_t(anchors.size()) <= day - firstDay_) {
    const std::int64_t next = firstDay_ + std::int64_t(anchors.size());
    anchors.push_back(anchors.back() * std::exp(p.dailyVolatility * Draws(key_, kAnchorStep, p.Index(), next).Normal()));
  }
  return anchors[std::size_t(day - firstDay_)];
}

RandomWalk::Path RandomWalk::MakePath(const CatalogueProduct& p, std::int64_t day) const {
  Path path;
  if (day < firstDay_) return path;
  const std::int64_t dayStart = TradingDayStart(day);
  path.reserve(kSecondsPerDay / 60);
  for (std::int64_t t = dayStart; t < dayStart + kSecondsPerDay; t += 60) {
    if (IsOpenMinute(p, t)) path.push_back(MinuteBar{t});
  }
  if (path.empty()) return path;

  // A bridge in log price from this day's anchor to the next day's: a walk of per-minute steps,
  // less the share of its end that makes it land on the next anchor.
  const double scale = Scale(p);
  const double from = Anchor(p, day);
  const double to = Anchor(p, day + 1);
  const double minuteVolatility = p.dailyVolatility / std::sqrt(1440.0);
  const std::size_t n = path.size();
  Draws draws(key_, kDayPath, p.Index(), day);
  std::vector<double> walk(n + 1, 0.0);
  for (std::size_t i = 1; i <= n; ++i) walk[i] = walk[i - 1] + minuteVolatility * draws.Normal();
  const double dayReturn = std::log(to / from);

  std::int64_t previous = std::max<std::int64_t>(1, std::llround(from * scale));
  for (std::size_t i = 0; i < n; ++i) {
    MinuteBar& bar = path[i];
    const double share = double(i + 1) / double(n);
    const double x = walk[i + 1] - share * walk[n] + share * dayReturn;
    bar.open = previous;
    bar.close = std::max<std::int64_t>(1, std::llround((i + 1 == n ? to : from * std::exp(x)) * scale));
    const double reach = 0.5 * minuteVolatility * double(bar.close);  // points
    bar.high = std::max(bar.open, bar.close) + std::llround(std::fabs(draws.Normal()) * reach);
    bar.low = std::max<std::int64_t>(1, std::min(bar.open, bar.close) - std::llround(std::fabs(draws.Normal()) * reach));
    previous = bar.close;

    Draws tickDraws(key_, kMinuteTicks, p.Index(), bar.start);
    SummarizeTicks(tickDraws, p, &bar);
    bar.amount = double(bar.volume) * double(bar.open + bar.high + bar.low + bar.close) / 4.0 / scale;
  }
  return path;
}

std::shared_ptr<const RandomWalk::Path> RandomWalk::DayPath(const CatalogueProduct& p, std::int64_t day) const {
  const PathKey key{p.Index(), day};
  const auto it = paths_.find(key);
  if (it != paths_.end()) {
    pathUse_.remove(key);
    pathUse_.push_front(key);
    return it->second;
  }
  auto path = std::make_shared<const Path>(MakePath(p, day));
  paths_[key] = path;
  pathUse_.push_front(key);
  if (pathUse_.size() > kCachedPaths) {
    paths_.erase(pathUse_.back());
    pathUse_.pop_back();
  }
  return path;
}

std::vector<WalkTick> RandomWalk::MinuteTicks(const CatalogueProduct& p, const MinuteBar& bar) const {
  Draws draws(key_, kMinuteTicks, p.Index(), bar.start);
  const TickShape shape = ShapeOf(draws, p);
  const int n = shape.count;
  // The open first, the close last, the high and the low somewhere between; the other ticks lie
  // near the line through those four, inside the bar.
  std::vector<std::int64_t> prices(std::size_t(n), 0);
  const int atHigh = 1 + draws.Below(n - 2);
  int atLow = 1 + draws.Below(n - 3);
  if (atLow >= atHigh) ++atLow;
  std::vector<std::pair<int, std::int64_t>> fixed = {
      {0, bar.open}, {atHigh, bar.high}, {atLow, bar.low}, {n - 1, bar.close}};
  std::sort(fixed.begin(), fixed.end());
  const double wobble = double(bar.high - bar.low) / 4.0;
  for (std::size_t k = 0; k + 1 < fixed.size(); ++k) {
    const auto [i0, p0] = fixed[k];
    const auto [i1, p1] = fixed[k + 1];
    prices[std::size_t(i0)] = p0;
    for (int i = i0 + 1; i < i1; ++i) {
      const double line = double(p0) + double(p1 - p0) * double(i - i0) / double(i1 - i0);
      const double price = line + (draws.Uniform() * 2.0 - 1.0) * wobble;
      prices[std::size_t(i)] = std::clamp<std::int64_t>(std::llround(price), bar.low, bar.high);
    }
  }
  prices[std::size_t(n - 1)] = bar.close;
  std::vector<WalkTick> ticks;
  for (int i = 0; i < n; ++i) {
    ticks.push_back({bar.start + shape.seconds[i], prices[std::size_t(i)], shape.volumes[i],
                     p.spreadPoints + shape.spreads[i]});
  }
  return ticks;
}

namespace {

// Folds a later stretch of the path into `bar`.
void Fold(MinuteBar* bar, std::int64_t high, std::int64_t low, std::int64_t close, std::int64_t volume) {
  bar->high = std::max(bar->high, high);
  bar->low = std::min(bar->low, low);
  bar->close = close;
  bar->volume += volume;
}

}  // namespace

std::vector<MinuteBar> RandomWalk::Minutes(const CatalogueProduct& p, std::int64_t day, std::int64_t until) const {
  std::vector<MinuteBar> bars;
  if (day < firstDay_ || until < TradingDayStart(day)) return bars;
  const std::shared_ptr<const Path> path = DayPath(p, day);
  bars.reserve(path->size());
  for (const MinuteBar& bar : *path) {
    if (bar.start + 60 <= until) {
      bars.push_back(bar);
      continue;
    }
    if (bar.start > until) break;
    // The minute now running: its ticks so far.
    MinuteBar cut;
    for (const WalkTick& tick : MinuteTicks(p, bar)) {
      if (tick.time > until) break;
      if (cut.ticks == 0) {
        cut = MinuteBar{bar.start, tick.price, tick.price, tick.price, tick.price, 0};
      }
      Fold(&cut, tick.price, tick.price, tick.price, tick.volume);
      cut.ticks++;
      cut.closeSecond = int(tick.time - bar.start);
      cut.closeVolume = tick.volume;
      cut.closeSpread = tick.spread;
    }
    if (cut.ticks > 0) {
      cut.amount = double(cut.volume) * double(cut.open + cut.high + cut.low + cut.close) / 4.0 / Scale(p);
      bars.push_back(cut);
    }
    break;
  }
  return bars;
}

namespace {

DayFigures FiguresOf(const std::vector<MinuteBar>& bars) {
  DayFigures f;
  for (const MinuteBar& bar : bars) {
    if (!f.traded) {
      f.traded = true;
      f.open = bar.open;
      f.high = bar.high;
      f.low = bar.low;
    }
    f.high = std::max(f.high, bar.high);
    f.low = std::min(f.low, bar.low);
    f.close = bar.close;
    f.volume += bar.volume;
    f.amount += bar.amount;
  }
  return f;
}

}  // namespace

DayFigures RandomWalk::WholeDay(const CatalogueProduct& p, std::int64_t day) const {
  const PathKey key{p.Index(), day};
  const auto it = wholeDays_.find(key);
  if (it != wholeDays_.end()) return it->second;
  // Not through the path cache: a long run of past days would push out the days in use.
  const auto cached = paths_.find(key);
  const DayFigures f = FiguresOf(cached != paths_.end() ? *cached->second : MakePath(p, day));
  wholeDays_[key] = f;
  return f;
}

DayFigures RandomWalk::Day(const CatalogueProduct& p, std::int64_t day, std::int64_t until) const {
  if (day < firstDay_) return {};
  if (until >= TradingDayStart(day + 1)) return WholeDay(p, day);
  return FiguresOf(Minutes(p, day, until));
}

std::int64_t RandomWalk::PreviousClose(const CatalogueProduct& p, std::int64_t day) const {
  for (std::int64_t d = day - 1; d >= firstDay_ && d >= day - 14; --d) {
    const DayFigures f = WholeDay(p, d);
    if (f.traded) return f.close;
  }
  return std::max<std::int64_t>(1, std::llround(Anchor(p, day) * Scale(p)));
}

WalkTick RandomWalk::CloseTick(const MinuteBar& bar) const {
  return {bar.start + bar.closeSecond, bar.close, bar.start < liveFrom_ ? bar.volume : bar.closeVolume,
          bar.closeSpread};
}

int RandomWalk::ListTicks(const CatalogueProduct& p, std::int64_t day, std::int64_t until, int from, int to,
                          std::vector<WalkTick>* take) const {
  int number = 0;
  if (day < firstDay_ || until < TradingDayStart(day)) return 0;
  const std::shared_ptr<const Path> path = DayPath(p, day);
  for (const MinuteBar& bar : *path) {
    if (bar.start > until) break;
    const bool whole = bar.start + bar.closeSecond <= until;
    if (bar.start < liveFrom_) {
      if (!whole) break;
      ++number;
      if (take && number >= from && number <= to) take->push_back(CloseTick(bar));
      continue;
    }
    if (whole && (!take || number + bar.ticks < from || number >= to)) {
      number += bar.ticks;  // nothing of this minute is asked for: no need to draw its ticks
      continue;
    }
    for (const WalkTick& tick : MinuteTicks(p, bar)) {
      if (tick.time > until) break;
      ++number;
      if (take && number >= from && number <= to) take->push_back(tick);
    }
  }
  return number;
}

int RandomWalk::DayTickCount(const CatalogueProduct& p, std::int64_t day, std::int64_t until) const {
  return ListTicks(p, day, until, 0, -1, nullptr);
}

std::vector<WalkTick> RandomWalk::DayTicks(const CatalogueProduct& p, std::int64_t day, std::int64_t until, int from,
                                           int to) const {
  std::vector<WalkTick> ticks;
  if (from <= to) ListTicks(p, day, until, from, to, &ticks);
  return ticks;
}

bool RandomWalk::LastTick(const CatalogueProduct& p, std::int64_t until, WalkTick* out) const {
  // A closed stretch (a weekend, a holiday of the schedule) is at most a few days long.
  for (std::int64_t day = TradingDayKey(until); day >= firstDay_ && day > TradingDayKey(until) - 14; --day) {
    const std::shared_ptr<const Path> path = DayPath(p, day);
    for (auto bar = path->rbegin(); bar != path->rend(); ++bar) {
      if (bar->start > until) continue;
      if (bar->start + bar->closeSecond <= until) {
        *out = CloseTick(*bar);
        return true;
      }
      if (bar->start < liveFrom_) continue;
      const std::vector<WalkTick> ticks = MinuteTicks(p, *bar);
      for (auto tick = ticks.rbegin(); tick != ticks.rend(); ++tick) {
        if (tick->time <= until) {
          *out = *tick;
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace demo
