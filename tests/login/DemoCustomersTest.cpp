// The account service road on one machine: the demo broker's customers looked up by phone, a
// listed demo account bound, a demo account opened and the activation time asked, each through
// the client's workers; every account handed out logs in to the broker's trade server.
#include <gtest/gtest.h>

#include "DemoServiceFixture.h"
#include "SlotRecorder.h"
#include "core/Config.h"
#include "fakes/RecordingSessionHandler.h"
#include "fakes/RecordingWindow.h"
#include "platform/netmoor/ZkConSession.h"
#include "support/MessageLoop.h"

namespace {

// Asks the demo broker's account service for accounts through the client and checks that they can
// be used on its trade server. LookUp starts a phone lookup, serves messages until slot 1 has
// recorded a new result and returns that record; TradeLogin opens a session of its own to the
// trade port and gives back the login result. The tests join the two, so an account counts as good
// once the trade server accepts it. Company number and environment live in objects that outlast a
// test, so the tests that change them set them back at their end.
class DemoCustomersTest : public DemoServiceTest {
 protected:
  void SetUp() override {
    // The base SetUp clears the client's callbacks, so the recorders go in after it.
    DemoServiceTest::SetUp();
    InstallSlotRecorders();
  }
  // The trade server's login result for the account (0: logged in); a phone login (login type 3)
  // names "86" and the mobile number, and `opened` receives the account it opened.
  int TradeLogin(const std::string& account, const std::string& password, bool phone = false,
                 DWORD* opened = nullptr) {
    RecordingSessionHandler handler;
    std::unique_ptr<CZkConSession> session(CZkConSession::Open(&handler));
    session->Connect(0, u"127.0.0.1", server.TradePort(), 0, CString(), 0, CString(), CString());
    // The results -100 and, further down, -101 are this helper's own: the awaited connection or
    // login answer was not seen. They show how far a failed login got.
    if (!handler.WaitFor("slot0 s0")) return -100;
    VRM2_USERLOGIN login;
    login.loginName = CString::FromUtf8(account);
    if (phone) {
      login.loginType = 3;
      // For a phone login the `account` argument carries "86" and the mobile number, and the same
      // text goes into both fields.
      login.phone = login.loginName;
    }
    login.password = CString::FromUtf8(password);
    login.option = 1;
    login.companyId = 1;
    login.loginTime = 1717581600;
    session->Login2(login);
    if (!handler.WaitFor("slot7 s0")) return -101;
    // Reached only after the login answer has come in; on the two early returns `opened` keeps the
    // caller's value.
    if (opened) *opened = handler.waiter.Read([&] { return DWORD(handler.loginInfos.back().account.id); });
    return handler.waiter.Read([&] { return handler.loginInfos.back().result; });
  }
  std::shared_ptr<PhoneLoginResult> LookUp(const char16_t* phone, const char16_t* password) {
    // Counted before the request starts, so a result recorded by an earlier lookup of the same
    // test cannot end the wait.
    const std::size_t before = Slot1::All().size();
    Logic::GetInstance()->LoginByPhone(phone, password, window.hwnd);
    // An EXPECT, because a function that returns a value cannot use ASSERT. After a failed wait
    // the return value may be an older record or null, which is why the callers test the pointer
    // first.
    EXPECT_TRUE(PumpUntil([&] { return Slot1::All().size() > before; }));
    return Slot1::Last();
  }
  // As a fixture member the window outlives TearDown, which waits for the workers, so a late
  // result still finds its window.
  RecordingWindow window;
};

// This customer has a real and a demo account of his own. With the right password the lookup
// settles on the real one: status 16, envReal 1, account 61000001.
TEST_F(DemoCustomersTest, APhoneLoginFindsTheRealAccountThatLogsIn) {
  const auto found = LookUp(u"13800000001", u"demo123");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->result, 0);
  EXPECT_EQ(found->status, 16);
  EXPECT_EQ(found->envReal, 1);
  EXPECT_EQ(found->account, "61000001");
  EXPECT_EQ(found->classification, kAccountsOwnRealAndDemo);
  EXPECT_EQ(found->transferCode, 3000);
  EXPECT_EQ(Slot1::All().back().context, window.hwnd);
  EXPECT_EQ(TradeLogin(found->account, "demo123"), 0);
}

// The two accounts have different passwords. "demo123" fits only the real account 61000006, hence
// the match flags 1 and 0; the trade logins confirm that 51000007 takes "demo789" instead.
TEST_F(DemoCustomersTest, AnOwnRealAccountWithAListedDemoAccountAsksForTheDemoPassword) {
  const auto found = LookUp(u"13800000004", u"demo123");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->classification, kAccountsOwnRealListedDemo);
  EXPECT_EQ(found->realMatchPassword, 1);
  EXPECT_EQ(found->demoMatchPassword, 0);
  EXPECT_EQ(found->realAccount, "61000006");
  EXPECT_EQ(found->demoAccount, "51000007");
  EXPECT_EQ(TradeLogin("61000006", "demo123"), 0);
  EXPECT_EQ(TradeLogin("51000007", "demo789"), 0);
}

// No lookup is made here: the phone number goes straight to the trade server, which picks the
// account itself.
TEST_F(DemoCustomersTest, APhoneLoginOpensTheCustomersOwnAccount) {
  struct Case {
    const char* name;
    const char* password;
    int result;     // 0 logged in
    DWORD account;  // the account opened
  } cases[] = {
      {"8613800000001", "demo123", 0, 61000001},  // the own real account first
      {"8613800000002", "demo123", 0, 51000003},  // a demo-only customer
      {"8613800000001", "wrong", -1, 0},
      {"8613800000003", "demo123", -1, 0},        // no own account
      {"13800000001", "demo123", -1, 0},          // without the country code
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD opened = 0;
    const int result = TradeLogin(c.name, c.password, true, &opened);
    if (c.result == 0) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(opened, c.account);
    } else {
      // A refusal is checked only as a result other than 0, so the -1 in the table is a marker and
      // not an expected code.
      EXPECT_NE(result, 0);
    }
  }
}

// A wrong password and an unknown phone share status 2048; only the error code tells them apart,
// empty for the first and RA0001 for the second.
TEST_F(DemoCustomersTest, LookupsReportWhatTheServiceKnows) {
  struct Case {
    const char16_t* phone;
    const char16_t* password;
    int status;
    int match;  // -1: the record keeps the previous lookup's (no own account to compare)
    std::string account;
    std::string errorCode;
  } cases[] = {
      {u"13800000001", u"wrong", 2048, 0, "", ""},
      {u"13800000002", u"demo123", 4098, 1, "51000003", ""},
      {u"13800000003", u"demo123", 512, -1, "", ""},
      {u"13800000009", u"demo123", 2048, -1, "", "RA0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.phone).ToUtf8());
    const auto found = LookUp(c.phone, c.password);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->status, c.status);
    if (c.match >= 0) {
      EXPECT_EQ(found->matchPassword, c.match);
    }
    // An empty expected account means that the field is not compared, not that it must be empty.
    if (!c.account.empty()) {
      EXPECT_EQ(found->account, c.account);
    }
    EXPECT_EQ(found->errorCode, c.errorCode);
  }
}

// The result message follows the environment asked for, not the kind of number: demo number
// 51000002 asked as real is refused through the real message. A refusal has status -5 in wParam,
// while the record's own code is -1.
TEST_F(DemoCustomersTest, ABoundListedDemoAccountLogsIn) {
  struct Case {
    int real;
    const char16_t* account;
    const char16_t* password;
    UINT message;
    int status;
    std::string errorCode;
  } cases[] = {
      {0, u"51000002", u"demo123", WM_BIND_DEMO_RESULT, 0, ""},
      {1, u"61000001", u"demo123", WM_BIND_REAL_RESULT, 0, ""},
      {0, u"51000002", u"nope", WM_BIND_DEMO_RESULT, -5, "RA0004"},
      {1, u"51000002", u"demo123", WM_BIND_REAL_RESULT, -5, "RA0003"},  // a demo number asked as real
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.account).ToUtf8());
    // Several cases wait for the same message. One left from an earlier case would end the wait at
    // once and hand out a record that is already freed.
    window.received.clear();
    ASSERT_TRUE(Logic::GetInstance()->StartBindCustomer(c.real, c.account, c.password, window.hwnd));
    ASSERT_TRUE(PumpUntil([&] { return !window.Of(c.message).empty(); }));
    const auto got = window.Of(c.message).front();
    EXPECT_EQ(int(got.wParam), c.status);
    // The message carries a bare pointer; once it is delivered, the receiver has to free the
    // record.
    std::unique_ptr<BindResult> record(reinterpret_cast<BindResult*>(got.lParam));
    EXPECT_EQ(record->code, c.status == 0 ? 0 : -1);
    EXPECT_EQ(record->errorCode, c.errorCode);
    EXPECT_EQ(record->customerNumber, CString(c.account).ToUtf8());
    EXPECT_EQ(record->isReal, c.real);
    if (c.status == 0) {
      EXPECT_EQ(record->mobilePhone, "13800000001");
      EXPECT_EQ(TradeLogin(record->customerNumber, "demo123"), 0);
    }
  }
}

TEST_F(DemoCustomersTest, ANewDemoAccountForTheLookedUpCustomerLogsIn) {
  ASSERT_TRUE(LookUp(u"13800000001", u"demo123"));
  // The lookup above must come first: it fills the state this uuid is read from and names the
  // window that the new accounts are reported to.
  const std::string uuid = Logic::GetInstance()->GetLookupState().uuid;
  // Each company's request form is understood and answered in its own form.
  const struct {
    int company;
    std::string account;
  } cases[] = {{1, "51000101"}, {2, "51000102"}, {8, "51000103"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    Slot4::Clear();
    Logic::GetInstance()->companyId = c.company;
    ASSERT_EQ(Logic::GetInstance()->StartNewDemoAccount(CString::FromUtf8(uuid), u"61000001", u"8613800000001"), 0);
    ASSERT_TRUE(PumpUntil([] { return !Slot4::All().empty(); }));
    const auto got = Slot4::All().front();
    EXPECT_EQ(got.context, window.hwnd);  // the lookup's window
    EXPECT_EQ(got.record->status, 0);
    EXPECT_EQ(got.record->account, c.account);
    // The password is the one in the service's answer, not the customer's own.
    EXPECT_EQ(TradeLogin(got.record->account, got.record->password), 0);
  }
  Logic::GetInstance()->companyId = 1;
  // The customer's next lookup lists them.
  ASSERT_TRUE(LookUp(u"13800000001", u"demo123"));
  // The three accounts opened above and the one listed before.
  EXPECT_EQ(Logic::GetInstance()->GetLookupState().demoList.size(), 4u);
}

TEST_F(DemoCustomersTest, TheActivationTimeChoosesTheProductType) {
  // Appended to the existing text, because the file already holds the broker's addresses written
  // by SetUp.
  home.Write("config/zkclt.ini", home.Read("config/zkclt.ini") + "[PrdSettings]\nPrdTypeNonAct=5\nPrdTypeAct=3\n");
  struct Case {
    int demo;
    int realId, demoId;
    std::string sent;
    int activated, productType;
  } cases[] = {
      {0, 1001, 1002, "vrm2CustomerId=1001&", 1, 3},
      {1, 1001, 1002, "vrm2CustomerId=1002&", 0, 5},
      {3, 1002, 1001, "vrm2CustomerId=1001&", 1, 3},
  };
  for (const Case& c : cases) {
    // Environment 0 asks with the real id, 1 and 3 with the demo id. In the last case the ids are
    // swapped, so environment 3 sends demo id 1001, which is activated and gives PrdTypeAct, 3.
    CConfig::GetInstance()->SetDemo(c.demo);
    Logic::GetInstance()->SetCustomerIds(c.realId, c.demoId);
    EXPECT_EQ(Logic::GetInstance()->CheckAccountActivateTime(), 2);
    // rfind from position 0 matches only at the start of the text, and the closing "&" keeps 1001
    // from matching a longer number.
    EXPECT_EQ(server.Accounts().LastRequest().text.rfind(c.sent, 0), 0u) << server.Accounts().LastRequest().text;
    EXPECT_EQ(Logic::GetInstance()->GetActivated(), c.activated);
    EXPECT_EQ(CConfig::GetInstance()->Parked().productType, c.productType);
  }
  CConfig::GetInstance()->SetDemo(0);
}

}  // namespace
