/*
 * Carries frames over a TCP connection that is opened directly, opened through an HTTP or SOCKS5
 * proxy, or adopted from an accepted socket. Connect, ConnectThrough and Close start a new
 * generation and leave the work to the I/O thread, where a Link holds the socket, timer and write
 * queue of one attempt. The attempt passes from StartConnect through ConnectTo and Connected, then
 * the proxy talk if there is one, to Established and the read loop; it ends in Fail before
 * Established and in Lost from there on. Pending handlers keep connection and Link alive and test
 * the Link's done flag first.
 */
#include "platform/wire/net/FramedConnection.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>

#include "platform/wire/net/IoThreadImpl.h"

namespace wire {

// One attempt to connect, and the connection it became. Belongs to one generation; touched only on
// the I/O thread.
struct FramedConnection::Link {
  Link(asio::io_context& io, CallbackGate::Generation gen) : socket(io), resolver(io), timer(io), gen(gen) {}
  // Resolver and timer take the executor of the accepted socket, so their handlers run where the
  // socket's do.
  Link(asio::ip::tcp::socket s, CallbackGate::Generation gen)
      : socket(std::move(s)), resolver(socket.get_executor()), timer(socket.get_executor()), gen(gen) {}

  // Cancelled operations still call their handlers, which return at once because `done` is set
  // here first. `writes` is left as it is: a pending async_write points into its frames until its
  // handler has run.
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
  // Part of the Link, and so alive as long as the read handler that holds the Link.
  std::array<std::uint8_t, 16 * 1024> readBuf;
  std::deque<SharedFrame> writes;  // the first `writing` are being written
  std::size_t writing = 0;
  std::size_t queuedBytes = 0;  // of `writes`, counted in the connection's queued bytes
};

struct FramedConnection::Endpoints {
  std::vector<asio::ip::tcp::endpoint> list;
};

// What a connect through a proxy says to the proxy and hears back.
struct FramedConnection::ProxyTalk {
  Proxy proxy;
  std::string host;  // where the proxy is to connect
  WORD port = 0;
  // Both buffers are handed to asynchronous operations, so they live here, where the handlers'
  // shared pointer keeps them, and not on a stack.
  std::vector<std::uint8_t> request;
  std::vector<std::uint8_t> answer;
  std::string header;  // an HTTP proxy's answer up to its blank line (and what came with it)
};

namespace {

// An HTTP proxy's answer head above this is not an answer to CONNECT.
constexpr std::size_t kFramedProxyHeadLimit = 8 * 1024;

// Packs three bytes into 24 bits and writes them as four digits of six bits. A last group of n
// bytes gives n + 1 digits and is filled up with '=': "ab" packs to 0x616200 and becomes "YWI=".
std::string FramedProxyBase64(const std::string& in) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, in.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? std::uint8_t(in[i + k]) : 0);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// host:port as a request line names it (an IPv6 address in brackets).
std::string FramedProxyAuthority(const std::string& host, WORD port) {
  asio::error_code ec;
  const asio::ip::address a = asio::ip::make_address(host, ec);
  // The brackets keep the colons of the address apart from the one before the port: "::1" and 443
  // give "[::1]:443". A host that does not parse as an address is used as it is.
  return (!ec && a.is_v6() ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Receives non-zero codes, since Socks5Request takes 0 as success. A code without a text keeps its
// number in the message.
std::string FramedSocks5Reply(int code) {
  switch (code) {
    case 1: return "general failure";
    case 2: return "not allowed by its rules";
    case 3: return "network unreachable";
    case 4: return "host unreachable";
    case 5: return "connection refused";
    case 6: return "time-out";
    case 7: return "command not supported";
    case 8: return "address type not supported";
    default: return "reply " + std::to_string(code);
  }
}

}  // namespace

// The object has to be owned by a shared_ptr from the start, because the other methods call
// shared_from_this to stay alive until their handlers have run.
std::shared_ptr<FramedConnection> FramedConnection::Create(IoThread& io, Events events) {
  return std::shared_ptr<FramedConnection>(new FramedConnection(io, std::move(events)));
}

FramedConnection::FramedConnection(IoThread& io, Events events) : io_(io), events_(std::move(events)) {}

// A pending handler would hold a shared pointer, so none is left by now. A Link can still be here,
// for example one adopted but not started. The budget knows the connection by its address and must
// forget it before that address goes stale. No event is raised.
FramedConnection::~FramedConnection() {
  if (link_) link_->Shut();
  if (readBudget_) readBudget_->Remove(this);
}

// Makes events of the earlier attempt undeliverable. Off the I/O thread it also waits for an event
// in progress; on it the caller may be inside that event, and waiting would not end. Sends stop as
// soon as the gate has advanced, since they compare connectedGen_ with the current generation.
CallbackGate::Generation FramedConnection::NewGeneration() {
  const CallbackGate::Generation gen = gate_.Advance(!io_.IsCurrentThread());
  connectedGen_ = 0;
  return gen;
}

// Returns without waiting for the connection; the outcome comes as a connected or connectFailed
// event. A connection still open is shut by StartConnect on the I/O thread.
void FramedConnection::Connect(const std::string& host, WORD port, std::chrono::milliseconds timeout) {
  const CallbackGate::Generation gen = NewGeneration();
  io_.Post([self = shared_from_this(), gen, host, port, timeout] {
    self->StartConnect(gen, host, port, timeout, nullptr);
  });
}

void FramedConnection::ConnectThrough(const Proxy& proxy, const std::string& host, WORD port,
                                      std::chrono::milliseconds timeout) {
  // A bad argument is reported through connectFailed like a failure on the network, so the caller
  // has one path to handle. FailConnect starts its own generation, which is why these checks come
  // before NewGeneration.
  if (proxy.kind != Proxy::kHttpConnect && proxy.kind != Proxy::kSocks5) {
    FailConnect("proxy kind " + std::to_string(proxy.kind) + " is unknown");
    return;
  }
  // The target goes into the proxy's request as it stands: a name with spaces or control
  // characters would change that request's meaning.
  if (host.empty() || std::any_of(host.begin(), host.end(), [](char c) { return std::uint8_t(c) <= ' ' || c == 0x7F; })) {
    FailConnect("proxy: the host name \"" + host + "\" cannot be asked for");
    return;
  }
  // SOCKS5 carries names, user names and passwords in fields of one length byte.
  if (proxy.kind == Proxy::kSocks5 && (proxy.user.size() > 255 || proxy.password.size() > 255 || host.size() > 255)) {
    FailConnect("proxy: a user name, password or host name above 255 bytes");
    return;
  }
  auto talk = std::make_shared<ProxyTalk>();
  talk->proxy = proxy;
  talk->host = host;
  talk->port = port;
  const CallbackGate::Generation gen = NewGeneration();
  // The connection goes to the proxy's own address, and the timeout covers the talk with the proxy
  // too. The real target travels in `talk`.
  io_.Post([self = shared_from_this(), gen, proxy, timeout, talk] {
    self->StartConnect(gen, proxy.host, proxy.port, timeout, talk);
  });
}

// Ends an existing connection as a started attempt would, then reports the reason from the I/O
// thread. If Connect or Close is called before the task runs, the gate drops the event.
void FramedConnection::FailConnect(const std::string& why) {
  const CallbackGate::Generation gen = NewGeneration();
  io_.Post([self = shared_from_this(), gen, why] {
    self->ShutLink();
    self->gate_.Run(gen, [&] {
      if (self->events_.connectFailed) self->events_.connectFailed(why);
    });
  });
}

// Raises no closed event: ShutLink reports nothing, and the old generation no longer passes the
// gate. From another thread the socket itself may close a little after the return.
void FramedConnection::Close() {
  NewGeneration();
  if (io_.IsCurrentThread()) {
    ShutLink();
  } else {
    io_.Post([self = shared_from_this()] { self->ShutLink(); });
  }
}

// 0 stands for "not connected" and cannot be a real generation, as the gate counts up from 1.
// Comparing with the current one makes this false right after Close or Connect, even before the
// socket is shut.
bool FramedConnection::IsConnected() const {
  const CallbackGate::Generation gen = connectedGen_;
  return gen != 0 && gen == gate_.Current();
}

// True means that the frame was queued, not that it has been written. SendSharedFrames tests the
// generation again; testing here as well saves building a frame that could not be sent.
bool FramedConnection::Send(WORD command, WORD flags, DWORD sequence, const std::vector<std::uint8_t>& payload) {
  const CallbackGate::Generation gen = connectedGen_;
  if (gen == 0 || gen != gate_.Current()) return false;
  const SharedFrame frame = MakeSharedFrame(command, flags, sequence, payload);
  return frame && SendShared(frame);
}

bool FramedConnection::SendShared(const SharedFrame& frame) {
  if (!frame) return false;
  return SendSharedFrames(std::vector<SharedFrame>{frame});
}

// The batch is accepted or refused as a whole: a null frame refuses it before any byte is counted.
// An empty batch on a live connection succeeds and posts nothing.
bool FramedConnection::SendSharedFrames(std::vector<SharedFrame> frames) {
  const CallbackGate::Generation gen = connectedGen_;
  if (gen == 0 || gen != gate_.Current()) return false;
  std::size_t size = 0;
  for (const SharedFrame& frame : frames) {
    if (!frame) return false;
    size += frame->size();
  }
  if (frames.empty()) return true;
  // Counted on the calling thread, so frames still on their way to the I/O thread are included.
  // Each byte is taken back once: in the task below if the Link is gone, in the write handler, or
  // in ForgetWrites.
  queued_ += size;
  // One task for all of them: a server pushing to thousands of connections would otherwise queue
  // a task per frame on the I/O thread, and a new client's accept and login would wait behind them.
  io_.Post([self = shared_from_this(), gen, frames = std::move(frames), size] {
    const std::shared_ptr<Link>& link = self->link_;
    // Without the generation test, frames meant for an earlier connection could go out on the one
    // that replaced it.
    if (!link || link->gen != gen || link->done) {
      self->queued_ -= size;
      return;
    }
    link->queuedBytes += size;
    // Taken before the insert. If frames were already waiting, a write is in progress and its
    // handler goes on with the new ones; a second async_write on the same socket could mix the
    // bytes of both.
    const bool idle = link->writes.empty();
    link->writes.insert(link->writes.end(), frames.begin(), frames.end());
    if (idle) self->StartWrite(link);
  });
  return true;
}

// Drops the current Link without an event. Handlers still pending own the Link through their
// captures, so resetting link_ does not pull it away from them.
void FramedConnection::ShutLink() {
  if (link_) {
    ForgetWrites(*link_);
    link_->Shut();
  }
  link_.reset();
  if (readBudget_) readBudget_->Remove(this);
}

// Setting the Link's count to zero makes a second call harmless: with 500 bytes queued, the first
// call takes 500 off the total and the next one 0.
void FramedConnection::ForgetWrites(Link& link) {
  queued_ -= link.queuedBytes;
  link.queuedBytes = 0;
}

void FramedConnection::StartConnect(CallbackGate::Generation gen, const std::string& host, WORD port,
                                    std::chrono::milliseconds timeout, std::shared_ptr<ProxyTalk> talk) {
  ShutLink();
  if (gen != gate_.Current()) return;  // closed or reconnected since
  auto link = std::make_shared<Link>(io_.impl().io, gen);
  link_ = link;
  auto self = shared_from_this();
  // One deadline covers the look-up, all addresses tried and the proxy talk. Established cancels
  // it.
  link->timer.expires_after(timeout);
  link->timer.async_wait([self, link](const asio::error_code& ec) {
    // A cancelled wait arrives here with an error and must not count as a time-out.
    if (ec || link->done) return;
    // Set before the socket closes, so that the handler of the aborted operation can report a
    // time-out and not the bare abort error.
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
    ConnectTo(link, Endpoints{{asio::ip::tcp::endpoint(address, port)}}, std::move(talk));
    return;
  }
  link->resolver.async_resolve(
      host, std::to_string(port),
      [self, link, talk](const asio::error_code& ec, const asio::ip::tcp::resolver::results_type& results) {
        if (link->done) return;
        if (ec || link->timedOut) {
          self->Fail(link, link->timedOut ? "connect time-out" : "cannot resolve: " + ec.message());
          return;
        }
        self->ConnectTo(link, Endpoints{{results.begin(), results.end()}}, talk);
      });
}

// `next` is the index of the address to try, and a failed connect calls this again with the
// following index. With two addresses, a failure of index 0 leads to index 1; if that fails too,
// Connected receives its error. An empty list gives not_found.
void FramedConnection::ConnectTo(const std::shared_ptr<Link>& link, const Endpoints& endpoints,
                                 std::shared_ptr<ProxyTalk> talk, std::size_t next) {
  // The addresses in turn; after the time-out no further one is tried. Each attempt opens its
  // socket itself, close-on-exec (Asio's own connect would open one without).
  asio::error_code ec = asio::error::not_found;
  if (next < endpoints.list.size() && !link->timedOut) {
    const asio::ip::tcp::endpoint& to = endpoints.list[next];
    asio::error_code ignored;
    // The socket may still be open from the address before, perhaps for the other IP version, and
    // has to be closed before it is opened again.
    link->socket.close(ignored);
    ec = asio::error_code();
    OpenNoInherit(link->socket, to.protocol(), ec);
    if (!ec) {
      link->socket.async_connect(to, [self = shared_from_this(), link, endpoints, talk, next](const asio::error_code& ec) {
        if (link->done) return;
        if (ec && !link->timedOut && next + 1 < endpoints.list.size()) {
          self->ConnectTo(link, endpoints, talk, next + 1);
          return;
        }
        self->Connected(link, ec, talk);
      });
      return;
    }
  }
  // Nothing to try (no address left, none could be opened): the attempt fails at once, on this
  // thread's next turn as a connect's answer would come.
  asio::post(link->socket.get_executor(), [self = shared_from_this(), link, ec, talk] {
    if (!link->done) self->Connected(link, ec, talk);
  });
}

// Reached once per attempt, after the last address tried. With `talk` set the peer is the proxy,
// hence the prefix in the error text, and the connection is not usable until the proxy has agreed.
void FramedConnection::Connected(const std::shared_ptr<Link>& link, const asio::error_code& ec,
                                 const std::shared_ptr<ProxyTalk>& talk) {
  if (ec || link->timedOut) {
    Fail(link, link->timedOut ? "connect time-out" : (talk ? "proxy: " : "") + ec.message());
    return;
  }
  asio::error_code ignored;
  // Frames should leave at once and not wait to be merged with later ones. The connection works
  // without the option, so a failure to set it is ignored.
  link->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  if (!talk) Established(link);
  else if (talk->proxy.kind == Proxy::kHttpConnect) HttpConnectAsk(link, talk);
  else Socks5Greet(link, talk);
}

void FramedConnection::Established(const std::shared_ptr<Link>& link) {
  link->timer.cancel();
  // Set before the event runs, so that a connected handler can already call Send.
  if (link->gen == gate_.Current()) connectedGen_ = link->gen;
  gate_.Run(link->gen, [&] {
    if (events_.connected) events_.connected();
  });
  // The connected handler may have called Close, which on this thread shuts the Link at once.
  if (link->done) return;
  // What the proxy sent after its answer already belongs to the connection.
  Frame frame;
  // These frames are delivered before the first read is started, which keeps them ahead of what
  // comes from the socket later. A partial frame stays in the assembler and is completed by
  // StartRead.
  if (link->assembler.Pending() > 0) {
    for (;;) {
      const FrameAssembler::Result result = link->assembler.Next(&frame);
      if (result == FrameAssembler::Result::kNeedMore) break;
      if (result == FrameAssembler::Result::kTooLarge) {
        Lost(link, "frame above the size limit");
        return;
      }
      const bool delivered = gate_.Run(link->gen, [&] {
        if (events_.frame) events_.frame(frame);
      });
      // Either the generation has moved on, or the frame handler itself closed the connection.
      // Reading must not start in either case.
      if (!delivered || link->done) return;
    }
  }
  StartRead(link);
}

// Sends talk->request, reads exactly `answer` bytes into talk->answer, then calls `next`; on an
// error it calls Fail instead. With an empty request it just reads. Since no byte beyond the count
// is taken, early data from the target stays in the socket for StartRead.
void FramedConnection::ProxyExchange(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk,
                                     std::size_t answer, std::function<void()> next) {
  auto self = shared_from_this();
  asio::async_write(link->socket, asio::buffer(talk->request),
                    [self, link, talk, answer, next](const asio::error_code& ec, std::size_t) {
                      if (link->done) return;
                      if (ec || link->timedOut) {
                        self->Fail(link, link->timedOut ? "connect time-out" : "proxy: " + ec.message());
                        return;
                      }
                      // The next exchange overwrites the answer, so `next` must take what it needs
                      // before it starts another one.
                      talk->answer.assign(answer, 0);
                      asio::async_read(link->socket, asio::buffer(talk->answer),
                                       [self, link, next](const asio::error_code& ec2, std::size_t) {
                                         if (link->done) return;
                                         if (ec2 || link->timedOut) {
                                           self->Fail(link, link->timedOut ? "connect time-out"
                                                                          : ec2 == asio::error::eof
                                                                                ? "proxy: closed without an answer"
                                                                                : "proxy: " + ec2.message());
                                           return;
                                         }
                                         next();
                                       });
                    });
}

// Does not use ProxyExchange, because the length of an HTTP answer is unknown until its blank line
// is found. The search may read past that line, and those extra bytes are handed on to the
// assembler.
void FramedConnection::HttpConnectAsk(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk) {
  const std::string authority = FramedProxyAuthority(talk->host, talk->port);
  std::string ask = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
  if (!talk->proxy.user.empty())
    ask += "Proxy-Authorization: Basic " + FramedProxyBase64(talk->proxy.user + ":" + talk->proxy.password) + "\r\n";
  ask += "\r\n";
  talk->request.assign(ask.begin(), ask.end());
  auto self = shared_from_this();
  asio::async_write(link->socket, asio::buffer(talk->request), [self, link, talk](const asio::error_code& ec, std::size_t) {
    if (link->done) return;
    if (ec || link->timedOut) {
      self->Fail(link, link->timedOut ? "connect time-out" : "proxy: " + ec.message());
      return;
    }
    asio::async_read_until(
        link->socket, asio::dynamic_buffer(talk->header, kFramedProxyHeadLimit), "\r\n\r\n",
        [self, link, talk](const asio::error_code& ec2, std::size_t headLength) {
          if (link->done) return;
          if (ec2 || link->timedOut) {
            self->Fail(link, link->timedOut                   ? "connect time-out"
                             : ec2 == asio::error::not_found ? "proxy: an answer head above 8 KiB"
                             : ec2 == asio::error::eof       ? "proxy: closed without an answer"
                                                             : "proxy: " + ec2.message());
            return;
          }
          const std::string status = talk->header.substr(0, talk->header.find("\r\n"));
          // "HTTP/1.1 200 Connection established": any 2xx opens the tunnel.
          const std::size_t space = status.find(' ');
          const bool http = status.rfind("HTTP/", 0) == 0 && space != std::string::npos;
          // For "HTTP/1.1 407 Denied" the space is at 8 and the three characters from 9 give 407.
          // Anything that is not HTTP, or is too short for a code, gives 0 and is refused below.
          const int code = http && space + 4 <= status.size() ? std::atoi(status.substr(space + 1, 3).c_str()) : 0;
          if (code < 200 || code > 299) {
            self->Fail(link, code == 407 ? "proxy: the user name or password was refused"
                             : http      ? "proxy refused: " + status
                                         : "proxy: not an HTTP answer");
            return;
          }
          // headLength counts up to and including the blank line, so the rest is the first data of
          // the tunnel. It must be fed before Established, which looks for it in the assembler.
          const std::string rest = talk->header.substr(headLength);
          if (!rest.empty()) link->assembler.Feed(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
          self->Established(link);
        });
  });
}

// Offers version 5 with a list of methods: 0 is no authentication, 2 is user name and password.
// Method 2 is offered when a user name is set, and the proxy's choice decides whether
// Socks5Authenticate runs before Socks5Request.
void FramedConnection::Socks5Greet(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk) {
  const bool credentials = !talk->proxy.user.empty();
  talk->request = credentials ? std::vector<std::uint8_t>{5, 2, 0, 2} : std::vector<std::uint8_t>{5, 1, 0};
  auto self = shared_from_this();
  ProxyExchange(link, talk, 2, [self, link, talk, credentials] {
    const std::uint8_t version = talk->answer[0], method = talk->answer[1];
    if (version != 5) self->Fail(link, "proxy: not a SOCKS5 answer");
    else if (method == 0) self->Socks5Request(link, talk);
    else if (method == 2 && credentials) self->Socks5Authenticate(link, talk);
    else self->Fail(link, method == 2 ? "proxy: asks for a user name and password" : "proxy: accepts none of our methods");
  });
}

void FramedConnection::Socks5Authenticate(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk) {
  const std::string& user = talk->proxy.user;
  const std::string& password = talk->proxy.password;
  // The first byte is the version of this sub-negotiation, 1 and not 5. User "bob" with password
  // "xy" gives 01 03 62 6F 62 02 78 79. The lengths fit in one byte because ConnectThrough refuses
  // longer texts.
  talk->request = {1, std::uint8_t(user.size())};
  talk->request.insert(talk->request.end(), user.begin(), user.end());
  talk->request.push_back(std::uint8_t(password.size()));
  talk->request.insert(talk->request.end(), password.begin(), password.end());
  auto self = shared_from_this();
  ProxyExchange(link, talk, 2, [self, link, talk] {
    if (talk->answer[1] != 0) self->Fail(link, "proxy: the user name or password was refused");
    else self->Socks5Request(link, talk);
  });
}

// Asks for a connection (command 1) to the target, written as type 1 with 4 bytes for IPv4, type 4
// with 16 bytes for IPv6, or type 3 with a length byte and the name. A name is sent unresolved, so
// the proxy does the look-up.
void FramedConnection::Socks5Request(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk) {
  talk->request = {5, 1, 0};
  asio::error_code numeric;
  const asio::ip::address address = asio::ip::make_address(talk->host, numeric);
  if (!numeric && address.is_v4()) {
    talk->request.push_back(1);
    const auto bytes = address.to_v4().to_bytes();
    talk->request.insert(talk->request.end(), bytes.begin(), bytes.end());
  } else if (!numeric) {
    talk->request.push_back(4);
    const auto bytes = address.to_v6().to_bytes();
    talk->request.insert(talk->request.end(), bytes.begin(), bytes.end());
  } else {
    talk->request.push_back(3);
    talk->request.push_back(std::uint8_t(talk->host.size()));
    talk->request.insert(talk->request.end(), talk->host.begin(), talk->host.end());
  }
  // High byte first, as the protocol wants it: port 443 goes out as 01 BB.
  talk->request.push_back(std::uint8_t(talk->port >> 8));
  talk->request.push_back(std::uint8_t(talk->port & 0xFF));
  auto self = shared_from_this();
  // The answer: version, reply, reserved, address type, then the bound address and port.
  ProxyExchange(link, talk, 4, [self, link, talk] {
    if (talk->answer[0] != 5) {
      self->Fail(link, "proxy: not a SOCKS5 answer");
      return;
    }
    if (talk->answer[1] != 0) {
      self->Fail(link, "proxy refused: " + FramedSocks5Reply(talk->answer[1]));
      return;
    }
    const std::uint8_t type = talk->answer[3];
    // Reads the rest of the answer, whose content is not used. It has to be consumed to the last
    // byte, or what remains would be taken for the start of the first frame. The request is
    // cleared so that the exchange sends nothing.
    auto bound = [self, link, talk](std::size_t length) {
      talk->request.clear();
      self->ProxyExchange(link, talk, length, [self, link] { self->Established(link); });
    };
    if (type == 1) bound(4 + 2);
    else if (type == 4) bound(16 + 2);
    else if (type == 3) {
      talk->request.clear();
      // A name starts with its own length, which needs a read of its own. A length of 9 means 11
      // more bytes: the name and the two of the port.
      self->ProxyExchange(link, talk, 1, [talk, bound] { bound(std::size_t(talk->answer[0]) + 2); });
    } else {
      self->Fail(link, "proxy: an answer of unknown address type");
    }
  });
}

// Uses the current generation and does not advance it, as there is no earlier attempt to cut off.
// Sending works from here on, while reading waits for StartAdopted.
void FramedConnection::Adopt(AcceptedSocket& accepted) {
  const CallbackGate::Generation gen = gate_.Current();
  link_ = std::make_shared<Link>(std::move(accepted.socket), gen);
  asio::error_code ignored;
  link_->socket.set_option(asio::ip::tcp::no_delay(true), ignored);
  connectedGen_ = gen;
}

// Call it after Adopt. Events and budget have to be in place before the first read, whose handler
// uses both. If the Link has been shut in the meantime, nothing starts and no event is raised.
void FramedConnection::StartAdopted(Events events, std::shared_ptr<ReadBudget> budget) {
  events_ = std::move(events);
  readBudget_ = std::move(budget);
  if (link_ && !link_->done) StartRead(link_);
}

// Called on the connection that the budget picked as its victim, from the read handler of another
// one.
void FramedConnection::LoseForBudget() {
  auto lose = [self = shared_from_this()] {
    const std::shared_ptr<Link> link = self->link_;  // Lost resets link_
    if (link && !link->done) self->Lost(link, "partial frames above the read budget");
  };
  // On its own I/O thread (another connection's read handler) at once: its memory goes now.
  if (io_.IsCurrentThread()) lose(); else io_.Post(lose);
}

// Keeps one read pending at a time; the handler starts the next after it has dealt with the bytes.
// A read may bring several frames or a piece of one, so frames are taken out until the assembler
// needs more.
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
          // Returning without another StartRead ends the loop. If the generation has moved on but
          // the Link is not yet done, the task posted by Connect or Close shuts it.
          if (!delivered || link->done) return;
        }
        if (self->readBudget_) {
          // Memory counts against the budget while a partial frame is waiting; with nothing
          // pending, 0 is reported.
          const std::size_t held = link->assembler.Pending() ? link->assembler.Held() : 0;
          if (std::shared_ptr<FramedConnection> victim = self->readBudget_->Update(self, held)) {
            // The connection picked may be this one, which then must not go on reading. If it is
            // another, this one carries on.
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

// Call it with frames queued and no write in progress. The handler calls it again until the queue
// is empty.
void FramedConnection::StartWrite(const std::shared_ptr<Link>& link) {
  // The frames queued so far go out in one write (up to a bound), not one system call each.
  constexpr std::size_t kMaxFramesPerWrite = 64;
  constexpr std::size_t kMaxBytesPerWrite = 256 * 1024;
  std::vector<asio::const_buffer> buffers;
  std::size_t bytes = 0;
  for (const SharedFrame& frame : link->writes) {
    // The first frame is taken whatever its size, or one above the byte bound would block the
    // queue. Frames of 200 KiB and 100 KiB go out in two writes, since together they pass 256 KiB.
    if (!buffers.empty() && (buffers.size() == kMaxFramesPerWrite || bytes + frame->size() > kMaxBytesPerWrite)) break;
    buffers.push_back(asio::buffer(*frame));
    bytes += frame->size();
  }
  link->writing = buffers.size();
  asio::async_write(link->socket, buffers, [self = shared_from_this(), link, bytes](const asio::error_code& ec, std::size_t) {
    // ForgetWrites has already given these bytes back when the Link was shut; subtracting them
    // again would count them twice.
    if (link->done) return;
    if (ec) {
      self->Lost(link, ec.message());
      return;
    }
    link->queuedBytes -= bytes;
    self->queued_ -= bytes;
    // Frames may have been added at the end during the write, so just the first `writing` entries
    // are removed.
    link->writes.erase(link->writes.begin(), link->writes.begin() + long(link->writing));
    link->writing = 0;
    if (!link->writes.empty()) self->StartWrite(link);
  });
}

// Ends an attempt that did not reach Established. The Link is shut and released before the event,
// so a connectFailed handler can call Connect straight away.
void FramedConnection::Fail(const std::shared_ptr<Link>& link, const std::string& why) {
  ForgetWrites(*link);
  link->Shut();
  // A newer attempt may already have put its own Link here, which must stay.
  if (link_ == link) link_.reset();
  gate_.Run(link->gen, [&] {
    if (events_.connectFailed) events_.connectFailed(why);
  });
}

// Ends a connection that was established, with the clean-up done before the closed event. The
// caller must pass a pointer other than link_ itself, because link_ is reset here while `link` is
// still in use.
void FramedConnection::Lost(const std::shared_ptr<Link>& link, const std::string& why) {
  ForgetWrites(*link);
  link->Shut();
  if (readBudget_) readBudget_->Remove(this);
  if (link_ == link) link_.reset();
  CallbackGate::Generation expected = link->gen;
  // Clears the mark just when it still belongs to this Link, so a newer connection's generation is
  // not wiped out.
  connectedGen_.compare_exchange_strong(expected, 0);
  gate_.Run(link->gen, [&] {
    if (events_.closed) events_.closed(why);
  });
}

}  // namespace wire
