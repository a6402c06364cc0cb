// Market-data tests against the demo broker in process: the broker on free ports with a manual
// clock, and the data interface bound to a quotefetch and a candlefetch connected to its market
// port, as the login binds them.
#pragma once

#include <memory>
#include <vector>

#include "DictTestSupport.h"
#include "demoserver/DemoServer.h"
#include "demoserver/TradingDay.h"
#include "platform/kdata/KDataClient.h"
#include "platform/kdata/MarketServerRecord.h"
#include "support/MessageLoop.h"

namespace broker {
// The libraries the data interface binds, made per test.
inline std::unique_ptr<CKDataClient> quote;
inline std::unique_ptr<CKDataClient> kline;
inline IKDataInterface* QuoteEntry() { return quote.get(); }
inline IKDataInterface* KLineEntry() { return kline.get(); }
}  // namespace broker

template <class Base>
class WithBroker : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    demo::BrokerSetup setup;
    setup.seed = 7;
    server = std::make_unique<demo::DemoServer>(setup, clock);
    ASSERT_TRUE(server->Start("127.0.0.1", 0));
    broker::quote = std::make_unique<CKDataClient>(CKDataClient::Role::kQuote);
    broker::kline = std::make_unique<CKDataClient>(CKDataClient::Role::kKLine);
  }
  void TearDown() override {
    CDataInterface::DeleteInstance();  // tells both libraries to stop calling back
    broker::quote.reset();
    broker::kline.reset();
    server->Stop();
    Base::TearDown();
  }
  // Binds the data interface to both libraries with the broker's market port as server.
  bool BindToBroker() {
    const std::vector<MarketServer> servers = {{1, CString(u"127.0.0.1"), int(server->MarketPort())}};
    return CDataInterface::GetInstance()->BindLibraries(&broker::KLineEntry, &broker::QuoteEntry, servers);
  }
  // Serves the UI thread until the broker follows `code`: a subscription travels on the quote
  // connection, apart from the requests on the K-line one, so a clock moved on before it arrives
  // pushes nothing of the code.
  bool WaitUntilFollowed(int code) {
    return PumpUntil([&] { return server->WithBroker([&](demo::Broker& b) { return b.Market().IsFollowed(code); }); });
  }
  // Moves the broker's clock on second by second, ticking it after each.
  void Advance(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1);
      server->Tick();
    }
  }

  // A Wednesday, 10:00 UTC: every product trades.
  demo::ManualClock clock{demo::DaysFromCivil(2024, 6, 5) * demo::kSecondsPerDay + 10 * 3600};
  std::unique_ptr<demo::DemoServer> server;
};
