// The desktop programs the logged-in terminal starts on a real X display, each the kit's fake that
// reports what it was given: the calculator (started by the terminal itself) and the desktop's
// opener with the help document (started through the toolkit) hold only the standard descriptors,
// none of the terminal's broker connections or files, and once they end nothing of them stays
// behind (no process waits to be reaped) while the terminal runs on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "XrealKit.h"

namespace xreal {
namespace {

struct StartedRun {
  int pid = -1;
  std::vector<std::string> descriptors;  // "N target", one per descriptor held
};

// The runs a reporting program reported in full so far.
std::vector<StartedRun> ReadRuns(const std::vector<std::string>& lines) {
  std::vector<StartedRun> runs;
  StartedRun run;
  bool open = false;
  for (const std::string& line : lines) {
    if (line.rfind("pid ", 0) == 0) {
      run = StartedRun{std::atoi(line.c_str() + 4), {}};
      open = true;
    } else if (line == "end") {
      if (open) runs.push_back(run);
      open = false;
    } else if (open) {
      run.descriptors.push_back(line);
    }
  }
  return runs;
}

class StartedProgramsXreal : public XrealTest {};

TEST_F(StartedProgramsXreal, TheCalculatorAndTheOpenerHoldOnlyTheStandardDescriptorsAndLeaveNothingBehind) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  // First of the calculators looked for: found before any the machine has.
  Term().AddDescriptorReporter("gnome-calculator");
  Term().AddDescriptorReporter("xdg-open");
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  const struct {
    const char* program;
    QStringList menu;
    const char* item;
  } roads[] = {
      {"gnome-calculator", {"工具"}, "計算機"},
      {"xdg-open", {"幫助"}, "幫助文檔"},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.program);
    ASSERT_TRUE(ChooseMenu(road.menu, {{road.item}})) << "no " << road.item << " in the menu";
    std::vector<StartedRun> runs;
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
      return !(runs = ReadRuns(Term().ProgramDescriptors(road.program))).empty();
    }, 20s)) << road.program << " did not start";
    ASSERT_EQ(runs.size(), 1u);
    const StartedRun& run = runs.front();
    std::vector<std::string> beyond;
    for (const std::string& d : run.descriptors)
      if (d.rfind("0 ", 0) != 0 && d.rfind("1 ", 0) != 0 && d.rfind("2 ", 0) != 0) beyond.push_back(d);
    EXPECT_TRUE(beyond.empty()) << road.program << " was given " << ::testing::PrintToString(beyond);
    EXPECT_EQ(run.descriptors.size(), 3u) << ::testing::PrintToString(run.descriptors);
    // Ended at once: its process is gone, not left waiting for its parent to reap it.
    const std::string proc = "/proc/" + std::to_string(run.pid);
    struct stat st;
    EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) { return ::stat(proc.c_str(), &st) != 0; }, 20s))
        << road.program << " (" << run.pid << ") ended and still waits to be reaped";
  }
  EXPECT_TRUE(Term().Process().Running()) << "the terminal ended";
}

}  // namespace
}  // namespace xreal
