/*
 * Runs the message sessions: a connection gets an entry in sessions_, a successful login stores
 * the account number there, and that non-zero number is what makes a session receive pushes. Login
 * and the two push methods encode a payload and hand it to out_. The tokens that Login checks live
 * in the account held by book_, where AddToken puts further ones.
 */
#include "demoserver/MessageServer.h"

#include <algorithm>

#include "demoserver/ResultCodes.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/win/LogSink.h"

using namespace wire;

namespace demo {

MessageServer::MessageServer(BrokerBook& book, IBrokerOutput& out)
    : book_(book), out_(out), notices_(DefaultNotices(book.Now())) {}

void MessageServer::OnConnect(SessionId id) { sessions_[id] = Session(); }

void MessageServer::OnDisconnect(SessionId id) {
  sessions_.erase(id);
  log_.Forget(id);
}

void MessageServer::OnFrame(SessionId id, const Frame& frame) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  switch (frame.command) {
    case CMD_MSG_LOGIN:
      Login(id, it->second, frame);
      return;
    case CMD_MSG_KEEPALIVE:
      // Answered before login too, with the request's sequence so the sender can match it.
      out_.Send(id, CMD_MSG_KEEPALIVE, kFrameAnswer, frame.sequence, {});
      return;
    default:
      log_.Write(id, 2, u"Message server: request 0x%X of session %u ignored", frame.command, id);
      return;
  }
}

// The checks run in order: decoding, then name and token, then the enabled flag. An unknown
// account and a wrong token share one result, and a disabled account is reported just to a caller
// with a valid token. A failed login leaves the session's earlier state untouched.
void MessageServer::Login(SessionId id, Session& session, const Frame& frame) {
  MsgLoginRequest request;
  MsgLoginResult result{kOk};
  DemoAccount* account = nullptr;
  if (!Decode(frame.payload, &request)) {
    result.result = kInvalidRequest;
  } else if (account = book_.FindAccountByName(request.account); !account || !Accepts(*account, request.token)) {
    result.result = kWrongLogin;
  } else if (!account->spec.enabled) {
    result.result = kAccountDisabled;
  }
  std::vector<std::uint8_t> bytes;
  Encode(result, &bytes);
  // The answer goes out ahead of the notices, so the terminal learns the result first.
  out_.Send(id, CMD_MSG_LOGIN, kFrameAnswer, frame.sequence, bytes);
  if (result.result != kOk) return;
  session.account = account->spec.login;
  log_.Write(id, 1, u"Message server: account %u logged in on session %u", session.account, id);
  for (const Notice& notice : notices_) {
    if (Encode(NoticePush{notice.kind, NoticeJson(notice)}, &bytes)) out_.Send(id, CMD_MSG_NOTICE, kFramePush, 0, bytes);
  }
}

bool MessageServer::Accepts(const DemoAccount& account, const std::string& token) {
  auto holds = [&](const std::vector<std::string>& list) { return std::find(list.begin(), list.end(), token) != list.end(); };
  return !token.empty() && (holds(account.tokens) || holds(account.messageTokens));
}

int MessageServer::PushStatusCode(int code) {
  std::vector<std::uint8_t> bytes;
  Encode(StatusCode{code}, &bytes);
  int sent = 0;
  for (const auto& [id, session] : sessions_) {
    if (!session.account) continue;
    out_.Send(id, CMD_MSG_STATUS_CODE, kFramePush, 0, bytes);
    ++sent;
  }
  return sent;
}

// The notice is not added to notices_, so sessions that log in later do not get it. One that
// cannot be encoded reaches nobody and returns 0.
int MessageServer::PushNotice(const Notice& notice) {
  std::vector<std::uint8_t> bytes;
  if (!Encode(NoticePush{notice.kind, NoticeJson(notice)}, &bytes)) return 0;
  int sent = 0;
  for (const auto& [id, session] : sessions_) {
    if (!session.account) continue;
    out_.Send(id, CMD_MSG_NOTICE, kFramePush, 0, bytes);
    ++sent;
  }
  return sent;
}

// Adding a token twice uses two places. With eight held, a ninth pushes out the oldest; a session
// already logged in with that one stays logged in, because tokens are checked just at login.
bool MessageServer::AddToken(DWORD login, const std::string& token) {
  DemoAccount* account = book_.FindAccount(login);
  if (!account || token.empty()) return false;
  account->messageTokens.push_back(token);
  // Only the newest few are kept: a list that grows without end is memory that anyone who can ask
  // for tokens could take.
  if (account->messageTokens.size() > kMaxMessageTokens) account->messageTokens.erase(account->messageTokens.begin());
  return true;
}

}  // namespace demo
