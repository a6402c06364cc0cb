// The market server in process, without sockets: pages and watch lists, live pushes and their
// coalescing, K-line packets, ticks and uptrend days, the trading-day boundary, untrusted requests,
// determinism, and the trade server filling at the prices the market side publishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "MarketTestKit.h"
#include "demoserver/MarketServer.h"
#include "demoserver/TradingDay.h"
#include "support/MarketFixtures.h"

namespace {

using namespace wire;
using kit::Code;
using kit::MarketBroker;
using kit::Product;
using kit::Sent;

// Turns rows into code names, keeping their order, so expected pages can be written as plain
// lists. The lookup result is used unchecked: each row has to name a catalogue product.
std::vector<std::string> CodeTexts(const MarketPageMessage& page) {
  std::vector<std::string> texts;
  for (const MarketQuoteRecord& row : page.rows) texts.push_back(demo::FindProductByCode(row.codeId)->name);
  return texts;
}

// Decodes the quote pushes of one session in the order they were sent, so back() is the newest.
// Pages, times and other sessions' messages are left out.
std::vector<MarketQuoteRecord> Pushes(const std::vector<Sent>& sent, kit::SessionId session) {
  std::vector<MarketQuoteRecord> quotes;
  for (const Sent& s : sent)
    if (s.session == session && s.cmd == CMD_MKT_NOTIFY_MARKET) quotes.push_back(s.As<MarketQuoteRecord>());
  return quotes;
}

// A set, because how often a code is pushed depends on the random walk. Tests compare which codes
// came, not how many times.
std::set<std::string> PushedNames(const std::vector<MarketQuoteRecord>& quotes) {
  std::set<std::string> names;
  for (const MarketQuoteRecord& q : quotes) names.insert(demo::FindProductByCode(q.codeId)->name);
  return names;
}

// Builds a subscription from catalogue names. The server takes the list as a complete replacement
// for the session's earlier one.
SubscribeMessage Subscription(std::vector<const char*> names) {
  SubscribeMessage m;
  for (const char* name : names) m.codes.push_back(Code(name));
  return m;
}

// --- pages and watch lists

TEST(MarketServer, CategoryPagesAreSortedCountedAndCut) {
  const std::vector<std::string> fxByCode = {"AUDUSD", "EURGBP", "EURJPY", "EURUSD",
                                             "GBPUSD", "USDCAD", "USDCHF", "USDJPY"};
  std::vector<std::string> fxReversed(fxByCode.rbegin(), fxByCode.rend());
  // With sort key 0, shorter names come first and equal lengths go by alphabet: SP500 with five
  // letters precedes JPN225 with six. Order 2 reverses that. The cut follows the sort, so two rows
  // in reverse are USDJPY and USDCHF. Key 8 sorts by something else: GBPUSD moves from fifth to
  // second. An unknown type key gives an empty page, not an error.
  struct Case {
    DWORD typeKey;
    WORD sortKey, order, count;
    std::vector<std::string> rows;
  } cases[] = {
      {0x80302, 0, 0, 100, fxByCode},
      {0x80302, 0, 2, 100, fxReversed},
      {0x80302, 8, 0, 100, {"AUDUSD", "GBPUSD", "EURGBP", "EURJPY", "EURUSD", "USDCAD", "USDJPY", "USDCHF"}},
      {0x80302, 0, 0, 3, {"AUDUSD", "EURGBP", "EURJPY"}},
      {0x80302, 0, 2, 2, {"USDJPY", "USDCHF"}},
      {0x80301, 0, 0, 100, {"LLG", "LLS", "XAGUSD", "XAUUSD"}},  // the shorter code text first
      {0x80305, 0, 0, 100, {"DJ30", "HK50", "SP500", "JPN225", "NAS100"}},
      {0x80306, 0, 0, 100, {"USDX", "USDCNY"}},
      {0x80303, 0, 0, 100, {"CLWTI"}},
      {0x80304, 0, 0, 100, {}},
      {0x80307, 8, 2, 100, {}},
      {0x12345, 0, 0, 100, {}},
  };
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn();
  for (const Case& c : cases) {
    const MarketPageMessage page = m.Page(id, c.typeKey, c.sortKey, c.order, c.count);
    EXPECT_EQ(CodeTexts(page), c.rows) << std::hex << c.typeKey << " key " << c.sortKey << " order " << c.order;
    // The page repeats the request's type and sort fields, so a reader can tell which view the
    // rows belong to.
    EXPECT_EQ(page.typeKey, c.typeKey);
    EXPECT_EQ(page.sortKey, c.sortKey);
    EXPECT_EQ(page.order, c.order);
    EXPECT_EQ(page.firstRow, 0);
    for (const MarketQuoteRecord& row : page.rows) kit::ExpectSoundQuote(row);
  }
  // The kind alone names every product of that kind.
  EXPECT_EQ(m.Page(id, 0x80000, 0, 0, 100).rows.size(), demo::CatalogueProducts().size());
}

TEST(MarketServer, AWatchListAnswersItsCodesInOrderAndIsPushedUntilCancelled) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn();
  // The middle code, 0x393939, is not in the catalogue. It must be left out without disturbing its
  // neighbours or their order.
  ZiXuanMessage list{77, {{Code("EURUSD"), 0x80302}, {0x393939, 0x80302}, {Code("XAUUSD"), 0x80301}}};
  m.Request(id, CMD_MKT_REQ_ZIXUAN, 77, list);
  const std::vector<Sent> answer = m.Take();
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].seq, 77u);
  const MarketPageMessage page = answer[0].As<MarketPageMessage>();
  EXPECT_EQ(page.typeKey, demo::kWatchListTypeKey);
  EXPECT_EQ(CodeTexts(page), (std::vector<std::string>{"EURUSD", "XAUUSD"}));  // the unknown code has no row

  // A watch list makes the server follow its codes as a subscription does, although no subscribe
  // request was sent.
  EXPECT_TRUE(m.broker->Market().IsFollowed(Code("XAUUSD")));
  m.Advance(10);
  EXPECT_EQ(PushedNames(Pushes(m.Take(), id)), (std::set<std::string>{"EURUSD", "XAUUSD"}));
  // The list is cancelled by the request number it was opened with, 77. The other two fields are
  // 0, so they play no part in finding it.
  m.Request(id, CMD_MKT_REQ_CANCEL, 77, CancelRecord{0, 0, 77});
  EXPECT_FALSE(m.broker->Market().IsFollowed(Code("XAUUSD")));
  m.Advance(10);
  EXPECT_TRUE(Pushes(m.Take(), id).empty());
}

// --- live pushes

TEST(MarketServer, SubscribedCodesArePushedAtMostOncePerTickAndOnlyThey) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn();
  m.Request(id, CMD_MKT_REQ_SUBSCRIBE, 0, Subscription({"XAUUSD", "EURUSD"}));
  m.Advance(10);
  const std::vector<MarketQuoteRecord> pushes = Pushes(m.Take(), id);
  EXPECT_EQ(PushedNames(pushes), (std::set<std::string>{"EURUSD", "XAUUSD"}));
  // The last push seen for each code. Quotes of different products are interleaved, so each has to
  // be compared with its own predecessor.
  std::map<int, MarketQuoteRecord> previous;
  for (const MarketQuoteRecord& q : pushes) {
    kit::ExpectSoundQuote(q);
    EXPECT_LE(q.time, DWORD(m.Now()));
    // The first push of a code has nothing to compare with. From the second on, strictly rising
    // time shows that no code is pushed twice in one second, and strictly rising volume that a
    // push means new trading.
    if (previous.count(q.codeId)) {
      const MarketQuoteRecord& before = previous[q.codeId];
      // One trading day: its open and previous close stay, its range only widens.
      EXPECT_GT(q.time, before.time);
      EXPECT_EQ(q.open, before.open);
      EXPECT_EQ(q.prevClose, before.prevClose);
      EXPECT_GE(q.high, before.high);
      EXPECT_LE(q.low, before.low);
      EXPECT_GT(q.volume, before.volume);
    }
    previous[q.codeId] = q;
  }
  // A new list replaces the old one.
  m.Request(id, CMD_MKT_REQ_SUBSCRIBE, 0, Subscription({"GBPUSD"}));
  // Checked before time moves on: the replacement takes effect with the request itself, and the
  // old code is dropped at once since no other session follows it.
  EXPECT_TRUE(m.broker->Market().IsFollowed(Code("GBPUSD")));
  EXPECT_FALSE(m.broker->Market().IsFollowed(Code("XAUUSD")));
  m.Advance(10);
  EXPECT_EQ(PushedNames(Pushes(m.Take(), id)), (std::set<std::string>{"GBPUSD"}));
}

TEST(MarketServer, ReferenceQuotesCarryTheirPriceFeedsAndGoldItsBuySellLevels) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn();
  // EURUSD is included as the ordinary case: neither the price feeds of USDX nor the buy and sell
  // levels of gold may appear for it.
  m.Request(id, CMD_MKT_REQ_SUBSCRIBE, 0, Subscription({"USDX", "XAUUSD", "EURUSD"}));
  m.Advance(10);
  const std::vector<Sent> sent = m.Take();
  const std::vector<PriceNotifyRecord> nominal = MarketBroker::Of<PriceNotifyRecord>(sent, CMD_MKT_NOMINAL_PRICE);
  const std::vector<PriceNotifyRecord> fair = MarketBroker::Of<PriceNotifyRecord>(sent, CMD_MKT_FAIR_PRICE);
  const std::vector<PriceNotifyRecord> settlement = MarketBroker::Of<PriceNotifyRecord>(sent, CMD_MKT_JIESUAN_PRICE);
  const std::vector<BuySellRecord> levels = MarketBroker::Of<BuySellRecord>(sent, CMD_MKT_BUYSELL);
  // Without these two checks the loops below would pass on empty lists and prove nothing.
  ASSERT_FALSE(nominal.empty());
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(fair.size(), nominal.size());
  EXPECT_EQ(settlement.size(), nominal.size());
  for (const auto& feed : {nominal, fair, settlement})
    for (const PriceNotifyRecord& r : feed) EXPECT_EQ(r.codeId, Code("USDX"));
  for (const BuySellRecord& r : levels) EXPECT_EQ(r.codeId, Code("XAUUSD"));
  // The nominal price is the last of the push before it.
  MarketQuoteRecord lastUsdx;
  for (const Sent& s : sent) {
    if (s.cmd == CMD_MKT_NOTIFY_MARKET && s.As<MarketQuoteRecord>().codeId == Code("USDX")) lastUsdx = s.As<MarketQuoteRecord>();
    if (s.cmd == CMD_MKT_NOMINAL_PRICE) {
      EXPECT_EQ(s.As<PriceNotifyRecord>().value1, lastUsdx.last);
    }
  }
  // A page of reference quotes brings their finance figures.
  m.Request(id, CMD_MKT_REQ_PAGE, 5, MarketPageRequest{5, 0x80306, 0, 0, 0, 10});
  EXPECT_EQ(kit::CoreBroker::Commands(m.Take()), (std::vector<WORD>{CMD_MKT_PAGE, CMD_MKT_FINANCE}));
}

TEST(MarketServer, AConnectionThatDoesNotKeepUpGetsTheNewestQuoteOncePerCodeWhenItHasCaughtUp) {
  MarketBroker m;
  const kit::SessionId slow = m.LoggedIn();
  const kit::SessionId quick = m.LoggedIn();
  for (kit::SessionId id : {slow, quick}) m.Request(id, CMD_MKT_REQ_SUBSCRIBE, 0, Subscription({"XAUUSD", "EURUSD"}));
  // One above the limit is enough to count the session as behind. The two sessions have the same
  // subscription, so `quick` serves as the reference for what `slow` misses.
  m.out.backlog[slow] = demo::MarketServer::kMaxBacklog + 1;
  m.Advance(40);
  std::vector<Sent> sent = m.Take();
  // Counts every kind of message, not just quotes. Forty seconds include a thirty-second time
  // push, so that one is held back as well.
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.session == slow; }), 0);
  const std::vector<MarketQuoteRecord> quick40 = Pushes(sent, quick);
  // More than four pushes for two codes means that at least one code was pushed repeatedly, so
  // there is something to merge.
  EXPECT_GT(quick40.size(), 4u);

  m.out.backlog[slow] = 0;
  // Ticks without moving the clock, so no new quotes arise and what arrives is what was owed.
  m.broker->Tick();
  const std::vector<MarketQuoteRecord> caughtUp = Pushes(m.Take(), slow);
  ASSERT_EQ(caughtUp.size(), 2u);
  for (const MarketQuoteRecord& q : caughtUp) {
    // The loop does not stop at the first match: `quick40` is in sending order, so the last match
    // left in the pointer is the newest quote.
    const MarketQuoteRecord* newest = nullptr;
    for (const MarketQuoteRecord& r : quick40)
      if (r.codeId == q.codeId) newest = &r;
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(fixtures::SameBytes(q, *newest));
  }
}

// --- K-lines

// The bars of `minutes` grouped into periods of `period` seconds (a trading day when 0).
std::vector<KLinePacketBar> Aggregate(const std::vector<KLinePacketBar>& minutes, std::int64_t period) {
  std::vector<KLinePacketBar> bars;
  // No period is open yet. The first bar's key differs from -1, so it starts the first period.
  std::int64_t current = -1;
  for (const KLinePacketBar& b : minutes) {
    // A minute bar is stamped with its end, so its start decides the period. The bar stamped 3600
    // began at 3540: 3540 / 300 = 11, and the five-minute bar is stamped (11 + 1) * 300 = 3600.
    // Using the stamp itself would push it into the next period.
    const std::int64_t start = b.time - 60;
    const std::int64_t key = period ? demo::FloorDiv(start, period) : demo::TradingDayKey(start);
    // Intraday bars carry the end of their period, day bars the UTC midnight of the trading day,
    // so the two are computed differently.
    const DWORD stamp = DWORD(period ? (key + 1) * period : key * demo::kSecondsPerDay);
    if (key != current) {
      // The first minute of a period is copied whole, which fixes the open. The input must be in
      // time order, since a change of key closes the period for good. A period without minutes
      // gets no bar.
      bars.push_back(b);
      bars.back().time = stamp;
      current = key;
      continue;
    }
    KLinePacketBar& sum = bars.back();
    sum.high = std::max(sum.high, b.high);
    sum.low = std::min(sum.low, b.low);
    // Overwritten by each minute, so the last one in the period sets the close, while high and low
    // widen and volume and amount add up.
    sum.close = b.close;
    sum.volume += b.volume;
    sum.amount += b.amount;
  }
  return bars;
}

void ExpectSameBars(const std::vector<KLinePacketBar>& got, const std::vector<KLinePacketBar>& want,
                    const std::string& what) {
  // The sizes must match before the loop indexes both lists. A failure here returns from this
  // helper, not from the calling test.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].time, want[i].time) << what << " bar " << i;
    EXPECT_EQ(got[i].open, want[i].open) << what << " bar " << i;
    EXPECT_EQ(got[i].high, want[i].high) << what << " bar " << i;
    EXPECT_EQ(got[i].low, want[i].low) << what << " bar " << i;
    EXPECT_EQ(got[i].close, want[i].close) << what << " bar " << i;
    EXPECT_EQ(got[i].volume, want[i].volume) << what << " bar " << i;
    // The amount is a long sum of rounded values, so it may differ by a hundred-thousandth: 10 in
    // 1,000,000. Prices and volumes have to match exactly.
    EXPECT_NEAR(got[i].amount, want[i].amount, std::fabs(want[i].amount) * 1e-5) << what << " bar " << i;
  }
}

TEST(MarketServer, FiveHundredMinuteBarsBackwardFromNowComeInOnePacket) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn(2);
  m.Advance(30);
  // A negative count reads backward from the start time. The start may lie in the future: 500
  // seconds ahead still ends at the running minute.
  const KLineMessage packet = m.KLines(id, "XAUUSD", 35, m.Now() + 500, -500);
  EXPECT_EQ(packet.codeId, Code("XAUUSD"));
  EXPECT_EQ(packet.klineType, 35);
  EXPECT_EQ(packet.order, 0);
  ASSERT_EQ(packet.bars.size(), 500u);
  for (std::size_t i = 0; i < packet.bars.size(); ++i) {
    const KLinePacketBar& b = packet.bars[i];
    // Every stamp is a whole minute and each is later than the one before, so the packet has no
    // duplicates and reads from old to new.
    EXPECT_EQ(b.time % 60, 0u);
    if (i) {
      EXPECT_GT(b.time, packet.bars[i - 1].time);
    }
    EXPECT_LE(b.low, std::min(b.open, b.close));
    EXPECT_GE(b.high, std::max(b.open, b.close));
    EXPECT_GT(b.volume, 0);
  }
  // The newest bar is the minute now running, stamped with its end.
  EXPECT_EQ(packet.bars.back().time, DWORD((m.Now() / 60 + 1) * 60));
}

TEST(MarketServer, FiveMinuteHourAndDayBarsAreAggregatesOfTheMinuteBars) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn(2);
  m.Advance(90);
  // Yesterday's trading day whole and today's so far, minute by minute.
  const std::int64_t yesterday = demo::TradingDayStart(demo::TradingDayKey(m.Now()) - 1);
  std::vector<KLinePacketBar> minutes = m.KLines(id, "EURUSD", 35, yesterday + 60, 2000).bars;
  // Two days can have up to 2880 minutes and a packet holds at most 2000 bars, so a second request
  // continues one minute after the last stamp. The two checks that follow show that the range is
  // covered up to the running minute.
  const std::vector<KLinePacketBar> more = m.KLines(id, "EURUSD", 35, minutes.back().time + 60, 2000).bars;
  minutes.insert(minutes.end(), more.begin(), more.end());
  ASSERT_EQ(minutes.front().time, DWORD(yesterday + 60));
  ASSERT_EQ(minutes.back().time, DWORD((m.Now() / 60 + 1) * 60));

  struct Case {
    int kind;
    std::int64_t period;  // 0: the trading day
  } cases[] = {{1, 300}, {4, 3600}, {5, 0}};
  for (const Case& c : cases) {
    const std::vector<KLinePacketBar> want = Aggregate(minutes, c.period);
    // Asks for exactly as many bars as were aggregated. The server counts back from now, so any
    // period it adds or omits shifts the bars and shows in the comparison.
    const KLineMessage got = m.KLines(id, "EURUSD", c.kind, m.Now() + 500, -int(want.size()));
    ExpectSameBars(got.bars, want, "kind " + std::to_string(c.kind));
  }
  // Day bars are stamped with the UTC midnight of their trading day.
  const KLineMessage days = m.KLines(id, "EURUSD", 5, m.Now(), -2);
  ASSERT_EQ(days.bars.size(), 2u);
  EXPECT_EQ(days.bars[1].time, DWORD(demo::TradingDayKey(m.Now()) * demo::kSecondsPerDay));
}

TEST(MarketServer, BarsExistOnlyWhereThePathHasTicks) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn(2);
  m.Advance(30);
  // Integer division drops the seconds. The bar of this minute is stamped `minute + 60`.
  const std::int64_t minute = m.Now() / 60 * 60;  // the minute now running began here
  const std::int64_t history = demo::TradingDayStart(m.broker->Walk().FirstDay());
  // The first case traced: stamps run from `minute - 600` to `minute + 60` in steps of 60, which
  // is 660 / 60 + 1 = 12 bars although 500 were asked for. Going into the history, the earliest
  // stamp is `history + 60`, because a bar is stamped with its end. When a range is capped, the
  // end nearest the start time is kept, so just that stamp is given. An unknown kind or a count of
  // 0 gives an empty packet.
  struct Case {
    const char* what;
    int kind;
    std::int64_t start;
    int count;
    std::size_t bars;
    std::int64_t first, last;  // stamps; 0: not checked
  } cases[] = {
      // Forward from ten minutes ago: those minutes and the one now running, nothing later.
      {"forward to now", 35, minute - 600, 500, 12, minute - 600, minute + 60},
      // Backward from before the history: nothing invented.
      {"before the history", 35, history - 3600, -100, 0, 0, 0},
      // Forward from before the history: from its first minute.
      {"forward into the history", 35, 1, 10, 10, history + 60, history + 600},
      // All the day bars there are, however many are asked for.
      {"every day", 5, m.Now(), -2000, std::size_t(demo::RandomWalk::kHistoryDays + 1),
       m.broker->Walk().FirstDay() * demo::kSecondsPerDay, demo::TradingDayKey(m.Now()) * demo::kSecondsPerDay},
      // Beyond the history's length, a packet holds at most 2000 bars: those nearest the start.
      {"capped backward", 35, m.Now(), -32768, 2000, 0, minute + 60},
      {"capped forward", 4, 1, 32767, 2000, history + 3600, 0},
      {"unknown kind", 2, m.Now(), -100, 0, 0, 0},
      {"kind beyond the table", 99, m.Now(), -100, 0, 0, 0},
      {"no count", 35, m.Now(), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const KLineMessage packet = m.KLines(id, "XAUUSD", c.kind, c.start, c.count);
    // The size is asserted first. Cases that expect no bars have 0 for both stamps, so front and
    // back are not called on an empty list.
    ASSERT_EQ(packet.bars.size(), c.bars) << c.what;
    if (c.first) {
      EXPECT_EQ(packet.bars.front().time, DWORD(c.first)) << c.what;
    }
    if (c.last) {
      EXPECT_EQ(packet.bars.back().time, DWORD(c.last)) << c.what;
    }
  }
  // Written out by hand because the KLines helper takes a product name, and this code has none.
  const KLineRequest unknown{1, 0, 0x393939, DWORD(m.Now()), -100, 0, 35, 0};
  EXPECT_TRUE(m.Ask<KLineMessage>(id, CMD_MKT_REQ_KLINE, 1, unknown, CMD_MKT_KLINE).bars.empty());
}

TEST(MarketServer, TheSameRangeGivesTheSameBytesWhateverCameBefore) {
  // Empties the outbox first, so the one payload taken afterwards is the answer to this request.
  // The range starts a day back, where the running minute cannot change it.
  const auto ask = [](MarketBroker& m, kit::SessionId id) {
    m.Take();
    m.Request(id, CMD_MKT_REQ_KLINE, 9, KLineRequest{9, 0, Code("GBPUSD"), DWORD(m.Now() - 86400), -700, 0, 35, 0});
    return m.Take().at(0).payload;
  };
  MarketBroker first;
  const kit::SessionId a = first.LoggedIn(2);
  first.Advance(5);
  const kit::Bytes before = ask(first, a);
  // Other codes, kinds and reads in between.
  first.KLines(a, "GBPUSD", 5, first.Now(), -300);
  first.KLines(a, "XAUUSD", 35, first.Now(), -2000);
  first.Ticks(a, "GBPUSD", -1, -100);
  first.Uptrend(a, "GBPUSD", 0, -3);
  EXPECT_EQ(ask(first, a), before);

  MarketBroker second;  // the same seed and start, a fresh cache
  const kit::SessionId b = second.LoggedIn(2);
  second.Advance(5);
  EXPECT_EQ(ask(second, b), before);
}

// --- ticks and uptrend days

TEST(MarketServer, TicksOfTheTradingDayAreNumberedFromItsStart) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn(2);
  m.Advance(120);
  // Index -1 with a negative count means the newest ticks. Otherwise the index is exclusive:
  // reading forward from 0 begins at tick 1, and reading back from `last` ends at `last - 1`.
  const TickMessage newest = m.Ticks(id, "EURUSD", -1, -50);
  ASSERT_EQ(newest.ticks.size(), 50u);
  for (std::size_t i = 1; i < newest.ticks.size(); ++i) {
    EXPECT_EQ(newest.ticks[i].index, newest.ticks[i - 1].index + 1);
    EXPECT_GE(newest.ticks[i].time, newest.ticks[i - 1].time);
  }
  const int last = newest.ticks.back().index;
  EXPECT_LE(newest.ticks.back().time, DWORD(m.Now()));
  EXPECT_TRUE(m.Ticks(id, "EURUSD", last, 100).ticks.empty());  // nothing after the newest

  // Before the broker started, one tick per minute (its close); since, every tick of the walk.
  const TickMessage first = m.Ticks(id, "EURUSD", 0, 3);
  ASSERT_EQ(first.ticks.size(), 3u);
  EXPECT_EQ(first.ticks[0].index, 1);
  EXPECT_EQ(first.ticks[1].time / 60 - first.ticks[0].time / 60, 1u);
  // The first tick must fall in the first minute of the trading day, so the numbering covers the
  // whole day and not just the time since the broker started.
  const std::int64_t dayStart = demo::TradingDayStart(demo::TradingDayKey(m.Now()));
  EXPECT_EQ(first.ticks[0].time / 60, DWORD(dayStart / 60));
  // The lower bound adds one tick for each minute from the day's start to the broker's start and
  // 24 for the two minutes since.
  EXPECT_GE(last, int((kit::Weekday() - dayStart) / 60) + 2 * 12);  // two minutes of at least 12 ticks

  const TickMessage before = m.Ticks(id, "EURUSD", last, -5);
  ASSERT_EQ(before.ticks.size(), 5u);
  EXPECT_EQ(before.ticks.front().index, last - 5);
  EXPECT_EQ(before.ticks.back().index, last - 1);
  // Numbering starts at 1 without gaps, so the number of ticks in the day equals the index of the
  // newest. The oversized count is no error.
  EXPECT_EQ(m.Ticks(id, "EURUSD", -1, -100000).ticks.size(), std::size_t(last));
  // Forward from the newest there is nothing to list, so the answer is empty.
  EXPECT_TRUE(m.Ticks(id, "EURUSD", -1, 10).ticks.empty());
  EXPECT_TRUE(m.Ask<TickMessage>(id, CMD_MKT_REQ_TICK, 1, TickRequest{1, 0, 0x393939, -1, -10, 0, 0}, CMD_MKT_TICK)
                  .ticks.empty());

  // A packet holds at most 2000 ticks, the newest.
  m.Advance(90 * 60, 60);
  const TickMessage capped = m.Ticks(id, "EURUSD", -1, -100000);
  ASSERT_EQ(capped.ticks.size(), 2000u);
  EXPECT_EQ(capped.ticks.back().index, m.Ticks(id, "EURUSD", -1, -1).ticks.at(0).index);
}

TEST(MarketServer, AMinuteBarIsTheSumOfItsTicks) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn(2);
  // Two and a half minutes, so the five bars read below include minutes from before the broker's
  // start as well as later ones.
  m.Advance(150);
  const std::vector<TickRecord> ticks = m.Ticks(id, "XAGUSD", -1, -200).ticks;
  const std::vector<KLinePacketBar> bars = m.KLines(id, "XAGUSD", 35, m.Now(), -5).bars;
  // Minutes before the broker started list their close, with the minute's volume; later minutes
  // every tick, the running one so far.
  for (const KLinePacketBar& bar : bars) {
    std::vector<TickRecord> of;
    // Takes the ticks in the bar's minute, its end excluded: a tick at exactly `bar.time` belongs
    // to the next bar.
    for (const TickRecord& t : ticks)
      if (t.time >= bar.time - 60 && t.time < bar.time) of.push_back(t);
    ASSERT_FALSE(of.empty()) << bar.time;
    EXPECT_EQ(of.back().price, bar.close) << bar.time;
    if (bar.time <= DWORD(kit::Weekday())) {
      ASSERT_EQ(of.size(), 1u);
      EXPECT_EQ(of[0].volume, bar.volume);
      continue;
    }
    // A finished minute has at least 12 ticks. The running one may have just begun, so a single
    // tick is enough.
    EXPECT_GE(of.size(), bar.time <= DWORD(m.Now()) ? 12u : 1u);
    float high = of[0].price, low = of[0].price, volume = 0;
    for (const TickRecord& t : of) {
      high = std::max(high, t.price);
      low = std::min(low, t.price);
      volume += t.volume;
    }
    EXPECT_EQ(of.front().price, bar.open) << bar.time;
    EXPECT_EQ(high, bar.high) << bar.time;
    EXPECT_EQ(low, bar.low) << bar.time;
    EXPECT_EQ(volume, bar.volume) << bar.time;
  }
}

TEST(MarketServer, TheServerTimeIsPushedEveryThirtySecondsToBothLibraries) {
  MarketBroker m;
  const kit::SessionId quotes = m.LoggedIn(1);
  const kit::SessionId candles = m.LoggedIn(2);
  const std::int64_t login = m.Now();
  // Sixty-five seconds contain the pushes at 30 and 60 and end before the one at 90. The times
  // count from the login and are the same for both sessions.
  m.Advance(65);
  const std::vector<Sent> sent = m.Take();
  for (kit::SessionId id : {quotes, candles}) {
    std::vector<int> times;
    for (const Sent& s : sent)
      if (s.session == id && s.cmd == CMD_MKT_SERVER_TIME) times.push_back(s.As<ValueRecord>().value);
    EXPECT_EQ(times, (std::vector<int>{int(login + 30), int(login + 60)})) << id;
  }
}

TEST(MarketServer, AnUptrendDayHasAPointPerBegunMinuteWithItsRunningAverage) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn(2);
  m.Advance(90);
  const std::int64_t today = demo::TradingDayKey(m.Now());
  // Adding six hours turns the 18:00 UTC day change into midnight: 17:59 becomes 23:59 and keeps
  // its date, 18:00 becomes 24:00 and takes the next. The division then cuts to that midnight.
  const DWORD dayKey = DWORD(((m.Now() + 21600) / 86400) * 86400);  // the terminal's rule
  const std::vector<UptrendMessage> days = m.Uptrend(id, "XAUUSD", dayKey, -1);
  ASSERT_EQ(days.size(), 1u);
  const UptrendMessage& day = days[0];
  EXPECT_EQ(day.dayKey, DWORD(today * demo::kSecondsPerDay));
  // Whole minutes since the day began plus the one now running: 90 seconds into a day gives 90 /
  // 60 + 1 = 2 points.
  const std::int64_t begun = (m.Now() - demo::TradingDayStart(today)) / 60 + 1;
  ASSERT_EQ(std::int64_t(day.points.size()), begun);
  double volume = 0, amount = 0;
  const std::vector<KLinePacketBar> minutes =
      m.KLines(id, "XAUUSD", 35, demo::TradingDayStart(today) + 60, int(begun)).bars;
  ASSERT_EQ(minutes.size(), day.points.size());
  for (std::size_t i = 0; i < day.points.size(); ++i) {
    EXPECT_EQ(day.points[i].time, minutes[i].time);
    EXPECT_EQ(day.points[i].price, minutes[i].close);
    EXPECT_EQ(day.points[i].volume, minutes[i].volume);
    // Totals since the start of the day. Each point's average is the amount so far divided by the
    // volume so far, not the average of its own minute, and may differ by a thousandth.
    volume += minutes[i].volume;
    amount += minutes[i].amount;
    EXPECT_NEAR(day.points[i].average, amount / volume, 1e-3 * day.points[i].average);
  }
  // The previous close is yesterday's day bar's close.
  const KLineMessage bars = m.KLines(id, "XAUUSD", 5, m.Now(), -2);
  // Two day bars are read in ascending order, so the first is yesterday's.
  EXPECT_EQ(day.prevClose, bars.bars.at(0).close);

  // Key 0 stands for the current day, and the count of -3 reaches back from it. The answers come
  // oldest first, one message to a day.
  const std::vector<UptrendMessage> three = m.Uptrend(id, "XAUUSD", 0, -3);
  ASSERT_EQ(three.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(three[std::size_t(i)].dayKey, DWORD((today - 2 + i) * demo::kSecondsPerDay));
  EXPECT_EQ(three[0].points.size(), 1440u);  // a whole day of the metals' round-the-clock week
  // A past day names its newer and older traded neighbours; the current day names none.
  struct Keys {
    DWORD newer, older;
  } keys[] = {{DWORD((today - 1) * demo::kSecondsPerDay), DWORD((today - 3) * demo::kSecondsPerDay)},
              {DWORD(today * demo::kSecondsPerDay), DWORD((today - 2) * demo::kSecondsPerDay)},
              {0, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(three[std::size_t(i)].kept[1], keys[i].newer) << i;
    EXPECT_EQ(three[std::size_t(i)].kept[2], keys[i].older) << i;
    EXPECT_EQ(three[std::size_t(i)].kept[0], 0u) << i;
  }
  // Index products skip the weekend: each day's neighbours are the traded days next to it.
  const std::vector<UptrendMessage> week = m.Uptrend(id, "HK50", 0, -6);
  ASSERT_EQ(week.size(), 6u);
  for (std::size_t i = 1; i < week.size(); ++i) {
    EXPECT_EQ(week[i - 1].kept[1], week[i].dayKey) << i;
    if (i + 1 < week.size()) { EXPECT_EQ(week[i].kept[2], week[i - 1].dayKey) << i; }  // the last is today: none
  }
  EXPECT_EQ(week.back().kept[2], 0u);
  // Six consecutive calendar days span exactly five days from first to last. A longer span proves
  // that days without trading were skipped.
  EXPECT_GT(week[5].dayKey - week[0].dayKey, 5u * 86400u);  // a weekend lies between them

  const std::vector<UptrendMessage> unknown = [&] {
    m.Take();
    m.Request(id, CMD_MKT_REQ_UPTREND, 3, UptrendRequest{3, 0, 0x393939, dayKey, -3, 0});
    return MarketBroker::Of<UptrendMessage>(m.Take(), CMD_MKT_UPTREND);
  }();
  // An unknown code still gets one message, without points, although three days were asked for. A
  // waiting client therefore receives an answer.
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_TRUE(unknown[0].points.empty());
}

// --- the trading day and the week

TEST(MarketServer, DayBarsUptrendDaysTicksAndTheSettlementSwitchTogetherAt1800Utc) {
  MarketBroker m(kit::Utc(2024, 6, 5, 17, 58));
  const kit::SessionId quotes = m.LoggedIn(1);
  const kit::SessionId candles = m.LoggedIn(2);
  const kit::SessionId trade = m.Connect(demo::ServerKind::kTrade);
  VRM2_USERLOGIN login;
  login.loginName = u"80001";
  login.password = u"demo123";
  m.Request(trade, CMD_USER_LOGIN, 0, login);
  m.Request(quotes, CMD_MKT_REQ_SUBSCRIBE, 0, Subscription({"EURUSD"}));
  // Stops twenty seconds before the change, so the old day's bar can be read while that day is
  // still current. The log is then emptied, so the messages examined later come from the stretch
  // across 18:00.
  m.Advance(100);  // 17:59:40
  m.Take();
  const std::int64_t oldDay = demo::TradingDayKey(m.Now());
  const KLinePacketBar oldBar = m.KLines(candles, "EURUSD", 5, m.Now(), -1).bars.at(0);
  EXPECT_EQ(oldBar.time, DWORD(oldDay * demo::kSecondsPerDay));

  m.Advance(40);  // 18:00:20
  const std::vector<Sent> sent = m.Take();
  // Exactly one settlement notice, although the broker ticks on for twenty seconds after the
  // change.
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                          [&](const Sent& s) { return s.session == trade && s.cmd == CMD_SERVER_NOTIFY_SETTLEMENT; }),
            1);
  const std::vector<MarketQuoteRecord> pushes = Pushes(sent, quotes);
  ASSERT_FALSE(pushes.empty());
  // The stretch begins before 18:00 and may hold quotes of the old day, so the last push is the
  // one examined.
  const MarketQuoteRecord& newDay = pushes.back();
  EXPECT_GE(newDay.time, DWORD(demo::TradingDayStart(oldDay + 1)));
  // The old day's close became the previous close, its open the new day's first price.
  const KLineMessage days = m.KLines(candles, "EURUSD", 5, m.Now(), -2);
  ASSERT_EQ(days.bars.size(), 2u);
  EXPECT_EQ(days.bars[1].time, DWORD((oldDay + 1) * demo::kSecondsPerDay));
  EXPECT_EQ(newDay.prevClose, days.bars[0].close);
  EXPECT_EQ(newDay.open, days.bars[1].open);
  const std::vector<UptrendMessage> today = m.Uptrend(candles, "EURUSD", 0, -1);
  ASSERT_EQ(today.size(), 1u);
  EXPECT_EQ(today[0].dayKey, DWORD((oldDay + 1) * demo::kSecondsPerDay));
  // At 18:00:20 one minute of the new day has begun, so there is one point. Tick numbering has
  // likewise started again at 1.
  EXPECT_EQ(today[0].points.size(), 1u);
  const TickMessage ticks = m.Ticks(candles, "EURUSD", 0, 1000);
  ASSERT_FALSE(ticks.ticks.empty());
  EXPECT_EQ(ticks.ticks.front().index, 1);
  EXPECT_GE(ticks.ticks.front().time, DWORD(demo::TradingDayStart(oldDay + 1)));
  EXPECT_LE(ticks.ticks.size(), 2u * 12);  // twenty seconds of the new day
}

TEST(MarketServer, WithTheRealWeekForexIsQuietFromFridayToSundayNight) {
  // Friday 7 June 2024, 21:59 UTC.
  MarketBroker m(kit::Utc(2024, 6, 7, 21, 59), kit::Seeded(7, true));
  const kit::SessionId quotes = m.LoggedIn(1);
  const kit::SessionId candles = m.LoggedIn(2);
  const kit::SessionId trade = m.Connect(demo::ServerKind::kTrade);
  VRM2_USERLOGIN login;
  login.loginName = u"80001";
  login.password = u"demo123";
  m.Request(trade, CMD_USER_LOGIN, 0, login);
  m.Request(quotes, CMD_MKT_REQ_SUBSCRIBE, 0, Subscription({"EURUSD", "XAUUSD"}));
  m.Advance(180);  // to 22:02: the last minute of the week is 22:00
  std::vector<MarketQuoteRecord> pushes = Pushes(m.Take(), quotes);
  ASSERT_FALSE(pushes.empty());
  for (const MarketQuoteRecord& q : pushes) EXPECT_LT(q.time, DWORD(kit::Utc(2024, 6, 7, 22, 1)));

  // 22:02 on Friday plus 171600 seconds is 21:42 on Sunday. Steps of 600 seconds keep the two
  // quiet days quick to run, and the day changes on the way must still be noticed.
  m.Advance(2 * 86400 - 20 * 60, 600);  // to Sunday 21:42
  const std::vector<Sent> weekend = m.Take();
  EXPECT_TRUE(Pushes(weekend, quotes).empty());
  // Saturday's and Sunday's trading days began (18:00) and were settled.
  EXPECT_EQ(MarketBroker::Of<SettlementNotice>(weekend, CMD_SERVER_NOTIFY_SETTLEMENT).size(), 2u);
  // No day bar for the closed trading day (Saturday 18:00 to Sunday 18:00), no ticks in it.
  const KLineMessage days = m.KLines(candles, "EURUSD", 5, m.Now(), -2);
  ASSERT_EQ(days.bars.size(), 2u);
  // Trading on Friday after 18:00 belongs to the trading day of 8 June, so the last bar bears
  // Saturday's date although nothing traded on Saturday itself.
  EXPECT_EQ(days.bars[1].time, DWORD(kit::Utc(2024, 6, 8)));
  EXPECT_TRUE(m.Ticks(candles, "EURUSD", -1, -10).ticks.empty());

  m.Advance(30 * 60, 10);  // Sunday 22:12: the week begins
  pushes = Pushes(m.Take(), quotes);
  EXPECT_TRUE(PushedNames(pushes).count("EURUSD"));
  for (const MarketQuoteRecord& q : pushes) kit::ExpectSoundQuote(q);
  EXPECT_EQ(pushes.back().prevClose, days.bars[1].close);  // Friday evening's close
  const TickMessage ticks = m.Ticks(candles, "EURUSD", 0, 10);
  ASSERT_FALSE(ticks.ticks.empty());
  EXPECT_EQ(ticks.ticks[0].index, 1);
  EXPECT_GE(ticks.ticks[0].time, DWORD(kit::Utc(2024, 6, 9, 22)));
  // The uptrend days that traded: Thursday evening to Friday, Friday evening, Sunday night.
  std::vector<DWORD> keys;
  // The keys go from 8 to 10 June: the day of 9 June ran from Saturday 18:00 to Sunday 18:00 with
  // the market closed. Trading from Sunday 22:00 already counts as Monday's.
  for (const UptrendMessage& day : m.Uptrend(candles, "EURUSD", 0, -3)) keys.push_back(day.dayKey);
  EXPECT_EQ(keys, (std::vector<DWORD>{DWORD(kit::Utc(2024, 6, 7)), DWORD(kit::Utc(2024, 6, 8)),
                                      DWORD(kit::Utc(2024, 6, 10))}));
}

// --- untrusted requests

TEST(MarketServer, AMalformedRequestClosesOnlyItsConnectionAndClearsAndCancelsChangeNothing) {
  MarketBroker m;
  const kit::SessionId bad = m.LoggedIn();
  const kit::SessionId good = m.LoggedIn();
  m.Request(good, CMD_MKT_REQ_SUBSCRIBE, 0, Subscription({"EURUSD"}));
  // A clear request and a cancel for number 5, which was not opened as a watch list, must leave
  // the EURUSD subscription in place. The pushes checked below confirm it.
  m.Request(good, CMD_MKT_REQ_CLEAR, 0, ClearDataRequest{0, 35, Code("EURUSD")});
  m.Request(good, CMD_MKT_REQ_CANCEL, 5, CancelRecord{0x80302, Code("EURUSD"), 5});
  // The three bytes go straight to OnFrame, since Request would encode a well-formed record. They
  // are too short for a K-line request, so the server drops that session and no other.
  m.broker->OnFrame(bad, Frame{CMD_MKT_REQ_KLINE, 0, 1, {1, 2, 3}});
  EXPECT_EQ(m.out.dropped, (std::vector<kit::SessionId>{bad}));
  m.Advance(5);
  const std::vector<Sent> sent = m.Take();
  EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.session == bad; }), 0);
  EXPECT_EQ(PushedNames(Pushes(sent, good)), (std::set<std::string>{"EURUSD"}));
  EXPECT_EQ(m.Page(good, 0x80303, 0, 0, 10).rows.size(), 1u);
}

TEST(MarketServer, AnyUserNameLogsIn) {
  for (const char16_t* name : {u"80001", u"nobody", u"", u"张三"}) {
    MarketBroker m;
    // Connects without logging in, so that the answers to the login itself can be examined. Role 2
    // receives its state and the time and no dictionary.
    const kit::SessionId id = m.Connect();
    m.Request(id, CMD_MKT_REQ_LOGIN, 0, MarketLoginRequest{name, 2});
    const std::vector<Sent> sent = m.Take();
    ASSERT_EQ(kit::CoreBroker::Commands(sent), (std::vector<WORD>{CMD_MKT_LOGIN_STATE, CMD_MKT_SERVER_TIME}));
    const MarketLoginResult result = sent[0].As<MarketLoginResult>();
    EXPECT_EQ(result.state, 0);
    EXPECT_EQ(sent[1].As<ValueRecord>().value, int(m.Now()));
  }
}

// --- determinism

std::size_t HashOfPushes(std::uint64_t seed, std::size_t count, std::vector<std::uint8_t>* dictionary) {
  // Runs a new broker with the given seed until `count` quotes were pushed, and returns a hash of
  // their bytes. The dictionary is written just when one arrives, so the caller checks that it is
  // not empty.
  MarketBroker m(kit::Weekday(), kit::Seeded(seed));
  const kit::SessionId id = m.Connect();
  m.Request(id, CMD_MKT_REQ_LOGIN, 0, MarketLoginRequest{u"guest", 1});
  for (const Sent& s : m.Take())
    if (s.cmd == CMD_MKT_DICT) *dictionary = s.payload;
  SubscribeMessage all;
  for (const demo::CatalogueProduct& p : demo::CatalogueProducts()) all.codes.push_back(int(p.CodeId()));
  m.Request(id, CMD_MKT_REQ_SUBSCRIBE, 0, all);
  std::string bytes;
  std::size_t pushes = 0;
  while (pushes < count) {
    m.Advance(1);
    for (const Sent& s : m.Take()) {
      // One second can bring more pushes than are still needed. The surplus is skipped, so the
      // hash covers exactly `count` quotes.
      if (s.cmd != CMD_MKT_NOTIFY_MARKET || pushes == count) continue;
      bytes.append(s.payload.begin(), s.payload.end());
      ++pushes;
    }
  }
  // std::hash may differ between library builds, so the values are compared within one run and not
  // with a stored number.
  return std::hash<std::string>()(bytes);
}

TEST(MarketServer, TheSameSeedAndStartGiveTheSameDictionaryAndPushes) {
  std::vector<std::uint8_t> dict1, dict2, dict3;
  const std::size_t first = HashOfPushes(7, 200, &dict1);
  EXPECT_EQ(HashOfPushes(7, 200, &dict2), first);
  EXPECT_EQ(dict1, dict2);
  EXPECT_FALSE(dict1.empty());
  // Another seed changes the price walk but not the products, so the pushes differ while the
  // dictionary stays the same.
  EXPECT_NE(HashOfPushes(8, 200, &dict3), first);
  EXPECT_EQ(dict3, dict1);
}

// --- one price for the market and the trade server

TEST(MarketServer, TheTradeServerFillsAtThePricesTheMarketSidePublishes) {
  MarketBroker m;
  const kit::SessionId quotes = m.LoggedIn();
  m.Request(quotes, CMD_MKT_REQ_SUBSCRIBE, 0, Subscription({"XAUUSD"}));
  const kit::SessionId trade = m.Connect(demo::ServerKind::kTrade);
  VRM2_USERLOGIN login;
  login.loginName = u"80001";
  login.password = u"demo123";
  m.Request(trade, CMD_USER_LOGIN, 0, login);
  // Direction 1 buys at the published buy price and direction 2 sells at the sell price. Testing
  // both shows that the two sides are not swapped.
  for (BYTE direction : {BYTE(1), BYTE(2)}) {
    m.Advance(7);
    const std::vector<MarketQuoteRecord> pushes = Pushes(m.Take(), quotes);
    ASSERT_FALSE(pushes.empty());
    // No tick comes between this push and the order, so the last published quote is still the
    // current price when the order is filled.
    const MarketQuoteRecord& published = pushes.back();
    m.Request(trade, CMD_ORDER_ADD, 40 + direction,
              PendOrderRequest{0, kit::CoreBroker::Market(u"XAUUSD", direction, 0.10)});
    const std::vector<VRM2_DATA_DEAL> deals = MarketBroker::Of<VRM2_DATA_DEAL>(m.Take(), CMD_DEAL_ADD);
    ASSERT_EQ(deals.size(), 1u);
    // The deal holds a double and the quote a float, so the deal's price is narrowed before the
    // comparison.
    EXPECT_FLOAT_EQ(float(deals[0].price), direction == 1 ? published.buyPrice : published.sellPrice);
  }
}

}  // namespace

TEST(MarketServer, AKeepAliveIsAnsweredAndASilentServerAnswersAndPushesNothing) {
  MarketBroker m;
  const kit::SessionId id = m.LoggedIn();
  m.Request(id, CMD_MKT_REQ_SUBSCRIBE, 0, Subscription({"EURUSD"}));
  // Sends an empty keep-alive with its own sequence number and returns what the server sent since
  // the last Take. The answer repeats that number.
  const auto keepAlive = [&](DWORD seq) {
    m.broker->OnFrame(id, wire::Frame{CMD_MKT_REQ_KEEPALIVE, 0, seq, {}});
    return m.Take();
  };
  std::vector<kit::Sent> answers = keepAlive(7);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].cmd, CMD_MKT_KEEPALIVE);
  EXPECT_EQ(answers[0].seq, 7u);
  EXPECT_TRUE(answers[0].payload.empty());

  // Hung: nothing answered, nothing pushed, the connection stays.
  m.broker->Market().SetSilent(true);
  EXPECT_TRUE(keepAlive(8).empty());
  // Forty seconds pass the thirty-second time push, so the empty result covers that push as well
  // as the quotes.
  m.Advance(40);
  EXPECT_TRUE(m.Take().empty());
  EXPECT_TRUE(m.broker->Market().IsLoggedIn(id));

  // Back: it answers again and pushes the quotes it follows.
  m.broker->Market().SetSilent(false);
  EXPECT_EQ(keepAlive(9).size(), 1u);
  m.Advance(5);
  EXPECT_FALSE(Pushes(m.Take(), id).empty());
}
