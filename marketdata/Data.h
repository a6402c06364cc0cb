// CData: the process-wide market-data hub. It owns the market stores and keeps the code sets,
// code records, bourse records, the quote library's counters and the US daylight bounds; every
// chart, quote row, trade panel and the data interface's callbacks reach the stores through it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "core/DataBase.h"
#include "core/MyCriticalSection.h"
#include "marketdata/BuySellData.h"
#include "marketdata/DetailData.h"
#include "marketdata/Dict.h"
#include "marketdata/FenLei.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketData.h"
#include "marketdata/TimeHelpers.h"
#include "marketdata/UptrendData.h"
#include "marketdata/ZiXuan.h"
#include "platform/wire/MarketRecords.h"

// A code set: code id -> the code's position or row number in its category's quote pages.
using CodeSet = std::map<std::uint32_t, std::uint32_t>;

class CData : public CDataBase {
 public:
  // The bourse key of the set of all codes; Init also creates 0x80301 to 0x80307.
  static constexpr std::uint32_t kAllCodesKey = 255;

  // The hub's stores. A default bundle builds every store; tests may put their own in.
  struct Stores {
    std::unique_ptr<CDict> dict = std::make_unique<CDict>();
    std::unique_ptr<CMarketData> market = std::make_unique<CMarketData>();
    std::unique_ptr<CUptrendData> uptrend = std::make_unique<CUptrendData>();
    std::unique_ptr<CKLineData> kline = std::make_unique<CKLineData>();
    std::unique_ptr<CDetailData> detail = std::make_unique<CDetailData>();
    std::unique_ptr<CBuySellData> buySell = std::make_unique<CBuySellData>();
    std::unique_ptr<CZiXuan> ziXuan = std::make_unique<CZiXuan>();
    std::unique_ptr<CFenLei> fenLei = std::make_unique<CFenLei>();
  };

  CData();
  explicit CData(Stores stores);
  // Releases the stores in the reverse order of their construction.
  ~CData() override;

  // The hub, created on first use; two threads asking first at the same time get one hub.
  static CData* GetInstance();
  // Creates the hub with these stores unless one exists; the hub in place either way.
  static CData* CreateInstance(Stores stores);
  // The application's exit: deletes the hub; the next GetInstance creates a new one.
  static void DeleteInstance();

  // Slot 0, at every login once the trading session has its symbol lists: loads the K-line and
  // watch-list stores and creates the eight code-set keys (a set that exists keeps its codes).
  bool Init();
  bool Load() override { return Init(); }
  // Slot 1, at an environment switch and at exit: saves the watch lists, clears the categories,
  // empties the tick, K-line, uptrend, quote, buy/sell and dictionary stores, drops the bourse
  // records and zeroes the daylight bounds. Code sets and code records stay.
  void Save() override;

  CDict* GetDict() const { return stores_.dict.get(); }
  CMarketData* GetMarketData() const { return stores_.market.get(); }
  CUptrendData* GetUptrendData() const { return stores_.uptrend.get(); }
  CKLineData* GetKLineData() const { return stores_.kline.get(); }
  CDetailData* GetDetailData() const { return stores_.detail.get(); }
  CBuySellData* GetBuySellData() const { return stores_.buySell.get(); }
  CZiXuan* GetZiXuan() const { return stores_.ziXuan.get(); }
  CFenLei* GetFenLei() const { return stores_.fenLei.get(); }

  // --- the blocks the quote boards show (any thread; the hub lock guards them)
  // Replaces the keys (each the low 24 bits of a tab's block key), in tab order; the count is
  // their number.
  void SetShownBlocks(const std::vector<int>& keys);
  std::vector<int> GetShownBlocks() const;
  int GetShownBlockCount() const;

  // --- code sets (any thread; the hub lock guards them)
  // A copy of the set of that bourse key; empty for a key the hub does not keep.
  CodeSet GetCodeSet(std::uint32_t key) const;
  bool HasCodeSet(std::uint32_t key) const;
  // When the hub keeps a set for the key and it is empty: fills it with `values`, true.
  bool FillCodeSetIfEmpty(std::uint32_t key, const CodeSet& values);
  // When the hub keeps a set for the key: sets each code's value (adding codes it lacks), true.
  bool SetCodeSetValues(std::uint32_t key, const CodeSet& values);

  // --- bourse and code records (library threads write, any thread reads)
  // Stores each entry's 20-byte record under its key, overwriting. False, storing nothing, for
  // a null packet or a count that its entries cannot hold.
  bool SaveBourseInfo(const BoursePacket* packet);
  bool CopyBourseInfo(std::uint32_t key, BourseInfoRecord* out) const;
  // Stores the whole record under its code id; a null record is ignored.
  void SaveCodeRecord(const CodeRecord* record);
  bool CopyCodeRecord(std::uint32_t codeId, CodeRecord* out) const;
  // The code's trading-day start from its record; false (outputs untouched) without a record.
  bool GetCodeDayStart(std::uint32_t codeId, int& hour, int& minute) const;

  // --- the quote library's counters
  // Stores total and current and posts kind 19 to the hub's windows. A null record is ignored.
  void SetNetFlow(const NetFlowRecord* flow);
  int GetNetFlowTotal() const { return netFlowTotal_.load(); }
  int GetNetFlowCurrent() const { return netFlowCurrent_.load(); }
  void SetSnapshotCount(int count) { snapshotCount_.store(count); }
  int GetSnapshotCount() const { return snapshotCount_.load(); }
  // Stores the count and posts kind 20 to the hub's windows.
  void SetPackageCount(int count);
  int GetPackageCount() const { return packageCount_.load(); }

  // --- trading sessions (any thread)
  // The code's trading-day span for time t (0: now unknown): its code record's day start, else
  // 21:00 before the configuration's history time, else the summer or winter table by the US
  // daylight period and the server weekday. Always one span; always true.
  bool GetSessionSpan(DWORD t, int codeId, SessionSpec* spec) const;
  // GetSessionSpan, except that times before 2011-07-16 16:00:00 UTC use the code record's day
  // start (00:00 without a record) for both ends. Always true.
  bool GetSessionSpec(int codeId, SessionSpec* spec, DWORD t) const;

  // Posts kind 29 to the quote store's windows, then drops the ticks of that product kind.
  void ClearMarketKind(std::uint8_t kind);
  // Posts kind 30 with -1 to the quote store's windows: every code must be redrawn.
  void NotifyQuotesRefresh();

  // After every server-time report: the US daylight bounds of the year of the market server
  // time minus five hours (second Sunday of March and first Sunday of November, 02:00:00
  // GMT); also sets s_nTimeDiff to 0 and s_nDataSeason to -1 and logs both.
  void UpdateDaylightBounds();
  std::int64_t GetDaylightStart() const;
  std::int64_t GetDaylightEnd() const;

 private:
  std::atomic<int> snapshotCount_{0};
  std::atomic<int> netFlowTotal_{0};
  std::atomic<int> netFlowCurrent_{0};
  std::atomic<int> packageCount_{0};
  Stores stores_;
  mutable CMyCriticalSection lock_;  // the bourse records, code sets, code records, daylight bounds
  std::int64_t daylightStart_ = 0;
  std::int64_t daylightEnd_ = 0;
  std::map<std::uint32_t, BourseInfoRecord> bourses_;
  std::map<std::uint32_t, CodeSet> codeSets_;
  std::vector<int> shownBlocks_;
  std::map<std::uint32_t, CodeRecord> codeRecords_;
};
