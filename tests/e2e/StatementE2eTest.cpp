// The login statement and the network tip end to end: the first login shows the statement, the
// user ticks do-not-show-again and agrees, the next start skips it; on a fresh folder the user
// disagrees and the program ends; with the frame up and the market side down the tip starts its
// connecting animation and goes with the frame when the program returns to the login window;
// after a new login it hides five seconds after it was asked to.
#include <fstream>
#include <sstream>

#include <QImage>
#include <QPainter>

#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "login/dialogs/DlgNetTip.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/State.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

class StatementE2e : public E2eTest {
 protected:
  std::string UserSetting() const {
    std::ifstream in(Terminal_().Home() + "/UserData/80001/setting.ini");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  const TerminalRun& Terminal_() const { return const_cast<StatementE2e*>(this)->Terminal(); }
  static void ClickCentre(CWnd& w) {
    CRect rc;
    w.GetClientRect(&rc);
    input::Click(w.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  }
};

TEST_F(StatementE2e, AgreeOnceAndTheNextLoginSkipsTheStatement) {
  StartTerminal();
  TerminalRun& t = Terminal();
  t.TypeAndClickLogin(u"80001", u"demo123");
  ASSERT_TRUE(t.RunUntil([&] { return t.ShownStatement() != nullptr; })) << "no statement after the login";
  CDlgLoginSM* statement = t.ShownStatement();
  EXPECT_FALSE(t.Frame()->IsWindowVisible()) << "the frame waits for the statement";
  t.RunFor(std::chrono::milliseconds(200));
  EXPECT_FALSE(t.RenderPng(statement, "statement-over-desktop.png").empty());

  // The user ticks the box and clicks Agree.
  ClickCentre(statement->m_check);
  EXPECT_TRUE(statement->m_check.m_bChecked);
  t.ClickAgree();
  ASSERT_TRUE(t.RunUntil([&] { return FrameUp(); })) << "agreeing did not open the frame";
  EXPECT_FALSE(statement->IsWindowVisible());
  EXPECT_NE(UserSetting().find("NotShowAgain=1"), std::string::npos) << UserSetting();

  // The next start: the statement is skipped and the frame shows at once.
  RestartTerminal();
  TerminalRun& again = Terminal();
  again.TypeAndClickLogin(u"80001", u"demo123");
  bool statementSeen = false;
  ASSERT_TRUE(again.RunUntil([&] {
    statementSeen = statementSeen || again.ShownStatement() != nullptr;
    return FrameUp();
  }));
  EXPECT_FALSE(statementSeen);
}

TEST_F(StatementE2e, DisagreeingEndsTheProgram) {
  StartTerminal();
  TerminalRun& t = Terminal();
  t.TypeAndClickLogin(u"80001", u"demo123");
  ASSERT_TRUE(t.RunUntil([&] { return t.ShownStatement() != nullptr; })) << "no statement after the login";
  CDlgLoginSM* statement = t.ShownStatement();
  ClickCentre(statement->m_btnDisagree);
  ASSERT_TRUE(t.RunUntil([&] { return !t.Exits().empty(); })) << "the program did not end";
  EXPECT_TRUE(t.QuitPosted());
  EXPECT_EQ(t.Exits(), std::vector<int>{0});
}

TEST_F(StatementE2e, TheNetTipShowsWhileTheMarketSideIsDownAndHidesWhenItIsBack) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  CDlgNetTip* tip = LoginWindowHolder::GetInstance()->GetNetTipWnd();
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->IsWindowVisible());

  // The pointer over the status bar's connection icon: every line connected.
  tip->ShowTip(TRUE, TRUE);
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->m_strLine[0], CString(u"行情伺服器連線正常"));
  t.RunFor(std::chrono::milliseconds(200));
  {
    // The tip is a window of its own: the picture lays it over the frame where it stands.
    QImage picture = RenderWindow(t.Frame()->m_hWnd);
    CRect frameRc, tipRc;
    t.Frame()->GetWindowRect(&frameRc);
    tip->GetWindowRect(&tipRc);
    QPainter painter(&picture);
    painter.setOpacity(200.0 / 255.0);
    painter.drawImage(QPoint(tipRc.left - frameRc.left, tipRc.top - frameRc.top), RenderWindow(tip->m_hWnd));
    painter.end();
    EXPECT_TRUE(picture.save(QString::fromStdString(TestOutputFolder() + "/net-tip-over-frame.png")));
  }

  // The market side stops (both market links use its one server): both lines start connecting.
  // The tip counts only while the frame is up (a notification with the frame gone hides it), and
  // the lost first link also sends the frame back to the login window at once: which of the two
  // comes first depends on the order the two libraries report the loss in, so the tip is only
  // required to count when it heard of the loss with the frame up (NetTipTest covers the count).
  Broker().Server().StopMarket();
  ASSERT_TRUE(t.RunUntil([&] {
    return (tip->m_nDots[0] != 0 && tip->m_nDots[1] != 0) || !t.Frame()->IsWindowVisible();
  })) << "neither did the tip start connecting nor did the frame go";

  // A lost market link takes the program back to the login window: the tip goes with the frame.
  ASSERT_TRUE(t.RunUntil([&] { return !t.Frame()->IsWindowVisible() && t.Login()->IsWindowVisible(); }))
      << "the login window did not come back";
  EXPECT_FALSE(tip->IsWindowVisible());

  // The market back and a new login: the frame is up with every link connected. The tip asked to
  // go (the pointer leaves the icon) hides five seconds later.
  ASSERT_TRUE(Broker().Server().RestartMarket());
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the second login did not reach the main frame";
  ASSERT_TRUE(t.RunUntil([] { return CDlgNetTip::AllConnected(); }, 20s))
      << "not every link came up: " << CState::GetInstance()->GetNetState() << " "
      << CState::GetInstance()->GetKindNetState() << " " << CState::GetInstance()->GetTradeServerState();
  tip->ShowTip(TRUE, TRUE);
  ASSERT_TRUE(tip->IsWindowVisible());
  EXPECT_EQ(tip->m_strLine[0], CString(u"行情伺服器連線正常"));
  tip->ShowTip(FALSE, TRUE);
  const auto asked = std::chrono::steady_clock::now();
  t.RunFor(std::chrono::milliseconds(3000));
  EXPECT_TRUE(tip->IsWindowVisible()) << "hidden before its five seconds";
  ASSERT_TRUE(t.RunUntil([&] { return !tip->IsWindowVisible(); }, 20s)) << "the tip stayed";
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 4900ms);
}

}  // namespace
}  // namespace e2e
