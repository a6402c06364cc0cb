// CZkConSession: the trading session client. One object carries session 0 (trade server) and
// session 1 (message server) on one I/O thread; the trading controller opens, connects and logs
// in, and the controller and the order dialogs send every trade request through it. Answers come
// back later: decoded answers through the trading store's queue, the rest through the handler.
//
// Threads: every operation may be called from any thread and returns at once (name resolution and
// connecting happen on the I/O thread). Handler slots and store slots are called on the I/O thread,
// never under the library's locks. Per answer of the trade server, in arrival order: the decoded
// object is pushed (store slot 0), then handler slot 6 is called. An answer that does not decode
// ends the session (slot 2); nothing half-decoded reaches the store.
//
// What the library hands the store through its slots (slot 3 is never called: the program keeps
// the trade password there):
//   slot 2 SetText1   session 0's server "host:port" when it connects
//   slot 4 SetText4   the trade login's token (from ANSI bytes)
//   slot 5 SetText5   the trade login's comment (from ANSI bytes)
//   slot 7 SetValue   the trade login's result (0 success)
//   slot 8 SetServerTime   each server time the trade server sends (before the answer is pushed)
//   slot 12 SetText6  session 1's server "host:port" when it connects
//   slot 13 SetFlag1  1 while session 0 is logged in, else 0
//   slot 14 SetFlag2  1 while session 1 is logged in, else 0
//
// Requests carry the command id of the answer they provoke; the frame sequence is the program's
// request id where the call carries one (PendOrder and UpdateOrder: the order's requestId;
// CancelOrder and UpdatePosition: their request-id argument), else 0. A request on a session that
// is not connected is dropped with a log line; its caller's own time-out reports it.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/netmoor/TradeDataBase.h"
#include "platform/netmoor/ZkConSessionHandler.h"
#include "platform/wire/SessionMessages.h"
#include "platform/wire/net/FramedConnection.h"
#include "platform/wire/net/IoThread.h"

class CZkConSession {
 public:
  static constexpr int kSessionCount = 2;
  static constexpr DWORD kDefaultConnectTimeoutMs = 10000;
  // How long Disconnect and Close wait for the socket to take requests still queued.
  static constexpr int kCloseFlushMs = 300;

  // A new session object reporting to `handler` (kept, not owned). Never null. The caller deletes
  // it, after Close or not (the destructor closes).
  static CZkConSession* Open(IZkConSessionHandler* handler);
  ~CZkConSession();
  CZkConSession(const CZkConSession&) = delete;
  CZkConSession& operator=(const CZkConSession&) = delete;

  // Frees a buffer the library handed over (the pushed notice of handler slot 8). Null is ignored.
  static void FreeBuffer(char* buffer);

  // The store that receives answers and the values above (kept, not owned). Null drops answers.
  void SetTradeData(CTradeDataBase* store);
  // How long a connect may take before slot 1 reports it; 10 s unless set.
  void SetConnectTimeout(DWORD milliseconds);

  // Connects the session (0 or 1) to host:port, replacing its earlier connection (whose events stop
  // at once). Slot 0 or slot 1 follows. Proxy kind 0 connects directly, 1 through an HTTP proxy
  // (CONNECT), 2 through a SOCKS5 proxy, with the user name and password when a user name is
  // given; a proxy that cannot be reached or refuses reports slot 1, nothing connects directly.
  void Connect(int session, const CString& host, WORD port, int proxyKind, const CString& proxyAddress,
               WORD proxyPort, const CString& proxyUser, const CString& proxyPassword);
  // Ends the session's connection after the socket has taken what is queued (at most
  // kCloseFlushMs). No callback of it arrives after the return; waits for one in progress.
  // Refused (logged) from inside a callback.
  void Disconnect(int session);
  // Ends both connections and the I/O thread. Nothing arrives after the return; Connect may follow.
  // Refused (logged) from inside a callback.
  void Close();

  // --- session 0, trade server
  // Logs in; the answer comes through slot 7 (login type 3 is a phone login).
  void Login2(const VRM2_USERLOGIN& login);
  // Asks for the login-time answers (login information, server time, account list, group, company,
  // account, holidays, margin levels, list versions), which arrive through the store.
  void InitLoginInfo();
  // Keep-alive of the trade session; answered by command 0x1009 through the store.
  void KeepLive(DWORD userId);
  void LogOut2(DWORD accountId, int companyId);
  void GetGroupSymbolList(int session, DWORD groupId, DWORD offset);
  void GetGroupTradeTimeList(int session, DWORD groupId, DWORD offset);
  void GetMarginLevelList(int session, DWORD groupId, DWORD offset);
  void GetMarginLevelBatchUpdateList(int session, DWORD symbolId, DWORD offset);
  void GetOrderList(int session, DWORD accountId, DWORD offset);
  void GetPositionList(int session, DWORD accountId, DWORD offset);
  void GetDealTodayList(DWORD accountId, DWORD offset);
  // A new market or pending order, a one-click order, or a close (type 8). `reserved` is 0.
  void PendOrder(int reserved, const VRM2_DATA_ORDER& order);
  // Changes the pending order whose id is order.refId.
  void UpdateOrder(const VRM2_DATA_ORDER& order);
  // `sentAt` (both here and below): the send time on the broker's clock, which a broker uses to
  // refuse a request that reaches it too late; 0 carries none.
  void CancelOrder(DWORD orderId, DWORD accountId, DWORD requestId, DWORD groupId, __int64 sentAt = 0);
  // New stop-loss and take-profit of a position.
  void UpdatePosition(const _st_Data2_Pos& position, DWORD requestId, __int64 sentAt = 0);

  // --- either session
  // Asks for the server time (trade server: answered through the store and slot 8 of the store).
  void GetServerTime(int session);
  // Keep-alive answered through handler slot 5.
  void Keepalive(int session);

  // --- session 1, message server
  // Logs in to the message server; texts are ANSI bytes. The result comes through slot 4.
  void LoginMsgSvr(int session, ULONGLONG id, const char* token, const char* account, const char* companyId,
                   const char* environment);

 private:
  explicit CZkConSession(IZkConSessionHandler* handler);

  bool ValidSession(int session, const char16_t* operation) const;
  bool InCallback(const char16_t* operation) const;
  void FlushQueued(int session);
  template <class T>
  void Send(int session, WORD cmd, DWORD seq, const T& payload);
  void SendBytes(int session, WORD cmd, DWORD seq, const std::vector<std::uint8_t>& payload);

  // I/O thread
  void OnConnected(int session);
  void OnConnectFailed(int session, const std::string& why);
  void OnClosed(int session, const std::string& why);
  void OnFrame(int session, wire::Frame& frame);
  void OnTradeFrame(wire::Frame& frame);
  void OnMessageFrame(wire::Frame& frame);
  void OnLoginAnswer(wire::Frame& frame);
  void DropMalformed(int session, WORD cmd);
  void SetLoggedIn(int session, bool loggedIn);

  IZkConSessionHandler* handler_;
  std::atomic<CTradeDataBase*> store_{nullptr};
  std::atomic<DWORD> connectTimeoutMs_{kDefaultConnectTimeoutMs};
  std::string addresses_[kSessionCount];  // "host:port" of the last Connect; I/O thread reads
  std::mutex addressLock_;
  wire::IoThread io_;  // declared before the connections: they are destroyed first
  std::shared_ptr<wire::FramedConnection> connections_[kSessionCount];
};
