// The crash reporter: a process that crashes after Install leaves one record under log/.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/faultcast/Faultcast.h"
#include "support/TempHome.h"

namespace {

// The error_code overload makes a missing folder give an empty list instead of an exception, so a
// crash that left no record shows up as a wrong count.
std::vector<std::filesystem::path> FilesIn(const std::string& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path());
  return out;
}

std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Faultcast, ACrashAfterInstallLeavesOneRecord) {
  TempHome home;
  // The crash happens in a child, so the test runner survives it. The temporary home exists before
  // the fork, so both processes mean the same log folder.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Faultcast::Install(nullptr, u"crash-reports@vrm2.invalid", u"error report");
    Faultcast::SetReportOptions(Faultcast::kOptionCaption, u"错误报告");
    Faultcast::SetReportOptions(Faultcast::kOptionMiniDump, 1);
    Faultcast::SetReportOptions(Faultcast::kOptionProduct, u"VRM2");
    ::raise(SIGSEGV);
    // _exit would end the child without running destructors or the checks below; the parent would
    // then see a normal exit and fail at WIFSIGNALED.
    _exit(0);  // not reached
  }
  int status = 0;
  // Waiting for the child's end comes before reading the folder, so the record is no longer being
  // written.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);  // the crash still ends the process as a crash
  const auto files = FilesIn(home.Path("log"));
  ASSERT_EQ(files.size(), 1u);
  const std::string record = Read(files[0]);
  EXPECT_NE(record.find("错误报告"), std::string::npos);
  EXPECT_NE(record.find("VRM2"), std::string::npos);
  EXPECT_NE(record.find("signal: 11"), std::string::npos);
}

TEST(Faultcast, ARecorderTakesTheCallsInstead) {
  TempHome home;
  std::vector<std::string> calls;
  Faultcast::SetCallRecorder([&](const std::string& c) { calls.push_back(c); });
  EXPECT_TRUE(Faultcast::Install(nullptr, u"box", u"error report"));
  EXPECT_TRUE(Faultcast::SetReportOptions(9, u"VRM2"));
  // A refused option returns false and is not recorded, hence two entries for three calls.
  EXPECT_FALSE(Faultcast::SetReportOptions(3, u"?"));
  // The recorder holds a reference to the local calls, so it is removed before that vector goes.
  Faultcast::SetCallRecorder(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"Install(null, box, error report)", "SetReportOptions(9, VRM2)"}));
  EXPECT_FALSE(std::filesystem::exists(home.Path("log")));  // no handler, no folder
}
