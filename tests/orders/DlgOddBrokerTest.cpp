// The new-order dialog against the demo broker: the real dialog in the controller's slot, logged
// in as 80001 through the session library, prices handed to it as the controller would; each run
// from a fresh broker and login.
#include "OrderBrokerKit.h"

namespace {

using DlgOddBrokerTest = OrderBrokerTest;

TEST_F(DlgOddBrokerTest, AMarketBuyConfirmedInTheDialogOpensThePositionAtTheAsk) {
  ASSERT_NO_FATAL_FAILURE(Login());
  ASSERT_TRUE(OpenGold(1));
  Type(Odd().m_editLots, u"0.10");
  Confirm();
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 0);
  const auto positions = BrokerPositions();
  ASSERT_EQ(positions.size(), 1u);
  const _st_Data2_Pos& p = positions.begin()->second;
  EXPECT_DOUBLE_EQ(p.openPrice, 2350.35);
  EXPECT_DOUBLE_EQ(p.volume, 0.10);
  EXPECT_EQ(Odd().m_result.id, FormatString(u"%u", p.PositionId));
  EXPECT_DOUBLE_EQ(Odd().m_result.price, 2350.35);
  EXPECT_EQ(Store().CopyPositionEntries().size(), 1u);
  ExpectRegistryEmptyAndEachRequestOnce();
  Picture("broker-market-success");
}

TEST_F(DlgOddBrokerTest, APriceMovedBeyondTheRangeIsRefusedAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(Login());
  const VRM2_ACCOUNT_INFO before = Store().GetCurrentAccount();
  const std::size_t held = BrokerOrdersAndDeals();
  ASSERT_TRUE(OpenGold(1));
  prices.SetBid("101", 2352.00);
  Type(Odd().m_editLots, u"0.10");
  Confirm();
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_submitOrder.range, 100);
  EXPECT_EQ(Odd().m_nResultCode, 17);
  EXPECT_EQ(Odd().m_result.errorText, T(26051) + u"(17)");
  ASSERT_FALSE(sounds.calls.empty());
  EXPECT_TRUE(sounds.calls.back().path.ToUtf8().ends_with("deal_build.wav"));
  EXPECT_TRUE(BrokerPositions().empty());
  EXPECT_EQ(BrokerOrdersAndDeals(), held);
  EXPECT_TRUE(Store().CopyPositionEntries().empty());
  EXPECT_DOUBLE_EQ(Store().GetCurrentAccount().Balance, before.Balance);
  EXPECT_DOUBLE_EQ(Store().GetCurrentAccount().Margin, before.Margin);
  ExpectRegistryEmptyAndEachRequestOnce();
  Picture("broker-market-refused");
}

// The band typed in the dialog is the range the broker receives: with the broker's ask 0.50 (50
// points) above the dialog's quote, a band of 40 is refused and one of 60 fills at the broker's ask.
TEST_F(DlgOddBrokerTest, TheTypedBandIsTheRangeTheBrokerReceives) {
  ASSERT_NO_FATAL_FAILURE(Login());
  const struct {
    const char16_t* band;
    WORD range;
    int code;
  } rows[] = {{u"40", 40, 17}, {u"60", 60, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(CString(row.band).ToUtf8());
    ASSERT_TRUE(OpenGold(1));
    prices.SetBid("101", 2350.50);
    Type(Odd().m_editLots, u"0.10");
    Type(Odd().m_editPrice, row.band);
    Picture("broker-market-band-" + CString(row.band).ToUtf8());
    Confirm();
    ASSERT_TRUE(WaitResult());
    EXPECT_EQ(Odd().m_nResultCode, row.code);
    const DWORD id = Odd().m_submitOrder.requestId;
    wire::PendOrderRequest received;
    bool found = false;
    for (const demo::JournalEntry& e : Journal())
      if (e.kind == demo::JournalEntry::Kind::kRequest && e.server == demo::ServerKind::kTrade &&
          e.command == wire::CMD_ORDER_ADD && e.sequence == id)
        found = wire::Decode(e.payload, &received);
    ASSERT_TRUE(found) << "request " << id;
    EXPECT_EQ(received.order.range, row.range);
    EXPECT_DOUBLE_EQ(received.order.price, 2350.35) << "the dialog's ask";
    Odd().CloseAfterResult();
  }
  const auto positions = BrokerPositions();
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_DOUBLE_EQ(positions.begin()->second.openPrice, 2350.85);
  ExpectRegistryEmptyAndEachRequestOnce();
}

TEST_F(DlgOddBrokerTest, LateAnswersOfATimedOutRequestLeaveTheDialogToItsOwnRequest) {
  ASSERT_NO_FATAL_FAILURE(Login());
  DWORD first = 0, second = 0;
  broker->WithBroker([&](demo::Broker&) {
    ASSERT_TRUE(OpenGold(1));
    Type(Odd().m_editLots, u"0.10");
    Confirm();
    Wait(300);
    first = Odd().m_submitOrder.requestId;
    Wait(60000);
    ASSERT_EQ(Odd().m_nResultCode, -2) << "timed out 60 s after the send";
    Odd().CloseAfterResult();  // back to the input view (the time-out's continue would re-request the lists)
    ASSERT_TRUE(OpenGold(1));
    Type(Odd().m_editLots, u"0.20");
    Confirm();
    Wait(300);
    second = Odd().m_submitOrder.requestId;
  });
  ASSERT_EQ(second, first + 1);
  ASSERT_TRUE(PumpUntil([&] { return BrokerPositions().size() == 2 && Store().CopyPositionEntries().size() == 2; }, 10000));
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 0);
  const auto positions = BrokerPositions();
  DWORD secondPosition = 0;
  for (const auto& [id, p] : positions)
    if (std::fabs(p.volume - 0.20) < 1e-9) secondPosition = id;
  ASSERT_NE(secondPosition, 0u);
  EXPECT_EQ(Odd().m_result.id, FormatString(u"%u", secondPosition)) << "the dialog completes with its own request";
  EXPECT_DOUBLE_EQ(Odd().m_result.volume, 0.20);
  PumpMessages();
  ExpectRegistryEmptyAndEachRequestOnce();
}

}  // namespace

namespace {

// Place, modify, a refused modification and the cancel, in order, each answer matched to its own
// request id and the registry empty after each step.
TEST_F(DlgOddBrokerTest, APendingOrderIsPlacedModifiedRefusedAndCancelled) {
  ASSERT_NO_FATAL_FAILURE(Login());
  // The broker's pending orders of the account 80001.
  auto brokerOrders = [&] {
    return broker->WithBroker([](demo::Broker& b) {
      std::map<DWORD, VRM2_DATA_ORDER> mine;
      for (const VRM2_DATA_ORDER& o : b.Book().OrdersOf(80001)) mine[o.id] = o;
      return mine;
    });
  };

  // Place: a buy limit at 2349.85.
  ASSERT_TRUE(OpenGold(1, 1));
  Type(Odd().m_editPrice, u"2349.85");
  Type(Odd().m_editLots, u"0.10");
  Confirm();
  ASSERT_TRUE(WaitResult());
  ASSERT_EQ(Odd().m_nResultCode, 0);
  auto orders = brokerOrders();
  ASSERT_EQ(orders.size(), 1u);
  const DWORD id = orders.begin()->first;
  EXPECT_DOUBLE_EQ(orders.begin()->second.price, 2349.85);
  EXPECT_EQ(orders.begin()->second.type, 2);
  EXPECT_EQ(Odd().m_result.id, FormatString(u"%u", id));
  ASSERT_NE(Store().FindOrder(id), nullptr);
  EXPECT_DOUBLE_EQ(Store().FindOrder(id)->price, 2349.85);
  ExpectRegistryEmptyAndEachRequestOnce();
  Picture("broker-pending-placed");
  Odd().OnOrderConfirm();
  Odd().CloseAfterResult();

  // Modify: the store's copy opened as the order panel opens it, 2349.50 typed.
  const VRM2_DATA_ORDER stored = *Store().FindOrder(id);
  HandQuote("XAUUSD", 2350.00, 2350.35);
  ASSERT_EQ(Odd().OpenModifyOrder(&stored, -1), 1);
  Type(Odd().m_editPrice, u"2349.50");
  Confirm();
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 0);
  orders = brokerOrders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders.begin()->first, id);
  EXPECT_DOUBLE_EQ(orders.begin()->second.price, 2349.50);
  EXPECT_DOUBLE_EQ(Store().FindOrder(id)->price, 2349.50);
  ExpectRegistryEmptyAndEachRequestOnce();
  Odd().OnOrderConfirm();  // a modification's success closes

  // Refused: the broker's ask moved to 2350.00 after the dialog took its quote.
  ASSERT_EQ(Odd().OpenModifyOrder(Store().FindOrder(id), -1), 1);
  prices.SetBid("101", 2349.65);
  Type(Odd().m_editPrice, u"2349.80");
  Confirm();
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 23);
  EXPECT_EQ(Odd().m_result.errorText, GetErrorText(23));
  EXPECT_DOUBLE_EQ(brokerOrders().begin()->second.price, 2349.50);
  EXPECT_DOUBLE_EQ(Store().FindOrder(id)->price, 2349.50);
  ExpectRegistryEmptyAndEachRequestOnce();
  Picture("broker-modify-refused");

  // Cancel from the chart line, OK answered: the dialog's result stays as it was.
  shell.boxAnswer = 1;
  const int state = Odd().m_nSubmitState, code = Odd().m_nResultCode;
  CloseOrCancelTradeLine(0, id, 4);
  ASSERT_TRUE(PumpUntil([&] { return brokerOrders().empty() && Store().FindOrder(id) == nullptr; }, 10000));
  PumpMessages();
  EXPECT_EQ(Odd().m_nSubmitState, state);
  EXPECT_EQ(Odd().m_nResultCode, code);
  ExpectRegistryEmptyAndEachRequestOnce();
}

}  // namespace
