/*
 * Passes what the quote library's side delivers on to the objects that keep it, so the feeding
 * code depends on the IMarketDataSink interface alone. Quotes, K-lines, ticks, uptrends,
 * dictionary and buy/sell data go to the stores reached through the CData hub, while hub-wide
 * figures go to the hub itself. Connection and login reports go to CState, and the trade server's
 * time to CTradeData. Each call is forwarded on the caller's thread with its pointers unchanged;
 * nothing is copied, queued or locked here, so locking is left to the receivers.
 */
#include "marketdata/MarketDataSink.h"

#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "trading/TradeData.h"

namespace {

class CHubSink : public IMarketDataSink {
 public:
  // The store's bool result is dropped because the interface returns void: a push (mode 2) for a
  // code the store does not hold changes nothing, and the feed is not told.
  void SaveOneMarket(int codeId, const MarketQuoteRecord* quote, int mode) override {
    Hub()->GetMarketData()->SaveOneMarket(codeId, quote, mode);
  }
  void SaveMarketPage(const MarketPage* page, bool notify) override {
    Hub()->GetMarketData()->SaveMarketPage(page, notify);
  }
  void SaveSnapshot(int codeId, const MarketQuoteRecord* quote) override {
    Hub()->GetMarketData()->SaveSnapshot(codeId, quote);
  }
  void SaveFinance(const FinanceMessage* message) override { Hub()->GetMarketData()->SaveFinance(message); }
  void SaveNominalPrice(int codeId, const PriceNotifyRecord* price) override {
    Hub()->GetMarketData()->SaveNominalPrice(codeId, price);
  }
  void SaveFairPrice(int codeId, const PriceNotifyRecord* price) override {
    Hub()->GetMarketData()->SaveFairPrice(codeId, price);
  }
  void SaveJiesuanPrice(int codeId, const PriceNotifyRecord* price) override {
    Hub()->GetMarketData()->SaveJiesuanPrice(codeId, price);
  }
  void SaveKLine(int codeId, int klineType, const KLinePacket* packet) override {
    Hub()->GetKLineData()->SaveKLine(codeId, klineType, packet);
  }
  // The one call here that hands an answer back. It asks the same detail store that ClearCode and
  // SaveTicks write to, and no lock spans the three calls, so their order is up to the caller.
  bool IsTickDataStale(int codeId, const TickPacket* packet) override {
    return Hub()->GetDetailData()->IsTickDataStale(codeId, packet);
  }
  void ClearCode(int codeId) override { Hub()->GetDetailData()->ClearCode(codeId); }
  void SaveTicks(int codeId, const TickPacket* packet) override { Hub()->GetDetailData()->SaveTicks(codeId, packet); }
  void SaveUptrend(int codeId, DWORD dayKey, const UptrendPacket* packet) override {
    Hub()->GetUptrendData()->SaveUptrend(codeId, dayKey, packet);
  }
  void ProcessDict(const DictMessage* dict) override { Hub()->GetDict()->ProcessDict(dict); }
  void SavePastDict(const DictMessage* dict) override { Hub()->GetDict()->SavePastDict(dict); }
  void SaveSpreadInfo(const SpreadInfoMessage* message) override { Hub()->GetDict()->SaveSpreadInfo(message); }
  void SaveBuySell(DWORD codeId, const BuySellRecord* record) override {
    Hub()->GetBuySellData()->SaveBuySell(codeId, record);
  }
  void NotifyHub(int kind, LPARAM lParam) override { Hub()->NotifyAll(kind, lParam); }
  void UpdateDaylightBounds() override { Hub()->UpdateDaylightBounds(); }
  void SaveBourseInfo(const BoursePacket* packet) override { Hub()->SaveBourseInfo(packet); }
  void ClearMarketKind(std::uint8_t kind) override { Hub()->ClearMarketKind(kind); }
  void SetSnapshotCount(int count) override { Hub()->SetSnapshotCount(count); }
  void SetNetFlow(const NetFlowRecord* flow) override { Hub()->SetNetFlow(flow); }
  void SetPackageCount(int count) override { Hub()->SetPackageCount(count); }
  void SaveCodeRecord(const CodeRecord* record) override { Hub()->SaveCodeRecord(record); }
  void ChangeNetState(const NetStateRecord& report) override { CState::GetInstance()->ChangeNetState(report); }
  // Lands in CState::ClearData, under a different name from the interface's; the hub's stores are
  // not touched from here.
  void ClearLoginData(const LoginStateRecord& report) override { CState::GetInstance()->ClearData(report); }
  void SetDataSourceConnected(bool connected) override {
    CState::GetInstance()->SetDataSourceConnected(connected);
  }
  void SetTradeServerTime(__int64 serverTime) override { CTradeData::GetInstance()->SetServerTime(serverTime); }

 private:
  // Fetched anew on each call, so the sink holds no pointer and creating it does not touch the
  // hub.
  static CData* Hub() { return CData::GetInstance(); }
};

}  // namespace

IMarketDataSink& GetDefaultMarketDataSink() {
  // Built on the first call, which C++ makes safe when several threads arrive at once. The sink
  // has no fields, so all callers can share it; they get a reference and must not delete it.
  static CHubSink sink;
  return sink;
}
