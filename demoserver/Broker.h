// Broker: the demo broker without its sockets: the book, the trade server and the message server
// behind one seeded generator and one clock. The network layer (DemoServer) feeds it connections
// and frames under its lock; tests can drive it directly and record what it sends.
#pragma once

#include <map>

#include "demoserver/BrokerBook.h"
#include "demoserver/BrokerOutput.h"
#include "demoserver/BrokerRandom.h"
#include "demoserver/MessageServer.h"
#include "demoserver/TradeServer.h"
#include "platform/wire/Frame.h"

namespace demo {

enum class ServerKind { kTrade, kMessage };

class Broker : private IBrokerOutput {
 public:
  // The clock, the prices and the output are kept, not owned; they outlive the broker.
  Broker(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices, IBrokerOutput& out);

  void OnConnect(ServerKind server, SessionId id);
  void OnFrame(SessionId id, const wire::Frame& frame);
  void OnDisconnect(SessionId id);
  // Moves prices to the clock and runs what is due: settlements, fills, stops.
  void Tick();

  BrokerBook& Book() { return book_; }
  TradeServer& Trade() { return trade_; }
  MessageServer& Messages() { return messages_; }
  const BrokerRandom& Random() const { return random_; }

 private:
  // What the servers send passes through here, so a dropped session is forgotten here too.
  void Send(SessionId session, WORD command, WORD flags, DWORD sequence,
            const std::vector<std::uint8_t>& payload) override;
  void Drop(SessionId session) override;

  IBrokerOutput& out_;
  BrokerRandom random_;
  BrokerBook book_;
  TradeServer trade_;
  MessageServer messages_;
  std::map<SessionId, ServerKind> sessions_;
};

}  // namespace demo
