// The intraday chart against the demo broker in process: gold's current day from the broker's
// uptrend answers through the real uptrend store, reloaded on the store's notices as the K-line
// view forwards them.
#include <gtest/gtest.h>

#include "FenShiTestKit.h"
#include "core/DataChangeKind.h"
#include "marketdata/BrokerTestSupport.h"

namespace {

class FenShiBrokerTest : public WithBroker<FenShiTest> {
 protected:
  void SetUp() override {
    WithBroker<FenShiTest>::SetUp();
    // The broker's clock and its server-time reports run the market side here.
    vclock::UseRealClock();
    SetMarketServerTime(0);
    UseShippedLook();
  }
  void Connect() {
    ASSERT_TRUE(BindToBroker());
    ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(0x313131); }));
  }
  // Forwards the uptrend store's kind-8 notices to the window, as the K-line view does.
  void Forward(CFenShiWnd& w) {
    CData::GetInstance()->GetUptrendData()->AddWnd(notices.hwnd);
    notices.onMessage = [&w, this](UINT message, WPARAM kind, LPARAM id) -> LRESULT {
      if (message == 0x401 && kind == kKindUptrendStored) {
        ++stored;
        w.UpdateData(int(id), FALSE);
      }
      return 0;
    };
  }
  // The first minute of the broker's trading day (18:00 UTC) up to now, and the minute that runs.
  std::int64_t BegunMinutes() const {
    const std::int64_t now = clock.Now();
    const std::int64_t today = (now + 21600) / 86400 * 86400;
    return (now - (today - 21600)) / 60 + 1;
  }

  RecordingWindow notices;
  int stored = 0;
};

TEST_F(FenShiBrokerTest, GoldsCurrentDayLoadsAndReloadsOnTheStoresNotices) {
  Advance(30);  // 10:00:30: inside a minute
  Connect();
  CFenShiWnd w;
  Host(w, 900, 500);
  Forward(w);
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return w.LoadedDays() == 1; }));
  const UptrendDayResult& day = w.m_days->days[0];
  EXPECT_EQ(day.count, BegunMinutes() + 1);
  EXPECT_EQ(w.PointCount(), day.count);
  for (int i = 0; i < w.PointCount(); ++i) {
    ASSERT_GE(w.Point(i).price, day.low) << i;
    ASSERT_LE(w.Point(i).price, day.high) << i;
  }
  // The price pane holds the day, centred on the previous close.
  EXPECT_LE(w.m_panes[0]->minimum, w.m_days->minLow);
  EXPECT_GE(w.m_panes[0]->maximum, w.m_days->maxHigh);
  EXPECT_NEAR((w.m_panes[0]->minimum + w.m_panes[0]->maximum) / 2, w.PrevClose(), 1e-3);
  EXPECT_GT(w.m_dMinuteStep, 0);

  // Every notice reloads: a second day asked for comes in through the same path.
  const DWORD todayKey = day.dayKey;
  const int before = stored;
  w.SetDayCount(2);
  ASSERT_TRUE(PumpUntil([&] { return stored > before && w.LoadedDays() == 2; }));
  EXPECT_EQ(w.m_days->days[0].dayKey, todayKey);
  DestroyHost();
}

}  // namespace
