// The login window after a phone lookup and after a bind: the decision from the lookup's answer
// (as a table), the boxes, the environment choice, the password confirmation and the login each
// path starts, and the bind results that end in a login.
#include <memory>
#include <string>

#include "../BindRecorder.h"
#include "LoginWindowKit.h"
#include "login/dialogs/DlgConfirmPwd.h"
#include "login/websvc/AccountErrorText.h"
#include "login/window/PhoneLoginDecision.h"

namespace {

// Checks phone login at two levels. The decision tests turn a lookup record into plain fields with
// TakePhoneLookup and judge the action DecidePhoneLogin returns, without a window. The window
// tests post the record, or a bind result, to a busy login window and then look at its tip, boxes
// and login progress and at the shared Logic and CConfig state. The phone number and password
// stored in SetUp are what the window's logins fall back on. A posted record is not touched again
// by the test.
PhoneLoginResult* LookupRecord(int status, int classification, BYTE realMatch, BYTE demoMatch, const char* account,
                               int envReal = 1) {
  auto* r = new PhoneLoginResult;
  r->status = status;
  r->classification = classification;
  r->realMatchPassword = realMatch;
  r->demoMatchPassword = demoMatch;
  // The overall flag follows the real account's flag here; a test that needs another value sets it
  // on the fields afterwards.
  r->matchPassword = realMatch;
  r->account = account;
  r->password = "demo123";
  r->envReal = envReal;
  r->byPhone = 1;
  // Both candidate accounts are filled in whatever the status, and they differ from each other, so
  // a test can tell which one a path picked.
  r->realAccount = "61000001";
  r->demoAccount = "51000002";
  r->errorCode = "E17";
  return r;
}

PhoneLookupFields Fields(int status, int classification, BYTE realMatch, BYTE demoMatch, int envReal = 1) {
  // The record is freed on return, so the fields handed back outlive it.
  std::unique_ptr<PhoneLoginResult> r(LookupRecord(status, classification, realMatch, demoMatch, "61000001", envReal));
  return TakePhoneLookup(*r, u"13800000001");
}

}  // namespace

class PhoneLoginTest : public LoginWindowTest {
 protected:
  // The base set-up comes first because it builds the program folder and settings; only then is
  // the phone user stored as if the login had been typed.
  void SetUp() override {
    LoginWindowTest::SetUp();
    Logic::GetInstance()->SetLoginUser(u"13800000001", CString(), u"demo123", 1, 1);
  }
  void TearDown() override {
    // Removed before the base tear-down, which still pumps messages: the answerer refers to locals
    // of a test body that has already ended.
    CDialog::SetModalAnswerer(nullptr);
    LoginWindowTest::TearDown();
  }
  // A window busy with a phone lookup.
  TestLoginDlg& Busy() {
    TestLoginDlg& d = Open();
    d.ShowBusy(true);
    // Progress recorded up to this point is dropped, so later checks count only logins started by
    // the message under test.
    d.typeStates.clear();
    // Closed on purpose, so that StoreOpen is true afterwards only if the tested path opened the
    // store.
    CStorvik::GetInstance()->CloseDb();
    return d;
  }
  // Probes the store by writing a small value, so a call that finds it open also changes it.
  static bool StoreOpen() {
    const int blob = 1;
    return CStorvik::GetInstance()->SavUserConfigParamBlobInfo(4, &blob, sizeof blob) != FALSE;
  }
};

// --- the decision ------------------------------------------------------------------------------------

TEST_F(PhoneLoginTest, ClassificationDecidesFirst) {
  using A = PhoneLoginAction;
  // Status stays at 16 and both match flags move together, so the classification and the match
  // alone choose the step. For example, kAccountsOwnRealAndDemo logs in to the real environment
  // when both match, despite envReal 0 in the record, but gives the notice box when they do not;
  // kAccountsOwnReal logs in either way and keeps the 0.
  struct Case {
    int classification;
    bool bothMatch;
    A::Step step;
    int real;  // kLogIn
    BOOL verifyLoginFirst;  // kConfirmPassword
  } cases[] = {
      {kAccountsListedRealAndDemo, true, A::kLogIn, 0, FALSE},
      {kAccountsListedRealAndDemo, false, A::kConfirmPassword, 0, TRUE},
      {kAccountsOwnDemoListedReal, false, A::kConfirmPassword, 0, TRUE},
      {kAccountsOwnRealListedDemo, false, A::kConfirmPassword, 0, FALSE},
      {kAccountsOwnRealListedDemo, true, A::kLogIn, 0, FALSE},
      {kAccountsOwnRealAndDemo, true, A::kLogIn, 1, FALSE},
      {kAccountsOwnRealAndDemoManyDemo, true, A::kLogIn, 1, FALSE},
      {kAccountsOwnRealAndDemo, false, A::kNoticeBox, 0, FALSE},
      {kAccountsListedRealManyDemo, true, A::kNoticeBox, 0, FALSE},
      {kAccountsOwnDemoListedRealManyDemo, true, A::kNoticeBox, 0, FALSE},
      {kAccountsOwnRealManyDemo, false, A::kNoticeBox, 0, FALSE},
      {kAccountsOwnReal, false, A::kLogIn, 0, FALSE},
      {kAccountsNone, true, A::kLogIn, 0, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.classification) + (c.bothMatch ? " both" : " not both"));
    // envReal 0 in the record: the rows that force the real environment show it.
    const PhoneLoginAction a = DecidePhoneLogin(Fields(16, c.classification, c.bothMatch, c.bothMatch, 0));
    EXPECT_EQ(a.step, c.step);
    // Each step fills its own fields, so only those are compared; the other columns of a row are
    // fillers.
    if (c.step == A::kLogIn) {
      EXPECT_EQ(a.real, c.real);
    }
    if (c.step == A::kNoticeBox) {
      EXPECT_EQ(a.textId, 64678u);
    }
    if (c.step == A::kConfirmPassword) {
      EXPECT_EQ(a.confirmLogin, CString(u"61000001"));
      EXPECT_EQ(a.confirmAccount, CString(u"51000002"));
      // The prompt names the account whose password the bind checks.
      EXPECT_EQ(a.promptKind, c.verifyLoginFirst ? 1 : 2);
      // True means the bind checks the real login name's password, false the demo account's.
      EXPECT_EQ(a.verifyLoginFirst, c.verifyLoginFirst);
      EXPECT_EQ(a.reportLoginAccount, TRUE);
      EXPECT_TRUE(a.okEndsHere);
    }
  }
}

TEST_F(PhoneLoginTest, StatusDecidesThen) {
  using A = PhoneLoginAction;
  // The classification is fixed at kAccountsOwnReal, which goes straight to a login in the table
  // above, so differences here come from the status. 4096 gives the notice box while 4098 logs in
  // even without a password match, so the two are separate values and not one value with an extra
  // bit.
  struct Case {
    int status;
    BYTE matchPassword;
    A::Step step;
    CString text;
  } cases[] = {
      {2048, 1, A::kTip, LoadTextRes(26060) + u" E17"},
      {4096, 1, A::kNoticeBox, CString()},
      {1, 1, A::kTip, LoadTextRes(7042)},
      {512, 1, A::kTip, LoadTextRes(64654)},
      {1024, 0, A::kConfirmPassword, CString()},
      {1024, 1, A::kLogIn, CString()},
      {16, 1, A::kLogIn, CString()},
      {4098, 0, A::kLogIn, CString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    PhoneLookupFields f = Fields(c.status, kAccountsOwnReal, c.matchPassword, 0);
    // Pins the flag after the conversion, so the row holds whatever TakePhoneLookup derives. It
    // decides status 1024: 0 asks for the password, 1 logs in.
    f.matchPassword = c.matchPassword;
    const PhoneLoginAction a = DecidePhoneLogin(f);
    EXPECT_EQ(a.step, c.step);
    if (c.step == A::kTip) {
      EXPECT_EQ(a.text, c.text);
      // Tips from a status have kind 0; the refused account name further down has kind 1.
      EXPECT_EQ(a.tipKind, 0);
    }
    if (c.step == A::kNoticeBox) {
      EXPECT_EQ(a.textId, 64678u);
    }
    if (c.step == A::kConfirmPassword) {
      EXPECT_EQ(a.promptKind, 1);  // the real candidate, the dialog's login name, which the bind checks
      EXPECT_EQ(a.verifyLoginFirst, TRUE);
      EXPECT_EQ(a.reportLoginAccount, TRUE);
      // Unlike the confirmations chosen by classification, an OK here does not end the handling;
      // the window test below shows the busy state being lifted after it.
      EXPECT_FALSE(a.okEndsHere);
    }
    if (c.step == A::kLogIn) {
      EXPECT_EQ(a.real, 1);
      EXPECT_EQ(a.loginAccount, CString(u"61000001"));
      EXPECT_EQ(a.userAccount, CString(u"61000001"));
      EXPECT_EQ(a.password, CString(u"demo123"));
      EXPECT_EQ(a.loginMode, 0);
      EXPECT_TRUE(a.openStore);
    }
  }
}

TEST_F(PhoneLoginTest, AnAccountThatMayNotNameAFolderIsRefused) {
  // With an ordinary number this same record logs in, so the account text alone causes the
  // refusal: a parent step, either kind of separator, or an empty name.
  for (const char* account : {"..", "a/b", "a\\b", ""}) {
    SCOPED_TRACE(account);
    std::unique_ptr<PhoneLoginResult> r(LookupRecord(16, kAccountsOwnReal, 1, 0, account));
    const PhoneLoginAction a = DecidePhoneLogin(TakePhoneLookup(*r, u"13800000001"));
    EXPECT_EQ(a.step, PhoneLoginAction::kTip);
    EXPECT_EQ(a.text, LoadLangString(33991));
    EXPECT_EQ(a.tipKind, 1);
  }
}

// --- the window ------------------------------------------------------------------------------------

TEST_F(PhoneLoginTest, AFailedLookupShowsTheServiceErrorOrAsksForTheEnvironment) {
  // With an error code the service's text is shown and no login starts. With an empty code the
  // user is asked for the environment, and only answer 1 means real: closing the box (8) gives
  // demo just as answer 2 does.
  struct Case {
    const char* errorCode;
    int boxAnswer;  // the environment box: 1 real, 2 demo, 8 closed
    int demo;       // -1: no login
  } cases[] = {{"RA0001", 1, -1}, {"", 1, 0}, {"", 2, 1}, {"", 8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.errorCode) + " " + std::to_string(c.boxAnswer));
    TestLoginDlg& d = Busy();
    // The recorded boxes belong to the fixture and would add up over the rows.
    boxes.clear();
    boxAnswer = c.boxAnswer;
    PhoneLoginResult* r = LookupRecord(2048, kAccountsNone, 0, 0, "");
    r->result = -1;
    r->errorCode = c.errorCode;
    r->errorMessage = "未知";
    // The record travels as the message's LPARAM and is not used here after this line.
    d.PostMessage(CDlgLogin::kMsgPhoneLookup, 0, LPARAM(r));
    PumpMessages();
    ASSERT_EQ(boxes.size(), 1u);
    if (c.demo < 0) {
      EXPECT_EQ(boxes[0], GetAccountErrorText(c.errorCode, "未知"));
      EXPECT_EQ(d.m_nBusy, 0);
      EXPECT_TRUE(d.typeStates.empty());
      continue;
    }
    EXPECT_EQ(boxes[0], LoadTextRes(64651));
    EXPECT_EQ(d.typeStates, std::vector<int>{0});
    EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), c.demo);
    // The lookup gave no account, so the phone number itself becomes the login name, and the login
    // mode is 1 instead of the 0 used for a known account.
    EXPECT_EQ(CConfig::GetInstance()->GetAccountName(), CString(u"13800000001"));
    Logic* logic = Logic::GetInstance();
    EXPECT_EQ(logic->loginMode, 1);
    EXPECT_EQ(logic->loginModeText, CString(u"13800000001"));
    EXPECT_EQ(logic->GetByPhone(), 1);
    EXPECT_EQ(logic->GetPassword(), CString(u"demo123"));
  }
}

TEST_F(PhoneLoginTest, TheAnsweredAccountLogsInInItsEnvironment) {
  // The demo flag is the reverse of the answer's envReal: 1 gives 0 and 0 gives 1.
  struct Case {
    int status;
    int envReal;
    const char* account;
    int demo;
  } cases[] = {{16, 1, "61000001", 0}, {4098, 0, "51000003", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    TestLoginDlg& d = Busy();
    d.PostMessage(CDlgLogin::kMsgPhoneLookup, 0, LPARAM(LookupRecord(c.status, kAccountsOwnDemo, 1, 1, c.account, c.envReal)));
    PumpMessages();
    EXPECT_EQ(d.typeStates, std::vector<int>{0});
    EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), c.demo);
    EXPECT_EQ(CConfig::GetInstance()->GetAccountName(), CString::FromUtf8(c.account));
    Logic* logic = Logic::GetInstance();
    EXPECT_EQ(logic->GetAccount(), CString::FromUtf8(c.account));
    EXPECT_EQ(logic->loginMode, 0);
    // The phone number stays as the mode text although the login uses the account from the answer.
    EXPECT_EQ(logic->loginModeText, CString(u"13800000001"));
    // Busy closed the store, so a successful write shows that this path opened it before the
    // login.
    EXPECT_TRUE(StoreOpen());
    // The whole log is searched, which works because the two rows have different statuses and
    // cannot match each other's line.
    EXPECT_NE(LogText().find("[realdemo] login::executelogin status=" + std::to_string(c.status)), std::string::npos);
  }
}

TEST_F(PhoneLoginTest, NoticesAndTipsEndTheBusyState) {
  // The first row reaches the box through its classification, the second through its status; the
  // third shows a tip and no box.
  struct Case {
    int status;
    int classification;
    bool box;
  } cases[] = {{16, kAccountsListedRealManyDemo, true}, {4096, kAccountsOwnReal, true}, {2048, kAccountsOwnReal, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TestLoginDlg& d = Busy();
    boxes.clear();
    d.PostMessage(CDlgLogin::kMsgPhoneLookup, 0, LPARAM(LookupRecord(c.status, c.classification, 1, 0, "")));
    PumpMessages();
    EXPECT_EQ(d.m_nBusy, 0);
    EXPECT_TRUE(d.typeStates.empty());
    if (c.box) {
      EXPECT_EQ(boxes, std::vector<CString>{LoadTextRes(64678)});
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(d.m_strTip, LoadTextRes(26060) + u" E17");
    }
  }
  // A null record is ignored.
  TestLoginDlg& d = Busy();
  d.PostMessage(CDlgLogin::kMsgPhoneLookup, 0, 0);
  PumpMessages();
  // Still busy, which shows that the handler returned before changing anything.
  EXPECT_EQ(d.m_nBusy, 1);
}

TEST_F(PhoneLoginTest, ThePasswordConfirmationOfALookup) {
  struct Case {
    int status;
    int classification;
    BYTE realMatch;
    INT_PTR answer;
    bool staysBusy;
    CString prompt;
  } cases[] = {
      // The prompt names the account the bind checks: the real login name first, or the demo account.
      {16, kAccountsListedRealAndDemo, 1, IDOK, true, FormatString(LoadTextRes(64696).GetString(), CString(u"61000001"))},
      {16, kAccountsOwnRealListedDemo, 1, IDCANCEL, false,
       FormatString(LoadTextRes(64693).GetString(), CString(u"51000002"))},
      {1024, kAccountsOwnReal, 0, IDOK, false, FormatString(LoadTextRes(64696).GetString(), CString(u"61000001"))},
  };
  BindRecorder recorder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TestLoginDlg& d = Busy();
    // Gives the window a tip to lose, so that clearing it can be told from leaving it alone.
    d.SetTipText(u"linking", 0);
    int opened = 0;
    // Answers in place of the user. The cast to a reference throws if another kind of dialog
    // opens, which fails the test. The lambda refers to this row's locals and is replaced on the
    // next pass.
    CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
      auto& confirm = dynamic_cast<CDlgConfirmPwd&>(dialog);
      ++opened;
      EXPECT_EQ(confirm.m_strLoginName, CString(u"61000001"));
      EXPECT_EQ(confirm.m_strAccount, CString(u"51000002"));
      EXPECT_EQ(confirm.m_strPrompt, c.prompt);
      EXPECT_EQ(confirm.reportLoginAccount, TRUE);
      EXPECT_EQ(confirm.GetParent()->m_hWnd, d.m_hWnd);
      return c.answer;
    });
    d.PostMessage(CDlgLogin::kMsgPhoneLookup, 0, LPARAM(LookupRecord(c.status, c.classification, c.realMatch, 0, "", 1)));
    PumpMessages();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(d.typeStates.empty());  // the login waits for the dialog's posted result
    // After OK on the first row the window stays busy and keeps its tip, waiting for the bind
    // result. A cancel ends both, and so does the OK of status 1024.
    EXPECT_EQ(d.m_nBusy, c.staysBusy ? 1 : 0);
    EXPECT_EQ(d.m_strTip, c.staysBusy ? CString(u"linking") : CString());
  }
}

TEST_F(PhoneLoginTest, BindResults) {
  struct Case {
    UINT message;
    int status;
    // The records are created together with the table, and each is posted just once.
    BindResult* record;
    const char16_t* tip;  // null: a login starts
    int demo;
  } cases[] = {
      {WM_BIND_REAL_RESULT, -5, BindRecorder::Record(1, "61000001", "RA0004", "密码错误"), u"密码错误RA0004", 0},
      {WM_BIND_DEMO_RESULT, -1, nullptr, u"", 0},
      {WM_BIND_REAL_RESULT, 0, BindRecorder::Record(1, "61000001"), nullptr, 0},
      {WM_BIND_DEMO_RESULT, 0, BindRecorder::Record(0, "51000002"), nullptr, 1},
      {WM_BIND_DEMO_RESULT, 0, BindRecorder::Record(0, "../51000002"), u"refused", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record ? c.record->customerNumber : "none");
    TestLoginDlg& d = Busy();
    // Copied before posting, because the record is no longer the test's to read afterwards.
    const std::string number = c.record ? c.record->customerNumber : "";
    // A negative status such as -5 becomes a large unsigned WPARAM, so the receiver has to turn it
    // back into a signed number.
    d.PostMessage(c.message, WPARAM(c.status), LPARAM(c.record));
    PumpMessages();
    if (c.tip) {
      EXPECT_EQ(d.m_nBusy, 0);
      EXPECT_TRUE(d.typeStates.empty());
      // The word refused is a marker for the text of a rejected account name, here the one with a
      // parent step in it. A failure without a record leaves the tip empty; with one, the message
      // and the code are joined.
      EXPECT_EQ(d.m_strTip, CString(c.tip) == u"refused" ? LoadLangString(33991) : CString(c.tip));
      continue;
    }
    EXPECT_EQ(d.typeStates, std::vector<int>{0});
    Logic* logic = Logic::GetInstance();
    EXPECT_EQ(logic->GetAccount(), CString::FromUtf8(number));
    EXPECT_EQ(logic->GetMobilePhone(), CString(u"13800000001"));
    EXPECT_EQ(logic->GetByPhone(), 1);
    // Not the demo123 stored in SetUp: the password that comes with the bind takes its place.
    EXPECT_EQ(logic->GetPassword(), CString(u"pw"));
    EXPECT_EQ(logic->loginMode, 0);
    // After a bind the mode text is the customer number, whereas after a lookup it is the phone
    // number.
    EXPECT_EQ(logic->loginModeText, CString::FromUtf8(number));
    EXPECT_EQ(CConfig::GetInstance()->GetDemoFlag(), c.demo);
  }
  // A success without a record does nothing.
  TestLoginDlg& d = Busy();
  d.PostMessage(WM_BIND_REAL_RESULT, 0, 0);
  PumpMessages();
  EXPECT_EQ(d.m_nBusy, 1);
  EXPECT_TRUE(d.typeStates.empty());
  // The bind checked the demo account's password and names the real login name: the login
  // takes the password typed into the login window, not the demo account's.
  d.m_strBindChecked = u"51000002";
  d.m_strPassword = u"login-pw";
  d.PostMessage(WM_BIND_REAL_RESULT, 0, LPARAM(BindRecorder::Record(1, "61000001")));
  PumpMessages();
  EXPECT_EQ(d.typeStates, std::vector<int>{0});
  EXPECT_EQ(Logic::GetInstance()->GetAccount(), CString(u"61000001"));
  EXPECT_EQ(Logic::GetInstance()->GetPassword(), CString(u"login-pw"));
}
