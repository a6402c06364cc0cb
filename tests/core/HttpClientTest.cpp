// CHttpClient::Post against servers the test runs on 127.0.0.1: the request's shape (method, user
// agent, header order, body), redirects, the cookie file, binary replies, refused and silent
// servers under the time-outs, certificate checks; and the two text helpers.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "core/HttpClient.h"
#include "platform/win/DebugOutput.h"
#include "support/HttpTestServer.h"
#include "support/RawTcp.h"
#include "support/SelfSignedCert.h"
#include "support/TempHome.h"

namespace {

// Compared in full with the User-Agent of each request in the shape test, so a change to the
// client's string has to be made here as well.
constexpr char kUserAgent[] = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:13.0) Gecko/20100101 Firefox/13.0.1";

class HttpClientTest : public ::testing::Test {
 protected:
  // The client is one shared instance, so the short time-outs or the CA file one test sets would
  // otherwise still be in force in the next.
  void TearDown() override { CHttpClient::GetInstance()->SetOptions(HttpOptions{}); }
  // Returns the client's own result code, 0 for success. reply and length are handed through by
  // reference, so a test can fill them beforehand and see whether a failed call touched them. A
  // null body is passed on as null.
  static int Post(const std::string& header, const std::string& url, const char* body, std::string& reply,
                  int& length, bool post, bool keepCookies = false, bool json = false) {
    return CHttpClient::GetInstance()->Post(header.c_str(), url.c_str(), body, reply, length, post, keepCookies, json);
  }
  TempHome home;
};

// One server answers all three rows, so its request list grows by one per row and the newest entry
// belongs to the row being checked.
TEST_F(HttpClientTest, RequestsArriveInTheirShape) {
  HttpTestServer server([](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, "ok"); });
  struct Case {
    const char* name;
    bool post;
    bool json;
    const char* body;
    const char* method;
    const char* contentType;  // first header line naming a content type, "" for none
  } cases[] = {
      {"get", false, false, nullptr, "GET", ""},
      {"form post", true, false, "a=1&b=2", "POST", "Content-Type: application/x-www-form-urlencoded"},
      {"json post", true, true, "{\"a\":1}", "POST", "Content-Type: application/json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string reply;
    int length = 0;
    // An ASSERT, because after a failed first call the request list could be empty and back() on
    // it would be undefined.
    ASSERT_EQ(Post("X-Extra: 1", server.Url("/p?q=1"), c.body, reply, length, c.post, false, c.json), 0);
    EXPECT_EQ(reply, "ok");
    EXPECT_EQ(length, 2);
    const HttpTestServer::Request r = server.Requests().back();
    EXPECT_EQ(r.Method(), c.method);
    EXPECT_EQ(r.Target(), "/p?q=1");
    EXPECT_EQ(r.Header("User-Agent"), kUserAgent);
    EXPECT_EQ(r.body, c.body ? c.body : "");
    // The content type (when the client sets one) comes before the extra header line.
    int contentAt = -1, extraAt = -1, contentTypes = 0;
    // Keeps the position of the first content type but counts them all, so a second one shows up
    // as a count of 2 instead of quietly replacing the first. Header lines are compared as whole
    // text, including case.
    for (int i = 0; i < int(r.headers.size()); ++i) {
      if (r.headers[i].rfind("Content-Type:", 0) == 0) contentAt = contentAt < 0 ? i : contentAt, ++contentTypes;
      if (r.headers[i] == "X-Extra: 1") extraAt = i;
    }
    ASSERT_GE(extraAt, 0);
    if (*c.contentType) {
      // Must stop the test on failure: with no content type contentAt is still -1, and the cast
      // below would turn it into a huge index.
      ASSERT_EQ(contentTypes, 1);
      EXPECT_EQ(r.headers[std::size_t(contentAt)], c.contentType);
      // The order is pinned for the JSON row only; the form row accepts its content type on either
      // side of the extra line.
      if (c.json) {
        EXPECT_LT(contentAt, extraAt);
      }
    } else {
      EXPECT_EQ(contentTypes, 0);
    }
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowed) {
  // Any target but /final is redirected, so the body can only say "arrived" if the client went on
  // to the Location. Exactly two requests then means one hop and no repeat.
  HttpTestServer server([](const HttpTestServer::Request& r, int) {
    return r.Target() == "/final" ? HttpTestServer::Reply(200, "arrived")
                                  : HttpTestServer::Reply(302, "", "Location: /final\r\n");
  });
  std::string reply;
  int length = 0;
  ASSERT_EQ(Post("", server.Url("/start"), nullptr, reply, length, false), 0);
  EXPECT_EQ(reply, "arrived");
  ASSERT_EQ(server.Requests().size(), 2u);
}

TEST_F(HttpClientTest, KeptCookiesGoToTheProgramFolderAndComeBackLater) {
  // The index counts the server's requests from 0, so the cookie is set by the first reply alone
  // and the second request can carry it only from what the client kept.
  HttpTestServer server([](const HttpTestServer::Request&, int index) {
    return index == 0 ? HttpTestServer::Reply(200, "first", "Set-Cookie: sid=abc123; Path=/\r\n")
                      : HttpTestServer::Reply(200, "second");
  });
  std::string reply;
  int length = 0;
  ASSERT_EQ(Post("", server.Url("/login"), "a=1", reply, length, true, /*keepCookies=*/true), 0);
  EXPECT_NE(home.Read("cookie.txt").find("abc123"), std::string::npos);
  // Posted with keepCookies off, yet the stored cookie is still expected in the request: the flag
  // does not hold back cookies that were kept earlier.
  ASSERT_EQ(Post("", server.Url("/next"), nullptr, reply, length, false, /*keepCookies=*/false), 0);
  EXPECT_EQ(server.Requests()[0].Header("Cookie"), "");
  EXPECT_EQ(server.Requests()[1].Header("Cookie"), "sid=abc123");
}

TEST_F(HttpClientTest, BinaryRepliesComeBackWholeAndTheTraceGoesToTheDebugSink) {
  // Static, so the sink's lambda can reach it without a capture. It therefore outlives a run of
  // the test and is cleared before use.
  static std::string trace;
  trace.clear();
  SetDebugOutputSink([](const CString& text) { trace += text.ToUtf8(); });
  // The length is given because the literal holds zero bytes: a, 0, b, 0, FF, 01 make 6, while
  // construction from the bare literal would stop after the a.
  const std::string bytes("a\0b\0\xff\x01", 6);
  HttpTestServer server([&](const HttpTestServer::Request&, int) { return HttpTestServer::Reply(200, bytes); });
  std::string reply;
  int length = 0;
  ASSERT_EQ(Post("", server.Url(), nullptr, reply, length, false), 0);
  SetDebugOutputSink(nullptr);
  EXPECT_EQ(reply, bytes);
  EXPECT_EQ(length, 6);
  // rfind with position 0 can match at the very start only, so this tests a prefix; whatever the
  // trace holds after it is not checked.
  EXPECT_EQ(trace.rfind("\r\n[post url]:a", 0), 0u) << trace;
}

TEST_F(HttpClientTest, FailuresReturnLibcurlsCodeAndLeaveTheOutputsAlone) {
  // Short time-outs keep the row with the silent server from holding up the run; TearDown restores
  // the defaults.
  CHttpClient::GetInstance()->SetOptions({1000, 1000, ""});
  std::uint16_t silentPort = 0;
  // The connection itself succeeds because the kernel completes it, so this row runs into the
  // time-out (28) and not into the refused connection's code 7.
  const int silent = rawtcp::ListenLoopback(4, &silentPort);  // accepts in the kernel, never answers
  struct Case {
    const char* name;
    std::string url;
    int code;
  } cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(rawtcp::RefusedPort()) + "/", 7},          // CURLE_COULDNT_CONNECT
      {"never answers", "http://127.0.0.1:" + std::to_string(silentPort) + "/", 28},           // CURLE_OPERATION_TIMEDOUT
      {"not http", "file:///etc/hostname", 1},                                                 // CURLE_UNSUPPORTED_PROTOCOL
  };
  for (const Case& c : cases) {
    // Filled with values no reply here would give, so clearing the outputs on failure would be
    // noticed just like writing to them.
    std::string reply = "kept";
    int length = 4;
    EXPECT_EQ(Post("", c.url, "a=1", reply, length, true), c.code) << c.name;
    EXPECT_EQ(reply, "kept") << c.name;
    EXPECT_EQ(length, 4) << c.name;
  }
  ::close(silent);
}

TEST_F(HttpClientTest, AReplyPastTheLimitIsRefusedBeforeItIsRead) {
  // A hostile server answers 64 MiB: announced, or chunked without a length. Either is refused
  // as too large once the limit is passed, and the client stops reading, so the server can hand
  // over little more than the limit and the socket buffers (memory stays bounded). A reply of
  // exactly the limit is still a reply.
  constexpr std::size_t kHuge = 64u << 20;
  struct Case {
    const char* name;
    bool announced;
    std::size_t size;
    int code;
  } cases[] = {
      {"announced", true, kHuge, CHttpClient::kReplyTooLarge},
      {"chunked", false, kHuge, CHttpClient::kReplyTooLarge},
      {"at the limit", true, CHttpClient::kMaxReply, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Atomic because the server's handler adds to it while the test owns it. It is declared
    // outside the inner block so that it outlives the server and can be read after it.
    std::atomic<std::size_t> sent{0};
    {
      HttpTestServer server([&](const HttpTestServer::Request&, int, const HttpTestServer::Sender& send) {
        const std::string piece(64 * 1024, 'x');
        char size[32];
        // A chunk starts with its size in hexadecimal: 64 * 1024 = 65536 bytes gives "10000" and a
        // line end.
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        if (!send(c.announced ? "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.size) + "\r\n\r\n"
                              : std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")))
          return;
        // Sends whole pieces only, so a row's size has to be a multiple of 65536 for the announced
        // length to be true. 64 MiB takes 1024 rounds.
        for (std::size_t at = 0; at < c.size; at += piece.size()) {
          // send gives false once the client has gone, which ends the handler early. Counting
          // after it leaves the failed piece out, and chunk framing is not counted either.
          if (!send(c.announced ? piece : size + piece + "\r\n")) return;
          sent += piece.size();
        }
        // The zero-sized chunk is what ends a chunked reply; an announced one ends by its length.
        if (!c.announced) send("0\r\n\r\n");
      });
      std::string reply = "kept";
      int length = 4;
      EXPECT_EQ(Post("", server.Url(), nullptr, reply, length, false), c.code);
      if (c.code == 0) {
        EXPECT_EQ(reply.size(), c.size);
        EXPECT_EQ(std::size_t(length), c.size);
      } else {
        // Size first and then four characters, so a failure does not print megabytes of reply.
        EXPECT_EQ(reply.size(), 4u) << "the reply was handed over";
        EXPECT_EQ(reply.substr(0, 4), "kept");
        EXPECT_EQ(length, 4);
      }
    }  // the server has finished sending (or seen the client go)
    // The limit plus 8 MiB for what the socket buffers may swallow. Read after the server's block
    // has closed, when the count no longer changes.
    if (c.code != 0) { EXPECT_LT(sent.load(), CHttpClient::kMaxReply + (8u << 20)); }
  }
}

TEST_F(HttpClientTest, CertificatesAreVerifiedAndAConfiguredCaFileIsTrusted) {
  ASSERT_TRUE(WriteSelfSignedCert(home.Path("cert.pem"), home.Path("key.pem")));
  httplib::SSLServer server(home.Path("cert.pem").c_str(), home.Path("key.pem").c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  // Binding comes before the thread starts, so the port is known here and the rows can build their
  // addresses from it.
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  // listen_after_bind blocks until stop() is called, hence a thread of its own; the loop below
  // holds the rows back until the server is running.
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  struct Case {
    const char* name;
    std::string caFile;
    std::string host;
    int code;
  } cases[] = {
      {"unknown issuer", "", "127.0.0.1", 60},                        // CURLE_PEER_FAILED_VERIFICATION
      {"trusted by the CA file", home.Path("cert.pem"), "127.0.0.1", 0},
      {"trusted, by name", home.Path("cert.pem"), "localhost", 0},
  };
  for (const Case& c : cases) {
    // Set anew for each row, since the CA file alone decides between code 60 and success for the
    // same server and certificate.
    CHttpClient::GetInstance()->SetOptions({10000, 60000, c.caFile});
    std::string reply;
    int length = 0;
    EXPECT_EQ(Post("", "https://" + c.host + ":" + std::to_string(port) + "/", nullptr, reply, length, false), c.code)
        << c.name;
    EXPECT_EQ(reply, c.code == 0 ? "secret" : "") << c.name;
  }
  // stop() lets the listening call return so that join can finish; a std::thread destroyed while
  // still joinable would end the program.
  server.stop();
  serving.join();
}

TEST(HttpClientText, Utf8ToAnsiGivesGbkWithATerminator) {
  std::string out = "untouched";
  // Empty and null input both give false and leave the output string as it was.
  EXPECT_FALSE(CHttpClient::Utf8ToAnsi("", 0, out));
  EXPECT_FALSE(CHttpClient::Utf8ToAnsi(nullptr, 3, out));
  EXPECT_EQ(out, "untouched");
  const std::string buy = "\xE4\xB9\xB0\xE5\x85\xA5";  // 买入
  ASSERT_TRUE(CHttpClient::Utf8ToAnsi(buy.data(), int(buy.size()), out));
  // Two characters of three UTF-8 bytes each become two GBK bytes each, and the terminator is part
  // of the string's size: 2 * 2 + 1 = 5.
  EXPECT_EQ(out, std::string("\xC2\xF2\xC8\xEB\0", 5));
}

TEST(HttpClientText, QueryStringsSplitAtAmpersandAndFirstEquals) {
  using Map = std::map<std::string, std::string>;
  // A repeated key keeps its first value, a piece without "=" gets an empty value, and an empty
  // piece still makes an entry with an empty key. Nothing is percent-decoded. Pieces are cut to
  // 259 characters before the split: 300 x's lose their "=1" and become a key alone, while "k="
  // leaves 257 of the y's.
  struct Case {
    std::string query;
    Map want;
  } cases[] = {
      {"a=1&b&a=2", {{"a", "1"}, {"b", ""}}},
      {"", {{"", ""}}},
      {"a%20b=1", {{"a%20b", "1"}}},
      {"k=v=w&", {{"k", "v=w"}, {"", ""}}},
      {std::string(300, 'x') + "=1", {{std::string(259, 'x'), ""}}},
      {"k=" + std::string(300, 'y'), {{"k", std::string(257, 'y')}}},
  };
  for (const Case& c : cases) {
    // The stale entry shows that the map is emptied first and not merely added to.
    Map out{{"stale", "1"}};
    EXPECT_EQ(CHttpClient::ParseQueryString(out, c.query.c_str()), c.want) << c.query.substr(0, 20);
  }
}

}  // namespace
