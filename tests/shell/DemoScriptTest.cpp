// scripts/demo without a display, on the built tree: it logs in as the demo account, prints the
// path of a picture of the main frame that exists, and the broker and the terminal have both
// ended when it returns with status 0.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "support/TempHome.h"

TEST(DemoScript, HeadlessRunEndsWithAPictureAndNoProcessLeft) {
  TempHome home;  // the demo program folder
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VRM2_BUILD_DIR='") +
                          VRM2_BUILD_DIR + "' VRM2_DEMO_HOME='" + home.Path("demo") +
                          "' VRM2_DEMO_TIMEOUT=30 '" VRM2_SOURCE_DIR "/scripts/demo' --no-build 2>&1";
  FILE* pipe = ::popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  const int status = ::pclose(pipe);

  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(vrm2: main window: (\S+\.png))"))) << out;
  EXPECT_TRUE(std::filesystem::exists(m[1].str())) << out;
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("no display"), std::string::npos) << out;
  std::smatch pid;
  ASSERT_TRUE(std::regex_search(out, pid, std::regex(R"("pid": (\d+))"))) << out;
  EXPECT_NE(::kill(std::stoi(pid[1]), 0), 0) << "the broker still runs";
  EXPECT_NE(out.find("vrm2: "), std::string::npos);
}
