// TunnelProxyStub: a proxy on 127.0.0.1 of either kind the trade connection goes through: an HTTP
// proxy that opens a tunnel on CONNECT, or a SOCKS5 proxy. Given a user name it asks for it and
// the password (Basic credentials, or SOCKS5's user name and password method) and refuses others.
// Once a tunnel stands it relays the bytes both ways. It counts the tunnels it opened and keeps the
// targets it was asked for, so a test sees that a connection went through it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "support/WaitBudget.h"

// Runs one thread that accepts clients and one more for each client. A client's thread reads the
// request in the stub's protocol, connects to the target, reports the outcome and then copies
// bytes until either side ends or the stub stops. The threads share the descriptor, thread and
// target lists under one mutex, while the counters and the stop flag are atomic. Sockets of
// clients and established tunnels are only shut down while threads run; the destructor closes them
// after joining every thread.
class TunnelProxyStub {
 public:
  enum class Kind { kHttpConnect, kSocks5 };

  explicit TunnelProxyStub(Kind kind, std::string user = "", std::string password = "")
      : kind_(kind), user_(std::move(user)), password_(std::move(password)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, so bind picks a free one and getsockname below
    // tells which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::listen(listenFd_, 8);
    socklen_t len = sizeof(addr);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the listening socket and port_ are set.
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }
  ~TunnelProxyStub() {
    // Set before the shutdown, which wakes the blocked accept, so the loop finds the flag raised.
    // With the acceptor joined, no further client thread can appear.
    stop_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listenFd_);
    std::vector<std::thread> clients;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Wakes threads blocked in poll or recv on these sockets.
      for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
      // The threads are moved out so that the joins run without the mutex; Serve takes it, and
      // joining under it could deadlock.
      clients.swap(clients_);
    }
    for (std::thread& t : clients) t.join();
    for (int fd : fds_) ::close(fd);
  }
  TunnelProxyStub(const TunnelProxyStub&) = delete;
  TunnelProxyStub& operator=(const TunnelProxyStub&) = delete;

  std::uint16_t Port() const { return port_; }
  int Tunnels() const { return tunnels_; }
  int Refusals() const { return refusals_; }
  std::vector<std::string> Targets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }

 private:
  void AcceptLoop() {
    while (!stop_) {
      const int fd = ::accept(listenFd_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard<std::mutex> lock(mutex_);
      // Checked again under the lock: a client accepted just as the stub stops is closed here and
      // gets no thread.
      if (stop_) {
        ::close(fd);
        return;
      }
      fds_.push_back(fd);
      clients_.emplace_back([this, fd] { Serve(fd); });
    }
  }

  // Reads exactly n bytes (false at the end, an error or after 10 s of silence).
  static bool ReadExactly(int fd, std::uint8_t* out, std::size_t n) {
    // Asking for 0 bytes succeeds at once, which an empty method list or password relies on. The
    // time limit applies to each wait and starts anew whenever bytes arrive.
    while (n > 0) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, testwait::BudgetMs(10000)) <= 0) return false;
      const ssize_t got = ::recv(fd, out, n, 0);
      if (got <= 0) return false;
      out += got;
      n -= std::size_t(got);
    }
    return true;
  }
  static bool WriteAll(int fd, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
      // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE could end the
      // test process.
      const ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
      if (put <= 0) return false;
      p += put;
      n -= std::size_t(put);
    }
    return true;
  }
  static std::string Base64(const std::string& in) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < in.size(); i += 3) {
      const std::size_t n = std::min<std::size_t>(3, in.size() - i);
      std::uint32_t v = 0;
      // Missing bytes count as zero and n + 1 digits are written, the rest as '='. For "ab", v is
      // 0x616200 and the result "YWI=".
      for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? std::uint8_t(in[i + k]) : 0);
      for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
  }

  // The target's address and port, as the client asked (numeric IPv4 or "localhost" only).
  static int ConnectTarget(const std::string& host, std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    // No name lookup takes place: any other name gives -1, which the client sees as a failed
    // connection.
    if (host == "localhost") addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    else if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  void Serve(int fd) {
    std::string host;
    std::uint16_t port = 0;
    const bool asked = kind_ == Kind::kHttpConnect ? HttpAsk(fd, &host, &port) : Socks5Ask(fd, &host, &port);
    int target = -1;
    if (asked) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Noted before connecting, so Targets() also lists targets that could not be reached.
        targets_.push_back(host + ":" + std::to_string(port));
      }
      target = ConnectTarget(host, port);
    }
    // Answer returns false both for an unreached target and for a reply that could not be sent. In
    // the second case the target is open but not yet in fds_, so it must be closed here.
    if (asked && !Answer(fd, target >= 0)) {
      if (target >= 0) ::close(target);
      target = -1;
    }
    if (target >= 0) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        fds_.push_back(target);
      }
      ++tunnels_;
      Relay(fd, target);
    }
    // The descriptors stay open until the stub ends, so a shutdown never meets a reused number.
    ::shutdown(fd, SHUT_RDWR);
    // The end of one direction ends the whole tunnel, so both peers see it.
    if (target >= 0) ::shutdown(target, SHUT_RDWR);
  }

  bool Refuse(int fd, const void* answer, std::size_t n) {
    // Counted before the answer goes out, so a client that has read the refusal finds it in
    // Refusals(). The constant false lets callers return this call directly.
    ++refusals_;
    WriteAll(fd, answer, n);
    return false;
  }

  bool HttpAsk(int fd, std::string* host, std::uint16_t* port) {
    std::string head;
    std::uint8_t c = 0;
    // Reads one byte at a time so as not to swallow anything after the blank line, which already
    // belongs to the tunnel.
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (head.size() > 8192 || !ReadExactly(fd, &c, 1)) return false;
      head += char(c);
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    if (line.rfind("CONNECT ", 0) != 0) {
      static const char kBad[] = "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n";
      return Refuse(fd, kBad, sizeof kBad - 1);
    }
    // The header must match exactly, including the case of its name. An empty user name turns the
    // check off.
    if (!user_.empty() && head.find("Proxy-Authorization: Basic " + Base64(user_ + ":" + password_) + "\r\n") ==
                              std::string::npos) {
      static const char kAuth[] =
          "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"stub\"\r\n"
          "Content-Length: 0\r\n\r\n";
      return Refuse(fd, kAuth, sizeof kAuth - 1);
    }
    const std::string authority = line.substr(8, line.find(' ', 8) - 8);
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string::npos) return false;
    *host = authority.substr(0, colon);
    *port = std::uint16_t(std::stoi(authority.substr(colon + 1)));
    return true;
  }

  bool Socks5Ask(int fd, std::string* host, std::uint16_t* port) {
    std::uint8_t hello[2];
    if (!ReadExactly(fd, hello, 2) || hello[0] != 5) return false;
    std::vector<std::uint8_t> methods(hello[1]);
    if (!ReadExactly(fd, methods.data(), methods.size())) return false;
    // Method 0 is no authentication and 2 is user name and password. The client must offer the one
    // the stub wants, or it gets 0xFF, no acceptable method.
    const std::uint8_t wanted = user_.empty() ? 0 : 2;
    bool offered = false;
    for (std::uint8_t m : methods) offered = offered || m == wanted;
    if (!offered) {
      static const std::uint8_t kNone[] = {5, 0xFF};
      return Refuse(fd, kNone, 2);
    }
    const std::uint8_t choice[] = {5, wanted};
    if (!WriteAll(fd, choice, 2)) return false;
    if (wanted == 2) {
      // The version byte of the login message and the length of the user name; the password's
      // length follows the name, so it has to be read separately.
      std::uint8_t lengths[2];
      if (!ReadExactly(fd, lengths, 2)) return false;
      std::string user(lengths[1], '\0'), password;
      if (!ReadExactly(fd, reinterpret_cast<std::uint8_t*>(user.data()), user.size())) return false;
      std::uint8_t passwordLength = 0;
      if (!ReadExactly(fd, &passwordLength, 1)) return false;
      password.resize(passwordLength);
      if (!ReadExactly(fd, reinterpret_cast<std::uint8_t*>(password.data()), password.size())) return false;
      if (user != user_ || password != password_) {
        static const std::uint8_t kRefused[] = {1, 1};
        return Refuse(fd, kRefused, 2);
      }
      static const std::uint8_t kOk[] = {1, 0};
      if (!WriteAll(fd, kOk, 2)) return false;
    }
    std::uint8_t request[4];
    // Only command 1, CONNECT, goes on; another command ends the connection without a reply and is
    // not counted as a refusal.
    if (!ReadExactly(fd, request, 4) || request[0] != 5 || request[1] != 1) return false;
    // Type 1 is an IPv4 address, turned into text so that ConnectTarget gets the same form as from
    // HTTP. Type 3 is a name with a length byte in front; other types are dropped.
    if (request[3] == 1) {
      std::uint8_t a[4];
      if (!ReadExactly(fd, a, 4)) return false;
      char text[INET_ADDRSTRLEN];
      *host = ::inet_ntop(AF_INET, a, text, sizeof text);
    } else if (request[3] == 3) {
      std::uint8_t length = 0;
      if (!ReadExactly(fd, &length, 1)) return false;
      host->resize(length);
      if (!ReadExactly(fd, reinterpret_cast<std::uint8_t*>(host->data()), length)) return false;
    } else {
      return false;
    }
    // The port comes high byte first: 1 and 187 make 256 + 187 = 443.
    std::uint8_t p[2];
    if (!ReadExactly(fd, p, 2)) return false;
    *port = std::uint16_t(p[0] << 8 | p[1]);
    return true;
  }

  bool Answer(int fd, bool reached) {
    if (kind_ == Kind::kHttpConnect) {
      static const char kOk[] = "HTTP/1.1 200 Connection established\r\n\r\n";
      static const char kBad[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
      // The -1 leaves out the string's closing zero, which the client would otherwise take for the
      // first byte from the target.
      return reached ? WriteAll(fd, kOk, sizeof kOk - 1) : Refuse(fd, kBad, sizeof kBad - 1);
    }
    // Bound address 0.0.0.0:0, as proxies that do not tell it answer.
    const std::uint8_t answer[] = {5, std::uint8_t(reached ? 0 : 5), 0, 1, 0, 0, 0, 0, 0, 0};
    return reached ? WriteAll(fd, answer, sizeof answer) : Refuse(fd, answer, sizeof answer);
  }

  void Relay(int a, int b) {
    std::uint8_t buf[16 * 1024];
    pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    while (!stop_) {
      // Wakes at least every 200 ms to look at stop_, which also ends a relay whose target joined
      // fds_ after the destructor's shutdown pass.
      if (::poll(p, 2, 200) < 0) return;
      for (int i = 0; i < 2; ++i) {
        // Hang-ups and errors go to recv as well, whose result of 0 or less then ends the relay.
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t got = ::recv(p[i].fd, buf, sizeof buf, 0);
        if (got <= 0 || !WriteAll(p[1 - i].fd, buf, std::size_t(got))) return;
      }
    }
  }

  const Kind kind_;
  const std::string user_, password_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> tunnels_{0}, refusals_{0};
  std::thread acceptor_;
  // Guards clients_, fds_ and targets_; mutable because the const Targets() locks it too.
  mutable std::mutex mutex_;
  std::vector<std::thread> clients_;
  std::vector<int> fds_;
  std::vector<std::string> targets_;
};
