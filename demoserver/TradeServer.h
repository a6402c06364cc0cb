// TradeServer: the trade server of the demo broker (session 0 of the terminal). Logs accounts in,
// answers the login-time requests and the paged lists, executes market, pending and close orders
// at the broker's own prices, keeps stops, day orders and the daily settlement, and pushes what
// the admin interface changes. Every request is decoded within wire's bounds and checked against
// the session's own account; everything a request causes carries its sequence, everything the
// broker does on its own carries 0. Called by Broker under its lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "demoserver/BrokerBook.h"
#include "demoserver/BrokerOutput.h"
#include "demoserver/SessionLogLimit.h"
#include "platform/wire/Frame.h"

namespace demo {

class TradeServer {
 public:
  TradeServer(BrokerBook& book, IBrokerOutput& out);

  void OnConnect(SessionId id);
  void OnFrame(SessionId id, const wire::Frame& frame);
  void OnDisconnect(SessionId id);
  // The clock or the prices moved: books the settlement of every trading-day boundary passed, then
  // fills the pending orders and closes the positions whose prices were reached.
  void Tick();

  // --- admin interface: each change is pushed (sequence 0) to every logged-in session
  // Logins are left unanswered for `seconds` from now (0 answers them again).
  void IgnoreLogins(std::int64_t seconds);
  // Closes the connection of the account's logged-in session without a word. False when offline.
  bool DropAccount(DWORD login);
  // Where the account's next trading request (new, close, modify, cancel, stops) loses its
  // connection: before it is executed (nothing happens), or after it is executed and before any
  // answer leaves (the book holds the result, the terminal hears nothing), or before it is executed
  // with the request held until ReleaseHeld runs it (a broker that stalled with the request taken).
  // kSilent keeps the connection and answers everything else, but the request itself is neither
  // executed nor answered, ever (a broker that lost the one request): nothing of it is kept, so
  // the book never holds it and nothing can run it later.
  enum class DropPoint { kNone, kBeforeExecuting, kAfterExecuting, kHold, kSilent };
  // Arms (or with kNone disarms) the drop for the account's next trading request; once only.
  void DropOnNextRequest(DWORD login, DropPoint point);
  // Executes the held requests, as a stalled broker that goes on does: the connection each came on
  // is gone, so nothing answers it; what it opened (a position with its deal, a resting order),
  // what it changed (an order changed or cancelled, a position's stops, each as its own answer
  // would have carried it) and the account's figures are pushed to the account's logged-in
  // session, if any, as the broker's own changes are (a close reaches it anyway). A request held
  // past its time-out is refused as any late request is, so nothing of it reaches the book. The
  // number run.
  std::size_t ReleaseHeld();
  // Pushes CMD_ACCOUNT_GET with the new Enable to the account's session. False for an unknown account.
  bool SetAccountEnabled(DWORD login, bool enabled);
  // Pushes CMD_USER_FORCE_LOGOUT with `reason` and closes the session. False when offline.
  bool ForceLogout(DWORD login, DWORD reason);
  // A new symbol (its id given when 0); returns the id, 0 when the id or Name is taken.
  DWORD AddSymbol(VRM2_DATA_SYMBOL symbol);
  bool UpdateSymbol(const VRM2_DATA_SYMBOL& symbol);
  // Removes the symbol and its trade times: CMD_SYMBOL_DELETE, then one CMD_TRADETIME_DELETE per
  // trade time, so a client never has to remove the trade times itself.
  bool DeleteSymbol(DWORD id);
  // `added`: a group the accounts do not belong to (CMD_GROUP_ADD); else replaces the account
  // group when the ids match (CMD_GROUP_UPDATE). False when an update names another group.
  bool PushGroup(const VRM2_GROUP_INFO& group, bool added);
  DWORD AddHoliday(VRM2_HOLIDAY_INFO holiday);
  bool UpdateHoliday(const VRM2_HOLIDAY_INFO& holiday);
  DWORD AddTradeTime(VRM2_TRADETIME_INFO tradeTime);
  bool UpdateTradeTime(const VRM2_TRADETIME_INFO& tradeTime);
  bool DeleteTradeTime(DWORD id);
  DWORD AddMarginLevel(VRM2_SYMBOL_MARGIN_LEVEL level);
  bool UpdateMarginLevel(const VRM2_SYMBOL_MARGIN_LEVEL& level);
  bool DeleteMarginLevel(DWORD id);
  // Replaces the symbol's margin levels and pushes the first page of CMD_SYMBOL_MARGIN_LEVEL_BATCH.
  bool ReplaceMarginLevels(DWORD symbolId, std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels);

  bool IsOnline(DWORD login) const { return online_.count(login) != 0; }
  // The session has logged in (and not out).
  bool IsLoggedIn(SessionId id) const {
    const auto it = sessions_.find(id);
    return it != sessions_.end() && it->second.account != 0;
  }
  // The token of the account's current login; empty when offline. A token is valid only while its
  // session is logged in.
  std::string TokenOf(DWORD login) const;

 private:
  struct Session {
    DWORD account = 0;  // 0 until a login succeeds
    std::string token;
  };
  // Where a change goes and what it carries: the request's sequence, or 0 for the broker's own.
  struct Cause {
    DWORD seq = 0;
    bool answer = false;
  };
  static Cause Answer(DWORD seq) { return {seq, true}; }
  static Cause Own() { return {0, false}; }

  template <class T>
  void Send(SessionId id, WORD cmd, const Cause& cause, const T& payload);
  void SendEmpty(SessionId id, WORD cmd, const Cause& cause);
  template <class T>
  void ToAccount(DWORD login, WORD cmd, const Cause& cause, const T& payload);
  template <class T>
  void Broadcast(WORD cmd, const T& payload);
  template <class T>
  bool Read(SessionId id, const wire::Frame& frame, T* out);
  void Refuse(SessionId id, const wire::Frame& frame, int code, DWORD objectId = 0);
  void SendAccount(DWORD login, const Cause& cause);

  // requests
  void Login(SessionId id, const wire::Frame& frame);
  void LoginInfo(SessionId id, Session& session, const wire::Frame& frame);
  void Logout(SessionId id, Session& session, const wire::Frame& frame);
  void AnswerList(SessionId id, Session& session, const wire::Frame& frame);
  void NewOrder(SessionId id, DemoAccount& account, const wire::Frame& frame);
  // Whether a request stamped at `stamp` (0: none) reaches execution past the request time-out,
  // its age counted from the earlier of its stamp and the moment it reached the broker.
  bool Expired(std::int64_t stamp) const;
  void MarketOrder(SessionId id, DemoAccount& account, const VRM2_DATA_ORDER& request, const wire::Frame& frame);
  void PendingOrder(SessionId id, DemoAccount& account, const VRM2_DATA_ORDER& request, const wire::Frame& frame);
  void CloseOrder(SessionId id, DemoAccount& account, const wire::Frame& frame);
  void ModifyOrder(SessionId id, DemoAccount& account, const wire::Frame& frame);
  void CancelOrder(SessionId id, DemoAccount& account, const wire::Frame& frame);
  void UpdatePosition(SessionId id, DemoAccount& account, const wire::Frame& frame);
  // A trading request of a logged-in account, by its command.
  void Execute(SessionId id, DemoAccount& account, const wire::Frame& frame);

  // checks; each returns kOk or the code to refuse with
  int CheckMarket(const VRM2_DATA_SYMBOL& symbol, bool closing, BrokerQuote* quote) const;
  static int CheckVolume(const VRM2_DATA_SYMBOL& symbol, double volume);
  static int CheckStops(const VRM2_DATA_SYMBOL& symbol, BYTE direction, double reference, double stopLoss,
                        double takeProfit);
  static int CheckPendingPrice(const VRM2_DATA_SYMBOL& symbol, BYTE type, BYTE direction, double price,
                               const BrokerQuote& quote);

  // execution
  _st_Data2_Pos OpenPosition(DemoAccount& account, const VRM2_DATA_SYMBOL& symbol, const VRM2_DATA_ORDER& order,
                             double price, BYTE reason, VRM2_DATA_DEAL* deal);
  void ClosePosition(DemoAccount& account, DWORD positionId, double volume, double price, BYTE reason,
                     const Cause& cause, const VRM2_DATA_ORDER* closeOrder);
  VRM2_DATA_DEAL BookDealOf(DemoAccount& account, VRM2_DATA_DEAL deal);
  void FillPendingOrders();
  void CheckStopsHit();
  void Settle(std::int64_t dayKey);
  void Forget(SessionId id);
  // The session's login token is no longer accepted anywhere (logout, disconnection, a new login).
  void RetireToken(Session& session);

  BrokerBook& book_;
  IBrokerOutput& out_;
  std::map<SessionId, Session> sessions_;
  std::map<DWORD, SessionId> online_;   // logged-in session of each account
  SessionLogLimit log_{u"Trade server"};
  std::int64_t ignoreLoginsUntil_ = 0;
  std::map<DWORD, DropPoint> dropNext_;  // armed drops by account
  SessionId silenced_ = 0;               // the dropped session a request is being executed for
  struct HeldRequest {
    DWORD login = 0;
    SessionId session = 0;  // the connection it came on, gone since
    wire::Frame frame;
    std::int64_t receivedAt = 0;  // the broker's clock when it came
  };
  std::vector<HeldRequest> held_;  // taken by a kHold drop, not yet run
  bool releasing_ = false;         // a held request runs: nothing it causes is an answer
  SessionId releaseTo_ = 0;        // the live session of the held request's account (0: offline)
  std::int64_t receivedAt_ = 0;    // when the request being executed reached the broker
  std::int64_t dayKey_ = 0;             // the trading day the book is in
  DWORD settlementId_ = 0;
};

}  // namespace demo
