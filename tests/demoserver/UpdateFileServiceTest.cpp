// The broker's update files: plain files of a folder by name, streamed with their length; names
// that could leave the folder refused; and the fault paths a client's failure handling is tried on.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "demoserver/HttpService.h"
#include "demoserver/UpdateFileService.h"
#include "support/TempHome.h"

namespace {

// GET `path` over a fresh connection; the whole answer as it came (the server closes).
std::string Get(WORD port, const std::string& path) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd);
    return {};
  }
  // The path goes into the request line untouched, so ".." and "%2E" reach the server as written
  // instead of being normalised by a client library.
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char chunk[4096];
  // Reads until recv gives 0 (the server closed) or an error. The end of the stream ends the
  // answer, not Content-Length, so an answer cut short comes back as far as it got.
  for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) answer.append(chunk, std::size_t(n));
  ::close(fd);
  return answer;
}

struct FileAnswer {
  int status = 0;
  std::string head;
  std::string body;
};

// Splits a raw answer at the first blank line. The status is the three characters from index 9,
// after "HTTP/1.1 ", hence the minimum of 12. An empty or headless answer keeps status 0, which
// matches no expected status.
FileAnswer Parse(const std::string& raw) {
  FileAnswer a;
  const std::size_t end = raw.find("\r\n\r\n");
  if (raw.size() < 12 || end == std::string::npos) return a;
  a.status = std::stoi(raw.substr(9, 3));
  a.head = raw.substr(0, end);
  a.body = raw.substr(end + 4);
  if (a.head.find("Transfer-Encoding: chunked") != std::string::npos) {
    std::string joined;
    std::size_t at = 0;
    for (;;) {
      const std::size_t line = a.body.find("\r\n", at);
      if (line == std::string::npos) break;
      // A chunk is a hexadecimal size line, the data and a line end. With
      // "5\r\nhello\r\n0\r\n\r\n" the line end is found at 1, the data is taken from 3, and the
      // next size is read from 1 + 2 + 5 + 2 = 10, where the 0 ends the loop.
      const std::size_t size = std::stoul(a.body.substr(at, line - at), nullptr, 16);
      if (size == 0) break;
      joined += a.body.substr(line + 2, size);
      at = line + 2 + size + 2;
    }
    a.body = joined;
  }
  return a;
}

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  // The letters repeat every 26 bytes, but the i / 251 term shifts the sequence by one every 251
  // bytes. Index 250 gives 'i' and index 251 gives 'q', not the 'p' the plain cycle would give, so
  // blocks lost or swapped show up in a comparison.
  for (std::size_t i = 0; i < n; ++i) s[i] = char('a' + (i * 7 + i / 251) % 26);
  return s;
}

TEST(UpdateFileService, ServesPlainFilesByNameAndTheFaultPaths) {
  TempHome home;
  const std::string package = Pattern(50000);  // several blocks
  home.Write("updates/vrm2-9.0.0.zip", package);
  home.Write("secret.txt", "outside");
  home.MakeDir("updates/folder.zip");
  demo::HttpService http;
  demo::UpdateFileService updates(http);
  updates.SetSlowPace(std::chrono::milliseconds(1));
  const WORD port = http.Start("127.0.0.1", 0);
  ASSERT_NE(port, 0);

  // The file is already on disk here; only the folder setting is absent, and the same path answers
  // 200 in the table below.
  EXPECT_EQ(Parse(Get(port, "/update/vrm2-9.0.0.zip")).status, 404);  // no folder yet
  updates.SetFolder(home.Path("updates"));

  struct Case {
    const char* path;
    int status;
    std::string body;
    const char* header;  // expected in the head
  } cases[] = {
      {"/update/vrm2-9.0.0.zip", 200, package, "Content-Length: 50000"},
      {"/update/fault/slow/vrm2-9.0.0.zip", 200, package, "Content-Length: 50000"},
      {"/update/fault/nolength/vrm2-9.0.0.zip", 200, package, "Transfer-Encoding: chunked"},
      {"/update/fault/short/vrm2-9.0.0.zip", 200, package.substr(0, 24576), "Content-Length: 50000"},
      {"/update/fault/404/vrm2-9.0.0.zip", 404, "", ""},
      {"/update/fault/other/vrm2-9.0.0.zip", 404, "", ""},
      {"/update/missing.zip", 404, "", ""},
      {"/update/folder.zip", 404, "", ""},
      {"/update/../secret.txt", 404, "", ""},
      {"/update/..", 404, "", ""},
      {"/update/%2E%2E%2Fsecret.txt", 404, "", ""},
      {"/update/sub/vrm2-9.0.0.zip", 404, "", ""},
      {"/update/", 404, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FileAnswer a = Parse(Get(port, c.path));
    EXPECT_EQ(a.status, c.status);
    if (c.status == 200) {
      // The short answer stops within a block of half its length.
      if (std::string(c.path).find("short") != std::string::npos) {
        // The head still promises 50000 bytes, so the body must be shorter than that and an exact
        // prefix of the package. Where it stops is not pinned to a byte.
        EXPECT_LT(a.body.size(), package.size());
        EXPECT_EQ(a.body, package.substr(0, a.body.size()));
      } else {
        EXPECT_EQ(a.body, c.body);
      }
      EXPECT_NE(a.head.find(c.header), std::string::npos) << a.head;
    } else {
      // A refusal must not carry the text of the file that lies beside the served folder.
      EXPECT_EQ(a.body.find("outside"), std::string::npos);
    }
  }
}

}  // namespace
