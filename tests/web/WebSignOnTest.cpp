// The web sign-on: the enciphered account parameter of "loginApi" and its address, the first
// reply's sid, token and customer id leading to "sso/register", the ticket of the second reply,
// the replies that end the sign-on, two windows signing on at once, and the whole road against the
// demo broker.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/Rsa.h"
#include "core/CommonHelpers.h"
#include "demoserver/AccountService.h"
#include "demoserver/BrokerClock.h"
#include "demoserver/ClientHome.h"
#include "demoserver/DemoServer.h"
#include "fakes/RecordingDownloadTask.h"
#include "fakes/RecordingWindow.h"
#include "login/websvc/Logic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/WinThread.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "trading/TradeData.h"
#include "web/WebSignOn.h"

namespace {

// Kept in seconds because the stored sign-on time is compared in seconds. The clock is set with
// kNow * 1000, and the expected parameter appends "000" for the same value in milliseconds.
constexpr std::int64_t kNow = 1717581600;  // the test clock, seconds
const char kWebBase[] = "http://web.example/api";
const char kReportBase[] = "https://report.example/r";

// The sign-on state of CConfig in one line.
std::string State() {
  // Joins four values so that one comparison catches a value wrongly kept as well as one wrongly
  // cleared. A cleared state reads "sid= time=0 token= ticket=".
  CString sid;
  std::int64_t time = 0;
  CConfig::GetInstance()->GetWebToken(sid, time);
  return "sid=" + sid.ToUtf8() + " time=" + std::to_string(time) +
         " token=" + CConfig::GetInstance()->GetWebTokenValue().ToUtf8() +
         " ticket=" + CConfig::GetInstance()->GetReportTicket(nullptr).ToUtf8();
}

// The parameter of a loginApi address as the broker deciphers it.
std::string Deciphered(const CString& url) {
  const std::string text = url.ToUtf8();
  const std::size_t at = text.find("&param=");
  // "&param=" is 7 characters long, so at + 7 is the first enciphered one. Everything to the end
  // of the address is taken, which needs the parameter to be last. An address without it gives an
  // empty string, which matches no expected text.
  return at == std::string::npos ? std::string() : demo::DecipherAccountParam(text.substr(at + 7));
}

// Builds the plain text the broker should get back, in the exact order of its fields. With the
// test clock it ends in timeStamp=1717581600000.
std::string Expected(const char* lang, const char* type, const char* account = "80001",
                     const char* password = "demo123") {
  return std::string("userId=") + account + "&password=" + password + "&lang=" + lang + "&userType=" + type +
         "&companyId=1&platTypeKey=ploq&timeStamp=" + std::to_string(kNow) + "000";
}

// Gives each test its own home folder, a fixed clock, a recording window and a download task that
// only notes what it is asked to fetch. A test plays the server by writing a reply and delivering
// it, and the window passes the message on to the sign-on, whose outcome is collected.
class WebSignOnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(kNow * 1000);
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"web.txt"));
    g_nLogLevel = 4;
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    // Discards a text library left by an earlier test, so that the next use builds one after the
    // language files are in this home.
    CTextRes::DestroyInstance();
    SetLoginName("");
    SetBases(kWebBase, kReportBase);
    Login(true, u"80001", u"demo123");
    // Stands in for the owning window: the sign-on does not see the finished download unless its
    // window hands the message over. The outcomes collect in order, so index 0 belongs to the
    // first reply and 1 to the second.
    window.onMessage = [this](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message == DownloadFinished) outcomes.push_back(signOn.OnDownloadFinished(wParam, lParam));
      return 0;
    };
    signOn.startActivationCheck = [this] { ++activationChecks; };
    // Distinct starting ids, 7 for the real slot and 8 for the demo slot, show which slot a reply
    // changed and whether it changed at all.
    Logic::GetInstance()->SetCustomerIds(7, 8);
  }
  void TearDown() override {
    // Worker threads must end first: they may still use the queue and the shared instances that
    // the next lines shut down.
    vthread::WaitForWorkers(20000);
    CMessageQueue::Instance().Shutdown();
    if (GetCurrentLanguage() != 0) CLangPublic::GetInstance()->SetLanguage(0);
    CTextRes::DestroyInstance();
    CConfig::DeleteInstance();
    CTradeData::TeardownInstance();
    vclock::UseRealClock();
    g_nLogLevel = 0;
  }

  // Writes the whole file anew, so the other entries are reset too. The name also selects the key
  // file: "acct" goes with acct.pem and "broken" with broken.pem in the tests below.
  void SetLoginName(const std::string& name) {
    home.Write("config/zkclt.ini", "[PhoneAccount]\nCenterUrl=\nWebUrl=\nLoginName=" + name + "\n");
  }
  void SetBases(const std::string& web, const std::string& report) {
    // Both environments get the same bases, so switching between demo and real changes the user
    // type in the request but not its address.
    for (const char* file : {"config/zksvrdemo.ini", "config/zksvrreal.ini"})
      home.Write(file, "[NEWS]\nredirect=" + web + "\nredirectReport=" + report + "\n");
  }
  // The environment, then the login's account (which reads the environment's bases) and the
  // session's account and password.
  void Login(bool demo, const CString& account, const CString& password) {
    CConfig::GetInstance()->SetDemo(demo ? 1 : 0);
    CConfig::GetInstance()->SetLoginAccount(account, u"", 0);
    CTradeData::GetInstance()->SetLoginAccount(account);
    CTradeData::GetInstance()->SetText3(password);
  }
  // Fills each value with something recognisable, so that a test can tell what a new request
  // clears. A request made from an empty state would prove nothing.
  void SetState() {
    CConfig::GetInstance()->SetWebToken(u"old-sid", 5);
    CConfig::GetInstance()->SetWebTokenValue(u"old-token");
    CConfig::GetInstance()->SetReportTicket(u"old-ticket", 5);
  }
  std::string LogText() const { return home.Read("log/web.txt"); }

  TempHome home;
  RecordingWindow window;
  RecordingDownloadTask task;
  // Must stay declared after window and task: members are built in declaration order, and this one
  // takes the window's handle and the task's address. The first two flags are clearAll and the
  // text library's language rule, as the cases of the first test name them.
  WebSignOn signOn{{true, false, 2047, window.hwnd, &task}};
  std::vector<WebSignOn::Outcome> outcomes;
  int activationChecks = 0;
};

// Checks one request per combination of interface language, environment, base address and
// settings: the plain text inside the parameter, the address around it, the transfer method and
// what had been cleared by the time the download started.
TEST_F(WebSignOnTest, TheRequestSendsTheEncipheredAccountParameter) {
  // The named key file holds the built-in key, so the broker's deciphering also works for the case
  // that signs on as "acct".
  home.Write("acct.pem", kBuiltInPublicKey);
  struct Case {
    const char* name;
    int language;          // the interface language
    bool demo;
    const char* base;
    const char* loginName;
    bool clearAll;
    bool textLibraryLang;  // the lang rule of the message centre, with the library's type 0
    const char* lang;
    const char* type;
    bool get;
    const char* stateAtStart;
  } cases[] = {
      {"simplified Chinese, demo, http", 0, true, "http://web.example/api", "", true, false, "zh_CN", "demo", true,
       "sid= time=0 token= ticket="},
      {"English, real, https", 2, false, "https://web.example/api", "acct", true, false, "zh_TW", "real", false,
       "sid= time=0 token= ticket="},
      {"traditional Chinese", 1, true, "http://web.example/api", "", true, false, "zh_TW", "demo", true,
       "sid= time=0 token= ticket="},
      {"message centre: English, library type 0", 2, true, "http://web.example/api", "", false, true, "zh_CN", "demo",
       true, "sid=old-sid time=5 token= ticket="},
  };
  for (const Case& c : cases) {
    if (GetCurrentLanguage() != c.language) { ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language)) << c.name; }
    // The cases without the library rule get type 2, which must not matter: simplified Chinese
    // still gives zh_CN there. In the last case the interface is English, which would give zh_TW,
    // but type 0 of the library decides and gives zh_CN.
    CTextRes::GetInstance()->SetLangType(c.textLibraryLang ? 0 : 2);
    SetLoginName(c.loginName);
    SetBases(c.base, kReportBase);
    Login(c.demo, u"80001", u"demo123");
    SetState();
    task.starts.clear();
    std::string stateAtStart;
    // Takes the state at the moment the download starts. Looking after the call could not tell
    // whether the old values were cleared before the request went out.
    task.onStart = [&](const RecordingDownloadTask::Start&) { stateAtStart = State(); };
    // A separate object is needed because the settings are fixed at construction and differ from
    // the fixture's in the last case.
    WebSignOn own({c.clearAll, c.textLibraryLang, 2047, window.hwnd, &task});
    EXPECT_EQ(own.RequestWebLogin(0), CString()) << c.name;

    ASSERT_EQ(task.starts.size(), 1u) << c.name;
    const RecordingDownloadTask::Start& s = task.starts[0];
    // With clearAll the sid and its time go as well; without it they stay as "old-sid" and 5,
    // while the token and the ticket are cleared in both cases.
    EXPECT_EQ(stateAtStart, c.stateAtStart) << c.name;
    EXPECT_EQ(Deciphered(s.url), Expected(c.lang, c.type)) << c.name;
    const std::string prefix = std::string(c.base) + "/loginApi?apiUser=" + c.loginName + "&param=";
    EXPECT_EQ(s.url.ToUtf8().substr(0, prefix.size()), prefix) << c.name;
    // A bare "+" in a query may be read as a blank, and "/" and "=" have a meaning of their own in
    // an address, so none of them may appear unescaped after the prefix.
    EXPECT_EQ(s.url.ToUtf8().find_first_of("+/=", prefix.size()), std::string::npos) << c.name;  // all escaped
    EXPECT_EQ(s.get, c.get) << c.name;
    // The http cases go out as GET with the post value left at -1; the https case is not a GET and
    // passes 0.
    EXPECT_EQ(s.post, c.get ? -1 : 0) << c.name;
    EXPECT_EQ(s.file, own.FirstReplyPath(0)) << c.name;
    EXPECT_EQ(s.window, window.hwnd) << c.name;
    EXPECT_EQ(s.tag, 0) << c.name;
  }
}

// Plays both replies of a successful sign-on. The second request carries the id of the first plus
// one, 0 and 1 or 300 and 301, which is how the window's message is matched to its step.
TEST_F(WebSignOnTest, TheFirstReplyStoresTheSignOnAndAsksForTheTicket) {
  const std::string reply =
      R"({"code":"success","data":{"token":"tk-1","sid":"ab-c.d","vrm2CustomerId":9000000001,"expireTime":1},"mobilePhone":""})";
  for (int id : {0, 300}) {
    const int next = id == 0 ? 1 : id + 1;
    task.starts.clear();
    outcomes.clear();
    activationChecks = 0;
    Logic::GetInstance()->SetCustomerIds(7, 8);
    signOn.RequestWebLogin(id);
    ASSERT_EQ(task.starts.size(), 1u);
    EXPECT_EQ(task.starts[0].tag, id);
    // The added line end shows that a reply closed by a newline is read like one without it.
    task.Complete(reply + "\n");

    ASSERT_EQ(outcomes.size(), 1u) << id;
    EXPECT_EQ(outcomes[0].result, WebSignOn::Result::kSecondSent) << id;
    // The time is the client's clock at the reply, not the expireTime of 1 that the reply carries.
    // The ticket stays empty until the second reply.
    EXPECT_EQ(State(), "sid=ab-c.d time=1717581600 token=tk-1 ticket=") << id;
    // The low 32 bits of 9000000001 in the demo slot; the real slot keeps its id.
    EXPECT_EQ(Logic::GetInstance()->GetLookupState().demoCustomerId, 410065409) << id;
    EXPECT_EQ(Logic::GetInstance()->GetLookupState().realCustomerId, 7) << id;
    EXPECT_EQ(activationChecks, 1) << id;
    EXPECT_FALSE(std::filesystem::exists(ResolvePath(signOn.FirstReplyPath(id)))) << id;  // read once

    ASSERT_EQ(task.starts.size(), 2u) << id;
    const RecordingDownloadTask::Start& second = task.starts[1];
    // The escaping goes further than addresses need: "-", "." and "_" become %2D, %2E and %5F. The
    // toURL is the report base with "/tradeRecord.do" behind it, escaped as a whole so that its
    // own "/" and ":" do not break the query.
    EXPECT_EQ(second.url.ToUtf8(),
              "http://web.example/api/sso/register?_sid=ab%2Dc%2Ed&loginname=9000000001&weblinkId=PLOQ%5FREPORT"
              "&fromURL=PLOQ&toURL=https%3A%2F%2Freport%2Eexample%2Fr%2FtradeRecord%2Edo")
        << id;
    EXPECT_TRUE(second.get) << id;
    EXPECT_EQ(second.tag, next) << id;
    EXPECT_EQ(second.file, signOn.SecondReplyPath(next)) << id;

    task.Complete(R"({"code":"success","data":"TICKET-1"})");
    ASSERT_EQ(outcomes.size(), 2u) << id;
    EXPECT_EQ(outcomes[1].result, WebSignOn::Result::kTicket) << id;
    EXPECT_EQ(outcomes[1].requestId, next) << id;
    EXPECT_EQ(outcomes[1].ticket, CString(u"TICKET-1")) << id;
    EXPECT_EQ(State(), "sid=ab-c.d time=1717581600 token=tk-1 ticket=TICKET-1") << id;
    // The ticket ends the exchange; no third download may follow.
    EXPECT_EQ(task.starts.size(), 2u) << id;
  }
}

// Runs through first replies that are refused, ignored or still accepted, and checks after each
// what is left in the state, in the demo slot and among the downloads.
TEST_F(WebSignOnTest, FirstRepliesThatEndTheSignOnOrChangeIt) {
  // The head is 28 bytes long, so fits is 2046 - 10 - 28 = 2008. The closing quote then has 28 +
  // 2008 + 10 = 2046 bytes before it and is byte 2047. One blank more moves it to 2048, and the
  // token no longer counts. Here sid and token stand outside a data object and are found all the
  // same.
  const std::string head = R"({"code":"success","sid":"s",)";
  const std::string tokenKey = R"("token":"t"})";
  // Blanks that put the token's closing quote (10 bytes into tokenKey) at byte 2047 of the line.
  const std::size_t fits = 2046 - 10 - head.size();
  struct Case {
    const char* name;
    std::string reply;
    WPARAM ok;
    LPARAM id;
    WebSignOn::Result result;
    const char* state;
    // The empty token case expects 5: the customer id is stored although the sign-on is then
    // refused. Replies that name no customer, or lack the success marker, leave the 8 in place.
    int demoSlot;
    const char* loginName;  // of the second address; "" for none sent
  } cases[] = {
      {"no success marker", R"({"code":"fail","data":{"token":"t","sid":"s","vrm2CustomerId":5}})", 1, 0,
       WebSignOn::Result::kRefused, "sid= time=0 token= ticket=", 8, ""},
      {"an empty token", R"({"code":"success","data":{"token":"","sid":"s","vrm2CustomerId":5}})", 1, 0,
       WebSignOn::Result::kRefused, "sid= time=0 token= ticket=", 5, ""},
      {"an empty sid", R"({"code":"success","data":{"token":"t","sid":""}})", 1, 200, WebSignOn::Result::kRefused,
       "sid= time=0 token= ticket=", 8, ""},
      {"no customer id", R"({"code":"success","data":{"token":"t","sid":"s"}})", 1, 0, WebSignOn::Result::kSecondSent,
       "sid=s time=1717581600 token=t ticket=", 8, "0"},
      {"the token's quote at byte 2047", head + std::string(fits, ' ') + tokenKey, 1, 0,
       WebSignOn::Result::kSecondSent, "sid=s time=1717581600 token=t ticket=", 8, "0"},
      {"the token's quote at byte 2048", head + std::string(fits + 1, ' ') + tokenKey, 1, 0, WebSignOn::Result::kRefused,
       "sid= time=0 token= ticket=", 8, ""},
      {"the reply on the second line", "\n" + head + tokenKey, 1, 0, WebSignOn::Result::kRefused,
       "sid= time=0 token= ticket=", 8, ""},
      {"a failed download", head + tokenKey, 0, 0, WebSignOn::Result::kIgnored, "sid= time=0 token= ticket=", 8, ""},
      {"an id of no sign-on", head + tokenKey, 1, 50, WebSignOn::Result::kIgnored, "sid= time=0 token= ticket=", 8,
       ""},
  };
  // The cases share one sign-on object. A state left by an accepted case is cleared when the next
  // request starts, which is why the refused cases expect empty values.
  for (const Case& c : cases) {
    task.starts.clear();
    outcomes.clear();
    Logic::GetInstance()->SetCustomerIds(7, 8);
    // Any id can start a download, even 50; it is the message coming back with that id that the
    // sign-on ignores.
    signOn.RequestWebLogin(int(c.id));
    ASSERT_EQ(task.starts.size(), 1u) << c.name;
    // Writes the file without announcing it, because the case chooses the success flag and the id
    // of the message itself.
    task.WriteReply(0, c.reply);
    // Sent rather than posted, so the window has handled it and the outcome is recorded when the
    // call returns.
    SendMessageW(window.hwnd, DownloadFinished, c.ok, c.id);
    ASSERT_EQ(outcomes.size(), 1u) << c.name;
    EXPECT_EQ(outcomes[0].result, c.result) << c.name;
    EXPECT_EQ(State(), c.state) << c.name;
    EXPECT_EQ(Logic::GetInstance()->GetLookupState().demoCustomerId, c.demoSlot) << c.name;
    if (*c.loginName) {
      ASSERT_EQ(task.starts.size(), 2u) << c.name;
      EXPECT_NE(task.starts[1].url.ToUtf8().find(std::string("&loginname=") + c.loginName + "&"), std::string::npos)
          << c.name;
    } else {
      EXPECT_EQ(task.starts.size(), 1u) << c.name;
    }
  }
}

// Takes the first step with a plain good reply and varies only the second. A ticket counts when
// the success marker is there and "data" holds a closed, non-empty text.
TEST_F(WebSignOnTest, SecondRepliesGiveTheTicketOrNothing) {
  // These 26 bytes leave fits = 1022 - 26 = 996 ticket characters, so 1022 bytes come before the
  // closing quote and it is byte 1023. With 997 characters it falls on 1024 and the reply is
  // refused rather than cut short.
  const std::string head = R"({"code":"success","data":")";
  // Ticket characters that put the closing quote at byte 1023 of the line.
  const std::size_t fits = 1022 - head.size();
  struct Case {
    const char* name;
    std::string reply;
    WebSignOn::Result result;
    std::string ticket;
  } cases[] = {
      {"a ticket", head + "TK\"}", WebSignOn::Result::kTicket, "TK"},
      {"no data", R"({"code":"success","ticket":"TK"})", WebSignOn::Result::kRefused, ""},
      {"an empty ticket", head + "\"}", WebSignOn::Result::kRefused, ""},
      {"no success marker", R"({"code":"fail","data":"TK"})", WebSignOn::Result::kRefused, ""},
      {"the quote at byte 1023", head + std::string(fits, 'x') + "\"}", WebSignOn::Result::kTicket,
       std::string(fits, 'x')},
      {"the quote at byte 1024", head + std::string(fits + 1, 'x') + "\"}", WebSignOn::Result::kRefused, ""},
  };
  for (const Case& c : cases) {
    task.starts.clear();
    outcomes.clear();
    signOn.RequestWebLogin(100);
    task.Complete(R"({"code":"success","data":{"token":"t","sid":"s"}})");
    ASSERT_EQ(task.starts.size(), 2u) << c.name;
    task.Complete(c.reply);
    ASSERT_EQ(outcomes.size(), 2u) << c.name;
    EXPECT_EQ(outcomes[1].result, c.result) << c.name;
    EXPECT_EQ(outcomes[1].requestId, 101) << c.name;
    EXPECT_EQ(outcomes[1].ticket.ToUtf8(), c.ticket) << c.name;
    // A refused reply leaves the ticket empty, also when the case before it had stored one, since
    // the new sign-on cleared that first.
    EXPECT_EQ(CConfig::GetInstance()->GetReportTicket(nullptr).ToUtf8(), c.ticket) << c.name;
    // The reply file is removed after refused replies too, so no ticket text stays on disk.
    EXPECT_FALSE(std::filesystem::exists(ResolvePath(signOn.SecondReplyPath(101)))) << c.name;
  }
}

// The state is emptied although no download starts, so clearing comes before the enciphering. Old
// credentials are therefore gone even when the new sign-on gets nowhere.
TEST_F(WebSignOnTest, AParameterThatCannotBeEncipheredSendsNothing) {
  // A key file that opens but holds no key: no piece can be enciphered.
  home.Write("broken.pem", "not a key");
  SetLoginName("broken");
  SetState();
  EXPECT_EQ(signOn.RequestWebLogin(0), CString());
  EXPECT_TRUE(task.starts.empty());
  EXPECT_EQ(State(), "sid= time=0 token= ticket=");
  // The empty return value and the missing download do not tell the reason; the log is where it
  // shows. SetUp has opened the log file and set its level.
  const std::string log = LogText();
  EXPECT_NE(log.find("could not be enciphered"), std::string::npos) << log;
}

// Guards against reply files shared between windows. With a common name, the reply written last
// would be read by both, and one window would go on with the other's sid.
TEST_F(WebSignOnTest, TwoWindowsSigningOnAtOnceReadTheirOwnReplies) {
  RecordingWindow otherWindow;
  RecordingDownloadTask otherTask;
  WebSignOn other({true, false, 2047, otherWindow.hwnd, &otherTask});
  std::vector<WebSignOn::Outcome> otherOutcomes;
  otherWindow.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == DownloadFinished) otherOutcomes.push_back(other.OnDownloadFinished(wParam, lParam));
    return 0;
  };
  signOn.RequestWebLogin(0);
  other.RequestWebLogin(100);
  // Both replies are written before either window hears of its own.
  task.WriteReply(0, R"({"code":"success","data":{"token":"tA","sid":"sA"}})");
  otherTask.WriteReply(0, R"({"code":"success","data":{"token":"tB","sid":"sB"}})");
  // Delivered in the opposite order to the requests, so the result cannot depend on the first
  // window being served first.
  otherTask.Deliver(0);
  task.Deliver(0);
  ASSERT_EQ(task.starts.size(), 2u);
  ASSERT_EQ(otherTask.starts.size(), 2u);
  EXPECT_NE(task.starts[1].url.Find(u"_sid=sA&"), -1);
  EXPECT_NE(otherTask.starts[1].url.Find(u"_sid=sB&"), -1);
  // The second replies need files of their own as well; the ids 1 and 101 differ by window.
  EXPECT_NE(task.starts[1].file, otherTask.starts[1].file);
  task.WriteReply(1, R"({"code":"success","data":"TA"})");
  otherTask.WriteReply(1, R"({"code":"success","data":"TB"})");
  // The order is turned round against the first replies. The shared configuration therefore ends
  // with the first window's sid and token but the other window's ticket, while the outcomes above
  // stay separate.
  task.Deliver(1);
  otherTask.Deliver(1);

  ASSERT_EQ(outcomes.size(), 2u);
  ASSERT_EQ(otherOutcomes.size(), 2u);
  EXPECT_EQ(outcomes[1].result, WebSignOn::Result::kTicket);
  EXPECT_EQ(outcomes[1].requestId, 1);
  EXPECT_EQ(outcomes[1].ticket, CString(u"TA"));
  EXPECT_EQ(otherOutcomes[1].result, WebSignOn::Result::kTicket);
  EXPECT_EQ(otherOutcomes[1].requestId, 101);
  EXPECT_EQ(otherOutcomes[1].ticket, CString(u"TB"));
  // The state holds the last of each exchange.
  EXPECT_EQ(State(), "sid=sA time=1717581600 token=tA ticket=TB");
}

// The whole road on loopback: the real download task against the demo broker in process.
TEST_F(WebSignOnTest, SignsOnAgainstTheDemoBroker) {
  // The broker runs on the same fixed time as the client, so the time stamp in the parameter is
  // current to it.
  demo::ManualClock clock{kNow};
  demo::DemoServer server{{}, clock};
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  std::string error;
  // Points the client's configuration in this home to the ports the server was given, so it must
  // come after Start and before the logins below, which read the bases.
  ASSERT_TRUE(demo::WriteClientHome(home.Path(), {server.TradePort(), server.MessagePort(), server.MarketPort(),
                                                  server.HttpPort()}, &error))
      << error;
  const std::string base = demo::HttpBase(server.HttpPort());
  CHttpDownloadTask realTask;
  WebSignOn broker({true, false, 2047, window.hwnd, &realTask});
  broker.startActivationCheck = [this] { ++activationChecks; };
  // Replaces the fixture's handler: the messages must go to the object that made the requests, not
  // to the fixture's own sign-on.
  window.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == DownloadFinished) outcomes.push_back(broker.OnDownloadFinished(wParam, lParam));
    return 0;
  };
  struct Case {
    const char* name;
    bool demo;
    const char16_t* account;
    const char16_t* password;
    WebSignOn::Result last;
    const char* loginName;
    int activationChecks;
  } cases[] = {
      {"a demo account no customer lists", true, u"80001", u"demo123", WebSignOn::Result::kTicket, "0", 0},
      {"a customer's real account", false, u"61000001", u"demo123", WebSignOn::Result::kTicket, "1001", 1},
      {"a wrong trade password", true, u"80001", u"wrong", WebSignOn::Result::kRefused, "", 0},
  };
  for (const Case& c : cases) {
    outcomes.clear();
    activationChecks = 0;
    Logic::GetInstance()->SetCustomerIds(7, 8);
    Login(c.demo, c.account, c.password);
    // The count runs on across the cases, so the refused case compares against its value before
    // the request instead of against zero.
    const int registers = server.WebSignOn().Last().registers;
    broker.RequestWebLogin(0);
    // Stops at the first outcome that ends the sign-on. The kSecondSent in between only says that
    // the ticket request is on its way, so stopping there would be too early.
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty() && outcomes.back().result != WebSignOn::Result::kSecondSent; }))
        << c.name;
    vthread::WaitForWorkers(20000);

    const CString account(c.account), password(c.password);
    // This holds for the wrong password too: the broker deciphers the parameter and then refuses
    // the account.
    EXPECT_EQ(server.WebSignOn().Last().text,
              Expected("zh_CN", c.demo ? "demo" : "real", account.ToUtf8().c_str(), password.ToUtf8().c_str()))
        << c.name;
    EXPECT_EQ(outcomes.back().result, c.last) << c.name;
    EXPECT_EQ(activationChecks, c.activationChecks) << c.name;
    if (c.last == WebSignOn::Result::kTicket) {
      ASSERT_EQ(outcomes.size(), 2u) << c.name;
      EXPECT_EQ(outcomes[1].requestId, 1) << c.name;
      EXPECT_EQ(CConfig::GetInstance()->GetReportTicket(nullptr), outcomes[1].ticket) << c.name;
      EXPECT_FALSE(outcomes[1].ticket.IsEmpty()) << c.name;
      const std::string query = server.WebSignOn().Last().registerQuery;
      // An account without a customer id registers as "0". The real account's 1001 comes from the
      // broker's first reply, which also starts the activation check.
      EXPECT_NE(query.find(std::string("&loginname=") + c.loginName + "&"), std::string::npos) << query;
      EXPECT_NE(query.find("toURL=" + UrlEncodeUtf8(CString::FromUtf8(base + "/tradeRecord.do"))), std::string::npos)
          << query;
      CString sid;
      std::int64_t time = 0;
      CConfig::GetInstance()->GetWebToken(sid, time);
      // The sid differs from run to run as far as the test knows, so it is read back from the
      // configuration and looked for in the broker's query.
      EXPECT_NE(query.find("_sid=" + sid.ToUtf8() + "&"), std::string::npos) << query;
      EXPECT_EQ(time, kNow) << c.name;
    } else {
      // A refused first reply must not lead to a register call.
      EXPECT_EQ(server.WebSignOn().Last().registers, registers) << c.name;
      EXPECT_EQ(State(), "sid= time=0 token= ticket=") << c.name;
    }
    // The slot held 7 before, so 1001 shows that a real login fills the real slot, the counterpart
    // of the demo slot checked earlier.
    if (c.activationChecks) { EXPECT_EQ(Logic::GetInstance()->GetLookupState().realCustomerId, 1001) << c.name; }
  }
  server.Stop();
}

}  // namespace
