// Requests a lost session carried away unanswered, looked up in the lists of the next login: for
// each kind, what makes it executed (and with which ticket), not executed, or still unknown; which
// requests become lost at all; and the words that tell the user.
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
        "65659\tT65659 %s\n65662\tT65662 %s %s %.2f\n65677\tT65677 %u\n";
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
    s.requestId = 501, s.kind = kind, s.sentAt = 1717581590;
    s.order.symbol = u"XAUUSD", s.order.direction = 1, s.order.volume = lots;
    if (kind == requestkind::kClose) s.order.type = 8, s.order.id = target, s.order.posid = target;
    if (kind == requestkind::kModifyPending) s.order.id = target, s.order.refId = target;
    if (kind == requestkind::kStops) s.position = Position(target, 0.50, 2340.00, 2360.00);
    if (kind == requestkind::kCancel) s.cancelId = target;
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

// Only what left and is still registered becomes lost, and only the account's next login resolves
// it; the message names each request and its outcome.
TEST_F(UnansweredRequestsTest, WhatLeftUnansweredIsResolvedAtTheAccountsNextLoginAndTold) {
  CUnansweredRequests& lost = CUnansweredRequests::Instance();
  SentTradeRequest market = Sent(requestkind::kMarket, 2.01);
  market.requestId = 601;
  SentTradeRequest answered = Sent(requestkind::kMarket, 1.00);
  answered.requestId = 602;
  SentTradeRequest cancel = Sent(requestkind::kCancel, 0, 200007);
  cancel.requestId = 603;
  for (const SentTradeRequest& s : {market, answered, cancel}) lost.NoteSent(s);
  Reset();
  VRM2_DATA_ORDER resting = Order(200007, 1);
  Store().AddOrder(&resting);
  // 602 was answered (no longer registered); 604 never left (withdrawn before its send).
  lost.TakeLost(80001, {{601, requestkind::kMarket}, {603, requestkind::kCancel}, {604, requestkind::kMarket}}, Store());
  EXPECT_EQ(lost.LostCount(), 2u);
  EXPECT_TRUE(lost.Resolve(80002, Store()).empty()) << "another account's login resolves nothing";
  // The next login's lists: the market buy filled as 300004; the order still rests.
  Store().AddDeal(Deal(9, 300004, 200004, 1, 1, 2.01));
  const std::vector<LostTradeRequest> told = lost.Resolve(80001, Store());
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(lost.LostCount(), 0u);
  EXPECT_EQ(CUnansweredRequests::MessageOf(told),
            CString(u"T65650\nT65653 T65662 XAUUSD T23410 2.01 300004\nT65656 T65677 200007"));
}

}  // namespace
