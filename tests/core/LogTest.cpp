/*
 * Runs the log writer against a temporary home folder and reads the file back to check prefix,
 * level filter, text replacement and file name rules. The log level, file name, clock and sink are
 * process-wide, so the fixture sets up a known state before a test writes. Further tests let
 * several threads write at once, or write while the process exits, to check the locking.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <thread>

#include "core/Log.h"
#include "core/MyCriticalSection.h"
#include "core/ScopedLock.h"
#include "platform/win/Clock.h"
#include "platform/win/LogSink.h"
#include "platform/win/Process.h"
#include "support/TempHome.h"

namespace {

class LogTest : public ::testing::Test {
 protected:
  // In POSIX notation CST-8 means eight hours ahead of UTC, so the local times expected below do
  // not depend on the machine. The folder has to be there before a test writes, as lines without
  // one are dropped.
  void SetUp() override {
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"2024-3-5.txt"));
    g_nLogLevel = 1;
  }
  // The clock and the level outlive the fixture and would leak into the next test.
  void TearDown() override {
    vclock::UseRealClock();
    g_nLogLevel = 0;
  }
  std::vector<std::string> Lines() {
    std::istringstream in(home.Read("log/2024-3-5.txt"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The message part of a line, after the prefix.
  static std::string Message(const std::string& line) {
    std::size_t p = 0;
    // Each of the three bracketed prefix parts ends in "] ". For "[1] [0x5:0x7] [time] text" p
    // moves to 4, then 14, then to the text. A "] " inside the message stays, as the search stops
    // after three.
    for (int i = 0; i < 3; ++i) p = line.find("] ", p) + 2;
    return line.substr(p);
  }
  TempHome home;
};

TEST_F(LogTest, PrefixUsesTheSetClockAndTheProcessAndThreadIds) {
  vclock::SetTestClock(1709600822045LL);  // 2024-03-05 09:07:02.045 in Beijing
  WriteLog(1, u"hello %s", u"world");
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  std::string want = std::string("[1] [0x") + FormatString(u"%x:0x%x", GetCurrentProcessId(), GetCurrentThreadId()).ToUtf8() +
                     "] [2024-03-05 09:07:02 045] hello world";
  EXPECT_EQ(lines[0], want);
  // UTF-8 with LF line ends.
  WriteLog(1, u"中文");
  std::string raw = home.Read("log/2024-3-5.txt");
  EXPECT_EQ(raw.find('\r'), std::string::npos);
  EXPECT_NE(raw.find("\xE4\xB8\xAD\xE6\x96\x87\n"), std::string::npos);
}

TEST_F(LogTest, LevelDecidesWhatIsWritten) {
  struct Case {
    int configured, level;
    bool written;
  } cases[] = {{1, 1, true}, {1, 2, false}, {0, 1, false}, {0, 0, true}, {3, -1, true}};
  // The file is not emptied between cases, so this is a running total: 1, 1, 1, 2, 3. A line is
  // written when its level is not above the configured one.
  int expected = 0;
  for (const auto& c : cases) {
    g_nLogLevel = c.configured;
    WriteLog(c.level, u"line %d/%d", c.configured, c.level);
    expected += c.written;
    EXPECT_EQ(int(Lines().size()), expected) << c.configured << "/" << c.level;
  }
}

// The holder lets go only after release is set, which happens after the WriteLog call. A level
// check made behind the lock would therefore wait for ever.
TEST_F(LogTest, LineAboveTheLevelTakesNoLock) {
  std::atomic<bool> held{false}, release{false};
  std::thread holder([&] {
    CScopedLock guard(GetLogLock());
    held = true;
    while (!release) std::this_thread::yield();
  });
  while (!held) std::this_thread::yield();
  EXPECT_EQ(WriteLog(2, u"too detailed"), 0);  // returns at once although the lock is held
  release = true;
  holder.join();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(LogTest, MessageTextTable) {
  struct Case {
    const char16_t* fmt;
    const char16_t* arg;
    const char* want;
  } cases[] = {
      {u"ZKZK %s", u"", "QNZK "},                      // only the first pair
      {u"%s", u"zk Zk zK", "zk Zk zK"},                 // lower and mixed case stay
      {u"[login] %s", u"a ZK b ZK", "[login] a QN b ZK"},
      {u"url %s", u"http://x/?q=%41%d%s", "url http://x/?q=%41%d%s"},  // never a format again
  };
  // One pair per line is changed, whether it comes from the format (first row) or from the
  // argument (third row).
  for (const auto& c : cases) WriteLog(1, c.fmt, c.arg);
  auto lines = Lines();
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Message(lines[i]), cases[i].want);
}

TEST_F(LogTest, LongMessageIsWrittenWhole) {
  CString big(u'x', 10000);
  WriteLog(1, u"%s|end", big);
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Message(lines[0]), std::string(10000, 'x') + "|end");
}

TEST_F(LogTest, FileNameRulesAndMissingFolder) {
  CString path = GetLogFilePath();
  EXPECT_EQ(path.ToUtf8(), home.Path("log/2024-3-5.txt"));
  EXPECT_FALSE(SetLogFileName(u"nodot"));
  EXPECT_FALSE(SetLogFileName(nullptr));
  // A refused name leaves the former path in force.
  EXPECT_EQ(GetLogFilePath(), path);
  // Without a log folder lines are dropped silently.
  TempHome other;
  // Setting the name succeeds without the folder; the write returns 0 and does not create it.
  ASSERT_TRUE(SetLogFileName(u"2024-3-6.txt"));
  EXPECT_EQ(WriteLog(1, u"dropped"), 0);
  EXPECT_FALSE(other.Exists("log"));
}

TEST_F(LogTest, TwoThreadsWriteWholeLines) {
  auto writer = [](int id) {
    for (int i = 0; i < 500; ++i) WriteLog(1, u"thread %d line %d payload-payload-payload", id, i);
  };
  std::thread a(writer, 1), b(writer, 2);
  a.join();
  b.join();
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1000u);
  // The match must cover the entire line, so text of two threads mixed in one line fails.
  std::regex whole(R"(\[1\] \[0x[0-9a-f]+:0x[0-9a-f]+\] \[[0-9 :-]+\] thread [12] line \d+ payload-payload-payload)");
  for (const auto& l : lines) ASSERT_TRUE(std::regex_match(l, whole)) << l;
}

// The order holds only if a writer reads the clock and writes its line under the same lock.
// Otherwise it could read the time, be overtaken, and then write an older time below a newer one.
TEST_F(LogTest, TimesNeverGoBackwardsWithSeveralWriters) {
  // The clock moves on while four threads write; the file's times must stay in order.
  vclock::SetTestClock(1709600822045LL);
  std::atomic<bool> done{false};
  std::thread ticker([&] {
    for (int i = 0; i < 200000 && !done; ++i) vclock::Advance(1);
  });
  auto writer = [](int id) {
    for (int i = 0; i < 300; ++i) WriteLog(1, u"writer %d line %d", id, i);
  };
  std::vector<std::thread> writers;
  for (int id = 0; id < 4; ++id) writers.emplace_back(writer, id);
  for (std::thread& w : writers) w.join();
  done = true;
  ticker.join();

  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1200u);
  std::string previous;
  for (const std::string& l : lines) {
    // Finds the start of the third bracket: in "[1] [0x5:0x7] [2024" the first "] [" is at 2, the
    // search goes on from 5, the next is at 12, and the time starts at 15.
    const std::size_t open = l.find("] [", l.find("] [") + 3) + 3;
    const std::string time = l.substr(open, l.find(']', open) - open);  // fixed width: compares as text
    ASSERT_GE(time, previous) << l;
    previous = time;
  }
}

TEST_F(LogTest, PlatformLibrariesWriteThroughTheSink) {
  vlog::SetSink({});
  vlog::Write(1, u"before %d", 1);  // no sink: dropped
  InstallLogSink();
  vlog::Write(1, u"from storvik %d", 2);
  // The configured level, 1 here, also holds for lines that arrive through the sink.
  vlog::Write(2, u"too detailed");
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Message(lines[0]), "from storvik 2");
}

// The detached thread keeps calling WriteLog while exit destroys static objects, so whatever the
// log uses must still work then. Exit code 0 shows that the child did not crash.
TEST_F(LogTest, WorkersMayStillWriteWhileTheProcessExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::thread([] {
          for (;;) WriteLog(1, u"late line");
        }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
