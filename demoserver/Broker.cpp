#include "demoserver/Broker.h"

namespace demo {

Broker::Broker(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices, IBrokerOutput& out)
    : out_(out), random_(setup.seed), book_(setup, clock, prices, random_), trade_(book_, *this), messages_(book_, *this) {}

void Broker::Send(SessionId session, WORD command, WORD flags, DWORD sequence, const std::vector<std::uint8_t>& payload) {
  out_.Send(session, command, flags, sequence, payload);
}

void Broker::Drop(SessionId session) {
  sessions_.erase(session);
  out_.Drop(session);
}

void Broker::OnConnect(ServerKind server, SessionId id) {
  sessions_[id] = server;
  if (server == ServerKind::kTrade) trade_.OnConnect(id);
  else messages_.OnConnect(id);
}

void Broker::OnFrame(SessionId id, const wire::Frame& frame) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  if (it->second == ServerKind::kTrade) trade_.OnFrame(id, frame);
  else messages_.OnFrame(id, frame);
}

void Broker::OnDisconnect(SessionId id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  if (it->second == ServerKind::kTrade) trade_.OnDisconnect(id);
  else messages_.OnDisconnect(id);
  sessions_.erase(it);
}

void Broker::Tick() { trade_.Tick(); }

}  // namespace demo
