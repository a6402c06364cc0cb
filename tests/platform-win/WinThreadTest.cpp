#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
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
