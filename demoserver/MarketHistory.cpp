/*
 * Answers requests for bars, ticks and intraday days by computing them afresh from the walk, never
 * looking past `until`. Bars are built one trading day at a time by DayBars, which merges the
 * walk's minutes, and KLineAnswer moves from day to day until it has enough. Each answer echoes
 * the code asked for, so a request that finds nothing still gets a well-formed, empty reply.
 * Prices stay in points until the record is filled.
 */
#include "demoserver/MarketHistory.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "demoserver/MarketFeed.h"
#include "demoserver/TradingDay.h"

namespace demo {

namespace {

// Seconds of an intraday base kind's period; 0 for the day kind and for kinds not served.
std::int64_t IntradayPeriod(int kind) {
  // The 0 must be checked before the result is used, since DayBars divides by the period.
  // KLineAnswer does so and turns such kinds away.
  switch (kind) {
    case 35: return 60;
    case 1: return 300;
    case 4: return 3600;
    default: return 0;
  }
}
constexpr int kDayKind = 5;

// Both times are needed: periodStart groups the minutes and selects bars when going back, stamp is
// what the client sees and selects bars when going forward.
struct Bar {
  std::int64_t periodStart = 0;
  std::int64_t stamp = 0;
  MinuteBar sum;  // open, high, low, close, volume, amount of the period
};

KLinePacketBar PacketBar(const CatalogueProduct& p, const Bar& bar) {
  return {DWORD(bar.stamp), PriceOf(p, bar.sum.open), PriceOf(p, bar.sum.high), PriceOf(p, bar.sum.low),
          PriceOf(p, bar.sum.close), float(bar.sum.volume), float(bar.sum.amount)};
}

// The bars of `kind` that trading day `day` holds up to `until`, oldest first. Every period of an
// intraday kind lies inside one trading day, which starts on a whole hour.
std::vector<Bar> DayBars(const RandomWalk& walk, const CatalogueProduct& p, int kind, std::int64_t day,
                         std::int64_t until) {
  std::vector<Bar> bars;
  if (kind == kDayKind) {
    const DayFigures f = walk.Day(p, day, until);
    // A day without trading gives no bar at all, not a flat one.
    if (f.traded) {
      Bar bar{TradingDayStart(day), day * kSecondsPerDay, {}};
      bar.sum = MinuteBar{0, f.open, f.high, f.low, f.close, f.volume, f.amount};
      bars.push_back(bar);
    }
    return bars;
  }
  const std::int64_t period = IntradayPeriod(kind);
  const std::vector<MinuteBar> minutes = walk.Minutes(p, day, until);
  // Only an estimate to save reallocations: 10 minutes at a period of 300 reserve 3 places.
  bars.reserve(minutes.size() * 60 / std::size_t(period) + 1);
  for (const MinuteBar& minute : minutes) {
    // Periods are aligned to multiples of their length: a minute starting at 1020 with a period of
    // 300 belongs to the bar begun at 900 and stamped 1200.
    const std::int64_t periodStart = FloorDiv(minute.start, period) * period;
    // Comparing with the last bar alone is enough because the minutes come in time order. The
    // first minute is copied whole, which sets the bar's open; later ones leave it alone.
    if (bars.empty() || bars.back().periodStart != periodStart) {
      bars.push_back({periodStart, periodStart + period, minute});
      continue;
    }
    MinuteBar& sum = bars.back().sum;
    sum.high = std::max(sum.high, minute.high);
    sum.low = std::min(sum.low, minute.low);
    sum.close = minute.close;
    sum.volume += minute.volume;
    sum.amount += minute.amount;
  }
  return bars;
}

}  // namespace

wire::KLineMessage KLineAnswer(const RandomWalk& walk, const KLineRequest& request, std::int64_t until) {
  wire::KLineMessage answer;
  answer.codeId = request.codeId;
  answer.klineType = request.klineType;
  answer.order = 0;
  const CatalogueProduct* p = FindProductByCode(request.codeId);
  const int kind = request.klineType;
  if (!p || (kind != kDayKind && IntradayPeriod(kind) == 0) || request.count == 0) return answer;
  // Widened to int before the sign is dropped, then capped: a count of -5000 asks for 2000 bars.
  const std::size_t want = std::min<std::size_t>(std::size_t(std::abs(int(request.count))), kMaxAnswerBars);
  const std::int64_t start = request.startTime ? std::int64_t(request.startTime) : until;
  const std::int64_t period = kind == kDayKind ? kSecondsPerDay : IntradayPeriod(kind);

  std::deque<Bar> bars;
  if (request.count < 0) {
    // Goes from the newest day back and, within a day, from its last bar back, so the newest bars
    // fill the quota. Adding at the front leaves the result oldest first.
    for (std::int64_t day = TradingDayKey(std::min(start, until)); day >= walk.FirstDay() && bars.size() < want; --day) {
      const std::vector<Bar> dayBars = DayBars(walk, *p, kind, day, until);
      for (auto bar = dayBars.rbegin(); bar != dayBars.rend() && bars.size() < want; ++bar) {
        // The period's start decides, so a bar still running at the start time is included: for
        // 10:02 and 5 minutes, the bar begun at 10:00 is in and the one begun at 10:05 is not.
        if (bar->periodStart < start) bars.push_front(*bar);
      }
    }
  } else {
    const std::int64_t lastDay = TradingDayKey(until);
    // Begins one period early because a bar stamped exactly at the start time began a period
    // before it, perhaps on the previous trading day. Bars that are too old fall to the stamp test
    // below.
    for (std::int64_t day = std::max(walk.FirstDay(), TradingDayKey(start - period)); day <= lastDay && bars.size() < want;
         ++day) {
      for (const Bar& bar : DayBars(walk, *p, kind, day, until)) {
        if (bar.stamp >= start && bars.size() < want) bars.push_back(bar);
      }
    }
  }
  for (const Bar& bar : bars) answer.bars.push_back(PacketBar(*p, bar));
  return answer;
}

wire::TickMessage TickAnswer(const RandomWalk& walk, const TickRequest& request, std::int64_t until) {
  wire::TickMessage answer;
  answer.codeId = request.codeId;
  const CatalogueProduct* p = FindProductByCode(request.codeId);
  if (!p || request.count == 0) return answer;
  const std::int64_t day = TradingDayKey(until);
  const std::int64_t total = walk.DayTickCount(*p, day, until);
  // The cap keeps the sign, which still gives the direction.
  const std::int64_t count = std::clamp<std::int64_t>(request.count, -kMaxAnswerBars, kMaxAnswerBars);
  const std::int64_t position = request.position;
  // An empty range by default; position -1 with a positive count leaves it so and gets no ticks.
  std::int64_t from = 0, to = -1;
  if (position == -1) {
    if (count < 0) {
      // With 100 ticks and a count of -10 this gives 91 to 100.
      from = total + count + 1;
      to = total;
    }
  } else if (count > 0) {
    // Position 5 is itself left out on both sides: a count of 3 gives 6 to 8, a count of -3 gives
    // 2 to 4.
    from = position + 1;
    to = position + count;
  } else {
    from = position + count;
    to = position - 1;
  }
  // Cuts the range to ticks that exist: position 2 with a count of -3 gives -1 to 1 and becomes
  // tick 1 alone.
  from = std::max<std::int64_t>(from, 1);
  to = std::min(to, total);
  if (from > to) return answer;
  int index = int(from);
  for (const WalkTick& tick : walk.DayTicks(*p, day, until, int(from), int(to))) {
    TickRecord record;
    record.time = DWORD(tick.time);
    record.price = PriceOf(*p, tick.price);
    record.volume = float(tick.volume);
    record.index = index++;
    answer.ticks.push_back(record);
  }
  return answer;
}

std::vector<wire::UptrendMessage> UptrendAnswer(const RandomWalk& walk, const UptrendRequest& request,
                                                std::int64_t until) {
  const std::int64_t today = TradingDayKey(until);
  // The day key is in seconds; any moment within a UTC day leads to the same day number.
  const std::int64_t asked = request.dayKey ? FloorDiv(request.dayKey, kSecondsPerDay) : today;
  const CatalogueProduct* p = FindProductByCode(request.codeId);
  std::deque<std::int64_t> days;
  if (p) {
    // A count of 0 means one day, the asked one or the nearest traded day before it.
    const int limit = std::min(request.days == 0 ? 1 : std::abs(int(request.days)), kMaxUptrendDays);
    if (request.days <= 0) {
      for (std::int64_t d = std::min(asked, today); d >= walk.FirstDay() && int(days.size()) < limit; --d) {
        // Days without trading are passed over and do not use up the limit.
        if (walk.Day(*p, d, until).traded) days.push_front(d);
      }
    } else {
      for (std::int64_t d = std::max(asked, walk.FirstDay()); d <= today && int(days.size()) < limit; ++d) {
        if (walk.Day(*p, d, until).traded) days.push_back(d);
      }
    }
  }
  // The keys of the traded days next to a past day (0 where there is none), which the intraday chart
  // moves between; the current trading day carries none.
  auto neighbour = [&](std::int64_t day, int step) -> DWORD {
    // The bounds on both sides let one loop serve either direction.
    for (std::int64_t d = day + step; d >= walk.FirstDay() && d <= today; d += step) {
      if (walk.Day(*p, d, until).traded) return DWORD(d * kSecondsPerDay);
    }
    return 0;
  };
  std::vector<wire::UptrendMessage> answer;
  // An unknown code leaves `days` empty, so the product pointer is not followed here or in
  // `neighbour`.
  for (std::int64_t day : days) {
    wire::UptrendMessage m;
    m.codeId = request.codeId;
    m.dayKey = DWORD(day * kSecondsPerDay);
    if (day < today) {
      m.kept[1] = neighbour(day, +1);
      m.kept[2] = neighbour(day, -1);
    }
    m.prevClose = PriceOf(*p, walk.PreviousClose(*p, day));
    std::int64_t volume = 0;
    double amount = 0;
    for (const MinuteBar& bar : walk.Minutes(*p, day, until)) {
      volume += bar.volume;
      amount += bar.amount;
      // The average runs over the day so far: amounts 100 and 330 with volumes 1 and 3 give 100,
      // then 430 / 4 = 107.5.
      m.points.push_back({DWORD(bar.start + 60), PriceOf(*p, bar.close), float(amount / double(volume)),
                          float(bar.volume)});
    }
    answer.push_back(std::move(m));
  }
  if (answer.empty()) {
    wire::UptrendMessage empty;
    empty.codeId = request.codeId;
    empty.dayKey = DWORD(asked * kSecondsPerDay);
    answer.push_back(empty);
  }
  return answer;
}

}  // namespace demo
