// CKDataClient: one market-data library, candlefetch (K-line server) or quotefetch (quote server),
// over the market protocol on its own I/O thread. GetKDataInterface and GetKDataInterface_Market
// hand out the process-wide pair; tests make their own.
//
// Connection states it reports through callback slot 9: quotefetch {state, 1, 0}, candlefetch
// {state, 2, 1}; its login states (slot 13) carry server kind 1 (quotefetch) or 2 (candlefetch).
// The threading contract is that of KDataInterface.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kdata/KDataInterface.h"
#include "platform/wire/Frame.h"
#include "platform/wire/net/FramedConnection.h"
#include "platform/wire/net/IoThread.h"

class CKDataClient final : public IKDataInterface {
 public:
  enum class Role { kQuote, kKLine };  // quotefetch, candlefetch
  static constexpr DWORD kDefaultConnectTimeoutMs = 10000;
  // Requests made while connecting wait in a queue; beyond this many they are refused (a server
  // that never accepts must not make the program grow without end).
  static constexpr std::size_t kMaxQueuedRequests = 4096;

  explicit CKDataClient(Role role);
  // Unbinds as InformExit does and ends the I/O thread.
  ~CKDataClient();
  CKDataClient(const CKDataClient&) = delete;
  CKDataClient& operator=(const CKDataClient&) = delete;

  // How long a connect may take before state 4; 10 s unless set. Applies from the next Register.
  void SetConnectTimeout(DWORD milliseconds) { connectTimeoutMs_ = milliseconds; }

  int Register(IKDataCallBack* callback, const BYTE* record, DWORD size) override;
  int RequestMarket(const MarketPageRequest* request) override;
  int RequestZiXuan(const ZiXuanRequest* request) override;
  int RequestUptrend(const UptrendRequest* request) override;
  int RequestKLine(const KLineRequest* request) override;
  int RequestTick(const TickRequest* request) override;
  int CancelRequest(const CancelRecord* record) override;
  int Reserved7() override { return 0; }
  int Reserved8() override { return 0; }
  int Reserved9() override { return 0; }
  int Login(const WCHAR* userName) override;
  int InformExit() override;
  int ClearData(const ClearDataRequest* request) override;
  int SubscribeMarket(const SubscribeList* list) override;
  int KeepAlive() override;
  std::uint64_t ReceivedFrames() const override { return receivedFrames_.load(); }

 private:
  enum class Phase { kUnbound, kConnecting, kConnected, kDown };
  struct Pending {
    WORD command;
    DWORD sequence;
    std::vector<std::uint8_t> payload;
  };
  using Epoch = std::uint64_t;

  const char16_t* Name() const;
  // A request slot of this library's role: encodes the record now and sends or queues it.
  template <class T>
  int Request(bool mine, const char16_t* what, WORD command, DWORD sequence, const T& payload);
  int SendOrQueue(const char16_t* what, Pending request);
  void DropQueued(const char16_t* why);  // under lock_
  // Ends the current binding: later events deliver nothing; returns the connection to close.
  std::shared_ptr<wire::FramedConnection> Unbind(const char16_t* why);  // under lock_

  // I/O thread
  void OnConnected(Epoch epoch);
  void OnDown(Epoch epoch, const std::string& why);
  void OnFrame(Epoch epoch, wire::Frame& frame);
  bool DispatchFrame(Epoch epoch, const wire::Frame& frame);  // false: the payload does not decode
  void ReportState(Epoch epoch, int state);
  // Calls `call` with the callback when `epoch` is still the binding's; never under lock_.
  template <class F>
  void Deliver(Epoch epoch, F&& call);
  template <class Msg, class F>
  bool DecodeAndDeliver(Epoch epoch, const wire::Frame& frame, F&& call);

  const Role role_;
  std::atomic<DWORD> connectTimeoutMs_{kDefaultConnectTimeoutMs};

  std::mutex lock_;  // guards what follows; never held while a callback runs or a close waits
  Phase phase_ = Phase::kUnbound;
  Epoch epoch_ = 0;  // one per binding; events of an earlier one deliver nothing
  IKDataCallBack* callback_ = nullptr;
  std::vector<Pending> queue_;  // requests made while connecting, in order
  // Set by the first accepted login of this library object. A later accepted login is a
  // reconnection, which the program hears as state 3; the first one leaves the state at 1.
  std::atomic<bool> loggedInBefore_{false};
  std::atomic<std::uint64_t> receivedFrames_{0};

  wire::IoThread io_;  // declared before the connection: destroyed after it
  std::shared_ptr<wire::FramedConnection> connection_;
};
