/*
 * Stands between the application and the two quote libraries, K-line and quote. Requests go
 * outward: each picks its library, returns 0 when the library or the request is missing, and
 * otherwise passes the request on. Data comes back through the OnRecv callbacks, which reject
 * null, in some cases ask whether callbacks are enabled, and hand the record to the current sink.
 * BindLibraries must succeed before both directions work, and InformExit ends the connection.
 * lock_ guards the library pointers and the exit flag, while a separate lock keeps subscription
 * lists in order.
 */
#include "marketdata/DataInterface.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/State.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

std::atomic<int> MarketRequestCounter{1};

namespace {

// Published with release and read with acquire, so GetInstance can skip the mutex once the object
// exists.
std::atomic<CDataInterface*> g_interface{nullptr};
std::mutex g_interfaceCreation;

// Returned by a gated callback that dropped its record.
constexpr int kDropped = 1;

// Year, month, day, hour, minute and second of `t` in local time for the log; a time that cannot
// be broken down gives 0 for the date parts and -1 for the time parts.
struct LocalParts {
  int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
};
LocalParts LocalBreakdown(__time64_t t) {
  LocalParts p;
  std::tm tm{};
  if (_localtime64_s(&tm, &t) != 0) return p;
  p = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  return p;
}

// The GMT parts of a quote time for the log; all 0 for a time of 0.
struct GmtParts {
  unsigned hour = 0, minute = 0, second = 0;
  int year = 0, month = 0, day = 0;
};
GmtParts GmtBreakdown(DWORD t) {
  GmtParts p;
  if (t == 0) return p;
  // Widening the unsigned value first keeps late times positive: 2147483648 becomes 2038-01-19
  // 03:14:08 and not a date before 1970.
  const __time64_t time = t;
  std::tm tm{};
  if (_gmtime64_s(&tm, &time) != 0) return p;
  p = {unsigned(tm.tm_hour), unsigned(tm.tm_min), unsigned(tm.tm_sec), tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  return p;
}

// The dictionary folder below the program folder, created with its parents when missing.
void EnsureDictFolder() {
  // No separator is added here, so the program folder must already end in one.
  const CString folder = GetProgramFolder() + u"dict";
  if (FolderExists(folder)) return;
  std::error_code ec;
  const std::filesystem::path path(ResolvePath(folder));
  std::filesystem::create_directories(path, ec);
  // Creation can pass without an error although the name belongs to something other than a
  // directory; this check turns that into file_exists so that it is logged.
  if (!ec && !std::filesystem::is_directory(path, ec)) ec = std::make_error_code(std::errc::file_exists);
  if (ec) WriteLog(1, u"create dict dir : fail. code=%d", ec.value());
}

}  // namespace

CDataInterface::CDataInterface() = default;

// Tells the libraries goodbye if one is still bound and InformExit has not run since the last
// bind. The decision is taken under the lock and acted on after its release, because InformExit
// takes the same lock and calls into the libraries.
CDataInterface::~CDataInterface() {
  bool mustExit = false;
  {
    CScopedLock guard(lock_);
    mustExit = (kline_ || quote_) && !exited_;
  }
  if (mustExit) {
    WriteLog(3, u"Data interface released while bound: informing the libraries first.");
    InformExit();
  }
}

CDataInterface* CDataInterface::GetInstance() {
  CDataInterface* di = g_interface.load(std::memory_order_acquire);
  if (di) return di;
  std::lock_guard<std::mutex> guard(g_interfaceCreation);
  // Another thread may have created the object between the first load and the mutex, so the
  // pointer is read again.
  di = g_interface.load(std::memory_order_relaxed);
  if (!di) {
    di = new CDataInterface;
    g_interface.store(di, std::memory_order_release);
  }
  return di;
}

void CDataInterface::DeleteInstance() {
  CDataInterface* di = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_interfaceCreation);
    di = g_interface.exchange(nullptr, std::memory_order_acq_rel);
  }
  // Deleted outside the mutex, since the destructor may still call into the libraries through
  // InformExit. Pointers handed out earlier are invalid from here on.
  delete di;
}

// Fetches the K-line library first, then the quote library, and registers this object with both
// only when both exist. The entry points and Register are called without lock_, which covers just
// the pointer updates. Returns false as soon as one library is missing, so a failed K-line fetch
// means quotefetch is not called.
bool CDataInterface::BindLibraries(KDataEntryPoint candlefetch, KDataEntryPoint quotefetch,
                                   const std::vector<MarketServer>& servers) {
  IKDataInterface* kline = candlefetch ? candlefetch() : nullptr;
  {
    CScopedLock guard(lock_);
    kline_ = kline;
    // Cleared as soon as the K-line library is bound: even if the quote library then fails, the
    // destructor still has a library to inform.
    if (kline) exited_ = false;
  }
  if (!kline) return false;
  IKDataInterface* quote = quotefetch ? quotefetch() : nullptr;
  {
    CScopedLock guard(lock_);
    quote_ = quote;
  }
  if (!quote) return false;
  const int environment = CConfig::GetInstance()->IsDemo() ? 1 : 0;
  const std::vector<BYTE> record = BuildMarketServerRecord(environment, servers);
  // Both libraries get the same server record. It is a local vector, so the pointer is valid only
  // until this method returns.
  quote->Register(this, record.data(), DWORD(record.size()));
  kline->Register(this, record.data(), DWORD(record.size()));
  return true;
}

// Hands out the pointer and releases the lock, so the library call that follows runs without it
// and a callback made during that call can take the lock itself.
IKDataInterface* CDataInterface::KLineLibrary() const {
  CScopedLock guard(lock_);
  return kline_;
}

IKDataInterface* CDataInterface::QuoteLibrary() const {
  CScopedLock guard(lock_);
  return quote_;
}

// The sink is not owned here: it must outlive the callbacks that use it. Setting null brings back
// the default sink.
void CDataInterface::SetSink(IMarketDataSink* sink) { sink_.store(sink); }

IMarketDataSink& CDataInterface::Sink() const {
  // Loaded once, so a SetSink on another thread cannot turn the pointer null between the test and
  // its use.
  IMarketDataSink* sink = sink_.load();
  return sink ? *sink : GetDefaultMarketDataSink();
}

// The gate for quotes, snapshots, quote pages, K-lines, ticks, uptrends and PriPriceFeed. The
// other callbacks, such as server time, login state, dictionary and the three price notices, do
// not ask it and get through while it is closed.
bool CDataInterface::CallbacksEnabled() { return CState::GetInstance()->IsCallbacksEnabled(); }

// --- requests

int CDataInterface::Login(const WCHAR* userName, int kline) {
  if (!userName) return 0;
  // Nonzero `kline` selects the K-line library, 0 the quote library; each is logged in separately.
  IKDataInterface* library = kline ? KLineLibrary() : QuoteLibrary();
  if (!library) return 0;
  if (kline) WriteLog(4, u"Login, User Name:%s.", userName);
  else WriteLog(4, u"Login market, User Name:%s.", userName);
  return library->Login(userName);
}

// Informs the K-line library first, then the quote library, whose answer is the result; without a
// quote library it is 0. The pointers stay set, and only exited_ records that the goodbye was
// said.
int CDataInterface::InformExit() {
  IKDataInterface* kline = KLineLibrary();
  IKDataInterface* quote = QuoteLibrary();
  if (kline) {
    WriteLog(3, u"Inform Exit!");
    kline->InformExit();
  }
  const int result = quote ? quote->InformExit() : 0;
  CScopedLock guard(lock_);
  // Set after both calls have returned; the destructor reads it to avoid informing the libraries
  // twice, and the next successful K-line bind clears it.
  exited_ = true;
  return result;
}

int CDataInterface::RequestZiXuan(const ZiXuanRequest* request) {
  IKDataInterface* quote = QuoteLibrary();
  if (!request || !quote) return 0;
  WriteLog(4, u"REQ ZiXuan, ID:%d, Num:%d", request->requestId, request->count);
  // This test protects only the logging loop; a request without entries is still passed to the
  // library.
  if (request->entries) {
    for (WORD i = 0; i < request->count; ++i) {
      WriteLog(4, u"REQ ZiXuan, CodeID:%d, TypeID:%d", request->entries[i].codeId, request->entries[i].typeKey);
    }
  }
  return quote->RequestZiXuan(request);
}

int CDataInterface::RequestUptrend(const UptrendRequest* request) {
  IKDataInterface* kline = KLineLibrary();
  if (!request || !kline) return 0;
  WriteLog(3, u"REQ Uptrend, ID:%d, Code ID:%d, Start Day:%d, Num:%d", request->requestId, request->codeId,
           request->dayKey, request->days);
  return kline->RequestUptrend(request);
}

int CDataInterface::RequestKLine(const KLineRequest* request) {
  IKDataInterface* kline = KLineLibrary();
  if (!request || !kline) return 0;
  WriteLog(3, u"REQ KLine, ID:%d, Code ID:%d, KLine Type:%d, Start Time:%d, Num:%d", request->requestId,
           request->codeId, request->klineType, request->startTime, request->count);
  // A start time of 0 is sent like any other but has no date worth logging, so only the second log
  // line is skipped.
  if (request->startTime != 0) {
    const LocalParts p = LocalBreakdown(__time64_t(request->startTime));
    WriteLog(3, u"KLine Start Time:%d-%d-%d %d:%d:%d.", p.year, p.month, p.day, p.hour, p.minute, p.second);
  }
  return kline->RequestKLine(request);
}

// The result is 0 whether or not the cancel was sent, so callers cannot tell the two apart from
// it.
int CDataInterface::CancelRequest(const CancelRecord* record) {
  IKDataInterface* quote = QuoteLibrary();
  if (!record || !quote) return 0;
  WriteLog(3, u"REQ Cancel, ID:%d, CodeID:%d.", record->requestId, record->codeId);
  quote->CancelRequest(record);
  return 0;
}

int CDataInterface::CancelMarketRequest(int requestId, DWORD cancelWord, int codeId) {
  // An id of 0 stands for no request, so nothing is built or sent.
  if (requestId == 0) return 0;
  CancelRecord record;
  record.cancelWord = cancelWord;
  record.codeId = codeId;
  record.requestId = requestId;
  return CancelRequest(&record);
}

int CDataInterface::RequestMarket(const MarketPageRequest* request) {
  IKDataInterface* quote = QuoteLibrary();
  return request && quote ? quote->RequestMarket(request) : 0;
}

// Ticks come from the K-line library, like uptrends and K-lines, while quote pages, watch lists
// and cancels use the quote library.
int CDataInterface::RequestTick(const TickRequest* request) {
  IKDataInterface* kline = KLineLibrary();
  return request && kline ? kline->RequestTick(request) : 0;
}

int CDataInterface::ClearData(const ClearDataRequest* request) {
  IKDataInterface* kline = KLineLibrary();
  return request && kline ? kline->ClearData(request) : 0;
}

// Pings each bound library and adds up their frame counters, each read after that library's own
// ping. A missing library adds nothing, so the result is 0 with none bound.
std::uint64_t CDataInterface::KeepAlive() {
  std::uint64_t received = 0;
  for (IKDataInterface* library : {QuoteLibrary(), KLineLibrary()}) {
    if (!library) continue;
    library->KeepAlive();
    received += library->ReceivedFrames();
  }
  return received;
}

// --- subscriptions

int CDataInterface::SubscribeMarket(bool onlyIfChanged) {
  // Held from reading the active codes to the send, so two threads cannot send their lists in a
  // different order from the one in which they recorded them.
  std::lock_guard<std::mutex> guard(subscribeLock_);
  const std::vector<int> active = registry_.GetActiveCodes();
  // With no active codes nothing is sent, and the last sent list stays as it was.
  if (active.empty()) return 0;
  int codes[SubscribeList::kMaxCodes] = {};
  // One list carries at most kMaxCodes codes; beyond that only the first ones in the active order
  // go out.
  const int n = int(std::min<std::size_t>(active.size(), SubscribeList::kMaxCodes));
  std::copy_n(active.begin(), n, codes);

  const std::vector<int> last = registry_.GetLastSent();
  // Equal sizes plus every last-sent code being active means the same set, provided neither list
  // has duplicates; binary_search also needs `active` sorted. Last {5, 7} against active {5, 9}
  // has equal sizes, but 7 is not found, so the list is sent.
  if (onlyIfChanged && last.size() == active.size() &&
      std::all_of(last.begin(), last.end(),
                  [&](int code) { return std::binary_search(active.begin(), active.end(), code); })) {
    return 0;
  }
  // Every active code counts as sent, also those beyond what one list carries.
  registry_.SetLastSent(active);
  IKDataInterface* quote = QuoteLibrary();
  if (!quote) return 0;
  // The list only points at the local array, which is gone once this method returns.
  SubscribeList list;
  list.count = n;
  list.codes = codes;
  return quote->SubscribeMarket(&list);
}

// Changes the registry only; the library hears of it at the next SubscribeMarket that sends.
void CDataInterface::AddWatchCode(int codeId) { registry_.Add(false, {codeId}); }

void CDataInterface::RemoveWatchCode(int codeId, bool expand) { registry_.Remove(expand, {codeId}); }

// Both registry changes come before the single SubscribeMarket call, so the library gets one list
// with the final set. Because `true` is passed, nothing is sent when that set equals the last one
// sent.
int CDataInterface::ReplaceWatchCode(int oldCodeId, int newCodeId, bool expand) {
  registry_.Remove(expand, {oldCodeId});
  registry_.Add(expand, {newCodeId});
  return SubscribeMarket(true);
}

// --- callbacks

int CDataInterface::OnRecvNotifyMarket(const MarketQuoteRecord* quote, int) {
  if (!quote) return 0;
  // A closed gate answers kDropped before anything is logged or stored, whereas a null record
  // answers 0 just as a handled one does.
  if (!CallbacksEnabled()) return kDropped;
  const GmtParts t = GmtBreakdown(quote->time);
  WriteLog(4,
           u"Recv Notify Market, ID:%d, PRICE:%0.5f, OPEN:%0.6f, CLOSE:%0.6f, VOL:%0.2f, CUR VOL:%0.2f, "
           u"AMOUNT:%0.2f, CUR AMOUNT: %0.2f, TIME:%d, %02u:%02u:%02u, %d/%d/%d",
           quote->codeId, quote->last, quote->open, quote->prevClose, quote->volume, quote->curVolume, quote->amount,
           quote->extra3, quote->time, t.hour, t.minute, t.second, t.year, t.month, t.day);
  Sink().SaveOneMarket(quote->codeId, quote, 2);
  return 0;
}

// The library's `notify` is an int; any nonzero value reaches the sink as true.
int CDataInterface::OnRecvMarket(const MarketPage* page, int notify) {
  if (!page) return 0;
  if (!CallbacksEnabled()) return kDropped;
  WriteLog(4, u"Recv Market, Bourse:%d, Seq:%d, Pos:%d, Num:%d", page->typeKey, page->sortKey, page->firstRow,
           page->count);
  Sink().SaveMarketPage(page, notify != 0);
  return 0;
}

int CDataInterface::OnRecvKLine(const KLinePacket* packet) {
  if (!packet) return 0;
  if (!CallbacksEnabled()) return kDropped;
  WriteLog(3, u"Recv KLine, Code ID:%d, KLine Type:%d, Num:%d", packet->codeId, packet->klineType, packet->count);
  Sink().SaveKLine(packet->codeId, packet->klineType, packet);
  return 0;
}

// Only logs the result code; nothing is passed to the sink.
int CDataInterface::OnRecvPriPriceFeed(const ValueRecord* resultCode) {
  if (!resultCode) return 0;
  if (!CallbacksEnabled()) return kDropped;
  WriteLog(1, u"Recv PriPriceFeed, ResultCode:%d", resultCode->value);
  return 0;
}

int CDataInterface::OnRecvTick(const TickPacket* packet) {
  if (!packet) return 0;
  if (!CallbacksEnabled()) return kDropped;
  WriteLog(3, u"Recv Tick, Code ID:%d, Num:%d", packet->codeId, packet->count);
  // One reference serves all the steps below, so a sink change in between cannot split them over
  // two sinks.
  IMarketDataSink& sink = Sink();
  // Stale ticks are cleared before the new packet is saved; clearing afterwards would drop the
  // packet that has just arrived. The hub's notice lies between the two steps, and a packet that
  // is not stale goes straight to SaveTicks.
  if (sink.IsTickDataStale(packet->codeId, packet)) {
    sink.ClearCode(packet->codeId);
    sink.NotifyHub(kKindTimeZoneOrTicksDropped, 0);
    WriteLog(3, u"DetailData OutTime DoClear ID(%d)", packet->codeId);
  }
  sink.SaveTicks(packet->codeId, packet);
  return 0;
}

// Not gated: finance data is stored even while callbacks are disabled.
int CDataInterface::OnRecvFinance(const FinanceMessage* message) {
  if (!message) return 0;
  WriteLog(4, u"Recv Finance, Num:%d", message->count);
  Sink().SaveFinance(message);
  return 0;
}

int CDataInterface::OnRecvDict(const DictMessage* dict) {
  if (!dict) return 0;
  WriteLog(1, u"Recv Dict, Num:%d", dict->count);
  // The dictionary is merged even when its folder cannot be made.
  EnsureDictFolder();
  Sink().ProcessDict(dict);
  return 0;
}

int CDataInterface::OnRecvUptrend(const UptrendPacket* packet) {
  if (!packet) return 0;
  if (!CallbacksEnabled()) return kDropped;
  WriteLog(3, u"Recv Uptrend, Code ID:%d, Day:%d, Num:%d, Close:%0.4f", packet->codeId, packet->dayKey, packet->count,
           packet->prevClose);
  Sink().SaveUptrend(packet->codeId, packet->dayKey, packet);
  return 0;
}

// Spreads one server-time report to the market clock, the daylight bounds and the trade time, in
// that order. The clock has to be set first, because CData::UpdateDaylightBounds takes its year
// from the market server clock.
int CDataInterface::OnRecvServerTime(int serverTime) {
  const LocalParts p = LocalBreakdown(__time64_t(serverTime));
  WriteLog(3, u"Recv Sever Time: %d-%d-%d %d:%d:%d.", p.year, p.month, p.day, p.hour, p.minute, p.second);
  // A report of 0 keeps the clock but still renews the daylight bounds.
  if (serverTime != 0) SetMarketServerTime(DWORD(serverTime));
  IMarketDataSink& sink = Sink();
  sink.UpdateDaylightBounds();
  // Gets the report as it came, so unlike the market clock it also receives a 0.
  sink.SetTradeServerTime(__int64(serverTime));
  return 0;
}

int CDataInterface::OnRecvServerState(const NetStateRecord* state) {
  if (!state) return 0;
  WriteLog(3, u"Recv Sever State: %d!", state->state);
  Sink().ChangeNetState(*state);
  return 0;
}

int CDataInterface::OnRecvBourseInfo(const BoursePacket* packet) {
  if (!packet) return 0;
  WriteLog(4, u"Recv Bourse Info, Num:%d", packet->count);
  Sink().SaveBourseInfo(packet);
  return 0;
}

int CDataInterface::OnRecvBuySell(const BuySellRecord* record) {
  if (!record) return 0;
  // The flags tell which halves the record carries; CBuySellData::SaveBuySell leaves a half
  // without its flag as it was.
  WriteLog(5, u"Recv BuySell, Code ID:%d, flag:%d!", record->codeId, record->flags);
  Sink().SaveBuySell(DWORD(record->codeId), record);
  return 0;
}

int CDataInterface::OnRecvSnapShotMarket(const MarketQuoteRecord* quote) {
  if (!quote) return 0;
  if (!CallbacksEnabled()) return kDropped;
  WriteLog(4,
           u"Recv SnapShot Market, ID:%d, PRICE:%0.5f, OPEN:%0.6f, CLOSE:%0.6f, VOL:%0.2f, CUR VOL:%0.2f, "
           u"AMOUNT:%0.2f, CUR AMOUNT: %0.2f, Buy:%0.2f, Sell:%0.2f, TIME:%d",
           quote->codeId, quote->last, quote->open, quote->prevClose, quote->volume, quote->curVolume, quote->amount,
           quote->extra3, quote->buyPrice, quote->sellPrice, quote->time);
  Sink().SaveSnapshot(quote->codeId, quote);
  return 0;
}

int CDataInterface::OnRecvLoginState(const LoginStateRecord* state) {
  if (!state) return 0;
  WriteLog(3, u"Recv Login State, Sever Kind:%d State:%d, User Type:%d!", state->serverKind, state->state,
           state->userType);
  Sink().ClearLoginData(*state);
  return 0;
}

int CDataInterface::OnRecvSpreadInfo(const SpreadInfoMessage* message) {
  if (!message) return 0;
  // Only the first of the message's counts is logged; the sink gets the whole message.
  WriteLog(4, u"Recv Spread Info, Num:%d", message->counts[0]);
  Sink().SaveSpreadInfo(message);
  return 0;
}

int CDataInterface::OnRecvNotifyMarketState(const MarketStateRecord* state) {
  if (!state) return 0;
  WriteLog(4, u"Recv Notify Market State, Type:%d, State:%d.", state->kind, state->state);
  // State 2 clears the kind it names, while state 5 clears only kind 1. So kind 3 with state 2
  // clears kind 3, kind 3 with state 5 does nothing, and kind 1 is cleared by either.
  if (state->kind == 1 && state->state == 5) Sink().ClearMarketKind(1);
  else if (state->state == 2) Sink().ClearMarketKind(state->kind);
  return 0;
}

int CDataInterface::OnRecvNotifySnapshotNum(const ValueRecord* count) {
  if (!count) return 0;
  WriteLog(4, u"Recv Notify snapshot num:%d.", count->value);
  Sink().SetSnapshotCount(count->value);
  return 0;
}

int CDataInterface::OnRecvPastDictNotify(const DictMessage* dict) {
  if (!dict) return 0;
  WriteLog(4, u"Recv Past Dict Notify, Num:%d.", dict->count);
  Sink().SavePastDict(dict);
  return 0;
}

int CDataInterface::OnRecvNominalPrice(const PriceNotifyRecord* price) {
  if (!price) return 0;
  WriteLog(4, u"Recv Nominal Price Notify, CodeId:%d, Price:%.3f.", price->codeId, price->value1);
  // The log shows value1 alone, but the whole record goes on; the fair and Jiesuan callbacks do
  // the same with their own sink methods.
  Sink().SaveNominalPrice(price->codeId, price);
  return 0;
}

int CDataInterface::OnRecvFairPrice(const PriceNotifyRecord* price) {
  if (!price) return 0;
  WriteLog(4, u"Recv Fair Price Notify, CodeId:%d, Price:%.3f.", price->codeId, price->value1);
  Sink().SaveFairPrice(price->codeId, price);
  return 0;
}

int CDataInterface::OnRecvJiesuanPrice(const PriceNotifyRecord* price) {
  if (!price) return 0;
  WriteLog(4, u"Recv Jiesuan Price Notify, CodeId:%d, Price:%.3f.", price->codeId, price->value1);
  Sink().SaveJiesuanPrice(price->codeId, price);
  return 0;
}

int CDataInterface::OnRecvDataSrcState(const ValueRecord* connected) {
  if (!connected) return 0;
  WriteLog(1, u"Recv data src state, is connected:%d.", connected->value);
  // Any nonzero value counts as connected.
  Sink().SetDataSourceConnected(connected->value != 0);
  return 0;
}

int CDataInterface::OnRecvNetFlow(const NetFlowRecord* flow) {
  if (!flow) return 0;
  WriteLog(4, u"Recv net flow, total:%d, current:%d.", flow->total, flow->current);
  Sink().SetNetFlow(flow);
  return 0;
}

int CDataInterface::OnRecvPackageNum(const ValueRecord* count) {
  if (!count) return 0;
  WriteLog(4, u"Recv package num:%d.", count->value);
  Sink().SetPackageCount(count->value);
  return 0;
}

int CDataInterface::OnRecvCodeRecord(const CodeRecord* record) {
  if (!record) return 0;
  // Passed on without a log line. Records kept by CData::SaveCodeRecord decide a code's session
  // span ahead of the calendar.
  Sink().SaveCodeRecord(record);
  return 0;
}
