// The Asio side of IoThread, shared by the connection classes of this folder only.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/wire/net/IoThread.h"

namespace wire {

struct IoThread::Impl {
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread thread;
  std::atomic<std::thread::id> id{};
  std::mutex startStop;  // serialises Start and Stop
};

struct AcceptedSocket {
  asio::ip::tcp::socket socket;
};

// Every socket of these connections is close-on-exec from the moment it exists (Asio makes its
// sockets without), so a program this process starts never holds a connection to the broker.
// Opens `socket` (a socket or an acceptor) for `protocol`; `ec` says why not.
template <typename Socket>
void OpenNoInherit(Socket& socket, const asio::ip::tcp& protocol, asio::error_code& ec) {
  const int fd = ::socket(protocol.family(), SOCK_STREAM | SOCK_CLOEXEC, protocol.protocol());
  if (fd < 0) {
    ec = asio::error_code(errno, asio::system_category());
    return;
  }
  socket.assign(protocol, fd, ec);
  if (ec) ::close(fd);
}

// Takes the next waiting connection of the listening `acceptor` (non-blocking) into `socket`,
// close-on-exec; `ec` is would_block when none waits.
inline void AcceptNoInherit(asio::ip::tcp::acceptor& acceptor, asio::ip::tcp::socket& socket, asio::error_code& ec) {
  int fd;
  do {
    fd = ::accept4(acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A connection that went away before it was taken is no failure of the listener.
    ec = errno == ECONNABORTED || errno == EAGAIN ? asio::error::would_block
                                                  : asio::error_code(errno, asio::system_category());
    return;
  }
  socket.assign(acceptor.local_endpoint(ec).protocol(), fd, ec);
  if (ec) ::close(fd);
}

}  // namespace wire
