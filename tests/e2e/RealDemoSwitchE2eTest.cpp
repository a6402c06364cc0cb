// A trader logged in to the real account switches to the demo account of the same customer from
// the title bar's account menu, without going back to the login window: the busy dialog shows,
// the session logs out, and the main frame comes back logged in to the demo account.
#include <QAction>
#include <QMenu>

#include <vector>

#include "E2eHarness.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "demoserver/BrokerJournal.h"
#include "platform/win/qt/Menu.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "shell/bars/TitlBar.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"

namespace e2e {

class RealDemoSwitchE2e : public E2eTest {
 protected:
  // The accounts the broker's trade server was asked to log in, in order.
  std::vector<CString> TradeLogins() {
    const std::vector<demo::JournalEntry> logins = Broker().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGIN); });
    std::vector<CString> names;
    for (const demo::JournalEntry& e : logins) {
      VRM2_USERLOGIN sent;
      if (wire::Decode(e.payload, &sent)) names.push_back(sent.loginName);
    }
    return names;
  }
  size_t TradeLogouts() {
    return Broker().Server().WithBroker([](demo::Broker& b) {
      return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGOUT2).size() +
             b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGOUT).size();
    });
  }
};

TEST_F(RealDemoSwitchE2e, TheAccountMenuSwitchesFromTheRealToTheDemoAccount) {
  StartTerminal();
  TerminalRun& t = Terminal();
  ASSERT_TRUE(LogIn(u"61000001", u"demo123")) << "the main frame did not show";
  CMainFrame* frame = t.Frame();
  EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), 0) << "the number makes it a real account";
  ASSERT_EQ(CTradeData::GetInstance()->GetCurrentAccount().AccID, 61000001u);
  CTopLogoWnd& top = frame->GetTitleBar()->GetTopLogo();
  EXPECT_EQ(top.GetAccountText(), CString(u"真實賬戶"));

  // The account label's menu offers the demo environment; the trader picks it.
  std::vector<QString> offered;
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions()) offered.push_back(a->text());
    return menu.actions().isEmpty() ? nullptr : menu.actions().front();
  });
  CRect rc;
  top.Button(CTopLogoWnd::kAccountId).GetClientRect(&rc);
  input::Click(top.Button(CTopLogoWnd::kAccountId).m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return !offered.empty(); }, 10s)) << "no account menu";
  SetMenuChooser(nullptr);
  // In the interface language.
  const char* const demo[] = {"模拟", "模擬", "Demo"};
  EXPECT_EQ(offered, std::vector<QString>{QString(demo[GetCurrentLanguage()])});

  // The busy dialog shows while the service is asked; then the new login brings the frame back.
  CPellantDlg* ctl = g_pPellantDlg;
  ASSERT_NE(ctl, nullptr);
  EXPECT_TRUE(t.RunUntil([&] { return IsTradeWindowVisible(ctl->m_pDlgWaiting.get()) || ctl->m_bAccountSwitch; }, 20s))
      << "the busy dialog did not show";
  ASSERT_TRUE(t.RunUntil(
      [&] {
        return CTradeData::GetInstance()->GetCurrentAccount().AccID == 51000001u && ctl->m_bMainWindowShown &&
               !ctl->m_bAccountSwitch && FrameUp();
      },
      60s))
      << "the frame did not come back logged in to the demo account";
  EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), 1);
  EXPECT_EQ(ctl->m_strEnvironment, CString(u"Demo"));
  EXPECT_FALSE(IsTradeWindowVisible(ctl->m_pDlgWaiting.get()));
  EXPECT_TRUE(t.RunUntil([&] { return top.GetAccountText() == CString(u"模擬賬戶"); }, 10s))
      << "the account label names the demo environment";
  EXPECT_EQ(TradeLogins(), (std::vector<CString>{u"61000001", u"51000001"}));
  EXPECT_GE(TradeLogouts(), 1u) << "the real session was logged out";
  EXPECT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); }, 20s))
      << "the new market-data front brings the broker's quotes";
  t.RunFor(3s);
  EXPECT_FALSE(t.RenderPng(frame, "e2e-realdemo-switch-frame.png").empty());
  bool logged = false;
  for (const std::string& line : t.LogTexts())
    if (line.find("[realdemo] maindlg::'real->demo' end: status=3,demoacc=51000001") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
}

// A demo account no customer lists asks for the real environment: the broker answers that there
// is no real account, and the trader reads the broker's own words in the interface language (the
// terminal asks in it), not "the server's data is wrong"; the session stays on the demo account.
TEST_F(RealDemoSwitchE2e, AnAccountWithoutARealOneIsToldTheBrokersAnswer) {
  StartTerminal();
  TerminalRun& t = Terminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), 1);
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return IDOK;
  });
  CTopLogoWnd& top = t.Frame()->GetTitleBar()->GetTopLogo();
  std::vector<QString> offered;
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions()) offered.push_back(a->text());
    return menu.actions().isEmpty() ? nullptr : menu.actions().front();
  });
  CRect rc;
  top.Button(CTopLogoWnd::kAccountId).GetClientRect(&rc);
  input::Click(top.Button(CTopLogoWnd::kAccountId).m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return !offered.empty(); }, 10s)) << "no account menu";
  SetMenuChooser(nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return !boxes.empty(); }, 30s)) << "no answer shown";
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(boxes.front(), CString(u"沒有真實賬戶 10005")) << boxes.front().ToUtf8();
  EXPECT_EQ(CTradeData::GetInstance()->GetCurrentAccount().AccID, 80001u) << "still on the demo account";
  bool logged = false;
  for (const std::string& line : t.LogTexts()) logged = logged || line.find("\"10005\"") != std::string::npos;
  EXPECT_TRUE(logged) << "the broker's reply is in the log";
}

}  // namespace e2e
