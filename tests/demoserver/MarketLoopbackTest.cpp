// The demo broker's market server on 127.0.0.1 in process, driven through the two market-data
// libraries as the terminal drives them: both connect to the one market port and log in, then live
// pushes, pages and K-lines; and connections that misbehave or do not keep up.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <vector>

#include "MarketTestKit.h"
#include "demoserver/Catalogue.h"
#include "demoserver/DemoServer.h"
#include "demoserver/MarketFeed.h"
#include "fakes/RecordingKDataCallBack.h"
#include "platform/kdata/KDataClient.h"
#include "platform/wire/MarketCodec.h"
#include "platform/wire/MarketCommands.h"
#include "support/RawTcp.h"

namespace {

using kit::Bytes;

const int kGold = 0x313031;    // XAUUSD, source "101"
const int kEuro = 0x313131;    // EURUSD, source "111"

// The broker on free ports, seed 7, with a manual clock that the test ticks.
struct MarketLoopbackBroker {
  MarketLoopbackBroker() : clock(kit::Weekday()) {
    demo::BrokerSetup setup;
    setup.seed = 7;
    server = std::make_unique<demo::DemoServer>(setup, clock);
    EXPECT_TRUE(server->Start("127.0.0.1", 0));
  }
  // Moves the clock on second by second, ticking the broker after each.
  void Advance(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1);
      server->Tick();
    }
  }
  demo::ManualClock clock;
  std::unique_ptr<demo::DemoServer> server;
};

// One market-data library bound to the broker's market port, as the login window binds it: one
// record that lists the market server as a type-1 server, for both libraries.
struct Library {
  explicit Library(CKDataClient::Role role, WORD port) : client(role) {
    const Bytes record = BuildMarketServerRecord(1, {{1, CString(u"127.0.0.1"), int(port)}});
    EXPECT_EQ(client.Register(&callback, record.data(), DWORD(record.size())), 1);
  }
  ~Library() { client.InformExit(); }
  CKDataClient client;
  RecordingKDataCallBack callback;
};

// A quotefetch logged in, its start-up records received.
std::unique_ptr<Library> Quotes(const MarketLoopbackBroker& broker) {
  auto quotes = std::make_unique<Library>(CKDataClient::Role::kQuote, broker.server->MarketPort());
  EXPECT_TRUE(quotes->callback.WaitFor("state 1 1 0"));
  quotes->client.Login(u"guest");
  EXPECT_TRUE(quotes->callback.WaitFor("datasrc 1"));
  return quotes;
}

// Requests a page and waits for it: whatever was asked before has reached the server.
void Sync(Library& quotes, int pagesBefore) {
  const MarketPageRequest page{1, 0x80303, 0, 0, 0, 10};
  quotes.client.RequestMarket(&page);
  ASSERT_TRUE(quotes.callback.WaitFor("page 1", pagesBefore + 1));
}

TEST(MarketLoopback, BothLibrariesConnectToTheOneMarketPortAndLogIn) {
  MarketLoopbackBroker broker;
  const std::string time = "time " + std::to_string(broker.clock.Now());
  Library quotes(CKDataClient::Role::kQuote, broker.server->MarketPort());
  ASSERT_TRUE(quotes.callback.WaitFor("state 1 1 0"));
  quotes.client.Login(u"somebody");  // no account of that name: market data needs none
  ASSERT_TRUE(quotes.callback.WaitFor("datasrc 1"));
  // A first login keeps state 1 (state 3 reports a login after an earlier one).
  // Each product is listed twice in the dictionary: under the watch-list editor's category and the board's.
  std::vector<std::string> expected = {"state 1 1 0", "login 1 0 0", time, "dict " + std::to_string(2 * demo::CatalogueProducts().size()), "pastdict 0",
                                       "spread", "bourse 5"};
  for (const demo::CatalogueProduct& p : demo::CatalogueProducts())
    expected.push_back("coderecord " + std::to_string(p.CodeId()));
  for (const char* last : {"snapshotnum 0", "packages 1", "marketstate 8 1", "datasrc 1"}) expected.push_back(last);
  EXPECT_EQ(quotes.callback.Only(""), expected);

  RecordingKDataCallBack& q = quotes.callback;
  const DictRecord* gold = nullptr;
  for (const DictRecord& d : q.dicts.at(0).elements)
    if (int(d.codeId) == kGold) gold = &d;
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->priceDigits, 2);
  EXPECT_EQ(std::vector<int>(gold->typeKey, gold->typeKey + 3), (std::vector<int>{1, 3, 8}));
  EXPECT_EQ(std::u16string(gold->code), u"XAUUSD");
  EXPECT_EQ(std::u16string(gold->nameSc), u"现货黄金");
  EXPECT_EQ(std::u16string(gold->nameTc), u"現貨黃金");
  EXPECT_EQ(std::u16string(gold->nameEn), u"Spot Gold");
  EXPECT_EQ(gold->visibilityMask & 1, 1u);
  for (const CodeRecord& r : q.codeRecords) EXPECT_EQ(r.dayStartMinutes, 1080);
  EXPECT_EQ(q.spreads.at(0).counts[0], demo::CatalogueProducts().size());
  EXPECT_EQ(q.logins.at(0).state, 0);

  Library candles(CKDataClient::Role::kKLine, broker.server->MarketPort());
  ASSERT_TRUE(candles.callback.WaitFor("state 1 2 1"));
  candles.client.Login(u"somebody");
  ASSERT_TRUE(candles.callback.WaitFor(time));
  EXPECT_EQ(candles.callback.Only(""), (std::vector<std::string>{"state 1 2 1", "login 2 0 0", time}));
}

TEST(MarketLoopback, SubscribedQuotesArePushedAndChartsGetTheirBars) {
  MarketLoopbackBroker broker;
  std::unique_ptr<Library> quotes = Quotes(broker);
  int codes[SubscribeList::kMaxCodes] = {kGold, kEuro};
  const SubscribeList list{0, 2, codes};
  ASSERT_EQ(quotes->client.SubscribeMarket(&list), 1);
  Sync(*quotes, 0);
  broker.Advance(10);
  RecordingKDataCallBack& q = quotes->callback;
  ASSERT_TRUE(q.WaitFor("quote " + std::to_string(kGold)));
  ASSERT_TRUE(q.WaitFor("quote " + std::to_string(kEuro)));
  Sync(*quotes, 1);  // every push of those ten seconds is in
  q.waiter.Read([&] {
    for (const MarketQuoteRecord& quote : q.quotes) {
      EXPECT_TRUE(quote.codeId == kGold || quote.codeId == kEuro) << quote.codeId;
      kit::ExpectSoundQuote(quote);
    }
    return 0;
  });
  EXPECT_EQ(q.Count("buysell " + std::to_string(kGold)), q.Count("quote " + std::to_string(kGold)));

  const MarketPageRequest fx{2, 0x80302, 0, 0, 0, 100};
  quotes->client.RequestMarket(&fx);
  ASSERT_TRUE(q.WaitFor("page 8"));

  Library candles(CKDataClient::Role::kKLine, broker.server->MarketPort());
  ASSERT_TRUE(candles.callback.WaitFor("state 1 2 1"));
  candles.client.Login(u"guest");
  const KLineRequest minutes{3, 0x80301, kGold, DWORD(broker.clock.Now() + 500), -500, 0, 35, 0};
  candles.client.RequestKLine(&minutes);
  EXPECT_TRUE(candles.callback.WaitFor("kline " + std::to_string(kGold) + " 500"));
}

// A raw connection to the market port that writes frames and reads when told.
class RawClient {
 public:
  explicit RawClient(WORD port, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  }
  ~RawClient() { ::close(fd_); }
  void Write(WORD command, DWORD sequence, const Bytes& payload) {
    Bytes frame;
    ASSERT_TRUE(wire::EncodeFrame(command, 0, sequence, payload.data(), payload.size(), &frame));
    ASSERT_EQ(::write(fd_, frame.data(), frame.size()), ssize_t(frame.size()));
  }
  template <class T>
  void Request(WORD command, DWORD sequence, const T& payload) {
    Bytes bytes;
    ASSERT_TRUE(wire::Encode(payload, &bytes));
    Write(command, sequence, bytes);
  }
  // True once the server has closed the connection (all it sent is read and dropped).
  bool ClosedByServer() {
    for (int i = 0; i < 500; ++i) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(fd_, buf, sizeof(buf));
      if (n <= 0) return true;
    }
    return false;
  }
  // True when the server has not closed the connection within `ms`.
  bool OpenFor(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return true;
    char buf[16];
    return ::recv(fd_, buf, sizeof(buf), MSG_PEEK) > 0;
  }

 private:
  int fd_ = -1;
};

TEST(MarketLoopback, AMalformedRequestClosesOnlyItsOwnConnection) {
  MarketLoopbackBroker broker;
  std::unique_ptr<Library> quotes = Quotes(broker);
  RawClient raw(broker.server->MarketPort());
  raw.Write(wire::CMD_MKT_REQ_KLINE, 1, {1, 2, 3});
  EXPECT_TRUE(raw.ClosedByServer());
  Sync(*quotes, 0);
  EXPECT_EQ(quotes->callback.Count("state 4 1 0"), 0);
}

TEST(MarketLoopback, AConnectionThatDoesNotReadStallsNeitherTheWalkNorTheOthers) {
  MarketLoopbackBroker broker;
  std::unique_ptr<Library> quotes = Quotes(broker);
  int codes[SubscribeList::kMaxCodes] = {kGold, kEuro};
  const SubscribeList list{0, 2, codes};
  quotes->client.SubscribeMarket(&list);

  // It asks for far more than its socket holds and never reads.
  RawClient slow(broker.server->MarketPort(), 4096);
  slow.Request(wire::CMD_MKT_REQ_LOGIN, 0, wire::MarketLoginRequest{u"slow", 1});
  wire::SubscribeMessage all;
  for (const demo::CatalogueProduct& p : demo::CatalogueProducts()) all.codes.push_back(int(p.CodeId()));
  slow.Request(wire::CMD_MKT_REQ_SUBSCRIBE, 0, all);
  for (DWORD i = 1; i <= 200; ++i) {
    slow.Request(wire::CMD_MKT_REQ_KLINE, i, KLineRequest{int(i), 0, kGold, DWORD(broker.clock.Now()), -2000, 0, 35, 0});
  }
  Sync(*quotes, 0);
  const int before = quotes->callback.Count("quote " + std::to_string(kEuro));
  broker.Advance(30);
  EXPECT_TRUE(quotes->callback.WaitFor("quote " + std::to_string(kEuro), before + 2));
  Sync(*quotes, 1);
  EXPECT_EQ(quotes->callback.Count("state 4 1 0"), 0);
}

}  // namespace

TEST(MarketLoopback, TheMarketServerStopsAndComesBackAloneOnItsPort) {
  MarketLoopbackBroker broker;
  const WORD port = broker.server->MarketPort();
  std::unique_ptr<Library> quotes = Quotes(broker);
  RawClient trade(broker.server->TradePort());  // a connection of another server

  broker.server->StopMarket();
  EXPECT_TRUE(quotes->callback.WaitFor("state 4 1 0"));
  {
    // Nothing listens on the market port now.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
  }
  EXPECT_TRUE(trade.OpenFor(200));  // the trade server keeps its connection

  ASSERT_TRUE(broker.server->RestartMarket());
  EXPECT_EQ(broker.server->MarketPort(), port);
  std::unique_ptr<Library> again = Quotes(broker);
  broker.Advance(1);
  Sync(*again, 0);

  broker.server->Stop();
  EXPECT_FALSE(broker.server->RestartMarket());  // not after the whole broker stopped
}
