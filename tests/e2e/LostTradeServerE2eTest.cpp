// The trade server's process dies under a logged-in terminal and comes back on the same ports:
// the terminal notices at once, tells the user (the status bar's "not connected" tip; the
// controller's reconnect button with its countdown), keeps trying while the port refuses, and logs
// in again by itself once the server answers, with its lists fetched anew.
#include <algorithm>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "demoserver/Broker.h"
#include "marketdata/State.h"
#include "platform/win/WinThread.h"
#include "platform/wire/SessionCommands.h"
#include "shell/bars/ZKStatusBar.h"
#include "trading/PellantDlg.h"
#include "trading/TradeMessages.h"

namespace e2e {

class LostTradeServerE2e : public E2eTest {
 protected:
  std::size_t TradeLogins() {
    return Broker().Server().WithBroker([](demo::Broker& b) {
      return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGIN).size();
    });
  }
  static bool LoggedInWithLists() {
    return g_pPellantDlg->m_nSessionState[0] == sessionstate::kLoggedIn && g_pPellantDlg->m_bPositionsReceived &&
           g_pPellantDlg->m_bOrdersReceived && g_pPellantDlg->m_bDealsReceived;
  }
  static CString ReconnectButtonText() {
    WCHAR text[128] = {};
    ::GetWindowTextW(g_pPellantDlg->m_pReconnectButton->GetHwnd(), text, 128);
    return CString(text);
  }
  // Shown on the trading controller (its own flag: the controller itself may be hidden).
  static bool ReconnectButtonShown() {
    return g_pPellantDlg->m_pReconnectButton &&
           (::GetWindowLongW(g_pPellantDlg->m_pReconnectButton->GetHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  std::size_t LogCount(const std::string& line) {
    const std::vector<std::string> lines = Terminal().LogTexts();
    return std::size_t(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(LostTradeServerE2e, AKilledTradeServerIsToldAndTheTerminalLogsInAgainWhenItIsBack) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil(LoggedInWithLists)) << "the first login's lists did not come";
  CZKStatusBar* bar = GetZKStatusBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return bar->GetIconTipText() == CString(u"網絡連接正常"); }));
  const std::size_t logins = TradeLogins();
  ASSERT_EQ(logins, 1u);

  // The trade server dies: its connections close, its port refuses.
  Broker().Server().StopServer(demo::ServerKind::kTrade);
  ASSERT_TRUE(t.RunUntil([] { return g_pPellantDlg->m_nSessionState[0] != sessionstate::kLoggedIn; }))
      << "the loss was not noticed";
  ASSERT_TRUE(t.RunUntil([] { return g_pPellantDlg->m_nReconnectCountdown > 0 && ReconnectButtonShown(); }));
  EXPECT_EQ(ReconnectButtonText(), CString(u"重連"));
  EXPECT_GE(g_pPellantDlg->m_nReconnectCountdown, 1);
  EXPECT_LE(g_pPellantDlg->m_nReconnectCountdown, 20);
  EXPECT_EQ(LogCount("CPellantDlg::OnDisconnect!"), 1u);
  // The link state reaches the state store through a message the login window is posted.
  EXPECT_TRUE(t.RunUntil([] { return CState::GetInstance()->GetTradeServerState() == 0; }))
      << "the state store still says " << CState::GetInstance()->GetTradeServerState();
  EXPECT_TRUE(t.RunUntil([&] { return bar->GetIconTipText() == CString(u"網絡連接異常，點擊測速"); }))
      << "the status bar still says connected";
  EXPECT_TRUE(t.Frame()->IsWindowVisible()) << "the frame stays while the terminal reconnects";

  // An attempt while the port refuses: the countdown (cut to a second) runs out, the connect
  // fails, and a new countdown begins; no login reached the broker.
  const std::size_t connectsBefore = LogCount("Connect IP:127.0.0.1 Port:" + std::to_string(Broker().Ports().trade) + "!");
  g_pPellantDlg->m_nReconnectCountdown = 1;
  ASSERT_TRUE(t.RunUntil([&] {
    return LogCount("Connect IP:127.0.0.1 Port:" + std::to_string(Broker().Ports().trade) + "!") > connectsBefore;
  })) << "no attempt while the server was down";
  ASSERT_TRUE(t.RunUntil([] {
    return g_pPellantDlg->m_nSessionState[0] == sessionstate::kIdle && g_pPellantDlg->m_nReconnectCountdown > 0 &&
           ReconnectButtonShown();
  })) << "the terminal stopped trying";
  EXPECT_EQ(TradeLogins(), logins);

  // The server is back on its port: the next attempt logs in and fetches the lists again.
  ASSERT_TRUE(Broker().Server().RestartServer(demo::ServerKind::kTrade));
  g_pPellantDlg->m_nReconnectCountdown = 1;
  ASSERT_TRUE(t.RunUntil(LoggedInWithLists)) << "the terminal did not log in again";
  EXPECT_EQ(TradeLogins(), logins + 1);
  EXPECT_TRUE(t.RunUntil([&] { return bar->GetIconTipText() == CString(u"網絡連接正常"); }));
  EXPECT_FALSE(ReconnectButtonShown());
  EXPECT_TRUE(t.Frame()->IsWindowVisible());
  // The second login's own requests (on workers) end before the scenario does.
  EXPECT_TRUE(t.RunUntil([] { return vthread::RunningWorkers() == 0; }));
}

}  // namespace e2e
