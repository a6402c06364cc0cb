// Two real terminals on one program folder: the second hands the first its activation and ends
// before it writes anything; a channel left by a killed instance does not stop the next start.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <atomic>

#include "AppTestKit.h"
#include "platform/win/qt/InstanceChannel.h"
#include "support/TempHome.h"
#include "support/WaitBudget.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChannel = "run/B11A6AC2-8CCD-49ad-A021-CD18669B7685";

class Terminals {
 public:
  Terminals() {
    const fs::path bin = fs::path(VRM2_BUILD_DIR) / "bin";
    for (const auto& entry : fs::directory_iterator(bin)) {
      const std::string name = entry.path().filename();
      if (name == "config" || name == "vrm2" || name == "vrm2-demo-server") continue;
      fs::create_symlink(entry.path(), home.Path(name));
    }
    fs::copy(bin / "config", home.Path("config"), fs::copy_options::recursive);
    for (const char* dir : {"log", "UserData", "xdg/data", "xdg/config", "xdg/etc", "run"}) home.MakeDir(dir);
  }
  ~Terminals() {
    for (pid_t pid : running_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Starts the terminal; its standard error goes to stderr-<n>.txt.
  pid_t Start() {
    const std::string program = std::string(VRM2_BUILD_DIR) + "/bin/vrm2";
    std::vector<std::string> env = {"VRM2_HOME=" + home.Path(), "VRM2_DEBUG=1", "QT_QPA_PLATFORM=offscreen",
                                    "XDG_DATA_HOME=" + home.Path("xdg/data"),
                                    "XDG_CONFIG_HOME=" + home.Path("xdg/config"),
                                    "XDG_CONFIG_DIRS=" + home.Path("xdg/etc"), "XDG_RUNTIME_DIR=" + home.Path("run"),
                                    "HOME=" + home.Path(), "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string err = home.Path("stderr-" + std::to_string(++started_) + ".txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    running_.insert(pid);
    return pid;
  }

  // The exit status once it ended within `seconds`, or -1.
  int WaitExit(pid_t pid, int seconds) {
    const auto end = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(seconds));
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        running_.erase(pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  void Kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    running_.erase(pid);
  }

  // True once a live instance answers on the channel.
  bool WaitListening(int seconds) {
    const auto end = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(seconds));
    while (std::chrono::steady_clock::now() < end) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      std::strncpy(addr.sun_path, home.Path(kChannel).c_str(), sizeof addr.sun_path - 1);
      const bool live = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      if (live) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The files below the program folder's log/ (the first instance may still write to its own)
  // and below the desktop folders, these with their sizes.
  std::set<std::string> Files() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(home.Path("log"))) out.insert(e.path().string());
    for (const auto& e : fs::recursive_directory_iterator(home.Path("xdg")))
      if (e.is_regular_file()) out.insert(e.path().string() + " " + std::to_string(e.file_size()));
    return out;
  }

  // How often the program folder's logs say a start began.
  int Starts() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(home.Path("log"))) {
      const std::string text = home.Read("log/" + e.path().filename().string());
      for (std::size_t at = text.find("It is starting..."); at != std::string::npos;
           at = text.find("It is starting...", at + 1))
        ++n;
    }
    return n;
  }

  TempHome home;

 private:
  std::set<pid_t> running_;
  int started_ = 0;
};

}  // namespace

TEST(SingleInstance, ASecondStartActivatesTheFirstAndLeavesNothing) {
  Terminals t;
  const pid_t first = t.Start();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(t.WaitListening(20)) << t.home.Read("stderr-1.txt");
  EXPECT_TRUE(t.home.Exists("xdg/data/applications/zkvrm2.desktop"));
  const std::set<std::string> before = t.Files();
  // A stage folder of an installation, as an updater at work has it: a second start, which hands
  // over and ends, runs no recovery over it.
  t.home.MakeDir(".update-stage-atwork/new");
  t.home.MakeDir(".update-stage-atwork/old");

  // The second start says where it was started that the running terminal came to the front, and
  // its status says it ran no terminal of its own.
  const pid_t second = t.Start();
  ASSERT_GT(second, 0);
  EXPECT_EQ(t.WaitExit(second, 60), CCorvaneApp::kExitHandedOver) << t.home.Read("stderr-2.txt");
  EXPECT_NE(t.home.Read("stderr-2.txt").find("a terminal is already running; it was brought to the front"), std::string::npos)
      << t.home.Read("stderr-2.txt");
  EXPECT_EQ(t.Files(), before);
  EXPECT_TRUE(t.home.Exists(".update-stage-atwork/new"));
  EXPECT_EQ(t.Starts(), 1);
  // Nobody has logged in on the first: it takes the activation without a word.
  const std::string log = t.home.Read("log/" + fs::directory_iterator(t.home.Path("log"))->path().filename().string());
  EXPECT_EQ(log.find("recv active"), std::string::npos);
  EXPECT_NE(t.home.Read("stderr-1.txt").find("instance channel: 0x5BC (100, 0) posted to "
                                             "[B11A6AC2-8CCD-49ad-A021-CD18669B7685]"),
            std::string::npos)
      << t.home.Read("stderr-1.txt");
  EXPECT_EQ(t.WaitExit(first, 0), -1);  // the first runs on

  // A killed instance leaves its socket behind: the next start runs as a first instance and
  // takes the channel over, and a start after it finds that one.
  t.Kill(first);
  ASSERT_TRUE(t.home.Exists(kChannel));
  const pid_t third = t.Start();
  ASSERT_GT(third, 0);
  ASSERT_TRUE(t.WaitListening(20)) << t.home.Read("stderr-3.txt");
  EXPECT_EQ(t.WaitExit(third, 0), -1);
  // The instance that goes on running does recover: a stage without a journal never reached the
  // commit and goes.
  EXPECT_FALSE(t.home.Exists(".update-stage-atwork"));
  const pid_t fourth = t.Start();
  EXPECT_EQ(t.WaitExit(fourth, 60), CCorvaneApp::kExitHandedOver) << t.home.Read("stderr-4.txt");
  EXPECT_NE(t.home.Read("stderr-3.txt").find("instance channel: 0x5BC (100, 0) posted to"), std::string::npos);
}

// In one process: the frame that start-up made is what the channel reaches, and the exit closes
// the channel again.
TEST_F(AppTest, TheChannelReachesTheFrameStartUpMade) {
  const std::string run = home.Path("run");
  const std::string oldRun = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  ASSERT_TRUE(MakeApp().InitInstance());
  std::atomic<int> answer{-1};
  std::thread second([&] { answer = PostToRunningInstance(GetInstanceWndClassName(), 0x5BC, 100); });
  const auto end = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(10));
  while ((answer < 0 || rec.activations.empty()) && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    PumpMessages();
  }
  second.join();
  EXPECT_EQ(answer, TRUE);
  EXPECT_EQ(rec.activations, (std::vector<std::pair<WPARAM, LPARAM>>{{100, 0}}));
  EXPECT_TRUE(home.Exists("run/B11A6AC2-8CCD-49ad-A021-CD18669B7685"));
  Exit();
  EXPECT_FALSE(home.Exists("run/B11A6AC2-8CCD-49ad-A021-CD18669B7685"));
  ::setenv("XDG_RUNTIME_DIR", oldRun.c_str(), 1);
}
