/*
 * Runs the market-data client in its quote and K-line roles against servers the tests script
 * themselves, and checks both ends of the wire. Bind hands the client a callback and a port; what
 * the client reports comes back as short text events such as "state 1 1 0", which the tests wait
 * for and compare in order. Requests go the other way: the server side keeps the received frames,
 * whose command, sequence and payload are then decoded and compared. A request made before the
 * connect completes is queued, so tests of direct sending first wait for state 1, while the later
 * tests hold the connect open on purpose.
 */
#include <gtest/gtest.h>

#include "KDataTestKit.h"
#include "fakes/RecordingKDataCallBack.h"
#include "support/MarketFixtures.h"

namespace {

using namespace std::chrono_literals;
using Role = CKDataClient::Role;

// The three numbers are the state, the server type and the kind. The quote role reports type 1 and
// kind 0, the K-line role type 2 and kind 1, so an event shows which client it came from even when
// two share a callback.
const char* Connected(Role role) { return role == Role::kQuote ? "state 1 1 0" : "state 1 2 1"; }
const char* Failed(Role role) { return role == Role::kQuote ? "state 4 1 0" : "state 4 2 1"; }
const char* Reconnected(Role role) { return role == Role::kQuote ? "state 3 1 0" : "state 3 2 1"; }

// Binds each library twice, with InformExit between, to a listening port and then to a refused
// one. The final list of state events must hold just those two, so an extra state event recorded
// from InformExit would fail the test.
TEST(KDataConnect, EachLibraryReportsItsServerTypeAndKindOnConnectAndOnARefusedConnect) {
  struct Case {
    IKDataInterface* library;
    Role role;
  };
  for (const Case& c : {Case{GetKDataInterface_Market(), Role::kQuote}, Case{GetKDataInterface(), Role::kKLine}}) {
    RecordingKDataCallBack callback;
    MarketServerScript server;
    EXPECT_EQ(Bind(c.library, &callback, server.Port()), 1);
    ASSERT_TRUE(callback.WaitFor(Connected(c.role)));
    c.library->InformExit();

    EXPECT_EQ(Bind(c.library, &callback, rawtcp::RefusedPort()), 1);
    ASSERT_TRUE(callback.WaitFor(Failed(c.role)));
    c.library->InformExit();
    EXPECT_EQ(callback.Only("state"), (std::vector<std::string>{Connected(c.role), Failed(c.role)}));
  }
  // The two getters must give different objects, and repeated calls the same one; otherwise a
  // binding made through one call would not be there for the next.
  EXPECT_NE(GetKDataInterface(), GetKDataInterface_Market());
  EXPECT_EQ(GetKDataInterface(), GetKDataInterface());
}

// The login window waits for state 1 or 4: a record it cannot use must still end in state 4.
TEST(KDataConnect, ARecordWithoutAUsableServerReportsState4) {
  // Two records that fail in different ways: the first is complete but has a server text of 1024
  // characters, the second is the same record with its last byte missing.
  const Bytes unusable = BuildMarketServerRecord(0, {{1, CString(std::u16string(1024, u'a')), 80}});
  const Bytes cut(unusable.begin(), unusable.end() - 1);
  for (const Bytes& record : {unusable, cut}) {
    RecordingKDataCallBack callback;
    CKDataClient library(Role::kQuote);
    // Register's return of 0 is not the whole answer: the failure must also arrive as a state 4
    // event.
    EXPECT_EQ(library.Register(&callback, record.data(), DWORD(record.size())), 0);
    ASSERT_TRUE(callback.WaitFor(Failed(Role::kQuote)));
  }
  // Here the record is usable and the callback is null. Register has nobody to report to, so its
  // return value is the one sign of the refusal.
  CKDataClient library(Role::kQuote);
  const Bytes record = RecordFor(80);
  EXPECT_EQ(library.Register(nullptr, record.data(), DWORD(record.size())), 0);
}

// The answer decides the outcome: 0 accepts the login, a negative value refuses it. Both bindings
// run on one client object, because the client has to remember the first login's result to report
// state 3 after the second.
TEST(KDataConnect, AnAcceptedLoginAfterAnEarlierOneIsAReconnectionWithState3) {
  struct Case {
    Role role;
    int answer;
    // The event expected for the answer: server type, answer code, then 0, so the quote role
    // refused with -3 gives "login 1 -3 0".
    const char* login;
  };
  const Case cases[] = {
      {Role::kQuote, 0, "login 1 0 0"},
      {Role::kKLine, 0, "login 2 0 0"},
      {Role::kQuote, -3, "login 1 -3 0"},
      {Role::kKLine, -1, "login 2 -1 0"},
  };
  for (const Case& c : cases) {
    RecordingKDataCallBack callback;
    // The server time after the answer marks the end of what the login brought.
    MarketServerScript server([&](const MarketServerScript::Conn& conn, wire::Frame& f) {
      LoginAnswer(c.answer)(conn, f);
      if (f.command == wire::CMD_MKT_REQ_LOGIN) MarketServerScript::Answer(conn, wire::CMD_MKT_SERVER_TIME, 0, ValueRecord{1});
    });
    CKDataClient library(c.role);
    Bind(&library, &callback, server.Port());
    ASSERT_TRUE(callback.WaitFor(Connected(c.role)));
    // The first login leaves the state at 1: the program reads it as a first connection.
    EXPECT_EQ(library.Login(u"张三"), 1);
    ASSERT_TRUE(callback.WaitFor("time 1"));
    EXPECT_EQ(callback.Only(""), (std::vector<std::string>{Connected(c.role), c.login, "time 1"})) << c.login;

    // A second login on a fresh binding: state 3 follows it when the first one was accepted.
    Bind(&library, &callback, server.Port());
    // The callback keeps the events of both bindings, so the test waits for the second occurrence;
    // a plain wait would be met at once by the first connect.
    ASSERT_TRUE(callback.WaitFor(Connected(c.role), 2));
    EXPECT_EQ(library.Login(u"张三"), 1);
    ASSERT_TRUE(callback.WaitFor("time 1", 2));
    // For the quote role with answer 0 the full list is state 1, login, time, state 1, login,
    // state 3, time. With answer -3 the state 3 entry is missing and the rest is unchanged. State
    // 3 must come after the login answer and before the server time that follows it.
    std::vector<std::string> expected = {Connected(c.role), c.login, "time 1", Connected(c.role), c.login};
    if (c.answer >= 0) expected.push_back(Reconnected(c.role));
    expected.push_back("time 1");
    EXPECT_EQ(callback.Only(""), expected) << c.login;

    // The first frame received is the first login; its name is not ASCII, so this also checks that
    // the text survives encoding.
    wire::MarketLoginRequest sent;
    ASSERT_TRUE(wire::Decode(server.Received().at(0).payload, &sent));
    EXPECT_EQ(sent.userName, CString(u"张三"));
  }
}

// One row per request slot: what the program calls, and what the server must decode from it.
struct RequestRow {
  const char* name;
  std::function<int(IKDataInterface*)> call;
  WORD command;
  // The id the request carries, so the page request and its cancel both have 41. The login,
  // subscription and clear rows expect 0.
  DWORD sequence;
  std::function<bool(const Bytes&)> decodesAsSent;
};

// Captures the sent record by value, so the check stays valid after the caller's record is gone. A
// payload that does not decode as T fails the row, as does one whose decoded bytes differ.
template <class T>
std::function<bool(const Bytes&)> SameRecord(T sent) {
  return [sent](const Bytes& payload) {
    T got{};
    return wire::Decode(payload, &got) && fixtures::SameBytes(got, sent);
  };
}

// Waits for the connection before the first call, so the rows test direct sending and not the
// queue. Frames are matched to rows by index: the order of the rows is the order required on the
// wire, and a surplus frame already received fails the size check.
void SendAndCheck(Role role, const std::vector<RequestRow>& rows) {
  RecordingKDataCallBack callback;
  MarketServerScript server;
  CKDataClient library(role);
  Bind(&library, &callback, server.Port());
  ASSERT_TRUE(callback.WaitFor(Connected(role)));
  for (const RequestRow& row : rows) EXPECT_EQ(row.call(&library), 1) << row.name;
  ASSERT_TRUE(server.WaitForFrames(rows.size()));
  const std::vector<wire::Frame> frames = server.Received();
  ASSERT_EQ(frames.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(frames[i].command, rows[i].command) << rows[i].name;
    EXPECT_EQ(frames[i].sequence, rows[i].sequence) << rows[i].name;
    EXPECT_EQ(frames[i].flags, 0) << rows[i].name;
    EXPECT_TRUE(rows[i].decodesAsSent(frames[i].payload)) << rows[i].name;
  }
}

TEST(KDataConnect, EveryQuotefetchRequestSlotSendsItsRecordInOrder) {
  // Static, like the two code arrays below, so that the lambdas without captures can use them. The
  // entry with code -5 checks that a negative code keeps its sign.
  static const ZiXuanEntry entries[] = {{0x313031, 0x80301}, {0x313231, 0x80302}, {-5, 0}};
  static int full[SubscribeList::kMaxCodes];
  for (int i = 0; i < SubscribeList::kMaxCodes; ++i) full[i] = 1000 + i;
  static int partly[SubscribeList::kMaxCodes];
  // Holds 7 to 11 and then -1. The list built from it states a count of 5, so a client that sent
  // the whole array would fail the comparison with {7, 8, 9, 10, 11}.
  for (int i = 0; i < SubscribeList::kMaxCodes; ++i) partly[i] = i < 5 ? 7 + i : -1;  // the rest is unused

  const MarketPageRequest page{41, 0x80301, 8, 2, 0, 500};
  const CancelRecord cancel{0x80301, 0x313031, 41};
  // Compares the complete code vector, so both a missing code and a trailing unused one are
  // caught.
  auto subscription = [](std::vector<int> codes) {
    return [codes](const Bytes& payload) {
      wire::SubscribeMessage got;
      return wire::Decode(payload, &got) && got.reserved == 0 && got.codes == codes;
    };
  };
  std::vector<int> fullCodes(full, full + SubscribeList::kMaxCodes);
  SendAndCheck(Role::kQuote, {
      {"page", [&](IKDataInterface* l) { return l->RequestMarket(&page); }, wire::CMD_MKT_REQ_PAGE, 41, SameRecord(page)},
      // A cancel right after the request it cancels reaches the server after it.
      {"cancel", [&](IKDataInterface* l) { return l->CancelRequest(&cancel); }, wire::CMD_MKT_REQ_CANCEL, 41,
       SameRecord(cancel)},
      {"watch list", [](IKDataInterface* l) {
         const ZiXuanRequest request{42, 3, entries};
         return l->RequestZiXuan(&request);
       }, wire::CMD_MKT_REQ_ZIXUAN, 42, [](const Bytes& payload) {
         wire::ZiXuanMessage got;
         return wire::Decode(payload, &got) && got.requestId == 42 && got.entries.size() == 3 &&
                got.entries[1].codeId == 0x313231 && got.entries[1].typeKey == 0x80302 && got.entries[2].codeId == -5;
       }},
      {"128 codes", [](IKDataInterface* l) {
         const SubscribeList list{0, SubscribeList::kMaxCodes, full};
         return l->SubscribeMarket(&list);
       }, wire::CMD_MKT_REQ_SUBSCRIBE, 0, subscription(fullCodes)},
      {"5 codes", [](IKDataInterface* l) {
         const SubscribeList list{0, 5, partly};
         return l->SubscribeMarket(&list);
       }, wire::CMD_MKT_REQ_SUBSCRIBE, 0, subscription({7, 8, 9, 10, 11})},
      {"login", [](IKDataInterface* l) { return l->Login(u"8613800000000"); }, wire::CMD_MKT_REQ_LOGIN, 0,
       [](const Bytes& payload) {
         wire::MarketLoginRequest got;  // the library names itself: the one market port serves both
         return wire::Decode(payload, &got) && got.userName == CString(u"8613800000000") && got.serverKind == 1;
       }},
  });
}

// The counterpart for the K-line role. The negative fields in the records must come back signed,
// and the login must name server kind 2 where the quote client sends 1.
TEST(KDataConnect, EveryCandlefetchRequestSlotSendsItsRecordInOrder) {
  const UptrendRequest uptrend{43, 0x80301, 0x313031, 1717113600, -10, 0};
  const KLineRequest kline{44, 0x80301, 0x313031, 1717000000, -500, 0, 35, 1717100000};
  const TickRequest tick{45, 0x80301, 0x313031, -1, -200, 900, 700};
  const ClearDataRequest clear{0, 5, 0x313031};
  SendAndCheck(Role::kKLine, {
      {"uptrend", [&](IKDataInterface* l) { return l->RequestUptrend(&uptrend); }, wire::CMD_MKT_REQ_UPTREND, 43,
       SameRecord(uptrend)},
      {"K-lines", [&](IKDataInterface* l) { return l->RequestKLine(&kline); }, wire::CMD_MKT_REQ_KLINE, 44,
       SameRecord(kline)},
      {"ticks", [&](IKDataInterface* l) { return l->RequestTick(&tick); }, wire::CMD_MKT_REQ_TICK, 45, SameRecord(tick)},
      {"clear", [&](IKDataInterface* l) { return l->ClearData(&clear); }, wire::CMD_MKT_REQ_CLEAR, 0, SameRecord(clear)},
      {"login", [](IKDataInterface* l) { return l->Login(u"guest"); }, wire::CMD_MKT_REQ_LOGIN, 0,
       [](const Bytes& payload) {
         wire::MarketLoginRequest got;
         return wire::Decode(payload, &got) && got.userName == CString(u"guest") && got.serverKind == 2;
       }},
  });
}

// Both clients are connected before the calls, so a return of 0 comes from the request itself and
// not from a missing connection.
TEST(KDataConnect, ARequestTheLibraryCannotCarryIsRefusedAndNothingIsSent) {
  LogCapture log;
  RecordingKDataCallBack callback;
  MarketServerScript server;
  CKDataClient quote(Role::kQuote);
  CKDataClient kline(Role::kKLine);
  Bind(&quote, &callback, server.Port());
  Bind(&kline, &callback, server.Port());
  ASSERT_TRUE(callback.WaitFor(Connected(Role::kQuote)));
  ASSERT_TRUE(callback.WaitFor(Connected(Role::kKLine)));

  const KLineRequest klineRequest{};
  const UptrendRequest uptrend{};
  const TickRequest tick{};
  const ClearDataRequest clear{};
  const MarketPageRequest page{};
  const CancelRecord cancel{};
  int codes[SubscribeList::kMaxCodes] = {};
  // The count is one more than the array holds, so the client has to refuse on the count before it
  // reads the codes.
  const SubscribeList tooMany{0, SubscribeList::kMaxCodes + 1, codes};
  const SubscribeList negative{0, -1, codes};
  const SubscribeList noArray{0, 3, nullptr};
  const ZiXuanRequest noEntries{1, 2, nullptr};
  const std::function<int()> refused[] = {
      [&] { return quote.RequestKLine(&klineRequest); },   [&] { return quote.RequestUptrend(&uptrend); },
      [&] { return quote.RequestTick(&tick); },            [&] { return quote.ClearData(&clear); },
      [&] { return kline.RequestMarket(&page); },          [&] { return kline.CancelRequest(&cancel); },
      [&] { return kline.SubscribeMarket(&tooMany); },     [&] { return quote.SubscribeMarket(&tooMany); },
      [&] { return quote.SubscribeMarket(&negative); },    [&] { return quote.SubscribeMarket(&noArray); },
      [&] { return quote.RequestZiXuan(&noEntries); },     [&] { return quote.RequestMarket(nullptr); },
      [&] { return kline.Login(nullptr); },
  };
  for (std::size_t i = 0; i < std::size(refused); ++i) EXPECT_EQ(refused[i](), 0) << "row " << i;
  // Four K-line requests on the quote client and two quote requests on the K-line client make six.
  // The K-line client's oversized subscription must be refused without this line, as its fault is
  // the count and not the role.
  EXPECT_EQ(log.Count("the other library's request; refused"), 6);

  // A request that is carried after them arrives first.
  EXPECT_EQ(quote.Login(u"a"), 1);
  ASSERT_TRUE(server.WaitForFrames(1));
  EXPECT_EQ(server.Received().at(0).command, wire::CMD_MKT_REQ_LOGIN);
}

// A request made while the library connects waits for the connection; the connect here completes
// only once the test releases the server's accept queue.
TEST(KDataConnect, RequestsMadeWhileConnectingAreSentFirstOnConnectInTheirOrder) {
  HeldPort port;
  RecordingKDataCallBack callback;
  // Declared after the callback and therefore destroyed before it, so the callback object outlives
  // the client that reports to it.
  CKDataClient library(Role::kQuote);
  // The program logs in from the state-1 callback: that comes after what was queued.
  callback.inside = [&](const std::string& event) {
    if (event == Connected(Role::kQuote)) library.Login(u"user");
  };
  Bind(&library, &callback, port.Port());
  const MarketPageRequest page{41, 0x80301, 0, 0, 0, 100};
  const CancelRecord cancel{0, 0, 41};
  const int codes[SubscribeList::kMaxCodes] = {5};
  const SubscribeList list{0, 1, codes};
  EXPECT_EQ(library.RequestMarket(&page), 1);
  EXPECT_EQ(library.CancelRequest(&cancel), 1);
  EXPECT_EQ(library.SubscribeMarket(&list), 1);
  // Shows that the connect was still pending when the three calls returned 1, which means they
  // were queued and not sent directly.
  EXPECT_EQ(callback.Count(Connected(Role::kQuote)), 0);

  port.Release();
  ASSERT_TRUE(port.AcceptClient(15000));
  // Three queued requests plus the login made inside the state 1 callback. The login must be the
  // fourth frame: were state 1 reported before the queue was sent, it could overtake the page
  // request.
  const std::vector<wire::Frame> frames = port.ReadFrames(4, 10000);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].command, wire::CMD_MKT_REQ_PAGE);
  EXPECT_EQ(frames[0].sequence, 41u);
  EXPECT_EQ(frames[1].command, wire::CMD_MKT_REQ_CANCEL);
  EXPECT_EQ(frames[2].command, wire::CMD_MKT_REQ_SUBSCRIBE);
  EXPECT_EQ(frames[3].command, wire::CMD_MKT_REQ_LOGIN);
  EXPECT_TRUE(SameRecord(page)(frames[0].payload));
}

TEST(KDataConnect, QueuedRequestsAreDroppedWithALogLineWhenTheConnectFails) {
  LogCapture log;
  rawtcp::SilentPort port;
  RecordingKDataCallBack callback;
  CKDataClient library(Role::kKLine);
  // Set before Bind so that it applies to this connect. The port leaves the connect unanswered,
  // which gives the two requests time to queue before the failure at 300 ms.
  library.SetConnectTimeout(300);
  Bind(&library, &callback, port.Port());
  const KLineRequest kline{44, 0, 0x313031, 0, -500, 0, 5, 0};
  const TickRequest tick{45, 0, 0x313031, -1, -200, 0, 0};
  EXPECT_EQ(library.RequestKLine(&kline), 1);
  EXPECT_EQ(library.RequestTick(&tick), 1);
  ASSERT_TRUE(callback.WaitFor(Failed(Role::kKLine)));
  // One line covers the whole queue, here the K-line and the tick request. Both calls had returned
  // 1, so that value means accepted and does not promise delivery.
  EXPECT_EQ(log.Count("2 queued requests dropped"), 1);

  // After state 4 the library waits for slot 11 and slot 0; after slot 11 it is unbound.
  EXPECT_EQ(library.RequestKLine(&kline), 0);
  EXPECT_EQ(log.Count("K-line request dropped: not connected"), 1);
  EXPECT_EQ(library.InformExit(), 1);
  EXPECT_EQ(library.RequestKLine(&kline), 0);
  EXPECT_EQ(log.Count("K-line request dropped: not bound"), 1);
  // Neither the refused requests nor InformExit may add a state event after the failure.
  EXPECT_EQ(callback.Only("state"), std::vector<std::string>{Failed(Role::kKLine)});
}

}  // namespace

// The port is never released, so the connect stays pending and nothing drains the queue. With the
// limit of 4096, the calls for i = 0 to 4095 return 1 and the next one returns 0 with a log line.
TEST(KDataConnect, RequestsWaitingForAConnectHaveABudget) {
  LogCapture log;
  HeldPort port;
  RecordingKDataCallBack callback;
  CKDataClient library(Role::kQuote);
  Bind(&library, &callback, port.Port());
  const CancelRecord cancel{0, 0, 41};
  for (std::size_t i = 0; i < CKDataClient::kMaxQueuedRequests; ++i) ASSERT_EQ(library.CancelRequest(&cancel), 1);
  EXPECT_EQ(library.CancelRequest(&cancel), 0);
  EXPECT_EQ(log.Count("cancel dropped: 4096 requests already wait for the connection"), 1);
  // A keep-alive never waits for a connect.
  EXPECT_EQ(library.KeepAlive(), 0);
  // Leaving must succeed even with a full queue and a connect still in progress.
  EXPECT_EQ(library.InformExit(), 1);
}
