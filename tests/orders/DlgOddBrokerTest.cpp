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
    Odd().OnOrderConfirm();  // the time-out's continue re-requests the lists and closes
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
