#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KDataTestKit.h"
#include "fakes/RecordingKDataCallBack.h"
#include "support/MarketFixtures.h"

namespace {

using namespace std::chrono_literals;
using KDataLifetimeRole = CKDataClient::Role;

const char* KDataLifetimeConnected(KDataLifetimeRole role) { return role == KDataLifetimeRole::kQuote ? "state 1 1 0" : "state 1 2 1"; }

// Pushes a live quote to the server's latest client about every millisecond until destroyed.
class Pusher {
 public:
  explicit Pusher(MarketServerScript& server) : thread_([this, &server] {
    int n = 0;
    while (!stop_) {
      server.Push(wire::CMD_MKT_NOTIFY_MARKET, fixtures::Quote(0x313031, n++));
      std::this_thread::sleep_for(1ms);
    }
  }) {}
  ~Pusher() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Once slot 11 returns nothing of the library runs or will run, though the server keeps pushing;
// slot 0 afterwards binds and connects again.
TEST(KDataLifetime, InformExitReturnsOnlyOnceNoCallbackRunsOrWillRun) {
  MarketServerScript server;
  RecordingKDataCallBack callback;
  callback.delay = 20ms;  // a call is likely in progress when slot 11 comes
  CKDataClient library(KDataLifetimeRole::kQuote);
  Bind(&library, &callback, server.Port());
  ASSERT_TRUE(callback.WaitFor(KDataLifetimeConnected(KDataLifetimeRole::kQuote)));
  Pusher pusher(server);
  ASSERT_TRUE(callback.waiter.WaitUntil([&] { return callback.events.size() >= 5; }));

  EXPECT_EQ(library.InformExit(), 1);
  EXPECT_EQ(callback.running, 0);
  const int calls = callback.calls;
  std::this_thread::sleep_for(1s);  // the server keeps pushing all along
  EXPECT_EQ(callback.calls, calls);
  EXPECT_EQ(library.InformExit(), 0);  // nothing bound any more

  Bind(&library, &callback, server.Port());
  ASSERT_TRUE(callback.WaitFor(KDataLifetimeConnected(KDataLifetimeRole::kQuote), 2));
  ASSERT_TRUE(callback.waiter.WaitUntil([&] { return callback.calls > calls + 3; }));
  library.InformExit();
  EXPECT_EQ(callback.overlaps, 0);
}

// Inside its own callback slot 11 cannot wait for that callback; nothing follows once it returns.
TEST(KDataLifetime, InformExitInsideACallbackStopsTheLibraryOnceTheCallbackReturns) {
  LogCapture log;
  MarketServerScript server;
  RecordingKDataCallBack callback;
  CKDataClient library(KDataLifetimeRole::kKLine);
  std::atomic<int> exits{0};
  callback.inside = [&](const std::string& event) {
    if (event.rfind("quote", 0) == 0 && exits++ == 0) library.InformExit();
  };
  Bind(&library, &callback, server.Port());
  ASSERT_TRUE(callback.WaitFor(KDataLifetimeConnected(KDataLifetimeRole::kKLine)));
  {
    Pusher pusher(server);
    ASSERT_TRUE(callback.waiter.WaitUntil([&] { return callback.events.size() >= 2; }));
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(callback.Only("quote").size(), 1u);
  EXPECT_EQ(log.Count("exit inside a callback"), 1);

  // The program binds again later, from its own thread.
  Bind(&library, &callback, server.Port());
  ASSERT_TRUE(callback.WaitFor(KDataLifetimeConnected(KDataLifetimeRole::kKLine), 2));
}

// Both libraries bound and pushing: the callbacks of one library never overlap each other (those of
// the two may). Then the rebinding worker's sequence: slot 11 on both, a pause of 1000 ms, slot 0 on
// both again.
TEST(KDataLifetime, TwoLibrariesRunAtOnceAndRebindAsTheWorkerDoes) {
  MarketServerScript quoteServer, klineServer;
  RecordingKDataCallBack quoteCallback, klineCallback;
  quoteCallback.delay = klineCallback.delay = 1ms;
  CKDataClient quotefetch(KDataLifetimeRole::kQuote), candlefetch(KDataLifetimeRole::kKLine);
  Bind(&quotefetch, &quoteCallback, quoteServer.Port());
  Bind(&candlefetch, &klineCallback, klineServer.Port());
  ASSERT_TRUE(quoteCallback.WaitFor(KDataLifetimeConnected(KDataLifetimeRole::kQuote)));
  ASSERT_TRUE(klineCallback.WaitFor(KDataLifetimeConnected(KDataLifetimeRole::kKLine)));
  {
    Pusher quotes(quoteServer), klines(klineServer);
    ASSERT_TRUE(quoteCallback.waiter.WaitUntil([&] { return quoteCallback.calls >= 100; }));
    ASSERT_TRUE(klineCallback.waiter.WaitUntil([&] { return klineCallback.calls >= 100; }));

    candlefetch.InformExit();
    quotefetch.InformExit();
    const int quoteCalls = quoteCallback.calls, klineCalls = klineCallback.calls;
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(quoteCallback.calls, quoteCalls);
    EXPECT_EQ(klineCallback.calls, klineCalls);

    Bind(&quotefetch, &quoteCallback, quoteServer.Port());
    Bind(&candlefetch, &klineCallback, klineServer.Port());
    ASSERT_TRUE(quoteCallback.WaitFor(KDataLifetimeConnected(KDataLifetimeRole::kQuote), 2));
    ASSERT_TRUE(klineCallback.WaitFor(KDataLifetimeConnected(KDataLifetimeRole::kKLine), 2));
    ASSERT_TRUE(quoteCallback.waiter.WaitUntil([&] { return quoteCallback.calls > quoteCalls + 10; }));
    ASSERT_TRUE(klineCallback.waiter.WaitUntil([&] { return klineCallback.calls > klineCalls + 10; }));
  }
  EXPECT_EQ(quoteCallback.overlaps, 0);
  EXPECT_EQ(klineCallback.overlaps, 0);
}

}  // namespace
