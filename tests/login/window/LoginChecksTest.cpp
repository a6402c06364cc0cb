// The login window's checks besides the form: version numbers, the update offer and the updater's
// command line, the start-up report and the account service's server lists.
#include <filesystem>
#include <map>

#include "LoginWindowKit.h"
#include "login/window/LoginChecks.h"
#include "login/window/LoginSeams.h"
#include "fakes/NullLoginSeams.h"
#include "platform/win/Files.h"
#include "platform/win/Process.h"
#include "support/HttpTestServer.h"
#include "support/MessageLoop.h"
#include "support/RawTcp.h"
#include "support/Waiter.h"

namespace {

DWORD V(int a, int b, int c) { return ((DWORD(a) & 0xFFFF) << 16 | (DWORD(b) & 0xFFFF)) * 100 + DWORD(c); }

// What the login asks of the frame and the trading side here.
struct RecordingLoginSide : NullLoginFrame, NullLoginTrading {
  std::vector<std::string> calls;
  void StartLoginSpeedTest(int mode) override { calls.push_back("StartLoginSpeedTest(" + std::to_string(mode) + ")"); }
  void ResetAfterListRefusal() override { calls.push_back("ResetAfterListRefusal"); }
};

// A reply buffer as the sender makes it: new[], NUL-terminated.
char* Buffer(const std::string& text) {
  char* b = new char[text.size() + 1];
  std::memcpy(b, text.c_str(), text.size() + 1);
  return b;
}

std::string Reply(const char* code, const std::vector<std::pair<const char*, const char*>>& servers) {
  std::string xml = std::string("<Result Code=\"") + code + "\">";
  int port = 7000;
  for (const auto& [ip, type] : servers) xml += std::string("<Server Ip=\"") + ip + "\" Port=\"" + std::to_string(++port) + "\" Type=\"" + type + "\"/>";
  return xml + "</Result>";
}

TEST(VersionNumbers, DottedTextsBecomeOneComparableNumber) {
  struct Case {
    const char16_t* text;
    DWORD number;
  } cases[] = {
      {u"2.3.5", V(2, 3, 5)},         {u"2.3.6", V(2, 3, 6)},       {u"2.4.0", V(2, 4, 0)},
      {u"3", 0},                      {u"2.3", V(2, 3, 0)},         {u"", 0},
      {u"65537.2.1", V(1, 2, 1)},  // components are masked to 16 bits
      {u"65535.65535.99", DWORD(0xFFFFFFFFu * 100u + 99u)},  // unsigned 32-bit arithmetic
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVersionNumber(c.text), c.number) << CString(c.text).ToUtf8();
  EXPECT_GT(ParseVersionNumber(u"2.3.6"), ParseVersionNumber(u"2.3.5"));
  EXPECT_GT(ParseVersionNumber(u"2.4.0"), ParseVersionNumber(u"2.3.6"));
}

TEST(UpdateOffer, OnlyPlainVersionsAndWebAddressesReachTheUpdater) {
  struct Case {
    const char16_t* version;
    const char16_t* url;
    bool ok;
  } cases[] = {
      {u"2.4.0", u"http://127.0.0.1/u.zip", true},  {u"2.4.0", u"HTTPS://h/u.zip", true},
      {u"2.4.0 -x", u"http://h/u.zip", false},       {u"2.4", u"http://h/u.zip", true},
      {u"", u"http://h/u.zip", false},               {u"v2.4.0", u"http://h/u.zip", false},
      {u"2.4.0", u"ftp://h/u.zip", false},           {u"2.4.0", u"http://h/u.zip -restart_exe:x", false},
      {u"2.4.0", u"http://h/u\tzip", false},         {u"2.4.0", u"file:///etc/passwd", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAcceptableUpdateOffer(c.version, c.url), c.ok) << CString(c.version).ToUtf8() << " " << CString(c.url).ToUtf8();

  const CString line = UpdaterCommandLine(1, u"2.4.0", u"http://127.0.0.1/u.zip", u"vrm2", u"updateInfo.html");
  EXPECT_EQ(line, CString(u"-first -lang:1 -version:2.4.0 -url:http://127.0.0.1/u.zip -restart_exe:vrm2 -comment:updateInfo.html"));
  EXPECT_EQ(UpdaterArguments(line), (std::vector<std::string>{"-first", "-lang:1", "-version:2.4.0",
                                                              "-url:http://127.0.0.1/u.zip", "-restart_exe:vrm2",
                                                              "-comment:updateInfo.html"}));
}

TEST(StartupStats, TheBodyIsFormattedMemberByMember) {
  EXPECT_EQ(BuildStartupStatsBody("id", 2, 10, 5, "http://x/reg?utm_source=a&utm_medium=b"),
            "{\"package_name\":\"id\",\"version\":\"2105\",\"source\" : \"a\",\"deviceType\" : \"Ploq\",\"media\" : "
            "\"b\",\"brand_series\" : \"\",\"brand_word\" : \"\",\"key_word\" : \"\"}");
  // Values are JSON-escaped; a link without "?" is its own query; the first of a name counts.
  EXPECT_EQ(BuildStartupStatsBody("id", 1, 0, 0, "utm_source=a\"b&utm_term=c\\d&utm_source=z&utm_content=e"),
            "{\"package_name\":\"id\",\"version\":\"100\",\"source\" : \"a\\\"b\",\"deviceType\" : \"Ploq\",\"media\" : "
            "\"\",\"brand_series\" : \"\",\"brand_word\" : \"e\",\"key_word\" : \"c\\\\d\"}");
}

class LoginChecksTest : public LoginWindowTest {
 protected:
  void SetUp() override {
    LoginWindowTest::SetUp();
    SetLoginFrame(&side);
    SetLoginTrading(&side);
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  }
  void TearDown() override {
    SetProcessStartService(nullptr);
    SetProcessExitService(nullptr);
    SetLoginFrame(nullptr);
    SetLoginTrading(nullptr);
    LoginWindowTest::TearDown();
  }
  RecordingLoginSide side;
};

TEST_F(LoginChecksTest, ServerListReplies) {
  // The test clock: the time written must not cross a second before it is compared.
  vclock::SetTestClock(1709600822045LL);
  const std::string file = "config/80001/zksvr.ini";
  struct Case {
    std::string reply;
    int kind;
    int code;
  } cases[] = {
      {Reply("AMS_OK", {{"10.0.0.1", "ZKGAMESVR"}, {"10.0.0.9", "MARKET"}, {"10.0.0.2", "ZKGAMESVR"}}), 1, 0},
      {Reply("AMS_OK", {{"10.0.0.1", "ZKGAMESVR"}}), 1, 4},
      {Reply("AMS_OK", {{"10.0.0.9", "MARKET"}}), 1, 3},
      {Reply("AMS_NOT_FOUND_USER", {}), 1, 1},
      {Reply("AMS_DENIED", {}), 1, 2},
      {"<Result Code=\"AMS_OK\"><Server", 1, 3},
      {"<Other/>", 1, 3},
      {"", 1, 3},
      {Reply("AMS_OK", {{"10.0.0.5", "ZKGAMESVR"}, {"10.0.0.6", "X"}}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const std::string before = home.Exists(file) ? home.Read(file) : std::string();
    EXPECT_EQ(ParseServerListReply(c.reply, c.kind), c.code);
    if (c.code != 0 || c.kind == 0) { EXPECT_EQ(home.Exists(file) ? home.Read(file) : std::string(), before); }
  }
  // The first row wrote the file: two trade servers in reply order and the time of writing.
  const CString ini = CString::FromUtf8(home.Path(file));
  EXPECT_EQ(GetPrivateProfileIntW(u"ZKGAMESVR", u"count", 0, ini), 2u);
  EXPECT_EQ(GetProfileStringValue(u"ZKGAMESVR", u"host1", u"", ini), CString(u"10.0.0.1"));
  EXPECT_EQ(GetPrivateProfileIntW(u"ZKGAMESVR", u"port1", 0, ini), 7001u);
  EXPECT_EQ(GetProfileStringValue(u"ZKGAMESVR", u"host2", u"", ini), CString(u"10.0.0.2"));
  EXPECT_EQ(GetPrivateProfileIntW(u"ZKGAMESVR", u"port2", 0, ini), 7003u);
  EXPECT_EQ(GetProfileStringValue(u"LastDownTime", u"Time", u"", ini), CString::FromUtf8(std::to_string(vclock::NowUtcMs() / 1000)));
  EXPECT_TRUE(home.Exists("config/80001/real"));
  EXPECT_TRUE(home.Exists("config/80001/demo"));

  // An account that cannot name a folder gets nothing written.
  CConfig::GetInstance()->SetLoginAccount(u"../x", u"", 0);
  EXPECT_EQ(ParseServerListReply(cases[0].reply, 1), 3);
  EXPECT_FALSE(home.Exists("config/x"));
  vclock::UseRealClock();
}

TEST_F(LoginChecksTest, TheServerListMessagesStartTheNextStep) {
  TestLoginDlg& dlg = Open();
  int* flags = CConfig::GetInstance()->Parked().loginFlags;
  const std::string good = Reply("AMS_OK", {{"10.0.0.1", "ZKGAMESVR"}, {"10.0.0.9", "MARKET"}});
  const std::string bad = Reply("AMS_DENIED", {});
  const auto send = [&](UINT msg, const std::string& text) {
    return dlg.SendMessage(msg, WPARAM(Buffer(text)), LPARAM(text.size() + 1));
  };

  // 0xBD0: a good list sets both backup flags and tests the trade servers of mode 1.
  EXPECT_EQ(send(CDlgLogin::kMsgBackupServers, good), 1);
  EXPECT_EQ(flags[CConfig::kLoginFlagUseEnvironmentList], 1);
  EXPECT_EQ(flags[CConfig::kLoginFlagLoginCentre], 1);
  EXPECT_EQ(send(CDlgLogin::kMsgBackupServers, bad), 0);
  EXPECT_EQ(flags[CConfig::kLoginFlagUseEnvironmentList], 0);
  char untouched[] = "<Result Code=\"AMS_OK\"/>";  // lParam 0: the buffer is not the window's
  EXPECT_EQ(dlg.SendMessage(CDlgLogin::kMsgBackupServers, WPARAM(untouched), 0), 0);
  EXPECT_EQ(side.calls, (std::vector<std::string>{"StartLoginSpeedTest(1)", "ResetAfterListRefusal", "ResetAfterListRefusal"}));
  side.calls.clear();

  // 0xBD1: a good list goes on with the market list (0x465, 2); a bad one or none is state 6.
  send(CDlgLogin::kMsgBackupMarketServers, good);
  MSG msg{};
  EXPECT_TRUE(PeekMessageW(&msg, dlg.m_hWnd, 0x465, 0x465, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  send(CDlgLogin::kMsgBackupMarketServers, bad);
  dlg.SendMessage(CDlgLogin::kMsgBackupMarketServers, WPARAM(untouched), 0);
  EXPECT_EQ(dlg.typeStates, (std::vector<int>{6, 6}));

  // 0xBD2: the flag follows the parse, or the file of an earlier login when there is no text.
  struct Case {
    std::string text;  // "" sends lParam 0
    bool fileBefore;
    int flag;
  } cases[] = {{good, false, 1}, {bad, true, 0}, {"", true, 1}, {"", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + (c.fileBefore ? " with file" : ""));
    std::filesystem::remove_all(home.Path("config/80001"));
    if (c.fileBefore) home.Write("config/80001/zksvr.ini", "[ZKGAMESVR]\ncount=1\n");
    if (c.text.empty()) dlg.SendMessage(CDlgLogin::kMsgAccountServers, WPARAM(untouched), 0);
    else send(CDlgLogin::kMsgAccountServers, c.text);
    EXPECT_EQ(flags[CConfig::kLoginFlagAccountList], c.flag);
  }
  EXPECT_EQ(side.calls, std::vector<std::string>(4, "StartLoginSpeedTest(0)"));
  EXPECT_NE(LogText().find("Login With backini!"), std::string::npos);
  EXPECT_NE(LogText().find("Marekt Server Login With backini!"), std::string::npos);
}

TEST_F(LoginChecksTest, TheUpdateOffer) {
  home.Write("config/zksvr.ini", "[Version]\nMajor=2\nMinor=3\nThirdVer=5\n");
  CConfig::GetInstance()->LoadTradeServers();
  ASSERT_EQ(DWORD(CConfig::GetInstance()->GetVersionNumber()), V(2, 3, 5));
  home.Write("Update", "");  // the updater, found without regard to case
  std::vector<std::vector<std::string>> starts;
  std::vector<std::string> startedPrograms;
  int startResult = 4242;
  SetProcessStartService([&](const std::string& program, const std::vector<std::string>& args) {
    startedPrograms.push_back(program);
    starts.push_back(args);
    return startResult;
  });
  std::vector<int> exits;
  SetProcessExitService([&](int code) { exits.push_back(code); });
  TestLoginDlg& dlg = Open();

  struct Case {
    const char* version;
    const char* force;
    int answer;      // the box's answer
    const char16_t* box;  // the box shown, null: none
    bool started;
  } cases[] = {
      {"2.3.5", "0", IDOK, nullptr, false},
      {"2.3.6", "0", IDOK, u"发现新版本，是否现在升级？", true},
      {"2.3.6", "0", IDCANCEL, u"发现新版本，是否现在升级？", false},
      {"2.4.0", "2", IDCANCEL, u"发现新版本，必须升级后才能继续使用。", true},
      {"3", "0", IDOK, nullptr, false},
      {"2.4.0 -x", "0", IDOK, nullptr, false},
  };
  const std::string exe = GetExecutablePath().ToUtf8().substr(GetExecutablePath().ToUtf8().rfind('/') + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    boxes.clear(), starts.clear(), exits.clear();
    boxAnswer = c.answer;
    home.Write("config/MsgVersion.txt", std::string("{\"code\":\"success\",\"data\":{\"version\":\"") + c.version +
                                            "\",\"url\":\"http://127.0.0.1/u.zip\",\"isForce\":\"" + c.force +
                                            "\",\"comment\":\"new\"}}");
    dlg.SendMessage(CDlgLogin::kMsgUpdateOffer, 1, 102);
    EXPECT_EQ(CConfig::GetInstance()->GetAppVerCode(), CString::FromUtf8(c.version));
    EXPECT_EQ(boxes, c.box ? std::vector<CString>{c.box} : std::vector<CString>{});
    EXPECT_EQ(!starts.empty(), c.started);
    EXPECT_EQ(exits, c.started ? std::vector<int>{0} : std::vector<int>{});
    if (!c.started) continue;
    EXPECT_EQ(startedPrograms.back(), home.Path("Update"));
    EXPECT_EQ(starts.back(), (std::vector<std::string>{"-first", "-lang:0", std::string("-version:") + c.version,
                                                       "-url:http://127.0.0.1/u.zip", "-restart_exe:" + exe,
                                                       "-comment:updateInfo.html"}));
  }
  // lParam 0 does nothing; the reply file of another download is not read.
  home.Write("config/MsgVersion.txt", "{\"code\":\"success\",\"data\":{\"version\":\"9.0.0\",\"url\":\"http://h/u\"}}");
  boxes.clear();
  dlg.SendMessage(CDlgLogin::kMsgUpdateOffer, 1, 0);
  dlg.SendMessage(CDlgLogin::kMsgUpdateOffer, 1, 101);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(home.Exists("config/MsgVersion.txt"));

  // An updater that cannot start leaves the terminal running with a message.
  startResult = -1;
  boxAnswer = IDOK;
  exits.clear();
  dlg.SendMessage(CDlgLogin::kMsgUpdateOffer, 1, 102);
  EXPECT_TRUE(exits.empty());
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], CString(u"无法启动升级程序，请稍后重试或重新安装。"));
  EXPECT_NE(LogText().find("-first -lang:0 -version:9.0.0 -url:http://h/u"), std::string::npos);
}

TEST_F(LoginChecksTest, TheStartupReportGoesOutOnceOnAWorker) {
  // The reply waits until the test has seen the report's worker counted: a worker the count
  // misses outlives every wait for the workers, and one still inside libcurl when the program
  // exits crashes in the crypto library's exit handlers.
  Waiter gate;
  bool released = false;
  HttpTestServer server([&](const HttpTestServer::Request&, int) {
    gate.WaitUntil([&] { return released; });
    return HttpTestServer::Reply(200, "{}");
  });
  const std::string base = server.Url("");
  struct Case {
    std::string url;  // [log] Url
    bool reaches;
  } cases[] = {{base, true}, {"http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    WritePrivateProfileStringW(u"log", u"Url", CString::FromUtf8(c.url), CString::FromUtf8(home.Path("config/zkclt.ini")));
    home.Write("config/zksvr.ini", "[Version]\nMajor=2\nMinor=10\nThirdVer=5\n");
    WritePrivateProfileStringW(u"URL", u"RegReal", u"http://x/reg?utm_source=a&utm_medium=b",
                               CString::FromUtf8(home.Path("config/zksvrreal.ini")));
    vclock::SetTestClock(1709600822045LL);
    TestLoginDlg& window = Open();
    // Timer 1000 ticks 10 ms after the window opened and is killed at that tick.
    vclock::Advance(10);
    PumpMessages();
    EXPECT_EQ(::KillTimer(window.m_hWnd, CDlgLogin::kTimerStartStats), FALSE);
    vclock::UseRealClock();
    if (c.reaches) {
      ASSERT_TRUE(server.WaitForRequests(1));
      const HttpTestServer::Request r = server.Requests()[0];
      EXPECT_EQ(r.Method(), "POST");
      EXPECT_EQ(r.Target(), "/public/app/startLog");
      EXPECT_EQ(r.Header("Content-Type"), "application/json");
      EXPECT_EQ(r.body, BuildStartupStatsBody(kStatsPackageName, 2, 10, 5, "http://x/reg?utm_source=a&utm_medium=b"));
      EXPECT_GE(vthread::RunningWorkers(), 1);
      gate.Update([&] { released = true; });
      EXPECT_TRUE(PumpUntil([] { return vthread::RunningWorkers() == 0; }));
    } else {
      // A refused connection is only logged (libcurl's code 7).
      EXPECT_TRUE(PumpUntil([&] { return LogText().find("CBehaviorStats curl error(7)") != std::string::npos; }));
    }
    dlg.reset();
  }
  EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
