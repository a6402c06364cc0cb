#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Process.h"
#include "support/TempHome.h"
#include "support/WaitBudget.h"

namespace {

using namespace std::chrono_literals;

// Polls `done` until it holds or the budget for `quiet` is spent.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds quiet) {
  const auto end = std::chrono::steady_clock::now() + testwait::Budget(quiet);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The shell started by StartProgram lists the descriptors it holds into `out`, one number a line
// (the listing's own folder is closed before each entry is looked at), then "end".
const char kListDescriptors[] =
    "exec >\"$0\"; for f in /proc/$$/fd/*; do [ -L \"$f\" ] && echo \"${f##*/}\"; done; echo end";

TEST(StartProgram, TheProgramGetsOnlyTheStandardDescriptorsAndIsReapedOnceItEnds) {
  TempHome home;
  SetProcessStartService(nullptr);
  // What this process holds and did not mark close-on-exec: a file and a connected pair of sockets
  // (as a library's connection to a server would be).
  const int file = ::open("/proc/self/exe", O_RDONLY);
  int pair[2] = {-1, -1};
  ASSERT_GE(file, 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::string out = home.Path("fds.txt");
  const int pid = StartProgram("/bin/sh", {"-c", kListDescriptors, out});
  ::close(file);
  ::close(pair[0]);
  ::close(pair[1]);
  ASSERT_GT(pid, 0);

  std::string listed;
  ASSERT_TRUE(WaitFor([&] {
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    listed = text.str();
    return listed.size() >= 4 && listed.compare(listed.size() - 4, 4, "end\n") == 0;
  }, 10s)) << "the program did not report: " << listed;
  EXPECT_EQ(listed, "0\n1\n2\nend\n");

  // Once it ended nobody but StartProgram waits for it: it is reaped, no zombie stays.
  EXPECT_TRUE(WaitFor([&] { return !ProgramRunning(pid); }, 10s)) << "still counted as running";
  struct stat st;
  EXPECT_TRUE(WaitFor([&] { return ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0; }, 10s))
      << "the ended program waits to be reaped";
}

// What whoever started this process left open (a shell's descriptors, a launcher's) is not passed
// on; the standard descriptors are.
TEST(MakeDescriptorsCloseOnExec, WhatTheProcessWasGivenIsNotPassedOnButTheStandardOnesAre) {
  const int given = ::open("/proc/self/exe", O_RDONLY);
  ASSERT_GE(given, 0);
  ASSERT_FALSE(::fcntl(given, F_GETFD) & FD_CLOEXEC);
  MakeDescriptorsCloseOnExec();
  EXPECT_TRUE(::fcntl(given, F_GETFD) & FD_CLOEXEC);
  for (int standard = 0; standard <= 2; ++standard) {
    const int flags = ::fcntl(standard, F_GETFD);
    if (flags >= 0) {
      EXPECT_FALSE(flags & FD_CLOEXEC) << standard;
    }
  }
  ::close(given);
}

TEST(StartProgram, AProgramThatRunsIsCountedUntilItEndsAndAMissingOneIsNotStarted) {
  SetProcessStartService(nullptr);
  EXPECT_EQ(StartProgram("/nonexistent/program", {}), -1);
  const int pid = StartProgram("/bin/sleep", {"30"});
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(ProgramRunning(pid));
  EXPECT_FALSE(ProgramRunning(::getpid())) << "not started by StartProgram";
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return !ProgramRunning(pid); }, 10s));
}

std::vector<std::string> Split(const char16_t* line) {
  std::vector<std::string> out;
  for (const CString& a : SplitCommandLine(line)) out.push_back(a.ToUtf8());
  return out;
}

TEST(SplitCommandLine, FollowsTheCRuntimeRules) {
  struct Case {
    const char16_t* line;
    std::vector<std::string> args;
  } cases[] = {
      {u"a \"b c\" d", {"a", "b c", "d"}},
      {u"x\\\"y", {"x\"y"}},
      {u"\"C:\\d\\\"", {"C:\\d\""}},
      {u"a\\\\\\\\\"b c\"", {"a\\\\b c"}},
      {u"two words", {"two", "words"}},
      // Backslashes not before a quote stay; an odd run before a quote makes it literal.
      {u"a\\b\\\\c \\\\\\\"q", {"a\\b\\\\c", "\\\"q"}},
      // "" inside quotes is a literal quote; "" alone is one empty argument.
      {u"\"a\"\"b\" \"\" end", {"a\"b", "", "end"}},
      // Leading, trailing and repeated blanks and tabs make no arguments.
      {u"  \t -lang:1  -cmy: \t", {"-lang:1", "-cmy:"}},
      {u"", {}},
      // An open quote runs to the end.
      {u"-des:\"/home/my folder/", {"-des:/home/my folder/"}},
      {u"-des:\"/home/x/\" -url:http://h/u.zip", {"-des:/home/x/", "-url:http://h/u.zip"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.args) << CString(c.line).ToUtf8();
}

}  // namespace
