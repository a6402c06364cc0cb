/*
 * Runs the trading side of the demo broker: it logs sessions in, answers their list requests,
 * carries out orders and pushes every resulting change to the account concerned. A frame enters at
 * OnFrame, passes the login and account gates and reaches Execute, whose handlers check everything
 * before they touch the book and then answer. Tick does the work no request asks for: settlement,
 * pending fills and stops. Sessions and online accounts are two linked maps, and an account has at
 * most one online session. Requests can also be dropped, silenced or held for later release, which
 * Send takes into account for each message.
 */
#include "demoserver/TradeServer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "demoserver/Catalogue.h"
#include "demoserver/ResultCodes.h"
#include "demoserver/TradingDay.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "platform/win/LogSink.h"

using namespace wire;

namespace demo {

namespace {

// Order statuses the broker writes.
constexpr BYTE kPlaced = 1;
// Final, as are kFilled, kExpired and kRejected: an order sent with one of these is not, or no
// longer, among the book's resting orders. A kPlaced or kModified order still rests there.
constexpr BYTE kCancelled = 2;
constexpr BYTE kModified = 3;
constexpr BYTE kFilled = 4;
constexpr BYTE kExpired = 5;
constexpr BYTE kRejected = 6;

// Position statuses (UpdateAction).
constexpr BYTE kPositionChanged = 1;
// Sent for a position that has already left the book, whereas a partly closed one stays there with
// its smaller volume.
constexpr BYTE kPositionClosed = 2;
constexpr BYTE kPositionPartlyClosed = 5;

// Deal reasons.
constexpr BYTE kReasonMarket = 1;
constexpr BYTE kReasonPendingFill = 2;
constexpr BYTE kReasonClose = 8;
constexpr BYTE kReasonStopLoss = 0x10;
constexpr BYTE kReasonTakeProfit = 0x20;
constexpr BYTE kReasonPartialClose = 0x80;

// Cuts one page out of a full list. The returned offset is where the next request should start: of
// 250 records with a page size of 100, offset 200 gives 50 records, offset 250 and finished 1. An
// offset past the end gives an empty finished page, and a page size below 1 counts as 1, so paging
// always advances.
template <class T>
ListPage<T> PageOf(const std::vector<T>& all, DWORD offset, int pageSize) {
  ListPage<T> page;
  const std::size_t begin = std::min<std::size_t>(offset, all.size());
  const std::size_t end = std::min(all.size(), begin + std::size_t(std::max(pageSize, 1)));
  page.list.assign(all.begin() + std::ptrdiff_t(begin), all.begin() + std::ptrdiff_t(end));
  page.finished = end >= all.size() ? 1 : 0;
  page.offset = DWORD(end);
  page.total = DWORD(all.size());
  return page;
}

bool Finite(double v) { return std::isfinite(v); }

CString DecimalText(DWORD v) { return CString::FromUtf8(std::to_string(v)); }

// The answers of a released request that change a record the account's lists already hold: the
// live session hears them as the requester would have.
bool RelayedOnRelease(WORD cmd) { return cmd == CMD_ORDER_UPDATE || cmd == CMD_ORDER_CANCEL || cmd == CMD_POSITION_UPDATE; }

}  // namespace

// Starting at the current trading day keeps the first Tick from settling days before the server
// existed.
TradeServer::TradeServer(BrokerBook& book, IBrokerOutput& out)
    : book_(book), out_(out), dayKey_(TradingDayKey(book.Now())) {}

// --- sending

template <class T>
void TradeServer::Send(SessionId id, WORD cmd, const Cause& given, const T& payload) {
  // While a request runs for a connection that is gone, silenced_ holds its session and what is
  // addressed to it is discarded. During a release, the three relayed commands go to the account's
  // live session instead, if it has one. Zero in silenced_ or releaseTo_ means none. Messages to
  // other sessions pass unchanged.
  if (silenced_ != 0 && id == silenced_) {
    if (!releasing_ || releaseTo_ == 0 || !RelayedOnRelease(cmd)) return;
    id = releaseTo_;
  }
  std::vector<std::uint8_t> bytes;
  // The book has usually changed by now, and a message that fails to encode does not undo that: it
  // is logged and left out.
  if (!Encode(payload, &bytes)) {
    vlog::Write(1, u"Trade server: answer 0x%X does not encode; not sent", cmd);
    return;
  }
  // A held request's requester is gone: what it causes elsewhere is the broker's own news.
  const Cause cause = releasing_ ? Own() : given;
  // The sequence lets the terminal match an answer to its request. A push caused by the broker
  // itself must not look like an answer.
  out_.Send(id, cmd, cause.answer ? kFrameAnswer : kFramePush, cause.seq, bytes);
}

// For commands whose answer has no payload. None of them is relayed on a release, so a silenced
// session simply gets nothing.
void TradeServer::SendEmpty(SessionId id, WORD cmd, const Cause& given) {
  if (silenced_ != 0 && id == silenced_) return;
  const Cause cause = releasing_ ? Own() : given;
  out_.Send(id, cmd, cause.answer ? kFrameAnswer : kFramePush, cause.seq, {});
}

// An account that is offline gets nothing and nothing is queued for it: it reads the current state
// from the lists after its next login.
template <class T>
void TradeServer::ToAccount(DWORD login, WORD cmd, const Cause& cause, const T& payload) {
  const auto it = online_.find(login);
  if (it != online_.end()) Send(it->second, cmd, cause, payload);
}

// Reaches each logged-in account once; connections that have not logged in hear nothing.
template <class T>
void TradeServer::Broadcast(WORD cmd, const T& payload) {
  for (const auto& [login, id] : online_) Send(id, cmd, Own(), payload);
}

// On false the refusal has already been sent, so the caller just returns. A second Refuse would
// answer the same request twice.
template <class T>
bool TradeServer::Read(SessionId id, const Frame& frame, T* out) {
  if (Decode(frame.payload, out)) return true;
  log_.Write(id, 2, u"Trade server: request 0x%X of session %u does not decode", frame.command, id);
  Refuse(id, frame, kInvalidRequest);
  return false;
}

// The request's command and sequence go into the body as well as the sequence into the frame, so
// the terminal can tell which request failed. objectId names the order or position concerned where
// the handler knows it.
void TradeServer::Refuse(SessionId id, const Frame& frame, int code, DWORD objectId) {
  VRM2_SIMPLE_RESPONSE r;
  r.cmd = frame.command;
  r.id = objectId;
  r.ret = code;
  r.comment = CString::FromUtf8(ResultText(code));
  r.Msgid = frame.sequence;
  Send(id, CMD_SIMPLE_RESPONSE, Answer(frame.sequence), r);
}

// Takes the account's figures from the book at the moment of the call, so it belongs after the
// changes to balance and positions, as the last message of a trade.
void TradeServer::SendAccount(DWORD login, const Cause& cause) {
  if (DemoAccount* account = book_.FindAccount(login)) ToAccount(login, CMD_ACCOUNT_UPDATE, cause, book_.AccountInfo(*account));
}

// Empty for an offline account. The lookup with at() relies on every entry of online_ naming a
// session that exists, which Login and Forget maintain together.
std::string TradeServer::TokenOf(DWORD login) const {
  const auto it = online_.find(login);
  return it == online_.end() ? std::string() : sessions_.at(it->second).token;
}

// --- connections

void TradeServer::OnConnect(SessionId id) { sessions_[id] = Session(); }

void TradeServer::OnDisconnect(SessionId id) { Forget(id); }

// Withdraws the session's token from its account. It finds the account through session.account, so
// it has to run before that field is changed or reset. An empty token means there is nothing to
// withdraw.
void TradeServer::RetireToken(Session& session) {
  if (session.token.empty()) return;
  if (DemoAccount* account = book_.FindAccount(session.account)) std::erase(account->tokens, session.token);
  session.token.clear();
}

// Removes every trace of a session. A second call for the same session does nothing, which matters
// because the broker forgets a session as soon as it drops it and the disconnect may be reported
// afterwards.
void TradeServer::Forget(SessionId id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  RetireToken(it->second);
  const auto online = online_.find(it->second.account);
  // The online entry goes only if it still names this session, so a newer session of the account
  // would keep its place.
  if (online != online_.end() && online->second == id) online_.erase(online);
  sessions_.erase(it);
  log_.Forget(id);
}

// Commands pass gates in order. Login, the message keepalive and the server time need no login;
// all others need a session with an account; the lists work for a disabled account too; what is
// left counts as trading and needs an enabled one. A new command's place in these switches
// therefore decides who may use it.
void TradeServer::OnFrame(SessionId id, const Frame& frame) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;  // dropped: what it still sent is ignored
  Session& session = it->second;
  switch (frame.command) {
    case CMD_USER_LOGIN:
    case CMD_USER_PHONE_LOGIN:
      Login(id, frame);
      return;
    case CMD_MSG_KEEPALIVE:
      SendEmpty(id, CMD_MSG_KEEPALIVE, Answer(frame.sequence));
      return;
    case CMD_SERVER_GET_TIME:
      Send(id, CMD_SERVER_GET_TIME, Answer(frame.sequence), ServerTime{book_.Now()});
      return;
    default:
      break;
  }
  // Account 0 marks a session that has not logged in or has logged out. An account no longer in
  // the book is treated the same way.
  DemoAccount* account = session.account ? book_.FindAccount(session.account) : nullptr;
  if (!account) {
    Refuse(id, frame, kNotLoggedIn);
    return;
  }
  switch (frame.command) {
    case CMD_KEEPALIVE: {
      // Decoded just to reject a malformed request; its contents are not used.
      KeepLiveRequest request;
      if (Read(id, frame, &request)) SendEmpty(id, CMD_KEEPALIVE, Answer(frame.sequence));
      return;
    }
    case CMD_USER_LOGOUT2:
      Logout(id, session, frame);
      return;
    case CMD_USER_LOGIN_INFO:
      LoginInfo(id, session, frame);
      return;
    case CMD_GROUP_SYMBOL_LIST:
    case CMD_GROUP_TRADETIME_LIST:
    case CMD_SYMBOL_MARGIN_LEVEL_LIST:
    case CMD_SYMBOL_MARGIN_LEVEL_BATCH:
    case CMD_ORDER_LIST:
    case CMD_POSITION_LIST:
    case CMD_DEAL_TODAY_LIST:
      AnswerList(id, session, frame);
      return;
    default:
      break;
  }
  // Trading requests of a disabled account are refused; the lists above stay readable.
  if (!account->spec.enabled) {
    Refuse(id, frame, kAccountDisabled);
    return;
  }
  // An armed drop: the connection goes before the request runs, or the request runs with nobody
  // left to answer.
  const auto armed = dropNext_.find(account->spec.login);
  // Only requests that got past the gates above reach this point, so keepalives and list requests
  // do not use up an armed drop. The entry is erased before it acts, so it works once.
  if (armed != dropNext_.end()) {
    const DropPoint point = armed->second;
    dropNext_.erase(armed);
    if (point == DropPoint::kSilent) {
      log_.Write(id, 2, u"Trade server: request 0x%X of session %u left unanswered, as armed", frame.command, id);
      return;
    }
    // This erases the session, so from here on the reference `session` is dangling. The account,
    // the id and the frame stay valid.
    DropAccount(account->spec.login);
    if (point == DropPoint::kBeforeExecuting) return;
    if (point == DropPoint::kHold) {
      // The arrival time is kept with the request so that its age, when it is released, includes
      // the time it was held.
      held_.push_back({account->spec.login, id, frame, book_.Now()});
      return;
    }
    // Executed for a connection that is gone: its answers, refusals included, go nowhere.
    silenced_ = id;
  }
  // Clears silenced_ on every way out, an exception included. If it stayed set, later messages to
  // a session with that id would be swallowed.
  struct Unsilence {
    SessionId& s;
    ~Unsilence() { s = 0; }
  } unsilence{silenced_};
  // Expired measures from this value, so it has to be set before Execute, as ReleaseHeld also
  // does.
  receivedAt_ = book_.Now();
  Execute(id, *account, frame);
}

// Shared by live requests and released ones. The handlers answer through Send and ToAccount and do
// not need to know which kind they serve.
void TradeServer::Execute(SessionId id, DemoAccount& account, const Frame& frame) {
  switch (frame.command) {
    case CMD_ORDER_ADD:
      NewOrder(id, account, frame);
      return;
    case CMD_ORDER_UPDATE:
      CloseOrder(id, account, frame);
      return;
    case CMD_ORDER_MODIFY:
      ModifyOrder(id, account, frame);
      return;
    case CMD_ORDER_CANCEL:
      CancelOrder(id, account, frame);
      return;
    case CMD_POSITION_UPDATE:
      UpdatePosition(id, account, frame);
      return;
    default:
      log_.Write(id, 2, u"Trade server: unknown request 0x%X of session %u", frame.command, id);
      Refuse(id, frame, kUnknownRequest);
      return;
  }
}

// --- login and session upkeep

void TradeServer::Login(SessionId id, const Frame& frame) {
  // A login is answered under its own command with a login record, even when it fails, so the
  // payload is decoded here and not through Read, whose refusal is a simple response.
  VRM2_USERLOGIN request;
  LoginInfoRecord answer;
  if (!Decode(frame.payload, &request)) {
    answer.result = kInvalidRequest;
    answer.comment = ResultText(kInvalidRequest);
    Send(id, frame.command, Answer(frame.sequence), answer);
    return;
  }
  // No answer at all goes out: to the terminal the broker looks silent, not unwilling.
  if (book_.Now() < ignoreLoginsUntil_) {
    log_.Write(id, 1, u"Trade server: login of session %u ignored", id);
    return;
  }
  // A phone login ("86" and the mobile number) opens one of the customer's own accounts.
  DemoAccount* account = request.loginType == 3
                             ? book_.FindAccountByPhone(request.loginName.ToUtf8(), request.password.ToUtf8())
                             : book_.FindAccountByName(request.loginName.ToUtf8());
  // An unknown account and a wrong password give the same answer. The disabled state is told only
  // after the password has matched.
  if (!account || request.password.ToUtf8() != account->spec.password) {
    answer.result = kWrongLogin;
  } else if (!account->spec.enabled) {
    answer.result = kAccountDisabled;
  }
  if (answer.result != kOk) {
    answer.comment = ResultText(answer.result);
    Send(id, frame.command, Answer(frame.sequence), answer);
    return;
  }
  const DWORD login = account->spec.login;
  // The account's earlier session is told and closed; this one takes its place.
  if (const auto it = online_.find(login); it != online_.end() && it->second != id) {
    const SessionId earlier = it->second;
    // The notice has to go out before the connection is dropped. Forget then clears the earlier
    // session's token and online entry before this session takes them over.
    Send(earlier, CMD_USER_FORCE_LOGOUT, Own(), wire::ForceLogout{account->userId, 1});
    out_.Drop(earlier);
    Forget(earlier);
  }
  Session& session = sessions_[id];
  RetireToken(session);  // a second login on this connection replaces its token
  // If this connection was logged in to another account, that account's online entry must go, or
  // its pushes would keep arriving here. RetireToken has already used the old account number,
  // which is overwritten next.
  if (session.account && session.account != login) online_.erase(session.account);
  session.account = login;
  session.token = book_.NewToken();
  account->tokens.push_back(session.token);
  // From here on pushes for the account reach this session, and TokenOf finds its token.
  online_[login] = id;
  answer.id = account->userId;
  answer.comment = ResultText(kOk);
  answer.token = session.token;
  answer.user = book_.UserItem(*account);
  answer.account = book_.AccountItem(*account);
  log_.Write(id, 1, u"Trade server: account %u logged in on session %u", login, id);
  Send(id, frame.command, Answer(frame.sequence), answer);
}

// One request is answered by nine messages, all carrying its sequence. The account is dereferenced
// unchecked because OnFrame has just found it for this session.
void TradeServer::LoginInfo(SessionId id, Session& session, const Frame& frame) {
  DemoAccount& account = *book_.FindAccount(session.account);
  const Cause cause = Answer(frame.sequence);
  const VRM2_ACCOUNT_INFO info = book_.AccountInfo(account);
  VRM2_USERLOGININFO login;
  login.id = account.userId;
  login.ret = kOk;
  login.comment = ResultText(kOk);
  login.token = session.token;
  login.user = book_.UserInfo(account);
  login.account = info;
  Send(id, CMD_USER_LOGIN_INFO, cause, login);
  // The server time comes before the lists: the terminal's clock must be right when they arrive.
  Send(id, CMD_SERVER_GET_TIME, cause, ServerTime{book_.Now()});
  Send(id, CMD_USER_ACCOUNT_LIST, cause, std::vector<VRM2_ACCOUNT_INFO>{info});
  Send(id, CMD_GROUP_GET, cause, book_.group);
  Send(id, CMD_COMPANY_GET, cause, CompanyInfo{book_.Setup().orderDelay, BrokerBook::kCompanyId});
  Send(id, CMD_ACCOUNT_GET, cause, info);
  Send(id, CMD_HOLIDAY_LIST, cause, book_.HolidayList());
  // Just the first page goes out unasked. Its offset and finished flag tell the terminal whether
  // to request more, which AnswerList serves.
  Send(id, CMD_SYMBOL_MARGIN_LEVEL_LIST, cause, PageOf(book_.GroupMarginLevels(), 0, book_.Setup().pageSize));
  Send(id, CMD_GROUP_LIST_VERSION, cause, book_.ListVersions());
}

// Logging out leaves the connection open: the session falls back to its fresh state, in which it
// can log in again. The token is retired before the reset, which would lose both the token and the
// account number.
void TradeServer::Logout(SessionId id, Session& session, const Frame& frame) {
  LogoutRequest request;
  if (!Read(id, frame, &request)) return;
  log_.Write(id, 1, u"Trade server: account %u logged out on session %u", session.account, id);
  online_.erase(session.account);
  RetireToken(session);
  session = Session();
  Send(id, CMD_USER_LOGOUT2, Answer(frame.sequence), LogoutResult{0, u"bye"});
}

// What request.id means depends on the command: a group, a symbol or an account. A session may
// read its own group and its own account only; anything else is refused, so one customer cannot
// page through another's orders, positions or deals.
void TradeServer::AnswerList(SessionId id, Session& session, const Frame& frame) {
  wire::ListRequest request;
  if (!Read(id, frame, &request)) return;
  const Cause cause = Answer(frame.sequence);
  const int pageSize = book_.Setup().pageSize;
  const bool ownGroup = request.id == book_.group.id;
  const bool ownAccount = request.id == session.account;
  switch (frame.command) {
    case CMD_GROUP_SYMBOL_LIST:
      if (!ownGroup) return Refuse(id, frame, kNotYourAccount);
      Send(id, frame.command, cause, PageOf(book_.GroupSymbols(), request.offset, pageSize));
      return;
    case CMD_GROUP_TRADETIME_LIST:
      if (!ownGroup) return Refuse(id, frame, kNotYourAccount);
      Send(id, frame.command, cause, PageOf(book_.GroupTradeTimes(), request.offset, pageSize));
      return;
    case CMD_SYMBOL_MARGIN_LEVEL_LIST:
      if (!ownGroup) return Refuse(id, frame, kNotYourAccount);
      Send(id, frame.command, cause, PageOf(book_.GroupMarginLevels(), request.offset, pageSize));
      return;
    case CMD_SYMBOL_MARGIN_LEVEL_BATCH: {
      const VRM2_DATA_SYMBOL* symbol = book_.FindSymbol(request.id);
      // A symbol of another group is reported as unknown, the same as one that does not exist.
      if (!symbol || symbol->Groupid != book_.group.id) return Refuse(id, frame, kUnknownSymbol);
      const ListPage<VRM2_SYMBOL_MARGIN_LEVEL> page = PageOf(book_.MarginLevelsOf(request.id), request.offset, pageSize);
      Send(id, frame.command, cause, MarginLevelBatchPage{request.id, page.finished, page.offset, page.total, page.list});
      return;
    }
    case CMD_ORDER_LIST:
      if (!ownAccount) return Refuse(id, frame, kNotYourAccount);
      Send(id, frame.command, cause, PageOf(book_.OrdersOf(session.account), request.offset, pageSize));
      return;
    case CMD_POSITION_LIST:
      if (!ownAccount) return Refuse(id, frame, kNotYourAccount);
      Send(id, frame.command, cause, PageOf(book_.PositionsOf(session.account), request.offset, pageSize));
      return;
    case CMD_DEAL_TODAY_LIST: {
      if (!ownAccount) return Refuse(id, frame, kNotYourAccount);
      const ListPage<VRM2_DATA_DEAL> page = PageOf(book_.DealsOf(session.account), request.offset, pageSize);
      DealTodayPage deals;
      deals.finished = page.finished;
      deals.offset = page.offset;
      deals.deals.uTotal = page.total;
      // The book's deals are cleared at each settlement, so the list covers the trading day that
      // began at this time.
      deals.deals.time = TradingDayStart(dayKey_);
      deals.deals.list = page.list;
      Send(id, frame.command, cause, deals);
      return;
    }
    default:
      return;
  }
}

// --- checks

int TradeServer::CheckMarket(const VRM2_DATA_SYMBOL& symbol, bool closing, BrokerQuote* quote) const {
  // Decides whether the symbol can be dealt in now and fetches its price. `closing` also admits
  // symbols with Tradable 3, which may be closed but not opened. The holiday test precedes the
  // trading hours so that a holiday gets its own code. Callers may rely on the quote only after
  // kOk.
  if (symbol.Enable != 1) return kSymbolNotTradable;
  if (!(symbol.Tradable == 1 || (closing && symbol.Tradable == 3))) return kSymbolNotTradable;
  const std::int64_t now = book_.Now();
  // A symbol of type 2 trades only from its start time to its end time, both included.
  if (symbol.type == 2 && (now < symbol.starttime || now > symbol.endtime)) return kSymbolNotTradable;
  if (book_.IsOnHoliday(symbol)) return kHoliday;
  if (!book_.IsTradingNow(symbol)) return kMarketClosed;
  if (!book_.Quote(symbol, quote)) return kMarketClosed;
  return kOk;
}

// The small tolerances absorb binary fractions: 0.3 / 0.1 comes out just under 3 and passes, while
// 0.25 / 0.1 = 2.5 is off the step. A maximum or step of 0 means no such limit. A volume of 0 is
// too small even without a minimum; a negative or non-finite one is an invalid request.
int TradeServer::CheckVolume(const VRM2_DATA_SYMBOL& symbol, double volume) {
  if (!Finite(volume) || volume < 0) return kInvalidRequest;
  const double eps = 1e-9;
  if (volume < symbol.minVolume - eps || volume < eps) return kVolumeTooSmall;
  if (symbol.maxVolume > 0 && volume > symbol.maxVolume + eps) return kVolumeTooLarge;
  if (symbol.volumeStep > 0) {
    const double steps = volume / symbol.volumeStep;
    if (std::fabs(steps - std::round(steps)) > 1e-6) return kVolumeOffStep;
  }
  return kOk;
}

// A buy needs its stop-loss below the reference and its take-profit above, a sell the reverse; 0
// means not set. With a point of 0.01 and StopLevel 50 the nearest distance is 0.50: for a buy at
// 2000.00, a stop-loss of 1999.60 is too close and one of 2000.10 is on the wrong side. Half a
// point of tolerance covers rounding, and MaxStopL 0 sets no outer limit.
int TradeServer::CheckStops(const VRM2_DATA_SYMBOL& symbol, BYTE direction, double reference, double stopLoss,
                            double takeProfit) {
  if (!Finite(stopLoss) || !Finite(takeProfit) || stopLoss < 0 || takeProfit < 0) return kInvalidRequest;
  const double point = BrokerBook::Point(symbol);
  const double eps = point / 2;
  const double nearest = symbol.StopLevel * point;
  const double farthest = symbol.MaxStopL ? symbol.MaxStopL * point : std::numeric_limits<double>::infinity();
  // `below`: the level must lie under the reference price.
  auto check = [&](double level, bool below) {
    if (level == 0) return int(kOk);
    const double distance = below ? reference - level : level - reference;
    if (distance < -eps) return int(kStopsWrongSide);
    if (distance < nearest - eps || distance > farthest + eps) return int(kStopsTooClose);
    return int(kOk);
  };
  const bool buy = direction == 1;
  if (const int code = check(stopLoss, buy); code != kOk) return code;
  return check(takeProfit, !buy);
}

// Buys are measured from the ask, sells from the bid. A buy limit or sell stop must lie below the
// market, a buy stop or sell limit above. With an ask of 2000.00, a point of 0.01 and StopLevel
// 50, a buy limit at 1999.50 passes and one at 1999.60 does not. With StopLevel 0 a price equal to
// the market is accepted.
int TradeServer::CheckPendingPrice(const VRM2_DATA_SYMBOL& symbol, BYTE type, BYTE direction, double price,
                                   const BrokerQuote& quote) {
  if (!Finite(price) || price <= 0) return kInvalidRequest;
  const double point = BrokerBook::Point(symbol);
  const double nearest = symbol.StopLevel * point - point / 2;
  const bool limit = type == 2;
  const bool buy = direction == 1;
  bool ok;
  if (buy) ok = limit ? quote.ask - price >= nearest : price - quote.ask >= nearest;
  else ok = limit ? price - quote.bid >= nearest : quote.bid - price >= nearest;
  return ok ? kOk : kInvalidPendingPrice;
}

// --- orders

void TradeServer::NewOrder(SessionId id, DemoAccount& account, const Frame& frame) {
  // Admits just directions 1 and 2 and order types 1, 2 and 4. The code further on depends on it:
  // there, anything but direction 1 is a sell, and a pending order that is not of type 2 is a stop
  // order.
  PendOrderRequest request;
  if (!Read(id, frame, &request)) return;
  const VRM2_DATA_ORDER& order = request.order;
  if (order.accountId != account.spec.login) return Refuse(id, frame, kNotYourAccount);
  if (order.direction != 1 && order.direction != 2) return Refuse(id, frame, kInvalidRequest);
  if (order.type == 1) return MarketOrder(id, account, order, frame);
  if (order.type == 2 || order.type == 4) return PendingOrder(id, account, order, frame);
  Refuse(id, frame, kInvalidRequest);
}

// A trading request the terminal stamped with its send time (the broker's clock as the terminal
// reckons it) is refused once it is older than the terminal's answer time-out: its user has been
// told the answer is late, and a request lost with its connection is told as not executed once
// that time has passed, so it must never be carried out later (a stalled broker going on).
// The age counts from the earlier of the stamp and the request's arrival, so neither a stamp ahead
// of the broker's clock nor one far in the past (the subtraction would overflow) escapes it.
bool TradeServer::Expired(std::int64_t stamp) const {
  const std::int64_t ttl = book_.Setup().requestTtl;
  // A limit of 0 switches ageing off, and a request without a stamp is not aged. With a limit of
  // 30, a stamp of 100, arrival at 110 and now 131, the age is 31 and the request is refused. A
  // stamp of 200 would count from 110, giving 21, and pass.
  if (ttl <= 0 || stamp == 0) return false;
  const std::int64_t since = std::min(stamp, receivedAt_);
  std::int64_t age = 0;
  if (__builtin_sub_overflow(book_.Now(), since, &age)) return true;
  return age > ttl;
}

// Every check comes before the first change to the book, so a refused order leaves no trace and
// uses up no id.
void TradeServer::MarketOrder(SessionId id, DemoAccount& account, const VRM2_DATA_ORDER& request, const Frame& frame) {
  if (Expired(request.time)) return Refuse(id, frame, kRequestExpired);
  const VRM2_DATA_SYMBOL* symbol = book_.FindSymbolByName(request.symbol);
  if (!symbol) return Refuse(id, frame, kUnknownSymbol);
  BrokerQuote quote;
  int code = CheckMarket(*symbol, false, &quote);
  if (code == kOk) code = CheckVolume(*symbol, request.volume);
  if (code != kOk) return Refuse(id, frame, code);
  const double point = BrokerBook::Point(*symbol);
  // Filled at the broker's price; the request's price only bounds it when a range is given.
  const double price = request.direction == 1 ? quote.ask : quote.bid;
  // Range counts points around the requested price. With a range of 5 and a point of 0.01, a
  // request at 2000.00 is filled at up to 2000.05 and refused at 2000.06. With range 0 the
  // requested price is not looked at.
  if (request.range != 0 && (!Finite(request.price) || std::fabs(price - request.price) > request.range * point + point / 2)) {
    return Refuse(id, frame, kPriceChanged);
  }
  // A new position's stops are measured from its fill price, as a pending order's are from its
  // order price; later changes of them from the closing price.
  code = CheckStops(*symbol, request.direction, price, request.stopLoss, request.takeProfit);
  if (code != kOk) return Refuse(id, frame, code);
  const double volume = BrokerBook::Normalize(request.volume, 8);
  // The tolerance lets through an order that needs exactly the whole free margin.
  if (book_.Margin(*symbol, volume) > book_.Figures(account).freeMargin + 1e-9) return Refuse(id, frame, kNoMoney);

  // Starts from the request, so fields not set below, such as the comment and the direction, go
  // back as the terminal sent them. The filled order is not stored in the book: what remains of it
  // is the position and the deal.
  VRM2_DATA_ORDER order = request;
  order.id = book_.NextOrderId();
  order.refId = 0;
  order.groupId = book_.group.id;
  order.userId = account.userId;
  order.type = 1;
  order.status = kFilled;
  order.symbol = symbol->Name;
  order.volume = volume;
  order.price = price;
  order.stopLoss = BrokerBook::Normalize(request.stopLoss, symbol->Digits);
  order.takeProfit = BrokerBook::Normalize(request.takeProfit, symbol->Digits);
  order.time = book_.Now();
  order.cancelTime = 0;
  order.requestId = frame.sequence;
  VRM2_DATA_DEAL deal;
  const _st_Data2_Pos position = OpenPosition(account, *symbol, order, price, kReasonMarket, &deal);
  // The id exists only once the position is open, which is why the order is completed after
  // OpenPosition and sent after that.
  order.posid = position.PositionId;
  // The order answer first: the order entry learns the position id from it and then recognises
  // the position by it.
  const Cause cause = Answer(frame.sequence);
  Send(id, CMD_ORDER_ADD, cause, order);
  Send(id, CMD_DEAL_ADD, cause, deal);
  Send(id, CMD_POSITION_ADD, cause, position);
  SendAccount(account.spec.login, cause);
}

// Checks the order as a market order is checked, but against its own price. Margin is not tested
// here: FillPendingOrders does that when the price is reached, with the figures of that moment.
void TradeServer::PendingOrder(SessionId id, DemoAccount& account, const VRM2_DATA_ORDER& request, const Frame& frame) {
  if (Expired(request.time)) return Refuse(id, frame, kRequestExpired);
  const VRM2_DATA_SYMBOL* symbol = book_.FindSymbolByName(request.symbol);
  if (!symbol) return Refuse(id, frame, kUnknownSymbol);
  if (request.validity != 1 && request.validity != 2) return Refuse(id, frame, kInvalidRequest);
  // Every tick checks every resting order: an account holds a bounded number of them.
  const auto resting = std::count_if(book_.orders.begin(), book_.orders.end(),
                                     [&](const auto& entry) { return entry.second.accountId == account.spec.login; });
  // The new order is not yet counted, so equality already means full.
  if (resting >= book_.Setup().maxRestingOrders) return Refuse(id, frame, kTooManyOrders);
  BrokerQuote quote;
  int code = CheckMarket(*symbol, false, &quote);
  if (code == kOk) code = CheckVolume(*symbol, request.volume);
  if (code != kOk) return Refuse(id, frame, code);
  const double price = BrokerBook::Normalize(request.price, symbol->Digits);
  // The price is rounded to the symbol's digits first, so the checks see the same value that is
  // stored and later compared with each tick.
  code = CheckPendingPrice(*symbol, request.type, request.direction, price, quote);
  if (code == kOk) code = CheckStops(*symbol, request.direction, price, request.stopLoss, request.takeProfit);
  if (code != kOk) return Refuse(id, frame, code);

  VRM2_DATA_ORDER order = request;
  order.id = book_.NextOrderId();
  order.refId = 0;
  order.groupId = book_.group.id;
  order.userId = account.userId;
  order.posid = 0;
  order.status = kPlaced;
  order.symbol = symbol->Name;
  order.volume = BrokerBook::Normalize(request.volume, 8);
  order.price = price;
  order.stopLoss = BrokerBook::Normalize(request.stopLoss, symbol->Digits);
  order.takeProfit = BrokerBook::Normalize(request.takeProfit, symbol->Digits);
  order.time = book_.Now();
  order.cancelTime = 0;
  order.requestId = frame.sequence;
  // book_.orders holds resting orders alone; an order leaves it when it is filled, rejected,
  // cancelled or expired.
  book_.orders[order.id] = order;
  Send(id, CMD_ORDER_ADD, Answer(frame.sequence), order);
}

// A close arrives as an order of type 8 and names its position by id or, if that is 0, by posid.
// It may close part of the volume. Another account's position is refused as unknown.
void TradeServer::CloseOrder(SessionId id, DemoAccount& account, const Frame& frame) {
  PendOrderRequest request;
  if (!Read(id, frame, &request)) return;
  const VRM2_DATA_ORDER& order = request.order;
  if (order.type != 8) return Refuse(id, frame, kInvalidRequest);
  if (order.accountId != account.spec.login) return Refuse(id, frame, kNotYourAccount);
  if (Expired(order.time)) return Refuse(id, frame, kRequestExpired, order.id ? order.id : order.posid);
  const DWORD positionId = order.id ? order.id : order.posid;
  const auto it = book_.positions.find(positionId);
  if (it == book_.positions.end() || it->second.Login != account.spec.login) {
    return Refuse(id, frame, kUnknownPosition, positionId);
  }
  const _st_Data2_Pos& position = it->second;
  // The closing order must run against the position: direction 2 closes a buy, direction 1 a sell.
  if (order.direction != (position.direction == 1 ? 2 : 1)) return Refuse(id, frame, kInvalidRequest, positionId);
  const VRM2_DATA_SYMBOL* symbol = book_.FindSymbolByName(position.symbol);
  if (!symbol) return Refuse(id, frame, kUnknownSymbol, positionId);
  BrokerQuote quote;
  int code = CheckMarket(*symbol, true, &quote);
  // Tested before CheckVolume, so asking for more than is held gets its own code even if the
  // volume also exceeds the symbol's maximum. A non-finite volume is left for CheckVolume to
  // refuse.
  if (code == kOk && Finite(order.volume) && order.volume > position.volume + 1e-9) code = kCloseTooLarge;
  if (code == kOk) code = CheckVolume(*symbol, order.volume);
  const double volume = BrokerBook::Normalize(order.volume, 8);
  const double remainder = BrokerBook::Normalize(position.volume - volume, 8);
  // What stays open must itself be a permitted volume. With a minimum of 0.10, closing 0.95 of
  // 1.00 would leave 0.05 and is refused; closing all leaves 0 and passes.
  if (code == kOk && remainder > 1e-9 && remainder < symbol->minVolume - 1e-9) code = kVolumeTooSmall;
  if (code != kOk) return Refuse(id, frame, code, positionId);
  // A buy is closed by selling at the bid, a sell by buying at the ask.
  const double price = position.direction == 1 ? quote.bid : quote.ask;
  const double point = BrokerBook::Point(*symbol);
  if (order.range != 0 && (!Finite(order.price) || std::fabs(price - order.price) > order.range * point + point / 2)) {
    return Refuse(id, frame, kPriceChanged, positionId);
  }
  VRM2_DATA_ORDER closeOrder = order;
  // The close order takes the position's id in all three fields and draws no new order number.
  closeOrder.id = positionId;
  closeOrder.refId = positionId;
  closeOrder.posid = positionId;
  closeOrder.groupId = book_.group.id;
  closeOrder.userId = account.userId;
  closeOrder.status = kFilled;
  closeOrder.symbol = symbol->Name;
  closeOrder.volume = volume;
  closeOrder.price = price;
  closeOrder.time = book_.Now();
  closeOrder.requestId = frame.sequence;
  const BYTE reason = remainder > 1e-9 ? kReasonPartialClose : kReasonClose;
  // ClosePosition may erase the position, so the reference above must not be used after this call.
  // The close order goes along to be sent between the deal and the position.
  ClosePosition(account, positionId, volume, price, reason, Answer(frame.sequence), &closeOrder);
}

// Changes a resting order in place, and only once all checks have passed, so a refusal leaves it
// as it was. The order is named by refId or, if that is 0, by id.
void TradeServer::ModifyOrder(SessionId id, DemoAccount& account, const Frame& frame) {
  VRM2_DATA_ORDER request;
  if (!Read(id, frame, &request)) return;
  const DWORD orderId = request.refId ? request.refId : request.id;
  if (Expired(request.time)) return Refuse(id, frame, kRequestExpired, orderId);
  const auto it = book_.orders.find(orderId);
  if (it == book_.orders.end() || it->second.accountId != account.spec.login) {
    return Refuse(id, frame, kUnknownOrder, orderId);
  }
  VRM2_DATA_ORDER& order = it->second;
  const VRM2_DATA_SYMBOL* symbol = book_.FindSymbolByName(order.symbol);
  if (!symbol) return Refuse(id, frame, kUnknownSymbol, orderId);
  BrokerQuote quote;
  int code = CheckMarket(*symbol, false, &quote);
  if (code == kOk) code = CheckVolume(*symbol, request.volume);
  const double price = BrokerBook::Normalize(request.price, symbol->Digits);
  // Type and direction come from the stored order, not the request, so a modification cannot turn
  // a buy into a sell or a limit into a stop.
  if (code == kOk) code = CheckPendingPrice(*symbol, order.type, order.direction, price, quote);
  if (code == kOk) code = CheckStops(*symbol, order.direction, price, request.stopLoss, request.takeProfit);
  if (code != kOk) return Refuse(id, frame, code, orderId);
  order.price = price;
  order.volume = BrokerBook::Normalize(request.volume, 8);
  order.stopLoss = BrokerBook::Normalize(request.stopLoss, symbol->Digits);
  order.takeProfit = BrokerBook::Normalize(request.takeProfit, symbol->Digits);
  order.usedip = request.usedip;
  order.losspoint = request.losspoint;
  order.winpoint = request.winpoint;
  order.status = kModified;
  order.time = book_.Now();
  order.requestId = frame.sequence;
  // Answers with CMD_ORDER_UPDATE, one of the commands Send relays to the live session when a held
  // request is released.
  Send(id, CMD_ORDER_UPDATE, Answer(frame.sequence), order);
}

// Needs no open market, unlike a modification: an order can be withdrawn during a holiday or
// outside trading hours.
void TradeServer::CancelOrder(SessionId id, DemoAccount& account, const Frame& frame) {
  CancelOrderRequest request;
  if (!Read(id, frame, &request)) return;
  if (Expired(request.time)) return Refuse(id, frame, kRequestExpired, request.orderId);
  const auto it = book_.orders.find(request.orderId);
  if (it == book_.orders.end() || it->second.accountId != account.spec.login) {
    return Refuse(id, frame, kUnknownOrder, request.orderId);
  }
  // Copied because erasing the entry invalidates the iterator, and the answer still carries the
  // whole order.
  VRM2_DATA_ORDER order = it->second;
  book_.orders.erase(it);
  order.status = kCancelled;
  order.cancelTime = book_.Now();
  order.requestId = frame.sequence;
  Send(id, CMD_ORDER_CANCEL, Answer(frame.sequence),
       OrderCancel{account.spec.login, order.id, 0, frame.sequence, order});
}

// Changes a position's stop-loss and take-profit; nothing else in the sent position is taken over.
// A level of 0 removes that stop.
void TradeServer::UpdatePosition(SessionId id, DemoAccount& account, const Frame& frame) {
  UpdatePositionRequest request;
  if (!Read(id, frame, &request)) return;
  const DWORD positionId = request.position.PositionId;
  if (Expired(request.time)) return Refuse(id, frame, kRequestExpired, positionId);
  const auto it = book_.positions.find(positionId);
  if (it == book_.positions.end() || it->second.Login != account.spec.login) {
    return Refuse(id, frame, kUnknownPosition, positionId);
  }
  _st_Data2_Pos& position = it->second;
  const VRM2_DATA_SYMBOL* symbol = book_.FindSymbolByName(position.symbol);
  if (!symbol) return Refuse(id, frame, kUnknownSymbol, positionId);
  BrokerQuote quote;
  // Checked as a closing, so the stops of a close-only symbol can still be changed.
  int code = CheckMarket(*symbol, true, &quote);
  const double closePrice = position.direction == 1 ? quote.bid : quote.ask;
  if (code == kOk) {
    code = CheckStops(*symbol, position.direction, closePrice, request.position.StopLoss, request.position.TakeProfit);
  }
  if (code != kOk) return Refuse(id, frame, code, positionId);
  position.StopLoss = BrokerBook::Normalize(request.position.StopLoss, symbol->Digits);
  position.TakeProfit = BrokerBook::Normalize(request.position.TakeProfit, symbol->Digits);
  position.PositionTime = book_.Now();
  position.closePrice = closePrice;
  position.UpdateAction = kPositionChanged;
  Send(id, CMD_POSITION_UPDATE, Answer(frame.sequence), position);
}

// --- execution

VRM2_DATA_DEAL TradeServer::BookDealOf(DemoAccount& account, VRM2_DATA_DEAL deal) {
  // Gives the deal its id, time and balance and records it. The balance is read here, so a caller
  // that changes it must do so first. Callers must send the returned deal, as the one they passed
  // in lacks these values.
  deal.id = book_.NextDealId();
  deal.Status = 1;
  deal.time = book_.Now();
  deal.ADst = 1.0;  // USD to the account currency
  deal.Balance = account.spec.balance;
  account.lastDealId = deal.id;
  book_.deals.push_back({account.spec.login, deal});
  return deal;
}

// Books a position and its opening deal for market orders and pending fills alike. It checks
// nothing and sends nothing: volume, margin and stops must have been checked, and the caller picks
// the messages and their order. Opening leaves the balance unchanged.
_st_Data2_Pos TradeServer::OpenPosition(DemoAccount& account, const VRM2_DATA_SYMBOL& symbol,
                                        const VRM2_DATA_ORDER& order, double price, BYTE reason,
                                        VRM2_DATA_DEAL* deal) {
  const std::int64_t now = book_.Now();
  _st_Data2_Pos position;
  position.PositionId = book_.NextPositionId();
  position.Login = account.spec.login;
  position.direction = order.direction;
  position.UpdateAction = kPositionChanged;
  position.volume = order.volume;
  position.symbol = symbol.Name;
  position.openPrice = price;
  position.openTime = now;
  // Asked of the book after direction and symbol are set, since the position itself is the query.
  book_.ClosePrice(position, &position.closePrice);
  position.PositionTime = now;
  position.StopLoss = order.stopLoss;
  position.TakeProfit = order.takeProfit;
  position.comment = order.comment;
  position.orderId = order.id;
  book_.positions[position.PositionId] = position;

  VRM2_DATA_DEAL d;
  d.posid = position.PositionId;
  d.orderId = order.id;
  d.direction = order.direction;
  d.Reason = reason;
  d.Symbol = symbol.Name;
  d.volume = order.volume;
  d.price = price;
  d.openPrice = price;
  d.openTime = now;
  d.ASrc = book_.UsdRate(symbol, order.direction);
  d.Comment = order.comment;
  *deal = BookDealOf(account, d);
  return position;
}

// Closes all or part of a position, for a close order or, with closeOrder null, for a stop that
// was hit. The position must exist, as at() throws otherwise. Messages go to the account's online
// session rather than to a given one, so closes of released requests reach it too.
void TradeServer::ClosePosition(DemoAccount& account, DWORD positionId, double volume, double price, BYTE reason,
                                const Cause& cause, const VRM2_DATA_ORDER* closeOrder) {
  _st_Data2_Pos& position = book_.positions.at(positionId);
  const VRM2_DATA_SYMBOL* symbol = book_.FindSymbolByName(position.symbol);
  // The tolerance turns a rounding remainder into a whole close, so no position of practically
  // zero volume stays behind.
  const bool whole = volume >= position.volume - 1e-9;
  const double share = whole ? 1.0 : volume / position.volume;
  const double profit = book_.Profit(position, volume, price);
  // A partial close takes its share of swap and commission. Closing 0.25 of 1.00 with a swap of
  // -10.00 books -2.50 and leaves -7.50. The last close takes whatever is left, so the rounded
  // parts add up to the total.
  const double swap = whole ? position.swap : BrokerBook::RoundMoney(position.swap * share);
  const double commission = whole ? position.commission : BrokerBook::RoundMoney(position.commission * share);
  // Changed before BookDealOf runs, because the deal records the balance after the close.
  account.spec.balance = BrokerBook::RoundMoney(account.spec.balance + profit + swap + commission);

  VRM2_DATA_DEAL d;
  d.posid = positionId;
  d.orderId = closeOrder ? closeOrder->id : position.orderId;
  d.direction = position.direction;
  d.Reason = reason;
  d.Symbol = position.symbol;
  d.volume = volume;
  d.price = price;
  d.openPrice = position.openPrice;
  d.openTime = position.openTime;
  d.ASrc = symbol ? book_.UsdRate(*symbol, position.direction) : 1.0;
  d.Profit = profit;
  d.Swap = swap;
  d.Commission = commission;
  d.Comment = position.comment;
  const VRM2_DATA_DEAL deal = BookDealOf(account, d);

  const std::int64_t now = book_.Now();
  // A copy, because a whole close erases the entry and leaves `position` dangling while the update
  // is still to be sent.
  _st_Data2_Pos update = position;
  update.closePrice = price;
  update.closeTime = now;
  update.PositionTime = now;
  if (whole) {
    update.UpdateAction = kPositionClosed;
    book_.positions.erase(positionId);
  } else {
    position.volume = BrokerBook::Normalize(position.volume - volume, 8);
    // The rounded amount just booked is subtracted, rather than the remaining share computed
    // afresh, so no cent is lost or counted twice.
    position.swap = BrokerBook::RoundMoney(position.swap - swap);
    position.commission = BrokerBook::RoundMoney(position.commission - commission);
    position.closePrice = price;
    position.PositionTime = now;
    update = position;
    update.UpdateAction = kPositionPartlyClosed;
    update.closeTime = now;
  }
  const DWORD login = account.spec.login;
  // The deal before the close order (the terminal looks the close request up by the deal, and the
  // order answer then unregisters it), the order before the position (whose close result needs
  // the stored close order).
  ToAccount(login, CMD_DEAL_ADD, cause, deal);
  if (closeOrder) ToAccount(login, CMD_ORDER_ADD, cause, *closeOrder);
  ToAccount(login, CMD_POSITION_UPDATE, cause, update);
  SendAccount(login, cause);
}

// --- the broker's own work

void TradeServer::Tick() {
  // The order matters. Prices advance first, so all that follows sees the same moment. Settlement
  // comes before the fills, so an expired day order cannot be filled in the new day. Stops come
  // last, so a position opened by a fill in this tick is checked at once.
  const std::int64_t now = book_.Now();
  book_.Prices().AdvanceTo(now);
  // Settles each missed day in turn: from day 100 with now in day 103, days 101, 102 and 103 are
  // settled. A clock that goes back settles nothing.
  for (std::int64_t key = TradingDayKey(now); dayKey_ < key;) Settle(++dayKey_);
  FillPendingOrders();
  CheckStopsHit();
}

void TradeServer::FillPendingOrders() {
  std::vector<DWORD> ids;
  // The ids are collected first because the loop erases orders, which would invalidate an iterator
  // over the map.
  for (const auto& [id, order] : book_.orders) ids.push_back(id);
  for (DWORD orderId : ids) {
    const auto it = book_.orders.find(orderId);
    if (it == book_.orders.end()) continue;
    const VRM2_DATA_ORDER order = it->second;
    const VRM2_DATA_SYMBOL* symbol = book_.FindSymbolByName(order.symbol);
    DemoAccount* account = book_.FindAccount(order.accountId);
    BrokerQuote quote;
    // An order whose symbol is closed, on holiday or not open to new trades keeps resting and is
    // tried again at the next tick.
    if (!symbol || !account || CheckMarket(*symbol, false, &quote) != kOk) continue;
    const bool buy = order.direction == 1;
    const double price = buy ? quote.ask : quote.bid;
    const double eps = BrokerBook::Point(*symbol) / 2;
    // A limit order waits for a price at least as good, a stop order for the market to run through
    // its price. With a point of 0.01, a buy limit at 1990.00 is reached once the ask is 1990.005
    // or lower. The fill uses the market price, which may differ from the order's.
    const bool reached = order.type == 2 ? (buy ? price <= order.price + eps : price >= order.price - eps)
                                         : (buy ? price >= order.price - eps : price <= order.price + eps);
    if (!reached) continue;
    book_.orders.erase(it);
    VRM2_DATA_ORDER filled = order;
    filled.time = book_.Now();
    filled.requestId = 0;
    const DWORD login = account->spec.login;
    // An order that cannot be paid for when reached is rejected and gone; it does not wait for
    // margin to come free.
    if (book_.Margin(*symbol, order.volume) > book_.Figures(*account).freeMargin + 1e-9) {
      filled.status = kRejected;
      filled.cancelTime = filled.time;
      filled.comment = u"保证金不足";
      ToAccount(login, CMD_ORDER_UPDATE, Own(), filled);
      continue;
    }
    VRM2_DATA_DEAL deal;
    const _st_Data2_Pos position = OpenPosition(*account, *symbol, order, price, kReasonPendingFill, &deal);
    filled.status = kFilled;
    filled.posid = position.PositionId;
    filled.comment = CString(u"成交 #") + DecimalText(position.PositionId);
    // The order goes first, already carrying the position id, then the deal, the position and the
    // account: the same sequence as for a market order.
    ToAccount(login, CMD_ORDER_UPDATE, Own(), filled);
    ToAccount(login, CMD_DEAL_ADD, Own(), deal);
    ToAccount(login, CMD_POSITION_ADD, Own(), position);
    SendAccount(login, Own());
  }
}

void TradeServer::CheckStopsHit() {
  std::vector<DWORD> ids;
  // Collected beforehand, as ClosePosition erases positions from the map being walked.
  for (const auto& [id, position] : book_.positions) ids.push_back(id);
  for (DWORD positionId : ids) {
    const auto it = book_.positions.find(positionId);
    if (it == book_.positions.end()) continue;
    _st_Data2_Pos& position = it->second;
    const VRM2_DATA_SYMBOL* symbol = book_.FindSymbolByName(position.symbol);
    DemoAccount* account = book_.FindAccount(position.Login);
    BrokerQuote quote;
    if (!symbol || !account || CheckMarket(*symbol, true, &quote) != kOk) continue;
    const bool buy = position.direction == 1;
    const double price = buy ? quote.bid : quote.ask;
    // Refreshes the stored close price at every tick, whether or not a stop is hit. It is not
    // sent.
    position.closePrice = price;
    const double eps = BrokerBook::Point(*symbol) / 2;
    BYTE reason = 0;
    // The stop-loss is tested first and wins if both levels are reached. Either way the close is
    // at the market price, so a jump past the level closes at the price found there, not at the
    // level.
    if (position.StopLoss != 0 && (buy ? price <= position.StopLoss + eps : price >= position.StopLoss - eps)) {
      reason = kReasonStopLoss;
    } else if (position.TakeProfit != 0 &&
               (buy ? price >= position.TakeProfit - eps : price <= position.TakeProfit + eps)) {
      reason = kReasonTakeProfit;
    }
    if (reason) ClosePosition(*account, positionId, position.volume, price, reason, Own(), nullptr);
  }
}

void TradeServer::Settle(std::int64_t dayKey) {
  const std::int64_t boundary = TradingDayStart(dayKey);
  const int endingDay = WeekdayOfDay(dayKey - 1);  // the trading day that ends here
  const bool weekendClosed = book_.Setup().weekendClosed;
  // Sent before any of the day's changes, so the terminal knows the settlement that the cancels
  // and swaps after it belong to. The flag is 1 when the ending day is a Friday.
  Broadcast(CMD_SERVER_NOTIFY_SETTLEMENT, SettlementNotice{++settlementId_, BYTE(endingDay == 5 ? 1 : 0), boundary});

  // Day orders end with their trading day.
  std::vector<DWORD> expired;
  for (const auto& [id, order] : book_.orders)
    if (order.validity == 2) expired.push_back(id);
  for (DWORD orderId : expired) {
    VRM2_DATA_ORDER order = book_.orders.at(orderId);
    book_.orders.erase(orderId);
    order.status = kExpired;
    order.cancelTime = boundary;
    order.requestId = 0;
    // Request id and sequence are 0, since no request of the terminal caused the cancel.
    ToAccount(order.accountId, CMD_ORDER_CANCEL, Own(), OrderCancel{order.accountId, order.id, 0, 0, order});
  }

  // The day's swap: interest on the position's value, booked to the position; the account's equity
  // follows. With the real week no swap accrues for Saturday and Sunday, and Wednesday books three days.
  int days = 1;
  if (weekendClosed) {
    if (endingDay == 0 || endingDay == 6) days = 0;
    else if (endingDay == kThreeDayWeekday) days = 3;
  }
  std::vector<DWORD> changed;
  for (auto& [id, position] : book_.positions) {
    const VRM2_DATA_SYMBOL* symbol = book_.FindSymbolByName(position.symbol);
    if (!symbol || days == 0) continue;
    double price = position.closePrice;
    book_.ClosePrice(position, &price);
    const double rate = position.direction == 1 ? symbol->buyRate : symbol->saleRate;
    const double value = position.volume * double(symbol->Contract) * price;
    // Rate is a yearly percentage on a 360-day year. One lot with a contract of 100 at a price of
    // 2000 is worth 200000; at a rate of -3.6 that is -20 a day, or -60 when three days are
    // booked, with a USD rate of 1. A negative rate charges the customer, a positive one pays.
    const double swap = BrokerBook::RoundMoney(value * rate / 100.0 / 360.0 * days * book_.UsdRate(*symbol, position.direction));
    // A swap that rounds to zero leaves no booking and sends no message.
    if (swap == 0) continue;
    position.swap = BrokerBook::RoundMoney(position.swap + swap);
    book_.RecordSwap({boundary, position.Login, id, position.symbol, position.direction, swap, symbol->interestType});
    position.closePrice = price;
    position.UpdateAction = kPositionChanged;
    ToAccount(position.Login, CMD_POSITION_UPDATE, Own(), position);
    // Each account is noted once, so it gets one account update after all its positions have been
    // dealt with.
    if (std::find(changed.begin(), changed.end(), position.Login) == changed.end()) changed.push_back(position.Login);
  }
  std::sort(changed.begin(), changed.end());
  for (DWORD login : changed) SendAccount(login, Own());

  // A new trading day: today's deals start empty.
  book_.deals.clear();
}

// --- admin interface

void TradeServer::IgnoreLogins(std::int64_t seconds) { ignoreLoginsUntil_ = seconds > 0 ? book_.Now() + seconds : 0; }

// Forgotten at once, without waiting for the disconnect report, so frames still arriving from the
// connection are ignored by OnFrame. False means the account was not online.
bool TradeServer::DropAccount(DWORD login) {
  const auto it = online_.find(login);
  if (it == online_.end()) return false;
  const SessionId id = it->second;
  out_.Drop(id);
  Forget(id);
  return true;
}

void TradeServer::DropOnNextRequest(DWORD login, DropPoint point) {
  // Armed per account, not per session, so it survives a reconnect until a trading request uses it
  // up. A new point replaces the earlier one.
  if (point == DropPoint::kNone) dropNext_.erase(login);
  else dropNext_[login] = point;
}

// Carries out the held requests in the order they came, although their connections are gone. Each
// passes straight to Execute, so an armed drop does not catch it. The count includes requests
// whose account no longer exists.
std::size_t TradeServer::ReleaseHeld() {
  std::vector<HeldRequest> held;
  held.swap(held_);
  for (const HeldRequest& h : held) {
    DemoAccount* account = book_.FindAccount(h.login);
    if (!account) continue;
    // The ids present beforehand are noted, so that comparing afterwards shows what the request
    // created.
    std::set<DWORD> positions, orders;
    for (const _st_Data2_Pos& p : book_.PositionsOf(h.login)) positions.insert(p.PositionId);
    for (const VRM2_DATA_ORDER& o : book_.OrdersOf(h.login)) orders.insert(o.id);
    std::set<DWORD> deals;
    for (const VRM2_DATA_DEAL& d : book_.DealsOf(h.login)) deals.insert(d.id);
    // Answers to the old session are suppressed or, for changes to existing records, redirected to
    // the live one. Without a live session the request still runs, unheard.
    silenced_ = h.session;
    releasing_ = true;
    const auto live = online_.find(h.login);
    releaseTo_ = live == online_.end() ? 0 : live->second;
    // The original arrival time makes a request held beyond the time limit expire; that refusal
    // goes to nobody.
    receivedAt_ = h.receivedAt;
    Execute(h.session, *account, h.frame);
    releasing_ = false;
    releaseTo_ = 0;
    silenced_ = 0;
    // What it opened reaches the account's live session as the answers would have, deal first (a
    // close already reaches it: the broker tells the account of every close; a change, a cancel
    // and stops were relayed as they were sent).
    for (const _st_Data2_Pos& p : book_.PositionsOf(h.login)) {
      if (positions.count(p.PositionId)) continue;
      for (const VRM2_DATA_DEAL& d : book_.DealsOf(h.login))
        if (!deals.count(d.id) && d.posid == p.PositionId) ToAccount(h.login, CMD_DEAL_ADD, Own(), d);
      ToAccount(h.login, CMD_POSITION_ADD, Own(), p);
    }
    // New pending orders are announced here because their CMD_ORDER_ADD answer is not among the
    // relayed commands.
    for (const VRM2_DATA_ORDER& o : book_.OrdersOf(h.login))
      if (!orders.count(o.id)) ToAccount(h.login, CMD_ORDER_ADD, Own(), o);
  }
  return held.size();
}

// Disabling does not end the session: it is told of the new state and can still read its lists,
// but further trading requests and new logins are refused.
bool TradeServer::SetAccountEnabled(DWORD login, bool enabled) {
  DemoAccount* account = book_.FindAccount(login);
  if (!account) return false;
  account->spec.enabled = enabled;
  ToAccount(login, CMD_ACCOUNT_GET, Own(), book_.AccountInfo(*account));
  return true;
}

// Notice, drop, forget: in another order the notice would have no connection left to travel on.
bool TradeServer::ForceLogout(DWORD login, DWORD reason) {
  const auto it = online_.find(login);
  if (it == online_.end()) return false;
  const SessionId id = it->second;
  Send(id, CMD_USER_FORCE_LOGOUT, Own(), wire::ForceLogout{book_.FindAccount(login)->userId, reason});
  out_.Drop(id);
  Forget(id);
  return true;
}

// An id of 0 asks for the next free one. Returns 0, with nothing stored or sent, if the id or the
// name is already taken.
DWORD TradeServer::AddSymbol(VRM2_DATA_SYMBOL symbol) {
  if (!symbol.id) symbol.id = book_.NextSymbolId();
  if (book_.symbols.count(symbol.id) || book_.FindSymbolByName(symbol.Name)) return 0;
  book_.symbols[symbol.id] = symbol;
  Broadcast(CMD_SYMBOL_ADD, symbol);
  return symbol.id;
}

bool TradeServer::UpdateSymbol(const VRM2_DATA_SYMBOL& symbol) {
  const auto it = book_.symbols.find(symbol.id);
  if (it == book_.symbols.end()) return false;
  it->second = symbol;
  Broadcast(CMD_SYMBOL_UPDATE, symbol);
  return true;
}

// The symbol's trade times go with it, each with its own notice. Their ids are collected first,
// since erasing inside the loop over the map would invalidate its iterator.
bool TradeServer::DeleteSymbol(DWORD id) {
  if (!book_.symbols.erase(id)) return false;
  Broadcast(CMD_SYMBOL_DELETE, IdNotice{id});
  std::vector<DWORD> times;
  for (const auto& [timeId, t] : book_.tradeTimes)
    if (t.SymbolID == id) times.push_back(timeId);
  for (DWORD timeId : times) {
    book_.tradeTimes.erase(timeId);
    Broadcast(CMD_TRADETIME_DELETE, IdNotice{timeId});
  }
  return true;
}

// The book holds one group, the one its accounts belong to. A group pushed as added is announced
// but not stored; an update must carry the held group's id.
bool TradeServer::PushGroup(const VRM2_GROUP_INFO& group, bool added) {
  if (added) {
    Broadcast(CMD_GROUP_ADD, group);
    return true;
  }
  if (group.id != book_.group.id) return false;
  book_.group = group;
  Broadcast(CMD_GROUP_UPDATE, group);
  return true;
}

// Replaces the id the caller gave, so a new holiday cannot overwrite an existing one.
DWORD TradeServer::AddHoliday(VRM2_HOLIDAY_INFO holiday) {
  holiday.ID = book_.NextHolidayId();
  book_.holidays[holiday.ID] = holiday;
  Broadcast(CMD_HOLIDAY_ADD, holiday);
  return holiday.ID;
}

bool TradeServer::UpdateHoliday(const VRM2_HOLIDAY_INFO& holiday) {
  const auto it = book_.holidays.find(holiday.ID);
  if (it == book_.holidays.end()) return false;
  it->second = holiday;
  Broadcast(CMD_HOLIDAY_UPDATE, holiday);
  return true;
}

// Returns 0 for an unknown symbol, so no trading hours are stored that belong to nothing.
DWORD TradeServer::AddTradeTime(VRM2_TRADETIME_INFO tradeTime) {
  if (!book_.FindSymbol(tradeTime.SymbolID)) return 0;
  tradeTime.ID = book_.NextTradeTimeId();
  book_.tradeTimes[tradeTime.ID] = tradeTime;
  Broadcast(CMD_TRADETIME_ADD, tradeTime);
  return tradeTime.ID;
}

// The symbol is checked again because an update may move the entry to another one.
bool TradeServer::UpdateTradeTime(const VRM2_TRADETIME_INFO& tradeTime) {
  const auto it = book_.tradeTimes.find(tradeTime.ID);
  if (it == book_.tradeTimes.end() || !book_.FindSymbol(tradeTime.SymbolID)) return false;
  it->second = tradeTime;
  Broadcast(CMD_TRADETIME_UPDATE, tradeTime);
  return true;
}

bool TradeServer::DeleteTradeTime(DWORD id) {
  if (!book_.tradeTimes.erase(id)) return false;
  Broadcast(CMD_TRADETIME_DELETE, IdNotice{id});
  return true;
}

// The id is assigned here, whatever the caller set; 0 means the symbol is unknown and nothing was
// stored.
DWORD TradeServer::AddMarginLevel(VRM2_SYMBOL_MARGIN_LEVEL level) {
  if (!book_.FindSymbol(level.symbolid)) return 0;
  level.uID = book_.NextMarginLevelId();
  book_.marginLevels[level.uID] = level;
  Broadcast(CMD_SYMBOL_MARGIN_LEVEL_ADD, level);
  return level.uID;
}

bool TradeServer::UpdateMarginLevel(const VRM2_SYMBOL_MARGIN_LEVEL& level) {
  const auto it = book_.marginLevels.find(level.uID);
  if (it == book_.marginLevels.end() || !book_.FindSymbol(level.symbolid)) return false;
  it->second = level;
  Broadcast(CMD_SYMBOL_MARGIN_LEVEL_UPDATE, MarginLevelUpdate{level.uID, level});
  return true;
}

bool TradeServer::DeleteMarginLevel(DWORD id) {
  if (!book_.marginLevels.erase(id)) return false;
  Broadcast(CMD_SYMBOL_MARGIN_LEVEL_DELETE, IdNotice{id});
  return true;
}

// Exchanges all margin levels of one symbol. The new ones get fresh ids and are tied to symbolId
// whatever they carried, and an empty list leaves the symbol without levels.
bool TradeServer::ReplaceMarginLevels(DWORD symbolId, std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels) {
  if (!book_.FindSymbol(symbolId)) return false;
  for (auto it = book_.marginLevels.begin(); it != book_.marginLevels.end();) {
    if (it->second.symbolid == symbolId) it = book_.marginLevels.erase(it);
    else ++it;
  }
  for (VRM2_SYMBOL_MARGIN_LEVEL& level : levels) {
    level.uID = book_.NextMarginLevelId();
    level.symbolid = symbolId;
    book_.marginLevels[level.uID] = level;
  }
  // One batch message replaces separate delete and add notices. If the levels exceed a page,
  // finished is 0 and the terminal can request the rest from the given offset through the same
  // command.
  const ListPage<VRM2_SYMBOL_MARGIN_LEVEL> page = PageOf(book_.MarginLevelsOf(symbolId), 0, book_.Setup().pageSize);
  Broadcast(CMD_SYMBOL_MARGIN_LEVEL_BATCH, MarginLevelBatchPage{symbolId, page.finished, page.offset, page.total, page.list});
  return true;
}

}  // namespace demo
