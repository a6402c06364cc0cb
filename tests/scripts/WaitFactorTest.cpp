// The suite's wait factor: how scripts/wait-factor finds it from the load of the cores a run may
// use (over a proc folder of the test's own), and how the tests' waits (support/WaitBudget.h) and
// ctest's time-outs (cmake/Vrm2TestTimeout.cmake) read the one number alike.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/TempHome.h"
#include "support/WaitBudget.h"

namespace {

namespace fs = std::filesystem;

struct ShellRun {
  std::string out;
  int status = -1;
};

ShellRun RunShell(const std::string& cmd) {
  ShellRun run;
  FILE* pipe = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) run.out += buf;
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// One thread of the fake proc folder: its name, its state letter and the core it is on.
struct FakeThread {
  std::string name;
  char state;
  int core;
};

// A proc folder whose own process may use `allowed` and whose threads are `threads`.
void WriteProc(const fs::path& proc, const std::string& allowed, const std::vector<FakeThread>& threads) {
  fs::create_directories(proc / "self");
  std::ofstream(proc / "self" / "status") << "Name:\tbash\nCpus_allowed:\tffff\nCpus_allowed_list:\t" << allowed << "\n";
  // One process each, above the kernel's highest process id: never the script's own.
  int pid = 4200000;
  for (const FakeThread& t : threads) {
    const std::string id = std::to_string(++pid);
    const fs::path dir = proc / id / "task" / id;
    fs::create_directories(dir);
    // pid (name) state ppid, then fields 5 to 38 and the processor as field 39, then a few more.
    std::string line = id + " (" + t.name + ") " + t.state + " 1";
    for (int field = 5; field <= 38; ++field) line += " 0";
    line += " " + std::to_string(t.core) + " 0 0 0";
    std::ofstream(dir / "stat") << line << "\n";
  }
}

// `runLoad`: what the run says it will add itself (VRM2_RUN_LOAD), unset when empty.
std::string WaitFactorOver(const fs::path& proc, const std::string& runLoad = "") {
  const std::string own = runLoad.empty() ? "" : "VRM2_RUN_LOAD='" + runLoad + "' ";
  const ShellRun run = RunShell(own + "VRM2_PROC='" + proc.string() + "' VRM2_LOAD_SAMPLES=1 '" VRM2_SOURCE_DIR "/scripts/wait-factor'");
  EXPECT_EQ(run.status, 0) << run.out;
  return run.out;
}

// Each row: the cores the run may use, the machine's threads, the threads the run will add itself;
// the factor worked out by hand.
TEST(WaitFactor, IsTheLoadOfTheCoresTheRunMayUse) {
  const std::vector<FakeThread> busy = {
      {"cc1plus", 'R', 0}, {"cc1plus", 'R', 1}, {"ld", 'R', 1},       // on cores 0 and 1
      {"sleeper", 'S', 0}, {"disk", 'D', 1},                                // not runnable
      {"stress", 'R', 5},  {"stress", 'R', 6}, {"stress", 'R', 7},     // on other cores
      {"stress", 'R', 8},  {"stress", 'R', 9}, {"a) (b c", 'R', 4}};  // a name with ") ("
  struct Row {
    const char* allowed;
    std::vector<FakeThread> threads;
    const char* runLoad;
    const char* factor;
  } rows[] = {
      {"0-1", busy, "", "2.5\n"},              // 3 runnable on 2 cores: 1 + 3/2; the busy cores 4-9 are not this run's
      {"0-15", busy, "", "1.6\n"},             // the whole machine: 9 runnable on 16 cores
      {"0,4-5", busy, "", "2.0\n"},            // one each on cores 0, 4 (its name read whole) and 5: 1 + 3/3
      {"2-3", busy, "", "1.0\n"},              // nothing runs on them
      {"0-1", {}, "", "1.0\n"},                // an idle machine
      {"0-1", {}, "2", "2.0\n"},               // idle now, but the run's 4 tests on 2 cores: 1 + 2/2
      {"0-1", busy, "2", "3.5\n"},             // both: 1 + (3 + 2)/2
      {"2-3", busy, "0", "1.0\n"},             // a run that adds nothing
      {"0", std::vector<FakeThread>(40, FakeThread{"spin", 'R', 0}), "", "20.0\n"},  // at most 20
      {"0-1", {}, "100", "20.0\n"},
  };
  for (const Row& row : rows) {
    TempHome home;
    const fs::path proc = home.Path("proc");
    WriteProc(proc, row.allowed, row.threads);
    EXPECT_EQ(WaitFactorOver(proc, row.runLoad), row.factor) << "cores " << row.allowed << ", run load " << row.runLoad;
  }
}

TEST(WaitFactor, ARunLoadThatIsNoWholeNumberIsAnError) {
  TempHome home;
  const fs::path proc = home.Path("proc");
  WriteProc(proc, "0-1", {});
  for (const char* bad : {"-1", "two", "1.5"}) {
    const ShellRun run = RunShell(std::string("VRM2_RUN_LOAD='") + bad + "' VRM2_PROC='" + proc.string() +
                                  "' VRM2_LOAD_SAMPLES=1 '" VRM2_SOURCE_DIR "/scripts/wait-factor'");
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_NE(run.out.find("VRM2_RUN_LOAD must be a whole number"), std::string::npos) << run.out;
  }
}

TEST(WaitFactor, AProcFolderThatNamesNoCoresIsAnError) {
  TempHome home;
  const fs::path proc = home.Path("proc");
  fs::create_directories(proc / "self");
  std::ofstream(proc / "self" / "status") << "Name:\tbash\n";
  const ShellRun run = RunShell("VRM2_PROC='" + proc.string() + "' VRM2_LOAD_SAMPLES=1 '" VRM2_SOURCE_DIR "/scripts/wait-factor'");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("names no cores"), std::string::npos) << run.out;
}

// The time-out ctest gives a test of `quiet` seconds when VRM2_TEST_WAIT_FACTOR is `factor`.
int CtestTimeout(const std::string& factor, int quiet) {
  TempHome home;
  const std::string script = home.Path("timeout.cmake");
  std::ofstream(script) << "include(\"" VRM2_SOURCE_DIR "/cmake/Vrm2TestTimeout.cmake\")\n"
                        << "vrm2_stretched_timeout(t " << quiet << ")\nmessage(\"${t}\")\n";
  const ShellRun run = RunShell("VRM2_TEST_WAIT_FACTOR='" + factor + "' '" VRM2_CMAKE "' -P '" + script + "'");
  EXPECT_EQ(run.status, 0) << run.out;
  return std::atoi(run.out.c_str());
}

// Each row: the variable's text and the factor it means, by hand. The waits stretch by that
// factor, and ctest's time-out of a 420-second test by at least as much (a tenth at most more).
TEST(WaitFactor, TheWaitsAndCtestsTimeOutsReadTheFactorAlike) {
  struct Row {
    const char* text;
    double factor;
  } rows[] = {
      {"", 1},     {"1", 1},       {"12.1", 12.1}, {"12.15", 12.15}, {"3.", 3},    {"007", 7},
      {"100", 100}, {"100.01", 1}, {"150", 1},     {"0.5", 1},       {"-3", 1},    {"1e1", 1},
      {".5", 1},   {"12,1", 1},    {"twelve", 1},  {"1.2.3", 1},
  };
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(testwait::FactorOf(row.text), row.factor) << '"' << row.text << '"';
    const int timeout = CtestTimeout(row.text, 420);
    EXPECT_GE(timeout, 420 * row.factor) << '"' << row.text << '"';
    EXPECT_LE(timeout, std::ceil(420 * (row.factor + 0.1))) << '"' << row.text << '"';
  }
  EXPECT_DOUBLE_EQ(testwait::FactorOf(nullptr), 1);
}

// The time-outs ctest holds for the tests of a built folder, in its order, when the factor is
// `factor`.
std::vector<int> CtestTimeoutsOf(const std::string& folder, const std::string& factor) {
  const ShellRun run = RunShell("VRM2_TEST_WAIT_FACTOR=" + factor + " '" VRM2_CTEST "' --test-dir '" VRM2_BUILD_DIR "/" + folder +
                                "' --show-only=json-v1");
  EXPECT_EQ(run.status, 0) << run.out;
  std::vector<int> timeouts;
  const std::regex timeout(R"re("name"\s*:\s*"TIMEOUT",\s*"value"\s*:\s*([0-9.]+))re");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), timeout); it != std::sregex_iterator(); ++it)
    timeouts.push_back(std::atoi((*it)[1].str().c_str()));
  return timeouts;
}

// What ctest holds as the time-outs of the tests of a built folder when the factor is 2.5: the
// real-display and end-to-end scenarios (a test each, 420 s on a quiet machine) and this
// folder's suites (at least 240 s, more for a suite of many tests), each two and a half times what
// it holds on a quiet machine.
TEST(WaitFactor, CtestStretchesEveryTestsTimeOut) {
  struct Row {
    const char* folder;
    int quietAtLeast, quietAtMost;
  } rows[] = {{"tests/xreal", 420, 420}, {"tests/e2e", 420, 420}, {"tests/scripts", 240, 900}};
  for (const Row& row : rows) {
    const std::vector<int> quiet = CtestTimeoutsOf(row.folder, "1");
    const std::vector<int> stretched = CtestTimeoutsOf(row.folder, "2.5");
    EXPECT_FALSE(quiet.empty()) << row.folder << ": no test has a time-out";
    ASSERT_EQ(stretched.size(), quiet.size()) << row.folder;
    for (size_t i = 0; i < quiet.size(); ++i) {
      EXPECT_GE(quiet[i], row.quietAtLeast) << row.folder << " test " << i;
      EXPECT_LE(quiet[i], row.quietAtMost) << row.folder << " test " << i;
      EXPECT_EQ(stretched[i], (quiet[i] * 5 + 1) / 2) << row.folder << " test " << i;
    }
  }
}

}  // namespace
