// Orders against the demo broker: a scripted order entry registers its request and sends it the
// way the order dialogs' submit does; the broker's answers reach the controller through the
// dispatcher, complete the request, and leave their lines in the trade-operation messages.
#include <algorithm>

#include "SessionKit.h"
#include "platform/netmoor/CommTools.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeOrders.h"

namespace {

class OrdersBrokerTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartBroker();
    WriteServers({broker->TradePort()});
  }
  void Login() {
    Start(TRUE, 0, "80001", "demo123", u"Demo");
    ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg && g_pPellantDlg->m_bMainWindowShown; }, 20000));
    ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg->m_bDealsReceived != 0; }));
    PumpMessages();
  }
  static CTradeData& Store() { return *CTradeData::GetInstance(); }
  FakeOrderDialogOdd& Odd() { return *static_cast<FakeOrderDialogOdd*>(C().m_pDlgOdd.get()); }

  // The order entry's submit: a new request id, registered under its kind, and the order sent.
  DWORD Submit(VRM2_DATA_ORDER order, int kind) {
    order.requestId = ++TradeRequestSequence;
    Store().RegisterRequest(order.requestId, kind);
    *Odd().StoredOrder() = order;
    C().m_pSession->PendOrder(0, order);
    return order.requestId;
  }
  static VRM2_DATA_ORDER Order(BYTE type, BYTE direction, double lots, double price = 0) {
    VRM2_DATA_ORDER o;
    CCommTools::ZeroStruct(&o);
    o.accountId = Store().GetUserInfo().accountNumber;
    o.type = type, o.direction = direction, o.status = 1, o.validity = 1;
    o.symbol = u"XAUUSD", o.volume = lots, o.price = price;
    return o;
  }
  // A dialog's or the panel's call (its entries end in the window's name).
  bool NotedStarting(const std::string& prefix) const {
    return std::any_of(journal.begin(), journal.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
  }
  static std::vector<TradeMessage> Messages() {
    const auto kept = TradeMessageLog::GetInstance()->Messages();
    return {kept.begin(), kept.end()};
  }
};

TEST_F(OrdersBrokerTest, ScriptedOrdersAreAnsweredAndLogged) {
  Login();
  // The session's deals and orders come after the login's first server time.
  clock.Advance(60);
  ShowWindow(Odd().GetTradeHwnd(), SW_SHOW);
  TradeMessageLog::GetInstance()->ClearLists();

  DWORD request = 0, positionId = 0, orderId = 0;
  const struct Step {
    const char* name;
    std::function<void()> act;
    std::function<bool()> done;
    std::function<void()> check;
    const char* title;  // the message line the step leaves, if any
    const char* text;   // a part of its text
  } steps[] = {
      {"a market buy of 0.10", [&] { request = Submit(Order(1, 1, 0.10), 1); },
       [&] { return Store().FindRequest(request) == nullptr; },
       [&] {
         EXPECT_EQ(Odd().stored.requestId, request);
         EXPECT_EQ(Odd().stored.status, 4) << "the broker's answer replaced the stored order";
         positionId = Odd().stored.posid;
         EXPECT_NE(positionId, 0u);
       },
       "市价开仓", "市价开仓 买入 0.10手 @2350.35"},
      {"closing it", [&] {
         VRM2_DATA_ORDER close = Order(8, 2, 0.10);
         close.id = close.posid = positionId;
         request = Submit(close, 5);
       },
       [&] { return Store().FindRequest(request) == nullptr; }, {}, "市价平仓", "卖出 0.10手 @2350.00)"},
      {"a buy limit at 2300.00", [&] { request = Submit(Order(2, 1, 0.10, 2300), 3); },
       [&] { return !Store().CopyOrders().empty(); },
       [&] {
         orderId = Store().CopyOrders().begin()->first;
         EXPECT_EQ(Store().FindRequest(request), nullptr);
         EXPECT_TRUE(NotedStarting("row add " + std::to_string(orderId) + " "));
         EXPECT_TRUE(NotedStarting("klines ")) << "the K-line views hear of the order";
         EXPECT_TRUE(NotedStarting("pending result " + std::to_string(orderId) + " 0 0 "));
       },
       "挂单", "新增挂单 买入 0.10手 @2300.00"},
      {"cancelling it from its chart line with OK", [&] { CloseOrCancelTradeLine(0, orderId, 4); },
       [&] { return Store().CopyOrders().empty(); },
       [&] {
         EXPECT_TRUE(NotedStarting("row remove " + std::to_string(orderId) + " "));
         EXPECT_EQ(Store().FindRequest(TradeRequestSequence), nullptr) << "the cancel's request is answered";
       },
       "撤单", "手动取消"},
      {"a volume off the step (the entry shown again: the cancel ended the open dialogs)",
       [&] {
         ShowWindow(Odd().GetTradeHwnd(), SW_SHOW);
         request = Submit(Order(1, 1, 0.015), 1);
       },
       [&] { return Store().FindRequest(request) == nullptr; },
       [&] { EXPECT_TRUE(NotedStarting("market result none 15 ")); }, "市价开仓", nullptr},
  };
  for (const Step& step : steps) {
    journal.clear();
    const std::size_t before = Messages().size();
    step.act();
    ASSERT_TRUE(PumpUntil(step.done, 10000)) << step.name;
    PumpMessages();
    if (step.check) step.check();
    const std::vector<TradeMessage> messages = Messages();
    ASSERT_EQ(messages.size(), before + 1) << step.name;
    EXPECT_EQ(messages.back().title, CString(step.title)) << step.name;
    if (step.text) { EXPECT_NE(messages.back().text.Find(CString(step.text)), -1) << step.name << ": " << messages.back().text.ToUtf8(); }
    if (HasFailure()) return;
  }

  // At the next login the broker repeats today's deals: they are no news.
  const std::size_t kept = Messages().size();
  ShutdownTrade();
  Login();
  const std::vector<TradeMessage> after = Messages();
  for (std::size_t i = kept; i < after.size(); ++i) ADD_FAILURE() << "a message at the next login: " << after[i].text.ToUtf8();
}

}  // namespace
