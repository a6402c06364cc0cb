/*
 * Connects the sockets to the broker: the listeners hand each new connection to Accept, whose
 * callbacks pass frames and closings to the broker under mutex_, and the broker answers through
 * the output methods, which run under that same lock. A connection the server closes for its own
 * reasons leaves the map at once and waits in closed_ until TellClosed reports it, so the broker
 * is not called back in the middle of sending. Blocking closes happen outside the lock, others are
 * posted to the connection's I/O thread. Stop is final: once stopped_ is set, Accept registers
 * nothing and RestartServer refuses.
 */
#include "demoserver/DemoServer.h"

#include <future>
#include <vector>

#include "platform/win/LogSink.h"

namespace demo {

// The broker receives *this before the connection map is constructed, so its constructor may keep
// the reference but must not send through it.
DemoServer::DemoServer(const BrokerSetup& setup, IBrokerClock& clock) : broker_(setup, clock, *this) {
  uploads_.SetFolder(setup.uploadDir);
  versions_.SetOffer(setup.offerVersion, setup.forceUpdate);
  updateFiles_.SetFolder(setup.updateDir);
}

DemoServer::DemoServer(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices)
    : broker_(setup, clock, prices, *this) {
  uploads_.SetFolder(setup.uploadDir);
  versions_.SetOffer(setup.offerVersion, setup.forceUpdate);
  updateFiles_.SetFolder(setup.updateDir);
}

DemoServer::~DemoServer() { Stop(); }

bool DemoServer::Start(const std::string& address, WORD port) {
  // The highest usable port is 65532, which puts HTTP on 65535.
  if (port > 0xFFFF - 3) {
    vlog::Write(1, u"Demo server: port %d leaves no ports for the message, market and HTTP servers", int(port));
    return false;
  }
  tradeIo_.Start();
  messageIo_.Start();
  marketIo_.Start();
  tradeListener_ = MakeListener(ServerKind::kTrade);
  messageListener_ = MakeListener(ServerKind::kMessage);
  marketListener_ = MakeListener(ServerKind::kMarket);
  address_ = address;
  // Set before listening, so the first connection already counts against the shared budget.
  for (const auto& listener : {tradeListener_, messageListener_, marketListener_}) listener->SetReadBudget(readBudget_);
  tradePort_ = tradeListener_->Listen(address, port);
  // Each server binds only if the one before it did. Port 9000 gives 9000 to 9003; port 0 is
  // passed on as 0, so each gets a free port.
  messagePort_ = tradePort_ ? messageListener_->Listen(address, port ? WORD(port + 1) : 0) : 0;
  marketPort_ = messagePort_ ? marketListener_->Listen(address, port ? WORD(port + 2) : 0) : 0;
  const WORD httpPort = marketPort_ ? http_.Start(address, port ? WORD(port + 3) : 0) : 0;
  if (!tradePort_ || !messagePort_ || !marketPort_ || !httpPort) {
    // Stop also undoes the servers that did bind. It sets stopped_, so this object cannot serve
    // after a failed Start.
    Stop();
    return false;
  }
  vlog::Write(1, u"Demo server: trade server on %S:%d, message server on port %d, market server on port %d, HTTP on port %d",
              address.c_str(), int(tradePort_), int(messagePort_), int(marketPort_), int(httpPort));
  return true;
}

wire::IoThread& DemoServer::IoOf(ServerKind kind) {
  return kind == ServerKind::kTrade ? tradeIo_ : kind == ServerKind::kMessage ? messageIo_ : marketIo_;
}

// Returns the member itself by reference, which lets RestartServer replace the stored listener.
std::shared_ptr<wire::FramedListener>& DemoServer::ListenerOf(ServerKind kind) {
  return kind == ServerKind::kTrade ? tradeListener_ : kind == ServerKind::kMessage ? messageListener_ : marketListener_;
}

WORD DemoServer::PortOf(ServerKind kind) const {
  return kind == ServerKind::kTrade ? tradePort_ : kind == ServerKind::kMessage ? messagePort_ : marketPort_;
}

namespace {
const char16_t* DemoServerName(ServerKind kind) {
  return kind == ServerKind::kTrade ? u"trade" : kind == ServerKind::kMessage ? u"message" : u"market";
}
}  // namespace

std::shared_ptr<wire::FramedListener> DemoServer::MakeListener(ServerKind kind) {
  wire::IoThread& io = IoOf(kind);
  return wire::FramedListener::Create(io, [this, kind, &io](const std::shared_ptr<wire::FramedConnection>& conn) {
    return Accept(kind, io, conn);
  });
}

// The listener closes first, then the connections are taken out of the map under the lock and
// closed outside it.
void DemoServer::StopServer(ServerKind kind) {
  if (const auto& listener = ListenerOf(kind)) listener->Close();
  std::vector<std::shared_ptr<wire::FramedConnection>> open;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (it->second.kind != kind) {
        ++it;
        continue;
      }
      open.push_back(it->second.conn);
      --open_[int(kind)];
      // With the entry erased, the connection's own closed event finds nothing, so the broker
      // hears of this session once, through closed_.
      closed_.push_back(it->first);
      it = connections_.erase(it);
    }
    TellClosed();
  }
  // Outside the lock, as in Stop: a close waits for an event in progress.
  for (const auto& conn : open) conn->Close();
  // The listener's socket closes on the I/O thread: wait for it, so the port is free again.
  std::promise<void> done;
  // The task runs on the I/O thread itself, so calling this method from that thread would wait for
  // ever.
  IoOf(kind).Post([&done] { done.set_value(); });
  done.get_future().wait();
  vlog::Write(1, u"Demo server: %s server stopped (%d connections closed)", DemoServerName(kind), int(open.size()));
}

// The port is the one Start obtained, which StopServer leaves in place; 0 means the server has not
// been started.
bool DemoServer::RestartServer(ServerKind kind) {
  const WORD port = PortOf(kind);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_ || !port) return false;
  }
  std::shared_ptr<wire::FramedListener>& listener = ListenerOf(kind);
  if (listener) listener->Close();
  // A new listener is made instead of reopening the closed one, so it needs the read budget again.
  listener = MakeListener(kind);
  listener->SetReadBudget(readBudget_);
  if (listener->Listen(address_, port) != port) {
    vlog::Write(1, u"Demo server: the %s server cannot listen on port %d again", DemoServerName(kind), int(port));
    return false;
  }
  vlog::Write(1, u"Demo server: %s server listens again on port %d", DemoServerName(kind), int(port));
  return true;
}

// Events returned without callbacks leave the connection unknown to the broker, as happens after
// Stop and at the connection cap.
wire::FramedConnection::Events DemoServer::Accept(ServerKind server, wire::IoThread& io,
                                                  const std::shared_ptr<wire::FramedConnection>& conn) {
  std::lock_guard<std::mutex> lock(mutex_);
  wire::FramedConnection::Events events;
  if (stopped_) return events;
  const int kind = int(server);
  if (open_[kind] >= broker_.Book().Setup().maxConnections) {
    // On the connection's own I/O thread: the close does not wait.
    conn->Close();
    // Logged once per burst of refusals; the next accepted connection logs how many were refused
    // and resets the count.
    if (!capLogged_[kind]) vlog::Write(1, u"Demo server: %d connections on one port; new ones are closed", open_[kind]);
    capLogged_[kind] = true;
    ++refusedAtCap_[kind];
    return events;
  }
  if (capLogged_[kind]) {
    vlog::Write(1, u"Demo server: accepting again after closing %u connections at the cap", refusedAtCap_[kind]);
    capLogged_[kind] = false;
    refusedAtCap_[kind] = 0;
  }
  const SessionId id = nextSession_++;
  // Entered in the map before OnConnect, so the broker can already send to the session from that
  // call.
  connections_[id] = {conn, &io, server};
  ++open_[kind];
  broker_.OnConnect(server, id);
  events.frame = [this, id](wire::Frame& frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A frame may still arrive after the server has dropped the session; it is then ignored.
    if (connections_.count(id)) broker_.OnFrame(id, frame);
    TellClosed();
  };
  events.closed = [this, id](const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = connections_.find(id);
    // The entry is gone when the server closed the connection itself, and that path has its own
    // way of informing the broker.
    if (it == connections_.end()) return;
    --open_[int(it->second.kind)];
    connections_.erase(it);
    broker_.OnDisconnect(id);
    TellClosed();
  };
  return events;
}

// Called with the lock held. True also promises that the session is in the map, which the callers'
// connections_.at relies on. Reaching the budget exactly is still allowed.
bool DemoServer::WithinBudget(SessionId session, std::size_t bytes) {
  const auto it = connections_.find(session);
  if (it == connections_.end()) return false;
  if (it->second.conn->QueuedBytes() + bytes <= kOutputBudget) return true;
  CloseConnection(session, u"its output is past the budget (it does not read)");
  return false;
}

void DemoServer::Send(SessionId session, WORD command, WORD flags, DWORD sequence,
                      const std::vector<std::uint8_t>& payload) {
  if (!WithinBudget(session, wire::kFrameHeaderSize + payload.size())) return;
  // A frame that cannot be queued is never left unsaid: the client would wait for it for ever.
  if (!connections_.at(session).conn->Send(command, flags, sequence, payload))
    CloseConnection(session, u"a frame could not be queued");
}

void DemoServer::SendFrame(SessionId session, const wire::SharedFrame& frame) {
  if (!frame || !WithinBudget(session, frame->size())) return;
  if (!connections_.at(session).conn->SendShared(frame)) CloseConnection(session, u"a frame could not be queued");
}

// The frames are measured as one sum, so the batch is either queued in a single call or the
// connection is closed.
void DemoServer::SendFrames(SessionId session, const std::vector<wire::SharedFrame>& frames) {
  std::size_t bytes = 0;
  for (const wire::SharedFrame& frame : frames) bytes += frame ? frame->size() : 0;
  if (frames.empty() || !WithinBudget(session, bytes)) return;
  if (!connections_.at(session).conn->SendSharedFrames(frames))
    CloseConnection(session, u"a frame could not be queued");
}

void DemoServer::CloseConnection(SessionId session, const char16_t* why) {
  const auto it = connections_.find(session);
  if (it == connections_.end()) return;
  vlog::Write(1, u"Demo server: session %u closed: %s", session, why);
  --open_[int(it->second.kind)];
  // Posted, not called: a close made here could wait for an event that is itself waiting for
  // mutex_. The captured pointer keeps the connection alive until then.
  it->second.io->Post([conn = it->second.conn] { conn->Close(); });
  connections_.erase(it);
  closed_.push_back(session);
}

void DemoServer::TellClosed() {
  // The broker may close further connections while it forgets these.
  while (!closed_.empty()) {
    const SessionId id = closed_.back();
    // Removed before the call, because OnDisconnect may add further sessions to closed_.
    closed_.pop_back();
    broker_.OnDisconnect(id);
  }
}

// The broker asked for this itself, so unlike CloseConnection nothing goes into closed_.
void DemoServer::Drop(SessionId session) {
  const auto it = connections_.find(session);
  if (it == connections_.end()) return;
  // Closed on its own I/O thread, after the frames already queued there have been handed to the
  // socket; closing from here could wait for an event that waits for our lock.
  --open_[int(it->second.kind)];
  it->second.io->Post([conn = it->second.conn] { conn->Close(); });
  connections_.erase(it);
}

std::size_t DemoServer::Backlog(SessionId session) const {
  const auto it = connections_.find(session);
  return it == connections_.end() ? 0 : it->second.conn->QueuedBytes();
}

void DemoServer::Tick() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stopped_) broker_.Tick();
  TellClosed();
}

void DemoServer::StartTicker(std::chrono::milliseconds period) {
  if (ticker_.joinable()) return;
  ticker_ = std::thread([this, period] {
    std::unique_lock<std::mutex> lock(tickerMutex_);
    // The wait returns false when the period runs out, which means a tick, and true once Stop has
    // set the flag, which ends the thread.
    while (!tickerWake_.wait_for(lock, period, [this] { return tickerStop_; })) {
      // Released during the tick, so Stop can set its flag meanwhile and tickerMutex_ is not held
      // while mutex_ is taken.
      lock.unlock();
      Tick();
      lock.lock();
    }
  });
}

// May run twice, by hand and from the destructor. The sources of broker calls end first: the
// ticker, then HTTP, then the listeners.
void DemoServer::Stop() {
  {
    // Set under the mutex, so the change cannot fall between the ticker's check of the flag and
    // its sleep and be missed.
    std::lock_guard<std::mutex> lock(tickerMutex_);
    tickerStop_ = true;
  }
  tickerWake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
  http_.Stop();
  if (tradeListener_) tradeListener_->Close();
  if (messageListener_) messageListener_->Close();
  if (marketListener_) marketListener_->Close();
  std::vector<std::shared_ptr<wire::FramedConnection>> open;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    for (const auto& [id, c] : connections_) open.push_back(c.conn);
    // Cleared in the same locked step that sets stopped_, so no connection can register in
    // between. The broker is not told of these sessions.
    connections_.clear();
  }
  // Outside the lock: a close waits for an event in progress, which may be waiting for the lock.
  for (const auto& conn : open) conn->Close();
  // The I/O threads stop last, after the closes that may still need them.
  tradeIo_.Stop();
  messageIo_.Stop();
  marketIo_.Stop();
}

}  // namespace demo
