/*
 * Carries requests to one market server and hands the decoded frames that come back to the bound
 * callback. A request is encoded on the caller's thread, then sent, queued or refused according to
 * the connection phase; a queue built up while connecting is flushed when the connection opens.
 * Events arrive on the I/O thread with the epoch of the binding they were made for, and each
 * change of binding raises epoch_, so late events of an earlier binding deliver nothing. The mutex
 * guards phase, queue, callback and connection, and is released before the callback runs, which
 * lets a callback make requests itself.
 */
#include "platform/kdata/KDataClient.h"

#include <future>

#include "platform/wire/MarketCodec.h"
#include "platform/wire/MarketCommands.h"
#include "platform/win/LogSink.h"

using namespace wire;

// Built on the first call, which C++ makes thread-safe for a local static; later calls return the
// same object, and the caller does not own it.
IKDataInterface* GetKDataInterface() {
  static CKDataClient candlefetch(CKDataClient::Role::kKLine);
  return &candlefetch;
}

IKDataInterface* GetKDataInterface_Market() {
  static CKDataClient quotefetch(CKDataClient::Role::kQuote);
  return &quotefetch;
}

CKDataClient::CKDataClient(Role role) : role_(role) {}

CKDataClient::~CKDataClient() {
  // Comes before Stop because InformExit may post a task to the I/O thread and wait for it, which
  // needs that thread still running.
  InformExit();
  io_.Stop();
}

const char16_t* CKDataClient::Name() const { return role_ == Role::kQuote ? u"quotefetch" : u"candlefetch"; }

// --- binding

int CKDataClient::Register(IKDataCallBack* callback, const BYTE* record, DWORD size) {
  if (!callback) {
    vlog::Write(1, u"%s: register without a callback refused", Name());
    return 0;
  }
  MarketServerList servers;
  // Stays null when the record is missing, does not parse or names no server for this role. The
  // binding is made all the same, so the callback can hear of the failure.
  const MarketServer* server = nullptr;
  if (record && ParseMarketServerRecord(record, size, &servers)) {
    server = ChooseMarketServer(servers, role_ == Role::kQuote ? 1 : 2);
    if (!server) vlog::Write(1, u"%s: the market-server record names no usable server", Name());
  } else if (!record) {
    vlog::Write(1, u"%s: register without a market-server record", Name());
  }

  // Holds the previous connection until the lock is released. Closing waits for an event in
  // progress, and that event may itself be waiting for lock_.
  std::shared_ptr<FramedConnection> old;
  {
    std::lock_guard<std::mutex> lock(lock_);
    old = Unbind(u"a new binding");
    // Unbind has already raised the number once: from 4 it goes to 5 there and to 6 here. The
    // closures below carry 6 by value, so an event still holding 4 matches nothing.
    const Epoch epoch = ++epoch_;
    callback_ = callback;
    phase_ = Phase::kConnecting;
    FramedConnection::Events events;
    events.connected = [this, epoch] { OnConnected(epoch); };
    events.connectFailed = [this, epoch](const std::string& why) { OnDown(epoch, "connect failed: " + why); };
    events.frame = [this, epoch](Frame& frame) { OnFrame(epoch, frame); };
    events.closed = [this, epoch](const std::string& why) { OnDown(epoch, "connection lost: " + why); };
    connection_ = FramedConnection::Create(io_, std::move(events));
    io_.Start();
    // Still under the lock, so that an InformExit of another thread cannot come between the
    // binding and its connect. A fresh connection has no event to wait for.
    if (server) {
      vlog::Write(1, u"%s: connecting to %s:%d", Name(), server->address, server->port);
      connection_->Connect(server->address.ToUtf8(), WORD(server->port),
                           std::chrono::milliseconds(connectTimeoutMs_.load()));
    } else {
      // Sends the missing server down the path of a failed connect, so OnDown sets the phase and
      // reports state 4.
      connection_->FailConnect("no usable market server");
    }
  }
  if (old) old->Close();
  return server ? 1 : 0;
}

// Hands the connection out instead of closing it, because the caller holds lock_ and closing may
// wait. The move leaves connection_ null, which InformExit relies on to recognise that nothing is
// bound.
std::shared_ptr<FramedConnection> CKDataClient::Unbind(const char16_t* why) {
  ++epoch_;
  callback_ = nullptr;
  phase_ = Phase::kUnbound;
  DropQueued(why);
  return std::move(connection_);
}

int CKDataClient::InformExit() {
  std::shared_ptr<FramedConnection> old;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // A second call, or one before any Register, ends here with 0 and waits for nothing.
    if (!callback_ && !connection_) return 0;
    old = Unbind(u"exit");
  }
  vlog::Write(1, u"%s: exit", Name());
  if (old) old->Close();  // waits for an event of it in progress, unless called inside one
  // On the I/O thread the drain below would wait for a task that only this same thread can run, so
  // this branch just logs. The raised epoch is what stops further deliveries.
  if (io_.IsCurrentThread()) {
    vlog::Write(1, u"%s: exit inside a callback; nothing is delivered once it returns", Name());
  } else if (io_.IsRunning()) {
    // Whatever runs on the I/O thread now (an event of an earlier binding, say) has ended once a
    // task posted behind it has run; later ones find the binding gone.
    std::promise<void> drained;
    // The task refers to a local variable; the wait on the next line keeps that variable alive
    // until the task has run.
    io_.Post([&drained] { drained.set_value(); });
    drained.get_future().wait();
  }
  return 1;
}

// --- requests

void CKDataClient::DropQueued(const char16_t* why) {
  // Besides keeping the log quiet, this protects the front() call below, which needs a non-empty
  // queue.
  if (queue_.empty()) return;
  vlog::Write(1, u"%s: %d queued requests dropped (%s); the first was 0x%X", Name(), int(queue_.size()), why,
              queue_.front().command);
  queue_.clear();
}

// Reads the phase and acts on it under one lock, so the phase cannot change between the decision
// and the queueing or sending.
int CKDataClient::SendOrQueue(const char16_t* what, Pending request) {
  std::lock_guard<std::mutex> lock(lock_);
  switch (phase_) {
    case Phase::kConnecting:
      // With 4096 requests waiting the next one is refused; those already queued keep their
      // places.
      if (queue_.size() >= kMaxQueuedRequests) {
        vlog::Write(1, u"%s: %s dropped: %d requests already wait for the connection", Name(), what,
                    int(queue_.size()));
        return 0;
      }
      queue_.push_back(std::move(request));
      return 1;
    case Phase::kConnected:
      // Send only posts to the I/O thread; doing it under the lock keeps the order of the callers.
      if (connection_->Send(request.command, 0, request.sequence, request.payload)) return 1;
      // phase_ can still be kConnected here, since a connection that ends by itself changes it
      // only when OnDown runs.
      vlog::Write(1, u"%s: %s dropped: the connection is gone", Name(), what);
      return 0;
    case Phase::kUnbound:
      vlog::Write(1, u"%s: %s dropped: not bound", Name(), what);
      return 0;
    case Phase::kDown:
      vlog::Write(1, u"%s: %s dropped: not connected", Name(), what);
      return 0;
  }
  return 0;
}

// Checks the role first, then encodes before lock_ is taken, so a large record does not hold up
// other threads. Only the encoded bytes travel on.
template <class T>
int CKDataClient::Request(bool mine, const char16_t* what, WORD command, DWORD sequence, const T& payload) {
  if (!mine) {
    vlog::Write(1, u"%s: %s is the other library's request; refused", Name(), what);
    return 0;
  }
  Pending request{command, sequence, {}};
  if (!Encode(payload, &request.payload)) {
    vlog::Write(1, u"%s: %s refused: it cannot be encoded", Name(), what);
    return 0;
  }
  return SendOrQueue(what, std::move(request));
}

namespace {
// Has to run before Request: the callers pass *r and r->requestId as arguments, and these are
// evaluated before Request can check anything. A null record sent to the wrong library is
// therefore logged as missing, not as the other library's request.
template <class T>
bool Present(const T* record, const char16_t* library, const char16_t* what) {
  if (record) return true;
  vlog::Write(1, u"%s: %s without a record refused", library, what);
  return false;
}
}  // namespace

int CKDataClient::RequestMarket(const MarketPageRequest* r) {
  if (!Present(r, Name(), u"page request")) return 0;
  return Request(role_ == Role::kQuote, u"page request", CMD_MKT_REQ_PAGE, DWORD(r->requestId), *r);
}

int CKDataClient::RequestZiXuan(const ZiXuanRequest* r) {
  if (!Present(r, Name(), u"watch-list request")) return 0;
  // A count of 0 may come with null entries; a positive count needs the array before ToMessage
  // gets the record.
  if (r->count > 0 && !r->entries) {
    vlog::Write(1, u"%s: watch-list request of %d codes without its entries refused", Name(), int(r->count));
    return 0;
  }
  return Request(role_ == Role::kQuote, u"watch-list request", CMD_MKT_REQ_ZIXUAN, DWORD(r->requestId), ToMessage(*r));
}

int CKDataClient::RequestUptrend(const UptrendRequest* r) {
  if (!Present(r, Name(), u"uptrend request")) return 0;
  return Request(role_ == Role::kKLine, u"uptrend request", CMD_MKT_REQ_UPTREND, DWORD(r->requestId), *r);
}

int CKDataClient::RequestKLine(const KLineRequest* r) {
  if (!Present(r, Name(), u"K-line request")) return 0;
  return Request(role_ == Role::kKLine, u"K-line request", CMD_MKT_REQ_KLINE, DWORD(r->requestId), *r);
}

int CKDataClient::RequestTick(const TickRequest* r) {
  if (!Present(r, Name(), u"tick request")) return 0;
  return Request(role_ == Role::kKLine, u"tick request", CMD_MKT_REQ_TICK, DWORD(r->requestId), *r);
}

int CKDataClient::CancelRequest(const CancelRecord* r) {
  if (!Present(r, Name(), u"cancel")) return 0;
  return Request(role_ == Role::kQuote, u"cancel", CMD_MKT_REQ_CANCEL, DWORD(r->requestId), *r);
}

int CKDataClient::ClearData(const ClearDataRequest* r) {
  if (!Present(r, Name(), u"clear request")) return 0;
  // Sent with sequence 0, as are subscriptions, logins and keep-alives; the other requests use
  // their requestId as the frame's sequence.
  return Request(role_ == Role::kKLine, u"clear request", CMD_MKT_REQ_CLEAR, 0, *r);
}

int CKDataClient::SubscribeMarket(const SubscribeList* r) {
  if (!Present(r, Name(), u"subscription")) return 0;
  // Bounds and array are checked before ToMessage sees the list: 0 codes with a null array pass,
  // while -1 or one more than kMaxCodes is refused.
  if (r->count < 0 || r->count > SubscribeList::kMaxCodes || (r->count > 0 && !r->codes)) {
    vlog::Write(1, u"%s: subscription of %d codes refused (0-%d with their array)", Name(), r->count,
                SubscribeList::kMaxCodes);
    return 0;
  }
  return Request(role_ == Role::kQuote, u"subscription", CMD_MKT_REQ_SUBSCRIBE, 0, ToMessage(*r));
}

int CKDataClient::KeepAlive() {
  // Only over an open connection: a keep-alive waiting for a connect would say nothing.
  std::lock_guard<std::mutex> lock(lock_);
  // Bypasses SendOrQueue, so outside kConnected it returns 0 with no queueing and no log line.
  if (phase_ != Phase::kConnected || !connection_) return 0;
  return connection_->Send(CMD_MKT_REQ_KEEPALIVE, 0, 0, {}) ? 1 : 0;
}

int CKDataClient::Login(const WCHAR* userName) {
  if (!Present(userName, Name(), u"login")) return 0;
  // Both roles may log in, hence the constant true; the number in the message, 1 or 2, tells the
  // roles apart. A login made while connecting is queued like other requests.
  return Request(true, u"login", CMD_MKT_REQ_LOGIN, 0, MarketLoginRequest{CString(userName), role_ == Role::kQuote ? 1 : 2});
}

// --- events, on the I/O thread

template <class F>
void CKDataClient::Deliver(Epoch epoch, F&& call) {
  // The pointer is copied under the lock and called without it, because a callback may make
  // requests that take lock_. An unbinding can slip in between the copy and the call; InformExit
  // covers that by waiting for the I/O thread to finish.
  IKDataCallBack* callback = nullptr;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (epoch != epoch_) return;
    callback = callback_;
  }
  if (callback) call(callback);
}

// A connected quotefetch reports {1, 1, 0}, a failed candlefetch {4, 2, 1}. The record is a local,
// gone once the callback returns.
void CKDataClient::ReportState(Epoch epoch, int state) {
  const NetStateRecord record = role_ == Role::kQuote ? NetStateRecord{state, 1, 0} : NetStateRecord{state, 2, 1};
  Deliver(epoch, [&](IKDataCallBack* cb) { cb->OnRecvServerState(&record); });
}

void CKDataClient::OnConnected(Epoch epoch) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (epoch != epoch_) return;
    // Phase change and flush share one lock hold. A request from another thread either was queued
    // before and goes out in the loop, or waits for lock_ and is sent after it; splitting the two
    // would let it overtake the queue.
    phase_ = Phase::kConnected;
    // The requests made while connecting go first, in their order, before anything a callback asks.
    for (const Pending& request : queue_) {
      connection_->Send(request.command, 0, request.sequence, request.payload);
    }
    queue_.clear();
  }
  vlog::Write(1, u"%s: connected", Name());
  ReportState(epoch, kNetStateConnected);
}

void CKDataClient::OnDown(Epoch epoch, const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (epoch != epoch_) return;
    // connection_ stays set after a failure; the next Register or InformExit takes it out and
    // closes it. Until then requests are refused.
    phase_ = Phase::kDown;
    DropQueued(u"no connection");
  }
  vlog::Write(1, u"%s: %S", Name(), why.c_str());
  ReportState(epoch, kNetStateFailed);
}

void CKDataClient::OnFrame(Epoch epoch, Frame& frame) {
  // Counted before the epoch check and decoding, so frames that are unknown, undecodable or from
  // an earlier binding count too.
  ++receivedFrames_;
  if (DispatchFrame(epoch, frame)) return;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // While the frame was being decoded another thread may have bound anew, and connection_ would
    // then be the new connection. Without this check a bad frame from the old one would close it.
    if (epoch != epoch_) return;
    connection_->Close();  // on the I/O thread: no event of it follows
  }
  vlog::Write(1, u"%s: frame 0x%X does not decode", Name(), frame.command);
  // Called by hand because the Close above brings no closed event, and outside the block because
  // OnDown takes lock_ itself.
  OnDown(epoch, "connection closed");
}

// The result speaks only of decoding: a frame of an outdated epoch that decodes gives true
// although nobody is called. The message lives in this function, so whatever the callback wants to
// keep it must copy.
template <class Msg, class F>
bool CKDataClient::DecodeAndDeliver(Epoch epoch, const Frame& frame, F&& call) {
  Msg message{};
  if (!Decode(frame.payload, &message)) return false;
  Deliver(epoch, [&](IKDataCallBack* cb) { call(cb, message); });
  return true;
}

// Maps a command to its payload type and callback slot. A false result makes OnFrame close the
// connection, so it is kept for payloads that do not decode.
bool CKDataClient::DispatchFrame(Epoch epoch, const Frame& frame) {
  using CB = IKDataCallBack;
  switch (frame.command) {
    case CMD_MKT_NOTIFY_MARKET:
      return DecodeAndDeliver<MarketQuoteRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvNotifyMarket(&m, 0); });
    case CMD_MKT_PAGE:
      return DecodeAndDeliver<MarketPageMessage>(epoch, frame, [](CB* cb, auto& m) {
        const MarketPage page = ViewOf(m);
        cb->OnRecvMarket(&page, m.notify);
      });
    case CMD_MKT_KLINE:
      return DecodeAndDeliver<KLineMessage>(epoch, frame, [](CB* cb, auto& m) {
        const KLinePacket packet = ViewOf(m);
        cb->OnRecvKLine(&packet);
      });
    case CMD_MKT_PRICE_FEED:
      return DecodeAndDeliver<ValueRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvPriPriceFeed(&m); });
    case CMD_MKT_TICK:
      return DecodeAndDeliver<TickMessage>(epoch, frame, [](CB* cb, auto& m) {
        const TickPacket packet = ViewOf(m);
        cb->OnRecvTick(&packet);
      });
    case CMD_MKT_FINANCE:
      return DecodeAndDeliver<FinanceMessageData>(epoch, frame, [](CB* cb, auto& m) {
        const FinanceMessage message = ViewOf(m);
        cb->OnRecvFinance(&message);
      });
    case CMD_MKT_DICT:
      return DecodeAndDeliver<DictMessageData>(epoch, frame, [](CB* cb, auto& m) {
        const DictMessage dict = ViewOf(m);
        cb->OnRecvDict(&dict);
      });
    case CMD_MKT_UPTREND:
      return DecodeAndDeliver<UptrendMessage>(epoch, frame, [](CB* cb, auto& m) {
        const UptrendPacket packet = ViewOf(m);
        cb->OnRecvUptrend(&packet);
      });
    case CMD_MKT_SERVER_TIME:
      // Passes the bare number, where the other ValueRecord commands pass the record's address.
      return DecodeAndDeliver<ValueRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvServerTime(m.value); });
    case CMD_MKT_BOURSE:
      return DecodeAndDeliver<BourseMessage>(epoch, frame, [](CB* cb, auto& m) {
        const BoursePacket packet = ViewOf(m);
        cb->OnRecvBourseInfo(&packet);
      });
    case CMD_MKT_BUYSELL:
      return DecodeAndDeliver<BuySellRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvBuySell(&m); });
    case CMD_MKT_SNAPSHOT:
      // Same payload type as CMD_MKT_NOTIFY_MARKET; only the command decides which slot gets the
      // quote.
      return DecodeAndDeliver<MarketQuoteRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvSnapShotMarket(&m); });
    case CMD_MKT_LOGIN_STATE: {
      // Decoded here and not through DecodeAndDeliver, because the result is needed again after
      // the delivery.
      MarketLoginResult result;
      if (!Decode(frame.payload, &result)) return false;
      vlog::Write(1, u"%s: login state %d", Name(), result.state);
      const LoginStateRecord state{role_ == Role::kQuote ? 1 : 2, result.state, result.userType};
      Deliver(epoch, [&](CB* cb) { cb->OnRecvLoginState(&state); });
      // exchange sets the flag and returns its former value: the first accepted login gets false
      // and reports nothing, the second gets true and reports state 3. A negative state stops
      // before the exchange and leaves the flag alone. The callback hears the login state first;
      // if it unbinds there, the epoch check drops the state report.
      if (result.state >= 0 && loggedInBefore_.exchange(true)) ReportState(epoch, kNetStateReconnected);
      return true;
    }
    case CMD_MKT_SPREAD:
      return DecodeAndDeliver<SpreadInfoMessage>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvSpreadInfo(&m); });
    case CMD_MKT_MARKET_STATE:
      return DecodeAndDeliver<MarketStateRecord>(epoch, frame,
                                                 [](CB* cb, auto& m) { cb->OnRecvNotifyMarketState(&m); });
    case CMD_MKT_SNAPSHOT_NUM:
      return DecodeAndDeliver<ValueRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvNotifySnapshotNum(&m); });
    case CMD_MKT_PAST_DICT:
      // Shares its message type with CMD_MKT_DICT but goes to a slot of its own, so the callback
      // can tell the two dictionaries apart.
      return DecodeAndDeliver<DictMessageData>(epoch, frame, [](CB* cb, auto& m) {
        const DictMessage dict = ViewOf(m);
        cb->OnRecvPastDictNotify(&dict);
      });
    // This and the next two commands carry the same record type; mixing up their slots would
    // compile and deliver the wrong kind of price.
    case CMD_MKT_NOMINAL_PRICE:
      return DecodeAndDeliver<PriceNotifyRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvNominalPrice(&m); });
    case CMD_MKT_FAIR_PRICE:
      return DecodeAndDeliver<PriceNotifyRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvFairPrice(&m); });
    case CMD_MKT_JIESUAN_PRICE:
      return DecodeAndDeliver<PriceNotifyRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvJiesuanPrice(&m); });
    case CMD_MKT_DATA_SRC_STATE:
      return DecodeAndDeliver<ValueRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvDataSrcState(&m); });
    case CMD_MKT_NET_FLOW:
      return DecodeAndDeliver<NetFlowRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvNetFlow(&m); });
    case CMD_MKT_PACKAGE_NUM:
      return DecodeAndDeliver<ValueRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvPackageNum(&m); });
    case CMD_MKT_CODE_RECORD:
      return DecodeAndDeliver<CodeRecord>(epoch, frame, [](CB* cb, auto& m) { cb->OnRecvCodeRecord(&m); });
    case CMD_MKT_KEEPALIVE:
      return true;  // counted on arrival; nothing to deliver
    default:
      vlog::Write(2, u"%s: unknown frame 0x%X dropped", Name(), frame.command);
      // True although nothing was delivered: false would make OnFrame close the connection over a
      // command this client merely does not know.
      return true;
  }
}
