// The reconnection scenarios' kit: a terminal logged in with gold quoted as the broker fills it,
// the order panel shown and the automatic login switched on; the broker's drop of the account's
// next request armed; the order entry confirmed; the drop and the new login awaited; the broker's
// clock moved on.
#pragma once

#include <cmath>
#include <functional>

#include "OrderRoadE2eKit.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "orders/DlgOdd.h"
#include "platform/wire/SessionCommands.h"
#include "support/SoundRecorder.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessages.h"
#include "trading/TradeOrders.h"
#include "trading/UnansweredRequests.h"

namespace e2e {

using DropPoint = demo::TradeServer::DropPoint;

class ReconnectE2e : public E2eTest {
 protected:
  // Logged in, gold quoted as the broker fills it, the panel shown, the reconnection switched on.
  void Ready() {
    using namespace roadkit;
    StartTerminal();
    ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
    TerminalRun& t = Terminal();
    std::string why;
    panel = PanelWithGold(t, Broker(), &why);
    ASSERT_NE(panel, nullptr) << why;
    ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold lags the broker's";
    order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
    ASSERT_NE(order, nullptr);
    g_pPellantDlg->m_nAutoReconnect = 1;
  }
  void Arm(DropPoint point) {
    Broker().Server().WithBroker([point](demo::Broker& b) {
      b.Trade().DropOnNextRequest(80001, point);
      return 0;
    });
  }
  // The order entry of gold for a buy (a limit 1.00 below the ask when `pending`), confirmed.
  void Confirm(bool pending) {
    OpenOrderEntry(panelkit::kGold, 1, pending ? 1 : 0, "XAUUSD");
    ASSERT_TRUE(Terminal().RunUntil([&] { return order->IsWindowVisible() != FALSE; }, 10s)) << "no order dialog";
    if (pending) {
      const double ask = roadkit::BrokerGold(Broker()).ask;
      roadkit::Keys(order->m_editPrice, CRivenalWnd::FormatPrice(ask - 1.00, 2).ToUtf8().c_str());
    }
    roadkit::ClickButton(*order, CDlgOdd::kConfirmButton);
  }
  bool Dropped() {
    return Terminal().RunUntil([] { return g_pPellantDlg->m_nSessionState[0] != sessionstate::kLoggedIn; });
  }
  // The countdown cut to one second; the lists of the new login fetched.
  bool LoggedInAgain() {
    TerminalRun& t = Terminal();
    if (!t.RunUntil([] { return g_pPellantDlg->m_nReconnectCountdown > 0; })) return false;
    g_pPellantDlg->m_nReconnectCountdown = 1;
    if (!t.RunUntil([] {
          return g_pPellantDlg->m_nSessionState[0] == sessionstate::kLoggedIn && g_pPellantDlg->m_bPositionsReceived &&
                 g_pPellantDlg->m_bOrdersReceived && g_pPellantDlg->m_bDealsReceived;
        }))
      return false;
    // The account line shows the broker's account again.
    const double balance =
        Broker().Server().WithBroker([](demo::Broker& b) { return b.Book().FindAccount(80001)->spec.balance; });
    const bool account = t.RunUntil([&] { return std::abs(CTradeData::GetInstance()->GetCurrentAccount().Balance - balance) < 0.005; });
    EXPECT_TRUE(account) << "balance " << CTradeData::GetInstance()->GetCurrentAccount().Balance << ", the broker's " << balance;
    return account;
  }
  std::size_t OrderRequests(DWORD request) { return roadkit::Received(Broker(), wire::CMD_ORDER_ADD, request); }
  // The broker's clock moves on by half a minute at a time, the terminal asking it the time as it
  // does every 30 s, until `done` holds (a market request stamped before is then past the broker's
  // expiry for the terminal too).
  bool BrokerTimePassesUntil(const std::function<bool()>& done) {
    for (int step = 0; step < 20; ++step) {
      Broker().Advance(30);
      g_pPellantDlg->SendMessage(WM_TIMER, trademsg::kTimerServerTimeRequest, 0);
      if (Terminal().RunUntil(done, 3s)) return true;
    }
    return false;
  }
  // What the user does next: the dialog closed, a new market buy, answered, with the next request id.
  void NextOrderWorks() {
    TerminalRun& t = Terminal();
    order->ShowWindow(SW_HIDE);
    ASSERT_TRUE(t.RunUntil([&] { return e2e::TerminalHasBrokerGold(Broker()); }));
    const std::size_t positions = roadkit::BrokerPositions(Broker()).size();
    const DWORD next = TradeRequestSequence + 1;
    sounds.calls.clear();
    ASSERT_NO_FATAL_FAILURE(Confirm(false));
    ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; })) << "no result";
    EXPECT_TRUE(order->m_bSucceeded) << order->m_result.errorText.ToUtf8();
    EXPECT_EQ(TradeRequestSequence, next);
    EXPECT_EQ(OrderRequests(next), 1u);
    EXPECT_EQ(roadkit::BrokerPositions(Broker()).size(), positions + 1);
    EXPECT_EQ(DealSounds(), 1u) << "an answered order sounds";
  }
  // The deal sounds played since the recorder was last cleared.
  std::size_t DealSounds() const {
    std::size_t n = 0;
    for (const SoundRequest& r : sounds.calls) n += r.path.Find(u"deal_build") >= 0 ? 1 : 0;
    return n;
  }
  std::size_t PanelPositionRows() const { return std::size_t(panel->m_gridPositions.GetRowCount() - 1); }
  std::size_t PanelOrderRows() const { return std::size_t(panel->m_gridPending.GetRowCount() - 1); }

  CDlgIndent* panel = nullptr;
  CDlgOdd* order = nullptr;
  SoundRecorder sounds;
};

}  // namespace e2e
