// A market server that hangs with its connection open: the terminal notices the silence by its
// keep-alive watchdog, goes back to the login window with the time-out's message, and logs in
// again once the server answers.
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "demoserver/Broker.h"
#include "platform/wire/MarketCommands.h"

namespace e2e {

class SilentServerE2e : public E2eTest {
 protected:
  std::size_t KeepAlivesReceived() {
    return Broker().Server().WithBroker([](demo::Broker& b) {
      return b.Journal().Requests(demo::ServerKind::kMarket, wire::CMD_MKT_REQ_KEEPALIVE).size();
    });
  }
  void SetMarketSilent(bool silent) {
    Broker().Server().WithBroker([silent](demo::Broker& b) {
      b.Market().SetSilent(silent);
      return 0;
    });
  }
};

TEST_F(SilentServerE2e, ASilentMarketServerIsToldAndTheNextLoginWorks) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();

  // The watchdog runs from the login on: a keep-alive at its start and one at each of its ticks;
  // the server answers each, so no tick is missed.
  ASSERT_TRUE(t.RunUntil([&] { return KeepAlivesReceived() >= 2; })) << "the watchdog does not run";
  EXPECT_EQ(frame->m_nKeepAliveMisses, 0);

  // The market server hangs. The watchdog's ticks are given here rather than waited for (3 s
  // each); its own timer may add some. The frames in flight when it hung may reset the count
  // once, so the return comes within a few more than eleven ticks.
  SetMarketSilent(true);
  int ticks = 0;
  ASSERT_TRUE(t.RunUntil([&] {
    if (t.Login()->IsWindowVisible()) return true;
    if (ticks < 40) {
      ++ticks;
      frame->SendMessage(WM_TIMER, kTimerKeepAlive, 0);
    }
    return false;
  })) << "the silence was not noticed";
  EXPECT_GE(ticks, 10);
  EXPECT_LE(ticks, 14);
  EXPECT_FALSE(frame->IsWindowVisible());
  EXPECT_EQ(t.Login()->m_strTip, CString(u"與伺服器的連線逾時，請重新登入。"));
  EXPECT_EQ(t.Login()->m_nBusy, 0);
  bool logged = false;
  for (const std::string& line : t.LogTexts()) logged |= line == "OnTimer keepalive timeout.count=10";
  EXPECT_TRUE(logged);

  // The server answers again: the next login reaches the frame, and the watchdog runs again.
  SetMarketSilent(false);
  const std::size_t before = KeepAlivesReceived();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the login after the silence did not reach the main frame";
  EXPECT_TRUE(t.RunUntil([&] { return KeepAlivesReceived() >= before + 2; }));
  EXPECT_EQ(frame->m_nKeepAliveMisses, 0);
}

}  // namespace e2e
