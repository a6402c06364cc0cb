// Lot sizes whose binary value lies just below them (2.01, 4.02, 8.03) count in full: the profit
// the positions list shows for each is the broker's own figure at the same price; the close
// dialog's estimate is what the broker books for the close, whole and partial; and the partial
// close's success page names the closed position by the number the list shows it under.
#include <cmath>

#include "OrderRoadE2eKit.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "trading/TradeOrders.h"

namespace e2e {

class LotRoundingE2e : public E2eTest {
 protected:
  LotRoundingE2e() { brokerOptions.fixedPrices = true; }
  void Buy(const char* lots) {
    using namespace roadkit;
    TerminalRun& t = Terminal();
    OpenOrderEntry(panelkit::kGold, 1, 0, "XAUUSD");
    ASSERT_TRUE(t.RunUntil([&] { return order->IsWindowVisible() != FALSE; }, 10s)) << "no order dialog";
    Keys(order->m_editLots, lots);
    ClickButton(*order, CDlgOdd::kConfirmButton);
    ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; })) << "no result";
    ASSERT_TRUE(order->m_bSucceeded) << order->m_result.errorText.ToUtf8();
    ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));
  }
  // The broker's own profit of a position at its current closing price, as money text.
  CString BrokerProfit(const _st_Data2_Pos& p) {
    return FormatString(u"%.2f", Broker().Server().WithBroker([&](demo::Broker& b) {
      double price = 0;
      b.Book().ClosePrice(p, &price);
      return b.Book().Profit(p, p.volume, price);
    }));
  }
  // The profit the broker booked with the last deal of the position.
  double BookedProfit(DWORD position) {
    return Broker().Server().WithBroker([position](demo::Broker& b) {
      double profit = 0;
      for (const VRM2_DATA_DEAL& d : b.Book().DealsOf(80001))
        if (d.posid == position) profit = d.Profit;
      return profit;
    });
  }
  // The close dialog on the position, `lots` typed, its estimate read, confirmed and answered.
  void Close(DWORD position, const char* lots, CString* estimate) {
    TerminalRun& t = Terminal();
    CloseOrCancelTradeLine(0, position, 0);
    ASSERT_TRUE(t.RunUntil([&] { return closing->IsWindowVisible() != FALSE; }, 10s)) << "no close dialog";
    roadkit::Keys(closing->m_editLots, lots);
    *estimate = FormatString(u"%.2f", closing->m_dEstimate);
    roadkit::ClickButton(*closing, CDlgPingCang::kConfirmButton);
    ASSERT_TRUE(t.RunUntil([&] { return closing->m_nSubmitState == 2; })) << "no result";
    ASSERT_TRUE(closing->m_bSucceeded) << closing->m_strErrorText.ToUtf8();
  }

  CDlgOdd* order = nullptr;
  CDlgPingCang* closing = nullptr;
};

TEST_F(LotRoundingE2e, ProfitsAndCloseEstimatesOfOddLotSizesAreTheBrokersBookings) {
  using namespace roadkit;
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  std::string why;
  CDlgIndent* shown = PanelWithGold(t, Broker(), &why);
  ASSERT_NE(shown, nullptr) << why;
  CDlgIndent& panel = *shown;
  Broker().FixPricesAtTheWalk();
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold lags the broker's";
  order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  closing = dynamic_cast<CDlgPingCang*>(g_pPellantDlg->m_pDlgPingCang.get());
  ASSERT_NE(order, nullptr);
  ASSERT_NE(closing, nullptr);
  for (const char* lots : {"2.01", "4.02", "8.03"}) ASSERT_NO_FATAL_FAILURE(Buy(lots));
  ASSERT_EQ(BrokerPositions(Broker()).size(), 3u);

  // Gold moves on (the walk the terminal sees, and the broker's fills with it) by a dollar or more.
  const double bought = BrokerGold(Broker()).bid;
  ASSERT_TRUE(t.RunUntil([&] {
    Broker().Advance(5);
    Broker().FixPricesAtTheWalk();
    return std::fabs(BrokerGold(Broker()).bid - bought) >= 1.00;
  })) << "gold did not move";
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal did not see the new price";
  for (const _st_Data2_Pos& p : BrokerPositions(Broker())) {
    SCOPED_TRACE(p.volume);
    const CString id = FormatString(u"%u", p.PositionId);
    const CString expected = BrokerProfit(p);
    EXPECT_TRUE(t.RunUntil([&] { return panel.m_gridPositions.GetItemText(panel.FindPositionRow(id), 9) == expected; }, 10s))
        << "the list shows " << panel.m_gridPositions.GetItemText(panel.FindPositionRow(id), 9).ToUtf8() << ", the broker "
        << expected.ToUtf8();
  }
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-lot-rounding-profits.png").empty());

  // The 4.02 lot position closed whole: the estimate is the booking.
  DWORD whole = 0, part = 0;
  for (const _st_Data2_Pos& p : BrokerPositions(Broker())) {
    if (std::fabs(p.volume - 4.02) < 1e-9) whole = p.PositionId;
    if (std::fabs(p.volume - 8.03) < 1e-9) part = p.PositionId;
  }
  CString estimate;
  ASSERT_NO_FATAL_FAILURE(Close(whole, "4.02", &estimate));
  EXPECT_EQ(estimate, FormatString(u"%.2f", BookedProfit(whole))) << "the estimate against the broker's booking";
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *closing));

  // 2.01 of the 8.03 lot position: the estimate is the booking, and the success page names the
  // position by its number in the list.
  ASSERT_NO_FATAL_FAILURE(Close(part, "2.01", &estimate));
  EXPECT_EQ(estimate, FormatString(u"%.2f", BookedProfit(part)));
  EXPECT_GE(closing->ResultNumberLine().Find(FormatString(u"#%u", part)), 0) << closing->ResultNumberLine().ToUtf8();
  const CString listed = FormatString(u"%u", part);
  EXPECT_TRUE(t.RunUntil([&] { return panel.FindPositionRow(listed) > 0; })) << "the rest of the position is listed";
  EXPECT_EQ(closing->Closing().positionId, part) << "the trade summary's number";
  EXPECT_FALSE(t.RenderPng(closing, "e2e-lot-rounding-partial-close.png").empty());
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *closing));
  for (const _st_Data2_Pos& p : BrokerPositions(Broker()))
    if (p.PositionId == part) { EXPECT_DOUBLE_EQ(p.volume, 6.02); }
}

}  // namespace e2e
