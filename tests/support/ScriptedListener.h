// ScriptedListener: a server on 127.0.0.1 (any free port) for the loopback tests of the client
// libraries. It keeps its clients and every frame they send, and hands each frame to the test's
// script on the server's I/O thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/wire/net/FramedListener.h"
#include "support/Waiter.h"

// Accepts connections through a FramedListener and stores both them and copies of their frames,
// going through the waiter for each access to the two lists, so a test thread can block until
// enough have come. A frame is recorded first and then passed to the script, which can answer on
// the connection it came from. Construction starts the I/O thread before listening; destruction
// closes the listener, then the clients, and stops the thread last.
class ScriptedListener {
 public:
  using Conn = std::shared_ptr<wire::FramedConnection>;
  using OnFrame = std::function<void(const Conn& conn, wire::Frame& frame)>;

  explicit ScriptedListener(OnFrame onFrame) : onFrame_(std::move(onFrame)) {
    io_.Start();
    listener_ = wire::FramedListener::Create(io_, [this](const Conn& conn) {
      waiter.Update([&] { clients_.push_back(conn); });
      wire::FramedConnection::Events events;
      // A strong pointer in the handler would let the connection's own events keep it alive.
      std::weak_ptr<wire::FramedConnection> weak = conn;
      events.frame = [this, weak](wire::Frame& frame) {
        // The copy is taken before the script, which may change the frame, so WaitForFrames can
        // return while the script is still running.
        waiter.Update([&] { received_.push_back(frame); });
        if (auto c = weak.lock(); c && onFrame_) onFrame_(c, frame);
      };
      return events;
    });
    port_ = listener_->Listen("127.0.0.1", 0);
  }
  ~ScriptedListener() {
    listener_->Close();
    CloseClients();
    io_.Stop();
  }
  ScriptedListener(const ScriptedListener&) = delete;
  ScriptedListener& operator=(const ScriptedListener&) = delete;

  WORD Port() const { return port_; }
  std::vector<Conn> Clients() { return waiter.Read([&] { return clients_; }); }
  std::vector<wire::Frame> Received() { return waiter.Read([&] { return received_; }); }
  bool WaitForFrames(std::size_t n) { return waiter.WaitUntil([&] { return received_.size() >= n; }); }
  bool WaitForClients(std::size_t n, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return waiter.WaitUntil([&] { return clients_.size() >= n; }, deadline);
  }
  void CloseClients() {
    // Clients() returns a copy, so Close() runs outside the waiter's Read.
    for (const Conn& c : Clients()) c->Close();
  }

  Waiter waiter;

 private:
  OnFrame onFrame_;
  wire::IoThread io_;
  std::shared_ptr<wire::FramedListener> listener_;
  WORD port_ = 0;
  std::vector<Conn> clients_;
  std::vector<wire::Frame> received_;
};
