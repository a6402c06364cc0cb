// Two real terminals on one program folder: the second start hands over to the running one and
// ends before it writes anything; a socket left by a killed instance is replaced, not obeyed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A terminal on `home`, offscreen, with the test's XDG folders; its process id.
pid_t StartTerminal(const TempHome& home) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("VRM2_HOME", home.Path().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_DATA_HOME", home.Path("xdg/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.Path("xdg/config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.Path("xdg/run").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", home.Path("xdg/dirs").c_str(), 1);
    const std::string exe = std::string(VRM2_BUILD_DIR) + "/bin/vrm2";
    ::execl(exe.c_str(), "vrm2", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Waits up to `seconds` for the process to end; its exit status, or -1 while it runs.
int WaitExit(pid_t pid, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (std::chrono::steady_clock::now() > end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void Stop(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

const char* kSocket = "xdg/run/B11A6AC2-8CCD-49ad-A021-CD18669B7685.sock";

}  // namespace

TEST(SingleInstance, ASecondStartHandsOverAndEnds) {
  TempHome home;
  for (const char* dir : {"config", "lang"})
    fs::copy(std::string(VRM2_BUILD_DIR) + "/bin/" + dir, home.Path(dir), fs::copy_options::recursive);
  home.MakeDir("xdg/run");
  // A socket left by a killed instance: nothing listens on it.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", home.Path(kSocket).c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  const pid_t first = StartTerminal(home);
  const auto logText = [&] {
    std::string all;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(home.Path("log"), ec)) all += ReadAll(e.path());
    return all;
  };
  ASSERT_TRUE(WaitFor([&] { return fs::exists(home.Path("log")) && Count(logText(), "initinstance 16.1..") == 1; }, 20))
      << "the first terminal did not start";
  const auto entryTime = fs::last_write_time(home.Path("xdg/data/applications/zkvrm2.desktop"));
  const std::size_t logFiles = std::distance(fs::directory_iterator(home.Path("log")), fs::directory_iterator());

  const pid_t second = StartTerminal(home);
  EXPECT_EQ(WaitExit(second, 10), 0) << "the second start did not end";
  EXPECT_EQ(WaitExit(first, 0), -1) << "the first terminal ended";
  const std::string log = logText();
  EXPECT_EQ(Count(log, "It is starting..."), 1) << "the second start wrote to the log";
  EXPECT_EQ(std::size_t(std::distance(fs::directory_iterator(home.Path("log")), fs::directory_iterator())), logFiles);
  EXPECT_EQ(fs::last_write_time(home.Path("xdg/data/applications/zkvrm2.desktop")), entryTime);
  // Before a login the running terminal changes nothing (and writes no "recv active" line).
  EXPECT_EQ(Count(log, "recv active"), 0);
  Stop(first);

  // With no listener left the next start runs as a first instance.
  const pid_t third = StartTerminal(home);
  EXPECT_TRUE(WaitFor([&] { return Count(logText(), "It is starting...") == 2; }, 20));
  EXPECT_EQ(WaitExit(third, 0), -1);
  Stop(third);
}
