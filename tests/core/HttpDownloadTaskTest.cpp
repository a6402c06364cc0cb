// CHttpDownloadTask against a server the test runs: each download ends in exactly one
// DownloadFinished with its tag, sent from the worker and handled on the UI thread while the worker
// waits; the file is written only from a whole reply and otherwise left as it was; a proxy's 407
// gets one resend; a window or task that goes away meanwhile harms nothing.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/HttpDownloadTask.h"
#include "fakes/RecordingWindow.h"
#include "platform/win/MessageQueue.h"
#include "support/HttpTestServer.h"
#include "support/MessageLoop.h"
#include "support/ProxyStub.h"
#include "support/RawTcp.h"
#include "support/TempHome.h"

namespace {

constexpr LPARAM kTag = 201;

// Holds the requests that reach it until the test opens it.
struct Latch {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [this] { return open; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    cv.notify_all();
  }
};

class HttpDownloadTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    home.Write("out/file.bin", "old");
    // Record whether the worker was still waiting in its send when the UI thread handled it.
    window.onMessage = [this](UINT message, WPARAM, LPARAM) -> LRESULT {
      if (message == DownloadFinished) workersWhileHandled.push_back(vthread::RunningWorkers());
      return 0;
    };
  }
  void TearDown() override {
    vthread::WaitForWorkers(20000);
    CMessageQueue::Instance().Shutdown();
  }
  // Waits for the worker to end and returns the DownloadFinished messages the window got.
  std::vector<RecordingWindow::Received> Finished() {
    EXPECT_TRUE(PumpUntil([] { return vthread::RunningWorkers() == 0; }));
    PumpMessages();
    return window.Of(DownloadFinished);
  }
  CString File() const { return CString::FromUtf8(home.Path("out/file.bin")); }

  TempHome home;
  RecordingWindow window;
  std::vector<int> workersWhileHandled;
};

TEST_F(HttpDownloadTaskTest, GetWritesTheFileOnlyFromAWholeReplyWithItsLength) {
  struct Case {
    const char* name;
    std::string answer;
    const char* path;  // below the program folder
    WPARAM ok;
    std::string file;  // the file afterwards
  } cases[] = {
      {"200 with length", HttpTestServer::Reply(200, std::string("data\0more", 9)), "out/file.bin", 1,
       std::string("data\0more", 9)},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n4\r\ndata\r\n0\r\n\r\n",
       "out/file.bin", 0, "old"},
      {"no length", "HTTP/1.0 200 OK\r\n\r\ndata", "out/file.bin", 0, "old"},
      {"empty", HttpTestServer::Reply(200, ""), "out/file.bin", 0, "old"},
      {"404", HttpTestServer::Reply(404, "missing"), "out/file.bin", 0, "old"},
      {"closed early", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly this", "out/file.bin", 0,
       "old"},
      {"folder missing", HttpTestServer::Reply(200, "data"), "none/file.bin", 0, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.received.clear();
    workersWhileHandled.clear();
    home.Write("out/file.bin", "old");
    HttpTestServer server([&](const HttpTestServer::Request&, int) { return c.answer; });
    CHttpDownloadTask task;
    task.StartGet(CString::FromUtf8(server.Url("/f")), CString::FromUtf8(home.Path(c.path)), window.hwnd, kTag);
    const auto got = Finished();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, c.ok);
    EXPECT_EQ(got[0].lParam, kTag);
    EXPECT_EQ(got[0].thread, std::this_thread::get_id());
    EXPECT_EQ(workersWhileHandled, std::vector<int>{1});  // a send: the worker waited for it
    EXPECT_EQ(home.Read("out/file.bin"), c.file);
  }
}

TEST_F(HttpDownloadTaskTest, AReplyPastTheLimitIsNotWritten) {
  // The pages, lists and version replies these downloads fetch are far below the limit; a reply
  // past it is a hostile one and leaves the file as it was.
  const struct {
    const char* name;
    std::size_t size;
    WPARAM ok;
  } cases[] = {
      {"at the limit", std::size_t(4 << 20), 1},
      {"one byte past it", std::size_t(4 << 20) + 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.received.clear();
    home.Write("out/file.bin", "old");
    const std::string body(c.size, 'x');
    HttpTestServer server([&](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, body); });
    CHttpDownloadTask task;
    task.StartGet(CString::FromUtf8(server.Url("/f")), File(), window.hwnd, kTag);
    const auto got = Finished();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, c.ok);
    EXPECT_EQ(home.Read("out/file.bin").size(), c.ok ? c.size : 3u);
  }
}

TEST_F(HttpDownloadTaskTest, AProxyAskingForCredentialsGetsOneResendWithEmptyOnes) {
  ProxyStub proxy(HttpTestServer::Reply(200, "through"));
  ProxyEnvironment environment(proxy.Url());
  CHttpDownloadTask task;
  task.StartGet(u"http://files.example/f.txt", File(), window.hwnd, kTag);
  const auto got = Finished();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, 1u);
  const auto requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Target(), "http://files.example/f.txt");
  EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "");
  EXPECT_EQ(requests[1].Header("Proxy-Authorization"), "Basic Og==");  // user and password empty
  EXPECT_EQ(home.Read("out/file.bin"), "through");
}

TEST_F(HttpDownloadTaskTest, PostWritesTheReplyUpToItsFirstZeroByteAndNothingAfterAFailure) {
  struct Case {
    const char* name;
    bool refused;
    WPARAM ok;
    std::string file;
  } cases[] = {
      {"success", false, 1, "abc"},
      {"refused", true, 0, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.received.clear();
    home.Write("out/file.bin", "old");
    HttpTestServer server(
        [](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, std::string("abc\0def", 7)); });
    const std::string url = c.refused ? "http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()) + "/" : server.Url("/p");
    CHttpDownloadTask task;
    task.StartPost(CString::FromUtf8(url), File(), window.hwnd, 1, kTag);
    const auto got = Finished();
    ASSERT_EQ(got.size(), 1u);  // no stray (0, 0) before the result
    EXPECT_EQ(got[0].wParam, c.ok);
    EXPECT_EQ(got[0].lParam, kTag);
    EXPECT_EQ(home.Read("out/file.bin"), c.file);
    if (!c.refused) {
      EXPECT_EQ(server.Requests().at(0).Method(), "POST");
    }
  }
}

TEST_F(HttpDownloadTaskTest, AWindowDestroyedMeanwhileGetsNothingAndNothingBlocks) {
  Latch latch;
  HttpTestServer server([&](const HttpTestServer::Request&, int) {
    latch.Wait();
    return HttpTestServer::Reply(200, "late");
  });
  auto doomed = std::make_unique<RecordingWindow>();
  CHttpDownloadTask task;
  task.StartGet(CString::FromUtf8(server.Url("/f")), File(), doomed->hwnd, kTag);
  ASSERT_TRUE(server.WaitForRequests(1));
  doomed.reset();
  latch.Open();
  ASSERT_TRUE(PumpUntil([] { return vthread::RunningWorkers() == 0; }));
  EXPECT_EQ(home.Read("out/file.bin"), "late");
}

TEST_F(HttpDownloadTaskTest, ATaskRestartedOrDestroyedWhileItsWorkerRunsIsNotReadByIt) {
  Latch latch;
  HttpTestServer server([&](const HttpTestServer::Request& r, int) {
    latch.Wait();
    return HttpTestServer::Reply(200, r.Target());
  });
  auto task = std::make_unique<CHttpDownloadTask>();
  task->StartGet(CString::FromUtf8(server.Url("/first")), File(), window.hwnd, 1);
  task->StartPost(CString::FromUtf8(server.Url("/second")), CString::FromUtf8(home.Path("out/second.bin")),
                  window.hwnd, 0, 2);
  ASSERT_TRUE(server.WaitForRequests(2));
  task.reset();
  latch.Open();
  const auto got = Finished();
  ASSERT_EQ(got.size(), 2u);
  std::set<LPARAM> tags{got[0].lParam, got[1].lParam};
  EXPECT_EQ(tags, (std::set<LPARAM>{1, 2}));
  EXPECT_EQ(home.Read("out/file.bin"), "/first");
  EXPECT_EQ(home.Read("out/second.bin"), "/second");
}

}  // namespace
