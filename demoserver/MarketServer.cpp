#include "demoserver/MarketServer.h"

#include "demoserver/MarketFeed.h"
#include "demoserver/MarketHistory.h"
#include "platform/wire/MarketCodec.h"
#include "platform/wire/MarketCommands.h"
#include "platform/win/LogSink.h"

using namespace wire;

namespace demo {

namespace {

constexpr std::size_t kMaxWatchLists = 1024;  // per connection; the oldest go first

std::vector<const CatalogueProduct*> ProductsOf(const std::vector<MarketQuoteRecord>& rows) {
  std::vector<const CatalogueProduct*> products;
  for (const MarketQuoteRecord& row : rows) {
    if (const CatalogueProduct* p = FindProductByCode(row.codeId)) products.push_back(p);
  }
  return products;
}

}  // namespace

MarketServer::MarketServer(RandomWalk& walk, IBrokerOutput& out) : walk_(walk), out_(out) {}

void MarketServer::OnConnect(SessionId id) { sessions_[id] = Session(); }

void MarketServer::OnDisconnect(SessionId id) { sessions_.erase(id); }

template <class T>
void MarketServer::Send(SessionId id, WORD command, WORD flags, DWORD sequence, const T& payload) {
  std::vector<std::uint8_t> bytes;
  if (!Encode(payload, &bytes)) {
    vlog::Write(1, u"Market server: frame 0x%X for session %u cannot be encoded", command, id);
    return;
  }
  out_.Send(id, command, flags, sequence, bytes);
}

void MarketServer::OnFrame(SessionId id, const Frame& frame) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  if (Answer(id, it->second, frame)) return;
  vlog::Write(1, u"Market server: request 0x%X of session %u does not decode; connection closed", frame.command, id);
  sessions_.erase(it);
  out_.Drop(id);
}

bool MarketServer::Answer(SessionId id, Session& session, const Frame& frame) {
  const std::int64_t now = walk_.Now();
  const DWORD seq = frame.sequence;
  switch (frame.command) {
    case CMD_MKT_REQ_LOGIN: {
      MarketLoginRequest request;
      if (!Decode(frame.payload, &request)) return false;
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
      if (!finance.entries.empty()) Reply(id, CMD_MKT_FINANCE, seq, finance);
      return true;
    }
    case CMD_MKT_REQ_ZIXUAN: {
      ZiXuanMessage request;
      if (!Decode(frame.payload, &request)) return false;
      const MarketPageMessage page = WatchListPage(walk_, request, now);
      Reply(id, CMD_MKT_PAGE, seq, page);
      const FinanceMessageData finance = FinanceOf(walk_, ProductsOf(page.rows), now);
      if (!finance.entries.empty()) Reply(id, CMD_MKT_FINANCE, seq, finance);
      std::vector<int> codes;
      for (const MarketQuoteRecord& row : page.rows) codes.push_back(row.codeId);
      if (!codes.empty()) {
        session.watched[request.requestId] = std::move(codes);
        if (session.watched.size() > kMaxWatchLists) session.watched.erase(session.watched.begin());
      }
      return true;
    }
    case CMD_MKT_REQ_UPTREND: {
      UptrendRequest request;
      if (!Decode(frame.payload, &request)) return false;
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
      session.watched.erase(request.requestId);
      return true;
    }
    case CMD_MKT_REQ_CLEAR: {
      // The libraries' own caches; the server keeps nothing per code to drop.
      ClearDataRequest request;
      return Decode(frame.payload, &request);
    }
    case CMD_MKT_REQ_SUBSCRIBE: {
      SubscribeMessage request;
      if (!Decode(frame.payload, &request)) return false;
      session.subscribed = std::move(request.codes);
      return true;
    }
    default:
      vlog::Write(2, u"Market server: request 0x%X of session %u ignored", frame.command, id);
      return true;
  }
}

void MarketServer::Login(SessionId id, Session& session, const Frame& frame) {
  session.loggedIn = true;
  vlog::Write(1, u"Market server: %s logged in on session %u", session.library == 2 ? u"candlefetch" : u"quotefetch",
              id);
  Reply(id, CMD_MKT_LOGIN_STATE, frame.sequence, MarketLoginResult{0, 0});
  SendTime(id, session);
  if (session.library == 2) return;
  Push(id, CMD_MKT_DICT, DictMessageData{DictionaryRecords()});
  Push(id, CMD_MKT_PAST_DICT, DictMessageData{});
  Push(id, CMD_MKT_SPREAD, SpreadInfo());
  Push(id, CMD_MKT_BOURSE, BourseInfo());
  for (const CatalogueProduct& p : CatalogueProducts()) Push(id, CMD_MKT_CODE_RECORD, MakeCodeRecord(p));
  Push(id, CMD_MKT_SNAPSHOT_NUM, ValueRecord{0});  // no snapshot quotes are sent
  Push(id, CMD_MKT_PACKAGE_NUM, ValueRecord{1});   // the dictionary came in one package
  Push(id, CMD_MKT_MARKET_STATE, MarketStateRecord{BYTE(CatalogueProducts().front().TypeKey() >> 16), 1});
  Push(id, CMD_MKT_DATA_SRC_STATE, ValueRecord{1});
}

void MarketServer::SendTime(SessionId id, Session& session) {
  session.timeSent = walk_.Now();
  Push(id, CMD_MKT_SERVER_TIME, ValueRecord{int(session.timeSent)});
}

std::set<int> MarketServer::Followed(const Session& session) const {
  std::set<int> codes(session.subscribed.begin(), session.subscribed.end());
  for (const auto& [request, list] : session.watched) codes.insert(list.begin(), list.end());
  return codes;
}

void MarketServer::PushQuotes(SessionId id, Session& session) {
  const std::set<int> codes = Followed(session);
  // A code followed again later is pushed at once.
  std::erase_if(session.pushed, [&](const auto& entry) { return codes.count(entry.first) == 0; });
  const std::int64_t now = walk_.Now();
  for (int code : codes) {
    const CatalogueProduct* p = FindProductByCode(code);
    WalkTick tick;
    if (!p || !walk_.LastTick(*p, now, &tick)) continue;
    const auto pushed = session.pushed.find(code);
    if (pushed != session.pushed.end() && tick.time <= pushed->second) continue;
    MarketQuoteRecord quote;
    if (!MakeQuote(walk_, *p, now, &quote)) continue;
    Push(id, CMD_MKT_NOTIFY_MARKET, quote);
    if (IsReferenceQuote(*p)) {
      Push(id, CMD_MKT_NOMINAL_PRICE, NominalPrice(*p, quote));
      Push(id, CMD_MKT_FAIR_PRICE, FairPrice(*p, quote));
      Push(id, CMD_MKT_JIESUAN_PRICE, SettlementPrice(*p, quote));
    }
    if (HasBuySellLevels(*p)) Push(id, CMD_MKT_BUYSELL, BuySellLevels(*p, tick));
    session.pushed[code] = tick.time;
  }
}

void MarketServer::Tick(std::int64_t now) {
  walk_.AdvanceTo(now);
  for (auto& [id, session] : sessions_) {
    if (!session.loggedIn) continue;
    // A connection that does not keep up gets nothing more for now; what it follows is pushed
    // once, at its newest, when it has caught up.
    if (out_.Backlog(id) > kMaxBacklog) continue;
    if (walk_.Now() - session.timeSent >= kTimeEvery) SendTime(id, session);
    PushQuotes(id, session);
  }
}

}  // namespace demo
