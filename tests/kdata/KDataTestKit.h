// The kdata tests' stand-ins: MarketServerScript is a quote or K-line server written on wire's framed
// connection whose answers each test scripts; LogCapture keeps the platform log lines; HeldPort is
// a port whose connects complete only once the test releases it.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/kdata/KDataClient.h"
#include "platform/wire/MarketCodec.h"
#include "platform/wire/MarketCommands.h"
#include "platform/wire/net/FramedListener.h"
#include "platform/win/LogSink.h"
#include "support/RawTcp.h"
#include "support/ScriptedListener.h"
#include "support/WaitBudget.h"
#include "support/Waiter.h"

using Bytes = std::vector<std::uint8_t>;

// A market server on 127.0.0.1 (any free port). `script` runs on the server's I/O thread for each
// frame a client sends; Answer and Push send from there or from the test.
class MarketServerScript : public ScriptedListener {
 public:
  using Script = std::function<void(const Conn& conn, wire::Frame& frame)>;

  explicit MarketServerScript(Script script = nullptr) : ScriptedListener(std::move(script)) {}

  template <class T>
  static bool Answer(const Conn& conn, WORD cmd, DWORD seq, const T& payload) {
    Bytes bytes;
    return wire::Encode(payload, &bytes) && conn->Send(cmd, seq ? wire::kFrameAnswer : wire::kFramePush, seq, bytes);
  }
  // To the latest client.
  template <class T>
  bool Push(WORD cmd, const T& payload, DWORD seq = 0) {
    const auto clients = Clients();
    return !clients.empty() && Answer(clients.back(), cmd, seq, payload);
  }
  bool PushRaw(WORD cmd, const Bytes& payload) {
    const auto clients = Clients();
    return !clients.empty() && clients.back()->Send(cmd, wire::kFramePush, 0, payload);
  }
};

// Answers every login: `state` (0 accepted, negative refused) with user type 0.
inline MarketServerScript::Script LoginAnswer(int state) {
  return [state](const MarketServerScript::Conn& conn, wire::Frame& f) {
    if (f.command == wire::CMD_MKT_REQ_LOGIN) {
      MarketServerScript::Answer(conn, wire::CMD_MKT_LOGIN_STATE, 0, wire::MarketLoginResult{state, 0});
    }
  };
}

// The market-server record a login window would build for one server of `kind`.
inline Bytes RecordFor(WORD port, int kind = 1) {
  return BuildMarketServerRecord(1, {{kind, CString(u"127.0.0.1"), int(port)}});
}

inline int Bind(IKDataInterface* library, IKDataCallBack* callback, WORD port) {
  const Bytes record = RecordFor(port);
  return library->Register(callback, record.data(), DWORD(record.size()));
}

// Keeps the platform log lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    Lines().clear();
    vlog::SetSink({[](int) { return true; }, [](int, const CString& text) {
                     std::lock_guard<std::mutex> lock(Lock());
                     Lines().push_back(text.ToUtf8());
                   }});
  }
  ~LogCapture() { vlog::SetSink({}); }
  // Lines that contain `part`.
  int Count(const std::string& part) {
    std::lock_guard<std::mutex> lock(Lock());
    int n = 0;
    for (const std::string& line : Lines()) n += line.find(part) != std::string::npos;
    return n;
  }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
};

// A listening port whose accept queue is held full, so that a client's connect stays pending (its
// SYNs are dropped) until Release; the kernel's next retransmission then completes it, and
// AcceptClient hands over the client's socket with its bytes.
class HeldPort {
 public:
  HeldPort() {
    listenFd_ = rawtcp::ListenLoopback(0, &port_);
    for (int i = 0; i < 8; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      ::fcntl(fd, F_SETFL, O_NONBLOCK);
      sockaddr_in addr = Loopback(port_);
      ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
      fillers_.push_back(fd);
      pollfd p{fd, POLLOUT, 0};
      const bool hangs = ::poll(&p, 1, 200) == 0;
      sockaddr_in local{};
      socklen_t len = sizeof(local);
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
      fillerPorts_.insert(ntohs(local.sin_port));
      if (hangs) break;  // this one waits: the queue is full
    }
  }
  ~HeldPort() {
    for (int fd : fillers_) ::close(fd);
    if (client_ >= 0) ::close(client_);
    ::close(listenFd_);
  }
  WORD Port() const { return port_; }

  // Frees the queue: the fillers go (AcceptClient passes over those the queue still holds).
  void Release() {
    for (int fd : fillers_) ::close(fd);
    fillers_.clear();
  }
  // The first connection that is not a filler; false after `timeoutMs`.
  bool AcceptClient(int timeoutMs) {
    for (;;) {
      pollfd p{listenFd_, POLLIN, 0};
      if (::poll(&p, 1, testwait::BudgetMs(timeoutMs)) <= 0) return false;
      sockaddr_in peer{};
      socklen_t len = sizeof(peer);
      const int fd = ::accept(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len);
      if (fd < 0) return false;
      if (fillerPorts_.count(ntohs(peer.sin_port))) {
        ::close(fd);
        continue;
      }
      client_ = fd;
      return true;
    }
  }
  // The next `n` frames the accepted client sent; fewer when `timeoutMs` passes first.
  std::vector<wire::Frame> ReadFrames(std::size_t n, int timeoutMs) {
    std::vector<wire::Frame> frames;
    wire::Frame frame;
    while (frames.size() < n) {
      if (assembler_.Next(&frame) == wire::FrameAssembler::Result::kFrame) {
        frames.push_back(std::move(frame));
        continue;
      }
      pollfd p{client_, POLLIN, 0};
      if (::poll(&p, 1, testwait::BudgetMs(timeoutMs)) <= 0) break;
      std::uint8_t buf[4096];
      const ssize_t got = ::read(client_, buf, sizeof(buf));
      if (got <= 0) break;
      assembler_.Feed(buf, std::size_t(got));
    }
    return frames;
  }

 private:
  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return addr;
  }

  int listenFd_ = -1;
  int client_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
  std::set<std::uint16_t> fillerPorts_;
  wire::FrameAssembler assembler_;
};
