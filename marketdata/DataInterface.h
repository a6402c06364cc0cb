// CDataInterface: the program's one contact with the two market-data libraries. As their
// callback object it hands every delivered record to the store that keeps it; as the request
// front it logs and forwards the program's requests; its registry decides which codes the quote
// library pushes live. Windows, stores, the connection state and the login call it.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "core/MyCriticalSection.h"
#include "marketdata/MarketDataSink.h"
#include "marketdata/SubscribeRegistry.h"
#include "platform/kdata/KDataInterface.h"

// The program-wide source of market request ids; starts at 1.
extern std::atomic<int> MarketRequestCounter;
// Takes the counter's current value as a fresh request id and advances it; any thread.
inline int NextMarketRequestId() { return MarketRequestCounter.fetch_add(1); }

// A library's entry point (GetKDataInterface, GetKDataInterface_Market).
using KDataEntryPoint = IKDataInterface* (*)();

class CDataInterface : public IKDataCallBack {
 public:
  CDataInterface();
  // Runs InformExit first (logged) when a library is still bound and has not been told to exit,
  // so neither library can call back into a destroyed object.
  ~CDataInterface() override;

  // The data interface, created on first use; two threads asking first get one object.
  static CDataInterface* GetInstance();
  // The application's exit and the environment switch: deletes it; the next GetInstance
  // creates a new one. UI thread; never inside a library callback.
  static void DeleteInstance();

  // Binds the libraries: keeps candlefetch's interface, asks quotefetch only when that is not
  // null, and when both are present registers this object with quotefetch, then candlefetch,
  // with one market-server record for `servers` (environment from the configuration's demo
  // flag). True when both registered. The login window and the rebinding worker; any thread.
  bool BindLibraries(KDataEntryPoint candlefetch, KDataEntryPoint quotefetch,
                     const std::vector<MarketServer>& servers);
  bool IsKLineLibraryBound() const { return KLineLibrary() != nullptr; }
  bool IsQuoteLibraryBound() const { return QuoteLibrary() != nullptr; }

  // Where the callbacks hand their records; null restores the program's sink. Tests only.
  void SetSink(IMarketDataSink* sink);

  // --- requests: each returns the library's result, or 0 without logging or sending anything
  // when the library is not bound (or the record is null). Any thread.
  // Logs `userName` in to candlefetch (kline non-zero) or quotefetch (kline 0).
  int Login(const WCHAR* userName, int kline);
  // Tells candlefetch (logged), then quotefetch, to end their connections; quotefetch's result.
  // Both have stopped calling back when it returns. Never while holding a store lock.
  int InformExit();
  int RequestZiXuan(const ZiXuanRequest* request);
  int RequestUptrend(const UptrendRequest* request);
  int RequestKLine(const KLineRequest* request);
  // Cancels an earlier quote request; returns 0.
  int CancelRequest(const CancelRecord* record);
  // A request id of 0 does nothing; otherwise CancelRequest ({cancelWord, codeId, requestId}).
  int CancelMarketRequest(int requestId, DWORD cancelWord, int codeId);
  // The unlogged requests of the stores (each store logs its own line).
  int RequestMarket(const MarketPageRequest* request);
  int RequestTick(const TickRequest* request);
  int ClearData(const ClearDataRequest* request);

  // Asks both libraries for a sign of life and returns the frames they have received in all; the
  // frame's keep-alive watchdog counts a tick missed when this stays the same from tick to tick.
  std::uint64_t KeepAlive();

  // --- live-quote subscriptions
  // Sends the active codes (the 128 lowest) to quotefetch, remembering all of them as sent.
  // With `onlyIfChanged`, nothing is sent while they equal what was sent last. The library's
  // result, or 0 when nothing was sent. Any thread.
  int SubscribeMarket(bool onlyIfChanged);
  // One reference more for the code, without expansion; nothing is sent.
  void AddWatchCode(int codeId);
  // One reference less; nothing is sent.
  void RemoveWatchCode(int codeId, bool expand);
  // One reference less for the old code, one more for the new one, then SubscribeMarket (true).
  int ReplaceWatchCode(int oldCodeId, int newCodeId, bool expand);
  CSubscribeRegistry& GetRegistry() { return registry_; }

  // --- IKDataCallBack, on the libraries' threads. A null record returns 0 with no effect; a
  // gated callback returns 1 with no effect while the connection state's callbacks are disabled.
  int OnRecvNotifyMarket(const MarketQuoteRecord* quote, int reserved) override;
  int OnRecvMarket(const MarketPage* page, int notify) override;
  int OnRecvKLine(const KLinePacket* packet) override;
  int OnRecvPriPriceFeed(const ValueRecord* resultCode) override;
  int OnRecvTick(const TickPacket* packet) override;
  int OnRecvFinance(const FinanceMessage* message) override;
  int OnRecvDict(const DictMessage* dict) override;
  int OnRecvUptrend(const UptrendPacket* packet) override;
  int OnRecvServerTime(int serverTime) override;
  int OnRecvServerState(const NetStateRecord* state) override;
  int OnRecvBourseInfo(const BoursePacket* packet) override;
  int OnRecvBuySell(const BuySellRecord* record) override;
  int OnRecvSnapShotMarket(const MarketQuoteRecord* quote) override;
  int OnRecvLoginState(const LoginStateRecord* state) override;
  int OnRecvSpreadInfo(const SpreadInfoMessage* message) override;
  int OnRecvNotifyMarketState(const MarketStateRecord* state) override;
  int OnRecvNotifySnapshotNum(const ValueRecord* count) override;
  int OnRecvPastDictNotify(const DictMessage* dict) override;
  int OnRecvNominalPrice(const PriceNotifyRecord* price) override;
  int OnRecvFairPrice(const PriceNotifyRecord* price) override;
  int OnRecvJiesuanPrice(const PriceNotifyRecord* price) override;
  int OnRecvDataSrcState(const ValueRecord* connected) override;
  int OnRecvNetFlow(const NetFlowRecord* flow) override;
  int OnRecvPackageNum(const ValueRecord* count) override;
  int OnRecvCodeRecord(const CodeRecord* record) override;
  int Reserved25() override { return 0; }
  int Reserved26() override { return 0; }
  int Reserved27() override { return 0; }
  int Reserved28() override { return 0; }
  int Reserved30() override { return 0; }
  int Reserved31() override { return 0; }

 private:
  IKDataInterface* KLineLibrary() const;
  IKDataInterface* QuoteLibrary() const;
  IMarketDataSink& Sink() const;
  static bool CallbacksEnabled();

  CSubscribeRegistry registry_;
  mutable CMyCriticalSection lock_;  // the two interface pointers and the exit mark
  IKDataInterface* kline_ = nullptr;  // candlefetch
  IKDataInterface* quote_ = nullptr;  // quotefetch
  bool exited_ = true;                // no library registered since the last InformExit
  std::mutex subscribeLock_;          // one SubscribeMarket at a time, so sends keep their order
  std::atomic<IMarketDataSink*> sink_{nullptr};
};
