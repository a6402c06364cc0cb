/*
 * Holds one session per market connection, answers its requests and pushes new quotes to those who
 * follow them. OnFrame decodes and answers a request at the walk's present; Tick moves the walk
 * forward and then sends each logged-in session the time and the codes with a newer tick.
 * Subscriptions and watch lists together decide what a session follows, and that merged list is
 * rebuilt only after a change. A session to be ended is first marked by Close and removed later by
 * DropClosed, because callers still hold references into the session map.
 */
#include "demoserver/MarketServer.h"

#include <algorithm>
#include <utility>

#include "demoserver/MarketFeed.h"
#include "demoserver/MarketHistory.h"
#include "platform/wire/MarketCodec.h"
#include "platform/wire/MarketCommands.h"
#include "platform/win/LogSink.h"

using namespace wire;

namespace demo {

namespace {

constexpr std::size_t kMaxWatchLists = 1024;  // per connection; the oldest go first

// The known codes of `codes`, each once, in their first order: at most the catalogue's size.
std::vector<int> KnownCodes(const std::vector<int>& codes) {
  std::vector<int> known;
  std::set<int> seen;
  for (int code : codes) {
    // Once as many codes are found as the catalogue has products, the rest can only be repeats or
    // unknown, so a very long list ends early.
    if (known.size() == CatalogueProducts().size()) break;
    // Unknown codes are turned away before they reach the set. With 99 unknown, the list 5, 99, 5,
    // 3 gives 5, 3.
    if (FindProductByCode(code) && seen.insert(code).second) known.push_back(code);
  }
  return known;
}

std::vector<const CatalogueProduct*> ProductsOf(const std::vector<MarketQuoteRecord>& rows) {
  std::vector<const CatalogueProduct*> products;
  for (const MarketQuoteRecord& row : rows) {
    if (const CatalogueProduct* p = FindProductByCode(row.codeId)) products.push_back(p);
  }
  return products;
}

}  // namespace

MarketServer::MarketServer(RandomWalk& walk, IBrokerOutput& out) : walk_(walk), out_(out) {}

// Assigning a new Session clears anything left under the same id.
void MarketServer::OnConnect(SessionId id) { sessions_[id] = Session(); }

// The connection is already gone, so unlike DropClosed this does not ask the output to drop it.
void MarketServer::OnDisconnect(SessionId id) {
  sessions_.erase(id);
  log_.Forget(id);
}

// Returns false when the payload cannot be encoded or is too large for a frame; the session is
// then already marked as closing, and the caller should send nothing more to it.
template <class T>
bool MarketServer::Send(SessionId id, WORD command, WORD flags, DWORD sequence, const T& payload) {
  std::vector<std::uint8_t> bytes;
  if (!Encode(payload, &bytes) || bytes.size() > kMaxFramePayload) {
    // The client would wait for it for ever: it learns of the failure by the connection's end.
    log_.Write(id, 1, u"Market server: frame 0x%X for session %u cannot be sent; connection closed", command, id);
    Close(id);
    return false;
  }
  out_.Send(id, command, flags, sequence, bytes);
  return true;
}

// Only marks the session and queues its id. Erasing it here would break the reference held by
// Answer and the loop in Tick. The check of `library` makes a second call harmless, so an id is
// queued once.
void MarketServer::Close(SessionId id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end() || it->second.library < 0) return;
  // Ends the pushes, and takes the session's codes out of IsFollowed, at once.
  it->second.loggedIn = false;
  it->second.library = -1;  // closing: nothing more is sent
  closing_.push_back(id);
}

void MarketServer::OnFrame(SessionId id, const Frame& frame) {
  const auto it = sessions_.find(id);
  // In silent mode requests are swallowed without an answer while the connection stays open.
  if (it == sessions_.end() || it->second.library < 0 || silent_) return;
  if (!Answer(id, it->second, frame)) {
    log_.Write(id, 1, u"Market server: request 0x%X of session %u does not decode; connection closed", frame.command,
               id);
    Close(id);
  }
  // Must come last: it may erase the session that `it` points to.
  DropClosed();
}

void MarketServer::DropClosed() {
  // The queue is emptied before the loop, which then runs over its own copy, so an id queued
  // meanwhile waits for the next call and does not disturb this one.
  for (SessionId id : std::exchange(closing_, {})) {
    // The session goes before the connection, so a disconnect reported for this id afterwards
    // finds nothing left to remove.
    sessions_.erase(id);
    log_.Forget(id);
    out_.Drop(id);
  }
}

// False means only that the payload did not decode, and makes OnFrame close the connection. A
// failed send or an unknown command returns true.
bool MarketServer::Answer(SessionId id, Session& session, const Frame& frame) {
  // Taken once, so that the parts of one answer, such as a page and its finance figures, describe
  // the same moment.
  const std::int64_t now = walk_.Now();
  const DWORD seq = frame.sequence;
  switch (frame.command) {
    case CMD_MKT_REQ_LOGIN: {
      MarketLoginRequest request;
      if (!Decode(frame.payload, &request)) return false;
      // Any server kind other than 2 is treated as 1. Login reads this value to choose what to
      // send.
      session.library = request.serverKind == 2 ? 2 : 1;
      Login(id, session, frame);
      return true;
    }
    case CMD_MKT_REQ_PAGE: {
      MarketPageRequest request;
      if (!Decode(frame.payload, &request)) return false;
      const MarketPageMessage page = CategoryPage(walk_, request, now);
      Reply(id, CMD_MKT_PAGE, seq, page);
      const FinanceMessageData finance = FinanceOf(walk_, ProductsOf(page.rows), now);
      // Follows the page under the same sequence number, and only when the page has a reference
      // quote with finance figures.
      if (!finance.entries.empty()) Reply(id, CMD_MKT_FINANCE, seq, finance);
      return true;
    }
    case CMD_MKT_REQ_ZIXUAN: {
      ZiXuanMessage request;
      if (!Decode(frame.payload, &request)) return false;
      // A code listed twice is answered and followed once: the answer stays within the catalogue.
      std::vector<int> asked;
      for (const ZiXuanEntry& entry : request.entries) asked.push_back(entry.codeId);
      const std::vector<int> known = KnownCodes(asked);
      // The entries are filtered as they were sent, the first one of each code being kept, so the
      // page follows the client's order.
      ZiXuanMessage unique{request.requestId, {}};
      for (const ZiXuanEntry& entry : request.entries) {
        if (std::find(known.begin(), known.end(), entry.codeId) == known.end()) continue;
        if (std::none_of(unique.entries.begin(), unique.entries.end(),
                         [&](const ZiXuanEntry& e) { return e.codeId == entry.codeId; }))
          unique.entries.push_back(entry);
      }
      const MarketPageMessage page = WatchListPage(walk_, unique, now);
      // Send has already marked the session as closing. Returning false would also report a
      // decoding failure that did not happen.
      if (!Reply(id, CMD_MKT_PAGE, seq, page)) return true;
      const FinanceMessageData finance = FinanceOf(walk_, ProductsOf(page.rows), now);
      if (!finance.entries.empty() && !Reply(id, CMD_MKT_FINANCE, seq, finance)) return true;
      std::vector<int> codes;
      // Taken from the rows, not from the request: a code that had no quote to show is not
      // followed either.
      for (const MarketQuoteRecord& row : page.rows) codes.push_back(row.codeId);
      if (!codes.empty()) {
        // A request id used again replaces its earlier list. A request that yields no rows leaves
        // the earlier list in place.
        session.watched[request.requestId] = std::move(codes);
        // One list is added at a time, so removing one is enough to hold the limit.
        if (session.watched.size() > kMaxWatchLists) session.watched.erase(session.watched.begin());
        session.followedStale = true;
      }
      return true;
    }
    case CMD_MKT_REQ_UPTREND: {
      UptrendRequest request;
      if (!Decode(frame.payload, &request)) return false;
      // There is at least one packet even when nothing is found, so the client is not left
      // waiting.
      for (const UptrendMessage& day : UptrendAnswer(walk_, request, now)) Reply(id, CMD_MKT_UPTREND, seq, day);
      return true;
    }
    case CMD_MKT_REQ_KLINE: {
      KLineRequest request;
      if (!Decode(frame.payload, &request)) return false;
      Reply(id, CMD_MKT_KLINE, seq, KLineAnswer(walk_, request, now));
      return true;
    }
    case CMD_MKT_REQ_TICK: {
      TickRequest request;
      if (!Decode(frame.payload, &request)) return false;
      Reply(id, CMD_MKT_TICK, seq, TickAnswer(walk_, request, now));
      return true;
    }
    case CMD_MKT_REQ_CANCEL: {
      CancelRecord request;
      if (!Decode(frame.payload, &request)) return false;
      // Drops only the watch list of that request; subscribed codes stay followed. An id that is
      // not known changes nothing.
      if (session.watched.erase(request.requestId)) session.followedStale = true;
      return true;
    }
    case CMD_MKT_REQ_CLEAR: {
      // The libraries' own caches; the server keeps nothing per code to drop.
      ClearDataRequest request;
      return Decode(frame.payload, &request);
    }
    case CMD_MKT_REQ_KEEPALIVE:
      out_.Send(id, CMD_MKT_KEEPALIVE, wire::kFrameAnswer, seq, {});
      return true;
    case CMD_MKT_REQ_SUBSCRIBE: {
      SubscribeMessage request;
      if (!Decode(frame.payload, &request)) return false;
      // The new list replaces the old one, so an empty list ends the subscription. Codes on watch
      // lists are not affected.
      session.subscribed = KnownCodes(request.codes);
      session.followedStale = true;
      return true;
    }
    default:
      log_.Write(id, 2, u"Market server: request 0x%X of session %u ignored", frame.command, id);
      return true;
  }
}

// The login state goes first, then the time, then the dictionary for library 1 only. Logging in
// again on the same connection repeats all of it.
void MarketServer::Login(SessionId id, Session& session, const Frame& frame) {
  session.loggedIn = true;
  log_.Write(id, 1, u"Market server: %s logged in on session %u", session.library == 2 ? u"candlefetch" : u"quotefetch",
              id);
  Reply(id, CMD_MKT_LOGIN_STATE, frame.sequence, MarketLoginResult{0, 0});
  SendTime(id, session);
  if (session.library == 2) return;
  const std::vector<SharedFrame>& dictionary = DictionaryPushes();
  // An empty list is the sign that encoding failed, since a good one has several frames.
  if (dictionary.empty()) {
    log_.Write(id, 1, u"Market server: the dictionary cannot be sent to session %u; connection closed", id);
    Close(id);
    return;
  }
  out_.SendFrames(id, dictionary);
}

namespace {

// Makes a push frame, with sequence 0, that many sessions can share. On failure the list stays as
// it was.
template <class T>
bool AddFrame(std::vector<SharedFrame>& frames, WORD command, const T& payload) {
  std::vector<std::uint8_t> bytes;
  if (!Encode(payload, &bytes)) return false;
  SharedFrame frame = MakeSharedFrame(command, kFramePush, 0, bytes);
  if (!frame) return false;
  frames.push_back(std::move(frame));
  return true;
}

}  // namespace

// Every call encodes the whole dictionary again. Sessions that are already logged in keep the
// digits they were sent; the next login gets the new ones.
void MarketServer::SetDictionaryDigits(const std::string& name, int digits) {
  dictionaryDigits_[name] = digits;
  ownDictionary_ = EncodeDictionaryPushes(dictionaryDigits_);
}

const std::vector<SharedFrame>& MarketServer::DictionaryPushes() {
  // One name with given digits is enough to switch every login from the shared frames to this
  // server's own.
  if (!dictionaryDigits_.empty()) return ownDictionary_;
  // The catalogue never changes: its frames are encoded once and shared by every login, so a burst
  // of logins costs a hand-over each, not an encoding of the whole dictionary each.
  static const std::vector<SharedFrame> frames = EncodeDictionaryPushes({});
  return frames;
}

std::vector<SharedFrame> MarketServer::EncodeDictionaryPushes(const std::map<std::string, int>& digits) {
  // There are two records per product, and both match by name, so a given number of digits reaches
  // both.
  std::vector<DictRecord> records = DictionaryRecords();
  for (DictRecord& r : records) {
    std::string name;  // the catalogue's names are ASCII
    for (char16_t c : r.code) {
      // The code field is filled up with zeros, so the first one ends the name.
      if (c == 0) break;
      name += char(c);
    }
    const auto given = digits.find(name);
    if (given != digits.end()) r.priceDigits = given->second;
  }
  {
    std::vector<SharedFrame> f;
    // The chain fixes the order of the frames, with the dictionary first, and stops at the first
    // one that fails.
    bool ok = AddFrame(f, CMD_MKT_DICT, DictMessageData{std::move(records)}) &&
              AddFrame(f, CMD_MKT_PAST_DICT, DictMessageData{}) && AddFrame(f, CMD_MKT_SPREAD, SpreadInfo()) &&
              AddFrame(f, CMD_MKT_BOURSE, BourseInfo());
    for (const CatalogueProduct& p : CatalogueProducts()) ok = ok && AddFrame(f, CMD_MKT_CODE_RECORD, MakeCodeRecord(p));
    ok = ok && AddFrame(f, CMD_MKT_SNAPSHOT_NUM, ValueRecord{0}) &&  // no snapshot quotes are sent
         AddFrame(f, CMD_MKT_PACKAGE_NUM, ValueRecord{1}) &&       // the dictionary came in one package
         AddFrame(f, CMD_MKT_MARKET_STATE, MarketStateRecord{BYTE(CatalogueProducts().front().TypeKey() >> 16), 1}) &&
         AddFrame(f, CMD_MKT_DATA_SRC_STATE, ValueRecord{1});
    // All or nothing: a partial list is never returned, so no client starts with half a
    // dictionary.
    return ok ? f : std::vector<SharedFrame>{};
  }
}

void MarketServer::SendTime(SessionId id, Session& session) {
  // The time is the walk's, the same clock that stamps the quotes. Noting it here restarts the
  // interval that Tick measures.
  session.timeSent = walk_.Now();
  Push(id, CMD_MKT_SERVER_TIME, ValueRecord{int(session.timeSent)});
}

// Merges the subscription and the watch lists through a set, so a code in several of them is
// pushed once per round. The merge is skipped while nothing has changed, so whoever alters either
// source must set followedStale.
const std::vector<int>& MarketServer::Followed(Session& session) const {
  if (!session.followedStale) return session.followed;
  std::set<int> codes(session.subscribed.begin(), session.subscribed.end());
  for (const auto& [request, list] : session.watched) codes.insert(list.begin(), list.end());
  session.followed.assign(codes.begin(), codes.end());
  session.followedStale = false;
  // A code followed again later is pushed at once.
  std::erase_if(session.pushed, [&](const auto& entry) { return codes.count(entry.first) == 0; });
  return session.followed;
}

// Reads the source lists directly, because the merged list of a session may be out of date until
// its next push.
bool MarketServer::IsFollowed(int code) const {
  for (const auto& [id, session] : sessions_) {
    if (!session.loggedIn) continue;
    if (std::find(session.subscribed.begin(), session.subscribed.end(), code) != session.subscribed.end()) return true;
    for (const auto& [request, list] : session.watched) {
      if (std::find(list.begin(), list.end(), code) != list.end()) return true;
    }
  }
  return false;
}

// `pushes` has one place per product and is shared by all sessions of the round: the first session
// that needs a code fills its place, the others reuse the frames. A product's index must therefore
// be below the catalogue's size.
void MarketServer::PushQuotes(SessionId id, Session& session, std::vector<CodePushes>& pushes) {
  const std::int64_t now = walk_.Now();
  // The round's frames of this session leave together: one hand-over to the network, not one per
  // frame, so thousands of followers do not hold up the other clients' logins.
  std::vector<SharedFrame> round;
  for (int code : Followed(session)) {
    const CatalogueProduct* p = FindProductByCode(code);
    if (!p) continue;
    CodePushes& c = pushes[std::size_t(p->Index())];
    // `looked` tells a product not yet asked about from one that has no tick, so the walk is asked
    // once per round in either case.
    if (!c.looked) {
      c.looked = true;
      c.has = walk_.LastTick(*p, now, &c.tick);
    }
    if (!c.has) continue;
    const auto pushed = session.pushed.find(code);
    // Only a later tick is sent: after a push stamped 1000, a tick stamped 1000 is skipped and one
    // stamped 1001 goes out. A code not pushed before goes out at once.
    if (pushed != session.pushed.end() && c.tick.time <= pushed->second) continue;
    if (c.frames.empty()) {
      MarketQuoteRecord quote;
      if (!MakeQuote(walk_, *p, now, &quote)) continue;
      AddFrame(c.frames, CMD_MKT_NOTIFY_MARKET, quote);
      if (IsReferenceQuote(*p)) {
        AddFrame(c.frames, CMD_MKT_NOMINAL_PRICE, NominalPrice(*p, quote));
        AddFrame(c.frames, CMD_MKT_FAIR_PRICE, FairPrice(*p, quote));
        AddFrame(c.frames, CMD_MKT_JIESUAN_PRICE, SettlementPrice(*p, quote));
      }
      if (HasBuySellLevels(*p)) AddFrame(c.frames, CMD_MKT_BUYSELL, BuySellLevels(*p, c.tick));
    }
    round.insert(round.end(), c.frames.begin(), c.frames.end());
    // Noted per session, since sessions that began to follow at different times, or fell behind,
    // are at different ticks.
    session.pushed[code] = c.tick.time;
  }
  if (!round.empty()) out_.SendFrames(id, round);
}

void MarketServer::Tick(std::int64_t now) {
  // The clock moves on even in silent mode, so the walk is up to date when answers resume.
  walk_.AdvanceTo(now);
  if (silent_) return;
  // Each code's quote is built once for all the sessions that follow it.
  std::vector<CodePushes> pushes(CatalogueProducts().size());
  // Sends inside this loop may close a session; that only queues it, so the iteration stays valid
  // until DropClosed runs after the loop.
  for (auto& [id, session] : sessions_) {
    if (!session.loggedIn) continue;
    // A connection that does not keep up gets nothing more for now; what it follows is pushed
    // once, at its newest, when it has caught up.
    if (out_.Backlog(id) > kMaxBacklog) continue;
    // Measured for each session from its own last time message, the first of which was sent at
    // login.
    if (walk_.Now() - session.timeSent >= kTimeEvery) SendTime(id, session);
    PushQuotes(id, session, pushes);
  }
  DropClosed();
}

}  // namespace demo
