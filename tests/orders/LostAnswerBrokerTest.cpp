// The order dialogs when the connection drops with their request in flight, against the demo
// broker: the connection goes before the broker executes the request or after it executed it and
// before it answered. Either way the dialog ends in the "result unknown" view and stays in sight,
// nothing is sent again, the lists after the automatic re-login show what the broker holds, and the
// next order goes at once.
#include "OrderRoadKit.h"

namespace {

using Point = demo::TradeServer::DropPoint;

class LostAnswerBrokerTest : public OrderRoadTest {
 protected:
  void LoginAndQuote() {
    ASSERT_NO_FATAL_FAILURE(OrderRoadTest::LoginAndQuote());
    C().m_nAutoReconnect = 1;
  }
  void Arm(Point point) {
    broker->WithBroker([point](demo::Broker& b) {
      b.Trade().DropOnNextRequest(80001, point);
      return 0;
    });
  }
  // The request leaves (at once or on the window's timer), the connection drops with it and the
  // controller resets: wait for that on the test clock.
  bool WaitForTheDrop() {
    return PumpUntil([&] {
      vclock::Advance(100);
      return C().m_nSessionState[0] != sessionstate::kLoggedIn;
    }, 10000);
  }
  // The countdown cut to one second; the lists of the new login fetched.
  bool LogInAgain() {
    C().m_nReconnectCountdown = 1;
    vclock::Advance(1000);
    if (!WaitState(0, sessionstate::kLoggedIn)) return false;
    return PumpUntil([] {
      return g_pPellantDlg->m_bDealsReceived && g_pPellantDlg->m_bPositionsReceived && g_pPellantDlg->m_bOrdersReceived;
    }, 10000);
  }
  DWORD OnlyPosition() {
    const auto positions = BrokerPositions();
    return positions.size() == 1 ? positions.begin()->first : 0;
  }
  DWORD OnlyOrder() {
    const auto orders = BrokerOrders();
    return orders.size() == 1 ? orders.front().id : 0;
  }
  std::string Boxes() const {
    std::string out;
    for (const auto& box : shell.boxes) out += box.text.ToUtf8() + "\n";
    return out;
  }
};

enum class Step { kMarket, kPending, kModify, kCancel, kClose, kBatch, kStops, kTile, kChart };

TEST_F(LostAnswerBrokerTest, EachConfirmEndsInAClearViewWhenItsAnswerIsLost) {
  ASSERT_NO_FATAL_FAILURE(LoginAndQuote());
  const struct {
    const char* name;
    Step confirm;
    Point point;
    std::size_t positions;  // what the broker holds afterwards, and so the store after the re-login
    std::size_t orders;
  } rows[] = {
      {"market-before", Step::kMarket, Point::kBeforeExecuting, 0, 0},
      {"market-after", Step::kMarket, Point::kAfterExecuting, 1, 0},
      {"close-before", Step::kClose, Point::kBeforeExecuting, 1, 0},
      {"stops-before", Step::kStops, Point::kBeforeExecuting, 1, 0},
      {"stops-after", Step::kStops, Point::kAfterExecuting, 1, 0},
      {"batch-before", Step::kBatch, Point::kBeforeExecuting, 1, 0},
      {"batch-after", Step::kBatch, Point::kAfterExecuting, 0, 0},
      {"tile-before", Step::kTile, Point::kBeforeExecuting, 0, 0},
      {"tile-after", Step::kTile, Point::kAfterExecuting, 1, 0},
      {"close-after", Step::kClose, Point::kAfterExecuting, 0, 0},
      {"chart-before", Step::kChart, Point::kBeforeExecuting, 0, 0},
      {"chart-after", Step::kChart, Point::kAfterExecuting, 1, 0},
      {"pending-before", Step::kPending, Point::kBeforeExecuting, 1, 0},
      {"pending-after", Step::kPending, Point::kAfterExecuting, 1, 1},
      {"modify-before", Step::kModify, Point::kBeforeExecuting, 1, 1},
      {"modify-after", Step::kModify, Point::kAfterExecuting, 1, 1},
      {"cancel-before", Step::kCancel, Point::kBeforeExecuting, 1, 1},
      {"cancel-after", Step::kCancel, Point::kAfterExecuting, 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const DWORD position = OnlyPosition();
    const DWORD order = OnlyOrder();
    const double takeProfit = position ? BrokerPositions().at(position).TakeProfit : 0;
    const double orderPrice = order ? BrokerOrders().front().price : 0;
    shell.boxes.clear();
    Arm(row.point);
    const DWORD request = TradeRequestSequence + 1;
    CWnd* dialog = nullptr;  // the window that tells the user; none for a cancel
    switch (row.confirm) {
      case Step::kMarket:
        OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD");
        Keys(Odd().m_editLots, "0.10");
        Press(Odd().m_btnConfirm);
        dialog = &Odd();
        break;
      case Step::kPending:
        OpenOrderEntry(DWORD(gold), 1, 1, "XAUUSD");
        Keys(Odd().m_editPrice, "2349.00");
        Press(Odd().m_btnConfirm);
        dialog = &Odd();
        break;
      case Step::kModify:
        ASSERT_NE(order, 0u);
        EditTradeLine(DWORD(gold), order, 4);
        PumpMessages();
        Keys(Odd().m_editPrice, "2348.50");
        Press(Odd().m_btnConfirm);
        dialog = &Odd();
        break;
      case Step::kCancel:
        ASSERT_NE(order, 0u);
        CloseOrCancelTradeLine(DWORD(gold), order, 4);
        break;
      case Step::kClose:
        ASSERT_NE(position, 0u);
        CloseOrCancelTradeLine(DWORD(gold), position, 0);
        PumpMessages();
        Press(Close().m_btnConfirm);
        dialog = &Close();
        break;
      case Step::kBatch:
        ASSERT_NE(position, 0u);
        Close().OnBatchClose("XAUUSD", TRUE);
        Close().Popup();
        PumpMessages();
        Press(Close().m_btnConfirm);
        dialog = &Close();
        break;
      case Step::kStops:
        ASSERT_NE(position, 0u);
        EditTradeLine(DWORD(gold), position, 0);
        PumpMessages();
        if (!Sl().m_chkTakeProfit.m_bChecked) input::Click(Sl().m_chkTakeProfit.m_hWnd, 5, 8);
        PumpMessages();
        Keys(Sl().m_editTakeProfit, "2352.00");
        Press(Sl().m_btnSubmit);
        dialog = &Sl();
        break;
      case Step::kTile:
        ASSERT_TRUE(TileOneClick(gold, 0.10));
        dialog = &OneClick();
        break;
      case Step::kChart:
        ASSERT_TRUE(ChartOneClick(gold, 0.10));
        dialog = &OneClick();
        break;
    }
    const std::size_t asked = shell.boxes.size();  // the cancel's question
    ASSERT_TRUE(WaitForTheDrop());
    PumpMessages();

    // The result is unknown and the user is told where it is: the dialog says so, in the words of
    // its request, and stays in sight. No message says it again now (a cancel, which has no
    // dialog, is told once the lists of the new login show what became of it); the request is no
    // longer waited for.
    EXPECT_EQ(shell.boxes.size(), asked) << Boxes();
    if (dialog) { EXPECT_TRUE(dialog->IsWindowVisible()); }
    switch (row.confirm) {
      case Step::kMarket:
      case Step::kPending:
      case Step::kModify:
        EXPECT_EQ(Odd().m_nSubmitState, 2);
        EXPECT_EQ(Odd().m_nResultCode, kResultUnknown);
        // In the words of the request: a pending order or its change is no fill.
        EXPECT_EQ(Odd().m_result.errorText,
                  CString(row.confirm == Step::kMarket
                              ? u"连接已断开，市价单的结果未知：订单可能已成交，也可能没有成交。重新连接后的列表会显示结果，届时会告知。"
                          : row.confirm == Step::kPending
                              ? u"连接已断开，挂单请求的结果未知：挂单可能已经挂出，也可能没有。服务器仍可能执行它；重新连接后的列表会显示结果，届时会告知。"
                              : u"连接已断开，修改挂单的结果未知：挂单可能已经修改，也可能没有。服务器仍可能执行它；重新连接后的列表会显示结果，届时会告知。"));
        break;
      case Step::kClose:
        EXPECT_EQ(Close().m_strErrorText,
                  CString(u"连接已断开，平仓请求的结果未知：持仓可能已经平仓，也可能没有。重新连接后的列表会显示结果，届时会告知。"));
        [[fallthrough]];
      case Step::kBatch:
        EXPECT_EQ(Close().m_nSubmitState, 2);
        EXPECT_EQ(Close().m_nResultCode, kResultUnknown);
        break;
      case Step::kStops:
        EXPECT_EQ(Sl().m_nState, 2);
        EXPECT_EQ(Sl().m_nResult, kResultUnknown);
        break;
      case Step::kTile:
      case Step::kChart:
        EXPECT_FALSE(OneClick().m_bWaiting);
        EXPECT_EQ(OneClick().m_nResultCode, kResultUnknown);
        break;
      case Step::kCancel:
        break;
    }
    EXPECT_EQ(Store().FindRequest(request), nullptr);
    if (dialog) {
      dialog->UpdateWindow();
      RenderWindowToPng(dialog, std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/lost-" + row.name + ".png");
    }

    // After the re-login the lists show what the broker holds; nothing went again.
    ASSERT_TRUE(LogInAgain());
    PumpMessages();
    EXPECT_EQ(TradeRequestSequence, request) << "one request, never sent again";
    EXPECT_EQ(Received(request), 1u);
    const auto positions = BrokerPositions();
    ASSERT_EQ(positions.size(), row.positions);
    EXPECT_EQ(Store().CopyPositionEntries().size(), row.positions);
    for (const auto& [id, p] : positions) {
      const VRM2_CHICANG_INDENT* shown = Store().FindPositionEntry(FormatString(u"%u", id));
      ASSERT_NE(shown, nullptr);
      EXPECT_DOUBLE_EQ(shown->volume, p.volume);
      EXPECT_DOUBLE_EQ(shown->takeProfit, p.TakeProfit);
    }
    const auto orders = BrokerOrders();
    ASSERT_EQ(orders.size(), row.orders);
    EXPECT_EQ(Store().CopyOrders().size(), row.orders);
    for (const VRM2_DATA_ORDER& o : orders) {
      const VRM2_DATA_ORDER* shown = Store().FindOrder(o.id);
      ASSERT_NE(shown, nullptr);
      EXPECT_DOUBLE_EQ(shown->price, o.price);
    }
    const bool after = row.point == Point::kAfterExecuting;
    if (row.confirm == Step::kStops) {
      EXPECT_DOUBLE_EQ(positions.at(position).TakeProfit, after ? 2352.00 : takeProfit);
    }
    if (row.confirm == Step::kModify) { EXPECT_DOUBLE_EQ(orders.front().price, after ? 2348.50 : orderPrice); }
    MarketQuote(2350.00, 2350.35);
    // Whatever the dialog shows, the user closes it as always.
    if (dialog) dialog->ShowWindow(SW_HIDE);
    PumpMessages();
  }

  // The next order goes at once, with the next request id, and is answered.
  const DWORD next = TradeRequestSequence + 1;
  OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD");
  ASSERT_TRUE(Odd().IsWindowVisible());
  EXPECT_EQ(Odd().m_nSubmitState, 0);
  Keys(Odd().m_editLots, "0.10");
  input::Click(Odd().m_btnConfirm.m_hWnd, 10, 10);
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 0) << Odd().m_result.errorText.ToUtf8();
  EXPECT_EQ(TradeRequestSequence, next);
  EXPECT_EQ(BrokerPositions().size(), 2u);
}

// The one-click panel never waits for what it did not send: a fresh panel waits for nothing; a
// one-click refused while the trade session is down leaves it so; a one-click whose connection
// drops during the order delay is withdrawn, says it was not sent, and the next one-click goes.
TEST_F(LostAnswerBrokerTest, TheOneClickPanelWaitsOnlyForWhatItSent) {
  ASSERT_NO_FATAL_FAILURE(LoginAndQuote());
  CDlgFlashTradeShow& panel = OneClick();
  EXPECT_EQ(panel.m_bWaiting, 0) << "a fresh panel waits for nothing";
  const DWORD first = TradeRequestSequence;

  // The trade session down when the order would go: it is refused there, not sent, and the panel
  // says so and waits for nothing.
  C().m_nSessionState[0] = sessionstate::kIdle;
  ASSERT_TRUE(TileOneClick(gold, 0.10));
  EXPECT_EQ(panel.m_bWaiting, 1) << "shown while it waits for its send";
  ASSERT_TRUE(Until([&] { return !panel.m_bWaiting; }));
  EXPECT_EQ(panel.m_nResultCode, kResultNotSent);
  EXPECT_EQ(TradeRequestSequence, first) << "nothing took a number";
  EXPECT_EQ(Store().CountRequests(), 0u);
  C().m_nSessionState[0] = sessionstate::kLoggedIn;

  // The company's 3 s delay; the connection drops a second in.
  CCurrentUser::GetInstance()->submitDelay = 3;
  ASSERT_TRUE(TileOneClick(gold, 0.10));
  ASSERT_EQ(panel.m_bWaiting, 1);
  vclock::Advance(1000);
  PumpMessages();
  broker->WithBroker([](demo::Broker& b) { return b.Trade().DropAccount(80001); });
  ASSERT_TRUE(WaitForTheDrop());
  Until([&] { return panel.m_nResultCode == kResultNotSent; });
  EXPECT_EQ(panel.m_nResultCode, kResultNotSent);
  EXPECT_EQ(panel.m_bWaiting, 0) << "nothing to wait for";
  EXPECT_TRUE(panel.IsWindowVisible()) << "the panel says so";
  Shot(panel, "broker-flash-not-sent");
  for (int i = 0; i < 50; ++i) vclock::Advance(100), PumpMessages();  // the delay and more pass
  EXPECT_TRUE(BrokerPositions().empty());
  EXPECT_EQ(ReceivedAfter(first), 0u) << "nothing reached the broker";
  CCurrentUser::GetInstance()->submitDelay = 0;

  // Logged in again, the next one-click goes at once.
  ASSERT_TRUE(LogInAgain());
  ASSERT_TRUE(TileOneClick(gold, 0.10));
  ASSERT_TRUE(Until([&] { return !panel.m_bWaiting; }));
  EXPECT_EQ(panel.m_nResultCode, 0);
  EXPECT_EQ(BrokerPositions().size(), 1u);
}

}  // namespace
