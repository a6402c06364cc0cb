// The order and position panel's account line: the eight figures and their colours, the offline
// dashes, the margin warning's latch, the AccountHide switch and the deposit button.
#include "IndentPanelKit.h"
#include "platform/win/qt/Sound.h"
#include "tradepanels/IndentHelpers.h"

class IndentAccountTest : public IndentPanelTest {
 protected:
  void SetUp() override {
    IndentPanelTest::SetUp();
    SetSoundService([this](const SoundRequest& r) {
      sounds.push_back(r.path.ToUtf8());
      return TRUE;
    });
    CDlgIndent::s_marginWarned = 0;
    CCurrentUser::GetInstance()->orderValue = -1;
    LoginUserInfo user;
    user.loginName = u"Lee";
    user.accountNumber = 80001;
    Store().SetUserInfo(user);
    VRM2_GROUP_INFO group;
    group.Currency = u"USD";
    Store().SetGroupInfo(group);
    Online(true);
  }
  void TearDown() override {
    SetSoundService({});
    CDlgIndent::SetRealAccountRegistration({});
    IndentPanelTest::TearDown();
  }
  static void Online(bool on) {
    CState::GetInstance()->SetTradeServerState(on ? 2 : 1);
    CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
  }
  // The account's figures as the session gave them; the store's floating profit moved to `floating`.
  void Figures(double balance, double floating, double margin, double stopOut) {
    VRM2_ACCOUNT_INFO a = Store().GetCurrentAccount();
    a.Balance = balance;
    a.StopOut = stopOut;
    Store().SetCurrentAccount(a);
    Store().SetAccountReceived(true);
    Store().AddAccountFigures(floating - Store().GetPositionTotal(), margin - Store().GetTotalMargin());
  }
  std::vector<CString> Values(CDlgIndent& p) { return {std::begin(p.m_strAccount), std::end(p.m_strAccount)}; }
  std::vector<std::string> sounds;
};

TEST_F(IndentAccountTest, TheFiguresAddUpAsShownAndDashWhenTheyAreMissing) {
  CDlgIndent& p = Open();
  struct Case {
    double balance, floating, margin, stopOut;
    std::vector<CString> values;
  };
  const Case cases[] = {
      {1000, -12.5, 100, 50, {u"Lee(USD)", u"1000.00", u"987.50", u"50.00", u"100.00", u"887.50", u"-12.50", u"987.50%"}},
      {1000, 0, 0, 50, {u"Lee(USD)", u"1000.00", u"1000.00", u"50.00", u"0.00", u"1000.00", u"0.00", u"---"}},
      {1000, 0, 0.0000005, 0.001, {u"Lee(USD)", u"1000.00", u"1000.00", u"---", u"0.00", u"1000.00", u"0.00", u"---"}},
  };
  for (const Case& c : cases) {
    Figures(c.balance, c.floating, c.margin, c.stopOut);
    p.RefreshAccountLine();
    EXPECT_EQ(Values(p), c.values) << c.margin;
  }
  Figures(1000, -12.5, 100, 50);
  p.RefreshAccountLine();
  EXPECT_EQ(p.m_clrEquity, SignColour(-1));
  EXPECT_EQ(p.m_clrProfit, SignColour(-1));
  // Without a name the login number; offline every value but the account dashes.
  LoginUserInfo user = Store().GetUserInfo();
  user.loginName.Empty();
  Store().SetUserInfo(user);
  Online(false);
  p.RefreshAccountLine();
  EXPECT_EQ(Values(p), (std::vector<CString>{u"80001(USD)", u"---", u"---", u"---", u"---", u"---", u"---", u"---"}));
}

TEST_F(IndentAccountTest, TheMarginWarningSoundsOnceEachTimeEquityReachesStopOut) {
  CDlgIndent& p = Open();
  // Before the session's account figures: an empty store must not read as a margin call.
  Store().SetAccountReceived(false);
  p.RefreshAccountLine();
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(CCurrentUser::GetInstance()->orderValue, -1);

  struct Step {
    double floating;
    size_t soundsAfter;
  };
  const Step steps[] = {{-900, 1}, {-950, 1}, {-100, 1}, {-900, 2}};  // 1000 + floating against 100
  for (const Step& s : steps) {
    Figures(1000, s.floating, 10, 100);
    p.RefreshAccountLine();
    EXPECT_EQ(sounds.size(), s.soundsAfter) << s.floating;
  }
  EXPECT_TRUE(sounds.back().ends_with("sound\\margin_warn.wav")) << sounds.back();
  EXPECT_EQ(CCurrentUser::GetInstance()->orderValue, 4);
  // Sounds off: the latch still closes.
  CCurrentUser::GetInstance()->orderFlag = 0;
  Figures(1000, -100, 10, 100);
  p.RefreshAccountLine();
  Figures(1000, -900, 10, 100);
  p.RefreshAccountLine();
  EXPECT_EQ(sounds.size(), 2u);
  EXPECT_EQ(CDlgIndent::s_marginWarned, 1);
  CCurrentUser::GetInstance()->orderFlag = 1;
}

TEST_F(IndentAccountTest, TheHideButtonFlipsTheStoredMaskAndTheDepositButtonFollowsTheServerSetting) {
  CDlgIndent& p = Open();
  Figures(1000, 0, 0, 0);
  p.SendMessage(CDlgIndent::kMsgAccountHide, 0, 0);
  EXPECT_EQ(p.m_nAccountHide, 1);
  EXPECT_NE(UserSetting().find("AccountHide=1"), std::string::npos) << UserSetting();
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nAccountHide, 1);
  p.SendMessage(CDlgIndent::kMsgAccountHide, 0, 0);
  EXPECT_EQ(p.m_nAccountHide, 0);
  EXPECT_NE(UserSetting().find("AccountHide=0"), std::string::npos);
  // Every refresh re-reads the stored value.
  SetUserSettingInt(u"IndentInfo", u"AccountHide", 1);
  p.RefreshAccountLine();
  EXPECT_EQ(p.m_nAccountHide, 1);

  int registrations = 0;
  CDlgIndent::SetRealAccountRegistration([&] { ++registrations; });
  const struct {
    const char* gofrontid;
    int registrations;
  } cases[] = {{"0", 0}, {"1", 1}, {"2", 1}};
  for (const auto& c : cases) {
    for (const char* env : {"config/zksvrdemo.ini", "config/zksvrreal.ini"})
      home.Write(env, std::string("[INDENT]\ngofrontid=") + c.gofrontid + "\n");
    p.SendMessage(CDlgIndent::kMsgDeposit, 0, 0);
    EXPECT_EQ(registrations, c.registrations) << c.gofrontid;
  }
  // A guest has neither button.
  SetGuestMode(1);
  const int hide = p.m_nAccountHide;
  p.SendMessage(CDlgIndent::kMsgAccountHide, 0, 0);
  p.SendMessage(CDlgIndent::kMsgDeposit, 0, 0);
  EXPECT_EQ(p.m_nAccountHide, hide);
  EXPECT_EQ(registrations, 1);
}
