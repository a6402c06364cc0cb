// The speed test's stand-in: what it measures (which files, which servers), its results against
// the demo broker and a closed port, its notice, and how a stopped or released test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "demoserver/BrokerClock.h"
#include "demoserver/DemoServer.h"
#include "platform/pingbench/Pingbench.h"
#include "platform/win/MessageTarget.h"
#include "support/MessageLoop.h"
#include "support/RawTcp.h"
#include "support/TempHome.h"

namespace {

// A window of the message layer that keeps what is posted to it.
struct Recorder : IMessageTarget {
  // Message and lParam in order of arrival; wParam is not kept. Declared before the window handle,
  // so the list exists by the time the window is registered.
  std::vector<std::pair<UINT, LPARAM>> posts;
  HWND hwnd = RegisterMessageTarget(this);
  ~Recorder() { DestroyWindow(hwnd); }
  LRESULT WindowProc(UINT msg, WPARAM, LPARAM lParam) override {
    // Only messages from WM_USER up are kept, which covers the notices used here, 0x464 and
    // 0x178D, and leaves out the system's own.
    if (msg >= WM_USER) posts.push_back({msg, lParam});
    return 0;
  }
};

// Sets up a demo broker with live market and trade ports, one port that refuses connections, and
// config files in a temporary home that point at them. The tests tell which file was read by the
// ports that come back and their order.
class PingbenchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system choose free ports, so the config files can be written only after the
    // server has started.
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    closed = rawtcp::RefusedPort();
    const std::string open = std::to_string(server.MarketPort()), shut = std::to_string(closed);
    // Market servers by environment; trade servers of both environments and of account 80001.
    home.Write("config/demo/candlefetch.ini",
               "[stocksvr]\ncount=2\nIP1=127.0.0.1\nport1=" + open + "\nIP2=127.0.0.1\nport2=" + shut + "\n");
    home.Write("config/real/candlefetch.ini", "[stocksvr]\ncount=1\nIP1=127.0.0.1\nport1=" + shut + "\n");
    home.Write("config/zksvrdemo.ini", "[ZKGAMESVR]\ncount=1\nhost1=127.0.0.1\nport1=" +
                                           std::to_string(server.TradePort()) + "\n");
    home.Write("config/zksvrreal.ini", "[ZKGAMESVR]\ncount=1\nhost1=127.0.0.1\nport1=" + shut + "\n");
    // This list has the closed port first and the open one second, unlike the environment lists,
    // so its results cannot be mistaken for theirs.
    home.Write("config/80001/zksvr.ini", "[ZKGAMESVR]\ncount=2\nhost1=127.0.0.1\nport1=" + shut +
                                             "\nhost2=127.0.0.1\nport2=" + std::to_string(server.TradePort()) + "\n");
  }
  void TearDown() override {
    // The account source is set for the whole process and would otherwise carry over into the next
    // test.
    SetPingbenchLoginAccountSource(nullptr);
    server.Stop();
  }

  // Starts a test of `kind` and waits for its notice; the results.
  std::vector<ServerTestResult> Measure(IPingbench* bench, Recorder& window, int kind) {
    std::vector<ServerTestResult> results;
    window.posts.clear();
    // TRUE starts a test and FALSE, below, fetches what it found. The start returns at once with
    // an empty list; the results are there once the notice has come.
    bench->ServerTest(TRUE, kind, results);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(PumpUntil([&] { return !window.posts.empty(); }, 30000));
    // Exactly one notice: the message number given to SetNotifyWindow, with the kind of test as
    // lParam.
    EXPECT_EQ(window.posts, (std::vector<std::pair<UINT, LPARAM>>{{0x464u, LPARAM(kind)}}));
    bench->ServerTest(FALSE, kind, results);
    return results;
  }

  TempHome home;
  // Declared before the server, which refers to it, so that it is built first and destroyed last.
  demo::ManualClock clock{1717581600};
  demo::DemoServer server{{}, clock};
  WORD closed = 0;
};

TEST_F(PingbenchTest, MeasuresTheServersOfTheFilesItsCallersRead) {
  Recorder window;
  IPingbench* bench = GetPingbenchInterface();
  bench->Init();
  bench->SetNotifyWindow(window.hwnd, 0x464);
  // For trading, the account set on the interface picks the list, or else the login's account. An
  // account without a list falls back to the environment's. So does ../80001, although that path
  // would lead out of the config folder's own level: an account that is no plain folder name is
  // never used as one.
  struct Case {
    const char* name;
    BOOL demo;
    int kind;
    const char* account;       // SetAccountName
    const char* loginAccount;  // the login's account the application gives
    std::vector<WORD> ports;   // measured, in file order
  } cases[] = {
      {"demo market", TRUE, 1, "", "", {server.MarketPort(), closed}},
      {"real market", FALSE, 1, "", "", {closed}},
      {"demo trading", TRUE, 0, "", "", {server.TradePort()}},
      {"the account's own list", TRUE, 0, "80001", "", {closed, server.TradePort()}},
      {"the login's account when none is given", FALSE, 0, "", "80001", {closed, server.TradePort()}},
      {"an account without a list", FALSE, 0, "80002", "", {closed}},
      {"an account that is no folder name", TRUE, 0, "../80001", "", {server.TradePort()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda keeps its own copy of the account, so the source does not depend on the table
    // row.
    const std::string login = c.loginAccount;
    SetPingbenchLoginAccountSource([login] { return CString::FromUtf8(login); });
    bench->SetDemo(c.demo);
    bench->SetAccountName(CString::FromUtf8(c.account));
    const std::vector<ServerTestResult> results = Measure(bench, window, c.kind);
    std::vector<WORD> ports;
    for (const ServerTestResult& r : results) ports.push_back(r.port);
    EXPECT_EQ(ports, c.ports);
  }
  bench->Uninit();
  ReleasePingbenchInterface(bench);
}

TEST_F(PingbenchTest, AnOpenPortAnswersAndAClosedOneLosesEveryProbe) {
  Recorder window;
  IPingbench* bench = GetPingbenchInterface();
  bench->SetNotifyWindow(window.hwnd, 0x464);
  bench->SetDemo(TRUE);
  // Kind 1 with the demo environment reads two market servers, the open one first and the closed
  // one second.
  const std::vector<ServerTestResult> results = Measure(bench, window, 1);
  ASSERT_EQ(results.size(), 2u);
  const ServerTestResult& open = results[0];
  EXPECT_EQ(open.address, CString(u"127.0.0.1"));
  EXPECT_GT(open.sent, 0);
  EXPECT_EQ(open.lost, 0);
  EXPECT_LT(open.delay, 1000);
  EXPECT_GE(open.delay, 0);
  EXPECT_EQ(open.sourceState, 1);
  EXPECT_EQ(open.recommended, 1);
  const ServerTestResult& shut = results[1];
  EXPECT_EQ(shut.lost, shut.sent);
  // A server that lost every probe gets the fixed delay 10000, far above the 1000 the open one
  // must stay under.
  EXPECT_EQ(shut.delay, 10000);
  EXPECT_EQ(shut.sourceState, 0);
  EXPECT_EQ(shut.recommended, 0);
  ReleasePingbenchInterface(bench);
}

TEST_F(PingbenchTest, AStoppedOrReleasedTestEndsAtOnceAndNeverPosts) {
  // A server that never answers its connects.
  rawtcp::SilentPort silent;
  home.Write("config/demo/candlefetch.ini",
             "[stocksvr]\ncount=1\nIP1=127.0.0.1\nport1=" + std::to_string(silent.Port()) + "\n");
  struct Case {
    const char* name;
    bool release;
  } cases[] = {{"stopped", false}, {"released", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder window;
    IPingbench* bench = GetPingbenchInterface();
    bench->SetNotifyWindow(window.hwnd, 0x464);
    bench->SetDemo(TRUE);
    std::vector<ServerTestResult> results;
    bench->ServerTest(TRUE, 1, results);
    // Only the stop or the release is timed. With a port that never answers, a call that waited
    // for the connect to give up would go over the second allowed.
    const auto start = std::chrono::steady_clock::now();
    if (c.release) ReleasePingbenchInterface(bench);
    else bench->StopTest();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // Pumping gives a notice that was posted all the same the chance to reach the window, so the
    // empty list means something.
    PumpMessages();
    EXPECT_TRUE(window.posts.empty());
    // Only a stopped interface may still be asked for results, and it has none; a released one
    // must not be touched again.
    if (!c.release) {
      bench->ServerTest(FALSE, 1, results);
      EXPECT_TRUE(results.empty());
      ReleasePingbenchInterface(bench);
    }
  }
}

// Two interfaces run at the same time with different windows, message numbers and environments, so
// a shared setting or result list would show as a wrong notice or count.
TEST_F(PingbenchTest, EachInterfaceKeepsItsOwnTests) {
  Recorder first, second;
  IPingbench* a = GetPingbenchInterface();
  IPingbench* b = GetPingbenchInterface();
  ASSERT_NE(a, b);
  a->SetNotifyWindow(first.hwnd, 0x464);
  b->SetNotifyWindow(second.hwnd, 0x178D);
  a->SetDemo(TRUE);
  b->SetDemo(FALSE);
  std::vector<ServerTestResult> results;
  a->ServerTest(TRUE, 1, results);
  b->ServerTest(TRUE, 1, results);
  EXPECT_TRUE(PumpUntil([&] { return !first.posts.empty() && !second.posts.empty(); }, 30000));
  EXPECT_EQ(first.posts, (std::vector<std::pair<UINT, LPARAM>>{{0x464u, 1}}));
  EXPECT_EQ(second.posts, (std::vector<std::pair<UINT, LPARAM>>{{0x178Du, 1}}));
  a->ServerTest(FALSE, 1, results);
  // The demo file lists two market servers and the real file one. The same vector serves both
  // calls, so the count of 1 below also shows that a fetch replaces its contents.
  EXPECT_EQ(results.size(), 2u);
  b->ServerTest(FALSE, 1, results);
  EXPECT_EQ(results.size(), 1u);
  // A new test replaces the previous one's results: nothing of the old list is given while it runs.
  a->ServerTest(TRUE, 1, results);
  // Fetched right after the start, before the new test has had time to finish.
  a->ServerTest(FALSE, 1, results);
  EXPECT_TRUE(results.empty());
  ReleasePingbenchInterface(a);
  ReleasePingbenchInterface(b);
}

}  // namespace
