// The order windows as a user meets them against the demo broker: quotes arrive through the
// market store and the controller, the windows open through the controller's commands, lots and
// prices are typed key by key, and the buttons are clicked.
#include "OrderRoadKit.h"
#include "controls/grid/InPlaceEdit.h"

namespace {

class UserRunBrokerTest : public OrderRoadTest {
 protected:
  void SetUp() override {
    OrderRoadTest::SetUp();
    InstallInPlaceEditors();  // as the application does at start
  }
  static void Shot(CWnd& w, const std::string& name) { OrderRoadTest::Shot(w, "user-" + name); }
};

TEST_F(UserRunBrokerTest, MarketPendingLevelsCloseAndBatch) {
  ASSERT_NO_FATAL_FAILURE(LoginAndQuote());
  EXPECT_DOUBLE_EQ(Store().FindProduct("XAUUSD")->sellPrice, 2350.00);

  // A market buy of 0.30 from the quote board's command.
  OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD");
  ASSERT_TRUE(Odd().IsWindowVisible());
  Shot(Odd(), "market-open");
  Keys(Odd().m_editLots, "0.30");
  Shot(Odd(), "market-typed");
  Press(Odd().m_btnConfirm);
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 0);
  Shot(Odd(), "market-result");
  ASSERT_EQ(BrokerPositions().size(), 1u);
  EXPECT_DOUBLE_EQ(BrokerPositions().begin()->second.volume, 0.30);
  // "Continue" goes back to the input; Escape closes.
  Later();
  Press(Odd().m_btnConfirm);
  EXPECT_EQ(Odd().m_nSubmitState, 0);
  input::Key(Odd().m_hWnd, Qt::Key_Escape);
  PumpMessages();
  EXPECT_FALSE(Odd().IsWindowVisible());
  const DWORD position = BrokerPositions().begin()->first;

  // A buy limit at 2349.00 from the pending tab.
  OpenOrderEntry(DWORD(gold), 1, 1, "XAUUSD");
  ASSERT_TRUE(Odd().IsWindowVisible());
  Shot(Odd(), "pending-open");
  Keys(Odd().m_editPrice, "2349.00");
  Keys(Odd().m_editLots, "0.20");
  Shot(Odd(), "pending-typed");
  Press(Odd().m_btnConfirm);
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 0) << Odd().m_result.errorText.ToUtf8();
  Shot(Odd(), "pending-result");
  input::Key(Odd().m_hWnd, Qt::Key_Escape);
  PumpMessages();
  const auto orders = broker->WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80001); });
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_DOUBLE_EQ(orders[0].price, 2349.00);
  EXPECT_DOUBLE_EQ(orders[0].volume, 0.20);

  // Levels of the position: the stop-loss and take-profit boxes ticked, the take-profit typed.
  EditTradeLine(DWORD(gold), position, 0);
  PumpMessages();
  ASSERT_TRUE(Sl().IsWindowVisible());
  Shot(Sl(), "levels-open");
  input::Click(Sl().m_chkStopLoss.m_hWnd, 5, 8);
  input::Click(Sl().m_chkTakeProfit.m_hWnd, 5, 8);
  PumpMessages();
  Keys(Sl().m_editTakeProfit, "2352.00");
  Shot(Sl(), "levels-typed");
  Press(Sl().m_btnSubmit);
  ASSERT_TRUE(PumpUntil([&] { return Sl().m_nState == 2; }, 10000));
  EXPECT_EQ(Sl().m_nResult, 0);
  Shot(Sl(), "levels-result");
  const _st_Data2_Pos levels = BrokerPositions().at(position);
  EXPECT_DOUBLE_EQ(levels.TakeProfit, 2352.00);
  EXPECT_GT(levels.StopLoss, 0);
  Press(Sl().m_btnSubmit);
  EXPECT_FALSE(Sl().IsWindowVisible());

  // A partial close of 0.10 from the position panel's close.
  CloseOrCancelTradeLine(DWORD(gold), position, 0);
  PumpMessages();
  ASSERT_TRUE(Close().IsWindowVisible());
  Shot(Close(), "close-open");
  Keys(Close().m_editLots, "0.10");
  Press(Close().m_btnConfirm);
  ASSERT_TRUE(PumpUntil([&] {
    if (Close().m_nSubmitState == 1) vclock::Advance(100);
    return Close().m_nSubmitState == 2;
  }, 10000));
  EXPECT_EQ(Close().m_nResultCode, 0) << Close().m_strErrorText.ToUtf8();
  Shot(Close(), "close-result");
  ASSERT_TRUE(PumpUntil([&] { return Store().FindPositionEntry(FormatString(u"%u", position))->volume < 0.25; }, 10000));
  EXPECT_DOUBLE_EQ(BrokerPositions().at(position).volume, 0.20);
  Press(Close().m_btnClose);
  EXPECT_FALSE(Close().IsWindowVisible());

  // Two more buys, then the batch close of the buys as the position panel opens it.
  for (const char* lots : {"0.40", "0.50"}) {
    OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD");
    Keys(Odd().m_editLots, lots);
    Press(Odd().m_btnConfirm);
    ASSERT_TRUE(WaitResult());
    ASSERT_EQ(Odd().m_nResultCode, 0);
    input::Key(Odd().m_hWnd, Qt::Key_Escape);
    PumpMessages();
  }
  ASSERT_TRUE(PumpUntil([&] { return Store().CopyPositionEntries().size() == 3; }, 10000));
  Close().OnBatchClose("XAUUSD", TRUE);
  Close().Popup();
  Close().FocusBandEdit();
  PumpMessages();
  ASSERT_TRUE(Close().IsWindowVisible());
  ASSERT_EQ(Close().m_grid.GetRowCount(), 4);
  Shot(Close(), "batch-open");
  // The market moves up a dollar: the range and the rows' profit follow.
  MarketQuote(2351.00, 2351.35);
  EXPECT_EQ(TextOf(Close().m_editBand), CString(u"100")) << "the account kind's range, in points";
  EXPECT_NEAR(Close().m_dRangeLow, 2350.00, 1e-6);
  EXPECT_EQ(Close().m_grid.GetItemText(1, 4), CString(u"13.00"));
  // The first row ticked off by a click, the last row's lots typed into its cell.
  CRect rc;
  Close().m_grid.GetCellRect(1, 0, &rc);
  input::Click(Close().m_grid.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  PumpMessages();
  Close().m_grid.GetCellRect(3, 2, &rc);
  input::Click(Close().m_grid.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  PumpMessages();
  input::DoubleClick(Close().m_grid.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  PumpMessages();
  auto* editor = dynamic_cast<CInPlaceEdit*>(Close().m_grid.GetCell(3, 2)->GetEditWnd());
  ASSERT_NE(editor, nullptr);
  Keys(*editor, "0.20");
  input::Key(editor->m_hWnd, Qt::Key_Return);
  PumpMessages();
  EXPECT_EQ(TextOf(Close().m_editLots), CString(u"0.60"));
  Shot(Close(), "batch-ticked");
  Press(Close().m_btnConfirm);
  ASSERT_TRUE(PumpUntil([&] { return BrokerPositions().size() == 2; }, 10000));
  ASSERT_TRUE(PumpUntil([&] { return Close().m_grid.GetRowCount() == 3; }, 10000));
  Shot(Close(), "batch-after");
  double left = 0;
  for (const auto& [id, p] : BrokerPositions()) left += p.volume;
  EXPECT_NEAR(left, 0.20 + 0.30, 1e-9);
  Press(Close().m_btnClose);
  EXPECT_FALSE(Close().IsWindowVisible());

  // The single close after the batch is the single close again.
  CloseOrCancelTradeLine(DWORD(gold), position, 0);
  PumpMessages();
  ASSERT_TRUE(Close().IsWindowVisible());
  CRect window;
  Close().GetWindowRect(&window);
  EXPECT_EQ(window.Size(), CSize(412, 268));
  EXPECT_FALSE(Close().m_grid.IsWindowVisible());
  EXPECT_TRUE(Close().m_editLots.IsWindowEnabled());
  EXPECT_EQ(TextOf(Close().m_editLots), CString(u"0.20"));
  Shot(Close(), "close-after-batch");
}

TEST_F(UserRunBrokerTest, PendingMovedOnTheChartCancelledAndARefusedSellRetried) {
  ASSERT_NO_FATAL_FAILURE(LoginAndQuote());
  auto brokerOrders = [&] { return broker->WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80001); }); };
  // A sell limit at 2352.00.
  OpenOrderEntry(DWORD(gold), 2, 1, "XAUUSD");
  Keys(Odd().m_editPrice, "2352.00");
  Press(Odd().m_btnConfirm);
  ASSERT_TRUE(WaitResult());
  ASSERT_EQ(Odd().m_nResultCode, 0) << Odd().m_result.errorText.ToUtf8();
  input::Key(Odd().m_hWnd, Qt::Key_Escape);
  PumpMessages();
  ASSERT_EQ(brokerOrders().size(), 1u);
  const DWORD order = brokerOrders()[0].id;
  ASSERT_TRUE(PumpUntil([&] { return Store().FindOrder(order) != nullptr; }, 10000));

  // Its line dragged to 2353.00 on the chart opens the modification there.
  EditTradeLineAtPrice(DWORD(gold), order, 4, 2353.00);
  PumpMessages();
  ASSERT_TRUE(Odd().IsWindowVisible());
  EXPECT_EQ(TextOf(Odd().m_editPrice), CString(u"2353.00"));
  Shot(Odd(), "modify-open");
  Press(Odd().m_btnConfirm);
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 0) << Odd().m_result.errorText.ToUtf8();
  Shot(Odd(), "modify-result");
  EXPECT_DOUBLE_EQ(brokerOrders()[0].price, 2353.00);
  ASSERT_TRUE(PumpUntil([&] { return Store().FindOrder(order)->price == 2353.00; }, 10000));
  input::Key(Odd().m_hWnd, Qt::Key_Escape);
  PumpMessages();

  // Cancelled from its line, the question answered yes.
  CloseOrCancelTradeLine(DWORD(gold), order, 4);
  ASSERT_TRUE(PumpUntil([&] { return brokerOrders().empty() && Store().FindOrder(order) == nullptr; }, 10000));

  // A market sell refused: the broker's bid fell beyond the product's range of 1.00.
  OpenOrderEntry(DWORD(gold), 2, 0, "XAUUSD");
  prices.SetBid("101", 2348.50);
  Press(Odd().m_btnConfirm);
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 17) << "range " << Odd().m_submitOrder.range << " price " << Odd().m_submitOrder.price;
  Shot(Odd(), "market-refused");
  EXPECT_TRUE(BrokerPositions().empty());
  // The user goes on, the new price arrives, and the same order goes through at it.
  Later();
  Press(Odd().m_btnConfirm);
  EXPECT_EQ(Odd().m_nSubmitState, 0);
  MarketQuote(2348.50, 2348.85);
  Shot(Odd(), "market-retry");
  Later();
  Press(Odd().m_btnConfirm);
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 0) << Odd().m_result.errorText.ToUtf8();
  ASSERT_EQ(BrokerPositions().size(), 1u);
  EXPECT_DOUBLE_EQ(BrokerPositions().begin()->second.openPrice, 2348.50);
  ExpectRegistryEmptyAndEachRequestOnce();
}

TEST_F(UserRunBrokerTest, AStopLossDraggedOnTheChartTriggersWhileTheBatchIsOpen) {
  ASSERT_NO_FATAL_FAILURE(LoginAndQuote());
  OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD");
  Press(Odd().m_btnConfirm);
  ASSERT_TRUE(WaitResult());
  ASSERT_EQ(Odd().m_nResultCode, 0);
  input::Key(Odd().m_hWnd, Qt::Key_Escape);
  PumpMessages();
  const DWORD position = BrokerPositions().begin()->first;
  ASSERT_TRUE(PumpUntil([&] { return Store().FindPositionEntry(FormatString(u"%u", position)) != nullptr; }, 10000));

  // The stop-loss line dragged to 2349.50 opens the levels with it; confirmed as it stands.
  EditTradeLineAtPrice(DWORD(gold), position, 1, 2349.50);
  PumpMessages();
  ASSERT_TRUE(Sl().IsWindowVisible());
  EXPECT_EQ(TextOf(Sl().m_editStopLoss), CString(u"2349.50"));
  Shot(Sl(), "dragged-stoploss");
  Press(Sl().m_btnSubmit);
  ASSERT_TRUE(PumpUntil([&] { return Sl().m_nState == 2; }, 10000));
  ASSERT_EQ(Sl().m_nResult, 0);
  EXPECT_DOUBLE_EQ(BrokerPositions().at(position).StopLoss, 2349.50);
  Press(Sl().m_btnCancel);
  EXPECT_FALSE(Sl().IsWindowVisible());

  // The batch close open on the buys when the market falls through the stop.
  Close().OnBatchClose("XAUUSD", TRUE);
  Close().Popup();
  PumpMessages();
  ASSERT_EQ(Close().m_grid.GetRowCount(), 2);
  prices.SetBid("101", 2349.00);
  broker->Tick();
  MarketQuote(2349.00, 2349.35);
  ASSERT_TRUE(PumpUntil([&] { return BrokerPositions().empty() && Store().CopyPositionEntries().empty(); }, 10000));
  ASSERT_TRUE(PumpUntil([&] { return Close().m_grid.GetRowCount() == 1; }, 10000));
  EXPECT_EQ(Close().m_nSelectedCount, 0);
  EXPECT_EQ(TextOf(Close().m_editLots), CString(u"0.00"));
  Shot(Close(), "batch-emptied");
  shell.boxes.clear();
  Press(Close().m_btnConfirm);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, CString(u"尚未选择持仓单!"));
}

}  // namespace
