// The controller's real/demo switch: the requests of the entry points, the replies of the
// account web service (posted records), the questions and dialogs on the way, the re-login in
// the other environment; the mini-mode switch, the trade-window mode and the server-choice
// reconnect. The account client and the dialogs are recording fakes that answer as scripted.
#include <algorithm>

#include "core/Config.h"
#include "core/CurrentUser.h"
#include "login/websvc/AccountErrorText.h"
#include "marketdata/State.h"
#include "platform/win/qt/MessageBox.h"
#include "trading/ControllerKit.h"
#include "trading/TradeData.h"
#include "trading/TradeMessages.h"

namespace {

// Compares whole lines, so the expected text has to match an entry exactly. "phone query
// 13800000001 pw type 2" does not satisfy a search for the same query with type 1.
bool SwitchHas(const Journal& j, const std::string& what) { return std::find(j.begin(), j.end(), what) != j.end(); }

// Returns a copy of the journal's tail, so entries written later do not change a result already
// taken. The start is clamped to the size: with 5 entries and from = 8 the result is empty, where
// an unclamped iterator would run past the end.
std::vector<std::string> SwitchSince(const Journal& j, size_t from) {
  return std::vector<std::string>(j.begin() + std::min(from, j.size()), j.end());
}

// Builds the record a finished download hands to the controller. The data carries a closing zero
// byte that length leaves out: "<html>" gives 7 bytes and length 6. The record is allocated here
// and passed on as a raw pointer; the tests keep no hold on it and must not touch it after
// posting.
DownloadResult* ConfigReply(int status, const std::string& body, const std::string& text = {}) {
  auto* r = new DownloadResult;
  r->status = status;
  r->data.assign(body.begin(), body.end());
  r->data.push_back(0);
  r->length = int(body.size());
  r->text = text;
  return r;
}

// The match byte is what the reply tests vary. With 1 the controller can go straight to the
// re-login, with 0 it asks for confirmation first, as the "4 direct" and "4 confirm" rows show.
CustomerInfo Customer(const std::string& number, BYTE match) {
  CustomerInfo c;
  c.customerNumber = number;
  c.matchPassword = match;
  return c;
}

}  // namespace

class RealDemoSwitchTest : public ControllerTest {
 protected:
  // The language files have to be complete before the text singleton is dropped and the language
  // chosen, because the texts loaded after that come from them. The controller is started last,
  // and the accounts are filled in once its dialogs exist.
  void SetUp() override {
    ControllerTest::SetUp();
    std::string texts = FixtureTexts();
    // Each text is "T" and its own id, so 64672 reads "T64672" and a box in a test tells directly
    // which text was used. The two ids with %s let the tests see which account number was put into
    // the prompt.
    for (int id : {26057, 64648, 64669, 64672, 64675, 64702}) texts += std::to_string(id) + "\tT" + std::to_string(id) + "\n";
    texts += "64693\tT64693 %s\n64696\tT64696 %s\n";
    for (const char* lang : {"langGB", "langBig5", "langEn"}) home.Write(std::string("lang/") + lang + "/lexora.txt", texts);
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(0);
    Start(FALSE);
    ctl = g_pPellantDlg;
    // These two values come back in the requests as u=61000001 and p=pw, and in the journal lines
    // of the dialogs. Tests that loop over replies set them again for each row.
    g_pLoginDlg->account = u"61000001";
    g_pLoginDlg->password = u"pw";
    VRM2_ACCOUNT_INFO account;
    // The current account is the demo number that ConfigReplies compares against: a related demo
    // of 51000001 raises no question, one of 52000009 does.
    account.CustomerNo = u"51000001";
    CTradeData::GetInstance()->SetCurrentAccount(account);
    // An empty user record means no phone number, so the entry points have to ask the
    // configuration service first. A test that wants the direct phone query sets its own record.
    CTradeData::GetInstance()->SetUserInfo(LoginUserInfo());
    // Taken last, so that Recent() leaves out everything the start of the controller wrote.
    mark = journal.size();
  }
  // The user record sits in a singleton, so a phone number set by a test is wiped before the base
  // class takes the rest down.
  void TearDown() override {
    CTradeData::GetInstance()->SetUserInfo(LoginUserInfo());
    ControllerTest::TearDown();
  }

  bool BusyShown() const { return IsTradeWindowVisible(ctl->m_pDlgWaiting.get()); }
  // SendMessageW returns only after the window procedure has handled the message, so the
  // expectations can follow at once without pumping a message loop. The record travels as a raw
  // pointer in lParam.
  void Post(UINT msg, WPARAM wParam, void* record) {
    ::SendMessageW(ctl->m_hWnd, msg, wParam, reinterpret_cast<LPARAM>(record));
  }
  std::vector<std::string> Recent() const { return SwitchSince(journal, mark); }
  std::vector<CString> BoxTexts() const {
    std::vector<CString> out;
    for (const auto& b : shell.boxes) out.push_back(b.text);
    return out;
  }
  // A journal line that starts the re-login (the last step of the switch).
  bool Relogged() const { return SwitchHas(journal, "type states 0"); }

  CPellantDlg* ctl = nullptr;
  size_t mark = 0;
};

// Runs each entry point twice in a row. The first call must write exactly one request and show the
// busy dialog, and the second must add nothing, which is why the count of new journal lines is
// still 1 after it.
TEST_F(RealDemoSwitchTest, TheEntryPointsAskTheServiceWithTheirMessageAndQueryType) {
  struct Row {
    const char* name;
    void (CPellantDlg::*entry)();
    const char* phone;
    std::string request;
    const char* logLine;
  };
  // The message numbers are the decimal form of those ConfigReplies posts: 8725 is 0x2215, 8726 is
  // 0x2216 and 8728 is 0x2218. In the last row the phone number is known, so the download is
  // skipped and the bind query goes out at once, with the country code 86 removed.
  const Row rows[] = {
      {"demo->real", &CPellantDlg::switchdemo2real, "",
       "download http://config/loginApi?u=61000001&p=pw&real=0 msg 8725 type 2",
       "[realdemo] maindlg::switchdemo2real userinfo.phone is NULL!"},
      {"register", &CPellantDlg::toolbarClickRegisterRealAccount, "",
       "download http://config/loginApi?u=61000001&p=pw&real=0 msg 8728 type 4",
       "[realdemo] maindlg::toolbarClickRegisterRealAccount userinfo.phone is NULL!"},
      {"real->demo", &CPellantDlg::switchreal2demo, "",
       "download http://config/loginApi?u=61000001&p=pw&real=1 msg 8726 type 1",
       "[realdemo] maindlg:: userinfo.phone is NULL!"},
      {"real->demo by phone", &CPellantDlg::switchreal2demo, "8613800000001", "phone query 13800000001 pw type 1",
       "[realdemo] maindlg::querybindaccount phone=13800000001,type=1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LoginUserInfo user;
    user.phone = CString::FromUtf8(row.phone);
    CTradeData::GetInstance()->SetUserInfo(user);
    // The journal keeps growing over the rows, so the comparison starts at its present end.
    // Otherwise the second row would also see the request of the first.
    const size_t from = journal.size();
    (ctl->*row.entry)();
    EXPECT_EQ(SwitchSince(journal, from), std::vector<std::string>{row.request});
    EXPECT_NE(Log().find(row.logLine), std::string::npos);
    EXPECT_TRUE(BusyShown()) << "the busy dialog shows while the request runs";
    // A second command while the first one runs starts nothing.
    (ctl->*row.entry)();
    EXPECT_EQ(SwitchSince(journal, from).size(), 1u);
    // Ends the running state the second call ran into. After this the next row's command gets
    // through to its request again.
    ctl->HideBusyDialog();
  }
  EXPECT_NE(Log().find("ignored: a switch is running"), std::string::npos);
}

TEST_F(RealDemoSwitchTest, TheBindQueryDropsOneLeadingCountryCode) {
  // One "86" at the front is removed and the rest is left as it is: "8686" becomes "86" and not an
  // empty text, while "86" alone becomes empty and is still queried. A number that starts
  // otherwise passes unchanged.
  const struct {
    const char16_t* phone;
    const char* queried;
  } rows[] = {{u"8613800000001", "13800000001"}, {u"13800000001", "13800000001"}, {u"86", ""}, {u"8686", "86"}};
  for (const auto& row : rows) {
    const size_t from = journal.size();
    // Called directly and not through an entry point, so the check for a running switch does not
    // get in the way: four queries go out one after the other with no hiding of the busy dialog
    // between them.
    ctl->querybindaccount(row.phone, u"pw", 2, ctl->m_hWnd);
    EXPECT_EQ(SwitchSince(journal, from), std::vector<std::string>{std::string("phone query ") + row.queried + " pw type 2"});
    EXPECT_NE(Log().find(std::string("[realdemo] maindlg::querybindaccount phone=") + row.queried + ",type=2"),
              std::string::npos);
  }
}

TEST_F(RealDemoSwitchTest, ConfigReplies) {
  // The rows follow the order of decisions on a reply: status, JSON, error list, phone number,
  // related demo account. Code "0" is appended to its message, so "x" and "0" show as "x0". A
  // phoneless reply without a usable error list falls back to T26057. With a phone number, a
  // related demo of 0 or of the current 51000001 goes on to the phone query, while 52000009 first
  // asks with T64675, except on the real->demo message.
  const struct {
    const char* name;
    UINT msg;
    int type;
    int status;
    std::string body;
    // 1 accepts and 2 declines the question about another demo account. Accepting leads back to
    // the login window, declining just ends the flow; neither sends a phone query.
    int boxAnswer;
    CString box;          // the message shown ("" none)
    std::string next;     // the journal line that follows ("" none)
    bool returnsToLogin;
  } rows[] = {
      {"not JSON", 0x2215, 2, 200, "<html>", 1, GetWebServiceErrorText("NOT JSON FORMAT DATA", "e"), "", false},
      {"error code 0", 0x2215, 2, 200, R"({"mobilePhone":"","errors":[{"code":"0","message":"x"}]})", 1, u"x0", "", false},
      {"error code 1026", 0x2215, 2, 200, R"({"errors":[{"code":"1026","message":"x"}]})", 1,
       GetWebServiceErrorText("1026", "x"), "", false},
      // The broker's own words in the interface language (the reply is UTF-8), then its code.
      {"a Chinese refusal", 0x2215, 2, 200, R"({"mobilePhone":"","errors":[{"code":"10005","message":"沒有真實賬戶"}]})", 1,
       u"沒有真實賬戶 10005", "", false},
      {"no errors", 0x2215, 2, 200, R"({"mobilePhone":""})", 1, u"T26057", "", false},
      {"errors of another type", 0x2215, 2, 200, R"({"mobilePhone":5,"errors":{"code":1}})", 1, u"T26057", "", false},
      {"related 0", 0x2215, 2, 200, R"({"mobilePhone":"13800000001","relatedCustomer":{"demoCustomerNumber":0}})", 1,
       u"", "phone query 13800000001 pw type 2", false},
      {"real->demo never asks", 0x2216, 1, 200,
       R"({"mobilePhone":"13800000001","relatedCustomer":{"demoCustomerNumber":52000009}})", 1, u"",
       "phone query 13800000001 pw type 1", false},
      {"same demo number", 0x2215, 2, 200,
       R"({"mobilePhone":"8613800000001","relatedCustomer":{"demoCustomerNumber":51000001}})", 1, u"",
       "phone query 13800000001 pw type 2", false},
      {"another demo, declined", 0x2215, 2, 200,
       R"({"mobilePhone":"13800000001","relatedCustomer":{"demoCustomerNumber":52000009}})", 2, u"T64675", "", false},
      {"another demo, accepted", 0x2218, 4, 200,
       R"({"mobilePhone":"13800000001","relatedCustomer":{"demoCustomerNumber":52000009}})", 1, u"T64675", "", true},
      {"status 1 on demo->real", 0x2215, 2, 1, R"({"mobilePhone":"13800000001"})", 1, u"boom", "", false},
      {"status 1 on register", 0x2218, 4, 1, R"({"mobilePhone":"13800000001"})", 1, u"", "", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    shell.boxes.clear();
    shell.returns.clear();
    shell.plainBoxAnswer = row.boxAnswer;
    // Shown before the reply is posted, so that a hidden dialog afterwards is the handler's doing
    // and not simply the state the row began with.
    ctl->ShowBusyDialog();
    const size_t from = journal.size();
    // The record's own text is "e" with status 200 and "boom" otherwise. That separates the two
    // status 1 rows: demo->real shows "boom", the register flow stays silent.
    Post(row.msg, WPARAM(row.type), ConfigReply(row.status, row.body, row.status == 200 ? "e" : "boom"));
    if (row.box.IsEmpty()) {
      EXPECT_TRUE(shell.boxes.empty());
    } else {
      ASSERT_EQ(shell.boxes.size(), 1u);
      EXPECT_EQ(shell.boxes[0].text, row.box);
      // The question about another demo account is the one box here that offers a choice, so its
      // style is 1; plain notices have style 0.
      EXPECT_EQ(shell.boxes[0].style, row.box == u"T64675" ? 1 : 0);
    }
    const auto lines = SwitchSince(journal, from);
    if (!row.next.empty()) {
      EXPECT_TRUE(SwitchHas(lines, row.next));
      EXPECT_TRUE(BusyShown()) << "the flow goes on";
    } else {
      EXPECT_FALSE(BusyShown()) << "every end of the flow hides the busy dialog";
      // Looks for the start of the line alone, so that a phone query with an unexpected number or
      // type would be caught too.
      EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("phone query", 0) == 0; }));
    }
    EXPECT_EQ(shell.returns.size(), row.returnsToLogin ? 1u : 0u);
    ctl->HideBusyDialog();
  }
  // A null record only hides the busy dialog.
  ctl->ShowBusyDialog();
  Post(0x2215, 2, nullptr);
  EXPECT_FALSE(BusyShown());
}

// Follows the accepted question to its end. "return to login" must be the very last journal line,
// so whatever the logout writes comes before it. The trade server state and the automatic
// reconnect must both be 0 by then, or the controller could connect again behind the login window.
TEST_F(RealDemoSwitchTest, TheReturnToLoginLogsOutFirstAndEndsAtTheLoginWindow) {
  shell.plainBoxAnswer = 1;
  Post(0x2215, 2,
       ConfigReply(200, R"({"mobilePhone":"13800000001","relatedCustomer":{"demoCustomerNumber":52000009}})"));
  const auto lines = Recent();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "return to login");
  EXPECT_EQ(shell.returns, std::vector<CString>{CString()});
  EXPECT_EQ(CState::GetInstance()->GetTradeServerState(), 0);
  EXPECT_EQ(ctl->m_nAutoReconnect, 0);
}

TEST_F(RealDemoSwitchTest, PhoneAccountReplies) {
  // With status 0 and a matching password, situations 4108 and 4114 re-login directly, but 4109
  // still asks for confirmation. A listed account without a match is confirmed for either status,
  // and the first flag repeats the status. With nothing listed, an error message wins ("bad" and
  // "E1" show as "badE1"), then a uuid leads to the question T64672 unless the situation is 4109,
  // and the remaining cases open the open-real dialog.
  const struct {
    const char* name;
    int status;  // the no-real-account flag
    std::string number;
    BYTE match;
    int situation;
    std::string errorMessage, uuid;
    std::string expect;  // the journal line of the next step, or "box <text>"
  } rows[] = {
      {"own real, match, 4108", 0, "61000002", 1, 4108, "", "", "type states 0"},
      {"own real, match, 4114", 0, "61000002", 1, 4114, "", "", "type states 0"},
      {"own real, match, 4109", 0, "61000002", 1, 4109, "", "", "confirm 61000002 61000001 flags 0 1 situation 4109"},
      {"own real, no match", 0, "61000002", 0, 4108, "", "", "confirm 61000002 61000001 flags 0 1 situation 4108"},
      {"none, listed, no match", 1, "61000002", 0, 4108, "", "", "confirm 61000002 61000001 flags 1 1 situation 4108"},
      {"none, error message", 1, "", 0, 4108, "bad", "", "box badE1"},
      {"none, uuid", 1, "", 0, 4108, "", "u-1", "box T64672"},
      {"none, uuid, 4109", 1, "", 0, 4109, "", "u-1", "open-real bind 0 61000001 pw"},
      {"none, nothing", 1, "", 0, 4108, "", "", "open-real bind 0 61000001 pw"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    shell.boxes.clear();
    // 2 declines the T64672 question, so the uuid row ends at its box and starts nothing that
    // would reach into the next row.
    shell.boxAnswer = 2;
    // A direct switch stores the new account in the login dialog. Without setting it back, the
    // third row would ask about 61000002 against itself instead of against 61000001.
    g_pLoginDlg->account = u"61000001";
    g_pLoginDlg->password = u"pw";
    ctl->ShowBusyDialog();
    auto* r = new AccountListResult;
    r->status = row.status;
    r->account = "13800000001";
    r->password = "pw";
    r->classification = row.situation;
    r->errorMessage = row.errorMessage;
    r->errorCode = row.errorMessage.empty() ? "" : "E1";
    r->uuid = row.uuid;
    r->flag = 0;
    // A row without a number leaves the list empty. That is what separates "none, listed" from the
    // "none" rows, which have the same status.
    if (!row.number.empty()) r->accounts.push_back(Customer(row.number, row.match));
    const size_t from = journal.size();
    Post(trademsg::kRealDemoAccounts, 0, r);
    const auto lines = SwitchSince(journal, from);
    if (row.expect.rfind("box ", 0) == 0) {
      ASSERT_FALSE(shell.boxes.empty());
      EXPECT_EQ(shell.boxes.back().text, CString::FromUtf8(row.expect.substr(4)));
    } else {
      EXPECT_TRUE(SwitchHas(lines, row.expect)) << (lines.empty() ? "" : lines.back());
    }
    // Cleared by hand because the rows share one controller: a pending open-real request or a
    // switch still marked as running would change how the next record is handled.
    login.openRealPending = 0;
    ctl->HideBusyDialog();
    ctl->m_bAccountSwitch = FALSE;
  }
  // A failed lookup shows the service's error.
  shell.boxes.clear();
  // Here the lookup itself failed, told by the negative result and not by the status. The code and
  // message then go through the account error texts instead of being joined as in the row with
  // "badE1".
  auto* failed = new AccountListResult;
  failed->result = -10;
  failed->errorCode = "RA0001";
  failed->errorMessage = "m";
  Post(trademsg::kRealDemoAccounts, 0, failed);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, GetAccountErrorText("RA0001", "m"));
}

TEST_F(RealDemoSwitchTest, DemoToRealReplies) {
  // The status picks the step: 1 reports or asks, 2 and 3 open the bind dialog with the record's
  // situation, 4 logs in to the account. For 4 the match byte decides between the direct re-login
  // and the confirmation, and that confirmation gets situation 0 although the record carries 4114.
  const struct {
    const char* name;
    int status;
    BYTE match;
    int situation;
    std::string errorMessage;
    std::string expect;
    std::string log;
  } rows[] = {
      {"1 with a message", 1, 0, 4108, "no", "box noC", "[realdemo] maindlg::'demo->real' end:  status=1"},
      {"1 without", 1, 0, 4108, "", "box T64672", "[realdemo] maindlg::'demo->real' end:  status=1"},
      {"2", 2, 0, 4108, "", "bind real dlg 61000009 61000001 situation 4108",
       "show bind real dlg: acc=61000009"},
      {"3", 3, 0, 4110, "", "bind real dlg 61000009 61000001 situation 4110",
       "show bind real dlg: acc=61000009"},
      {"4 direct", 4, 1, 4114, "", "type states 0", "start login real: acc=61000009,bmatch=1"},
      {"4 confirm", 4, 0, 4114, "", "confirm 61000009 61000001 flags 0 1 situation 0",
       "start login real: acc=61000009,bmatch=0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    shell.boxes.clear();
    shell.boxAnswer = 2;
    g_pLoginDlg->account = u"61000001";
    g_pLoginDlg->password = u"pw";
    ctl->ShowBusyDialog();
    auto* r = new AccountListResult;
    r->status = row.status;
    r->account = "61000009";
    r->classification = row.situation;
    r->errorMessage = row.errorMessage;
    // The code is set only together with a message, and the box joins the two: "no" and "C" give
    // "noC". With both empty the box is the question T64672 instead.
    r->errorCode = row.errorMessage.empty() ? "" : "C";
    r->accounts.push_back(Customer("61000009", row.match));
    const size_t from = journal.size();
    Post(trademsg::kRealDemoStep0, 0, r);
    if (row.expect.rfind("box ", 0) == 0) {
      ASSERT_FALSE(shell.boxes.empty());
      EXPECT_EQ(shell.boxes.back().text, CString::FromUtf8(row.expect.substr(4)));
      EXPECT_FALSE(BusyShown());
    } else {
      EXPECT_TRUE(SwitchHas(SwitchSince(journal, from), row.expect));
    }
    EXPECT_NE(Log().find(row.log), std::string::npos);
    ctl->HideBusyDialog();
  }
  // The confirmation's prompt names the account; an empty password became the login password,
  // which the direct switch then logs in with.
  ASSERT_FALSE(login.confirms.empty());
  EXPECT_EQ(login.confirms.back().prompt, CString(u"T64696 61000009"));
  EXPECT_TRUE(SwitchHas(journal, "login user  61000009 pw real 1 byphone 0"));
}

TEST_F(RealDemoSwitchTest, RealToDemoReplies) {
  // Status 1 creates a new demo account, 2 opens the bind dialog, 3 uses the record's own account
  // 51000002 and 4 and 5 the first one in its list, 51000003. Statuses 4 and 5 ask even though the
  // match byte is 1; only status 3 goes by that byte.
  const struct {
    const char* name;
    int status;
    BYTE match;
    int situation;
    std::string expect;
    // The busy dialog stays while another request or the re-login is running, and goes away when a
    // dialog waits for the user or the flow has ended in an error.
    bool busyAfter;
  } rows[] = {
      {"1 new demo", 1, 0, 4108, "new demo u-7 61000001 13800000001", true},
      {"2 bind one", 2, 0, 4109, "bind demo dlg 2 61000001 situation 4109", false},
      {"3 direct", 3, 1, 4108, "type states 0", true},
      {"3 confirm", 3, 0, 4108, "confirm 61000001 51000002 flags 1 0 situation 4108", false},
      {"4 related", 4, 1, 4108, "confirm 61000001 51000003 flags 0 0 situation 0", false},
      {"5 related", 5, 1, 4108, "confirm 61000001 51000003 flags 0 0 situation 0", false},
      {"6 error", 6, 0, 4108, "", false},
  };
  LoginUserInfo user;
  // The phone number reaches the new-demo request: its journal line ends with 13800000001, after
  // the uuid and the login account.
  user.phone = u"13800000001";
  CTradeData::GetInstance()->SetUserInfo(user);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_pLoginDlg->account = u"61000001";
    g_pLoginDlg->password = u"pw";
    ctl->ShowBusyDialog();
    auto* r = new DemoListResult;
    r->status = row.status;
    r->account = "51000002";
    r->uuid = "u-7";
    r->matchPassword = row.match;
    r->classification = row.situation;
    r->accounts = {Customer("51000003", 1), Customer("51000004", 1)};
    const size_t from = journal.size();
    Post(trademsg::kRealDemoStep1, 0, r);
    if (!row.expect.empty()) EXPECT_TRUE(SwitchHas(SwitchSince(journal, from), row.expect));
    EXPECT_EQ(BusyShown(), row.busyAfter);
    ctl->HideBusyDialog();
  }
  EXPECT_NE(Log().find("[realdemo] maindlg::'real->demo' end: status=6,demoacc=51000002,uuid=u-7"), std::string::npos);
  EXPECT_NE(Log().find("[realdemo] maindlg::handlerswitchreal2demo ERROR!"), std::string::npos);
  // The last confirmation comes from the status 5 row, since status 6 opens none. Its prompt names
  // the demo account to switch to, not the real one being left.
  EXPECT_EQ(login.confirms.back().prompt, CString(u"T64693 51000003"));
}

TEST_F(RealDemoSwitchTest, NewDemoAccountLogsInOrSaysItFailed) {
  auto* ok = new NewDemoResult;
  ok->account = "51000077";
  ok->password = "np";
  ctl->ShowBusyDialog();
  Post(trademsg::kRealDemoStep2, 0, ok);
  EXPECT_TRUE(SwitchHas(journal, "login user  51000077 np real 0 byphone 0"));
  EXPECT_TRUE(ctl->m_bAccountSwitch);
  // Reset so that the FALSE at the end shows that a failed creation starts no switch, and is not
  // confused with the flag the successful one has set.
  ctl->m_bAccountSwitch = FALSE;

  shell.boxes.clear();
  auto* failed = new NewDemoResult;
  // On failure the account in the record is empty, so there is nothing to log in with: the
  // controller shows T64702 and has to hide the busy dialog itself, because the test does not.
  failed->status = -2;
  Post(trademsg::kRealDemoStep2, 0, failed);
  EXPECT_EQ(BoxTexts(), std::vector<CString>{CString(u"T64702")});
  EXPECT_FALSE(BusyShown());
  EXPECT_FALSE(ctl->m_bAccountSwitch);
}

TEST_F(RealDemoSwitchTest, NoRealAccountAsksThenOpensOnlyAWebAddress) {
  // Stands in for the empty phone argument, and turns up in the built query as m=13900000009,
  // while u stays empty because there is no uuid from anywhere.
  login.queryPhone = u"13900000009";
  shell.boxAnswer = 1;
  ctl->_HandlerNoRealAccount(CString(), CString(), 0);
  EXPECT_NE(Log().find("_HandlerNoRealAccount: phone is null, uuid is null"), std::string::npos)
      << "the empty argument is reported though the query phone filled it";
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, CString(u"T64672"));
  EXPECT_EQ(shell.boxes[0].caption, CString(u"T64669"));
  EXPECT_EQ(shell.boxes[0].style, 4);
  EXPECT_NE(Log().find("no web address to open: <?c=1&l=61000001&m=13900000009&p=86&u=>"), std::string::npos)
      << "without a page address the query alone is not opened";

  shell.boxes.clear();
  // The last argument 1 skips the question, so no box may appear; with 0, as above, the user is
  // asked first.
  ctl->_HandlerNoRealAccount(u"13800000001", u"u-1", 1);
  EXPECT_TRUE(shell.boxes.empty()) << "opening without asking";
}

TEST_F(RealDemoSwitchTest, SwitchAndBindResultRecords) {
  // Makes a bind result of its own for each post. The real byte chooses the environment of the
  // re-login: 1 ends in "real 1" and 0 in "real 0", whichever of the two messages carries it.
  auto record = [](BYTE real, const char* account, const char* uuid = "") {
    auto* r = new BindResult;
    r->isReal = real;
    r->customerNumber = account;
    r->password = "bp";
    r->uuid = uuid;
    r->mobilePhone = "13800000001";
    return r;
  };
  ctl->ShowBusyDialog();
  Post(trademsg::kSwitchLogin0, 0, record(1, "61000005"));
  EXPECT_TRUE(SwitchHas(journal, "login user  61000005 bp real 1 byphone 0"));
  EXPECT_TRUE(SwitchHas(journal, "bind busy real 0"));
  EXPECT_TRUE(ctl->m_bAccountSwitch);
  ctl->m_bAccountSwitch = FALSE;

  Post(trademsg::kSwitchLogin1, 0, record(0, "51000005"));
  EXPECT_TRUE(SwitchHas(journal, "login user  51000005 bp real 0 byphone 0"));
  EXPECT_TRUE(SwitchHas(journal, "bind busy demo 0"));
  ctl->m_bAccountSwitch = FALSE;

  // With open-real pending the question comes instead of a switch.
  login.openRealPending = 1;
  login.openWithoutAskingFlag = 0;
  shell.boxes.clear();
  shell.boxAnswer = 2;
  // Both switches above have already written "type states 0", so searching the whole journal would
  // find theirs. Only the lines from here on tell whether this record caused a re-login.
  const size_t from = journal.size();
  Post(trademsg::kSwitchLogin1, 0, record(0, "51000006", "u-2"));
  EXPECT_EQ(BoxTexts(), std::vector<CString>{CString(u"T64672")});
  EXPECT_FALSE(SwitchHas(SwitchSince(journal, from), "type states 0"));
  // The pending request is used up by the question, even when it is declined, so the next bind
  // result is treated as a normal one.
  EXPECT_EQ(login.openRealPending, 0);

  // A failed bind proves nothing: no logout, no re-login.
  const size_t before = journal.size();
  Post(trademsg::kSwitchLogin1, WPARAM(-1), record(0, ""));
  EXPECT_FALSE(SwitchHas(SwitchSince(journal, before), "type states 0"));
  EXPECT_FALSE(ctl->m_bAccountSwitch);
  // A null record is ignored.
  Post(trademsg::kSwitchLogin0, 0, nullptr);
}

TEST_F(RealDemoSwitchTest, TheReloginStoresTheNewAccountEverywhereAndLogsInAgain) {
  CConfig* config = CConfig::GetInstance();
  // Begins in the real environment with the remember flag set, so that the demo setting and the
  // kept flag checked below are results of the switch.
  config->SetDemo(0);
  config->SetLoginAccount(u"61000001", u"", 1);
  ctl->SwitchLoginEnvironment(1, u"51000001", u"demo123");
  const auto lines = Recent();
  const std::vector<std::string> expected = {"login user  51000001 demo123 real 0 byphone 0", "app speed test demo 1",
                                             "login window 51000001 demo123", "type states 0"};
  // Keeps just the four expected lines, in the order they were written. Other entries may lie
  // between them, but a swapped, lacking or repeated step makes the lists differ. The new account
  // has to be stored before "type states 0" starts the re-login.
  std::vector<std::string> steps;
  for (const std::string& l : lines)
    if (std::find(expected.begin(), expected.end(), l) != expected.end()) steps.push_back(l);
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(config->IsDemo());
  EXPECT_EQ(config->GetRememberFlag(), 1) << "the remember flag of the login is kept";
  EXPECT_EQ(CCurrentUser::GetInstance()->companyKey, CString(u"Demo"));
  EXPECT_EQ(ctl->m_strEnvironment, CString(u"Demo"));
  EXPECT_TRUE(BusyShown()) << "the busy dialog shows while the new login runs";
  EXPECT_EQ(ctl->m_nAutoReconnect, 1);
  EXPECT_EQ(g_pLoginDlg->account, CString(u"51000001"));
  EXPECT_EQ(g_pLoginDlg->password, CString(u"demo123"));
  EXPECT_EQ(CState::GetInstance()->GetReconnectFlag(), 0);

  // An account that is no safe folder name ends the switch before anything is logged out.
  const size_t from = journal.size();
  // "../x" would lead out of the parent directory when used as a folder name. The refusal must
  // also leave the account-switch flag FALSE, or the controller would stay in a switch that never
  // began.
  ctl->SwitchLoginEx(1, u"../x", u"pw");
  EXPECT_FALSE(SwitchHas(SwitchSince(journal, from), "type states 0"));
  EXPECT_FALSE(ctl->m_bAccountSwitch);
}

TEST_F(RealDemoSwitchTest, MiniModeIsRefusedWhileAStandardBoxIsOpen) {
  HWND main = owner.m_hWnd;
  shell.mainWindow = main;
  // Stays at -1 if the service is never called, so the later comparison with 1 also proves that
  // the code inside the box has run.
  int refusedInside = -1;
  // The service runs in place of the system box, inside the MessageBoxW call, so the mini-mode
  // commands arrive while a standard box counts as open. The difference in recorded boxes shows
  // that entering was answered with one refusal.
  SetMessageBoxService([&](HWND, const CString&, const CString&, UINT) {
    const size_t boxes = shell.boxes.size();
    ctl->SwitchMiniMode(TRUE);
    refusedInside = int(shell.boxes.size() - boxes);
    ctl->SwitchMiniMode(FALSE);  // leaving is never refused
    return IDOK;
  });
  MessageBoxW(nullptr, u"system", u"c", MB_OK);
  // The service refers to local variables of this test, so it is taken out before they go out of
  // scope.
  SetMessageBoxService(nullptr);
  EXPECT_EQ(refusedInside, 1);
  ASSERT_FALSE(shell.boxes.empty());
  EXPECT_EQ(shell.boxes.front().text, CString(u"请先关闭提示窗口,再进行切换！"));
  EXPECT_EQ(shell.boxes.front().caption, CString(u"T31018"));
  EXPECT_EQ(shell.boxes.front().style, 0x20);
  EXPECT_EQ(g_nMiniMode, 0);

  // Entering: the flag, the controller and its dialogs top-most but the third report page, the
  // owner hidden, 0x5BE with 0, the mini window shown; leaving undoes it.
  ShowTradeWindow(g_pMiniMode.get(), SW_HIDE);
  // Removes 0x5BE messages queued up to now, so that the ones read below belong to the two
  // switches that follow.
  TakeQueued(main, 0x5BE);
  ctl->SwitchMiniMode(TRUE);
  EXPECT_EQ(g_nMiniMode, 1);
  auto topmost = [](HWND h) { return (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  EXPECT_TRUE(topmost(ctl->m_hWnd));
  EXPECT_TRUE(topmost(ctl->m_pDlgOdd->GetTradeHwnd()));
  EXPECT_TRUE(topmost(ctl->m_pDlgReport[1]->GetTradeHwnd()));
  EXPECT_FALSE(topmost(ctl->m_pDlgReport[2]->GetTradeHwnd()));
  EXPECT_FALSE(IsWindowVisible(g_hTradeOwner));
  EXPECT_TRUE(IsTradeWindowVisible(g_pMiniMode.get()));
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, main, 0x5BE, 0x5BE, PM_REMOVE));
  EXPECT_EQ(m.wParam, 0u);
  ctl->SwitchMiniMode(FALSE);
  EXPECT_EQ(g_nMiniMode, 0);
  EXPECT_FALSE(topmost(ctl->m_hWnd));
  EXPECT_FALSE(topmost(ctl->m_pDlgLiveRoom->GetTradeHwnd()));
  EXPECT_TRUE(IsWindowVisible(g_hTradeOwner));
  EXPECT_FALSE(IsTradeWindowVisible(g_pMiniMode.get()));
  // The first message was taken out of the queue with PM_REMOVE, so this one can come only from
  // leaving. wParam is 1 here and was 0 on entering: it tells the main window whether to be in its
  // normal state.
  ASSERT_TRUE(PeekMessageW(&m, main, 0x5BE, 0x5BE, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
}

TEST_F(RealDemoSwitchTest, TheTradeWindowModeTogglesTheControllerHeight) {
  // Measures the real window anew on each call. Mode 0 goes with a height of 164 and mode 1 with
  // 90, and two toggles must end where they began.
  auto height = [&] {
    RECT rc{};
    GetWindowRect(ctl->m_hWnd, &rc);
    return rc.bottom - rc.top;
  };
  EXPECT_EQ(height(), 164);
  ctl->ToggleTradeWndMode();
  EXPECT_EQ(height(), 90);
  EXPECT_EQ(ctl->m_wndTrade.GetWndMode(), 1);
  ctl->ToggleTradeWndMode();
  EXPECT_EQ(height(), 164);
  EXPECT_EQ(ctl->m_wndTrade.GetWndMode(), 0);
}

TEST_F(RealDemoSwitchTest, TheServerChoiceReconnectsOnlyWithTheFlag) {
  CConfig::GetInstance()->Parked().tradeServerChosenByHand = 0;
  // The log as it stands before the call. The search starts at its length, so older lines are left
  // out and the flag 0 case is judged by new text alone.
  const std::string before = Log();
  ctl->ReconnectAfterServerChoice();
  EXPECT_EQ(Log().find("Trade server chosen by hand", before.size()), std::string::npos);
  CConfig::GetInstance()->Parked().tradeServerChosenByHand = 1;
  ctl->ReconnectAfterServerChoice();
  EXPECT_NE(Log().find("Trade server chosen by hand"), std::string::npos);
  CConfig::GetInstance()->Parked().tradeServerChosenByHand = 0;
}
