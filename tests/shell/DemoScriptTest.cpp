// scripts/demo without a display, on the built tree: it logs in as the demo account, prints the
// path of a picture of the main frame that exists, and the broker and the terminal have both
// ended when it returns with status 0.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "support/TempHome.h"

TEST(DemoScript, HeadlessRunEndsWithAPictureAndNoProcessLeft) {
  TempHome home;  // the demo program folder
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VRM2_BUILD_DIR='") +
                          VRM2_BUILD_DIR + "' VRM2_DEMO_HOME='" + home.Path("demo") +
                          "' VRM2_DEMO_TIMEOUT=150 '" VRM2_SOURCE_DIR "/scripts/demo' --no-build 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  const int status = ::pclose(pipe);

  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(vrm2: main window: (\S+\.png))"))) << out;
  EXPECT_TRUE(std::filesystem::exists(m[1].str())) << out;
  // The picture was taken once the quote board, the chart's history and the tick list had come.
  EXPECT_EQ(out.find("did not come"), std::string::npos) << out;
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("no display"), std::string::npos) << out;
  std::smatch pid;
  ASSERT_TRUE(std::regex_search(out, pid, std::regex(R"("pid": (\d+))"))) << out;
  EXPECT_NE(::kill(std::stoi(pid[1]), 0), 0) << "the broker still runs";
  EXPECT_NE(out.find("vrm2: "), std::string::npos);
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
