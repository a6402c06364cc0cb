// The frame's speed test: starting it, the market-server list it builds from the results, the
// retry, the trading-server choice of a backup or per-account login, and the dialog's command.
#include <algorithm>

#include "FrameTestKit.h"
#include "core/Config.h"
#include "core/Log.h"
#include "fakes/FakeKDataLibrary.h"
#include "login/dialogs/DlgTestServerSpeed.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"

namespace {

// Runs the real main frame against a recording speed-test interface and checks which calls, list
// entries, flags and timers follow. A test puts the answers for a kind into frec.results, Arrive
// posts the notice, and the frame fetches them with ServerTest(0, kind), where kind 1 stands for
// the market servers and 0 for the trading servers. What the frame asks of the interface, the
// login window and the trading side lands in frec.calls in order. Take empties that record, so a
// test calls it just before the step it wants to check. Timers run on the virtual clock that the
// tests advance.
ServerTestResult Result(const char* address, WORD port, int sourceState, int delay = 20) {
  ServerTestResult r;
  r.address = CString::FromUtf8(address);
  r.port = port;
  r.sourceState = sourceState;
  r.delay = delay;
  r.sent = 3;
  r.lost = sourceState == 1 ? 0 : 3;
  return r;
}

// Tuples compare with ==, and the vector keeps the order, so servers in the wrong order fail just
// as a wrong address does.
std::vector<std::tuple<int, CString, int>> Entries(const std::vector<DataSourceEntry>& list) {
  std::vector<std::tuple<int, CString, int>> out;
  for (const DataSourceEntry& e : list) out.emplace_back(e.type, e.address, e.port);
  return out;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

class FrameSpeedTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The true installs ProgressLogin, which notes OnTypeStates and 0x465 and swallows the latter,
    // so no market connection starts behind the test.
    frame = Start(nullptr, true);
    // A fatal failure here makes the test framework skip the test body, which is why the tests use
    // frame without a null check.
    ASSERT_NE(frame, nullptr);
    // The log level is a global, so TearDown sets it to 1 again before the next test.
    g_nLogLevel = 3;
    PumpMessages();
    // Drops what the start itself recorded, such as "ping: Init".
    Take();
  }
  void TearDown() override {
    g_nLogLevel = 1;
    FrameTest::TearDown();
  }
  // The results arrive as the speed test's notice.
  void Arrive(int kind) {
    // The kind travels in lParam. The message is posted, so nothing happens until the pump below
    // delivers it.
    frame->PostMessage(0x464, 0, kind);
    PumpMessages();
  }
  // Counts the ticks of one timer that reach the frame. The queue is pumped after each virtual
  // second, so a 20 s timer needs at least 21 steps to show up with certainty; callers only ask
  // whether the count is zero.
  int TimerTicks(WPARAM id, int seconds) {
    frec.frameMessages.clear();
    for (int i = 0; i < seconds; ++i) {
      vclock::Advance(1000);
      PumpMessages();
    }
    return int(std::count(frec.frameMessages.begin(), frec.frameMessages.end(), std::pair<UINT, WPARAM>{WM_TIMER, id}));
  }

  TestFrame* frame = nullptr;
};

// StartSpeedTest(2) turns demo flag 3 into 1, stores the mode and starts kind 1.
// StartLoginSpeedTest(5) starts kind 0 and leaves both the demo flag and the stored mode alone.
TEST_F(FrameSpeedTest, StartingTheTests) {
  CConfig* config = CConfig::GetInstance();
  config->SetLoginAccount(u"80001", u"", 0);
  struct Case {
    const char* name;
    int demo;
    int perAccount;
    bool login;
    std::vector<std::string> calls;
    int demoAfter;
    int modeAfter;
  } cases[] = {
      {"demo flag 3", 3, 0, false,
       {"ping: StopTest", "ping: SetTestMode(2)", "ping: SetDemo(1)", "ping: SetDemo(1)", "ping: SetAccountName()",
        "ping: ServerTest(1, 1)"},
       1, 2},
      {"real, the account's own list", 0, 1, false,
       {"ping: StopTest", "ping: SetTestMode(2)", "ping: SetDemo(0)", "ping: SetDemo(0)", "ping: SetAccountName(80001)",
        "ping: ServerTest(1, 1)"},
       0, 2},
      {"the trading servers of a login", 3, 1, true,
       {"ping: StopTest", "ping: SetTestMode(5)", "ping: SetOption(1)", "ping: SetAccountName(80001)",
        "ping: ServerTest(1, 0)"},
       3, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config->SetDemo(c.demo);
    config->Parked().loginFlags[CConfig::kLoginFlagAccountList] = c.perAccount;
    // These leftovers differ from the expected results, so a missed reset shows. The 7 must become
    // 2 after a market start but stay 7 after a login start.
    frame->m_nSpeedMode = 7;
    frame->m_dataSources = {{1, u"x", 1}};
    frame->m_nSpeedReplies = 4;
    Take();
    if (c.login) frame->StartLoginSpeedTest(5);
    else frame->StartSpeedTest(2);
    // The whole sequence is compared, so the order counts too: the running test is stopped before
    // the new mode and account are set.
    EXPECT_EQ(Take(), c.calls);
    EXPECT_EQ(config->GetDemoFlag(), c.demoAfter);
    EXPECT_EQ(frame->m_nSpeedMode, c.modeAfter);
    EXPECT_TRUE(frame->m_dataSources.empty());
    EXPECT_EQ(frame->m_nSpeedReplies, 0);
  }
}

// Unreachable servers (sourceState 0) are logged and dropped, unless that would leave no server.
// With states 0, 0, 1 only the third is kept and two error lines appear; with 0, 0, 0 all three
// stay and three lines appear. What follows then depends on whether this is a first test or a
// retry.
TEST_F(FrameSpeedTest, MarketResultsBecomeTheServerList) {
  FakeKDataLibrary::ResetBoth();
  CDataInterface::GetInstance()->BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::QuoteEntry, {});
  struct Case {
    const char* name;
    std::vector<ServerTestResult> results;
    int retry;
    const char* address1;  // the current type-1 server address
    bool sourceConnected;
    std::vector<std::tuple<int, CString, int>> list;
    std::vector<std::string> calls;  // the login window's
    int errLines;
    bool reconnected;
    bool retryTimer;
    bool flushTimerKilled;
  } cases[] = {
      {"only the last reachable",
       {Result("10.0.0.1", 1, 0), Result("10.0.0.2", 2, 0), Result("10.0.0.3", 3, 1)}, 0, "", false,
       {{1, u"10.0.0.3", 3}}, {"login: 0x465(2, 0)"}, 2, false, false, false},
      {"none reachable keeps all",
       {Result("10.0.0.1", 1, 0), Result("10.0.0.2", 2, 0), Result("10.0.0.3", 3, 0)}, 0, "", false,
       {{1, u"10.0.0.1", 1}, {1, u"10.0.0.2", 2}, {1, u"10.0.0.3", 3}}, {"login: 0x465(2, 0)"}, 3, false, false,
       false},
      {"a first test posts whatever the state", {Result("10.0.0.3", 3, 1)}, 0, "", true, {{1, u"10.0.0.3", 3}},
       {"login: 0x465(2, 0)"}, 0, false, false, false},
      {"empty while retrying waits 20 s", {}, 1, "10.0.0.9", false, {}, {}, 0, false, true, false},
      {"empty on a first test", {}, 0, "", false, {}, {"login: OnTypeStates(6)"}, 0, false, false, true},
      {"a retry without a current server", {Result("10.0.0.3", 3, 1)}, 1, "", false, {{1, u"10.0.0.3", 3}}, {}, 0,
       false, false, false},
      {"a retry while the source is connected", {Result("10.0.0.3", 3, 1)}, 1, "10.0.0.9", true,
       {{1, u"10.0.0.3", 3}}, {}, 0, false, false, false},
      {"a retry reconnects", {Result("10.0.0.3", 3, 1)}, 1, "10.0.0.9", false, {{1, u"10.0.0.3", 3}},
       {"login: 0x465(2, 0)"}, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the log so that the lines counted below belong to this case alone.
    home.Write("log/2024-3-5.txt", "");
    frec.results[1] = c.results;
    frame->m_dataSources.clear();
    frame->m_bSpeedRetry = BYTE(c.retry);
    frame->m_strServerAddress1 = CString::FromUtf8(c.address1);
    CState::GetInstance()->SetDataSourceConnected(c.sourceConnected);
    // Starts from a state other than 5, so that a 5 afterwards can only come from the reconnect.
    CState::GetInstance()->ChangeNetState({1, 1, 0});
    // Set for every retry case, including those that get results: there the frame has to stop it,
    // or the tick count below would not be zero.
    if (c.retry) frame->SetTimer(kTimerSpeedRetry, 20000);  // the pending retry
    frame->SetTimer(kTimerQuoteFlush, 500);
    FakeKDataLibrary::ResetBoth();
    // Read again for each case, because a retry tick at the end of an earlier case starts a new
    // test and that zeroes the counter.
    const int replies = frame->m_nSpeedReplies;
    // Delivers what the setup above has posted, so that Take discards it and it is not taken for
    // an answer to the results.
    PumpMessages();
    Take();

    Arrive(1);

    std::vector<std::string> calls = Take();
    // Fetching the results is itself recorded as a ping call. Only those are removed, so an
    // unexpected trading call would still fail the comparison.
    std::erase_if(calls, [](const std::string& s) { return s.rfind("ping:", 0) == 0; });
    // The list and the counter are checked before the clock moves, since a retry tick would clear
    // them.
    EXPECT_EQ(Entries(frame->m_dataSources), c.list);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(frame->m_nSpeedReplies, replies + 1);
    const std::vector<std::string> logs = LogTexts();
    EXPECT_EQ(int(std::count_if(logs.begin(), logs.end(),
                                [](const std::string& l) { return l.rfind("ERR: DataSource ip(", 0) == 0; })),
              c.errLines);
    if (c.errLines) { EXPECT_EQ(Count(logs, "ERR: DataSource ip(10.0.0.1) port(1)."), 1); }
    EXPECT_EQ(Count(logs, "Test speed over, begin connect server!"), c.reconnected ? 1 : 0);
    EXPECT_EQ(CState::GetInstance()->GetNetState() == 5, c.reconnected);
    EXPECT_EQ(FakeKDataLibrary::Candle().CallsOf(11).size(), c.reconnected ? 1u : 0u);
    EXPECT_EQ(FakeKDataLibrary::Quote().CallsOf(11).size(), c.reconnected ? 1u : 0u);
    // The retry timer runs only when a retry found nothing; the 500 ms timer stops on an empty first test.
    EXPECT_EQ(TimerTicks(kTimerSpeedRetry, 21) > 0, c.retryTimer);
    EXPECT_EQ(TimerTicks(kTimerQuoteFlush, 1) == 0, c.flushTimerKilled);
    // Stops the timer of the empty retry case, which would otherwise run on into the next one.
    frame->KillTimer(kTimerSpeedRetry);
  }
}

TEST_F(FrameSpeedTest, TheRetryTimerStartsTheTestAgainWithTheLastMode) {
  frame->StartSpeedTest(3);
  frame->m_bSpeedRetry = 0;
  frame->SetTimer(kTimerSpeedRetry, 20000);
  // Removes the calls of the first start, so each count of 1 below belongs to the single tick at
  // 20 s.
  Take();
  vclock::Advance(20000);
  PumpMessages();
  frame->KillTimer(kTimerSpeedRetry);
  const std::vector<std::string> calls = Take();
  EXPECT_EQ(frame->m_bSpeedRetry, 1);
  EXPECT_EQ(Count(calls, "ping: SetTestMode(3)"), 1);
  EXPECT_EQ(Count(calls, "ping: ServerTest(1, 1)"), 1);
}

TEST_F(FrameSpeedTest, TradingResultsChooseTheServerOfALogin) {
  CConfig* config = CConfig::GetInstance();
  int* flags = config->Parked().loginFlags;
  struct Case {
    const char* name;
    std::vector<ServerTestResult> results;
    int backup, perAccount;
    std::vector<std::string> calls;
    int backupAfter, perAccountAfter;
  } cases[] = {
      {"the first result is chosen", {Result("10.1.1.1", 5000, 0, 90), Result("10.1.1.2", 5001, 0, 10)}, 1, 1,
       {"trade: PickTradeServers", "login: OnTypeStates(0)"}, 1, 1},
      {"none on the backup list", {}, 1, 1, {"login: OnTypeStates(13)"}, 0, 1},
      {"none on the account's list", {}, 0, 1, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frec.results[0] = c.results;
    flags[CConfig::kLoginFlagUseEnvironmentList] = c.backup;
    flags[CConfig::kLoginFlagAccountList] = c.perAccount;
    // Marker values: they must survive an empty result, which shows that the frame leaves the
    // configured server alone.
    config->SetTradeServerHost(u"old");
    config->SetTradePort(1);
    Take();
    Arrive(0);
    std::vector<std::string> calls = Take();
    std::erase_if(calls, [](const std::string& s) { return s.rfind("ping:", 0) == 0; });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(flags[CConfig::kLoginFlagUseEnvironmentList], c.backupAfter);
    EXPECT_EQ(flags[CConfig::kLoginFlagAccountList], c.perAccountAfter);
    const bool chosen = !c.results.empty();
    EXPECT_EQ(config->GetTradeServerHost(), chosen ? CString(u"10.1.1.1") : CString(u"old"));
    EXPECT_EQ(config->GetTradePort(), chosen ? 5000 : 1);
  }
  // Another kind only counts.
  const int replies = frame->m_nSpeedReplies;
  Arrive(7);
  EXPECT_EQ(frame->m_nSpeedReplies, replies + 1);
}

// Clearing sends StopTest and nothing else; no new test is started.
TEST_F(FrameSpeedTest, ClearingForgetsTheListAndStopsTheTest) {
  frame->m_dataSources = {{1, u"a", 1}, {1, u"b", 2}};
  frame->m_nSpeedReplies = 3;
  Take();
  frame->ClearSpeedTest();
  EXPECT_TRUE(frame->m_dataSources.empty());
  EXPECT_EQ(frame->m_nSpeedReplies, 0);
  EXPECT_EQ(Take(), std::vector<std::string>{"ping: StopTest"});
}

TEST_F(FrameSpeedTest, TheSpeedTestCommandOpensTheDialogModally) {
  int shown = 0;
  // Answers the dialog at once, so DoModal does not wait for a user. Only the speed-test dialog is
  // counted. The lambda refers to a local, and the base TearDown removes it.
  CDialog::SetModalAnswerer([&](CDialog& dialog) {
    if (dynamic_cast<CDlgTestServerSpeed*>(&dialog)) ++shown;
    return INT_PTR(IDCANCEL);
  });
  // Sent rather than posted, so the dialog has been opened and answered by the time this returns.
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(33738, 0), 0);
  EXPECT_EQ(shown, 1);
}
