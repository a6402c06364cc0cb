/*
 * Works out what became of trade requests whose answer did not arrive before the session ended.
 * Requests are noted in sent_ as they leave; TakeLost moves the unanswered ones into lost_ with a
 * snapshot of the deals and position lots of that moment. TakeTellable later runs Judge, which
 * compares the snapshot with the current lists, and hands back what can be told, which MessageOf
 * turns into text. Save and Load carry lost_ across runs, one account at a time. A request must
 * have been noted before TakeLost can find it, and the lists must be filled before judging means
 * anything.
 */
#include "trading/UnansweredRequests.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Config.h"
#include "core/Log.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"

namespace unanswered {

// Caps sent_ and lost_ separately, and also the number of requests Load accepts from a file. Save
// cannot exceed it, because it writes a subset of lost_.
constexpr std::size_t kUnansweredKept = 64;
// Deal reasons of the broker's records: a market fill, a pending fill, a client's close, whole or in part.
constexpr BYTE kUnansweredMarketFill = 1;
constexpr BYTE kUnansweredPendingFill = 2;
constexpr BYTE kUnansweredClose = 8;
constexpr BYTE kUnansweredPartialClose = 0x80;
// How far the broker's clock and the terminal's reckoning of it may lie apart, seconds.
constexpr __int64 kUnansweredClockSlack = 60;

CString UnansweredText(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

// Lots are doubles that may have passed through JSON or arithmetic, so exact equality is not
// relied on. 0.10 and 0.11 differ by 0.01, far above the tolerance, and stay distinct.
bool SameLots(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The deals of `store` that were not held when the request was lost.
std::vector<VRM2_DATA_DEAL> NewDeals(const CTradeData& store, const std::set<DWORD>& before) {
  // Compares by deal id alone, so the result holds whatever appeared after the snapshot, including
  // deals of other requests. Callers narrow it down further.
  std::vector<VRM2_DATA_DEAL> out;
  for (const VRM2_DATA_DEAL& d : store.CopyDealList())
    if (!before.count(d.id)) out.push_back(d);
  return out;
}

// New deals of the order's symbol, side and lots, with `reason`, not older than the send.
std::vector<VRM2_DATA_DEAL> Fills(const std::vector<VRM2_DATA_DEAL>& deals, const SentTradeRequest& sent, BYTE reason) {
  std::vector<VRM2_DATA_DEAL> out;
  for (const VRM2_DATA_DEAL& d : deals) {
    // Deals carry no request id here, so reason, symbol and side must all agree before lots and
    // time are looked at.
    if (d.Reason != reason || d.Symbol != sent.order.symbol || d.direction != sent.order.direction) continue;
    if (!SameLots(d.volume, sent.order.volume)) continue;
    // Drops a deal clearly older than the send. With sentAt 1000, a deal at 940 stays (940 + 60 is
    // not below 1000) and one at 939 goes. A time of 0 on either side means unknown and skips the
    // test, leaving the deal in.
    if (sent.sentAt != 0 && d.time != 0 && d.time + kUnansweredClockSlack < sent.sentAt) continue;
    out.push_back(d);
  }
  return out;
}

// The state codes used throughout: 1 executed, 2 not executed, 3 not sent, 0 unknown. The number
// goes into the account's file as "state", so renumbering would change the meaning of files
// already written. The ticket is a position or order id depending on the request's kind, and is 0
// unless the request was executed.
LostRequestOutcome Executed(DWORD request, DWORD ticket) { return {request, 1, ticket}; }
LostRequestOutcome NotExecuted(DWORD request) { return {request, 2, 0}; }
LostRequestOutcome Unknown(DWORD request) { return {request, 0, 0}; }
LostRequestOutcome NotSent(DWORD request) { return {request, 3, 0}; }

// Bounds of the account's file: a file beyond them is no file this program wrote.
constexpr std::size_t kUnansweredFileBytes = 4 * 1024 * 1024;
// Applied on its own to each of the two lists stored with a request, the deal ids and the position
// lots.
constexpr Json::ArrayIndex kUnansweredDealsKept = 100000;

// The broker's time from which it can no longer carry the request out: its expiry after the
// stamp, with the margin of the clocks; 0 for a request that carried no stamp.
__int64 DecidedAt(const SentTradeRequest& sent) {
  // For a stamp of 1000 the result is 1000 + 60 + 5 = 1065: at 1064 the request may still execute,
  // at 1065 it no longer can. The 0 returned without a stamp is a marker, so callers test for it
  // before comparing times.
  if (sent.stamp == 0) return 0;
  return sent.stamp + CUnansweredRequests::kBrokerExpirySeconds + CUnansweredRequests::kClockMarginSeconds;
}

// Whether the broker may still carry the request out at its time `now`.
bool MayStillExecute(const SentTradeRequest& sent, __int64 now) { return DecidedAt(sent) != 0 && now < DecidedAt(sent); }

// Whether a request is found executed only by its deal: such a deal of an earlier day is not in the
// day's deal list, so its absence there says nothing.
bool JudgedByDeal(int kind) {
  return kind == requestkind::kMarket || kind == requestkind::kOneClick || kind == requestkind::kClose;
}

// A price with the digits of its symbol.
CString PriceText(const CTradeData& store, const CString& symbol, double price) {
  // The digits become part of a printf format in the next step, so they are held to 0 to 10. With
  // 2 digits the inner call yields "%.2f", which then formats the price.
  const int digits = std::clamp(store.GetDigits(WideToGbk(symbol.Str())), 0, 10);
  return FormatString(FormatString(u"%%.%df", digits).GetString(), price);
}

// The product as the lists name it (in the language or code the user chose).
CString ProductText(const CString& symbol) {
  return CTradeData::GetInstance()->GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), WideToGbk(symbol.Str()));
}

// --- the file

Json::Value OrderJson(const VRM2_DATA_ORDER& o) {
  // Keys and number types must stay in step with ReadOrder, which rejects the record if one is
  // missing or of another type. The order's own requestId is not written: judging uses the one
  // kept on the request itself.
  Json::Value v(Json::objectValue);
  v["id"] = Json::UInt(o.id);
  v["refId"] = Json::UInt(o.refId);
  v["posid"] = Json::UInt(o.posid);
  v["symbol"] = o.symbol.ToUtf8();
  v["direction"] = Json::UInt(o.direction);
  v["type"] = Json::UInt(o.type);
  v["volume"] = o.volume;
  v["price"] = o.price;
  v["time"] = Json::Int64(o.time);
  return v;
}

// Reads what OrderJson wrote; false for anything else.
bool ReadUInt(const Json::Value& v, const char* key, DWORD* out, DWORD max = 0xFFFFFFFFu) {
  // `v` must already be known to be an object, since jsoncpp does not allow a lookup by key on
  // other value types such as numbers or arrays. A missing key gives a null value, which fails the
  // type test below, so absent and mistyped fields are refused alike.
  const Json::Value& m = v[key];
  if (!m.isUInt() || m.asUInt() > max) return false;
  *out = m.asUInt();
  return true;
}
bool ReadDouble(const Json::Value& v, const char* key, double* out) {
  const Json::Value& m = v[key];
  // A whole number written without a decimal point parses as an integer, so both forms are
  // accepted for lots and prices.
  if (!m.isDouble() && !m.isIntegral()) return false;
  *out = m.asDouble();
  return std::isfinite(*out);
}
bool ReadInt64(const Json::Value& v, const char* key, __int64* out) {
  const Json::Value& m = v[key];
  if (!m.isInt64()) return false;
  *out = m.asInt64();
  return true;
}
bool ReadOrder(const Json::Value& v, VRM2_DATA_ORDER* o) {
  // The object test comes first because the key lookups after it depend on it. The limit of 64
  // counts UTF-8 bytes, not characters.
  if (!v.isObject() || !v["symbol"].isString() || v["symbol"].asString().size() > 64) return false;
  DWORD direction = 0, type = 0;
  // Fields are filled one after another, so on failure `o` may be partly written and must be
  // discarded. Direction and type are read into wider variables with a maximum of 255, so the
  // later narrowing to BYTE cannot cut a value.
  if (!ReadUInt(v, "id", &o->id) || !ReadUInt(v, "refId", &o->refId) || !ReadUInt(v, "posid", &o->posid) ||
      !ReadUInt(v, "direction", &direction, 255) || !ReadUInt(v, "type", &type, 255) || !ReadDouble(v, "volume", &o->volume) ||
      !ReadDouble(v, "price", &o->price) || !ReadInt64(v, "time", &o->time))
    return false;
  o->symbol = CString::FromUtf8(v["symbol"].asString());
  o->direction = BYTE(direction);
  o->type = BYTE(type);
  return true;
}

}  // namespace unanswered


CUnansweredRequests& CUnansweredRequests::Instance() {
  // Created on the first call and kept until the program ends, so every caller shares the same two
  // lists.
  static CUnansweredRequests requests;
  return requests;
}

void CUnansweredRequests::NoteSent(const SentTradeRequest& request) {
  // An answer does not remove the entry; TakeLost is told which ids are unanswered and picks those
  // out. The 65th entry pushes out the oldest, which TakeLost then passes over as if it had not
  // left.
  sent_.push_back(request);
  if (sent_.size() > unanswered::kUnansweredKept) sent_.erase(sent_.begin());
}

// The cap counts the requests of all accounts together, so a new loss under one account can push
// out the oldest one of another.
void CUnansweredRequests::Keep(Lost lost) {
  lost_.push_back(std::move(lost));
  if (lost_.size() > unanswered::kUnansweredKept) lost_.erase(lost_.begin());
}

void CUnansweredRequests::NoteNotSent(DWORD account, const SentTradeRequest& request) {
  if (account == 0) return;
  Lost lost;
  lost.request.sent = request;
  lost.request.account = account;
  // State 3 is final: TakeTellable does not judge such a request against the lists, which is why
  // no snapshot of deals or lots is taken here.
  lost.request.outcome = unanswered::NotSent(request.requestId);
  Keep(std::move(lost));
  WriteLog(3, u"【未发送】requestid=%u,kind=%d,account=%u", unsigned(request.requestId), request.kind, unsigned(account));
}

bool CUnansweredRequests::TakeLost(DWORD account, const std::map<DWORD, int>& unanswered, const CTradeData& store) {
  // One snapshot is taken before the loop and copied into each lost request, so all requests of
  // the session are later compared with the same starting point.
  std::set<DWORD> deals;
  for (const VRM2_DATA_DEAL& d : store.CopyDealList()) deals.insert(d.id);
  std::map<DWORD, _st_Data2_Pos> positions;
  store.CopyPositions(&positions);
  std::map<DWORD, double> lots;
  // Only the lots are kept of each position, as that is what Judge needs to see whether a close
  // changed anything.
  for (const auto& [id, p] : positions) lots[id] = p.volume;
  bool taken = false;
  for (const auto& [id, kind] : unanswered) {
    const auto sent = std::find_if(sent_.begin(), sent_.end(), [id = id](const SentTradeRequest& s) { return s.requestId == id; });
    if (sent == sent_.end()) continue;  // never left: nothing to look for
    Lost lost;
    lost.request.sent = *sent;
    // The kind under which the request is registered replaces the one noted at the send. It
    // selects the branch Judge and Describe take.
    lost.request.sent.kind = kind;
    lost.request.account = account;
    lost.request.outcome = unanswered::Unknown(id);
    lost.dealsBefore = deals;
    lost.lotsBefore = lots;
    // The entry was copied above, because erasing invalidates the iterator. Removing it also keeps
    // a second call from taking the same request again.
    sent_.erase(sent);
    Keep(std::move(lost));
    taken = true;
    WriteLog(3, u"【结果未知】requestid=%u,kind=%d,account=%u", unsigned(id), kind, unsigned(account));
  }
  return taken;
}

std::vector<LostTradeRequest> CUnansweredRequests::TakeTellable(DWORD account, const CTradeData& store, __int64 now,
                                                                __int64 listsAt, bool* listsWanted) {
  if (listsWanted) *listsWanted = false;
  std::vector<LostTradeRequest> out;
  // Start of the trading day the deal list covers. When it is 0 the earlier-day check below is
  // skipped.
  const __int64 dayStart = store.GetDealListTime();
  // No increment in the loop header: each path either steps on with ++it or takes the iterator
  // that erase returns. A new path must do one of the two, or the loop repeats or skips an entry.
  for (auto it = lost_.begin(); it != lost_.end();) {
    if (it->request.account != account) {
      ++it;
      continue;
    }
    // Works on a copy, so a request that stays held keeps its original outcome and is judged
    // afresh on the next call. Of the held entry only toldNotKnown is changed.
    LostTradeRequest r = it->request;
    r.followUp = it->toldNotKnown;
    if (r.outcome.state != 3) {
      r.outcome = Judge(r.sent, it->dealsBefore, it->lotsBefore, store);
      // A fill of an earlier trading day is not in the day's deals: its absence is no answer.
      if (r.outcome.state == 2 && unanswered::JudgedByDeal(r.sent.kind) && dayStart != 0 && r.sent.sentAt < dayStart)
        r.outcome.state = 0;
      // An executed result is final at once. Anything else is provisional while the broker's time
      // has not run out, even "not executed", since the request could still be carried out.
      r.pending = r.outcome.state != 1 && unanswered::MayStillExecute(r.sent, now);
      // Past its time, yet the lists were asked for before it ran out: they may miss what the
      // broker did at the last moment. Judged again from lists asked for now.
      const __int64 decided = unanswered::DecidedAt(r.sent);
      // With a stamp of 1000 the limit is 1065. At time 1070, lists asked for at 1050 are too old:
      // the request stays held and fresh lists are wanted. Lists asked for at 1065 or later settle
      // it.
      if (r.outcome.state != 1 && !r.pending && decided != 0 && listsAt < decided) {
        if (listsWanted) *listsWanted = true;
        ++it;
        continue;
      }
    }
    if (r.pending) {
      // Whatever Judge found is replaced by "unknown", and the last field marks it as pending so
      // that OutcomeLine picks the wording for that case.
      r.outcome = {r.sent.requestId, 0, 0, true};
      r.decidedAt = unanswered::DecidedAt(r.sent);
      // Told as pending a single time. The flag is also saved, so after a restart the user is not
      // told again, and the final answer is recognised as a follow-up.
      if (!it->toldNotKnown) {
        it->toldNotKnown = true;
        out.push_back(r);
        WriteLog(3, u"【结果待定】requestid=%u,kind=%d,until=%lld", unsigned(r.sent.requestId), r.sent.kind, r.decidedAt);
      }
      ++it;
      continue;
    }
    WriteLog(3, u"【结果查明】requestid=%u,kind=%d,state=%d,ticket=%u", unsigned(r.sent.requestId), r.sent.kind,
             r.outcome.state, unsigned(r.outcome.ticket));
    out.push_back(r);
    // Handing over a settled outcome forgets the request, including one settled as unknown. The
    // caller must pass on what is returned, as a later call will not yield it again.
    it = lost_.erase(it);
  }
  return out;
}

bool CUnansweredRequests::HoldsCancelOf(DWORD account, DWORD orderId) const {
  // Matches on kind, account and order id regardless of state, so a cancel that was not sent also
  // counts until it has been told.
  return std::any_of(lost_.begin(), lost_.end(), [&](const Lost& l) {
    return l.request.account == account && l.request.sent.kind == requestkind::kCancel && l.request.sent.cancelId == orderId;
  });
}

bool CUnansweredRequests::Holds(DWORD account) const {
  return std::any_of(lost_.begin(), lost_.end(), [account](const Lost& l) { return l.request.account == account; });
}

// Empties both lists for every account. Files already saved are not touched.
void CUnansweredRequests::Clear() {
  sent_.clear();
  lost_.clear();
}

bool CUnansweredRequests::Save(DWORD account, const CString& file) const {
  Json::Value requests(Json::arrayValue);
  for (const Lost& l : lost_) {
    if (l.request.account != account) continue;
    const SentTradeRequest& s = l.request.sent;
    Json::Value v(Json::objectValue);
    v["account"] = Json::UInt(account);
    v["request"] = Json::UInt(s.requestId);
    v["kind"] = s.kind;
    v["sentAt"] = Json::Int64(s.sentAt);
    v["stamp"] = Json::Int64(s.stamp);
    // This is the stored state, not the latest judgement: 0 for a request lost after it left, 3
    // for one that did not leave. Load brings it back and TakeTellable judges again where needed.
    v["state"] = l.request.outcome.state;
    v["toldNotKnown"] = l.toldNotKnown;
    v["order"] = unanswered::OrderJson(s.order);
    v["position"] = Json::UInt(s.position.PositionId);
    v["stopLoss"] = s.position.StopLoss;
    v["takeProfit"] = s.position.TakeProfit;
    v["cancel"] = Json::UInt(s.cancelId);
    Json::Value deals(Json::arrayValue);
    for (DWORD id : l.dealsBefore) deals.append(Json::UInt(id));
    v["dealsBefore"] = deals;
    // Stored as pairs such as [1234, 0.5], which keeps the position id a number; as a JSON object
    // key it would become text.
    Json::Value lots(Json::arrayValue);
    for (const auto& [id, volume] : l.lotsBefore) {
      Json::Value pair(Json::arrayValue);
      pair.append(Json::UInt(id));
      pair.append(volume);
      lots.append(pair);
    }
    v["lotsBefore"] = lots;
    requests.append(v);
  }
  // With nothing left to keep, an old file must go, or the next Load would bring back requests
  // already told. A file that does not exist counts as success.
  if (requests.empty()) {
    if (FileExists(file) && !DeleteFileW(file)) {
      WriteLog(1, u"[unanswered] %s could not be removed", file);
      return false;
    }
    return true;
  }
  Json::Value root(Json::objectValue);
  root["requests"] = requests;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  if (!AtomicWriteFile(file, Json::writeString(writer, root))) {
    WriteLog(1, u"[unanswered] %s could not be written", file);
    return false;
  }
  return true;
}

bool CUnansweredRequests::Load(DWORD account, const CString& file) {
  // No file simply means nothing was left over, so this is success and not a read error.
  if (!FileExists(file)) return true;
  std::string bytes;
  Json::Value root;
  std::string errors;
  bool read = ReadWholeFile(file, bytes) && bytes.size() <= unanswered::kUnansweredFileBytes;
  if (read) {
    Json::CharReaderBuilder builder;
    // Limits how deeply the parser may nest. The format itself goes five containers deep: root,
    // requests, one request, its lotsBefore, and a pair.
    builder["stackLimit"] = 16;
    std::unique_ptr<Json::CharReader> parser(builder.newCharReader());
    read = parser->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors) && root.isObject() &&
           root["requests"].isArray() && root["requests"].size() <= unanswered::kUnansweredKept;
  }
  // Entries are gathered here and merged only after the whole file has been read, so one bad entry
  // leaves lost_ exactly as it was.
  std::vector<Lost> found;
  for (Json::ArrayIndex i = 0; read && i < root["requests"].size(); ++i) {
    const Json::Value& v = root["requests"][i];
    Lost l;
    SentTradeRequest& s = l.request.sent;
    DWORD kind = 0, state = 0, position = 0;
    // The chain stops at the first failure, and the object test has to stay in front because the
    // field readers look up keys. Numbers are range-checked here too: state must be 0 to 3 and
    // kind at most 255.
    read = v.isObject() && unanswered::ReadUInt(v, "account", &l.request.account) && unanswered::ReadUInt(v, "request", &s.requestId) &&
           unanswered::ReadUInt(v, "kind", &kind, 255) && unanswered::ReadInt64(v, "sentAt", &s.sentAt) &&
           unanswered::ReadUInt(v, "state", &state, 3) && v["toldNotKnown"].isBool() &&
           unanswered::ReadOrder(v["order"], &s.order) && unanswered::ReadUInt(v, "position", &position) &&
           unanswered::ReadDouble(v, "stopLoss", &s.position.StopLoss) &&
           unanswered::ReadDouble(v, "takeProfit", &s.position.TakeProfit) && unanswered::ReadUInt(v, "cancel", &s.cancelId) &&
           v["dealsBefore"].isArray() && v["dealsBefore"].size() <= unanswered::kUnansweredDealsKept &&
           v["lotsBefore"].isArray() && v["lotsBefore"].size() <= unanswered::kUnansweredDealsKept;
    for (Json::ArrayIndex d = 0; read && d < v["dealsBefore"].size(); ++d) {
      read = v["dealsBefore"][d].isUInt();
      if (read) l.dealsBefore.insert(v["dealsBefore"][d].asUInt());
    }
    for (Json::ArrayIndex p = 0; read && p < v["lotsBefore"].size(); ++p) {
      const Json::Value& pair = v["lotsBefore"][p];
      // The tests run from the outside in: the elements are touched only once the value is known
      // to be an array of exactly two.
      read = pair.isArray() && pair.size() == 2 && pair[0].isUInt() && pair[1].isNumeric() && std::isfinite(pair[1].asDouble());
      if (read) l.lotsBefore[pair[0].asUInt()] = pair[1].asDouble();
    }
    if (!read) break;
    // A file of an earlier version kept no stamp: only market requests carried one, in the order.
    if (v.isMember("stamp")) read = unanswered::ReadInt64(v, "stamp", &s.stamp);
    else s.stamp = s.order.time;
    if (!read) break;
    s.kind = int(kind);
    s.position.PositionId = position;
    l.request.outcome = {s.requestId, int(state), 0};
    l.toldNotKnown = v["toldNotKnown"].asBool();
    // Entries of another account are still checked in full, but not taken over.
    if (l.request.account == account) found.push_back(std::move(l));
  }
  if (!read) {
    // Never read again as it stands, and never lost: set aside for whoever looks.
    WriteLog(1, u"[unanswered] %s cannot be read (%s); set aside as .bad", file, CString::FromUtf8(errors));
    // MoveFileW fails when the target exists, so an earlier .bad file is removed first; just the
    // latest unreadable file is kept.
    DeleteFileW(file + u".bad");
    MoveFileW(file, file + u".bad");
    return false;
  }
  for (Lost& l : found) {
    // A request counts as the same one when account, request id and send time all agree. This lets
    // Load run while some are already held without doubling them.
    const bool held = std::any_of(lost_.begin(), lost_.end(), [&](const Lost& h) {
      return h.request.account == l.request.account && h.request.sent.requestId == l.request.sent.requestId &&
             h.request.sent.sentAt == l.request.sent.sentAt;
    });
    // Unlike Keep, this does not push anything out: requests already in memory have precedence,
    // and those from the file are added while there is room.
    if (!held && lost_.size() < unanswered::kUnansweredKept) lost_.push_back(std::move(l));
  }
  return true;
}

// Reads the lists and changes nothing, so it can be repeated whenever they change. It looks at
// neither the clock nor the broker's expiry; TakeTellable decides whether a "not executed" may be
// believed yet.
LostRequestOutcome CUnansweredRequests::Judge(const SentTradeRequest& sent, const std::set<DWORD>& dealsBefore,
                                              const std::map<DWORD, double>& lotsBefore, const CTradeData& store) {
  const DWORD request = sent.requestId;
  const std::vector<VRM2_DATA_DEAL> deals = unanswered::NewDeals(store, dealsBefore);
  std::map<DWORD, _st_Data2_Pos> positions;
  store.CopyPositions(&positions);
  const std::map<DWORD, VRM2_DATA_ORDER> orders = store.CopyOrders();
  switch (sent.kind) {
    case requestkind::kMarket:
    case requestkind::kOneClick: {
      // Nothing carries the request's id back: its fill is the one new market deal of its symbol,
      // side and lots; two such deals leave it open.
      const std::vector<VRM2_DATA_DEAL> fills = unanswered::Fills(deals, sent, unanswered::kUnansweredMarketFill);
      // The ticket is the position the deal opened. Example: after a lost 0.10 lot order, one
      // matching new deal means executed, none means not executed, and two mean unknown, since
      // either could belong to another request.
      if (fills.size() == 1) return unanswered::Executed(request, fills[0].posid);
      return fills.empty() ? unanswered::NotExecuted(request) : unanswered::Unknown(request);
    }
    case requestkind::kNewPending: {
      // The broker lists a pending order with the request's id.
      for (const auto& [id, o] : orders)
        if (o.requestId == request) return unanswered::Executed(request, id);
      // Not resting: filled at once, or never placed.
      const bool filled = !unanswered::Fills(deals, sent, unanswered::kUnansweredPendingFill).empty();
      // A matching pending fill may come from a different order of the same symbol, side and lots,
      // so it is not proof and the answer stays unknown.
      return filled ? unanswered::Unknown(request) : unanswered::NotExecuted(request);
    }
    case requestkind::kModifyPending: {
      // The order being changed is named by refId when that is set, otherwise by the record's own
      // id. Describe chooses the same way, so the text and the judgement refer to one order.
      const DWORD id = sent.order.refId ? sent.order.refId : sent.order.id;
      const auto o = orders.find(id);
      if (o == orders.end()) return unanswered::Unknown(request);  // filled or cancelled meanwhile
      // The listed order shows the id of the request that last shaped it. If that is another id,
      // this change has not reached it.
      return o->second.requestId == request ? unanswered::Executed(request, id) : unanswered::NotExecuted(request);
    }
    case requestkind::kClose: {
      const DWORD id = sent.order.posid ? sent.order.posid : sent.order.id;
      for (const VRM2_DATA_DEAL& d : deals)
        if (d.posid == id && (d.Reason == unanswered::kUnansweredClose || d.Reason == unanswered::kUnansweredPartialClose) &&
            unanswered::SameLots(d.volume, sent.order.volume))
          return unanswered::Executed(request, id);
      const auto now = positions.find(id);
      const auto before = lotsBefore.find(id);
      // Without a matching close deal, unchanged lots show the close did not happen. If the
      // position held 0.50 before and holds 0.50 now, the answer is "not executed"; at 0.30, or
      // gone, something else changed it and the answer is unknown.
      if (now != positions.end() && before != lotsBefore.end() && unanswered::SameLots(now->second.volume, before->second))
        return unanswered::NotExecuted(request);
      return unanswered::Unknown(request);
    }
    case requestkind::kStops: {
      const DWORD id = sent.position.PositionId;
      const auto now = positions.find(id);
      // With the position gone there are no levels left to compare, so neither answer can be
      // given.
      if (now == positions.end()) return unanswered::Unknown(request);
      // The broker books a level at the product's digits: the listed level is the one sent when
      // both stand on the same unit of its price.
      const int digits = store.GetDigits(WideToGbk(now->second.symbol.Str()));
      // Stop loss and take profit travel in one request, so both have to match for it to count as
      // executed.
      const bool set = SamePriceUnit(digits, now->second.StopLoss, sent.position.StopLoss) &&
                       SamePriceUnit(digits, now->second.TakeProfit, sent.position.TakeProfit);
      return set ? unanswered::Executed(request, id) : unanswered::NotExecuted(request);
    }
    case requestkind::kCancel: {
      // An order still listed was plainly not cancelled. Once it is gone, the new deals tell a
      // fill from a cancel: a deal with its id means it was filled, no such deal means the cancel
      // worked.
      if (orders.count(sent.cancelId)) return unanswered::NotExecuted(request);
      for (const VRM2_DATA_DEAL& d : deals)
        if (d.orderId == sent.cancelId) return unanswered::NotExecuted(request);  // filled before the cancel
      return unanswered::Executed(request, sent.cancelId);
    }
    default:
      return unanswered::Unknown(request);
  }
}

CString CUnansweredRequests::Describe(const SentTradeRequest& sent) {
  const VRM2_DATA_ORDER& o = sent.order;
  const CString side = unanswered::UnansweredText(o.direction == 1 ? 23410 : 23413);
  switch (sent.kind) {
    case requestkind::kMarket:
    case requestkind::kOneClick:
      return FormatString(unanswered::UnansweredText(65662).GetString(), unanswered::ProductText(o.symbol), side, o.volume);
    case requestkind::kNewPending: {
      // Its price kind: a limit (type 2) or a stop (type 4), at the order's price.
      const CString kind = unanswered::UnansweredText(o.type == 4 ? 8818 : 8821);
      return FormatString(unanswered::UnansweredText(65665).GetString(), kind, unanswered::ProductText(o.symbol), side,
                          o.volume, unanswered::PriceText(*CTradeData::GetInstance(), o.symbol, o.price));
    }
    case requestkind::kModifyPending:
      return FormatString(unanswered::UnansweredText(65668).GetString(), unsigned(o.refId ? o.refId : o.id));
    case requestkind::kClose:
      return DescribeClose(o.posid ? o.posid : o.id, unanswered::ProductText(o.symbol), o.volume);
    case requestkind::kStops:
      return FormatString(unanswered::UnansweredText(65674).GetString(), unsigned(sent.position.PositionId));
    case requestkind::kCancel:
      return FormatString(unanswered::UnansweredText(65677).GetString(), unsigned(sent.cancelId));
    default:
      // A kind without wording of its own is shown by its request number, so the message still
      // names something.
      return FormatString(u"#%u", unsigned(sent.requestId));
  }
}

CString CUnansweredRequests::DescribeClose(DWORD positionId, const CString& product, double lots) {
  return FormatString(unanswered::UnansweredText(65671).GetString(), unsigned(positionId), product, lots);
}

CString CUnansweredRequests::OutcomeLine(const CString& what, const LostRequestOutcome& outcome) {
  switch (outcome.state) {
    case 1: return FormatString(unanswered::UnansweredText(65653).GetString(), what, unsigned(outcome.ticket));
    case 2: return FormatString(unanswered::UnansweredText(65656).GetString(), what);
    case 3: return FormatString(unanswered::UnansweredText(65701).GetString(), what);
    // State 0 has two wordings: one for an outcome that may still become known, one for an outcome
    // that stays unknown.
    default: return FormatString(unanswered::UnansweredText(outcome.pending ? 65704 : 65659).GetString(), what);
  }
}

namespace unanswered {

// The position or order the ticket names as the lists hold it now; empty when the request made or
// acted on neither (a cancel).
CString ListedText(const LostTradeRequest& r, const CTradeData& store) {
  const DWORD ticket = r.outcome.ticket;
  auto price = [&](const CString& symbol, double value) { return PriceText(store, symbol, value); };
  auto side = [](BYTE direction) { return UnansweredText(direction == 1 ? 23410 : 23413); };
  switch (r.sent.kind) {
    case requestkind::kMarket:
    case requestkind::kOneClick:
    case requestkind::kClose:
    case requestkind::kStops: {
      std::map<DWORD, _st_Data2_Pos> positions;
      store.CopyPositions(&positions);
      const auto p = positions.find(ticket);
      // The request was executed, but its position is no longer listed, as after a full close. A
      // fixed text stands in for the details.
      if (p == positions.end()) return UnansweredText(65695);
      return FormatString(UnansweredText(65689).GetString(), ProductText(p->second.symbol), side(p->second.direction),
                          p->second.volume, price(p->second.symbol, p->second.openPrice));
    }
    case requestkind::kNewPending:
    case requestkind::kModifyPending: {
      const std::map<DWORD, VRM2_DATA_ORDER> orders = store.CopyOrders();
      const auto o = orders.find(ticket);
      if (o == orders.end()) return UnansweredText(65695);
      return FormatString(UnansweredText(65692).GetString(), UnansweredText(o->second.type == 4 ? 8818 : 8821),
                          ProductText(o->second.symbol), side(o->second.direction), o->second.volume,
                          price(o->second.symbol, o->second.price));
    }
    // An empty result tells MessageOf to fall back on the plain outcome line.
    default:
      return CString();
  }
}

}  // namespace unanswered

CString CUnansweredRequests::MessageOf(const std::vector<LostTradeRequest>& told, const CTradeData& store, __int64 now) {
  // all_of is true for an empty list, so emptiness is tested first. The follow-up heading is used
  // only if every request had been told as not known before; one new request brings back the
  // general heading.
  const bool followUps = !told.empty() && std::all_of(told.begin(), told.end(), [](const LostTradeRequest& r) { return r.followUp; });
  CString text = unanswered::UnansweredText(followUps ? 65686 : 65650);
  for (const LostTradeRequest& r : told) {
    const CString what = Describe(r.sent);
    text += u"\n";
    if (r.pending) {
      // Seconds until the outcome is decided: with a limit of 1065 and a time of 1050 it is 15. It
      // is held to at least 1, so that a clock which has moved on since the judging does not show
      // zero or a negative count.
      const __int64 left = std::max<__int64>(1, r.decidedAt - now);
      text += FormatString(unanswered::UnansweredText(65683).GetString(), what, int(left));
      continue;
    }
    switch (r.outcome.state) {
      case 1: {
        const CString listed = unanswered::ListedText(r, store);
        // An executed request gets the fuller line with its position or order as listed now; a
        // cancel has nothing to list and keeps the plain line.
        text += listed.IsEmpty()
                    ? OutcomeLine(what, r.outcome)
                    : FormatString(unanswered::UnansweredText(65698).GetString(), what, unsigned(r.outcome.ticket), listed);
        break;
      }
      case 3: text += FormatString(unanswered::UnansweredText(65680).GetString(), what); break;
      default: text += OutcomeLine(what, r.outcome); break;
    }
  }
  return text;
}
