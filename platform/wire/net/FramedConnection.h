// FramedConnection: one TCP connection that carries frames (Frame.h), run on an IoThread: resolve
// and connect with a time-out, send frames in order, cut what arrives into frames, and report
// events. The session library, the market-data libraries and the demo broker all use it.
//
// Events run on the I/O thread, one at a time, and only for the current generation: Connect and
// Close each start a new one, so once they return nothing of an earlier connection is delivered.
// Called on any other thread they first wait for an event in progress to return, so an event must
// never wait for the thread that closes (events should only store and post; in particular the
// closing thread must hold no lock an event takes). On the I/O thread itself (inside an event) they
// do not wait: the event in progress is the caller.
//
// To give up a connection from inside its own frame event (a payload that does not decode, say),
// Close() it and report the loss yourself: no event follows a Close.
//
// Use, for a client (a server takes its connections from FramedListener instead):
//   wire::IoThread io;                       // owned with the connection; outlives it
//   auto conn = wire::FramedConnection::Create(io, {.connected = ..., .connectFailed = ...,
//                                                   .frame = ..., .closed = ...});
//   io.Start();
//   conn->Connect("127.0.0.1", port, std::chrono::seconds(10));
//   ... conn->Send(command, 0, sequence, payload) once connected ...
//   conn->Close(); io.Stop();                // nothing arrives after either returns
// A request made before the connection is up is refused by Send (false): queue it yourself if it
// must wait for the connect.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/wire/Frame.h"
#include "platform/wire/net/CallbackGate.h"
#include "platform/wire/net/IoThread.h"
#include "platform/wire/net/ReadBudget.h"

namespace wire {

struct AcceptedSocket;  // a socket the listener accepted (Asio side)

class FramedConnection : public std::enable_shared_from_this<FramedConnection> {
 public:
  struct Events {
    std::function<void()> connected;
    // The connect did not succeed: resolution failed, refused, time-out, or FailConnect.
    std::function<void(const std::string& why)> connectFailed;
    // One whole frame, in arrival order. `frame` may be moved from.
    std::function<void(Frame& frame)> frame;
    // An established connection ended: closed by the peer, a read or write error, or a frame above
    // the size limit (which is never read).
    std::function<void(const std::string& why)> closed;
  };

  // A proxy a connection goes through. Kind 1: an HTTP proxy, asked for a tunnel with CONNECT
  // (Basic credentials when a user name is given); kind 2: a SOCKS5 proxy (user name and password
  // authentication when a user name is given, else none).
  struct Proxy {
    static constexpr int kHttpConnect = 1, kSocks5 = 2;
    int kind = 0;
    std::string host;
    WORD port = 0;
    std::string user, password;
  };

  static std::shared_ptr<FramedConnection> Create(IoThread& io, Events events);
  ~FramedConnection();

  // Ends any earlier connection and connects to host:port on the I/O thread (name resolution too);
  // reports connected or connectFailed, the latter when nothing answers within `timeout`. Returns
  // at once.
  void Connect(const std::string& host, WORD port, std::chrono::milliseconds timeout);
  // The same through `proxy`: connected follows once the proxy has opened the way to host:port;
  // a proxy that cannot be reached, refuses or answers out of protocol gives connectFailed, and
  // nothing is tried directly. The time-out covers the proxy's answers too.
  void ConnectThrough(const Proxy& proxy, const std::string& host, WORD port, std::chrono::milliseconds timeout);
  // Ends any earlier connection and reports connectFailed(why) on the I/O thread, as a failed
  // connect would, without touching the network.
  void FailConnect(const std::string& why);
  // Queues one frame for sending, after the frames queued before. False, nothing sent, when not
  // connected or the payload is above the limit.
  bool Send(WORD command, WORD flags, DWORD sequence, const std::vector<std::uint8_t>& payload);
  // Queues a frame encoded once for many connections (MakeSharedFrame); the same rules as Send.
  bool SendShared(const SharedFrame& frame);
  // Queues several such frames in their order with one hand-over to the I/O thread (a server's
  // pushes of one round); false, nothing queued, when not connected or one of them is null.
  bool SendSharedFrames(std::vector<SharedFrame> frames);
  // Ends the connection; no event of it arrives after the return.
  void Close();
  bool IsConnected() const;
  // Bytes of frames handed to Send that the socket has not taken yet (any thread): a server sees a
  // peer that does not keep up by it.
  std::size_t QueuedBytes() const { return queued_.load(); }

 private:
  friend class FramedListener;
  struct Link;
  struct Endpoints;  // where to connect (Asio side)

  FramedConnection(IoThread& io, Events events);
  CallbackGate::Generation NewGeneration();
  // An accepted socket becomes this connection's (Send works from here on); reading starts with
  // StartAdopted once its events are known.
  void Adopt(AcceptedSocket& accepted);
  void StartAdopted(Events events, std::shared_ptr<ReadBudget> budget);
  // Closes the connection on its I/O thread as lost ("partial frames above the read budget").
  void LoseForBudget();
  struct ProxyTalk;
  void StartConnect(CallbackGate::Generation gen, const std::string& host, WORD port,
                    std::chrono::milliseconds timeout, std::shared_ptr<ProxyTalk> talk);
  // Connects to the endpoints from `next` on, one after the other, until one answers.
  void ConnectTo(const std::shared_ptr<Link>& link, const Endpoints& endpoints, std::shared_ptr<ProxyTalk> talk,
                 std::size_t next = 0);
  // The connect's outcome: failed (or timed out), or on to the proxy's exchange or Established.
  void Connected(const std::shared_ptr<Link>& link, const std::error_code& ec, const std::shared_ptr<ProxyTalk>& talk);
  // The connection is up (directly or through the proxy): report it and start reading.
  void Established(const std::shared_ptr<Link>& link);
  // The proxy's side of the connect, one exchange after the other.
  void HttpConnectAsk(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk);
  void Socks5Greet(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk);
  void Socks5Authenticate(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk);
  void Socks5Request(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk);
  // Writes `talk`'s request, then reads exactly `answer` bytes into its answer, then `next`.
  void ProxyExchange(const std::shared_ptr<Link>& link, std::shared_ptr<ProxyTalk> talk, std::size_t answer,
                     std::function<void()> next);
  void StartRead(const std::shared_ptr<Link>& link);
  void StartWrite(const std::shared_ptr<Link>& link);
  void Fail(const std::shared_ptr<Link>& link, const std::string& why);
  void Lost(const std::shared_ptr<Link>& link, const std::string& why);
  void ShutLink();
  // The frames a link still holds will never be written: they leave the queued count.
  void ForgetWrites(Link& link);

  IoThread& io_;
  Events events_;  // set before the first event, then read on the I/O thread only
  CallbackGate gate_;
  std::atomic<CallbackGate::Generation> connectedGen_{0};  // the generation that is connected, 0 none
  std::atomic<std::size_t> queued_{0};
  std::shared_ptr<Link> link_;  // I/O thread only
  std::shared_ptr<ReadBudget> readBudget_;  // set before reading starts; null: no budget
};

}  // namespace wire
