// The message server after a login: the terminal logs its second session in with the login's
// token, the session stays up past the broker's limit for sessions that never log in, and the
// notices the broker pushes reach the terminal.
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "demoserver/Broker.h"
#include "trading/PellantDlg.h"
#include "trading/TradeMessages.h"

namespace e2e {
namespace {

bool MessageServerE2eLogHolds(const TerminalRun& t, const std::string& text) {
  for (const std::string& line : t.LogTexts())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

bool MessageServerE2eSessionUp() {
  return g_pPellantDlg && g_pPellantDlg->m_nSessionState[1] == sessionstate::kLoggedIn;
}

}  // namespace

class MessageServerE2e : public E2eTest {
 protected:
  // The message-server connections the broker closed itself.
  std::size_t ClosedByBroker() {
    return Broker().Server().WithBroker([](demo::Broker& b) {
      std::size_t closed = 0;
      for (const demo::JournalEntry& e : b.Journal().Entries())
        if (e.kind == demo::JournalEntry::Kind::kClosed && e.server == demo::ServerKind::kMessage && e.byBroker)
          ++closed;
      return closed;
    });
  }
};

TEST_F(MessageServerE2e, TheMessageSessionLogsInStaysUpAndTakesTheBrokersNotices) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil(MessageServerE2eSessionUp)) << "the message session did not log in";
  // The broker pushes its notices at the login: each reaches the terminal.
  EXPECT_TRUE(t.RunUntil([&] {
    return MessageServerE2eLogHolds(t, "[notice] 1001 pushed") && MessageServerE2eLogHolds(t, "[notice] 1003 pushed");
  })) << "the broker's notices did not arrive";
  // The broker closes a session that has not logged in 10 s after it connected; its check runs on
  // the broker's own clock, at once: this session has logged in, so nothing is closed.
  Broker().Advance(11);
  Broker().Advance(1);
  EXPECT_EQ(ClosedByBroker(), 0u) << "the broker closed the message session";
  t.RunFor(300ms);
  EXPECT_TRUE(MessageServerE2eSessionUp()) << "the message session was closed";
}

}  // namespace e2e
