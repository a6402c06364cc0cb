// One tick of the demo broker with 2,000 market sessions, each logged in and following every code:
// the cost of the live quote fan-out under the broker's lock. The output discards what it is given,
// as a connection's queue would take it.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "demoserver/Broker.h"
#include "demoserver/BrokerClock.h"
#include "demoserver/Catalogue.h"
#include "demoserver/TradingDay.h"
#include "platform/wire/MarketCodec.h"
#include "platform/wire/MarketCommands.h"

namespace {

const std::int64_t kStart = demo::DaysFromCivil(2024, 6, 5) * demo::kSecondsPerDay + 10 * 3600;

class DiscardingOutput : public demo::IBrokerOutput {
 public:
  void Send(demo::SessionId, WORD, WORD, DWORD, const std::vector<std::uint8_t>& payload) override {
    bytes += payload.size();
    ++frames;
  }
  void SendFrame(demo::SessionId, const wire::SharedFrame& frame) override {
    if (!frame || frame->size() < wire::kFrameHeaderSize) return;
    bytes += frame->size() - wire::kFrameHeaderSize;
    ++frames;
  }
  void SendFrames(demo::SessionId session, const std::vector<wire::SharedFrame>& list) override {
    for (const wire::SharedFrame& frame : list) SendFrame(session, frame);
  }
  void Drop(demo::SessionId) override {}
  std::size_t Backlog(demo::SessionId) const override { return 0; }
  std::size_t bytes = 0;
  std::size_t frames = 0;
};

template <class T>
void Request(demo::Broker& broker, demo::SessionId id, WORD cmd, const T& payload) {
  std::vector<std::uint8_t> bytes;
  wire::Encode(payload, &bytes);
  broker.OnFrame(id, wire::Frame{cmd, 0, 1, bytes});
}

void BM_TickWithMarketSessions(benchmark::State& state) {
  const int sessions = int(state.range(0));
  demo::ManualClock clock(kStart);
  DiscardingOutput out;
  demo::BrokerSetup setup;
  setup.seed = 7;
  demo::Broker broker(setup, clock, out);
  wire::SubscribeMessage all;
  for (const demo::CatalogueProduct& p : demo::CatalogueProducts()) all.codes.push_back(int(p.CodeId()));
  for (int i = 1; i <= sessions; ++i) {
    broker.OnConnect(demo::ServerKind::kMarket, demo::SessionId(i));
    Request(broker, demo::SessionId(i), wire::CMD_MKT_REQ_LOGIN, wire::MarketLoginRequest{u"guest", 1});
    Request(broker, demo::SessionId(i), wire::CMD_MKT_REQ_SUBSCRIBE, all);
  }
  broker.Tick();
  out.frames = 0;
  for (auto _ : state) {
    clock.Advance(1);  // a second later every code has a newer tick
    broker.Tick();
  }
  state.counters["frames/tick"] = double(out.frames) / double(state.iterations());
}
BENCHMARK(BM_TickWithMarketSessions)->Arg(2000)->Unit(benchmark::kMillisecond);

// A watch list of the longest size the wire allows that repeats two codes: the broker answers each
// code once, so the request costs what reading the list costs, not one row per repetition.
void BM_WatchListOfRepeatedCodes(benchmark::State& state) {
  demo::ManualClock clock(kStart);
  DiscardingOutput out;
  demo::BrokerSetup setup;
  setup.seed = 7;
  demo::Broker broker(setup, clock, out);
  broker.OnConnect(demo::ServerKind::kMarket, demo::SessionId(1));
  Request(broker, demo::SessionId(1), wire::CMD_MKT_REQ_LOGIN, wire::MarketLoginRequest{u"guest", 1});
  const int xau = int(demo::FindCatalogueProduct("XAUUSD")->CodeId());
  const int eur = int(demo::FindCatalogueProduct("EURUSD")->CodeId());
  wire::ZiXuanMessage request{9, {}};
  for (int i = 0; i < 65535; ++i) request.entries.push_back({i % 1000 == 999 ? eur : xau, 0});
  std::vector<std::uint8_t> bytes;
  wire::Encode(request, &bytes);
  for (auto _ : state) broker.OnFrame(demo::SessionId(1), wire::Frame{wire::CMD_MKT_REQ_ZIXUAN, 0, 9, bytes});
}
BENCHMARK(BM_WatchListOfRepeatedCodes)->Unit(benchmark::kMillisecond);

}  // namespace
