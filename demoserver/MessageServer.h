// MessageServer: the message server of the demo broker (session 1 of the terminal). Logs a
// session in with a token the broker issued for the account, answers keep-alives and pushes the
// notice list after each login. Called by Broker under its lock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "demoserver/BrokerBook.h"
#include "demoserver/BrokerOutput.h"
#include "demoserver/Notices.h"
#include "demoserver/SessionLogLimit.h"
#include "platform/wire/Frame.h"

namespace demo {

class MessageServer {
 public:
  MessageServer(BrokerBook& book, IBrokerOutput& out);

  void OnConnect(SessionId id);
  void OnFrame(SessionId id, const wire::Frame& frame);
  void OnDisconnect(SessionId id);

  // --- admin interface
  // Pushes a status code to every logged-in session; returns how many got it.
  int PushStatusCode(int code);
  // Pushes one notice to every logged-in session; returns how many got it.
  int PushNotice(const Notice& notice);
  static constexpr std::size_t kMaxMessageTokens = 8;  // per account, the newest kept

  // A further token the account may log in with (the login configuration's, once it exists).
  bool AddToken(DWORD login, const std::string& token);
  const std::vector<Notice>& Notices() const { return notices_; }
  // The session has logged in.
  bool IsLoggedIn(SessionId id) const {
    const auto it = sessions_.find(id);
    return it != sessions_.end() && it->second.account != 0;
  }

 private:
  // The token of one of the account's logged-in trade sessions, or one handed out for it.
  static bool Accepts(const DemoAccount& account, const std::string& token);
  struct Session {
    DWORD account = 0;  // 0 until logged in
  };
  void Login(SessionId id, Session& session, const wire::Frame& frame);

  BrokerBook& book_;
  IBrokerOutput& out_;
  std::vector<Notice> notices_;
  std::map<SessionId, Session> sessions_;
  SessionLogLimit log_{u"Message server"};
};

}  // namespace demo
