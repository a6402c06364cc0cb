// The trading connection breaks with an order on its way, and the terminal logs in again by
// itself: the order is never lost from sight nor sent twice. A: dropped as the broker receives it,
// before executing it; B: executed, the answer lost; C: dropped while the terminal still holds the
// order for the company's submit delay; D: a pending order resting on the broker across the break.
// E and F go back to the login window and tell the order at the next login; F: the broker stalls
// with the order taken, so its outcome is not known yet, and is told again once it is.
#include "ReconnectE2eKit.h"

namespace e2e {

// The broker never executes the order: after the new login nothing is held, and nothing was sent
// again; the dialog says the result is unknown.
TEST_F(ReconnectE2e, A_DroppedBeforeTheBrokerExecutesTheOrder) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  TerminalRun& t = Terminal();
  Arm(DropPoint::kBeforeExecuting);
  sounds.calls.clear();
  ASSERT_NO_FATAL_FAILURE(Confirm(false));
  const DWORD request = TradeRequestSequence;
  ASSERT_TRUE(Dropped());
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; }));
  EXPECT_EQ(order->m_nResultCode, kResultUnknown);
  EXPECT_TRUE(order->IsWindowVisible()) << "the unknown result stays in sight";
  EXPECT_EQ(CTradeData::GetInstance()->CountRequests(), 0u);
  ASSERT_TRUE(LoggedInAgain());
  EXPECT_TRUE(roadkit::BrokerPositions(Broker()).empty());
  EXPECT_TRUE(CTradeData::GetInstance()->CopyPositionEntries().empty());
  EXPECT_EQ(PanelPositionRows(), 0u);
  EXPECT_EQ(OrderRequests(request), 1u);
  EXPECT_EQ(TradeRequestSequence, request) << "nothing sent again";
  EXPECT_FALSE(order->m_bSucceeded);
  EXPECT_EQ(DealSounds(), 0u) << "no sound for an answer that never came";
  // The new lists hold no fill of it, but the broker may still take it until its expiry: the
  // dialog goes on saying the result is unknown (and no box says it again).
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return IDOK;
  });
  t.RunFor(2s);
  EXPECT_EQ(order->m_nResultCode, kResultUnknown);
  EXPECT_TRUE(boxes.empty()) << boxes.front().ToUtf8();
  // Past the expiry without a fill: the dialog says it was not executed.
  EXPECT_TRUE(BrokerTimePassesUntil([&] { return order->m_nResultCode == kResultLostNotExecuted; }))
      << "the dialog still says " << order->m_nResultCode;
  EXPECT_TRUE(boxes.empty()) << "told in the dialog, not again in a box";
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(order->m_result.errorText, ConnectionResultText(kResultLostNotExecuted, 0));
  EXPECT_TRUE(order->IsWindowVisible());
  EXPECT_FALSE(t.RenderPng(order, "e2e-reconnect-A-dialog.png").empty());
  EXPECT_FALSE(t.RenderPng(panel, "e2e-reconnect-A.png").empty());
  NextOrderWorks();
}

// The broker executed the order and its answer was lost: after the new login the panel shows the
// broker's one position, which one request made.
TEST_F(ReconnectE2e, B_DroppedAfterTheBrokerExecutedTheOrder) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  TerminalRun& t = Terminal();
  Arm(DropPoint::kAfterExecuting);
  sounds.calls.clear();
  ASSERT_NO_FATAL_FAILURE(Confirm(false));
  const DWORD request = TradeRequestSequence;
  ASSERT_TRUE(Dropped());
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; }));
  EXPECT_EQ(order->m_nResultCode, kResultUnknown);
  EXPECT_FALSE(order->m_bSucceeded) << "no success without its answer";
  ASSERT_TRUE(LoggedInAgain());
  ASSERT_EQ(roadkit::BrokerPositions(Broker()).size(), 1u);
  const std::vector<VRM2_DATA_DEAL> deals =
      Broker().Server().WithBroker([](demo::Broker& b) { return b.Book().DealsOf(80001); });
  EXPECT_EQ(deals.size(), 1u);
  const CString id = FormatString(u"%u", roadkit::BrokerPositions(Broker()).front().PositionId);
  ASSERT_TRUE(t.RunUntil([&] { return panel->FindPositionRow(id) > 0; })) << "no row for the broker's position";
  EXPECT_EQ(PanelPositionRows(), 1u);
  EXPECT_EQ(CTradeData::GetInstance()->CopyPositionEntries().size(), 1u);
  EXPECT_EQ(OrderRequests(request), 1u);
  EXPECT_EQ(TradeRequestSequence, request) << "nothing sent again";
  EXPECT_EQ(CTradeData::GetInstance()->CountRequests(), 0u);
  EXPECT_EQ(DealSounds(), 0u) << "no sound for an answer that never came";
  // The new lists hold its fill: the dialog says it was executed, with the broker's position.
  const DWORD position = roadkit::BrokerPositions(Broker()).front().PositionId;
  EXPECT_TRUE(t.RunUntil([&] { return order->m_nResultCode == kResultLostExecuted; }, 10s))
      << "the dialog still says " << order->m_nResultCode;
  EXPECT_EQ(order->m_result.errorText, ConnectionResultText(kResultLostExecuted, position));
  EXPECT_EQ(order->m_result.id, FormatString(u"%u", position));
  EXPECT_FALSE(t.RenderPng(order, "e2e-reconnect-B-dialog.png").empty());
  EXPECT_FALSE(t.RenderPng(panel, "e2e-reconnect-B.png").empty());
  NextOrderWorks();
}

// The broker goes away while a market order waits for its answer (its trade server executed the
// order and its answer was lost; the market server is gone too, as when the broker's process is
// killed): the terminal goes back to the login window. At the next login it tells the user which
// request had no answer and what the lists now show of it: executed, as the broker's position.
TEST_F(ReconnectE2e, E_TheBrokerGoneWithAnOrderInFlightIsToldAtTheNextLogin) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  TerminalRun& t = Terminal();
  g_pPellantDlg->m_nAutoReconnect = 0;
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return IDOK;
  });
  Arm(DropPoint::kAfterExecuting);
  ASSERT_NO_FATAL_FAILURE(Confirm(false));
  ASSERT_TRUE(t.RunUntil([&] { return roadkit::BrokerPositions(Broker()).size() == 1; })) << "the broker executed nothing";
  Broker().Server().StopMarket();
  ASSERT_TRUE(t.RunUntil([&] { return !t.Frame()->IsWindowVisible() && t.Login()->IsWindowVisible(); }))
      << "the login window did not come back";
  const DWORD position = roadkit::BrokerPositions(Broker()).front().PositionId;
  ASSERT_TRUE(Broker().Server().RestartMarket());
  boxes.clear();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the next login did not reach the main frame";
  ASSERT_TRUE(t.RunUntil([] { return g_pPellantDlg->m_bPositionsReceived && g_pPellantDlg->m_bOrdersReceived && g_pPellantDlg->m_bDealsReceived; }));
  // The login window put the dialog away; one message tells it, naming the request and the
  // position the broker opened for it.
  ASSERT_TRUE(t.RunUntil([&] { return !boxes.empty(); }, 20s)) << "nothing says what became of the order";
  EXPECT_FALSE(order->IsWindowVisible());
  ASSERT_EQ(boxes.size(), 1u);
  const CString told = boxes.front();
  EXPECT_EQ(told.Find(CString(u"連線中斷時以下請求沒有得到答覆，重新登入後的清單顯示：")), 0) << told.ToUtf8();
  // The product as the lists name it.
  EXPECT_GE(told.Find(u"市價單 現貨黃金 買入"), 0) << told.ToUtf8();
  // "<request>: executed, ticket #<position>" (the request's words before it).
  const CString executed = FormatString(u"：已執行，單號 #%u", unsigned(position));
  EXPECT_GE(told.Find(executed), 0) << told.ToUtf8();
  t.RunFor(1s);
  EXPECT_EQ(boxes.size(), 1u) << "told once";
  SetMessageBoxHook(nullptr);
}

// How the stalled broker's request ends: taken once the terminal has logged in again (its fill
// reaching the new session), or never (its expiry passes).
enum class Stalled { kFilledLater, kNeverTaken };

class ReconnectStalledE2e : public ReconnectE2e, public ::testing::WithParamInterface<Stalled> {};

// The broker takes the market order and stalls with it, its connection gone; the terminal goes
// back to the login window (the market server went too) and logs in again. The lists hold no fill
// and the broker may still take the order: one box over the main frame says it is not known yet.
// Then the broker fills it, or its expiry passes: a second box tells the final outcome, in words
// checked against the broker's book. Each told once.
TEST_P(ReconnectStalledE2e, F_AnOrderNotKnownYetIsToldAgainWhenItsOutcomeIsKnown) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  TerminalRun& t = Terminal();
  g_pPellantDlg->m_nAutoReconnect = 0;
  struct Box {
    CString text;
    HWND owner;
  };
  std::vector<Box> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND owner) {
    boxes.push_back({text, owner});
    return IDOK;
  });
  Arm(DropPoint::kHold);
  ASSERT_NO_FATAL_FAILURE(Confirm(false));
  const double lots = order->m_submitOrder.volume;
  ASSERT_TRUE(Dropped());
  Broker().Server().StopMarket();
  ASSERT_TRUE(t.RunUntil([&] { return !t.Frame()->IsWindowVisible() && t.Login()->IsWindowVisible(); }))
      << "the login window did not come back";
  ASSERT_TRUE(Broker().Server().RestartMarket());
  boxes.clear();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the next login did not reach the main frame";
  ASSERT_TRUE(t.RunUntil([&] { return !boxes.empty(); }, 20s)) << "nothing says what became of the order";
  EXPECT_TRUE(roadkit::BrokerPositions(Broker()).empty()) << "the broker holds the order unexecuted";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, t.Frame()->m_hWnd) << "the box belongs to the main frame";
  const CString what = FormatString(u"市價單 現貨黃金 買入 %.2f 手", lots);
  const CString first = boxes[0].text;
  EXPECT_EQ(first.Find(CString(u"連線中斷時以下請求沒有得到答覆，重新登入後的清單顯示：\n") + what + u"：結果尚未可知\n伺服器在 "), 0)
      << first.ToUtf8();
  EXPECT_GE(first.Find(u" 秒內仍可能執行它，屆時會再告知結果"), 0) << first.ToUtf8();
  t.RunFor(2s);
  EXPECT_EQ(boxes.size(), 1u) << "not known yet is told once";

  CString final;
  if (GetParam() == Stalled::kFilledLater) {
    ASSERT_EQ(Broker().Server().WithBroker([](demo::Broker& b) { return b.Trade().ReleaseHeld(); }), 1u);
    ASSERT_EQ(roadkit::BrokerPositions(Broker()).size(), 1u);
    const _st_Data2_Pos p = roadkit::BrokerPositions(Broker()).front();
    ASSERT_TRUE(t.RunUntil([&] { return boxes.size() == 2; }, 20s)) << "nothing says the order was executed after all";
    final = what + FormatString(u"：已執行，單號 #%u\n清單中的持倉：現貨黃金 買入 %.2f 手，開倉價 %.2f", unsigned(p.PositionId), p.volume,
                                p.openPrice);
  } else {
    ASSERT_TRUE(BrokerTimePassesUntil([&] { return boxes.size() == 2; })) << "nothing says the order was not executed";
    EXPECT_TRUE(roadkit::BrokerPositions(Broker()).empty());
    final = what + u"：沒有執行";
  }
  EXPECT_EQ(boxes[1].owner, t.Frame()->m_hWnd);
  EXPECT_EQ(boxes[1].text, CString(u"先前結果尚未可知的請求，現在的結果：\n") + final);
  t.RunFor(2s);
  EXPECT_EQ(boxes.size(), 2u) << "told once";
  SetMessageBoxHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(, ReconnectStalledE2e, ::testing::Values(Stalled::kFilledLater, Stalled::kNeverTaken),
                         [](const auto& info) { return info.param == Stalled::kFilledLater ? "FilledLater" : "NeverTaken"; });

class ReconnectDelayedE2e : public ReconnectE2e {
 protected:
  // Long enough that the break is seen well before the order would go, even on a loaded machine.
  ReconnectDelayedE2e() { brokerOptions.orderDelay = 10; }
};

// The order waits out the company's submit delay in the terminal; the connection goes a second
// after the confirm: the order is withdrawn and never reaches the broker.
TEST_F(ReconnectDelayedE2e, C_DroppedWhileTheOrderWaitsForItsSubmitDelay) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  TerminalRun& t = Terminal();
  ASSERT_NO_FATAL_FAILURE(Confirm(false));
  const DWORD request = TradeRequestSequence;
  ASSERT_NE(CTradeData::GetInstance()->FindRequest(request), nullptr) << "registered while it waits";
  t.RunFor(1s);
  ASSERT_EQ(order->m_nSubmitState, 1) << "still waiting to be sent";
  Broker().Server().WithBroker([](demo::Broker& b) { return b.Trade().DropAccount(80001); });
  ASSERT_TRUE(Dropped());
  EXPECT_EQ(CTradeData::GetInstance()->FindRequest(request), nullptr) << "withdrawn";
  // Nothing went and the dialog says so: it was not sent, the connection dropped.
  EXPECT_TRUE(order->IsWindowVisible()) << "the dialog stays in view";
  EXPECT_EQ(order->m_nSubmitState, 2);
  EXPECT_EQ(order->m_nResultCode, kResultNotSent);
  EXPECT_EQ(order->m_result.errorText, ConnectionResultText(kResultNotSent, 0));
  EXPECT_EQ(order->m_bSendPending, 0) << "its send stopped";
  EXPECT_FALSE(t.RenderPng(order, "e2e-reconnect-C-dialog.png").empty());
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return IDOK;
  });
  ASSERT_TRUE(LoggedInAgain());
  // The dialog in view says it was not sent: no box says it again.
  t.RunFor(2s);
  EXPECT_TRUE(boxes.empty()) << boxes.front().ToUtf8();
  EXPECT_EQ(order->m_nResultCode, kResultNotSent);
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(OrderRequests(request), 0u);
  EXPECT_TRUE(roadkit::BrokerPositions(Broker()).empty());
  EXPECT_EQ(PanelPositionRows(), 0u);
  EXPECT_EQ(TradeRequestSequence, request);
  EXPECT_EQ(CTradeData::GetInstance()->CountRequests(), 0u);
  EXPECT_FALSE(t.RenderPng(panel, "e2e-reconnect-C.png").empty());
  NextOrderWorks();
}

// A buy limit rests on the broker while the connection breaks: after the new login it is listed
// once, and cancelling it then works.
TEST_F(ReconnectE2e, D_APendingOrderRestsOnTheBrokerAcrossTheBreak) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  TerminalRun& t = Terminal();
  ASSERT_NO_FATAL_FAILURE(Confirm(true));
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; }));
  ASSERT_TRUE(order->m_bSucceeded) << order->m_result.errorText.ToUtf8();
  ASSERT_EQ(roadkit::BrokerOrders(Broker()).size(), 1u);
  const DWORD id = roadkit::BrokerOrders(Broker()).front().id;
  order->ShowWindow(SW_HIDE);
  ASSERT_TRUE(t.RunUntil([&] { return panel->FindPendingRow(id) > 0; }));
  const DWORD before = TradeRequestSequence;
  Broker().Server().WithBroker([](demo::Broker& b) { return b.Trade().DropAccount(80001); });
  ASSERT_TRUE(Dropped());
  ASSERT_TRUE(LoggedInAgain());
  ASSERT_TRUE(t.RunUntil([&] { return panel->FindPendingRow(id) > 0; })) << "the order is not listed again";
  EXPECT_EQ(PanelOrderRows(), 1u);
  EXPECT_EQ(CTradeData::GetInstance()->CopyOrders().size(), 1u);
  EXPECT_EQ(TradeRequestSequence, before);
  EXPECT_EQ(CTradeData::GetInstance()->CountRequests(), 0u);
  const CRect tab = panel->m_rcTabs[1];
  input::Click(panel->m_hWnd, tab.CenterPoint().x, tab.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return panel->CurrentPage() == 1; }, 10s));
  EXPECT_FALSE(t.RenderPng(panel, "e2e-reconnect-D.png").empty());
  // The cancel afterwards: one request, answered, the order gone.
  CloseOrCancelTradeLine(panelkit::kGold, id, 4);
  ASSERT_TRUE(t.RunUntil([&] { return roadkit::BrokerOrders(Broker()).empty() && panel->FindPendingRow(id) == 0; }));
  EXPECT_EQ(TradeRequestSequence, before + 1);
  EXPECT_EQ(roadkit::Received(Broker(), wire::CMD_ORDER_CANCEL, before + 1), 1u);
  EXPECT_EQ(CTradeData::GetInstance()->CountRequests(), 0u);
  NextOrderWorks();
}

}  // namespace e2e
