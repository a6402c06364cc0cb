/*
 * Routes sessions to the trade, message or market server by the kind they connected as, and passes
 * the servers' frames on to the output. The session table is the authority: a frame or disconnect
 * for an id it lacks is ignored, so OnConnect has to come first. A second table holds connect
 * times until a login is seen. Tick has to be called regularly, as it closes sessions that never
 * log in and drives the trade and market servers.
 */
#include "demoserver/Broker.h"

#include <vector>

#include "platform/win/LogSink.h"

namespace demo {

Broker::Broker(const BrokerSetup& setup, IBrokerClock& clock, IBrokerOutput& out)
    : Broker(setup, clock, nullptr, out) {}

Broker::Broker(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices, IBrokerOutput& out)
    : Broker(setup, clock, &prices, out) {}

// A null prices makes the book use the built-in walk; the market server gets the walk in either
// case. Since walk_ draws from random_, the class must declare random_ first.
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

// Closes a session without calling its server's OnDisconnect. The entry is erased before the
// output is told, so a disconnect reported afterwards finds nothing and is not journalled twice.
void Broker::Drop(SessionId session) {
  const auto it = sessions_.find(session);
  if (it != sessions_.end()) {
    journal_.Closed(it->second, session, true);
    sessions_.erase(it);
  }
  awaitingLogin_.erase(session);
  out_.Drop(session);
}

std::size_t Broker::Backlog(SessionId session) const { return out_.Backlog(session); }

void Broker::OnConnect(ServerKind server, SessionId id) {
  // The session is entered before its server hears of it, so a server that drops it at once finds
  // it in the table.
  sessions_[id] = server;
  journal_.Opened(server, id);
  awaitingLogin_[id] = book_.Now();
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
  // Do not use the iterator after this switch: a server that drops the session while handling the
  // frame erases the entry.
  switch (it->second) {
    case ServerKind::kTrade: trade_.OnFrame(id, frame); break;
    case ServerKind::kMessage: messages_.OnFrame(id, frame); break;
    case ServerKind::kMarket: market_.OnFrame(id, frame); break;
  }
}

void Broker::OnDisconnect(SessionId id) { Forget(id, false); }

// The entry must survive the server's OnDisconnect, because the iterator is used again to erase
// it.
void Broker::Forget(SessionId id, bool byBroker) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  journal_.Closed(it->second, id, byBroker);
  switch (it->second) {
    case ServerKind::kTrade: trade_.OnDisconnect(id); break;
    case ServerKind::kMessage: messages_.OnDisconnect(id); break;
    case ServerKind::kMarket: market_.OnDisconnect(id); break;
  }
  sessions_.erase(it);
  awaitingLogin_.erase(id);
}

bool Broker::IsLoggedIn(SessionId id, ServerKind server) const {
  switch (server) {
    case ServerKind::kTrade: return trade_.IsLoggedIn(id);
    case ServerKind::kMessage: return messages_.IsLoggedIn(id);
    case ServerKind::kMarket: return market_.IsLoggedIn(id);
  }
  return false;
}

void Broker::Tick() {
  // A connection that never logs in holds a descriptor and memory for nothing.
  const std::int64_t now = book_.Now();
  // Expired sessions are collected first, since Forget erases from the table being walked and
  // would invalidate the iterator.
  std::vector<SessionId> silent;
  for (auto it = awaitingLogin_.begin(); it != awaitingLogin_.end();) {
    const auto session = sessions_.find(it->first);
    // Once logged in, a session leaves this table for good and is not timed again.
    if (session == sessions_.end() || IsLoggedIn(it->first, session->second)) {
      it = awaitingLogin_.erase(it);
      continue;
    }
    // With a timeout of 30, a session opened at 1000 is closed by the first Tick at 1030 or later.
    if (now - it->second >= book_.Setup().loginTimeout) silent.push_back(it->first);
    ++it;
  }
  for (SessionId id : silent) {
    vlog::Write(1, u"Demo server: session %u closed: no login within %d s", id, book_.Setup().loginTimeout);
    Forget(id, true);
    out_.Drop(id);
  }
  trade_.Tick();
  market_.Tick(now);
}

}  // namespace demo
