#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/win/LogSink.h"
#include "platform/win/WinThread.h"

namespace {

std::mutex g_linesLock;
std::vector<CString> g_lines;

class WinThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    vlog::SetSink({[](int) { return true; },
                   [](int, const CString& line) {
                     std::lock_guard lock(g_linesLock);
                     g_lines.push_back(line);
                   }});
  }
  void TearDown() override { vlog::SetSink({}); }
};

UINT Count(LPVOID p) {
  ++*static_cast<std::atomic<int>*>(p);
  return 0;
}

TEST_F(WinThreadTest, WorkersStartAtOnceAndCanBeWaitedFor) {
  std::atomic<int> ran{0};
  for (int i = 0; i < 8; ++i) ASSERT_NE(AfxBeginThread(Count, &ran), nullptr);
  ASSERT_TRUE(vthread::WaitForWorkers(20000));
  EXPECT_EQ(ran, 8);
  EXPECT_EQ(vthread::RunningWorkers(), 0);
  EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
}

TEST_F(WinThreadTest, AnEscapingExceptionIsLoggedAndTheProcessGoesOn) {
  AfxBeginThread([](LPVOID) -> UINT { throw std::runtime_error("quote feed lost"); }, nullptr);
  AfxBeginThread([](LPVOID) -> UINT { throw 42; }, nullptr);
  ASSERT_TRUE(vthread::WaitForWorkers(20000));
  {
    std::lock_guard lock(g_linesLock);
    ASSERT_EQ(g_lines.size(), 2u);
    int withText = 0, unknown = 0;
    for (const CString& line : g_lines) {
      withText += line.Find(u"quote feed lost") >= 0;
      unknown += line.Find(u"unknown exception") >= 0;
    }
    EXPECT_EQ(withText, 1);
    EXPECT_EQ(unknown, 1);
  }
  std::atomic<int> ran{0};
  AfxBeginThread(Count, &ran);
  ASSERT_TRUE(vthread::WaitForWorkers(20000));
  EXPECT_EQ(ran, 1);
}

}  // namespace

namespace {

std::atomic<bool> g_exitWorkerReleased{false};

// A worker still running when the process exits (a request thread the user left behind): the
// exit must wait for it before the libraries it uses are torn down. Run in a fresh process so
// that the clean-up below is registered before the first worker, as a library's would be.
TEST(WinThreadExitTest, TheExitWaitsForAWorkerStillRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] { std::fprintf(stderr, "teardown\n"); });
        AfxBeginThread(
            [](LPVOID) -> UINT {
              while (!g_exitWorkerReleased) std::this_thread::sleep_for(std::chrono::milliseconds(1));
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
              std::fprintf(stderr, "the worker returned\n");
              return 0;
            },
            nullptr);
        // Released only once the exit has begun.
        std::atexit([] { g_exitWorkerReleased = true; });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "the worker returned.*teardown");
}

}  // namespace
