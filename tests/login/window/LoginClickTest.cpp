// The login click: the guest, phone and account paths, the environment an account implies, the
// chosen trade server, the user's store and the account names that may not become folders.
#include "LoginWindowKit.h"
#include "platform/win/WinThread.h"
#include "platform/win/qt/NativeWindow.h"

#include <QTest>
#include "support/MessageLoop.h"


namespace {

void SetTradeServerCount(const TempHome& home, int count) {
  std::string ini = "[ZKTRADESVR]\ncount=" + std::to_string(count) + "\n";
  for (int i = 1; i <= count; ++i) ini += "host" + std::to_string(i) + "=127.0.0.1\n";
  ini += "port=18600\n";
  for (const char* env : {"demo", "real"}) home.Write(std::string("config/") + env + "/zksvr.ini", ini);
}

}  // namespace

TEST_F(LoginWindowTest, AnAccountTakesTheEnvironmentItsNumberImplies) {
  struct Case {
    const char16_t* account;
    int demo;
  } cases[] = {
      {u"5100001", 1},    // seven characters
      {u"51000011", 1},   // eight, starting "51"
      {u"61000011", 0},   // eight, starting "61"
      {u"384729062", 0},  // nine, not "51"
  };
  TestLoginDlg& d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.account).ToUtf8());
    d.typeStates.clear();
    bench.demos.clear();
    d.m_checkRemember.SetCheck(BST_CHECKED);
    Fill(c.account, u"secret");
    d.OnLoginClick(0, 0);
    EXPECT_EQ(d.typeStates, std::vector<int>{0});
    CConfig* config = CConfig::GetInstance();
    EXPECT_EQ(config->GetDemoFlag(), c.demo);
    ASSERT_FALSE(bench.demos.empty());
    EXPECT_EQ(bench.demos.back(), c.demo);
    EXPECT_EQ(config->GetAccountName(), CString(c.account));
    CString cipher;
    EXPECT_EQ(config->GetEncryptedPassword(), DesEncryptString(u"secret", cipher));
    EXPECT_EQ(config->GetRememberFlag(), 1);
    EXPECT_EQ(config->Parked().loginFlags[CConfig::kLoginFlagAccountList], 0);
    EXPECT_EQ(Logic::GetInstance()->GetAccount(), CString(c.account));
    EXPECT_EQ(Logic::GetInstance()->GetByPhone(), 0);
  }
}

TEST_F(LoginWindowTest, TheGuestLinkLogsInWithTheGuestAccountWithoutTheCheck) {
  TestLoginDlg& d = Open();
  Fill(u"", u"");  // CheckData would refuse this
  d.SetDemoSelection(false);
  d.PostMessage(CDlgLogin::kMsgLoginClick, CDlgLogin::kGuestClick, 0);
  PumpMessages();
  EXPECT_EQ(d.typeStates, std::vector<int>{0});
  EXPECT_EQ(d.m_nDemoSelected, 1);
  // Nine characters not starting "51": the real environment, as the number implies.
  EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), 0);
  EXPECT_EQ(CConfig::GetInstance()->GetAccountName(), CString(u"384729061"));
  CString plain;
  EXPECT_EQ(DesDecryptString(CConfig::GetInstance()->GetEncryptedPassword(), plain), CString(u"kq805297"));
}

TEST_F(LoginWindowTest, APhoneNumberAsksTheAccountServiceFirst) {
  TestLoginDlg& d = Open();
  Fill(u"13800001111", u"secret");
  d.OnLoginClick(0, 0);
  EXPECT_EQ(d.m_nBusy, 1);
  EXPECT_TRUE(d.typeStates.empty());
  // The lookup's answer comes back as 0x78B. Here no service is configured, so it cannot tell the
  // environment: the user is asked, and the first choice logs in to the real environment with the
  // phone number.
  EXPECT_TRUE(PumpUntil([&] { return !d.typeStates.empty(); }));
  PumpUntil([] { return vthread::RunningWorkers() == 0; });  // serving what the workers send meanwhile
  EXPECT_EQ(boxes, std::vector<CString>{CString(u"无法确定您账户所在的环境，请选择要登录的环境。")});
  EXPECT_EQ(d.typeStates, std::vector<int>{0});
  EXPECT_EQ(CConfig::GetInstance()->GetAccountName(), CString(u"13800001111"));
  EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), 0);
  EXPECT_EQ(Logic::GetInstance()->GetMobilePhone(), CString(u"13800001111"));
  EXPECT_NE(LogText().find("[realdemo] login::IsPhoneNumber 13800001111"), std::string::npos);
}

TEST_F(LoginWindowTest, ClicksWhileBusyAreIgnored) {
  TestLoginDlg& d = Open();
  Fill(u"61000011", u"secret");
  d.ShowBusy(true);
  d.OnLoginClick(0, 0);
  d.OnLoginClick(CDlgLogin::kGuestClick, 0);
  EXPECT_TRUE(d.typeStates.empty());
  EXPECT_NE(LogText().find("Login btn Click begin!"), std::string::npos);
}

TEST_F(LoginWindowTest, TheChosenTradeServerIsInTheList) {
  struct Case {
    int count;
    int low, high;
  } cases[] = {{0, 1, 1}, {1, 1, 1}, {3, 1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    SetTradeServerCount(home, c.count);
    TestLoginDlg& d = Open();
    Fill(u"61000011", u"secret");
    d.OnLoginClick(0, 0);
    EXPECT_GE(d.m_nChosenServer, c.low);
    EXPECT_LE(d.m_nChosenServer, c.high);
    EXPECT_EQ(CConfig::GetInstance()->Parked().chosenTradeServer, d.m_nChosenServer);
    dlg.reset();
  }
}

TEST_F(LoginWindowTest, TheUsersStoreOfAnOldGenerationIsReplaced) {
  struct Case {
    const char* name;
    int marker;  // 0: none stored
    bool keptBlob;
  } cases[] = {
      {"first login", -1, false},
      {"old generation", 8, false},
      {"current generation", 9, true},
      {"no marker", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CString account = FormatString(u"6100%04d", c.marker + 10);
    CStorvik* store = CStorvik::GetInstance();
    if (c.marker >= 0) {
      ASSERT_TRUE(store->OpenDb(account));
      const int blob = 4242;
      store->SavUserConfigParamBlobInfo(4, &blob, sizeof blob);
      if (c.marker > 0) store->SavUserConfigParamBlobInfo(105, &c.marker, sizeof c.marker);
      store->CloseDb();
    }
    TestLoginDlg& d = Open();
    Fill(account, u"secret");
    d.OnLoginClick(0, 0);
    // The session has a store, and it carries the current generation.
    int marker = 0, size = sizeof marker;
    ASSERT_TRUE(store->LoadUserConfigParamBlobInfo(105, &marker, size));
    EXPECT_GT(marker, 8);
    int blob = 0;
    size = sizeof blob;
    const bool kept = store->LoadUserConfigParamBlobInfo(4, &blob, size) && blob == 4242;
    EXPECT_EQ(kept, c.keptBlob);
    dlg.reset();
    store->CloseDb();
  }
}

TEST_F(LoginWindowTest, AnAccountThatIsNoSafeFolderNameIsRefused) {
  for (const char16_t* account : {u"../x", u"a/b", u"a\\b", u"..", u"a\x01" u"b"}) {
    SCOPED_TRACE(CString(account).ToUtf8());
    TestLoginDlg& d = Open();
    Fill(account, u"secret");
    d.ShowBusy(true);
    d.ShowBusy(false);
    d.OnLoginClick(0, 0);
    EXPECT_EQ(d.m_strTip, CString(u"账号不能含有 / 、\\ 或控制字符，也不能是 . 或 .."));
    EXPECT_FALSE(d.m_strTip.IsEmpty());
    EXPECT_EQ(d.m_nBusy, 0);
    EXPECT_TRUE(d.typeStates.empty());
    EXPECT_TRUE(CConfig::GetInstance()->GetAccountName().IsEmpty());
    EXPECT_FALSE(home.Exists("UserData/x"));
    EXPECT_FALSE(home.Exists("x"));
    dlg.reset();
  }
}

// The buttons under the pointer: a press and release on the button itself (as the window system
// delivers them, through the input router) reach the login and the cancel handling. Their
// notifications carry the control id in 16 bits, so an id beyond that never matched.
TEST_F(LoginWindowTest, APointerClickOnTheLoginButtonLogsIn) {
  TestLoginDlg& d = Open();
  Fill(u"5100001", u"secret");
  NativeWindow* button = NativeWindow::Find(d.m_btnLogin.m_hWnd);
  ASSERT_TRUE(button && button->widget);
  QTest::mouseClick(button->widget, Qt::LeftButton, Qt::NoModifier, button->widget->rect().center());
  PumpMessages();
  EXPECT_EQ(d.typeStates, std::vector<int>{0});
  EXPECT_EQ(CConfig::GetInstance()->GetAccountName(), CString(u"5100001"));
}
