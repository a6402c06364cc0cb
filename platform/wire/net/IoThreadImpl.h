// The Asio side of IoThread, shared by the connection classes of this folder only.
#pragma once

#include <asio.hpp>
#include <atomic>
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

}  // namespace wire
