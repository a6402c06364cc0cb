// Requests a lost session carried away unanswered, looked up in the lists of the next login: for
// each kind, what makes it executed (and with which ticket), not executed, or still unknown; which
// requests become lost at all; a request the broker may still take told as not known yet, then
// once more when its outcome is known; the account's file that keeps them; and the words that tell
// the user.
#include <filesystem>
#include <functional>

#include "ProductsKit.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "trading/TradeOrders.h"
#include "trading/UnansweredRequests.h"

namespace {

class UnansweredRequestsTest : public ProductsTest {
 protected:
  // Texts "T<id>" with the figures the message fills in.
  void SetUp() override {
    ProductsTest::SetUp();
    const std::string texts =
        "23410\tT23410\n23413\tT23413\n65650\tT65650\n65653\tT65653 %s %u\n65656\tT65656 %s\n"
        "65659\tT65659 %s\n65662\tT65662 %s %s %.2f\n65665\tT65665 %s %s %s %.2f %s\n65677\tT65677 %u\n"
        "65668\tT65668 %u\n65671\tT65671 %u %s %.2f\n65674\tT65674 %u\n65701\tT65701 %s\n65704\tT65704 %s\n"
        "65680\tT65680 %s\n65683\tT65683 %s %d\n65686\tT65686\n65689\tT65689 %s %s %.2f %s\n"
        "65692\tT65692 %s %s %s %.2f %s\n65695\tT65695\n65698\tT65698 %s %u %s\n8818\tT8818\n8821\tT8821\n";
    for (const char* lang : {"langGB", "langBig5", "langEn"}) {
      home.Write(std::string("lang/") + lang + "/lexora.txt", texts);
      home.Write(std::string("lang/") + lang + "/strings.txt", "1\tx\n");
    }
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(0);
  }
  void TearDown() override {
    CUnansweredRequests::Instance().Clear();
    CTextRes::DestroyInstance();
    ProductsTest::TearDown();
  }
  static VRM2_DATA_DEAL Deal(DWORD id, DWORD position, DWORD order, BYTE reason, BYTE direction, double lots,
                             __int64 time = 1717581600) {
    VRM2_DATA_DEAL d;
    d.id = id, d.posid = position, d.orderId = order, d.Reason = reason, d.direction = direction;
    d.Symbol = u"XAUUSD", d.volume = lots, d.time = time;
    return d;
  }
  static _st_Data2_Pos Position(DWORD id, double lots, double stopLoss = 0, double takeProfit = 0) {
    _st_Data2_Pos p;
    p.PositionId = id, p.symbol = u"XAUUSD", p.direction = 1, p.volume = lots, p.StopLoss = stopLoss,
    p.TakeProfit = takeProfit;
    return p;
  }
  static VRM2_DATA_ORDER Order(DWORD id, DWORD request) {
    VRM2_DATA_ORDER o;
    o.id = id, o.requestId = request, o.symbol = u"XAUUSD", o.direction = 1, o.type = 2, o.volume = 0.30;
    return o;
  }
  // A request of `kind` for XAUUSD, buy, `lots`, acting on `target` (the position or order).
  static SentTradeRequest Sent(int kind, double lots, DWORD target = 0) {
    SentTradeRequest s;
    s.requestId = 501, s.kind = kind, s.sentAt = 1717581590, s.stamp = 1717581590;
    s.order.symbol = u"XAUUSD", s.order.direction = 1, s.order.volume = lots;
    if (kind == requestkind::kClose) s.order.type = 8, s.order.id = target, s.order.posid = target;
    if (kind == requestkind::kModifyPending) s.order.id = target, s.order.refId = target;
    if (kind == requestkind::kStops) s.position = Position(target, 0.50, 2340.00, 2360.00);
    if (kind == requestkind::kCancel) s.cancelId = target;
    return s;
  }
  // Stops of position 300001 at `stopLoss` and `takeProfit`.
  static SentTradeRequest StopsAt(double stopLoss, double takeProfit) {
    SentTradeRequest s = Sent(requestkind::kStops, 0, 300001);
    s.position.StopLoss = stopLoss, s.position.TakeProfit = takeProfit;
    return s;
  }
  static void Reset() {
    Store().ClearDeals();
    std::map<DWORD, _st_Data2_Pos> positions;
    Store().CopyPositions(&positions);
    for (const auto& [id, p] : positions) Store().RemovePosition(id);
    for (const auto& [id, o] : Store().CopyOrders()) Store().RemoveOrder(id);
  }
};

TEST_F(UnansweredRequestsTest, EachKindIsJudgedByWhatTheNewListsHold) {
  using namespace requestkind;
  const std::set<DWORD> dealsBefore{1};
  const std::map<DWORD, double> lotsBefore{{300001, 1.00}};
  const struct {
    const char* name;
    SentTradeRequest sent;
    std::vector<VRM2_DATA_DEAL> deals;
    std::vector<_st_Data2_Pos> positions;
    std::vector<VRM2_DATA_ORDER> orders;
    int state;
    DWORD ticket;
  } rows[] = {
      {"a market buy filled: its one new market deal", Sent(kMarket, 2.01), {Deal(1, 300001, 200001, 1, 1, 1.00), Deal(2, 300004, 200004, 1, 1, 2.01)},
       {Position(300001, 1.00), Position(300004, 2.01)}, {}, 1, 300004},
      {"a market buy never filled", Sent(kMarket, 2.01), {Deal(1, 300001, 200001, 1, 1, 1.00)}, {Position(300001, 1.00)}, {}, 2, 0},
      {"a deal held before the loss is not the fill", Sent(kMarket, 1.00), {Deal(1, 300001, 200001, 1, 1, 1.00)}, {}, {}, 2, 0},
      {"another side or size is not the fill", Sent(kOneClick, 2.01), {Deal(2, 300004, 200004, 1, 2, 2.01), Deal(3, 300005, 200005, 1, 1, 2.00)},
       {}, {}, 2, 0},
      {"two fills that fit stay unknown", Sent(kMarket, 2.01), {Deal(2, 300004, 200004, 1, 1, 2.01), Deal(3, 300005, 200005, 1, 1, 2.01)},
       {}, {}, 0, 0},
      {"a fill from before the send is not it", Sent(kMarket, 2.01), {Deal(2, 300004, 200004, 1, 1, 2.01, 1717581400)}, {}, {}, 2, 0},
      {"a pending order listed with the request's id", Sent(kNewPending, 0.30), {}, {}, {Order(200007, 777), Order(200008, 501)}, 1, 200008},
      {"no pending order with the request's id", Sent(kNewPending, 0.30), {}, {}, {Order(200007, 777)}, 2, 0},
      {"a pending order that may have filled at once", Sent(kNewPending, 0.30), {Deal(2, 300006, 200009, 2, 1, 0.30)}, {}, {}, 0, 0},
      {"a modification the order carries", Sent(kModifyPending, 0.30, 200007), {}, {}, {Order(200007, 501)}, 1, 200007},
      {"a modification the order does not carry", Sent(kModifyPending, 0.30, 200007), {}, {}, {Order(200007, 444)}, 2, 0},
      {"a modified order gone", Sent(kModifyPending, 0.30, 200007), {}, {}, {}, 0, 0},
      {"a close with its closing deal", Sent(kClose, 0.40, 300001), {Deal(2, 300001, 200001, 0x80, 2, 0.40)}, {Position(300001, 0.60)}, {}, 1, 300001},
      {"a close whose position kept its lots", Sent(kClose, 0.40, 300001), {}, {Position(300001, 1.00)}, {}, 2, 0},
      {"a close whose position went otherwise", Sent(kClose, 0.40, 300001), {Deal(2, 300001, 200001, 0x10, 2, 1.00)}, {}, {}, 0, 0},
      {"stops the position holds", Sent(kStops, 0, 300001), {}, {Position(300001, 1.00, 2340.00, 2360.00)}, {}, 1, 300001},
      {"stops the position does not hold", Sent(kStops, 0, 300001), {}, {Position(300001, 1.00)}, {}, 2, 0},
      {"stops of a position gone", Sent(kStops, 0, 300001), {}, {}, {}, 0, 0},
      {"stops sent unrounded, listed as the broker booked them to the cent", StopsAt(2313.35 - 2283.35 * 0.1, 0), {},
       {Position(300001, 1.00, 2085.02, 0)}, {}, 1, 300001},
      {"stops a cent away from those sent", StopsAt(2298.30, 2360.00), {}, {Position(300001, 1.00, 2298.31, 2360.00)}, {}, 2, 0},
      {"a cancel: the order gone", Sent(kCancel, 0, 200007), {}, {}, {Order(200008, 1)}, 1, 200007},
      {"a cancel: the order still listed", Sent(kCancel, 0, 200007), {}, {}, {Order(200007, 1)}, 2, 0},
      {"a cancel: the order filled first", Sent(kCancel, 0, 200007), {Deal(2, 300008, 200007, 2, 1, 0.30)}, {}, {}, 2, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    for (const VRM2_DATA_DEAL& d : row.deals) Store().AddDeal(d);
    for (const _st_Data2_Pos& p : row.positions) Store().AddPosition(p);
    for (VRM2_DATA_ORDER o : row.orders) Store().AddOrder(&o);
    const LostRequestOutcome outcome = CUnansweredRequests::Judge(row.sent, dealsBefore, lotsBefore, Store());
    EXPECT_EQ(outcome.requestId, 501u);
    EXPECT_EQ(outcome.state, row.state);
    EXPECT_EQ(outcome.ticket, row.ticket);
  }
}

// The broker's clock at the send of the requests below.
constexpr __int64 kSent = 1717581590;

// A market buy of 2.01 XAUUSD as the transport sends it: stamped with its send time.
SentTradeRequest StampedBuy(DWORD request) {
  SentTradeRequest s;
  s.requestId = request, s.kind = requestkind::kMarket, s.sentAt = kSent;
  s.order.symbol = u"XAUUSD", s.order.direction = 1, s.order.volume = 2.01, s.order.type = 1, s.order.time = kSent;
  s.stamp = kSent;
  return s;
}

// Only what left and is still registered becomes lost, and only the account's next login tells it;
// once the broker's expiry has passed, its outcome is known at once and it is forgotten.
TEST_F(UnansweredRequestsTest, WhatLeftUnansweredIsToldAtTheAccountsNextLogin) {
  CUnansweredRequests& lost = CUnansweredRequests::Instance();
  SentTradeRequest market = StampedBuy(601);
  SentTradeRequest answered = StampedBuy(602);
  SentTradeRequest cancel = Sent(requestkind::kCancel, 0, 200007);
  cancel.requestId = 603;
  for (const SentTradeRequest& s : {market, answered, cancel}) lost.NoteSent(s);
  Reset();
  VRM2_DATA_ORDER resting = Order(200007, 1);
  Store().AddOrder(&resting);
  // 602 was answered (no longer registered); 604 never left (withdrawn before its send).
  EXPECT_TRUE(lost.TakeLost(80001, {{601, requestkind::kMarket}, {603, requestkind::kCancel}, {604, requestkind::kMarket}}, Store()));
  EXPECT_EQ(lost.LostCount(), 2u);
  const __int64 later = kSent + 600;
  EXPECT_TRUE(lost.TakeTellable(80002, Store(), later, later, nullptr).empty()) << "another account's login tells nothing";
  // The next login's lists: the market buy filled as position 300004, which is listed; the order
  // still rests.
  Store().AddDeal(Deal(9, 300004, 200004, 1, 1, 2.01));
  _st_Data2_Pos filled = Position(300004, 2.01);
  filled.openPrice = 2345.5;
  Store().AddPosition(filled);
  // Its prices have two digits; the lists name it by its names in the dictionary.
  FileDict({Code("101", u"XAUUSD", u"现货黄金", u"現貨黃金", u"Spot Gold")});
  Load(Symbol(101, u"XAUUSD", u"101", 2));
  const std::vector<LostTradeRequest> told = lost.TakeTellable(80001, Store(), later, later, nullptr);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(lost.LostCount(), 0u);
  EXPECT_FALSE(lost.Holds(80001));
  EXPECT_EQ(CUnansweredRequests::MessageOf(told, Store(), later),
            CString(u"T65650\nT65698 T65662 现货黄金 T23410 2.01 300004 T65689 现货黄金 T23410 2.01 2345.50\n"
                    u"T65656 T65677 200007"));
  // In English the same product reads as the English lists read it.
  CConfig::GetInstance()->SetSymbolNameMode(2);
  EXPECT_EQ(CUnansweredRequests::Describe(market), CString(u"T65662 Spot Gold T23410 2.01"));
  CConfig::GetInstance()->SetSymbolNameMode(0);
  EXPECT_TRUE(lost.TakeTellable(80001, Store(), later, later, nullptr).empty()) << "told once";
}

// A request the broker may still take (stamped, younger than its expiry) is told as not known yet,
// with the seconds left, once; it is told again when the lists show it executed or the expiry has
// passed; an unstamped request is judged at once.
TEST_F(UnansweredRequestsTest, ARequestTheBrokerMayStillTakeIsNotKnownYetUntilItsOutcomeIsKnown) {
  const __int64 decided = kSent + CUnansweredRequests::kBrokerExpirySeconds + CUnansweredRequests::kClockMarginSeconds;
  const struct {
    const char* name;
    bool stamped;
    bool fillLater;        // the fill shows in the lists after the first telling
    __int64 second;        // the broker's time of the second look
    const char16_t* then;  // what the second look tells (empty: nothing)
  } rows[] = {
      {"filled while not known yet", true, true, kSent + 30, u"T65686\nT65698 T65662 XAUUSD T23410 2.01 300004 T65695"},
      {"nothing before the expiry", true, false, decided - 1, u""},
      {"not executed once the expiry passed", true, false, decided, u"T65686\nT65656 T65662 XAUUSD T23410 2.01"},
      {"unstamped: judged at once", false, false, kSent + 20, u""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CUnansweredRequests& lost = CUnansweredRequests::Instance();
    lost.Clear();
    Reset();
    SentTradeRequest sent = StampedBuy(701);
    if (!row.stamped) sent.order.time = sent.stamp = 0;
    lost.NoteSent(sent);
    lost.TakeLost(80001, {{701, requestkind::kMarket}}, Store());
    std::vector<LostTradeRequest> told = lost.TakeTellable(80001, Store(), kSent + 10, kSent + 10, nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(CUnansweredRequests::MessageOf(told, Store(), kSent + 10),
              row.stamped ? CString(u"T65650\nT65683 T65662 XAUUSD T23410 2.01 55") : CString(u"T65650\nT65656 T65662 XAUUSD T23410 2.01"));
    EXPECT_EQ(lost.Holds(80001), row.stamped);
    EXPECT_TRUE(lost.TakeTellable(80001, Store(), kSent + 11, kSent + 11, nullptr).empty()) << "not known yet is told once";
    if (row.fillLater) Store().AddDeal(Deal(9, 300004, 200004, 1, 1, 2.01));
    told = lost.TakeTellable(80001, Store(), row.second, row.second, nullptr);
    EXPECT_EQ(told.empty() ? CString() : CUnansweredRequests::MessageOf(told, Store(), row.second), CString(row.then));
    EXPECT_EQ(lost.Holds(80001), row.stamped && CString(row.then).IsEmpty());
  }
}

// Every kind the broker may still carry out while the lists do not show it done: a new pending
// order, a change of one, a cancel, stops. Each is not known yet at the first look (told once),
// judged again as the lists change, and settled as executed when they show it, or as not executed
// only once the broker can no longer carry it out (its expiry after the stamp has passed) and the
// lists were asked for after that.
TEST_F(UnansweredRequestsTest, EveryKindNotShownDoneIsNotKnownYetUntilTheListsShowItOrItsExpiryPasses) {
  using namespace requestkind;
  const __int64 decided = kSent + CUnansweredRequests::kBrokerExpirySeconds + CUnansweredRequests::kClockMarginSeconds;
  const struct {
    const char* name;
    SentTradeRequest sent;
    std::function<void()> before;  // the lists of the new login
    std::function<void()> later;   // what the lists show later (a pushed order, a refresh)
    __int64 second;                // the broker's time of the second look
    int state;                     // what the second look tells; -1 nothing yet
    DWORD ticket;
  } rows[] = {
      {"a pending order placed later", Sent(kNewPending, 0.30), [] {}, [] { VRM2_DATA_ORDER o = Order(200009, 501); Store().AddOrder(&o); },
       kSent + 30, 1, 200009},
      {"a pending order not placed by the expiry", Sent(kNewPending, 0.30), [] {}, [] {}, decided, 2, 0},
      {"a pending order: nothing before the expiry", Sent(kNewPending, 0.30), [] {}, [] {}, decided - 1, -1, 0},
      {"a change carried out later", Sent(kModifyPending, 0.30, 200007),
       [] { VRM2_DATA_ORDER o = Order(200007, 444); Store().AddOrder(&o); },
       [] { VRM2_DATA_ORDER o = Order(200007, 501); Store().AddOrder(&o); }, kSent + 30, 1, 200007},
      {"a change not carried out by the expiry", Sent(kModifyPending, 0.30, 200007),
       [] { VRM2_DATA_ORDER o = Order(200007, 444); Store().AddOrder(&o); }, [] {}, decided, 2, 0},
      {"a cancel carried out later", Sent(kCancel, 0, 200007), [] { VRM2_DATA_ORDER o = Order(200007, 1); Store().AddOrder(&o); },
       [] { Store().RemoveOrder(200007); }, kSent + 30, 1, 200007},
      {"a cancel not carried out by the expiry", Sent(kCancel, 0, 200007),
       [] { VRM2_DATA_ORDER o = Order(200007, 1); Store().AddOrder(&o); }, [] {}, decided, 2, 0},
      {"stops set later", Sent(kStops, 0, 300001), [] { Store().AddPosition(Position(300001, 1.00)); },
       [] {
         Store().RemovePosition(300001);
         Store().AddPosition(Position(300001, 1.00, 2340.00, 2360.00));
       },
       kSent + 30, 1, 300001},
      {"stops not set by the expiry", Sent(kStops, 0, 300001), [] { Store().AddPosition(Position(300001, 1.00)); }, [] {},
       decided, 2, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CUnansweredRequests& lost = CUnansweredRequests::Instance();
    lost.Clear();
    Reset();
    row.before();
    lost.NoteSent(row.sent);
    lost.TakeLost(80001, {{501, row.sent.kind}}, Store());
    std::vector<LostTradeRequest> told = lost.TakeTellable(80001, Store(), kSent + 10, kSent + 10, nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].pending);
    EXPECT_EQ(told[0].outcome.state, 0);
    EXPECT_TRUE(told[0].outcome.pending) << "the dialogs learn it is not known yet";
    EXPECT_EQ(CUnansweredRequests::OutcomeLine(u"R", told[0].outcome), CString(u"T65704 R"));
    EXPECT_TRUE(lost.TakeTellable(80001, Store(), kSent + 11, kSent + 11, nullptr).empty()) << "not known yet is told once";
    row.later();
    // Lists asked for before the expiry passed may miss what the broker did at its last moment:
    // an outcome short of executed waits for lists asked for later; executed is told at once.
    bool wanted = false;
    told = lost.TakeTellable(80001, Store(), row.second, kSent + 11, &wanted);
    EXPECT_EQ(wanted, row.state == 2);
    if (row.state == 2) {
      EXPECT_TRUE(told.empty()) << "settled from lists asked for before its expiry";
      EXPECT_TRUE(lost.Holds(80001));
      told = lost.TakeTellable(80001, Store(), row.second, row.second, &wanted);
      EXPECT_FALSE(wanted);
    }
    if (row.state < 0) {
      EXPECT_TRUE(told.empty());
      EXPECT_TRUE(lost.Holds(80001));
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].followUp);
    EXPECT_FALSE(told[0].pending);
    EXPECT_EQ(told[0].outcome.state, row.state);
    EXPECT_EQ(told[0].outcome.ticket, row.ticket);
    EXPECT_FALSE(lost.Holds(80001));
  }
}

// An order withdrawn unsent as the connection went is told as not sent, at once; an earlier day's
// request whose fill the day's deals cannot show stays unknown rather than "not executed".
TEST_F(UnansweredRequestsTest, NotSentAndEarlierDaysAreToldForWhatTheyAre) {
  CUnansweredRequests& lost = CUnansweredRequests::Instance();
  Reset();
  SentTradeRequest unsent = StampedBuy(801);
  lost.NoteNotSent(80001, unsent);
  lost.NoteNotSent(0, StampedBuy(802));  // no account to keep it for
  EXPECT_EQ(lost.LostCount(), 1u);
  std::vector<LostTradeRequest> told = lost.TakeTellable(80001, Store(), kSent + 1, kSent + 1, nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(CUnansweredRequests::MessageOf(told, Store(), kSent + 1), CString(u"T65650\nT65680 T65662 XAUUSD T23410 2.01"));

  SentTradeRequest yesterday = StampedBuy(803);
  lost.NoteSent(yesterday);
  lost.TakeLost(80001, {{803, requestkind::kMarket}}, Store());
  Store().SetDealListTime(kSent + 3600);  // today began an hour after the send
  told = lost.TakeTellable(80001, Store(), kSent + 86400, kSent + 86400, nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(CUnansweredRequests::MessageOf(told, Store(), kSent + 86400), CString(u"T65650\nT65659 T65662 XAUUSD T23410 2.01"));
}

// The account's file keeps its lost requests for a later login or run: written whole, read once
// into what is held (nothing twice, nothing of another account), gone once all is told; a file
// that is no such file is set aside and read no more.
TEST_F(UnansweredRequestsTest, TheAccountsFileKeepsItsLostRequestsUntilTheyAreTold) {
  CUnansweredRequests& lost = CUnansweredRequests::Instance();
  Reset();
  Store().AddDeal(Deal(1, 300001, 200001, 1, 1, 1.00));
  Store().AddPosition(Position(300001, 1.00));
  lost.NoteSent(StampedBuy(901));
  lost.TakeLost(80001, {{901, requestkind::kMarket}}, Store());
  lost.NoteNotSent(80002, StampedBuy(902));
  const CString file = CString::FromUtf8(home.Path("UnansweredRequests.json"));
  ASSERT_TRUE(lost.Save(80001, file));
  ASSERT_TRUE(home.Exists("UnansweredRequests.json"));
  // The next run: only what the file holds for 80001, once however often it is read.
  lost.Clear();
  ASSERT_TRUE(lost.Load(80002, file));
  EXPECT_EQ(lost.LostCount(), 0u) << "another account's requests are not in its file";
  ASSERT_TRUE(lost.Load(80001, file));
  ASSERT_TRUE(lost.Load(80001, file));
  EXPECT_EQ(lost.LostCount(), 1u);
  // Its deals of the time it was lost came along: the old deal is no fill of it, the new one is.
  Store().AddDeal(Deal(2, 300004, 200004, 1, 1, 2.01));
  std::vector<LostTradeRequest> told = lost.TakeTellable(80001, Store(), kSent + 600, kSent + 600, nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].outcome.state, 1);
  EXPECT_EQ(told[0].outcome.ticket, 300004u);
  EXPECT_EQ(told[0].sent.order.symbol, CString(u"XAUUSD"));
  EXPECT_DOUBLE_EQ(told[0].sent.order.volume, 2.01);
  EXPECT_EQ(told[0].sent.stamp, kSent);
  ASSERT_TRUE(lost.Save(80001, file));
  EXPECT_FALSE(home.Exists("UnansweredRequests.json")) << "nothing left to tell";

  // A file of the version that stamped market requests only, in the order: its stamp is the order's.
  lost.NoteSent(StampedBuy(903));
  lost.TakeLost(80001, {{903, requestkind::kMarket}}, Store());
  ASSERT_TRUE(lost.Save(80001, file));
  std::string older = home.Read("UnansweredRequests.json");
  const std::size_t stamp = older.find("\"stamp\":");
  ASSERT_NE(stamp, std::string::npos);
  older.erase(stamp, older.find(',', stamp) + 1 - stamp);
  home.Write("UnansweredRequests.json", older);
  lost.Clear();
  ASSERT_TRUE(lost.Load(80001, file));
  told = lost.TakeTellable(80001, Store(), kSent + 10, kSent + 10, nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].pending) << "stamped by its order: the broker may still take it";
  EXPECT_EQ(told[0].sent.stamp, kSent);
  lost.Clear();
  std::filesystem::remove(home.Path("UnansweredRequests.json"));

  for (const char* bad : {"not json", "{\"requests\":[{\"account\":80001}]}", "{\"requests\":7}"}) {
    SCOPED_TRACE(bad);
    home.Write("UnansweredRequests.json", bad);
    EXPECT_FALSE(lost.Load(80001, file));
    EXPECT_EQ(lost.LostCount(), 0u);
    EXPECT_FALSE(home.Exists("UnansweredRequests.json"));
    EXPECT_EQ(home.Read("UnansweredRequests.json.bad"), bad) << "kept for whoever looks";
  }
}

}  // namespace
