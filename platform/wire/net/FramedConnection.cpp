#include "platform/wire/net/FramedConnection.h"

#include <array>
#include <deque>

#include "platform/wire/net/IoThreadImpl.h"

namespace wire {

// One attempt to connect, and the connection it became. Belongs to one generation; touched only on
// the I/O thread.
struct FramedConnection::Link {
  Link(asio::io_context& io, CallbackGate::Generation gen) : socket(io), resolver(io), timer(io), gen(gen) {}
  Link(asio::ip::tcp::socket s, CallbackGate::Generation gen)
      : socket(std::move(s)), resolver(socket.get_executor()), timer(socket.get_executor()), gen(gen) {}

  void Shut() {
    done = true;
    assembler = FrameAssembler();  // a partial frame's memory goes at once
    asio::error_code ignored;
    timer.cancel();
    resolver.cancel();
    socket.close(ignored);
  }

  asio::ip::tcp::socket socket;
  asio::ip::tcp::resolver resolver;
  asio::steady_timer timer;
  CallbackGate::Generation gen;
  bool done = false;      // failed, lost or shut: its handlers do nothing more
  bool timedOut = false;
  FrameAssembler assembler;
  std::array<std::uint8_t, 16 * 1024> readBuf;
  std::deque<SharedFrame> writes;  // front is being written
  std::size_t queuedBytes = 0;  // of `writes`, counted in the connection's queued bytes
};

struct FramedConnection::Endpoints {
  std::vector<asio::ip::tcp::endpoint> list;
};

std::shared_ptr<FramedConnection> FramedConnection::Create(IoThread& io, Events events) {
  return std::shared_ptr<FramedConnection>(new FramedConnection(io, std::move(events)));
}

FramedConnection::FramedConnection(IoThread& io, Events events) : io_(io), events_(std::move(events)) {}

FramedConnection::~FramedConnection() {
  if (link_) link_->Shut();
  if (readBudget_) readBudget_->Remove(this);
}

CallbackGate::Generation FramedConnection::NewGeneration() {
  const CallbackGate::Generation gen = gate_.Advance(!io_.IsCurrentThread());
  connectedGen_ = 0;
  return gen;
}

void FramedConnection::Connect(const std::string& host, WORD port, std::chrono::milliseconds timeout) {
  const CallbackGate::Generation gen = NewGeneration();
  io_.Post([self = shared_from_this(), gen, host, port, timeout] { self->StartConnect(gen, host, port, timeout); });
}

void FramedConnection::FailConnect(const std::string& why) {
  const CallbackGate::Generation gen = NewGeneration();
  io_.Post([self = shared_from_this(), gen, why] {
    self->ShutLink();
    self->gate_.Run(gen, [&] {
      if (self->events_.connectFailed) self->events_.connectFailed(why);
    });
  });
}

void FramedConnection::Close() {
  NewGeneration();
  if (io_.IsCurrentThread()) {
    ShutLink();
  } else {
    io_.Post([self = shared_from_this()] { self->ShutLink(); });
  }
}

bool FramedConnection::IsConnected() const {
  const CallbackGate::Generation gen = connectedGen_;
  return gen != 0 && gen == gate_.Current();
}

bool FramedConnection::Send(WORD command, WORD flags, DWORD sequence, const std::vector<std::uint8_t>& payload) {
  const CallbackGate::Generation gen = connectedGen_;
  if (gen == 0 || gen != gate_.Current()) return false;
  const SharedFrame frame = MakeSharedFrame(command, flags, sequence, payload);
  return frame && SendShared(frame);
}

bool FramedConnection::SendShared(const SharedFrame& frame) {
  const CallbackGate::Generation gen = connectedGen_;
  if (gen == 0 || gen != gate_.Current() || !frame) return false;
  const std::size_t size = frame->size();
  queued_ += size;
  io_.Post([self = shared_from_this(), gen, frame, size] {
    const std::shared_ptr<Link>& link = self->link_;
    if (!link || link->gen != gen || link->done) {
      self->queued_ -= size;
      return;
    }
    link->queuedBytes += size;
    link->writes.push_back(frame);
    if (link->writes.size() == 1) self->StartWrite(link);
  });
  return true;
}

void FramedConnection::ShutLink() {
  if (link_) {
    ForgetWrites(*link_);
    link_->Shut();
  }
  link_.reset();
  if (readBudget_) readBudget_->Remove(this);
}

void FramedConnection::ForgetWrites(Link& link) {
  queued_ -= link.queuedBytes;
  link.queuedBytes = 0;
}

void FramedConnection::StartConnect(CallbackGate::Generation gen, const std::string& host, WORD port,
                                    std::chrono::milliseconds timeout) {
  ShutLink();
  if (gen != gate_.Current()) return;  // closed or reconnected since
  auto link = std::make_shared<Link>(io_.impl().io, gen);
  link_ = link;
  auto self = shared_from_this();
  link->timer.expires_after(timeout);
  link->timer.async_wait([self, link](const asio::error_code& ec) {
    if (ec || link->done) return;
    link->timedOut = true;
    asio::error_code ignored;
    link->resolver.cancel();
    link->socket.close(ignored);  // the pending resolve or connect completes with an error
  });
  // A numeric address needs no look-up; a name is looked up by Asio's resolver (which keeps one
  // helper thread of its own for that until the I/O thread's owner is destroyed).
  asio::error_code numeric;
  const asio::ip::address address = asio::ip::make_address(host, numeric);
  if (!numeric) {
    ConnectTo(link, Endpoints{{asio::ip::tcp::endpoint(address, port)}});
    return;
  }
  link->resolver.async_resolve(
      host, std::to_string(port),
      [self, link](const asio::error_code& ec, const asio::ip::tcp::resolver::results_type& results) {
        if (link->done) return;
        if (ec || link->timedOut) {
          self->Fail(link, link->timedOut ? "connect time-out" : "cannot resolve: " + ec.message());
          return;
        }
        self->ConnectTo(link, Endpoints{{results.begin(), results.end()}});
      });
}

void FramedConnection::ConnectTo(const std::shared_ptr<Link>& link, const Endpoints& endpoints) {
  // After the time-out no further address is tried.
  auto untilTimedOut = [link](const asio::error_code&, const asio::ip::tcp::endpoint&) { return !link->timedOut; };
  auto connected = [self = shared_from_this(), link](const asio::error_code& ec, const asio::ip::tcp::endpoint&) {
    if (link->done) return;
    if (ec || link->timedOut) {
      self->Fail(link, link->timedOut ? "connect time-out" : ec.message());
      return;
    }
    link->timer.cancel();
    asio::error_code ignored;
    link->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    if (link->gen == self->gate_.Current()) self->connectedGen_ = link->gen;
    self->gate_.Run(link->gen, [&] {
      if (self->events_.connected) self->events_.connected();
    });
    if (!link->done) self->StartRead(link);
  };
  asio::async_connect(link->socket, endpoints.list, untilTimedOut, connected);
}

void FramedConnection::Adopt(AcceptedSocket& accepted) {
  const CallbackGate::Generation gen = gate_.Current();
  link_ = std::make_shared<Link>(std::move(accepted.socket), gen);
  asio::error_code ignored;
  link_->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  connectedGen_ = gen;
}

void FramedConnection::StartAdopted(Events events, std::shared_ptr<ReadBudget> budget) {
  events_ = std::move(events);
  readBudget_ = std::move(budget);
  if (link_ && !link_->done) StartRead(link_);
}

void FramedConnection::LoseForBudget() {
  auto lose = [self = shared_from_this()] {
    const std::shared_ptr<Link> link = self->link_;  // Lost resets link_
    if (link && !link->done) self->Lost(link, "partial frames above the read budget");
  };
  // On its own I/O thread (another connection's read handler) at once: its memory goes now.
  if (io_.IsCurrentThread()) lose(); else io_.Post(lose);
}

void FramedConnection::StartRead(const std::shared_ptr<Link>& link) {
  link->socket.async_read_some(
      asio::buffer(link->readBuf), [self = shared_from_this(), link](const asio::error_code& ec, std::size_t n) {
        if (link->done) return;
        if (ec) {
          self->Lost(link, ec == asio::error::eof ? "closed by the peer" : ec.message());
          return;
        }
        link->assembler.Feed(link->readBuf.data(), n);
        Frame frame;
        for (;;) {
          const FrameAssembler::Result result = link->assembler.Next(&frame);
          if (result == FrameAssembler::Result::kNeedMore) break;
          if (result == FrameAssembler::Result::kTooLarge) {
            self->Lost(link, "frame above the size limit");
            return;
          }
          const bool delivered = self->gate_.Run(link->gen, [&] {
            if (self->events_.frame) self->events_.frame(frame);
          });
          if (!delivered || link->done) return;
        }
        if (self->readBudget_) {
          const std::size_t held = link->assembler.Pending() ? link->assembler.Held() : 0;
          if (std::shared_ptr<FramedConnection> victim = self->readBudget_->Update(self, held)) {
            if (victim == self) {
              self->Lost(link, "partial frames above the read budget");
              return;
            }
            victim->LoseForBudget();
          }
        }
        self->StartRead(link);
      });
}

void FramedConnection::StartWrite(const std::shared_ptr<Link>& link) {
  asio::async_write(link->socket, asio::buffer(*link->writes.front()),
                    [self = shared_from_this(), link](const asio::error_code& ec, std::size_t) {
                      if (link->done) return;
                      if (ec) {
                        self->Lost(link, ec.message());
                        return;
                      }
                      link->queuedBytes -= link->writes.front()->size();
                      self->queued_ -= link->writes.front()->size();
                      link->writes.pop_front();
                      if (!link->writes.empty()) self->StartWrite(link);
                    });
}

void FramedConnection::Fail(const std::shared_ptr<Link>& link, const std::string& why) {
  ForgetWrites(*link);
  link->Shut();
  if (link_ == link) link_.reset();
  gate_.Run(link->gen, [&] {
    if (events_.connectFailed) events_.connectFailed(why);
  });
}

void FramedConnection::Lost(const std::shared_ptr<Link>& link, const std::string& why) {
  ForgetWrites(*link);
  link->Shut();
  if (readBudget_) readBudget_->Remove(this);
  if (link_ == link) link_.reset();
  CallbackGate::Generation expected = link->gen;
  connectedGen_.compare_exchange_strong(expected, 0);
  gate_.Run(link->gen, [&] {
    if (events_.closed) events_.closed(why);
  });
}

}  // namespace wire
