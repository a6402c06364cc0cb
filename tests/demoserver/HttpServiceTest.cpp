// The broker's HTTP listener: handlers by path for GET and POST, an unknown path refused with the
// service's envelope, a body beyond the limit refused before any handler sees it; and the client
// home that points a program folder at the broker.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/CommonHelpers.h"
#include "core/HttpClient.h"
#include "demoserver/BrokerClock.h"
#include "demoserver/DemoServer.h"
#include "demoserver/ClientHome.h"
#include "demoserver/HttpService.h"
#include "platform/win/PrivateProfile.h"
#include "support/RawTcp.h"
#include "support/TempHome.h"

namespace {

// One request written as it stands over a fresh connection; the whole answer (the server closes).
std::string Exchange(WORD port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // A failed connect gives an empty answer, which fails the callers' searches for a status line.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return {};
  }
  std::size_t sent = 0;
  // send may take only part of the request, so the loop goes on from where it stopped. A server
  // that refuses early can close while the body is still being written: MSG_NOSIGNAL turns the
  // SIGPIPE that would end the test process into an error, and the break still lets the answer be
  // read.
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += std::size_t(n);
  }
  std::string answer;
  char chunk[4096];
  // The end of the answer is the server's close, not a length, so requests passed in carry
  // "Connection: close"; on a connection kept open this loop would go on waiting.
  for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, std::size_t(n));
  ::close(fd);
  return answer;
}

TEST(HttpService, HandlersAnswerByPathAndUnknownPathsAreRefused) {
  demo::HttpService http;
  // The handler joins the parts it was given with '|', so one string comparison covers method,
  // path, query and body, including the empty ones.
  http.Handle("/echo", [](const demo::HttpRequest& r) {
    return demo::HttpResponse{200, r.method + "|" + r.path + "|" + r.query + "|" + r.body, "text/plain"};
  });
  // Port 0 lets the system choose a free port, and Start returns the one it got; 0 as a result
  // means it could not listen.
  const WORD port = http.Start("127.0.0.1", 0);
  ASSERT_NE(port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  struct Case {
    std::string url;
    const char* body;  // null: GET
    std::string reply;
  } cases[] = {
      {base + "/echo?x=1&y=2", nullptr, "GET|/echo|x=1&y=2|"},
      {base + "/echo", "a=1&b=%2B", "POST|/echo||a=1&b=%2B"},
      {base + "/none", "a=1", "{\"code\":\"NOT_FOUND\",\"error\":\"no such service\"}"},
  };
  for (const Case& c : cases) {
    std::string reply;
    int length = 0;
    // The result is 0 for the unknown path too, because the client got an answer. That row is
    // therefore told apart by its reply text, and the 404 status needs the raw exchange after the
    // loop.
    ASSERT_EQ(CHttpClient::GetInstance()->Post("", c.url.c_str(), c.body, reply, length, c.body != nullptr, false, false),
              0)
        << c.url;
    // The posted %2B comes back as %2B, so a handler sees the body undecoded.
    EXPECT_EQ(reply, c.reply) << c.url;
  }
  EXPECT_NE(Exchange(port, "GET /none HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").find("HTTP/1.1 404"),
            std::string::npos);
  http.Stop();
}

TEST(HttpService, ABodyBeyondTheLimitNeverReachesAHandler) {
  demo::HttpService http;
  // Atomic because the handler runs on another thread while this one is blocked in Exchange.
  std::atomic<int> served{0};
  http.Handle("/take", [&](const demo::HttpRequest&) {
    ++served;
    return demo::HttpResponse{};
  });
  const WORD port = http.Start("127.0.0.1", 0);
  ASSERT_NE(port, 0);
  // One byte past the limit, the smallest body that has to be refused.
  const std::string body(demo::HttpService::kMaxBody + 1, 'x');
  const std::string answer = Exchange(port, "POST /take HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                                                std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_NE(answer.find("HTTP/1.1 413"), std::string::npos) << answer.substr(0, 80);
  EXPECT_EQ(served, 0);
  http.Stop();
}

TEST(HttpService, JsonNestedPastTheReadersLimitGetsTheServicesOwnRefusal) {
  // The JSON reader throws at its depth limit; the throw used to reach the client as an empty 500.
  demo::ManualClock clock(1717581600);
  demo::DemoServer server(demo::BrokerSetup{}, clock);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  // The object around the arrays adds a level: nested(2) is {"a":[[]]}, 3 deep, so nested(20) is
  // 21 deep and nested(1000) is 1,001.
  const auto nested = [](int depth) { return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}"; };
  const auto post = [](const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  struct Case {
    const char* name;
    std::string request;
    std::string body;  // the refusal the service answers with
  } cases[] = {
      {"message query, _doc 21 deep",
       "GET /queryMsg/query?_limit=1&_doc=" + UrlEncodeUtf8(CString::FromUtf8(nested(20))) +
           " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       R"({"code":"fail","errors":[{"code":"20002","message":"unreadable _doc"}]})"},
      {"new demo account, body 1,001 deep", post("/account/openDemo", nested(1000)),
       R"({"data":{"code":"FAIL"},"msg":"unknown customer"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = Exchange(server.HttpPort(), c.request);
    // rfind from position 0 matches only at the start of the answer. The refusal travels in the
    // body under status 200, so the status alone would not show it.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
    const std::size_t head = answer.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos);
    // The 4 skips the blank line's "\r\n\r\n"; the rest has to equal the refusal exactly, so an
    // empty body fails.
    EXPECT_EQ(answer.substr(head + 4), c.body);
  }
  server.Stop();
}

TEST(HttpService, AStoppedListenerFreesItsPortAndAPortInUseIsReported) {
  demo::HttpService first;
  const WORD port = first.Start("127.0.0.1", 0);
  ASSERT_NE(port, 0);
  demo::HttpService second;
  // The first listener still holds the port, so the second has to report 0 and not share it.
  EXPECT_EQ(second.Start("127.0.0.1", port), 0);
  first.Stop();
  demo::HttpService third;
  // Asking for the same number again only works if Stop has released the listening socket by the
  // time it returns.
  EXPECT_EQ(third.Start("127.0.0.1", port), port);
}

TEST(ClientHome, PointsTheAccountServiceAtTheBrokerAndKeepsTheRest) {
  TempHome home;
  home.Write("config/zkclt.ini", "[PhoneAccount]\nEnvType=0\nCenterUrl=http://elsewhere\nLoginName=abc\n[risk]\nhost=h\n");
  std::string error;
  // The same call runs on a folder that does not exist yet and then on one with a file already in
  // it, so both creating and merging are covered.
  ASSERT_TRUE(demo::WriteClientHome(home.Path("client"), {18600, 18601, 18602, 18603}, &error)) << error;
  ASSERT_TRUE(demo::WriteClientHome(home.Path(), {18600, 18601, 18602, 18603}, &error)) << error;
  const CString file = CString::FromUtf8(home.Path("config/zkclt.ini"));
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {
      {u"PhoneAccount", u"CenterUrl", u"http://127.0.0.1:18603"},
      {u"PhoneAccount", u"LoginName", u""},
      {u"PhoneAccount", u"WebUrl", u"http://127.0.0.1:18603/account/openDemo"},
      {u"log", u"Url", u"http://127.0.0.1:18603"},
      {u"PhoneAccount", u"EnvType", u"0"},
      {u"risk", u"host", u"h"},
  };
  for (const Case& c : cases) {
    WCHAR value[260] = {};
    // The default separates a key that is present but empty, as LoginName has to be after the
    // write, from a key that is gone.
    GetPrivateProfileStringW(c.section, c.key, u"(missing)", value, 260, file);
    EXPECT_EQ(CString(value), CString(c.value)) << CString(c.key).ToUtf8();
  }
  // A fresh folder gets the file and its folder.
  EXPECT_TRUE(home.Exists("client/config/zkclt.ini"));
  // Nothing can be created under /proc, even by root, so the write fails before the empty port
  // list could matter.
  EXPECT_FALSE(demo::WriteClientHome("/proc/no-such-place", {}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
