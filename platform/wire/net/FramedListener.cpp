/*
 * Accepts TCP connections on the I/O thread and hands each to the accept handler as a
 * FramedConnection, which then starts reading with the events the handler returned. Listen opens
 * the socket on the caller's thread and posts the first StartAccept; from there the chain renews
 * itself, directly or after a pause in BackOff. The generation taken in Listen travels along the
 * chain, so once Close advances it, the next StartAccept stops.
 */
#include "platform/wire/net/FramedListener.h"

#include "platform/wire/net/IoThreadImpl.h"
#include "platform/win/LogSink.h"

namespace wire {

struct FramedListener::Impl {
  explicit Impl(asio::io_context& io) : acceptor(io), pause(io) {}
  asio::ip::tcp::acceptor acceptor;
  asio::steady_timer pause;
};

std::shared_ptr<FramedListener> FramedListener::Create(IoThread& io, AcceptHandler onAccept) {
  return std::shared_ptr<FramedListener>(new FramedListener(io, std::move(onAccept)));
}

FramedListener::FramedListener(IoThread& io, AcceptHandler onAccept)
    : io_(io), onAccept_(std::move(onAccept)), impl_(std::make_unique<Impl>(io.impl().io)) {}

FramedListener::~FramedListener() {
  asio::error_code ignored;
  impl_->acceptor.close(ignored);
  impl_->pause.cancel();
}

// Takes a numeric IP address, since no name is resolved here. Each step runs only while `ec` is
// clear, so the first failure is the one logged, and 0 is returned.
WORD FramedListener::Listen(const std::string& address, WORD port) {
  asio::error_code ec;
  const asio::ip::address ip = asio::ip::make_address(address, ec);
  asio::ip::tcp::acceptor& acceptor = impl_->acceptor;
  if (!ec) OpenNoInherit(acceptor, ip.is_v6() ? asio::ip::tcp::v6() : asio::ip::tcp::v4(), ec);
  if (!ec) acceptor.non_blocking(true, ec);  // a wake-up with nothing to take never blocks the thread
  if (!ec) acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(asio::ip::tcp::endpoint(ip, port), ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    vlog::Write(1, u"Listen %S:%d failed: %S", address.c_str(), int(port), ec.message().c_str());
    asio::error_code ignored;
    acceptor.close(ignored);
    return 0;
  }
  // Read back from the socket because with port 0 the system picks the port.
  const WORD bound = acceptor.local_endpoint(ec).port();
  const CallbackGate::Generation gen = gate_.Current();
  io_.Post([self = shared_from_this(), gen] { self->StartAccept(gen); });
  return bound;
}

void FramedListener::Close() {
  gate_.Advance(!io_.IsCurrentThread());
  auto close = [self = shared_from_this()] {
    asio::error_code ignored;
    self->impl_->acceptor.close(ignored);
    self->impl_->pause.cancel();
  };
  // The pending handlers use the acceptor and timer on the I/O thread, so closing happens there
  // too; the captured pointer keeps the listener alive until then.
  if (io_.IsCurrentThread()) close(); else io_.Post(close);
}

void FramedListener::StartAccept(CallbackGate::Generation gen) {
  if (gen != gate_.Current() || !impl_->acceptor.is_open()) return;
  // Waits for a connection, then takes it itself: Asio's own accept makes a socket a started
  // program would inherit.
  impl_->acceptor.async_wait(asio::socket_base::wait_read, [self = shared_from_this(), gen](asio::error_code ec) {
    if (ec == asio::error::operation_aborted || !self->impl_->acceptor.is_open()) return;
    asio::ip::tcp::socket socket(self->io_.impl().io);
    if (!ec) AcceptNoInherit(self->impl_->acceptor, socket, ec);
    // The peer may have gone between the wake-up and the accept; that is no failure, so wait again
    // without a pause.
    if (ec == asio::error::would_block) {
      self->StartAccept(gen);
      return;
    }
    if (ec) {
      self->BackOff(gen, ec.message());
      return;
    }
    if (self->burstErrors_) {
      vlog::Write(1, u"Listener: accepting again after %u failed accepts", self->burstErrors_);
      self->burstErrors_ = 0;
    }
    self->backoffMs_ = 0;
    AcceptedSocket accepted{std::move(socket)};
    auto connection = std::shared_ptr<FramedConnection>(new FramedConnection(self->io_, {}));
    // Adopting first lets the handler already Send; reading waits for StartAdopted, so no frame
    // arrives before its events are set.
    connection->Adopt(accepted);
    FramedConnection::Events events;
    if (self->gate_.Run(gen, [&] {
          if (self->onAccept_) events = self->onAccept_(connection);
        })) {
      connection->StartAdopted(std::move(events), self->readBudget_);
    } else {
      // The generation ended before the handler could run, so nobody has taken this connection.
      connection->Close();
    }
    self->StartAccept(gen);
  });
}

void FramedListener::BackOff(CallbackGate::Generation gen, const std::string& why) {
  // The connection waiting in the backlog stays there; it is accepted once the cause has passed
  // (a descriptor is free again).
  if (burstErrors_++ == 0) vlog::Write(1, u"Listener: accept failed (%S); pausing", why.c_str());
  // Successive failures pause for the first value, then 2, 4, 8 times it, up to the cap; a
  // successful accept resets this.
  backoffMs_ = backoffMs_ ? std::min(backoffMs_ * 2, kLongestBackoffMs) : kFirstBackoffMs;
  impl_->pause.expires_after(std::chrono::milliseconds(backoffMs_));
  impl_->pause.async_wait([self = shared_from_this(), gen](const asio::error_code& ec) {
    // A cancelled pause ends the chain here; one that had already expired is stopped by
    // StartAccept's generation check.
    if (!ec) self->StartAccept(gen);
  });
}

}  // namespace wire
