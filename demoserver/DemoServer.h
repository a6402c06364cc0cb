// DemoServer: the demo broker on the network. Listens on 127.0.0.1 with the trade server on one
// port and the message server on the next (or on two free ports), feeds the Broker every
// connection and frame under one lock, and ticks it. vrm2-demo-server runs one; tests run one in
// process with a manual clock and a settable price source.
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

#include "demoserver/Broker.h"
#include "platform/wire/net/FramedListener.h"
#include "platform/wire/net/IoThread.h"

namespace demo {

class DemoServer : private IBrokerOutput {
 public:
  // The clock and the prices are kept, not owned; they outlive the server.
  DemoServer(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices);
  ~DemoServer() override;
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  // Listens on `address`: the trade server on `port` and the message server on port + 1, or both
  // on free ports when `port` is 0. False (logged, nothing listening) when either cannot bind.
  bool Start(const std::string& address, WORD port);
  WORD TradePort() const { return tradePort_; }
  WORD MessagePort() const { return messagePort_; }
  // Ticks the broker every `period` on a thread of its own until Stop.
  void StartTicker(std::chrono::milliseconds period);
  // Stops listening, closes every connection and the ticker. Nothing reaches the broker after the
  // return. Must not be called on an I/O thread of the server.
  void Stop();

  // Runs `work` on the broker under the lock (admin calls, test steps) and returns its result.
  template <class F>
  auto WithBroker(F&& work) {
    std::lock_guard<std::mutex> lock(mutex_);
    return work(broker_);
  }
  // One tick of the broker under the lock.
  void Tick();

 private:
  struct Connection {
    std::shared_ptr<wire::FramedConnection> conn;
    wire::IoThread* io = nullptr;
  };

  wire::FramedConnection::Events Accept(ServerKind server, wire::IoThread& io,
                                        const std::shared_ptr<wire::FramedConnection>& conn);
  // IBrokerOutput, called by the broker under the lock.
  void Send(SessionId session, WORD command, WORD flags, DWORD sequence,
            const std::vector<std::uint8_t>& payload) override;
  void Drop(SessionId session) override;

  std::mutex mutex_;  // the broker and the connection map
  Broker broker_;
  std::map<SessionId, Connection> connections_;
  SessionId nextSession_ = 1;
  bool stopped_ = false;

  wire::IoThread tradeIo_;
  wire::IoThread messageIo_;
  std::shared_ptr<wire::FramedListener> tradeListener_;
  std::shared_ptr<wire::FramedListener> messageListener_;
  WORD tradePort_ = 0;
  WORD messagePort_ = 0;

  std::thread ticker_;
  std::mutex tickerMutex_;
  std::condition_variable tickerWake_;
  bool tickerStop_ = false;
};

}  // namespace demo
