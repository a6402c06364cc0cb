// scripts/demo without a display, on the built tree: it logs in as the demo account, prints the
// path of a picture of the main frame that exists, and the broker and the terminal have both
// ended when it returns with status 0. Every other outcome ends with a status and words of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/TempHome.h"
#include "support/WaitBudget.h"

namespace {

struct DemoRun {
  std::string out;
  int status = -1;  // the script's exit status
};

// scripts/demo --no-build without a display, with `env` ("NAME=value ...") added.
DemoRun RunDemoScript(const std::string& demoHome, const std::string& env) {
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VRM2_BUILD_DIR='") +
                          VRM2_BUILD_DIR + "' VRM2_DEMO_HOME='" + demoHome + "' " + env + " '" VRM2_SOURCE_DIR
                          "/scripts/demo' --no-build 2>&1";
  DemoRun run;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return run;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) run.out += buf;
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

}  // namespace

TEST(DemoScript, HeadlessRunEndsWithAPictureAndNoProcessLeft) {
  TempHome home;  // the demo program folder
  const DemoRun run = RunDemoScript(home.Path("demo"), "VRM2_DEMO_TIMEOUT=150");
  const std::string& out = run.out;

  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(vrm2: main window: (\S+\.png))"))) << out;
  EXPECT_TRUE(std::filesystem::exists(m[1].str())) << out;
  // The picture was taken once the quote board, the chart's history and the tick list had come.
  EXPECT_EQ(out.find("did not come"), std::string::npos) << out;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("no display"), std::string::npos) << out;
  std::smatch pid;
  ASSERT_TRUE(std::regex_search(out, pid, std::regex(R"("pid": (\d+))"))) << out;
  EXPECT_NE(::kill(std::stoi(pid[1]), 0), 0) << "the broker still runs";
  EXPECT_NE(out.find("vrm2: "), std::string::npos);
}

// A user whose page is the four-chart page (two K-line charts, a tick chart, an intraday chart):
// the run takes its picture once each chart has the data of the chart it shows, and ends with 0.
TEST(DemoScript, AFourChartPageIsPicturedOnceEachChartShowsItsData) {
  TempHome home;
  home.Write("demo/UserData/80001/setting.ini",
             "[DefaultMode]\nChartMode=4\nLastTime=1767225600\n[MZSM]\nNotShowAgain=1\n");
  const DemoRun run = RunDemoScript(home.Path("demo"), "VRM2_DEMO_TIMEOUT=150");
  std::string log;
  for (const auto& file : std::filesystem::directory_iterator(home.Path("demo/log")))
    if (file.path().extension() == ".txt") log += home.Read("demo/log/" + file.path().filename().string());
  ASSERT_NE(log.find("the four-chart page is built"), std::string::npos) << "the run showed another page";
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(vrm2: main window: \S+\.png\n)"))) << run.out;
  EXPECT_EQ(run.out.find("did not come"), std::string::npos) << run.out;
  EXPECT_EQ(run.status, 0) << run.out;
}

// A folder whose user chose traditional Chinese or English: the run logs in in that language and
// leaves it the folder's, so the next start of the folder comes up in it again.
TEST(DemoScript, TheRunLogsInWithTheFoldersLanguage) {
  const struct {
    const char* name;
    int language;
  } rows[] = {{"traditional Chinese", 1}, {"English", 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempHome home;
    const std::string chosen = "[INFO]\nnLang=" + std::to_string(row.language) + "\n";
    home.Write("demo/UserData/User.ini", chosen);
    const DemoRun run = RunDemoScript(home.Path("demo"), "VRM2_DEMO_TIMEOUT=150");
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string after = home.Read("demo/UserData/User.ini");
    EXPECT_NE(after.find("nLang=" + std::to_string(row.language) + "\n"), std::string::npos) << after;
  }
}

// The outcomes that are no picture of a live main window: each its own status and its own words,
// none taken for another (a login that never ended used to read "a terminal is already running").
TEST(DemoScript, EachOutcomeHasItsOwnStatusAndWords) {
  TempHome home;
  home.MakeDir("run");
  home.Write("not-a-folder", "a file where the picture's folder should be");
  const std::string runtime = "XDG_RUNTIME_DIR='" + home.Path("run") + "' ";
  struct Case {
    const char* name;
    std::string env;
    int status;
    const char* words;
  };
  const auto check = [&](const Case& c) {
    const DemoRun run = RunDemoScript(home.Path("demo-" + std::to_string(c.status)), c.env);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.out;
    EXPECT_NE(run.out.find(c.words), std::string::npos) << c.name << "\n" << run.out;
    if (c.status != 3) {
      EXPECT_EQ(run.out.find("already running"), std::string::npos) << c.name << "\n" << run.out;
    }
  };

  // A terminal already runs on this desktop: its instance channel lies in the same runtime folder.
  ASSERT_EQ(std::system(("'" VRM2_SOURCE_DIR "/scripts/demo-home' '" VRM2_BUILD_DIR "/bin' '" + home.Path("first") +
                         "' > /dev/null").c_str()),
            0);
  std::string program = std::string(VRM2_BUILD_DIR) + "/bin/vrm2";
  std::vector<std::string> env = {"VRM2_HOME=" + home.Path("first"), "QT_QPA_PLATFORM=offscreen",
                                  "XDG_RUNTIME_DIR=" + home.Path("run"), "HOME=" + home.Path(), "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {program.data(), nullptr};
  pid_t first = -1;
  ASSERT_EQ(posix_spawn(&first, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  const auto listening = [&] {
    std::error_code ec;
    return !std::filesystem::is_empty(home.Path("run"), ec);
  };
  const auto end = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(60));
  while (!listening() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(listening()) << "the first terminal never listened";
  check({"handed over", runtime, 3, "demo: a terminal is already running (it was brought to the front)"});
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);

  const Case alone[] = {
      // The broker refuses the password: the main window never comes; the login window's picture.
      {"no main window in time", runtime + "VRM2_DEMO_PASSWORD=wrong VRM2_DEMO_TIMEOUT=8", 4,
       "demo: the main window did not come within 8 s"},
      // The main window comes, but its picture cannot be written where it is asked for.
      {"no picture", runtime + "VRM2_DEMO_TIMEOUT=150 VRM2_DEMO_PNG='" + home.Path("not-a-folder/demo.png") + "'", 6,
       "demo: no picture could be written"},
  };
  for (const Case& c : alone) check(c);
}

// scripts/demo-home on a folder laid out by an older build: what the build ships replaces the
// program's files, the user's settings stay, and the folder's data files are its own.
TEST(DemoScript, AFolderLaidOutBeforeGetsTheShippedConfigAndKeepsTheUsersSettings) {
  TempHome tree;
  // The built program folder.
  tree.Write("bin/config/zkclt.ini", "[BLOCK]\nblockid1=255\n");
  tree.Write("bin/config/demo/candlefetch.ini", "[log]\nclient_loglevel=1\n");
  tree.Write("bin/config/zksvr.ini", "[system]\ntray=0\n");
  tree.Write("bin/config/zksvrdemo.ini", "[ZKGAMESVR]\ncount=1\n");
  tree.Write("bin/DATA/Formular", "formulas");
  tree.Write("bin/DATA/tradeinfo.db", "a run on the build's own folder");
  tree.Write("bin/lang/zh_CN.txt", "texts");
  // The folder as an older build and its user left it: DATA linked to the build's, an old
  // client file without blocks, the user's switch, a log and a user's file.
  tree.Write("home/config/zkclt.ini", "[TEXT]\n");
  tree.Write("home/config/demo/candlefetch.ini", "[log]\nclient_loglevel=0\n");
  tree.Write("home/config/zksvr.ini", "[system]\ntray=1\n");
  tree.Write("home/UserData/User.ini", "[DEMO]\nname=80001\n");
  tree.Write("home/log/2026-12-1.txt", "a line\n");
  std::filesystem::create_directory_symlink(tree.Path("bin/DATA"), tree.Path("home/DATA"));

  const std::string cmd = "'" VRM2_SOURCE_DIR "/scripts/demo-home' '" + tree.Path("bin") + "' '" + tree.Path("home") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  const struct {
    const char* file;
    const char* bytes;
  } expected[] = {
      {"config/zkclt.ini", "[BLOCK]\nblockid1=255\n"},                // shipped: replaced
      {"config/demo/candlefetch.ini", "[log]\nclient_loglevel=1\n"},  // shipped: replaced
      {"config/zksvrdemo.ini", "[ZKGAMESVR]\ncount=1\n"},             // shipped: added
      {"config/zksvr.ini", "[system]\ntray=1\n"},                     // the user's: kept
      {"UserData/User.ini", "[DEMO]\nname=80001\n"},
      {"log/2026-12-1.txt", "a line\n"},
      {"DATA/Formular", "formulas"},
      {"lang/zh_CN.txt", "texts"},
  };
  for (const auto& e : expected) EXPECT_EQ(tree.Read(std::string("home/") + e.file), e.bytes) << e.file;
  EXPECT_FALSE(std::filesystem::is_symlink(tree.Path("home/DATA")));
  EXPECT_FALSE(tree.Exists("home/DATA/tradeinfo.db"));
  EXPECT_FALSE(tree.Exists("home/config/zkclt.ini.new"));

  // A fresh folder gets the user's file too.
  ASSERT_EQ(std::system(("'" VRM2_SOURCE_DIR "/scripts/demo-home' '" + tree.Path("bin") + "' '" + tree.Path("fresh") + "'").c_str()), 0);
  EXPECT_EQ(tree.Read("fresh/config/zksvr.ini"), "[system]\ntray=0\n");
}
