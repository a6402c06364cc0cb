// MarketServer: the market server of the demo broker, the one port that both market-data
// libraries connect to (quotefetch and candlefetch). Accepts every login (market data needs no
// account) and then sends quotefetch the server time and the start-up records (dictionary, past
// dictionary, spread and bourse information, code records, counts, market and data-source state)
// and candlefetch the server time; answers pages, watch lists, K-lines, ticks and uptrend days;
// pushes the newest quote of every code a connection follows whenever the walk has a new tick of
// it, and the server time every 30 s. A request that does not decode closes its connection.
// Called by Broker under its lock.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "demoserver/BrokerOutput.h"
#include "demoserver/RandomWalk.h"
#include "platform/wire/Frame.h"

namespace demo {

class MarketServer {
 public:
  static constexpr std::int64_t kTimeEvery = 30;  // seconds between server-time pushes
  // A connection with more than this queued for sending gets no pushes until it has taken them:
  // it then gets the newest quote of each code once.
  static constexpr std::size_t kMaxBacklog = 256 * 1024;

  MarketServer(RandomWalk& walk, IBrokerOutput& out);

  void OnConnect(SessionId id);
  void OnFrame(SessionId id, const wire::Frame& frame);
  void OnDisconnect(SessionId id);
  // Moves the walk to `now`, then pushes what is due: quotes with a new tick, the server time.
  void Tick(std::int64_t now);

 private:
  struct Session {
    bool loggedIn = false;
    int library = 0;                       // 1 quotefetch, 2 candlefetch (from the login)
    std::vector<int> subscribed;           // the last subscription list
    std::map<int, std::vector<int>> watched;  // watch-list requests not cancelled, by request id
    std::map<int, std::int64_t> pushed;    // code id -> time of the tick last pushed
    std::int64_t timeSent = 0;
  };

  void Login(SessionId id, Session& session, const wire::Frame& frame);
  bool Answer(SessionId id, Session& session, const wire::Frame& frame);  // false: it does not decode
  std::set<int> Followed(const Session& session) const;
  void PushQuotes(SessionId id, Session& session);
  void SendTime(SessionId id, Session& session);
  template <class T>
  void Send(SessionId id, WORD command, WORD flags, DWORD sequence, const T& payload);
  template <class T>
  void Reply(SessionId id, WORD command, DWORD sequence, const T& payload) {
    Send(id, command, wire::kFrameAnswer, sequence, payload);
  }
  template <class T>
  void Push(SessionId id, WORD command, const T& payload) {
    Send(id, command, wire::kFramePush, 0, payload);
  }

  RandomWalk& walk_;
  IBrokerOutput& out_;
  std::map<SessionId, Session> sessions_;
};

}  // namespace demo
