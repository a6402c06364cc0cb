// The demo broker's limits without sockets: resting orders per account, login tokens that end with
// their session, watch lists of repeated codes, the log lines one connection may cause.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "BrokerTestKit.h"
#include "MarketTestKit.h"
#include "demoserver/ResultCodes.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/win/LogSink.h"

namespace {

using namespace kit;

// With a limit of 3, the orders with sequences 1 to 3 rest and the fourth is refused. The limit is
// set low through the setup so that the test need not place the default number.
TEST(BrokerLimits, AnAccountHoldsABoundedNumberOfRestingOrders) {
  demo::BrokerSetup setup;
  setup.maxRestingOrders = 3;
  CoreBroker b(Weekday(), setup);
  const SessionId id = b.LoggedIn(80001);
  const double ask = b.Quote("101").ask;
  // Sends one pending order 5 below the ask and returns the last frame it caused. Take empties the
  // outbox, so each call sees only its own frames; back() needs at least one frame, so the broker
  // must answer every order, refused or not.
  auto place = [&](DWORD seq) {
    b.Request(id, wire::CMD_ORDER_ADD, seq, wire::PendOrderRequest{0, CoreBroker::Pending(u"XAUUSD", 2, 1, 0.1, ask - 5)});
    return b.Take().back();
  };
  std::vector<DWORD> placed;
  for (DWORD seq = 1; seq <= 3; ++seq) {
    const Sent s = place(seq);
    ASSERT_EQ(s.cmd, wire::CMD_ORDER_ADD) << "order " << seq;
    // The id assigned by the broker is kept because the cancel request further down has to name
    // it.
    placed.push_back(s.As<VRM2_DATA_ORDER>().id);
  }
  const Sent refused = place(4);
  ASSERT_EQ(refused.cmd, wire::CMD_SIMPLE_RESPONSE);
  EXPECT_EQ(refused.As<VRM2_SIMPLE_RESPONSE>().ret, demo::kTooManyOrders);
  // The refusal carries the sequence of the request it answers, which is how a client can tell
  // which order failed.
  EXPECT_EQ(refused.seq, 4u);
  // Another account has its own allowance; a cancelled order makes room again.
  const SessionId other = b.LoggedIn(80003);
  // Account 80001 is still at its limit here, so this order is accepted only if resting orders are
  // counted per account.
  b.Request(other, wire::CMD_ORDER_ADD, 5,
            wire::PendOrderRequest{0, CoreBroker::Pending(u"XAUUSD", 2, 1, 0.1, ask - 5, 1, 80003)});
  EXPECT_EQ(b.Take().back().cmd, wire::CMD_ORDER_ADD);
  // Cancelling the first order brings 80001 from 3 resting orders down to 2, so the order with
  // sequence 7 fits again.
  b.Request(id, wire::CMD_ORDER_CANCEL, 6, wire::CancelOrderRequest{placed[0], 80001, 6, 1});
  b.Take();
  EXPECT_EQ(place(7).cmd, wire::CMD_ORDER_ADD);
}

// Each case takes the token of a live trade session, ends that session in one way or leaves it
// running, then offers the same token on a message connection.
TEST(BrokerLimits, ALoginTokenIsValidOnlyWhileItsSessionIsLoggedIn) {
  enum class End { kNone, kLogout, kDisconnect, kSecondLogin };
  const struct {
    const char* what;
    End end;
    int result;
  } cases[] = {{"logged in", End::kNone, demo::kOk},
               {"logged out", End::kLogout, demo::kWrongLogin},
               {"disconnected", End::kDisconnect, demo::kWrongLogin},
               {"replaced by a second login", End::kSecondLogin, demo::kWrongLogin}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CoreBroker b;
    const SessionId trade = b.LoggedIn(80001);
    // The token is read before the session ends; in the second-login case it therefore belongs to
    // the replaced session, not to the current one.
    const std::string token = b.Trade().TokenOf(80001);
    ASSERT_EQ(token.size(), 32u);
    switch (c.end) {
      case End::kNone: break;
      case End::kLogout: b.Request(trade, wire::CMD_USER_LOGOUT2, 2, wire::LogoutRequest{80001, 1}); break;
      case End::kDisconnect: b.broker->OnDisconnect(trade); break;
      case End::kSecondLogin: b.LoggedIn(80001); break;
    }
    // Discards the frames of the login and of the ending, so that the first frame taken below is
    // the answer to the message login.
    b.Take();
    const SessionId message = b.Connect(demo::ServerKind::kMessage);
    b.Request(message, wire::CMD_MSG_LOGIN, 3, wire::MsgLoginRequest{1, token, "80001", "1", "demo"});
    const std::vector<Sent> answers = b.Take();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.front().cmd, wire::CMD_MSG_LOGIN);
    EXPECT_EQ(answers.front().As<wire::MsgLoginResult>().result, c.result);
  }
}

TEST(BrokerLimits, AWatchListOfOneCodeRepeatedIsAnsweredOnce) {
  MarketBroker m;
  const SessionId id = m.LoggedIn();
  wire::ZiXuanMessage request{9, {}};
  const int xau = Code("XAUUSD"), eur = Code("EURUSD");
  // Every thousandth entry is EURUSD, first at i = 999 and last at i = 64999, 65 in all; the rest
  // are XAUUSD. XAUUSD comes first in the list, which fixes the row order expected below.
  for (int i = 0; i < 65535; ++i) request.entries.push_back({i % 1000 == 999 ? eur : xau, 0});
  m.Take();
  // Its cost is measured by BM_WatchListOfRepeatedCodes.
  m.Request(id, wire::CMD_MKT_REQ_ZIXUAN, 9, request);
  const auto pages = MarketBroker::Of<wire::MarketPageMessage>(m.Take(), wire::CMD_MKT_PAGE);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].rows.size(), 2u) << "each code once, in their first order";
  EXPECT_EQ(pages[0].rows[0].codeId, xau);
  EXPECT_EQ(pages[0].rows[1].codeId, eur);
  // Both are followed once: at most one push of each per tick (60 ticks), not one per repetition.
  m.Advance(60);
  std::vector<int> pushed;
  for (const auto& q : MarketBroker::Of<MarketQuoteRecord>(m.Take(), wire::CMD_MKT_NOTIFY_MARKET)) pushed.push_back(q.codeId);
  for (int code : {xau, eur}) {
    // The lower bound matters as much as the upper one: without it the test would also pass if the
    // request had subscribed to nothing.
    EXPECT_GT(std::count(pushed.begin(), pushed.end(), code), 0);
    EXPECT_LE(std::count(pushed.begin(), pushed.end(), code), 60);
  }
}

// Every log line written while it lives.
class LogLines {
 public:
  // The sink's callbacks capture nothing and find the object through Self(), so only one LogLines
  // may be alive at a time. Levels above 2 are left out.
  LogLines() {
    Self() = this;
    vlog::SetSink({[](int level) { return level <= 2; }, [](int, const CString& t) { Self()->lines.push_back(t.ToUtf8()); }});
  }
  ~LogLines() { vlog::SetSink({}); }
  // Counts lines that contain the text, not occurrences: a line holding it twice adds one.
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;

 private:
  static LogLines*& Self() {
    static LogLines* self = nullptr;
    return self;
  }
};

// Sends 1000 unwanted requests on one session of each server and checks that only the first few
// are logged, with a single summary line once the session ends.
TEST(BrokerLimits, AFloodOfBadRequestsWritesTheFirstFewLinesAndACount) {
  const struct {
    const char* what;
    demo::ServerKind server;
    WORD cmd;
    const char* line;
  } cases[] = {{"trade, unknown", demo::ServerKind::kTrade, 0x7777, "unknown request"},
               {"message, ignored", demo::ServerKind::kMessage, 0x7777, "ignored"},
               {"market, ignored", demo::ServerKind::kMarket, 0x7777, "ignored"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the broker so that it is destroyed after it; lines the broker writes while
    // shutting down still find a live object.
    LogLines log;
    CoreBroker b;
    const SessionId id = c.server == demo::ServerKind::kTrade ? b.LoggedIn() : b.Connect(c.server);
    if (c.server == demo::ServerKind::kMarket)
      b.Request(id, wire::CMD_MKT_REQ_LOGIN, 1, wire::MarketLoginRequest{u"guest", 1});
    for (int i = 0; i < 1000; ++i) b.RequestRaw(id, c.cmd, DWORD(i), {});
    // The trade and market sessions log in before the flood and are expected to show one matching
    // line fewer than kFirstLines; the message session sends nothing beforehand and shows the full
    // number.
    EXPECT_EQ(log.Count(c.line), demo::SessionLogLimit::kFirstLines - (c.server == demo::ServerKind::kMessage ? 0 : 1));
    b.broker->OnDisconnect(id);
    EXPECT_EQ(log.Count("more log lines of session"), 1) << "the count when the session ends";
  }
}

}  // namespace
