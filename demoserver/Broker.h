// Broker: the demo broker without its sockets: the book, the trade, message and market servers
// behind one seeded generator, one clock and one random walk of prices. The network layer
// (DemoServer) feeds it connections and frames under its lock; tests can drive it directly and
// record what it sends.
#pragma once

#include <map>

#include "demoserver/BrokerBook.h"
#include "demoserver/BrokerJournal.h"
#include "demoserver/BrokerOutput.h"
#include "demoserver/BrokerRandom.h"
#include "demoserver/MarketServer.h"
#include "demoserver/MessageServer.h"
#include "demoserver/RandomWalk.h"
#include "demoserver/TradeServer.h"
#include "platform/wire/Frame.h"

namespace demo {

class Broker : private IBrokerOutput {
 public:
  // The clock and the output are kept, not owned; they outlive the broker. The trade server fills
  // at the walk's prices, which start at the clock's time.
  Broker(const BrokerSetup& setup, IBrokerClock& clock, IBrokerOutput& out);
  // The same, but the trade server fills at `prices` (kept, not owned); the market server still
  // publishes the walk. For tests that move prices by hand.
  Broker(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices, IBrokerOutput& out);

  void OnConnect(ServerKind server, SessionId id);
  void OnFrame(SessionId id, const wire::Frame& frame);
  void OnDisconnect(SessionId id);
  // Moves prices to the clock and runs what is due: settlements, fills, stops, market pushes; a
  // connection that has not logged in within the setup's time-out is dropped.
  void Tick();

  BrokerBook& Book() { return book_; }
  TradeServer& Trade() { return trade_; }
  MessageServer& Messages() { return messages_; }
  MarketServer& Market() { return market_; }
  RandomWalk& Walk() { return walk_; }
  const BrokerRandom& Random() const { return random_; }
  // What the broker received: connections and requests of every server, in order.
  const BrokerJournal& Journal() const { return journal_; }
  BrokerJournal& Journal() { return journal_; }

 private:
  Broker(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource* prices, IBrokerOutput& out);
  // What the servers send passes through here, so a dropped session is forgotten here too.
  void Send(SessionId session, WORD command, WORD flags, DWORD sequence,
            const std::vector<std::uint8_t>& payload) override;
  void SendFrame(SessionId session, const wire::SharedFrame& frame) override { out_.SendFrame(session, frame); }
  void SendFrames(SessionId session, const std::vector<wire::SharedFrame>& frames) override {
    out_.SendFrames(session, frames);
  }
  void Drop(SessionId session) override;

  std::size_t Backlog(SessionId session) const override;

  IBrokerOutput& out_;
  BrokerRandom random_;
  RandomWalk walk_;
  BrokerBook book_;
  TradeServer trade_;
  MessageServer messages_;
  MarketServer market_;
  bool IsLoggedIn(SessionId id, ServerKind server) const;
  // The servers forget the session; the journal notes who closed it.
  void Forget(SessionId id, bool byBroker);

  std::map<SessionId, ServerKind> sessions_;
  std::map<SessionId, std::int64_t> awaitingLogin_;  // connected at, until the first login
  BrokerJournal journal_;
};

}  // namespace demo
