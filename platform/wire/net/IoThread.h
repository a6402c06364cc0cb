// IoThread: one thread that runs the sockets of the framed connections made on it. The session
// library runs one per session object (both sessions on it), each market-data library one, the demo
// broker one per server. Every connection event is delivered on this thread.
#pragma once

#include <functional>
#include <memory>

namespace wire {

class IoThread {
 public:
  IoThread();
  // Stops the thread (see Stop). Must not run on the I/O thread itself.
  ~IoThread();
  IoThread(const IoThread&) = delete;
  IoThread& operator=(const IoThread&) = delete;

  // Starts the thread unless it runs. Tasks posted while it was stopped run now.
  void Start();
  // Runs the tasks posted before the call (the socket closes of Close calls among them), then ends
  // the thread and waits for it. Start may follow. Refused (false, nothing done) on the I/O thread.
  bool Stop();
  bool IsRunning() const;
  // True when called on this I/O thread (inside a connection event, for instance).
  bool IsCurrentThread() const;
  // Runs `task` on the I/O thread, after the tasks posted before it.
  void Post(std::function<void()> task);

  // The Asio side, for the connection classes of this folder.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace wire
