// The new-order dialog's hand-over: the request record by kind, its number and registration,
// the delayed send and time-out on the test clock, and the answers matched to the request.
#include "OrderDialogKit.h"

namespace {

using SubmitTest = OrderDialogTest;

TEST_F(SubmitTest, MarketBuySendsOneRecordAfterThreeHundredMilliseconds) {
  ASSERT_TRUE(Open(1));
  Type(dlg.m_editLots, u"0.10");
  Confirm();
  EXPECT_EQ(Boxes(), std::vector<CString>{});
  EXPECT_EQ(dlg.m_nSubmitState, 1);
  Wait(200);
  EXPECT_TRUE(transport.sent.empty());
  Wait(100);
  ASSERT_EQ(transport.sent.size(), 1u);
  const VRM2_DATA_ORDER& o = transport.sent[0].order;
  EXPECT_EQ(o.direction, 1);
  EXPECT_EQ(o.type, 1);
  EXPECT_DOUBLE_EQ(o.price, 2350.35);
  EXPECT_EQ(o.requestId, 101u);
  Picture("market-submitting");
}

}  // namespace
