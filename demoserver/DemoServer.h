// DemoServer: the demo broker on the network. Listens on 127.0.0.1 with the trade server on one
// port, the message server on the next, the market server on the one after and the HTTP services
// on the fourth (or on four free ports), feeds the Broker every connection and frame under one
// lock, and ticks it.
// vrm2-demo-server runs one; tests run one in process with a manual clock.
//
// Threads: each server has its own I/O thread; the broker sees one event at a time under the
// lock, and its own sends and drops never wait for an I/O thread, so the lock is never held while
// waiting for one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "demoserver/AccountService.h"
#include "demoserver/Broker.h"
#include "demoserver/CustomerService.h"
#include "demoserver/LogUploadService.h"
#include "demoserver/UpdateFileService.h"
#include "demoserver/MessageQueryService.h"
#include "demoserver/VersionService.h"
#include "demoserver/HttpService.h"
#include "demoserver/ReportPageService.h"
#include "demoserver/SwapReportService.h"
#include "demoserver/WebSignOnService.h"
#include "platform/wire/net/FramedListener.h"
#include "platform/wire/net/IoThread.h"

namespace demo {

class DemoServer : private IBrokerOutput {
 public:
  // Everything queued for one connection (answers and pushes) may take this much; a connection
  // past it does not keep up and is closed (its client logs in again).
  static constexpr std::size_t kOutputBudget = 8 * 1024 * 1024;
  // The frames that all connections have begun to send together may take this much; past it the
  // connection holding the largest is closed.
  static constexpr std::size_t kReadBudget = 64 * 1024 * 1024;

  // The clock is kept, not owned; it outlives the server. Trades fill at the market's prices.
  DemoServer(const BrokerSetup& setup, IBrokerClock& clock);
  // Trades fill at `prices` (kept, not owned), which a test moves by hand.
  DemoServer(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices);
  ~DemoServer() override;
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  // Listens on `address`: the trade server on `port`, the message server on port + 1, the
  // market server on port + 2 and the HTTP services on port + 3, or all four on free ports when
  // `port` is 0. False (logged, nothing listening) when any of them cannot bind.
  bool Start(const std::string& address, WORD port);
  WORD TradePort() const { return tradePort_; }
  WORD MessagePort() const { return messagePort_; }
  WORD MarketPort() const { return marketPort_; }
  WORD HttpPort() const { return http_.Port(); }
  // The HTTP listener (handlers by path), the account web service on it and its customers.
  HttpService& Http() { return http_; }
  AccountService& Accounts() { return accounts_; }
  CustomerService& Customers() { return customers_; }
  LogUploadService& Uploads() { return uploads_; }
  VersionService& Versions() { return versions_; }
  // The update packages the announced version points at (SetFolder, the fault paths' pace).
  UpdateFileService& UpdateFiles() { return updateFiles_; }
  WebSignOnService& WebSignOn() { return webSignOn_; }
  // The report site: news pages, the sign-on landing and the trade-record page.
  ReportPageService& ReportPages() { return reportPages_; }
  // The web message service (latest notices, notice details).
  MessageQueryService& Messages() { return messages_; }
  // Ticks the broker every `period` on a thread of its own until Stop.
  void StartTicker(std::chrono::milliseconds period);
  // Stops listening, closes every connection and the ticker. Nothing reaches the broker after the
  // return. Must not be called on an I/O thread of the server.
  void Stop();
  // One server alone goes down, as a crashed server process would: its listener and its
  // connections close (the broker hears of each), the other servers go on. Not on an I/O thread
  // of the server.
  void StopServer(ServerKind kind);
  // The server listens again on its port; false (logged) when that port cannot be bound, or
  // after Stop.
  bool RestartServer(ServerKind kind);
  void StopMarket() { StopServer(ServerKind::kMarket); }
  bool RestartMarket() { return RestartServer(ServerKind::kMarket); }

  // Runs `work` on the broker under the lock (admin calls, test steps) and returns its result.
  template <class F>
  auto WithBroker(F&& work) {
    std::lock_guard<std::mutex> lock(mutex_);
    struct Settle {
      DemoServer* server;
      ~Settle() { server->TellClosed(); }
    } settle{this};
    return work(broker_);
  }
  // The partial-frame budget the connections share (its peak, for tests).
  const wire::ReadBudget& ReadBudget() const { return *readBudget_; }
  // One tick of the broker under the lock.
  void Tick();

 private:
  struct Connection {
    std::shared_ptr<wire::FramedConnection> conn;
    wire::IoThread* io = nullptr;
    ServerKind kind = ServerKind::kTrade;
  };

  wire::FramedConnection::Events Accept(ServerKind server, wire::IoThread& io,
                                        const std::shared_ptr<wire::FramedConnection>& conn);
  std::shared_ptr<wire::FramedListener> MakeListener(ServerKind kind);
  wire::IoThread& IoOf(ServerKind kind);
  std::shared_ptr<wire::FramedListener>& ListenerOf(ServerKind kind);
  WORD PortOf(ServerKind kind) const;
  // IBrokerOutput, called by the broker under the lock.
  void Send(SessionId session, WORD command, WORD flags, DWORD sequence,
            const std::vector<std::uint8_t>& payload) override;
  void SendFrame(SessionId session, const wire::SharedFrame& frame) override;
  void SendFrames(SessionId session, const std::vector<wire::SharedFrame>& frames) override;
  void Drop(SessionId session) override;
  std::size_t Backlog(SessionId session) const override;
  // A frame of `bytes` may join the session's queue; else the connection is closed (logged) and
  // false.
  bool WithinBudget(SessionId session, std::size_t bytes);
  // Closes the connection from the server's side (the broker hears of it through TellClosed).
  void CloseConnection(SessionId session, const char16_t* why);
  // Tells the broker of the connections closed from the server's side during its last call.
  void TellClosed();

  std::mutex mutex_;  // the broker and the connection map
  Broker broker_;
  std::map<SessionId, Connection> connections_;
  std::vector<SessionId> closed_;  // closed by the server, the broker not yet told
  int open_[3] = {0, 0, 0};        // connections per server kind
  bool capLogged_[3] = {false, false, false};  // the cap was logged in the current burst
  unsigned refusedAtCap_[3] = {0, 0, 0};
  std::shared_ptr<wire::ReadBudget> readBudget_ = std::make_shared<wire::ReadBudget>(kReadBudget);
  SessionId nextSession_ = 1;
  bool stopped_ = false;

  wire::IoThread tradeIo_;
  wire::IoThread messageIo_;
  wire::IoThread marketIo_;
  std::shared_ptr<wire::FramedListener> tradeListener_;
  std::shared_ptr<wire::FramedListener> messageListener_;
  std::shared_ptr<wire::FramedListener> marketListener_;
  HttpService http_;
  AccountService accounts_{http_};
  CustomerService customers_{*this};  // it opens its accounts through the broker
  LogUploadService uploads_{http_};
  VersionService versions_{http_};
  MessageQueryService messages_{http_, *this};
  UpdateFileService updateFiles_{http_};
  std::string address_;
  WebSignOnService webSignOn_{*this};  // after the customers, whose ids it hands out
  SwapReportService swapReport_{*this};
  ReportPageService reportPages_{*this};  // after the sign-on, whose tickets it accepts
  WORD tradePort_ = 0;
  WORD messagePort_ = 0;
  WORD marketPort_ = 0;

  std::thread ticker_;
  std::mutex tickerMutex_;
  std::condition_variable tickerWake_;
  bool tickerStop_ = false;
};

}  // namespace demo
