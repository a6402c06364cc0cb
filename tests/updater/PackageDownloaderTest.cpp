// Package downloads against servers the test runs on 127.0.0.1: results and error codes, progress,
// the part file that never survives a failure, the proxy's 407, cancelling, certificates, streaming.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "support/HttpTestServer.h"
#include "support/ProxyStub.h"
#include "support/RawTcp.h"
#include "support/SelfSignedCert.h"
#include "support/TempHome.h"
#include "updater/PackageDownloader.h"

namespace {

using Request = HttpTestServer::Request;
using Sender = HttpTestServer::Sender;

// Since 31 is odd, the values run through all 256 bytes before repeating: with seed 7 they start
// 7, 38, 69 and are back at 7 at index 256. Zero bytes and line ends are therefore among them. A
// block whose size is a multiple of 256, such as 8192 or 65536, can be sent repeatedly and still
// reads as one unbroken pattern.
std::string Pattern(std::size_t n, unsigned seed = 7) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = char((i * 31 + seed) & 0xFF);
  return s;
}

// Builds the response head by hand, so a script can announce a length that its body doesn't keep.
// Each line in `headers` must bring its own \r\n, because the Connection line and the blank line
// that ends the head follow directly.
std::string Head(int status, const std::string& headers) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + headers + "Connection: close\r\n\r\n";
}

// Limits of one second let the rows that wait for a timeout end soon, and with a retry delay of 0
// a refused connection costs no pause.
PackageDownloadOptions TestOptions() {
  PackageDownloadOptions o;
  o.connectTimeoutMs = 1000;
  o.stallTimeoutMs = 1000;
  o.connectRetryDelayMs = 0;
  return o;
}

class PackageDownloaderTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite has started a server thread; curl's global setup
  // should be done before other threads use the library.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

  // Only forms the path. A test whose download should succeed has to see to it that pkg exists.
  std::string Target() const { return home.Path("pkg/update.zip"); }
  // Every entry of the target's folder.
  std::vector<std::string> Folder() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code overload a missing folder yields an empty list instead of an exception.
    // An empty result thus proves that nothing was left only when the test has made the folder
    // itself.
    for (const auto& e : std::filesystem::directory_iterator(home.Path("pkg"), ec))
      names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  TempHome home;
};

// Records the (total, done) pairs in the order they arrive. The callback holds `this`, so the
// object must stay in place until the download has returned.
struct Progress {
  std::vector<std::pair<int, int>> calls;
  DownloadProgressFn Fn() {
    return [this](int total, int done) { calls.emplace_back(total, done); };
  }
};

// One server (and maybe a proxy in front of it) for one row.
struct Scene {
  std::unique_ptr<HttpTestServer> server;
  std::unique_ptr<HttpTestServer> proxy;
  // Members are destroyed in reverse order, so the proxy environment goes before the proxy whose
  // URL it was made from.
  std::unique_ptr<ProxyEnvironment> proxyEnv;
  std::string url;
};

Scene Serving(HttpTestServer::Script script) {
  Scene s;
  s.server = std::make_unique<HttpTestServer>(std::move(script));
  s.url = s.server->Url("/pkg/update.zip");
  return s;
}
Scene Streaming(HttpTestServer::StreamScript script) {
  Scene s;
  s.server = std::make_unique<HttpTestServer>(std::move(script));
  s.url = s.server->Url("/pkg/update.zip");
  return s;
}
// Takes ownership of `proxy`. The URL names a port that refuses connections, so a request that
// bypassed the proxy would fail instead of passing unnoticed.
Scene BehindProxy(HttpTestServer* proxy) {
  Scene s;
  s.proxy.reset(proxy);
  s.proxyEnv = std::make_unique<ProxyEnvironment>(proxy->Url());
  s.url = "http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()) + "/pkg/update.zip";  // only the proxy answers
  return s;
}

// 20000 bytes are more than two blocks of 8192 (8192 + 8192 + 3616), so a complete download has to
// report progress at least three times.
const std::string kBody = Pattern(20000);

TEST_F(PackageDownloaderTest, DownloadsEndWithTheFileOrTheirErrorCode) {
  struct Case {
    const char* what;
    // A function rather than a finished scene, so each server or proxy starts when its row runs
    // and is gone before the next row.
    std::function<Scene()> scene;
    // With a total of -1 progress counts from 0 up to the announced length. Otherwise it starts at
    // `offset`: 400 bytes with total 1000 and offset 600 end at (1000, 1000).
    int total, offset;
    BOOL result;
    int error;
    std::optional<std::string> file;  // the target afterwards; nullopt: as it was before ("old")
    std::pair<int, int> lastCall;  // progress; {0, 0}: no call. Every call has the same total, and
                                   // each advances by 1 to 8192 bytes from the base (0 or `offset`).
  };
  std::uint16_t silentPort = 0;
  const int silent = rawtcp::ListenLoopback(4, &silentPort);  // accepts in the kernel, never answers
  // Holds the stalled server's handler in its loop, keeping the connection open without data. It
  // is atomic because the handler reads it on another thread than the one that sets it.
  std::atomic<bool> rowDone{false};
  const Case cases[] = {
      {"200 with a length", [] { return Serving([](const Request&, int) { return HttpTestServer::Reply(200, kBody); }); },
       -1, 0, TRUE, 0, kBody, {20000, 20000}},
      {"a part of an overall total",
       [] { return Serving([](const Request&, int) { return HttpTestServer::Reply(200, kBody.substr(0, 400)); }); },
       1000, 600, TRUE, 0, kBody.substr(0, 400), {1000, 1000}},
      {"a body longer than its length: the announced bytes",
       [] { return Serving([](const Request&, int) { return Head(200, "Content-Length: 300\r\n") + kBody; }); }, -1,
       0, TRUE, 0, kBody.substr(0, 300), {300, 300}},
      {"a redirect is followed",
       [] {
         // The first request gets a 302 without a body, and the second, for /moved, gets the 10
         // bytes that the progress and the file must show.
         return Serving([](const Request& r, int) {
           return r.Target() == "/moved" ? HttpTestServer::Reply(200, "moved body")
                                         : HttpTestServer::Reply(302, "", "Location: /moved\r\n");
         });
       },
       -1, 0, TRUE, 0, std::string("moved body"), {10, 10}},
      {"404", [] { return Serving([](const Request&, int) { return HttpTestServer::Reply(404, "missing"); }); }, -1, 0,
       FALSE, 404, std::nullopt, {0, 0}},
      {"a status that is no number",
       [] { return Serving([](const Request&, int) { return std::string("HTTP/1.1 2x0 OK\r\nContent-Length: 3\r\n\r\nabc"); }); },
       -1, 0, FALSE, 0, std::nullopt, {0, 0}},
      {"closed after half the body",
       [] {
         // Sends the same 10000 of 20000 bytes as the stall row below, but returns at once. The
         // way the transfer ends decides the code: 2 when the connection closes early, 4 when it
         // stays open and silent.
         return Streaming([](const Request&, int, const Sender& send) {
           send(Head(200, "Content-Length: 20000\r\n") + kBody.substr(0, 10000));
         });
       },
       -1, 0, FALSE, 2, std::nullopt, {20000, 10000}},
      {"a stall after half the body",
       [&rowDone] {
         return Streaming([&rowDone](const Request&, int, const Sender& send) {
           send(Head(200, "Content-Length: 20000\r\n") + kBody.substr(0, 10000));
           while (!rowDone) std::this_thread::yield();
         });
       },
       -1, 0, FALSE, 4, std::nullopt, {20000, 10000}},
      {"no length (chunked)",
       [] {
         // The chunked body is complete and valid, yet the download must fail with 2 before any
         // progress, because no length was announced. A length of 0 gives the same result.
         return Serving([](const Request&, int) {
           return Head(200, "Transfer-Encoding: chunked\r\n") + "5\r\nhello\r\n0\r\n\r\n";
         });
       },
       -1, 0, FALSE, 2, std::nullopt, {0, 0}},
      {"a length of 0", [] { return Serving([](const Request&, int) { return HttpTestServer::Reply(200, ""); }); }, -1,
       0, FALSE, 2, std::nullopt, {0, 0}},
      {"refused",
       [] {
         Scene s;
         s.url = "http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()) + "/";
         return s;
       },
       -1, 0, FALSE, 4, std::nullopt, {0, 0}},
      {"accepts and never answers",
       [silentPort] {
         Scene s;
         s.url = "http://127.0.0.1:" + std::to_string(silentPort) + "/";
         return s;
       },
       -1, 0, FALSE, 4, std::nullopt, {0, 0}},
      {"a proxy asking once for credentials",
       [] { return BehindProxy(new ProxyStub(HttpTestServer::Reply(200, kBody.substr(0, 50)))); }, -1, 0, TRUE, 0,
       kBody.substr(0, 50), {50, 50}},
      {"a proxy asking twice",
       [] {
         // Answers 407 to whatever it is asked, so the second request, already carrying
         // credentials, is refused too and 407 becomes the result.
         return BehindProxy(new HttpTestServer([](const Request&, int) {
           return HttpTestServer::Reply(407, "", "Proxy-Authenticate: Basic realm=\"stub\"\r\n");
         }));
       },
       -1, 0, FALSE, 407, std::nullopt, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rowDone = false;
    // Puts the old content back for each row, so a failing row can show that the existing target
    // was left untouched.
    home.Write("pkg/update.zip", "old");
    Scene scene = c.scene();
    Progress progress;
    CPackageDownloader downloader(TestOptions());
    EXPECT_EQ(downloader.Download(CString::FromUtf8(scene.url), CString::FromUtf8(Target()), progress.Fn(), c.total,
                                  c.offset),
              c.result);
    // Must come after Download has returned, or the stall would end early, and before the scene is
    // destroyed, so that the waiting handler can finish.
    rowDone = true;
    EXPECT_EQ(downloader.m_nError, c.error);
    EXPECT_EQ(home.Read("pkg/update.zip"), c.file.value_or("old"));
    EXPECT_EQ(Folder(), std::vector<std::string>{"update.zip"});  // no part file left
    if (c.lastCall.first == 0) {
      EXPECT_TRUE(progress.calls.empty());
    } else {
      // An assertion that stops the test, since back() on an empty vector is undefined.
      ASSERT_FALSE(progress.calls.empty());
      EXPECT_EQ(progress.calls.back(), c.lastCall);
      // In the row with offset 600 the first call must lie above 600 and at most 8192 beyond it;
      // each later call is measured against the one before. This also rules out repeated and
      // backward reports.
      int before = c.total == -1 ? 0 : c.offset;
      for (const auto& call : progress.calls) {
        EXPECT_EQ(call.first, c.lastCall.first);
        EXPECT_GT(call.second, before);
        EXPECT_LE(call.second - before, 8192);
        before = call.second;
      }
    }
    if (c.error == 407) {
      // Exactly two requests: one answered with 407 and one retry. The check also guards the index
      // used next.
      ASSERT_EQ(scene.proxy->Requests().size(), 2u);
      EXPECT_EQ(scene.proxy->Requests()[1].Header("Proxy-Authorization"), "Basic Og==");  // empty user and password
    }
  }
  ::close(silent);
}

// The server would deliver the package, so error 1 can only come from the target's side. The
// downloader must not create the missing folder either.
TEST_F(PackageDownloaderTest, AMissingFolderIsAFileError) {
  HttpTestServer server([](const Request&, int) { return HttpTestServer::Reply(200, kBody); });
  CPackageDownloader downloader(TestOptions());
  EXPECT_FALSE(downloader.Download(CString::FromUtf8(server.Url()), CString::FromUtf8(home.Path("none/update.zip")),
                                   nullptr));
  EXPECT_EQ(downloader.m_nError, 1);
  EXPECT_FALSE(std::filesystem::exists(home.Path("none")));
}

// Both the download and the size query go to the same server, so the loop checks the requests of
// both. The size query must use GET as well, not HEAD.
TEST_F(PackageDownloaderTest, RequestsAskForAFreshCopy) {
  HttpTestServer server([](const Request&, int) { return HttpTestServer::Reply(200, "x"); });
  CPackageDownloader downloader(TestOptions());
  home.MakeDir("pkg");
  ASSERT_TRUE(downloader.Download(CString::FromUtf8(server.Url("/a.zip")), CString::FromUtf8(Target()), nullptr));
  EXPECT_EQ(QueryPackageSize(CString::FromUtf8(server.Url("/a.zip")), nullptr, TestOptions()), 1);
  for (const Request& r : server.Requests()) {
    EXPECT_EQ(r.requestLine, "GET /a.zip HTTP/1.1");
    EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(r.Header("Pragma"), "no-cache");
  }
}

TEST_F(PackageDownloaderTest, TheSizeQueryReadsTheLengthAndNeverTheBody) {
  struct Case {
    const char* what;
    std::function<Scene()> scene;
    // -1 marks a failed query, while 0 means the server answered without giving a length, which is
    // not an error here.
    int size;
    int error;
  };
  // The body is held back until the query has returned: a client that waited for it would stall.
  std::atomic<bool> answered{false};
  std::uint16_t silentPort = 0;
  const int silent = rawtcp::ListenLoopback(4, &silentPort);  // accepts in the kernel, never answers
  const Case cases[] = {
      {"a length of 777",
       [&answered] {
         return Streaming([&answered](const Request&, int, const Sender& send) {
           // The head goes out alone. A client that waited for the 777 bytes would run into the
           // stall limit of 1000 ms and return -1 instead of 777.
           send(Head(200, "Content-Length: 777\r\n"));
           while (!answered) std::this_thread::yield();
           send(Pattern(777));
         });
       },
       777, -99},
      {"no length",
       [] {
         return Serving([](const Request&, int) {
           // The same answer that makes a download fail with 2 is a valid result for the size
           // query.
           return Head(200, "Transfer-Encoding: chunked\r\n") + "5\r\nhello\r\n0\r\n\r\n";
         });
       },
       0, -99},
      {"404", [] { return Serving([](const Request&, int) { return HttpTestServer::Reply(404, "missing"); }); }, -1, 404},
      {"refused",
       [] {
         Scene s;
         s.url = "http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()) + "/";
         return s;
       },
       -1, 4},
      {"a proxy asking once for credentials",
       [] { return BehindProxy(new ProxyStub(HttpTestServer::Reply(200, Pattern(64)))); }, 64, -99},
      {"accepts and never answers: the stall limit ends it",
       [silentPort] {
         Scene s;
         s.url = "http://127.0.0.1:" + std::to_string(silentPort) + "/";
         return s;
       },
       -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answered = false;
    Scene scene = c.scene();
    // A start value that no failing row expects; finding it unchanged after a success shows that
    // the query writes the error only when it fails.
    int error = -99;
    EXPECT_EQ(QueryPackageSize(CString::FromUtf8(scene.url), &error, TestOptions()), c.size);
    // Releases the held body before the scene is destroyed; otherwise the handler would keep
    // spinning.
    answered = true;
    EXPECT_EQ(error, c.error);
  }
  ::close(silent);
}

TEST_F(PackageDownloaderTest, ACancelEndsASizeQueryThatGetsNoAnswer) {
  std::uint16_t silentPort = 0;
  const int silent = rawtcp::ListenLoopback(4, &silentPort);
  // Already set before the call, so the outcome doesn't depend on timing between two threads.
  std::atomic<bool> cancel{true};  // as the dialog sets it while the query waits
  PackageDownloadOptions options = TestOptions();
  options.stallTimeoutMs = 600000;  // only the cancel can end it
  options.cancel = &cancel;
  int error = -99;
  EXPECT_EQ(QueryPackageSize(CString::FromUtf8("http://127.0.0.1:" + std::to_string(silentPort) + "/"), &error, options),
            -1);
  EXPECT_EQ(error, 4);
  ::close(silent);
}

// The server sends one block and then waits for the cancel, so the transfer is surely unfinished
// when the flag is set from the test's thread.
TEST_F(PackageDownloaderTest, ACancelEndsTheTransferWithinOneBlockAndWritesNothing) {
  std::atomic<bool> cancel{false};
  const std::string block = Pattern(8192);
  HttpTestServer server([&](const Request&, int, const Sender& send) {
    if (!send(Head(200, "Content-Length: 10000000\r\n") + block)) return;
    while (!cancel) std::this_thread::yield();  // the rest trickles only after the cancel
    // At most 1000 more blocks follow. With the first one that is 8,200,192 bytes, less than the
    // 10,000,000 announced, so the download can't complete even if the cancel is ignored. A failed
    // send ends the loop sooner.
    for (int i = 0; i < 1000 && send(block); ++i) {
    }
  });
  home.MakeDir("pkg");
  PackageDownloadOptions options = TestOptions();
  options.stallTimeoutMs = 5000;
  options.cancel = &cancel;
  CPackageDownloader downloader(options);
  // Written by the progress callback on the worker and read here, hence atomic. `result` needs no
  // such care, as it is read only after the join.
  std::atomic<int> done{0};
  BOOL result = TRUE;
  std::thread worker([&] {
    result = downloader.Download(CString::FromUtf8(server.Url()), CString::FromUtf8(Target()),
                                 [&](int, int d) { done = d; });
  });
  while (done == 0) std::this_thread::yield();
  // The first block may arrive in pieces: if the first report said 3000, the other 5192 bytes
  // could still be counted after the cancel. That is why up to 8192 more are allowed.
  const int atCancel = done;
  cancel = true;  // from this thread, as the dialog's would
  worker.join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(downloader.m_bCancelled);
  EXPECT_EQ(downloader.m_nError, 4);
  EXPECT_LE(done - atCancel, 8192);
  // The folder was made empty by this test, so neither a target nor a part file may appear in it.
  EXPECT_TRUE(Folder().empty());
}

TEST_F(PackageDownloaderTest, CertificatesAreVerifiedUnlessTheCaFileTrustsThem) {
  ASSERT_TRUE(WriteSelfSignedCert(home.Path("cert.pem"), home.Path("key.pem")));
  httplib::SSLServer server(home.Path("cert.pem").c_str(), home.Path("key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/pkg.zip", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure package", "application/zip");
  });
  // Binding first makes the port known before the serving thread starts. Waiting for is_running()
  // then ensures that the requests and the later stop() meet a running server.
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const CString url = CString::FromUtf8("https://127.0.0.1:" + std::to_string(port) + "/pkg.zip");
  home.MakeDir("pkg");
  // The failing row comes first, so the content checked after the loop is what the trusted row
  // wrote. The certificate is self-signed and therefore serves as its own CA file.
  struct Case {
    const char* what;
    std::string caFile;
    BOOL result;
    int error;
  } cases[] = {
      {"unknown issuer", "", FALSE, 4},
      {"trusted by the CA file", home.Path("cert.pem"), TRUE, 0},
  };
  // Only EXPECT checks are used from here to the join: an ASSERT would return with `serving` still
  // joinable, and destroying such a thread ends the program.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackageDownloadOptions options = TestOptions();
    options.caFile = c.caFile;
    CPackageDownloader downloader(options);
    EXPECT_EQ(downloader.Download(url, CString::FromUtf8(Target()), nullptr), c.result);
    EXPECT_EQ(downloader.m_nError, c.error);
    int error = -99;
    // 14 is the length of "secure package". The size query must follow the same certificate rules
    // as the download.
    EXPECT_EQ(QueryPackageSize(url, &error, options), c.result ? 14 : -1);
  }
  EXPECT_EQ(home.Read("pkg/update.zip"), "secure package");
  server.stop();
  serving.join();
}

// The peak of the whole process, which never falls; Linux gives it in kilobytes. The test server
// runs in this process, so its memory counts too.
long PeakResidentKb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(PackageDownloaderTest, ALargePackageIsStreamedToDisk) {
  // 50 MB is 52,428,800 bytes, exactly 800 chunks of 65536. The server sends one chunk again and
  // again, so it never holds the package in memory itself.
  constexpr std::size_t kSize = 50u << 20;
  const std::string chunk = Pattern(1 << 16);
  HttpTestServer server([&](const Request&, int, const Sender& send) {
    if (!send(Head(200, "Content-Length: " + std::to_string(kSize) + "\r\n"))) return;
    for (std::size_t sent = 0; sent < kSize && send(chunk); sent += chunk.size()) {
    }
  });
  home.MakeDir("pkg");
  const long before = PeakResidentKb();
  CPackageDownloader downloader(TestOptions());
  int calls = 0;
  ASSERT_TRUE(downloader.Download(CString::FromUtf8(server.Url()), CString::FromUtf8(Target()),
                                  [&](int, int) { ++calls; }));
  EXPECT_LT(PeakResidentKb() - before, 10 * 1024);  // far below the package's 50 MB
  EXPECT_EQ(std::filesystem::file_size(Target()), kSize);
  // A report covers at most 8192 bytes, so there must be at least 6400 of them.
  EXPECT_GE(calls, int(kSize / 8192));
  std::ifstream in(Target(), std::ios::binary);
  std::string tail(chunk.size(), '\0');
  // The size is a whole multiple of the chunk, so the last 65536 bytes of the file must equal one
  // complete chunk.
  in.seekg(std::streamoff(kSize - chunk.size()));
  in.read(tail.data(), std::streamsize(tail.size()));
  EXPECT_EQ(tail, chunk);
}

}  // namespace
