// IMarketDataSink: where the data interface's callbacks hand what the libraries deliver, one
// operation per receiving store operation. The default sink reaches the hub's stores, the
// connection state and the trading store; tests install a recording sink.
#pragma once

#include <cstdint>

#include "platform/wire/MarketRecords.h"

class IMarketDataSink {
 public:
  virtual ~IMarketDataSink() = default;

  // Quote store.
  virtual void SaveOneMarket(int codeId, const MarketQuoteRecord* quote, int mode) = 0;
  virtual void SaveMarketPage(const MarketPage* page, bool notify) = 0;
  virtual void SaveSnapshot(int codeId, const MarketQuoteRecord* quote) = 0;
  virtual void SaveFinance(const FinanceMessage* message) = 0;
  virtual void SaveNominalPrice(int codeId, const PriceNotifyRecord* price) = 0;
  virtual void SaveFairPrice(int codeId, const PriceNotifyRecord* price) = 0;
  virtual void SaveJiesuanPrice(int codeId, const PriceNotifyRecord* price) = 0;
  // K-line, tick and uptrend stores.
  virtual void SaveKLine(int codeId, int klineType, const KLinePacket* packet) = 0;
  virtual bool IsTickDataStale(int codeId, const TickPacket* packet) = 0;
  virtual void ClearCode(int codeId) = 0;
  virtual void SaveTicks(int codeId, const TickPacket* packet) = 0;
  virtual void SaveUptrend(int codeId, DWORD dayKey, const UptrendPacket* packet) = 0;
  // Dictionary.
  virtual void ProcessDict(const DictMessage* dict) = 0;
  virtual void SavePastDict(const DictMessage* dict) = 0;
  virtual void SaveSpreadInfo(const SpreadInfoMessage* message) = 0;
  // Buy/sell store.
  virtual void SaveBuySell(DWORD codeId, const BuySellRecord* record) = 0;
  // Hub.
  virtual void NotifyHub(int kind, LPARAM lParam) = 0;
  virtual void UpdateDaylightBounds() = 0;
  virtual void SaveBourseInfo(const BoursePacket* packet) = 0;
  virtual void ClearMarketKind(std::uint8_t kind) = 0;
  virtual void SetSnapshotCount(int count) = 0;
  virtual void SetNetFlow(const NetFlowRecord* flow) = 0;
  virtual void SetPackageCount(int count) = 0;
  virtual void SaveCodeRecord(const CodeRecord* record) = 0;
  // Connection state.
  virtual void ChangeNetState(const NetStateRecord& report) = 0;
  virtual void ClearLoginData(const LoginStateRecord& report) = 0;
  virtual void SetDataSourceConnected(bool connected) = 0;
  // Trading store.
  virtual void SetTradeServerTime(__int64 serverTime) = 0;
};

// The sink of the program: CData::GetInstance(), CState::GetInstance() and the trading store.
IMarketDataSink& GetDefaultMarketDataSink();
