// The end-to-end harness: the demo broker and the real terminal in one test process, offscreen.
// A scenario makes a DemoBrokerRun, then a TerminalRun on a program folder of its own (laid out
// by scripts/demo-home, as scripts/demo does, and pointed at the broker), starts it, drives it as
// a user would and runs the event loop until what it waits for happens.
//
// Adding a scenario: a TEST_F of E2eTest (below) in a file of its own in tests/e2e; Broker() and
// Terminal() give the two runs, LogIn() the common road to the main frame. ctest runs every test
// in a process of its own: the terminal's singletons start fresh for each scenario. Every wait is
// bounded by wall time (a real network run); a scenario never sleeps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demoserver/BrokerClock.h"
#include "demoserver/ClientHome.h"
#include "demoserver/DemoServer.h"
#include "demoserver/FixedPriceSource.h"
#include "platform/wire/SessionRecords.h"
#include "login/dialogs/DlgLoginSM.h"
#include "login/window/DlgLogin.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/MainFrame.h"
#include "support/WaitBudget.h"

namespace e2e {

using namespace std::chrono_literals;

// The bound of a wait for the network and the other threads (a budget: RunUntil stretches it by the
// suite's wait factor, support/WaitBudget.h).
constexpr std::chrono::milliseconds kBound = 60s;

// The built program folder (bin/ of the build) and the folder for the pictures tests leave.
std::string BuiltProgramFolder();
std::string TestOutputFolder();

// What a scenario may change in its broker before it starts.
struct BrokerOptions {
  BYTE orderDelay = 0;       // the company's order submit delay the terminal is told, seconds
  bool fixedPrices = false;  // prices stay where they are put (Prices()) instead of the random walk
  // The broker's clock at the start, UTC seconds; 0 for now (or VRM2_E2E_BROKER_START). A scenario
  // that needs the walk at a known place (a price inside the chart's range) starts it at a time
  // where it stands there.
  std::int64_t start = 0;
};

// The demo broker in process: seed 7, a manual clock set to the current time, every server on a
// free port of 127.0.0.1.
class DemoBrokerRun {
 public:
  explicit DemoBrokerRun(const BrokerOptions& options = {});
  ~DemoBrokerRun();
  demo::DemoServer& Server() { return *server_; }
  // The fixed prices (null on the random walk): a scenario moves a bid with SetBid, then Advance.
  demo::FixedPriceSource* Prices() { return prices_.get(); }
  // The fixed prices set to where the walk the market server publishes stands now, so the terminal
  // shows the prices the broker fills at (until the clock or a scenario moves one).
  void FixPricesAtTheWalk();
  demo::ManualClock& Clock() { return clock_; }
  demo::BrokerPorts Ports() const;
  // Moves the broker's clock on by `seconds` and ticks it once.
  void Advance(int seconds);
  // Ticks again where the clock stands, at most every 200 ms: the broker skips a connection that
  // is behind with what it was sent (a login's lists on a loaded machine) and pushes it the newest
  // quotes at a later tick. A scenario waiting for what one step pushed calls it while it waits.
  void TickAgain();
  bool Started() const { return started_; }

 private:
  demo::ManualClock clock_;
  std::chrono::steady_clock::time_point ticked_;
  std::unique_ptr<demo::FixedPriceSource> prices_;
  std::unique_ptr<demo::DemoServer> server_;
  bool started_ = false;
};

// Opens a 0.10 lot XAUUSD market buy for 80001 over a session of its own, then logs that session
// out; the position the broker reported (id 0 when it did not come).
_st_Data2_Pos OpenGoldPosition(DemoBrokerRun& broker);

// Whether the terminal's trading store shows the broker's current XAUUSD bid and ask (two
// decimals). An order is only sent once this holds and while the broker's clock stands: the broker
// fills within the order's band around the price the terminal showed, and a clock moved on while
// the order travels can carry it outside.
bool TerminalHasBrokerGold(DemoBrokerRun& broker);

// The terminal as the program runs it (the real application object, frame, view and login
// window), on its own program folder.
class TerminalRun {
 public:
  // Lays out the folder (a new one, or `home` when given: what the user stored there is kept) and
  // writes the broker's server entries into it; the market side's log level becomes `logLevel`
  // (config/<env>/candlefetch.ini), so the log keeps the lines a test reads.
  // The desktop programs the terminal may start (its calculators, the opener, the browsers) are
  // the test's fakes (<folder>/programs), first on the PATH while the run lives.
  TerminalRun(DemoBrokerRun& broker, int logLevel, const std::string& home = {});
  // Ends the program's run (ExitInstance, its process exit recorded), puts the PATH back and
  // removes the folder unless KeepHome was called.
  ~TerminalRun();
  // The folder outlives this run (the next run starts on it).
  void KeepHome() { keepHome_ = true; }

  // InitInstance; false when the start failed.
  bool Start();
  CCorvaneApp& App() { return *app_; }
  CMainFrame* Frame() const;
  CDlgLogin* Login() const;
  // Types the account and password into the login window's boxes and clicks the login button.
  void TypeAndClickLogin(const CString& account, const CString& password);
  // The guest link (hot spot 18).
  void ClickGuestLink();
  // The login statement when it shows (null otherwise), and a click on its agree button.
  CDlgLoginSM* ShownStatement() const;
  void ClickAgree();
  // Runs the event loop until `done` is true or `bound` (times the suite's wait factor) has passed;
  // `done`'s last answer.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound);
  bool RunUntil(const std::function<bool()>& done, testwait::Stretched) = delete;  // stretched here, never twice
  // Runs the event loop for `span` (for things that must not happen).
  void RunFor(std::chrono::milliseconds span);
  // The texts of the program log's lines (without their prefix), in order.
  std::vector<std::string> LogTexts() const;
  // Renders the window into <test output>/<name>; the path, empty when it failed.
  std::string RenderPng(CWnd* wnd, const std::string& name) const;
  const std::string& Home() const { return home_; }
  // The process exits the program asked for (ExitInstance ends with one).
  const std::vector<int>& Exits() const { return exits_; }
  // Whether the program's frame ended with its quit (the loop then ran the application's exit).
  bool QuitPosted() const { return quitPosted_; }
  // The programs the terminal started (the updater), with their arguments; none is really started.
  const std::vector<std::vector<std::string>>& Starts() const { return starts_; }

 private:
  std::string home_;
  std::string path_;  // the PATH before the run
  std::unique_ptr<CCorvaneApp> app_;
  std::vector<int> exits_;
  std::vector<std::vector<std::string>> starts_;
  bool started_ = false;
  bool keepHome_ = false;
  bool quitPosted_ = false;
  HWND frameHwnd_ = nullptr;
  std::uint64_t quitsAtStart_ = 0;  // the queue's count of quits when this run started
};

// The base of every scenario: a broker and a terminal, and the login road to the main frame.
class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  DemoBrokerRun& Broker() { return *broker_; }
  TerminalRun& Terminal() { return *terminal_; }
  // Starts the terminal (login window shown, frame hidden); on `home` when given.
  void StartTerminal(const std::string& home = {});
  // Logs in through the login window and waits for the main frame; true when it showed.
  bool LogIn(const CString& account, const CString& password);
  // After a login was asked for: agrees to the login statement when it shows and waits for the
  // main frame; true when it showed.
  bool ReachFrame();
  // Ends the terminal's run (the next StartTerminal makes a new one).
  void ResetTerminal() { terminal_.reset(); }
  // Ends the terminal's run and starts the program again on the same program folder (login window
  // shown, frame hidden), as a user starts it the next day.
  void RestartTerminal();
  // The frame shows and the login window is hidden and idle.
  bool FrameUp() const;

  // The market side's log level of the scenario (4 keeps every line the scenarios read).
  int logLevel = 4;
  // The broker of the scenario; a fixture sets them before SetUp.
  BrokerOptions brokerOptions;

 private:
  std::unique_ptr<DemoBrokerRun> broker_;
  std::unique_ptr<TerminalRun> terminal_;
};

}  // namespace e2e
