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
#include <string>
#include <vector>

#include "demoserver/BrokerOutput.h"
#include "demoserver/RandomWalk.h"
#include "demoserver/SessionLogLimit.h"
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
  // The session has logged in.
  bool IsLoggedIn(SessionId id) const {
    const auto it = sessions_.find(id);
    return it != sessions_.end() && it->second.loggedIn;
  }
  // Moves the walk to `now`, then pushes what is due: quotes with a new tick, the server time.
  void Tick(std::int64_t now);
  // A silent server reads what comes and answers nothing, pushes nothing: a server process that
  // hangs with its connections open. Off again, it answers the requests that come after.
  void SetSilent(bool silent) { silent_ = silent; }
  bool Silent() const { return silent_; }
  // Some logged-in session follows the code (subscribed or watched): its next tick pushes it.
  bool IsFollowed(int code) const;
  // The price decimals the dictionary gives product `name` (a catalogue name) from the next login
  // on, in place of the catalogue's: a broker whose dictionary asks for what a price cannot carry.
  void SetDictionaryDigits(const std::string& name, int digits);

 private:
  struct Session {
    bool loggedIn = false;
    int library = 0;                       // 1 quotefetch, 2 candlefetch (from the login)
    std::vector<int> subscribed;           // the last subscription list (known codes, each once)
    std::map<int, std::vector<int>> watched;  // watch-list requests not cancelled, by request id
    std::vector<int> followed;             // every code of both, each once, in code order
    bool followedStale = false;            // `followed` must be worked out again
    std::map<int, std::int64_t> pushed;    // code id -> time of the tick last pushed
    std::int64_t timeSent = 0;
  };
  // One code's live pushes of a tick, built once and shared by every session that follows it.
  struct CodePushes {
    bool looked = false;                   // the walk was asked
    bool has = false;                      // it has a tick
    WalkTick tick;
    std::vector<wire::SharedFrame> frames;  // built when the first session needs them
  };

  void Login(SessionId id, Session& session, const wire::Frame& frame);
  bool Answer(SessionId id, Session& session, const wire::Frame& frame);  // false: it does not decode
  const std::vector<int>& Followed(Session& session) const;
  void PushQuotes(SessionId id, Session& session, std::vector<CodePushes>& pushes);
  // The pushes that follow a quote library's login (dictionary, code records, states), the same
  // for every session; empty when they cannot be encoded.
  const std::vector<wire::SharedFrame>& DictionaryPushes();
  static std::vector<wire::SharedFrame> EncodeDictionaryPushes(const std::map<std::string, int>& digits);
  void SendTime(SessionId id, Session& session);
  // False (logged, the connection closed) when the payload cannot be encoded.
  template <class T>
  bool Send(SessionId id, WORD command, WORD flags, DWORD sequence, const T& payload);
  template <class T>
  bool Reply(SessionId id, WORD command, DWORD sequence, const T& payload) {
    return Send(id, command, wire::kFrameAnswer, sequence, payload);
  }
  template <class T>
  bool Push(SessionId id, WORD command, const T& payload) {
    return Send(id, command, wire::kFramePush, 0, payload);
  }
  // The session is closed by the server: it gets nothing more, and DropClosed (after the sessions
  // were walked) forgets it and drops its connection.
  void Close(SessionId id);
  void DropClosed();

  RandomWalk& walk_;
  IBrokerOutput& out_;
  std::vector<SessionId> closing_;  // closed while the sessions are walked (Tick), dropped after
  std::map<SessionId, Session> sessions_;
  bool silent_ = false;
  std::map<std::string, int> dictionaryDigits_;      // SetDictionaryDigits
  std::vector<wire::SharedFrame> ownDictionary_;     // encoded with them (the shared one without)
  SessionLogLimit log_{u"Market server"};
};

}  // namespace demo
