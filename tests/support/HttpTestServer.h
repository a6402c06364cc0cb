// HttpTestServer: a raw HTTP/1.1 server on 127.0.0.1 (a free port) for the HTTP client tests. It
// records every request as it arrived (head lines in order, body by Content-Length or in chunks) and answers
// each with the bytes the test's script returns (or that a streaming script sends piece by piece),
// then closes the connection. Each connection is served on a thread of its own, so a script may hold
// a request (a latch) while others go on.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Waiter.h"

class HttpTestServer {
 public:
  struct Request {
    std::string requestLine;            // "GET /path HTTP/1.1"
    std::vector<std::string> headers;   // the header lines in the order sent
    std::string body;

    std::string Method() const { return requestLine.substr(0, requestLine.find(' ')); }
    std::string Target() const {
      const auto a = requestLine.find(' ') + 1;
      return requestLine.substr(a, requestLine.find(' ', a) - a);
    }
    // The value of the first header of that name (any case), "" when none.
    std::string Header(const std::string& name) const {
      for (const std::string& line : headers) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || !SameName(line.substr(0, colon), name)) continue;
        const auto start = line.find_first_not_of(' ', colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
      }
      return {};
    }
    static bool SameName(const std::string& a, const std::string& b) {
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
             });
    }
  };
  // The raw bytes answering the request (`index` counts requests from 0).
  using Script = std::function<std::string(const Request& request, int index)>;
  // Sends bytes to the client; false once the client has gone.
  using Sender = std::function<bool(const std::string& bytes)>;
  // Answers by sending the reply itself: for replies that trickle, stop early or are too large to
  // build in memory.
  using StreamScript = std::function<void(const Request& request, int index, const Sender& send)>;

  // A whole reply with Content-Length; `extra` are further header lines, each ending "\r\n".
  static std::string Reply(int status, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
  }

  explicit HttpTestServer(Script script) : script_(std::move(script)) { Listen(); }
  explicit HttpTestServer(StreamScript stream) : stream_(std::move(stream)) { Listen(); }
  ~HttpTestServer() {
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    accept_.join();
    std::vector<std::thread> serving;
    {
      std::lock_guard<std::mutex> lock(threadsMutex_);
      serving.swap(threads_);
    }
    for (auto& t : serving) t.join();
  }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<Request> Requests() { return waiter.Read([&] { return requests_; }); }
  bool WaitForRequests(std::size_t n) { return waiter.WaitUntil([&] { return requests_.size() >= n; }); }

  Waiter waiter;

 private:
  void Listen() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(listen_, 16);
    socklen_t len = sizeof(addr);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    accept_ = std::thread([this] { AcceptLoop(); });
  }

  void AcceptLoop() {
    for (;;) {
      const int fd = ::accept(listen_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard<std::mutex> lock(threadsMutex_);
      threads_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  void Serve(int fd) {
    std::string data;
    char chunk[4096];
    std::size_t headEnd = std::string::npos;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return (void)::close(fd);
      data.append(chunk, std::size_t(n));
    }
    Request request;
    std::size_t at = 0;
    bool first = true;
    while (at < headEnd) {
      const std::size_t eol = data.find("\r\n", at);
      const std::string line = data.substr(at, eol - at);
      if (first) request.requestLine = line;
      else request.headers.push_back(line);
      first = false;
      at = eol + 2;
    }
    std::string rest = data.substr(headEnd + 4);
    // More of the request; false once the client has stopped sending (or gone).
    const auto receive = [&] {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      rest.append(chunk, std::size_t(n));
      return true;
    };
    if (Request::SameName(request.Header("Transfer-Encoding"), "chunked")) {
      // A body of unknown size comes in chunks: the answer waits for the last one, as a server
      // that reads the whole request does (a client that gives up half-way gets no answer).
      bool whole = false;
      while (!whole) {
        const std::size_t eol = rest.find("\r\n");
        if (eol == std::string::npos) {
          if (!receive()) break;
          continue;
        }
        const std::size_t size = std::size_t(std::strtoull(rest.substr(0, eol).c_str(), nullptr, 16));
        if (rest.size() < eol + 2 + size + 2) {
          if (!receive()) break;
          continue;
        }
        request.body += rest.substr(eol + 2, size);
        rest.erase(0, eol + 2 + size + 2);
        whole = size == 0;
      }
      if (!whole) return (void)::close(fd);
    } else {
      const std::size_t length = std::size_t(std::atoll(request.Header("Content-Length").c_str()));
      while (rest.size() < length && receive()) {
      }
      request.body = rest;
    }
    int index = 0;
    waiter.Update([&] {
      index = int(requests_.size());
      requests_.push_back(request);
    });
    const Sender send = [fd](const std::string& bytes) {
      std::size_t sent = 0;
      while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
      }
      return true;
    };
    if (stream_) stream_(request, index, send);
    else send(script_(request, index));
    ::shutdown(fd, SHUT_WR);
    while (::recv(fd, chunk, sizeof chunk, 0) > 0) {
    }
    ::close(fd);
  }

  Script script_;
  StreamScript stream_;
  int listen_ = -1;
  int port_ = 0;
  std::thread accept_;
  std::mutex threadsMutex_;
  std::vector<std::thread> threads_;
  std::vector<Request> requests_;
};
