// The market-side tests' broker: a Broker on a manual clock whose trade server fills at the walk,
// driven by encoded market requests without sockets, and helpers to pick answers by command and
// to check prices against a product's digits and spread band.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "BrokerTestKit.h"
#include "demoserver/Broker.h"
#include "demoserver/Catalogue.h"
#include "demoserver/MarketFeed.h"
#include "platform/wire/MarketCodec.h"
#include "platform/wire/MarketCommands.h"

namespace kit {

inline demo::BrokerSetup Seeded(std::uint64_t seed, bool weekendClosed = false) {
  demo::BrokerSetup setup;
  setup.seed = seed;
  setup.weekendClosed = weekendClosed;
  return setup;
}

inline const demo::CatalogueProduct& Product(const char* name) { return *demo::FindCatalogueProduct(name); }
inline int Code(const char* name) { return int(Product(name).CodeId()); }

class MarketBroker {
 public:
  explicit MarketBroker(std::int64_t start = Weekday(), demo::BrokerSetup setup = Seeded(7))
      : clock(start), broker(std::make_unique<demo::Broker>(setup, clock, out)) {}

  demo::ManualClock clock;
  RecordingOutput out;
  std::unique_ptr<demo::Broker> broker;

  SessionId Connect(demo::ServerKind kind = demo::ServerKind::kMarket) {
    const SessionId id = next_++;
    broker->OnConnect(kind, id);
    return id;
  }
  // A market connection of `library` (1 quotefetch, 2 candlefetch), logged in, its answers taken.
  SessionId LoggedIn(int library = 1) {
    const SessionId id = Connect();
    Request(id, wire::CMD_MKT_REQ_LOGIN, 0, wire::MarketLoginRequest{u"guest", library});
    Take();
    return id;
  }
  template <class T>
  void Request(SessionId id, WORD cmd, DWORD seq, const T& payload) {
    Bytes bytes;
    ASSERT_TRUE(wire::Encode(payload, &bytes));
    broker->OnFrame(id, wire::Frame{cmd, 0, seq, bytes});
  }
  std::vector<Sent> Take() {
    std::vector<Sent> taken(out.sent.begin() + std::ptrdiff_t(taken_), out.sent.end());
    taken_ = out.sent.size();
    return taken;
  }
  // Moves the clock on by `seconds` in steps of `step`, ticking the broker after each.
  void Advance(std::int64_t seconds, std::int64_t step = 1) {
    for (std::int64_t done = 0; done < seconds; done += step) {
      clock.Advance(std::min(step, seconds - done));
      broker->Tick();
    }
  }
  std::int64_t Now() const { return clock.Now(); }

  // The one answer a request gave.
  template <class T>
  T Ask(SessionId id, WORD cmd, DWORD seq, const auto& request, WORD answer) {
    Take();
    Request(id, cmd, seq, request);
    const std::vector<T> all = Of<T>(Take(), answer);
    EXPECT_EQ(all.size(), 1u) << "answers 0x" << std::hex << answer;
    return all.empty() ? T{} : all.front();
  }
  wire::KLineMessage KLines(SessionId id, const char* product, int kind, std::int64_t start, int count) {
    const KLineRequest r{++seq_, 0, Code(product), DWORD(start), short(count), 0, kind, 0};
    return Ask<wire::KLineMessage>(id, wire::CMD_MKT_REQ_KLINE, DWORD(r.requestId), r, wire::CMD_MKT_KLINE);
  }
  wire::TickMessage Ticks(SessionId id, const char* product, int position, int count) {
    const TickRequest r{++seq_, 0, Code(product), position, count, 0, 0};
    return Ask<wire::TickMessage>(id, wire::CMD_MKT_REQ_TICK, DWORD(r.requestId), r, wire::CMD_MKT_TICK);
  }
  wire::MarketPageMessage Page(SessionId id, DWORD typeKey, WORD sortKey, WORD order, WORD count) {
    const MarketPageRequest r{++seq_, typeKey, sortKey, order, 0, count};
    return Ask<wire::MarketPageMessage>(id, wire::CMD_MKT_REQ_PAGE, DWORD(r.requestId), r, wire::CMD_MKT_PAGE);
  }
  std::vector<wire::UptrendMessage> Uptrend(SessionId id, const char* product, DWORD dayKey, short days) {
    const UptrendRequest r{++seq_, 0, Code(product), dayKey, days, 0};
    Take();
    Request(id, wire::CMD_MKT_REQ_UPTREND, DWORD(r.requestId), r);
    return Of<wire::UptrendMessage>(Take(), wire::CMD_MKT_UPTREND);
  }

  // The payloads of `cmd` among `sent`, in order.
  template <class T>
  static std::vector<T> Of(const std::vector<Sent>& sent, WORD cmd) {
    std::vector<T> all;
    for (const Sent& s : sent)
      if (s.cmd == cmd) all.push_back(s.As<T>());
    return all;
  }

 private:
  SessionId next_ = 1;
  std::size_t taken_ = 0;
  int seq_ = 100;
};

// A price as a whole number of the product's points; fails the test when it is not one. The wire
// carries a float: five figures and two decimals lie up to a float step from their point.
inline std::int64_t Points(const demo::CatalogueProduct& p, float price) {
  const double scale = std::pow(10.0, int(p.digits));
  const double scaled = double(price) * scale;
  const double step = double(std::nextafter(price, std::numeric_limits<float>::infinity()) - price) * scale;
  EXPECT_NEAR(scaled, std::round(scaled), std::max(0.05, step)) << p.name << " " << price;
  return std::llround(scaled);
}

// A quote that carries prices as the quote board reads them: bid < last < ask on the product's
// points, a spread within its band, the day's range around the last.
inline void ExpectSoundQuote(const MarketQuoteRecord& q) {
  const demo::CatalogueProduct* p = demo::FindProductByCode(q.codeId);
  ASSERT_NE(p, nullptr);
  const std::int64_t ask = Points(*p, q.buyPrice), bid = Points(*p, q.sellPrice), last = Points(*p, q.last);
  EXPECT_LT(bid, last) << p->name;
  EXPECT_LT(last, ask) << p->name;
  EXPECT_GE(ask - bid, p->spreadPoints) << p->name;
  EXPECT_LE(ask - bid, p->maxSpreadPoints) << p->name;
  EXPECT_LE(Points(*p, q.low), last) << p->name;
  EXPECT_GE(Points(*p, q.high), last) << p->name;
  Points(*p, q.open);
  Points(*p, q.prevClose);
  EXPECT_NE(q.time, 0u);
  EXPECT_NE(q.precedence, 0u);
  EXPECT_EQ(q.typeKey, p->TypeKey());
}

}  // namespace kit
