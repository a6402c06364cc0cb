// IZkConSessionHandler: what the session library reports to its user (the trading controller):
// connection events, login results, keep-alives, data arrivals and pushed notices of sessions 0
// (trade server) and 1 (message server). The library calls it on its I/O thread.
#pragma once

#include "platform/wire/SessionMessages.h"
#include "platform/win/WinTypes.h"

// The slots keep this order. Each call runs on the session object's I/O thread, one at a time,
// never under a lock of the library. An implementation copies what it keeps and posts; it must not
// wait for the thread that calls Disconnect or Close (which wait for a call in progress), must not
// call Disconnect or Close itself (refused there) and must not delete the session object.
class IZkConSessionHandler {
 public:
  // Slot 0: the session's connect succeeded.
  virtual void OnConnected(int session) = 0;
  // Slot 1: the session's connect failed (refused, unreachable, time-out, unsupported proxy).
  virtual void OnConnectFailed(int session) = 0;
  // Slot 2: an established session ended without Disconnect: closed by the server, a network error
  // or an answer that does not decode.
  virtual void OnDisconnected(int session) = 0;
  // Slot 3: a status code the message server pushed.
  virtual void OnStatusCode(int code) = 0;
  // Slot 4: the message server's login result (session 1; 0 success). Never called for session 0,
  // whose login result comes only through slot 7.
  virtual void OnLoginResult(int session, BYTE result) = 0;
  // Slot 5: a keep-alive answer of the session (Keepalive).
  virtual void OnKeepAlive(int session) = 0;
  // Slot 6: one answer was pushed into the trading store's queue; once per answer, right after it.
  virtual void OnDataArrived() = 0;
  // Slot 7: the trade login's answer (session 0), on success and on failure; `info` is valid
  // only during the call. `reserved` carries nothing.
  virtual void OnLoginInfo(int session, DWORD reserved, const LoginInfoRecord* info) = 0;
  // Slot 8: a notice the message server pushed: `buffer` is zero-terminated UTF-8 JSON and now
  // belongs to the receiver, who frees it with CZkConSession::FreeBuffer.
  virtual void OnPushMessage(int kind, char* buffer) = 0;

 protected:
  ~IZkConSessionHandler() = default;
};
