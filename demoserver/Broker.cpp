#include "demoserver/Broker.h"

namespace demo {

Broker::Broker(const BrokerSetup& setup, IBrokerClock& clock, IBrokerOutput& out)
    : Broker(setup, clock, nullptr, out) {}

Broker::Broker(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices, IBrokerOutput& out)
    : Broker(setup, clock, &prices, out) {}

Broker::Broker(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource* prices, IBrokerOutput& out)
    : out_(out),
      random_(setup.seed),
      walk_(random_.Stream("market walk")(), clock.Now(), setup.weekendClosed),
      book_(setup, clock, prices ? *prices : walk_, random_),
      trade_(book_, *this),
      messages_(book_, *this),
      market_(walk_, *this) {}

void Broker::Send(SessionId session, WORD command, WORD flags, DWORD sequence, const std::vector<std::uint8_t>& payload) {
  out_.Send(session, command, flags, sequence, payload);
}

void Broker::Drop(SessionId session) {
  const auto it = sessions_.find(session);
  if (it != sessions_.end()) {
    journal_.Closed(it->second, session, true);
    sessions_.erase(it);
  }
  out_.Drop(session);
}

std::size_t Broker::Backlog(SessionId session) const { return out_.Backlog(session); }

void Broker::OnConnect(ServerKind server, SessionId id) {
  sessions_[id] = server;
  journal_.Opened(server, id);
  switch (server) {
    case ServerKind::kTrade: trade_.OnConnect(id); break;
    case ServerKind::kMessage: messages_.OnConnect(id); break;
    case ServerKind::kMarket: market_.OnConnect(id); break;
  }
}

void Broker::OnFrame(SessionId id, const wire::Frame& frame) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  journal_.Request(it->second, id, frame.command, frame.sequence, frame.payload);
  switch (it->second) {
    case ServerKind::kTrade: trade_.OnFrame(id, frame); break;
    case ServerKind::kMessage: messages_.OnFrame(id, frame); break;
    case ServerKind::kMarket: market_.OnFrame(id, frame); break;
  }
}

void Broker::OnDisconnect(SessionId id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  journal_.Closed(it->second, id, false);
  switch (it->second) {
    case ServerKind::kTrade: trade_.OnDisconnect(id); break;
    case ServerKind::kMessage: messages_.OnDisconnect(id); break;
    case ServerKind::kMarket: market_.OnDisconnect(id); break;
  }
  sessions_.erase(it);
}

void Broker::Tick() {
  trade_.Tick();
  market_.Tick(book_.Now());
}

}  // namespace demo
