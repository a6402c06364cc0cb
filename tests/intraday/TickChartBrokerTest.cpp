// The tick chart against the demo broker in process: gold's ticks through the real tick store,
// followed as the broker's clock moves on and the store's notices arrive as the K-line view
// routes them, and paged back and forth.
#include <gtest/gtest.h>

#include "TickChartTestKit.h"
#include "core/DataChangeKind.h"
#include "marketdata/BrokerTestSupport.h"

namespace {

class TickChartBrokerTest : public WithBroker<TickChartTest> {
 protected:
  void Connect() {
    ASSERT_TRUE(BindToBroker());
    ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(0x313131); }));
  }
  // Forwards the tick store's notices (kinds 10 and 11) and live quotes (kind 1) to the window,
  // as the K-line view does.
  void Forward(CTickWnd& w) {
    for (CDataBase* store : {static_cast<CDataBase*>(CData::GetInstance()->GetDetailData()),
                             static_cast<CDataBase*>(CData::GetInstance()->GetMarketData())})
      store->AddWnd(notices.hwnd);
    notices.onMessage = [&w](UINT message, WPARAM kind, LPARAM id) -> LRESULT {
      if (message == 0x401 && (kind == 1 || kind == 10 || kind == 11)) w.UpdateData(int(id), FALSE);
      return 0;
    };
  }
  RecordingWindow notices;
};

TEST_F(TickChartBrokerTest, GoldsTicksAreFollowedLiveAndPagedBackAndForth) {
  Connect();
  CTickWnd w;
  Host(w, 800, 500, false);
  Forward(w);
  CDataInterface::GetInstance()->ReplaceWatchCode(0, kGold, false);  // the view watches its product
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return w.HasTicks(); }));
  EXPECT_EQ(w.m_nAnchorKey, -1);
  EXPECT_EQ(w.KeyOf(w.Last()), w.m_ticks.lastIndex);
  const int newest = w.KeyOf(w.Last());
  // New ticks, once the broker has the subscription: the window moves on with them.
  ASSERT_TRUE(WaitUntilFollowed(kGold));
  Advance(5);
  ASSERT_TRUE(PumpUntil([&] { return w.HasTicks() && w.KeyOf(w.Last()) > newest; }));
  EXPECT_EQ(w.m_nAnchorKey, -1);
  EXPECT_EQ(w.KeyOf(w.Last()), w.m_ticks.lastIndex);
  // A page back anchors the window; a page forward from there follows the newest tick again.
  const int last = w.KeyOf(w.Last());
  w.ScrollPageLeft();
  ASSERT_TRUE(w.HasTicks());
  EXPECT_NE(w.m_nAnchorKey, -1);
  EXPECT_LT(w.KeyOf(w.Last()), last);
  w.ScrollPageRight();
  EXPECT_EQ(w.m_nAnchorKey, -1);
  EXPECT_EQ(w.KeyOf(w.Last()), w.m_ticks.lastIndex);
  DestroyHost();
}

}  // namespace
