// IBrokerOutput: how the broker's servers reach their clients. The network layer (DemoServer)
// turns it into frames on TCP connections; tests record it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wire/Frame.h"
#include "platform/win/WinTypes.h"

namespace demo {

// One client connection of either server, unique for the broker's life.
using SessionId = std::uint32_t;

class IBrokerOutput {
 public:
  virtual ~IBrokerOutput() = default;
  // Queues one frame for the session's connection, after those queued before; nothing happens
  // when the connection is gone. Never blocks.
  virtual void Send(SessionId session, WORD command, WORD flags, DWORD sequence,
                    const std::vector<std::uint8_t>& payload) = 0;
  // Queues a frame encoded once for many sessions (the live pushes), as Send would.
  virtual void SendFrame(SessionId session, const wire::SharedFrame& frame) = 0;
  // Queues several such frames in their order with one hand-over (a push round of one session).
  virtual void SendFrames(SessionId session, const std::vector<wire::SharedFrame>& frames) = 0;
  // Closes the session's connection once what was queued before has been handed over; the broker
  // hears nothing more of it. Never blocks.
  virtual void Drop(SessionId session) = 0;
  // Bytes queued for the session's connection that it has not taken yet; 0 when not known.
  virtual std::size_t Backlog(SessionId session) const = 0;
};

}  // namespace demo
