// Logging in by mobile number against the demo broker's account service, and binding an account
// through the binding dialogs over the login window: the real account a lookup names, the demo
// account of a demo-only customer, a customer with several accounts, a lookup that asks for the
// password to be confirmed, and a real account bound after a refused password.
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "controls/DlgMessage.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "demoserver/BrokerBook.h"
#include "login/websvc/Logic.h"
#include "demoserver/BrokerJournal.h"
#include "login/dialogs/DlgBindDemoAccount.h"
#include "login/dialogs/DlgBindRealAccount.h"
#include "login/dialogs/DlgConfirmPwd.h"
#include "login/websvc/AccountErrorText.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "support/WndTestKit.h"
#include "trading/TradeData.h"

namespace e2e {

class PhoneLoginE2e : public E2eTest {
 protected:
  // The names the broker's trade server was asked to log in by phone, in order.
  std::vector<CString> TradeLogins() {
    const std::vector<demo::JournalEntry> logins = Broker().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_PHONE_LOGIN); });
    std::vector<CString> names;
    for (const demo::JournalEntry& e : logins) {
      VRM2_USERLOGIN sent;
      if (wire::Decode(e.payload, &sent)) names.push_back(sent.loginName);
    }
    return names;
  }
  // The broker's trade server has a session of the account.
  bool LoggedInAt(DWORD account) {
    return Broker().Server().WithBroker([account](demo::Broker& b) {
      const demo::DemoAccount* a = b.Book().FindAccount(account);
      return a && !a->tokens.empty();
    });
  }
  // The log holds a line containing `text`.
  bool Logged(const std::string& text) {
    for (const std::string& line : Terminal().LogTexts())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(PhoneLoginE2e, APhoneNumberLogsInToTheRealAccountTheServiceNames) {
  StartTerminal();
  TerminalRun& t = Terminal();
  ASSERT_TRUE(LogIn(u"13800000001", u"demo123")) << "the main frame did not show";
  // The trading side logs in by phone ("86" and the number); the broker opens the real account.
  EXPECT_EQ(TradeLogins(), std::vector<CString>{u"8613800000001"});
  EXPECT_EQ(CTradeData::GetInstance()->LoginAccount(), CString(u"8613800000001"));
  EXPECT_TRUE(LoggedInAt(61000001));
  EXPECT_EQ(Logic::GetInstance()->GetAccount(), CString(u"61000001"));
  EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), 0);
  EXPECT_TRUE(Logged("[realdemo] login::executelogin status=16"));
  EXPECT_FALSE(t.RenderPng(t.Frame(), "phone-login-frame.png").empty());
}

TEST_F(PhoneLoginE2e, ADemoOnlyCustomerLogsInToTheDemoAccount) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"13800000002", u"demo123")) << "the main frame did not show";
  EXPECT_EQ(TradeLogins(), std::vector<CString>{u"8613800000002"});
  EXPECT_TRUE(LoggedInAt(51000003));
  EXPECT_EQ(Logic::GetInstance()->GetAccount(), CString(u"51000003"));
  EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), 1);
  EXPECT_TRUE(Logged("[realdemo] login::executelogin status=4098"));
}

TEST_F(PhoneLoginE2e, AWrongPasswordOfTheDemoAccountIsRefusedInTheTip) {
  StartTerminal();
  TerminalRun& t = Terminal();
  // The service names the demo account whatever the password; the trade server refuses it.
  t.TypeAndClickLogin(u"13800000002", u"wrong");
  ASSERT_TRUE(t.RunUntil([&] { return TradeLogins().size() == 1 && t.Login()->m_nBusy == 0; }, 20s));
  t.RunFor(300ms);
  EXPECT_FALSE(t.Login()->m_strTip.IsEmpty());
  EXPECT_FALSE(LoggedInAt(51000003));
  EXPECT_TRUE(t.Login()->IsWindowVisible());
  EXPECT_FALSE(t.RenderPng(t.Login(), "phone-login-tip.png").empty());
}

TEST_F(PhoneLoginE2e, SeveralAccountsAskForAnAccountNumber) {
  StartTerminal();
  TerminalRun& t = Terminal();
  std::vector<CString> boxes;
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    if (auto* box = dynamic_cast<CDlgMessage*>(&dialog)) boxes.push_back(box->m_strMessage);
    return IDOK;
  });
  t.TypeAndClickLogin(u"13800000003", u"demo123");
  ASSERT_TRUE(t.RunUntil([&] { return !boxes.empty() && t.Login()->m_nBusy == 0; }, 20s));
  EXPECT_EQ(boxes, std::vector<CString>{CString(u"該手機號有多個賬戶，請使用賬戶號碼登錄")});
  t.RunFor(300ms);
  EXPECT_TRUE(TradeLogins().empty());
  EXPECT_TRUE(t.Login()->IsWindowVisible());
}

TEST_F(PhoneLoginE2e, APasswordThatFitsOnlyOneAccountIsConfirmed) {
  StartTerminal();
  TerminalRun& t = Terminal();
  int confirms = 0;
  CString prompt;
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    if (auto* confirm = dynamic_cast<CDlgConfirmPwd*>(&dialog)) {
      ++confirms;
      prompt = confirm->m_strPrompt;
      EXPECT_EQ(confirm->m_strLoginName, CString(u"61000006"));
      EXPECT_EQ(confirm->m_strAccount, CString(u"51000007"));
    }
    return IDCANCEL;
  });
  t.TypeAndClickLogin(u"13800000004", u"demo123");
  ASSERT_TRUE(t.RunUntil([&] { return confirms == 1 && t.Login()->m_nBusy == 0; }, 20s));
  EXPECT_NE(prompt.Find(u"51000007"), -1);
  t.RunFor(300ms);
  EXPECT_TRUE(TradeLogins().empty());
  EXPECT_TRUE(t.Login()->m_strTip.IsEmpty());
  EXPECT_FALSE(t.RenderPng(t.Login(), "phone-login-confirm-cancelled.png").empty());
}

TEST_F(PhoneLoginE2e, ARealAccountIsBoundOverTheLoginWindow) {
  StartTerminal();
  TerminalRun& t = Terminal();
  CDlgLogin* login = t.Login();
  ASSERT_NE(login, nullptr);

  // The demo binding dialog with the two demo accounts of customer 13800000003.
  CDLgBindDemoAccount demo(login);
  CustomerInfo first, second;
  first.customerNumber = "51000004";
  second.customerNumber = "51000005";
  demo.SetDemoList({first, second});
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    PumpMessages();
    auto& d = dynamic_cast<CDLgBindDemoAccount&>(dialog);
    input::Click(d.m_radios[1].m_hWnd, 20, 15);
    PumpMessages();
    EXPECT_EQ(d.m_radios[1].m_nState, CMySkinRadioButton::kChecked);
    EXPECT_FALSE(t.RenderPng(&d, "bind-demo-accounts.png").empty());
    return IDCANCEL;
  });
  EXPECT_EQ(demo.DoModal(), IDCANCEL);

  // The real binding dialog for customer 13800000001's real account.
  CDlgBindRealAccount real(login);
  real.mode = 4102;
  real.m_strRealAccount = u"61000001";
  real.m_strLoginAccount = u"51000001";
  real.SetPrompt();
  CString refusal;
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    PumpMessages();
    auto& d = dynamic_cast<CDlgBindRealAccount&>(dialog);
    d.m_editPassword.SetWindowText(u"demo999");
    input::Click(d.m_btnConfirm.m_hWnd, 40, 14);
    EXPECT_TRUE(t.RunUntil([&] { return !d.m_strError.IsEmpty(); }, 20s));
    refusal = d.m_strError;
    int start = -1, end = -1;
    d.m_editPassword.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 7);
    EXPECT_FALSE(t.RenderPng(&d, "bind-real-refused.png").empty());
    d.m_editPassword.SetWindowText(u"demo123");
    input::Click(d.m_btnConfirm.m_hWnd, 40, 14);
    EXPECT_TRUE(t.RunUntil([&] { return !d.IsModalLoopRunning(); }, 20s));
    return IDCANCEL;
  });
  EXPECT_EQ(real.DoModal(), IDOK);
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_NE(refusal.Find(u"RA0004"), -1) << refusal.ToUtf8();
  // The login window takes the bound account for its login.
  ASSERT_TRUE(t.RunUntil([&] { return Logged("[realdemo] login: bind result real status=0 acc=61000001"); }, 20s));
  EXPECT_TRUE(Logged("[realdemo] login::_startlogin breal=1, account=61000001"));
  EXPECT_EQ(Logic::GetInstance()->GetAccount(), CString(u"61000001"));
}

}  // namespace e2e
