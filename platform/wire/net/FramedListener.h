// FramedListener: accepts TCP connections on an IoThread and hands each one over as a
// FramedConnection. The demo broker's servers and the tests' scripted servers listen with it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/wire/net/FramedConnection.h"

namespace wire {

class FramedListener : public std::enable_shared_from_this<FramedListener> {
 public:
  // Called on the I/O thread for each accepted connection; returns the events for it. The
  // connection is already connected (no connected event follows; Send works at once) and starts
  // reading once this returns.
  using AcceptHandler = std::function<FramedConnection::Events(const std::shared_ptr<FramedConnection>&)>;

  static std::shared_ptr<FramedListener> Create(IoThread& io, AcceptHandler onAccept);
  ~FramedListener();

  // Binds `address` ("127.0.0.1") and `port` (0 for any free port) and accepts from now on.
  // Returns the bound port, 0 when binding failed (logged).
  WORD Listen(const std::string& address, WORD port);
  // Stops accepting; no accept handler runs after the return. Connections already accepted stay.
  void Close();
  // The connections accepted from now on share `budget` for their partial frames (null: none).
  // Before Listen.
  void SetReadBudget(std::shared_ptr<ReadBudget> budget) { readBudget_ = std::move(budget); }

  // After an accept error (descriptors exhausted, say) accepting pauses this long at first, twice
  // as long after each further error up to the longest, so a listener never spins on an error.
  static constexpr int kFirstBackoffMs = 10;
  static constexpr int kLongestBackoffMs = 200;

 private:
  struct Impl;
  FramedListener(IoThread& io, AcceptHandler onAccept);
  void StartAccept(CallbackGate::Generation gen);
  // An accept failed: logged once per burst of errors, accepting resumes after a pause.
  void BackOff(CallbackGate::Generation gen, const std::string& why);

  IoThread& io_;
  AcceptHandler onAccept_;
  CallbackGate gate_;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<ReadBudget> readBudget_;
  int backoffMs_ = 0;          // I/O thread only: the pause of the next error, 0 outside a burst
  unsigned burstErrors_ = 0;   // errors of the current burst
};

}  // namespace wire
