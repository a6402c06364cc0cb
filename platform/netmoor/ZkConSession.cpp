/*
 * Turns calls into framed requests on two connections, and incoming frames into store updates and
 * handler calls. A request is encoded in Send and handed to its connection in SendBytes; a frame
 * enters at OnFrame, is decoded in the trade or message branch and is then delivered. Both
 * connections run on one I/O thread, which shares the store pointer and the address texts with the
 * calling threads. Connect starts that thread and must come before requests; Disconnect and Close
 * flush queued requests first.
 */
#include "platform/netmoor/ZkConSession.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/netmoor/AckCmds.h"
#include "platform/netmoor/AnswerDecoder.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/win/CodePage.h"
#include "platform/win/LogSink.h"

using namespace wire;

CZkConSession* CZkConSession::Open(IZkConSessionHandler* handler) { return new CZkConSession(handler); }

// The callbacks capture this and their session index, so none may run once the object is gone; the
// destructor calls Close for that reason.
CZkConSession::CZkConSession(IZkConSessionHandler* handler) : handler_(handler) {
  for (int s = 0; s < kSessionCount; ++s) {
    FramedConnection::Events events;
    events.connected = [this, s] { OnConnected(s); };
    events.connectFailed = [this, s](const std::string& why) { OnConnectFailed(s, why); };
    events.frame = [this, s](Frame& frame) { OnFrame(s, frame); };
    events.closed = [this, s](const std::string& why) { OnClosed(s, why); };
    connections_[s] = FramedConnection::Create(io_, std::move(events));
  }
}

CZkConSession::~CZkConSession() { Close(); }

// Pairs with the new char[] in OnMessageFrame; the two forms must stay matched.
void CZkConSession::FreeBuffer(char* buffer) { delete[] buffer; }

void CZkConSession::SetTradeData(CTradeDataBase* store) { store_ = store; }

void CZkConSession::SetConnectTimeout(DWORD milliseconds) { connectTimeoutMs_ = milliseconds; }

// Guards the index into connections_ and addresses_: only 0 and 1 pass.
bool CZkConSession::ValidSession(int session, const char16_t* operation) const {
  if (session >= 0 && session < kSessionCount) return true;
  vlog::Write(1, u"%s: no session %d", operation, session);
  return false;
}

// Disconnect and Close wait for a callback in progress. Called from that callback, they would wait
// for themselves.
bool CZkConSession::InCallback(const char16_t* operation) const {
  if (!io_.IsCurrentThread()) return false;
  vlog::Write(1, u"%s called from a session callback; refused", operation);
  return true;
}

void CZkConSession::Connect(int session, const CString& host, WORD port, int proxyKind,
                            const CString& proxyAddress, WORD proxyPort, const CString& proxyUser,
                            const CString& proxyPassword) {
  if (!ValidSession(session, u"Connect")) return;
  // Needed on each Connect, not just the first, because Close stops the thread and a session may
  // be connected again afterwards.
  io_.Start();
  {
    // Stored before connecting, so that OnConnected on the I/O thread finds the new text.
    std::lock_guard<std::mutex> lock(addressLock_);
    addresses_[session] = host.ToUtf8() + ":" + std::to_string(port);
  }
  // The replaced connection reports no more events, so OnClosed will not clear its login flag.
  SetLoggedIn(session, false);
  const std::chrono::milliseconds timeout(connectTimeoutMs_.load());
  if (proxyKind == 0) {
    connections_[session]->Connect(host.ToUtf8(), port, timeout);
    return;
  }
  // Through the proxy only: a proxy that fails never turns into a direct connection.
  FramedConnection::Proxy proxy;
  proxy.kind = proxyKind;
  // Trimmed on a copy because the parameter is const; blanks around the address would otherwise
  // become part of the host name.
  CString address = proxyAddress;
  proxy.host = address.Trim().ToUtf8();
  proxy.port = proxyPort;
  proxy.user = proxyUser.ToUtf8();
  proxy.password = proxyPassword.ToUtf8();
  // The proxy user and password are left out of the log.
  vlog::Write(1, u"Connect session %d through proxy kind %d at %s:%d", session, proxyKind, address,
              int(proxyPort));
  // An incomplete proxy setting is reported as a failed connect, since the caller is waiting for
  // handler slot 0 or 1.
  if (proxy.host.empty() || proxy.port == 0) connections_[session]->FailConnect("proxy: no address or port");
  else connections_[session]->ConnectThrough(proxy, host.ToUtf8(), port, timeout);
}

// A request sent just before closing (the logout above all) is only queued: closing at once
// would throw it away and the broker would never hear of it. Give the socket a short, bounded
// time to take what is queued; a peer that does not read cannot hold the close up for long.
void CZkConSession::FlushQueued(int session) {
  auto& connection = connections_[session];
  // A steady clock ignores changes of the system time, so the limit stays at kCloseFlushMs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseFlushMs);
  // Sleeping here on the I/O thread would hold up the very thread that empties the queue; both
  // callers check InCallback first.
  while (connection->QueuedBytes() > 0 && connection->IsConnected() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void CZkConSession::Disconnect(int session) {
  if (!ValidSession(session, u"Disconnect") || InCallback(u"Disconnect")) return;
  FlushQueued(session);
  connections_[session]->Close();
  SetLoggedIn(session, false);
}

void CZkConSession::Close() {
  if (InCallback(u"Close")) return;
  // Each session has its own limit of 300 ms, so two stuck peers can hold Close for about 600 ms.
  for (int s = 0; s < kSessionCount; ++s) FlushQueued(s);
  for (int s = 0; s < kSessionCount; ++s) connections_[s]->Close();
  io_.Stop();
  // Cleared after the I/O thread has stopped, so a login answer still being handled cannot set a
  // flag again.
  for (int s = 0; s < kSessionCount; ++s) SetLoggedIn(s, false);
}

// --- requests

template <class T>
void CZkConSession::Send(int session, WORD cmd, DWORD seq, const T& payload) {
  std::vector<std::uint8_t> bytes;
  // A payload that does not encode is dropped whole. Callers get no return value, so only the log
  // and the absent answer show it.
  if (!Encode(payload, &bytes)) {
    vlog::Write(1, u"Request 0x%X not sent: a text or list does not fit its field", cmd);
    return;
  }
  SendBytes(session, cmd, seq, bytes);
}

// The index is not checked here: public methods that take a session must call ValidSession first.
void CZkConSession::SendBytes(int session, WORD cmd, DWORD seq, const std::vector<std::uint8_t>& payload) {
  if (!connections_[session]->Send(cmd, 0, seq, payload)) {
    vlog::Write(1, u"Request 0x%X not sent: session %d is not connected", cmd, session);
  }
}

void CZkConSession::Login2(const VRM2_USERLOGIN& login) {
  // Both commands are answered through OnLoginAnswer.
  Send(0, login.loginType == 3 ? CMD_USER_PHONE_LOGIN : CMD_USER_LOGIN, 0, login);
}

void CZkConSession::InitLoginInfo() { SendBytes(0, CMD_USER_LOGIN_INFO, 0, {}); }

void CZkConSession::KeepLive(DWORD userId) { Send(0, CMD_KEEPALIVE, 0, KeepLiveRequest{userId}); }

void CZkConSession::LogOut2(DWORD accountId, int companyId) {
  Send(0, CMD_USER_LOGOUT2, 0, LogoutRequest{accountId, companyId});
}

void CZkConSession::GetGroupSymbolList(int session, DWORD groupId, DWORD offset) {
  // The list comes in pages: offset 0 starts it, and each further request passes the offset that
  // the previous page returned.
  if (ValidSession(session, u"GetGroupSymbolList")) Send(session, CMD_GROUP_SYMBOL_LIST, 0, ListRequest{groupId, offset});
}

void CZkConSession::GetGroupTradeTimeList(int session, DWORD groupId, DWORD offset) {
  if (ValidSession(session, u"GetGroupTradeTimeList")) {
    Send(session, CMD_GROUP_TRADETIME_LIST, 0, ListRequest{groupId, offset});
  }
}

void CZkConSession::GetMarginLevelList(int session, DWORD groupId, DWORD offset) {
  if (ValidSession(session, u"GetMarginLevelList")) {
    Send(session, CMD_SYMBOL_MARGIN_LEVEL_LIST, 0, ListRequest{groupId, offset});
  }
}

void CZkConSession::GetMarginLevelBatchUpdateList(int session, DWORD symbolId, DWORD offset) {
  if (ValidSession(session, u"GetMarginLevelBatchUpdateList")) {
    // The first field of ListRequest depends on the command: here a symbol id, elsewhere a group
    // or account id.
    Send(session, CMD_SYMBOL_MARGIN_LEVEL_BATCH, 0, ListRequest{symbolId, offset});
  }
}

void CZkConSession::GetOrderList(int session, DWORD accountId, DWORD offset) {
  if (ValidSession(session, u"GetOrderList")) Send(session, CMD_ORDER_LIST, 0, ListRequest{accountId, offset});
}

void CZkConSession::GetPositionList(int session, DWORD accountId, DWORD offset) {
  if (ValidSession(session, u"GetPositionList")) Send(session, CMD_POSITION_LIST, 0, ListRequest{accountId, offset});
}

void CZkConSession::GetDealTodayList(DWORD accountId, DWORD offset) {
  Send(0, CMD_DEAL_TODAY_LIST, 0, ListRequest{accountId, offset});
}

void CZkConSession::PendOrder(int reserved, const VRM2_DATA_ORDER& order) {
  // A close (type 8) goes out as CMD_ORDER_UPDATE, while changing a pending order is
  // CMD_ORDER_MODIFY in UpdateOrder. For example, type 8 with requestId 41 sends CMD_ORDER_UPDATE
  // with sequence 41.
  Send(0, order.type == 8 ? CMD_ORDER_UPDATE : CMD_ORDER_ADD, order.requestId, PendOrderRequest{reserved, order});
}

void CZkConSession::UpdateOrder(const VRM2_DATA_ORDER& order) { Send(0, CMD_ORDER_MODIFY, order.requestId, order); }

void CZkConSession::CancelOrder(DWORD orderId, DWORD accountId, DWORD requestId, DWORD groupId, __int64 sentAt) {
  // The request id travels twice, as the frame sequence and inside the payload.
  Send(0, CMD_ORDER_CANCEL, requestId, CancelOrderRequest{orderId, accountId, requestId, groupId, sentAt});
}

void CZkConSession::UpdatePosition(const _st_Data2_Pos& position, DWORD requestId, __int64 sentAt) {
  Send(0, CMD_POSITION_UPDATE, requestId, UpdatePositionRequest{requestId, position, sentAt});
}

void CZkConSession::GetServerTime(int session) {
  if (ValidSession(session, u"GetServerTime")) SendBytes(session, CMD_SERVER_GET_TIME, 0, {});
}

void CZkConSession::Keepalive(int session) {
  // Not the same as KeepLive, which sends CMD_KEEPALIVE with a user id and is answered through the
  // store.
  if (ValidSession(session, u"Keepalive")) SendBytes(session, CMD_MSG_KEEPALIVE, 0, {});
}

void CZkConSession::LoginMsgSvr(int session, ULONGLONG id, const char* token, const char* account,
                                const char* companyId, const char* environment) {
  if (!ValidSession(session, u"LoginMsgSvr")) return;
  // Building a std::string from a null pointer is undefined, so null becomes an empty text.
  auto text = [](const char* s) { return std::string(s ? s : ""); };
  Send(session, CMD_MSG_LOGIN, 0,
       MsgLoginRequest{id, text(token), text(account), text(companyId), text(environment)});
}

// --- events, on the I/O thread

void CZkConSession::SetLoggedIn(int session, bool loggedIn) {
  // Loaded once into a local, so the null test and the call use the same pointer even if
  // SetTradeData runs in between.
  CTradeDataBase* store = store_;
  if (!store) return;
  if (session == 0) store->SetFlag1(loggedIn ? 1 : 0);
  else store->SetFlag2(loggedIn ? 1 : 0);
}

void CZkConSession::OnConnected(int session) {
  std::string address;
  {
    // Held only for the copy. A handler that called Connect with this lock held would deadlock.
    std::lock_guard<std::mutex> lock(addressLock_);
    address = addresses_[session];
  }
  vlog::Write(1, u"Session %d connected to %S", session, address.c_str());
  if (CTradeDataBase* store = store_) {
    const CString text = CString::FromUtf8(address);
    if (session == 0) store->SetText1(text);
    else store->SetText6(text);
  }
  if (handler_) handler_->OnConnected(session);
}

void CZkConSession::OnConnectFailed(int session, const std::string& why) {
  vlog::Write(1, u"Session %d connect failed: %S", session, why.c_str());
  if (handler_) handler_->OnConnectFailed(session);
}

void CZkConSession::OnClosed(int session, const std::string& why) {
  vlog::Write(1, u"Session %d disconnected: %S", session, why.c_str());
  // Cleared before the handler runs, so the handler already finds the session logged out.
  SetLoggedIn(session, false);
  if (handler_) handler_->OnDisconnected(session);
}

void CZkConSession::DropMalformed(int session, WORD cmd) {
  vlog::Write(1, u"Session %d: answer 0x%X does not decode; connection closed", session, cmd);
  // Because OnClosed does not run for this close, the next two lines do its work.
  connections_[session]->Close();  // on the I/O thread: no event of it follows
  SetLoggedIn(session, false);
  if (handler_) handler_->OnDisconnected(session);
}

void CZkConSession::OnFrame(int session, Frame& frame) {
  if (session == 0) OnTradeFrame(frame);
  else OnMessageFrame(frame);
}

void CZkConSession::OnLoginAnswer(Frame& frame) {
  LoginInfoRecord info;
  if (!Decode(frame.payload, &info)) {
    DropMalformed(0, frame.command);
    return;
  }
  vlog::Write(1, u"Session 0 login result %d", int(info.result));
  if (CTradeDataBase* store = store_) {
    // The store has the result, token and comment before the flag is set and the handler called. A
    // failed login stores them too, but leaves the flag at 0.
    store->SetValue(info.result);
    store->SetText4(CString(GbkToWide(info.token)));
    store->SetText5(CString(GbkToWide(info.comment)));
  }
  SetLoggedIn(0, info.result == 0);
  if (handler_) handler_->OnLoginInfo(0, 0, &info);
}

void CZkConSession::OnTradeFrame(Frame& frame) {
  switch (frame.command) {
    case CMD_USER_LOGIN:
    case CMD_USER_PHONE_LOGIN:
      OnLoginAnswer(frame);
      return;
    case CMD_MSG_KEEPALIVE:
      // A keep-alive answer has no payload; one with bytes in it counts as malformed and ends the
      // session.
      if (!frame.payload.empty()) return DropMalformed(0, frame.command);
      if (handler_) handler_->OnKeepAlive(0);
      return;
    default:
      break;
  }
  std::unique_ptr<vrm2::CAckCmdBase> answer;
  switch (vrm2::DecodeAnswer(frame.command, frame.sequence, frame.payload, &answer)) {
    case vrm2::AnswerDecode::kUnknown:
      // An unknown command costs only its frame and the session goes on, whereas a malformed
      // answer closes it.
      vlog::Write(2, u"Session 0: unknown command 0x%X dropped", frame.command);
      return;
    case vrm2::AnswerDecode::kMalformed:
      DropMalformed(0, frame.command);
      return;
    case vrm2::AnswerDecode::kOk:
      break;
  }
  CTradeDataBase* store = store_;
  // Without a store the unique_ptr frees the answer, and OnDataArrived is not called.
  if (!store) {
    vlog::Write(2, u"Session 0: answer 0x%X dropped: no trading store", frame.command);
    return;
  }
  if (frame.command == CMD_SERVER_GET_TIME) {
    // Must be read before the push: afterwards the store owns the answer, and another thread may
    // already have popped and deleted it.
    store->SetServerTime(static_cast<vrm2::CServerGetTimeAckCmd*>(answer.get())->time);
  }
  store->PushCommand(answer.release());
  if (handler_) handler_->OnDataArrived();
}

void CZkConSession::OnMessageFrame(Frame& frame) {
  switch (frame.command) {
    case CMD_MSG_LOGIN: {
      MsgLoginResult result;
      if (!Decode(frame.payload, &result)) return DropMalformed(1, frame.command);
      vlog::Write(1, u"Session 1 login result %d", int(result.result));
      // The flag is set before the handler hears the result; a non-zero result clears it.
      SetLoggedIn(1, result.result == 0);
      if (handler_) handler_->OnLoginResult(1, result.result);
      return;
    }
    case CMD_MSG_KEEPALIVE:
      if (!frame.payload.empty()) return DropMalformed(1, frame.command);
      if (handler_) handler_->OnKeepAlive(1);
      return;
    case CMD_MSG_NOTICE: {
      NoticePush notice;
      if (!Decode(frame.payload, &notice)) return DropMalformed(1, frame.command);
      // One byte more than the text for the terminator: 20 bytes of JSON take a 21-byte buffer.
      char* buffer = new char[notice.json.size() + 1];
      std::memcpy(buffer, notice.json.data(), notice.json.size());
      buffer[notice.json.size()] = '\0';
      // The handler takes ownership of the buffer; with no handler it is freed here.
      if (handler_) handler_->OnPushMessage(notice.kind, buffer);
      else FreeBuffer(buffer);
      return;
    }
    case CMD_MSG_STATUS_CODE: {
      StatusCode status;
      if (!Decode(frame.payload, &status)) return DropMalformed(1, frame.command);
      if (handler_) handler_->OnStatusCode(status.code);
      return;
    }
    default:
      vlog::Write(2, u"Session 1: unexpected command 0x%X dropped", frame.command);
      return;
  }
}
