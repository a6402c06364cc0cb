// Requests the broker refuses: each is answered by one simple response that names the failed
// request's command, a code of the documented table and the request id, and changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "BrokerTestKit.h"
#include "demoserver/ResultCodes.h"

namespace {

using namespace kit;
using namespace wire;

// Sends a CoreBroker requests that it must refuse, fill, hold or drop, then checks the frames it
// sent and the state of its book. A request test starts a broker at a fixed time, connects or logs
// in, sends, and collects the output with Take. Take also clears away frames from preparation, so
// its place decides which frames a check sees. Request and Make carry a command with its encoded
// bytes, which lets valid and undecodable requests go down the same path. The held-request test
// adds a clock advance and a second login between sending and release.
struct Request {
  WORD cmd = 0;
  Bytes payload;
};

// Encodes the payload at once, so what is sent is fixed here. An encoding failure is reported but
// does not stop the test.
template <class T>
Request Make(WORD cmd, const T& payload) {
  Request r{cmd, {}};
  EXPECT_TRUE(Encode(payload, &r.payload));
  return r;
}

// Wraps the order in the request body that CMD_ORDER_ADD carries.
Request MarketOrder(VRM2_DATA_ORDER order) { return Make(CMD_ORDER_ADD, PendOrderRequest{0, order}); }

TEST(OrderFailure, EachRefusalNamesTheRequestTheCodeAndTheRequestId) {
  struct Case {
    const char* name;
    // The broker's starting time. It decides whether the market is open, so cases that aren't
    // about trading hours use Weekday().
    std::int64_t time;
    // Prepares the broker (a position to act on, a symbol change) and builds the request.
    std::function<Request(CoreBroker&, SessionId)> build;
    // The command the refusal must name, which is the command of the request that was sent.
    WORD cmd;
    int ret;
  };
  const auto gold = [](double volume) { return CoreBroker::Market(u"XAUUSD", 1, volume); };
  // Opens 0.10 lots first, so that stops and closes have a real position to act on.
  const auto openGold = [](CoreBroker& b, SessionId s) { return b.Open(s, CoreBroker::Market(u"XAUUSD", 1, 0.10), 7); };
  const Case cases[] = {
      {"unknown symbol", Weekday(), [](CoreBroker&, SessionId) { return MarketOrder(CoreBroker::Market(u"NOPE", 1, 0.1)); },
       CMD_ORDER_ADD, demo::kUnknownSymbol},
      {"disabled symbol", Weekday(),
       [&](CoreBroker& b, SessionId) {
         // A copy, because the lookup gives no write access to the broker's own entry; the change
         // takes effect through UpdateSymbol.
         VRM2_DATA_SYMBOL s = *b.Book().FindSymbolByName(u"XAUUSD");
         s.Enable = 0;
         b.Trade().UpdateSymbol(s);
         // Discards what the symbol change sent out, as the loop below expects the refusal to be
         // the only frame.
         b.Take();
         return MarketOrder(gold(0.1));
       },
       CMD_ORDER_ADD, demo::kSymbolNotTradable},
      {"reference quotes only", Weekday(),
       [](CoreBroker&, SessionId) { return MarketOrder(CoreBroker::Market(u"USDCNY", 1, 0.1)); }, CMD_ORDER_ADD,
       demo::kSymbolNotTradable},
      {"volume below the minimum", Weekday(), [&](CoreBroker&, SessionId) { return MarketOrder(gold(0.001)); },
       CMD_ORDER_ADD, demo::kVolumeTooSmall},
      {"volume above the maximum", Weekday(), [&](CoreBroker&, SessionId) { return MarketOrder(gold(50.01)); },
       CMD_ORDER_ADD, demo::kVolumeTooLarge},
      {"volume off the step", Weekday(), [&](CoreBroker&, SessionId) { return MarketOrder(gold(0.015)); },
       CMD_ORDER_ADD, demo::kVolumeOffStep},
      {"not enough free margin", Weekday(),
       [](CoreBroker&, SessionId) { return MarketOrder(CoreBroker::Market(u"XAUUSD", 1, 1.0, 90001)); }, CMD_ORDER_ADD,
       demo::kNoMoney},
      {"an index at the weekend", Utc(2024, 6, 8, 10),
       [](CoreBroker&, SessionId) { return MarketOrder(CoreBroker::Market(u"HK50", 1, 0.1)); }, CMD_ORDER_ADD,
       demo::kMarketClosed},
      {"an index on its holiday", Utc(2024, 12, 25, 10),
       [](CoreBroker&, SessionId) { return MarketOrder(CoreBroker::Market(u"DJ30", 2, 0.1)); }, CMD_ORDER_ADD,
       demo::kHoliday},
      {"market price outside the range", Weekday(),
       [&](CoreBroker& b, SessionId) {
         VRM2_DATA_ORDER o = gold(0.1);
         // The buyer's price is 0.11 under the ask and the range allows 0.10, so the order misses
         // by a single point.
         o.price = b.Quote("101").ask - 0.11;
         o.range = 10;  // 0.10 at two digits
         return MarketOrder(o);
       },
       CMD_ORDER_ADD, demo::kPriceChanged},
      {"pending price on the wrong side", Weekday(),
       [&](CoreBroker& b, SessionId) {
         // The same kind of order is valid at 5 below the ask, as later cases use it; here only
         // the side is wrong.
         return Make(CMD_ORDER_ADD, PendOrderRequest{0, CoreBroker::Pending(u"XAUUSD", 2, 1, 0.1, b.Quote("101").ask + 5)});
       },
       CMD_ORDER_ADD, demo::kInvalidPendingPrice},
      {"modify of an unknown order", Weekday(),
       [](CoreBroker&, SessionId) {
         VRM2_DATA_ORDER o = CoreBroker::Pending(u"XAUUSD", 2, 1, 0.1, 2300);
         o.id = o.refId = 999;
         return Make(CMD_ORDER_MODIFY, o);
       },
       CMD_ORDER_MODIFY, demo::kUnknownOrder},
      {"modify of another account's order", Weekday(),
       [](CoreBroker& b, SessionId) {
         VRM2_DATA_ORDER o = b.Book().OrdersOf(80002).at(0);  // 80002's resting buy limit
         o.refId = o.id;
         // The order exists but is not the sender's. The answer is the one for an unknown order,
         // not kNotYourAccount, so it doesn't reveal that the id is in use.
         o.accountId = 80001;
         return Make(CMD_ORDER_MODIFY, o);
       },
       CMD_ORDER_MODIFY, demo::kUnknownOrder},
      {"cancel of an unknown order", Weekday(),
       [](CoreBroker&, SessionId) { return Make(CMD_ORDER_CANCEL, CancelOrderRequest{999, 80001, 41, 1}); },
       CMD_ORDER_CANCEL, demo::kUnknownOrder},
      {"stop-loss on the wrong side", Weekday(),
       [&](CoreBroker& b, SessionId s) {
         _st_Data2_Pos p = openGold(b, s);
         // A buy is closed at the bid, so its stop-loss belongs below the bid; this one lies 1.00
         // above.
         p.StopLoss = b.Quote("101").bid + 1.00;
         return Make(CMD_POSITION_UPDATE, UpdatePositionRequest{41, p});
       },
       CMD_POSITION_UPDATE, demo::kStopsWrongSide},
      {"stop-loss nearer than StopLevel", Weekday(),
       [&](CoreBroker& b, SessionId s) {
         _st_Data2_Pos p = openGold(b, s);
         p.StopLoss = b.Quote("101").bid - 0.20;  // StopLevel 50 points is 0.50
         return Make(CMD_POSITION_UPDATE, UpdatePositionRequest{41, p});
       },
       CMD_POSITION_UPDATE, demo::kStopsTooClose},
      {"a market stop-loss a point nearer than StopLevel below the fill", Weekday(),
       [&](CoreBroker& b, SessionId) {
         VRM2_DATA_ORDER o = gold(0.1);
         o.stopLoss = b.Quote("101").ask - 0.49;  // StopLevel 50 points is 0.50 from the fill at the ask
         return MarketOrder(o);
       },
       CMD_ORDER_ADD, demo::kStopsTooClose},
      {"take-profit of an unknown position", Weekday(),
       [&](CoreBroker&, SessionId) {
         _st_Data2_Pos p;
         p.PositionId = 424242;
         p.TakeProfit = 3000;
         return Make(CMD_POSITION_UPDATE, UpdatePositionRequest{41, p});
       },
       CMD_POSITION_UPDATE, demo::kUnknownPosition},
      {"a close of more lots than held", Weekday(),
       [&](CoreBroker& b, SessionId s) {
         // The position holds 0.10 lots and the close asks for 0.20.
         return Make(CMD_ORDER_UPDATE, PendOrderRequest{0, CoreBroker::Close(openGold(b, s), 0.20)});
       },
       CMD_ORDER_UPDATE, demo::kCloseTooLarge},
      // Stamped with its send time, older than the terminal's 60 s answer time-out when it comes.
      {"a market order sent 61 s ago", Weekday(),
       [&](CoreBroker& b, SessionId) {
         VRM2_DATA_ORDER o = gold(0.1);
         // The first whole second past the limit: an order 60 s old is still filled, as a later
         // test checks.
         o.time = b.Book().Now() - 61;
         return MarketOrder(o);
       },
       CMD_ORDER_ADD, demo::kRequestExpired},
      {"a close sent 3 min 23 s ago", Weekday(),
       [&](CoreBroker& b, SessionId s) {
         VRM2_DATA_ORDER close = CoreBroker::Close(openGold(b, s), 0.10);
         close.time = b.Book().Now() - 203;
         return Make(CMD_ORDER_UPDATE, PendOrderRequest{0, close});
       },
       CMD_ORDER_UPDATE, demo::kRequestExpired},
      // Every other request the terminal stamps: carried out after the time-out, it would do what
      // the terminal has told its user was not done.
      {"a pending order sent 61 s ago", Weekday(),
       [&](CoreBroker& b, SessionId) {
         // A price that would be accepted, so that only the age can cause the refusal.
         VRM2_DATA_ORDER o = CoreBroker::Pending(u"XAUUSD", 2, 1, 0.1, b.Quote("101").ask - 5);
         o.time = b.Book().Now() - 61;
         return Make(CMD_ORDER_ADD, PendOrderRequest{0, o});
       },
       CMD_ORDER_ADD, demo::kRequestExpired},
      {"a change of a pending order sent 61 s ago", Weekday(),
       [](CoreBroker& b, SessionId) {
         VRM2_DATA_ORDER o = b.Book().OrdersOf(80002).at(0);
         o.refId = o.id;
         // Without the old stamp this request would get kUnknownOrder, as in the case above where
         // 80001 changes the order of 80002. Expecting kRequestExpired fixes the order of the
         // checks: age comes before ownership.
         o.accountId = 80001;
         o.time = b.Book().Now() - 61;
         return Make(CMD_ORDER_MODIFY, o);
       },
       CMD_ORDER_MODIFY, demo::kRequestExpired},
      {"a cancel sent 61 s ago", Weekday(),
       [](CoreBroker& b, SessionId) {
         return Make(CMD_ORDER_CANCEL, CancelOrderRequest{b.Book().OrdersOf(80002).at(0).id, 80001, 41, 1, b.Book().Now() - 61});
       },
       CMD_ORDER_CANCEL, demo::kRequestExpired},
      {"stops sent 61 s ago", Weekday(),
       [&](CoreBroker& b, SessionId s) {
         _st_Data2_Pos p = openGold(b, s);
         // On the right side and well clear of the 0.50 StopLevel, so the stops themselves are no
         // ground for refusal.
         p.TakeProfit = b.Quote("101").bid + 5.00;
         return Make(CMD_POSITION_UPDATE, UpdatePositionRequest{41, p, b.Book().Now() - 61});
       },
       CMD_POSITION_UPDATE, demo::kRequestExpired},
      // A stamp far in the past is old, however the subtraction would overflow.
      {"a market order stamped at the lowest time there is", Weekday(),
       [&](CoreBroker&, SessionId) {
         VRM2_DATA_ORDER o = gold(0.1);
         o.time = std::numeric_limits<std::int64_t>::min();
         return MarketOrder(o);
       },
       CMD_ORDER_ADD, demo::kRequestExpired},
      {"stops stamped a second before 1970", Weekday(),
       [&](CoreBroker& b, SessionId s) {
         _st_Data2_Pos p = openGold(b, s);
         p.TakeProfit = b.Quote("101").bid + 5.00;
         // Only a stamp of 0 means "no stamp". -1 is a real time, and a test for "greater than
         // zero" would wrongly let it through.
         return Make(CMD_POSITION_UPDATE, UpdatePositionRequest{41, p, -1});
       },
       CMD_POSITION_UPDATE, demo::kRequestExpired},
      {"an order for another account", Weekday(),
       [](CoreBroker&, SessionId) { return MarketOrder(CoreBroker::Market(u"XAUUSD", 1, 0.1, 80002)); }, CMD_ORDER_ADD,
       demo::kNotYourAccount},
      {"a request that does not decode", Weekday(), [](CoreBroker&, SessionId) { return Request{CMD_ORDER_ADD, {1, 2, 3}}; },
       CMD_ORDER_ADD, demo::kInvalidRequest},
  };
  // A new broker for each case, so a disabled symbol or an opened position can't affect the next
  // one.
  for (const Case& c : cases) {
    demo::BrokerSetup setup;
    // An account with too little money for the margin of one lot of gold.
    setup.extraAccounts = {{90001, "demo123", 500.00, true}};
    CoreBroker b(c.time, setup);
    // The free margin case orders for 90001 and must be logged in as that account; from 80001 it
    // would be refused as another account's order before money mattered.
    const SessionId s = b.LoggedIn(c.ret == demo::kNoMoney ? 90001 : 80001);
    const Request request = c.build(b, s);
    // Copies taken after build, which may open a position, and before the request, so the
    // comparison covers the refused request alone.
    const auto positions = b.Book().positions;
    const auto orders = b.Book().orders;
    // Sends the bytes as they are, since one case has a payload that can't be decoded. 41 is the
    // request id looked for in the answer.
    b.RequestRaw(s, request.cmd, 41, request.payload);
    const std::vector<Sent> answers = b.Take();
    // Stops here on a wrong count, because the checks below read answers[0].
    ASSERT_EQ(answers.size(), 1u) << c.name;
    EXPECT_EQ(answers[0].cmd, CMD_SIMPLE_RESPONSE) << c.name;
    EXPECT_EQ(answers[0].seq, 41u) << c.name;
    const auto r = answers[0].As<VRM2_SIMPLE_RESPONSE>();
    EXPECT_EQ(r.cmd, c.cmd) << c.name;
    EXPECT_EQ(r.ret, c.ret) << c.name;
    // The id must come back in the body as well as in the frame. For the undecodable request the
    // broker can only have it from the frame header.
    EXPECT_EQ(r.Msgid, 41u) << c.name;
    // Compares the number of entries, so a request that was refused and yet added or removed one
    // is caught.
    EXPECT_EQ(b.Book().positions.size(), positions.size()) << c.name;
    EXPECT_EQ(b.Book().orders.size(), orders.size()) << c.name;
  }
}

// Within the time-out, or without a stamp, a market order is filled as always.
// The band the broker is started with is every symbol's range (what the terminal offers as its
// largest band and sends by default); without one, the catalogue's 100 points.
TEST(OrderFailure, TheMarketBandIsEverySymbolsRange) {
  // 0 stands for no band given, which leaves the catalogue's 100; 500 must replace it on all three
  // symbols.
  for (const int band : {0, 500}) {
    demo::BrokerSetup setup;
    setup.marketBand = band;
    CoreBroker b(Weekday(), setup);
    for (const char16_t* name : {u"XAUUSD", u"EURUSD", u"HK50"}) {
      const VRM2_DATA_SYMBOL* s = b.Book().FindSymbolByName(name);
      ASSERT_NE(s, nullptr);
      const int expected = band ? band : 100;
      // The band is held in three fields of the symbol, and they must agree.
      EXPECT_EQ(s->uRange_, expected) << band;
      EXPECT_EQ(s->uRangeKind2, expected) << band;
      EXPECT_EQ(s->uRangeKind4, expected) << band;
    }
  }
}

TEST(OrderFailure, MarketOrdersWithinTheTimeOutOrWithoutAStampAreFilled) {
  // -1 is only a marker for "no stamp" and becomes a time of 0 below. 60 is the last age accepted,
  // as 61 is refused above.
  for (std::int64_t age : {-1LL, 0LL, 59LL, 60LL}) {
    CoreBroker b(Weekday());
    const SessionId s = b.LoggedIn(80001);
    VRM2_DATA_ORDER o = CoreBroker::Market(u"XAUUSD", 1, 0.1);
    o.time = age < 0 ? 0 : b.Book().Now() - age;
    const std::size_t before = b.Book().positions.size();
    b.RequestRaw(s, CMD_ORDER_ADD, 41, Make(CMD_ORDER_ADD, PendOrderRequest{0, o}).payload);
    b.Take();
    EXPECT_EQ(b.Book().positions.size(), before + 1) << "age " << age;
  }
}

// A broker that stalled with a stamped request taken (its connection gone) and goes on: within the
// time-out the request is carried out and the account's new session hears what it did, in the
// record its answer would have carried; past it (counted from the earlier of the stamp and the
// moment the broker took it) it is dropped, the book never shows it and the session hears nothing.
// This is what lets the terminal tell a lost request as not executed once the time-out has passed.
TEST(OrderFailure, AHeldRequestIsCarriedOutWithinTheTimeOutAndDroppedPastIt) {
  // Which request is held; the switches below use it to send the request and then to check the
  // book and the push.
  enum Kind { kPending, kCancel, kStops, kModify };
  const struct {
    const char* name;
    Kind kind;
    // Age counts from the earlier of stamp and arrival. Stamped 3600 s ahead and held for 61 s, a
    // request is -3539 s old by its stamp but 61 s old by arrival, so it is dropped.
    std::int64_t stampAhead;  // how far the stamp lies ahead of the broker's clock
    std::int64_t heldFor;
    bool carriedOut;
    // A change goes in as CMD_ORDER_MODIFY but is announced as CMD_ORDER_UPDATE; the other kinds
    // are pushed under the command they were sent with.
    WORD pushed;  // what the account's new session hears when it is carried out
  } rows[] = {
      {"a pending order released after 40 s", kPending, 0, 40, true, CMD_ORDER_ADD},
      {"a pending order released after 61 s", kPending, 0, 61, false, 0},
      {"a cancel released after 40 s", kCancel, 0, 40, true, CMD_ORDER_CANCEL},
      {"a cancel released after 61 s", kCancel, 0, 61, false, 0},
      {"stops released after 40 s", kStops, 0, 40, true, CMD_POSITION_UPDATE},
      {"stops released after 61 s", kStops, 0, 61, false, 0},
      {"a change of a pending order released after 40 s", kModify, 0, 40, true, CMD_ORDER_UPDATE},
      {"a change of a pending order released after 61 s", kModify, 0, 61, false, 0},
      // A stamp ahead of the broker's clock buys no time: the age counts from when it was taken.
      {"a cancel stamped an hour ahead released after 40 s", kCancel, 3600, 40, true, CMD_ORDER_CANCEL},
      {"a cancel stamped an hour ahead released after 61 s", kCancel, 3600, 61, false, 0},
      {"a change stamped an hour ahead released after 61 s", kModify, 3600, 61, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CoreBroker b(Weekday());
    const SessionId s = b.LoggedIn(80002);  // holds a resting buy limit at 2300.00
    // Copied before anything is sent: the cancel and the change are built from it, and the pushes
    // are compared with its id.
    const VRM2_DATA_ORDER resting = b.Book().OrdersOf(80002).at(0);
    _st_Data2_Pos position;
    // Opened before the hold is set. Afterwards the opening order would itself be the next
    // request, and be held in place of the stops.
    if (row.kind == kStops) position = b.Open(s, CoreBroker::Market(u"XAUUSD", 1, 0.10, 80002), 40);
    // Arms the hold for this account's next request, which is the one sent in the switch below.
    b.Trade().DropOnNextRequest(80002, demo::TradeServer::DropPoint::kHold);
    const std::int64_t sent = b.Book().Now() + row.stampAhead;
    const double takeProfit = b.Quote("101").bid + 5.00;
    switch (row.kind) {
      case kPending: {
        VRM2_DATA_ORDER o = CoreBroker::Pending(u"XAUUSD", 2, 1, 0.1, b.Quote("101").ask - 5, 1, 80002);
        o.time = sent;
        b.Request(s, CMD_ORDER_ADD, 41, PendOrderRequest{0, o});
        break;
      }
      case kCancel: b.Request(s, CMD_ORDER_CANCEL, 41, CancelOrderRequest{resting.id, 80002, 41, 1, sent}); break;
      case kStops: {
        _st_Data2_Pos p = position;
        p.TakeProfit = takeProfit;
        b.Request(s, CMD_POSITION_UPDATE, 41, UpdatePositionRequest{41, p, sent});
        break;
      }
      case kModify: {
        VRM2_DATA_ORDER o = resting;
        // refId tells the broker which order the change is for.
        o.refId = o.id;
        // One dollar below the resting 2300.00, so the price in the book shows whether the change
        // was made.
        o.price = 2299.00;
        o.time = sent;
        b.Request(s, CMD_ORDER_MODIFY, 41, o);
        break;
      }
    }
    // Drops the frames sent up to the hold, so that those collected later come from after it.
    b.Take();
    // Taken while the request is held, so the comparison below shows what the release did.
    const auto orders = b.Book().OrdersOf(80002);
    // Moves the manual clock only; the test doesn't wait.
    b.clock.Advance(row.heldFor);
    // The terminal has logged in again meanwhile.
    const SessionId live = b.LoggedIn(80002);
    // Exactly one request was held. It counts as released even when it is too old and is then
    // dropped.
    EXPECT_EQ(b.Trade().ReleaseHeld(), 1u);
    const auto now = b.Book().OrdersOf(80002);
    switch (row.kind) {
      case kPending: EXPECT_EQ(now.size(), orders.size() + (row.carriedOut ? 1 : 0)); break;
      case kCancel: EXPECT_EQ(now.size(), orders.size() - (row.carriedOut ? 1 : 0)); break;
      case kStops:
        // The position was opened with no take-profit, so a value other than 0 means the stops
        // were applied.
        EXPECT_EQ(b.Book().positions.at(position.PositionId).TakeProfit != 0, row.carriedOut);
        break;
      case kModify: EXPECT_DOUBLE_EQ(now.at(0).price, row.carriedOut ? 2299.00 : 2300.00); break;
    }
    std::vector<Sent> heard;
    for (const Sent& x : b.Take()) {
      EXPECT_EQ(x.session, live) << "0x" << std::hex << x.cmd << " to a session that is gone";
      // Account updates are set aside: they report the account's figures and not what became of
      // the request.
      if (x.cmd != CMD_ACCOUNT_UPDATE) heard.push_back(x);
    }
    if (!row.carriedOut) {
      // GoogleTest evaluates the streamed text only when the check fails, so front() is not called
      // on an empty list.
      EXPECT_TRUE(heard.empty()) << "0x" << std::hex << heard.front().cmd;
      continue;
    }
    // One push and no more, under the command from the row.
    ASSERT_EQ(CoreBroker::Commands(heard), std::vector<WORD>{row.pushed});
    const Sent& push = heard[0];
    EXPECT_EQ(push.cmd, row.pushed);
    // Sent as a push with sequence 0 and not as an answer to 41, because the new session never
    // made that request.
    EXPECT_EQ(push.flags, kFramePush);
    EXPECT_EQ(push.seq, 0u);
    switch (row.kind) {
      // The order just added is the last in the account's list.
      case kPending: EXPECT_EQ(push.As<VRM2_DATA_ORDER>().id, now.back().id); break;
      case kCancel: {
        const OrderCancel c = push.As<OrderCancel>();
        EXPECT_EQ(c.orderId, resting.id);
        EXPECT_EQ(c.seq, 41u) << "the user's cancel, not the system's";
        break;
      }
      case kStops: {
        const _st_Data2_Pos p = push.As<_st_Data2_Pos>();
        EXPECT_EQ(p.PositionId, position.PositionId);
        // The push must agree with the book, which was checked above to hold a take-profit.
        EXPECT_DOUBLE_EQ(p.TakeProfit, b.Book().positions.at(position.PositionId).TakeProfit);
        break;
      }
      case kModify: {
        const VRM2_DATA_ORDER o = push.As<VRM2_DATA_ORDER>();
        EXPECT_EQ(o.id, resting.id);
        EXPECT_DOUBLE_EQ(o.price, 2299.00);
        EXPECT_EQ(o.requestId, 41u) << "the change the terminal sent";
        break;
      }
    }
  }
}

// Connects without logging in and sends both a trade and a list request. Both must be answered
// with a refusal, in the order sent, and no position may appear.
TEST(OrderFailure, RequestsBeforeLoginAreRefused) {
  CoreBroker b;
  const SessionId s = b.Connect();
  b.Request(s, CMD_ORDER_ADD, 5, PendOrderRequest{0, CoreBroker::Market(u"XAUUSD", 1, 0.1)});
  b.Request(s, CMD_POSITION_LIST, 0, ListRequest{80001, 0});
  const std::vector<Sent> answers = b.Take();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].As<VRM2_SIMPLE_RESPONSE>().ret, demo::kNotLoggedIn);
  EXPECT_EQ(answers[1].As<VRM2_SIMPLE_RESPONSE>().cmd, CMD_POSITION_LIST);
  EXPECT_TRUE(b.Book().positions.empty());
}

TEST(OrderFailure, ListsOfAnotherAccountOrGroupAreRefused) {
  CoreBroker b;
  const SessionId s = b.LoggedIn();
  // The id is an account number in the first three rows and a group number in the last two, yet
  // kNotYourAccount answers both.
  const struct {
    WORD cmd;
    DWORD id;
  } cases[] = {{CMD_POSITION_LIST, 80002}, {CMD_ORDER_LIST, 80002}, {CMD_DEAL_TODAY_LIST, 80002},
               {CMD_GROUP_SYMBOL_LIST, 2}, {CMD_GROUP_TRADETIME_LIST, 2}};
  for (const auto& c : cases) {
    b.Request(s, c.cmd, 0, ListRequest{c.id, 0});
    // Collected after each request, so the single answer belongs to the row being checked.
    const std::vector<Sent> answers = b.Take();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].cmd, CMD_SIMPLE_RESPONSE);
    EXPECT_EQ(answers[0].As<VRM2_SIMPLE_RESPONSE>().ret, demo::kNotYourAccount) << std::hex << c.cmd;
  }
}

}  // namespace
