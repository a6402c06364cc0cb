// The single-instance channel: a second start's request reaches the running instance's window of
// the class, and nothing else gets through. The second start runs on a thread of its own here,
// while this thread serves the channel as the running instance's event loop would.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/WinMessages.h"
#include "platform/win/qt/InstanceChannel.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/Wnd.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"
#include "support/WaitBudget.h"

namespace {

constexpr const char16_t* kClass = u"B11A6AC2-8CCD-49ad-A021-CD18669B7685";

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received&) const = default;
};

class InstanceWnd : public CWnd {
 public:
  InstanceWnd() {
    WNDCLASSW existing;
    if (!GetClassInfoW(nullptr, kClass, &existing)) {
      WNDCLASSW wc{};
      wc.lpszClassName = kClass;
      RegisterClassW(&wc);
    }
    CreateEx(0, kClass, u"", WS_POPUP, RECT{0, 0, 20, 20}, nullptr, 0);
  }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg >= WM_USER) received.push_back({msg, wParam, lParam});
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<Received> received;
};

// Runs `second` on its own thread and serves the channel and the window's queue meanwhile.
template <class R>
R WhileServing(std::function<R()> second) {
  std::atomic<bool> done{false};
  R result{};
  std::thread t([&] {
    result = second();
    done = true;
  });
  const auto end = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(10));
  while (!done && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    PumpMessages();
  }
  t.join();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(), PumpMessages();
  return result;
}

// What the listener answers to raw bytes, or "closed" when it drops the connection.
std::string RawAnswer(const QByteArray& request) {
  const QString path = QString::fromStdString(InstanceChannelPath(kClass).ToUtf8());
  return WhileServing<std::string>([&]() -> std::string {
    QLocalSocket s;
    s.connectToServer(path);
    if (!s.waitForConnected(testwait::BudgetMs(1000))) return "no connection";
    s.write(request);
    s.waitForBytesWritten(testwait::BudgetMs(1000));
    while (!s.canReadLine())
      if (!s.waitForReadyRead(testwait::BudgetMs(4000))) return "closed";
    return s.readLine().trimmed().toStdString();
  });
}

// A socket file with nobody listening, as a killed instance leaves it.
void LeaveStaleSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
}

class InstanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
    ::setenv("XDG_RUNTIME_DIR", home.Path("run").c_str(), 1);
  }
  void TearDown() override {
    StopInstanceListener();
    ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
  }
  BOOL SecondStart(UINT msg = 0x5BC, WPARAM wParam = 100) {
    return WhileServing<BOOL>([=] { return PostToRunningInstance(kClass, msg, wParam); });
  }
  TempHome home;
  std::string oldRuntime_;
};

TEST_F(InstanceChannelTest, TheRunningInstancesWindowGetsTheMessage) {
  EXPECT_EQ(InstanceChannelPath(kClass).ToUtf8(), home.Path("run/B11A6AC2-8CCD-49ad-A021-CD18669B7685"));
  EXPECT_EQ(InstanceChannelPath(u"../a b/c").ToUtf8(), home.Path("run/_._a_b_c"));

  EXPECT_FALSE(SecondStart());  // nobody listens yet
  InstanceWnd wnd;
  ASSERT_TRUE(StartInstanceListener(kClass));
  EXPECT_TRUE(StartInstanceListener(kClass));  // once is enough
  EXPECT_TRUE(SecondStart());
  EXPECT_EQ(wnd.received, (std::vector<Received>{{0x5BC, 100, 0}}));

  // Only application messages travel; anything else is answered "0" and posts nothing.
  wnd.received.clear();
  EXPECT_FALSE(SecondStart(WM_CLOSE, 0));
  struct Case {
    const char* request;
    const char* answer;
  } cases[] = {
      {"0x10,0\n", "0"},           // WM_CLOSE
      {"0x8000,1\n", "0"},         // past the application range
      {"hello\n", "0"},            //
      {"0x5BC,100,7\n", "0"},      // lParam is never carried
      {"0x5BC,-1\n", "0"},         //
      {"0x5BC,100\n", "1"},        // the real request, raw
      {"0x5BC,100", "closed"},     // no end of line: dropped after a while
  };
  for (const Case& c : cases) EXPECT_EQ(RawAnswer(c.request), c.answer) << c.request;
  QByteArray flood(200, 'x');
  EXPECT_EQ(RawAnswer(flood), "closed");
  EXPECT_EQ(wnd.received, (std::vector<Received>{{0x5BC, 100, 0}}));

  // Without a window of the class the second start is told no.
  wnd.DestroyWindow();
  EXPECT_FALSE(SecondStart());

  StopInstanceListener();
  EXPECT_FALSE(home.Exists("run/B11A6AC2-8CCD-49ad-A021-CD18669B7685"));
  EXPECT_FALSE(SecondStart());
}

TEST_F(InstanceChannelTest, AStaleSocketIsReplacedAndALiveOneLeftAlone) {
  InstanceWnd wnd;
  const std::string path = InstanceChannelPath(kClass).ToUtf8();
  ::mkdir(home.Path("run").c_str(), 0700);
  LeaveStaleSocket(path);
  EXPECT_FALSE(SecondStart());  // not obeyed
  ASSERT_TRUE(StartInstanceListener(kClass));
  EXPECT_TRUE(SecondStart());
  StopInstanceListener();

  // Another live owner keeps its channel.
  QLocalServer other;
  ASSERT_TRUE(other.listen(QString::fromStdString(path)));
  EXPECT_FALSE(StartInstanceListener(kClass));
  EXPECT_TRUE(home.Exists("run/B11A6AC2-8CCD-49ad-A021-CD18669B7685"));
}

TEST_F(InstanceChannelTest, ARunningInstanceBusyForSecondsIsWaitedFor) {
  // An instance still starting up may keep its event loop away for seconds on a loaded machine:
  // the second start waits for its answer rather than starting as a second instance.
  InstanceWnd wnd;
  ASSERT_TRUE(StartInstanceListener(kClass));
  std::atomic<int> result{-1};
  std::thread second([&] { result = PostToRunningInstance(kClass, 0x5BC, 100); });
  std::this_thread::sleep_for(std::chrono::seconds(4));  // the running instance's UI thread is busy
  const auto end = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(60));
  while (result == -1 && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    PumpMessages();
  }
  second.join();
  PumpMessages();
  EXPECT_EQ(result, TRUE);
  EXPECT_EQ(wnd.received, (std::vector<Received>{{0x5BC, 100, 0}}));
}

}  // namespace
