// Plain-socket helpers for connection tests: a server that writes fixed bytes (frames the framed
// code would never write), a port where nothing listens, and an address whose connect never
// completes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fcntl.h>
#include <thread>
#include <vector>

namespace rawtcp {

inline int ListenLoopback(int backlog, std::uint16_t* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  ::listen(fd, backlog);
  socklen_t len = sizeof(addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

// A port on 127.0.0.1 where nothing listens (bound once, then released).
inline std::uint16_t FreePort() {
  std::uint16_t port = 0;
  ::close(ListenLoopback(1, &port));
  return port;
}

// A port on 127.0.0.1 that refuses every connect for the rest of the process: bound without
// listening and never released, so no other program (tests run side by side) can start listening
// on it, as one could on a port that FreePort released.
inline std::uint16_t RefusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t len = sizeof(addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);  // fd stays open on purpose
}

// Accepts one connection and writes `bytes` to it; keeps it open until destroyed.
class BytesServer {
 public:
  explicit BytesServer(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    listenFd_ = ListenLoopback(4, &port_);
    thread_ = std::thread([this] {
      conn_ = ::accept(listenFd_, nullptr, nullptr);
      if (conn_ >= 0) (void)!::write(conn_, bytes_.data(), bytes_.size());
    });
  }
  ~BytesServer() {
    ::shutdown(listenFd_, SHUT_RDWR);
    thread_.join();
    if (conn_ >= 0) ::close(conn_);
    ::close(listenFd_);
  }
  std::uint16_t Port() const { return port_; }

 private:
  std::vector<std::uint8_t> bytes_;
  int listenFd_ = -1;
  int conn_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// A listening port whose accept queue is full, so a further connect waits for an answer that never
// comes (the kernel drops its SYNs) until the connector gives up.
class SilentPort {
 public:
  SilentPort() {
    listenFd_ = ListenLoopback(0, &port_);
    for (int i = 0; i < 8; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      ::fcntl(fd, F_SETFL, O_NONBLOCK);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addr.sin_port = htons(port_);
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
      fillers_.push_back(fd);
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 200) == 0) break;  // this one hangs: the queue is full
    }
  }
  ~SilentPort() {
    for (int fd : fillers_) ::close(fd);
    ::close(listenFd_);
  }
  std::uint16_t Port() const { return port_; }

 private:
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
};

}  // namespace rawtcp
