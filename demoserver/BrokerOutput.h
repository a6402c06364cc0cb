// IBrokerOutput: how the broker's servers reach their clients. The network layer (DemoServer)
// turns it into frames on TCP connections; tests record it.
#pragma once

#include <cstdint>
#include <vector>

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
  // Closes the session's connection once what was queued before has been handed over; the broker
  // hears nothing more of it. Never blocks.
  virtual void Drop(SessionId session) = 0;
};

}  // namespace demo
