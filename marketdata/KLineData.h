// CKLineData: the hub's K-line store: per code one ordered bar series per period, filled by the
// K-line library's packets (its thread) and by live bars; charts read windows of bars around an
// anchor time, which also asks the library for what is missing. It owns the formula registry
// through which every chart, the tick store and the uptrend store run indicator formulas.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/DataBase.h"
#include "core/MyCriticalSection.h"
#include "marketdata/FormulaRegistry.h"
#include "marketdata/KLineBar.h"
#include "marketdata/MarketData.h"
#include "platform/win/String.h"
#include "platform/wire/MarketRecords.h"

// --- period kinds: 1 5 min, 2 15 min, 3 30 min, 4 60 min, 5 day, 6 week, 7 month, 8 year,
// 15 N days, 16 N minutes, 17 N hours, 35 1 min; 36, 37, 38 stand for 16 x 3, 17 x 2, 17 x 4.

// Seconds of one bar of kinds 1-35 (N the factor of 15-17); 0 for kinds without a period.
std::uint32_t GetPeriodSeconds(int n, int kind);
// The kind the library is asked for: 2, 3 -> 1; 6, 7, 8, 15 -> 5; 16 -> 35; 17 -> 4; else itself.
int GetBaseKind(int kind);
// Base bars per bar of kinds 2-17; 1 for every other kind.
int GetBaseBarsPerBar(int n, int kind);
// The bar's start and end stamps of kinds 1-17 (a period of 0 keeps the time).
std::uint32_t GetBarStart(std::uint32_t time, int n, int kind);
std::uint32_t GetBarEnd(std::uint32_t time, int n, int kind);
// True for the kinds built from a base kind: 2, 3, 6, 7, 8, 15, 16, 17.
bool IsDerivedKind(int kind);
// Kinds 36, 37, 38 become their custom kind and factor; other kinds stay.
void MapFixedCustomKind(int& kind, int& n);

// Posted with kind 34 to each window of the store when a chart asks for bars; the receiving
// window owns it (an undelivered one is freed by the message layer).
struct KLineRequestMark {
  int codeId = 0;
  std::uint32_t pos = 0;
  int direction = 0;  // 1 for a forward request, -1 otherwise
};

// A chart's result block: the store copies a window of bars into it.
struct KLineResult {
  std::vector<KLineBar> bars;  // capacity + 1 bars once grown; unused bars hold 0xFF bytes
  int capacity = 0;
  std::uint32_t firstTime = 0;  // time of the window's first bar
  int count = 0;                // bars in the window
  int total = 0;                // bars copied
  int windowStart = 0;          // index of the window's first bar
  int firstValid = 0;           // index of the oldest bar copied
  std::uint8_t atNewest = 0;    // 1 when the window ends at the series' newest bar
  float maxHigh = 0;
  float minLow = 0;
  float maxVolume = 0;
  float maxAmount = 0;
  CString name;  // the dictionary's display name
  CString code;  // the code text
  int reserved = 0;
  std::uint8_t typeKey[3] = {0, 0, 0};
  std::uint8_t zero = 0;
};

class CKLineData : public CDataBase {
 public:
  static constexpr std::size_t kMaxCodes = 100;

  CKLineData();
  // Unregisters the formula registry from the formula set when it is the registered one.
  ~CKLineData() override;

  // Slot 0, at every login: loads the formula set into the store's registry. True.
  bool Load() override;
  // Slot 1: saves the formula set, then frees every bar and every registered formula (the
  // as-loaded copies stay).
  void Save() override;

  // --- reads (UI thread)

  // Copies a window of bars of the code and kind into `out`: num > 0 bars from pos forward, else
  // |num| bars ending at pos (0: the newest bar). With `request` it asks the library for what is
  // missing (cancelling the slot's active request; noRefresh 1 spares the newest-bars request)
  // and tells the store's windows (kind 34) unless `snap`; `snap` rounds pos to its bar start and
  // probes forward for a stored bar. False when nothing could be copied.
  bool GetOneKLine(int codeId, int kind, std::uint32_t pos, int num, KLineResult* out, RequestSlot* slot, bool request,
                   int n = 0, int noRefresh = 0, bool snap = false);
  // Steps from the bar stamped `from` to the bar stamped `to`; -1 when a bar, the series or the
  // code is absent, or from is later than to.
  int CountBarsBetween(int codeId, int kind, std::uint32_t from, std::uint32_t to, int n = 0) const;
  // The time of the bar n bars after (n > 0) or before the bar stamped `time`, stopping at either
  // end; `time` itself when it is not stored.
  std::uint32_t GetTimeByOffset(int codeId, int kind, std::uint32_t time, int n, int nFactor = 0) const;
  // The markers of a period kind; false (out untouched) when none are kept.
  bool GetPeriodMarkers(int kind, std::vector<int>* out) const;
  // Bars of a code's series, in time order (readers and tests).
  std::vector<KLineBar> CopySeries(int codeId, std::uint32_t seriesKey) const;
  std::size_t GetCodeCount() const;

  // --- writes

  // The bars of a packet into the code's series (the library's thread); posts kind 6 and kind 30.
  bool SaveKLine(int codeId, int seriesKey, const KLinePacket* packet);
  // A live quote of the code (the library's thread, after the tick and uptrend stores): keeps the
  // newest 1-minute, 5-minute, day and 60-minute bars current, opening a bar when the quote starts
  // a period; posts kind 7. False only for a null record.
  virtual bool UpdateLiveBars(int codeId, MarketQuoteRecord* quote);
  // Base bars grouped into derived bars so far, by every store (tests count the incremental work).
  static std::int64_t GetMergeCount();
  // Drops the code's bars of the kind (and of its base kind for a derived kind) and tells the library.
  void ClearData(int codeId, int kind, int n = 0);

  // --- the formula registry (every operation holds the store's lock)
  CFormulaRegistry& GetFormulaRegistry() { return registry_; }
  void AddFormula(CFormularContent* record) { registry_.AddFormula(record); }
  void AddFormulaCopy(CFormularContent* record) { registry_.AddFormulaCopy(record); }
  CFormularContent* FindFormula(const CString& name) const { return registry_.FindFormula(name); }
  CFormularContent* GetFirstFormula() const { return registry_.GetFirstFormula(); }
  bool FormulaNameExists(const CString& name, const CFormularContent* own) const {
    return registry_.FormulaNameExists(name, own);
  }
  bool RemoveFormula(const CFormularContent* record) { return registry_.RemoveFormula(record); }
  void FindFormulasByName(const CString& text, std::map<CString, FormulaNameEntry>& out) const {
    registry_.FindFormulasByName(text, out);
  }
  bool RunFormula(const CString& name, const KLineBar* bars, int barsHeld, int periodKind, int minBegin, int end,
                  int firstValid, IndicatorResultSet* out) {
    return registry_.RunFormula(name, bars, barsHeld, periodKind, minBegin, end, firstValid, out);
  }

 protected:
  struct KLineSeries {
    std::map<std::uint32_t, KLineBar> bars;
    int unused = 0;
    std::uint32_t newestReceived = 0;  // newest bar of the last packet
    std::uint32_t builtFrom = 0;       // range of derived bars already built; 0 none
    std::uint32_t builtTo = 0;
  };
  struct KLineCodeEntry {
    std::map<std::uint32_t, KLineSeries> series;
    std::uint32_t lastUsed = 0;
  };

  // Groups the base series into the derived kind's series before a read, regrouping only what may
  // have changed since the last build; false when there is no base series.
  virtual bool BuildDerivedBars(KLineCodeEntry& entry, int codeId, int kind, int n);
  // A new live bar at `stamp` (replacing one of that stamp), and a live quote added to a bar.
  static void OpenLiveBar(KLineSeries& series, const MarketQuoteRecord* quote, std::uint32_t stamp);
  static void ExtendLiveBar(KLineBar* bar, const MarketQuoteRecord* quote);
  // One base bar into the open derived bar: the first of a group is copied whole, the others add to it.
  static void MergeIntoDerivedBar(bool first, const KLineBar& base, KLineBar* derived);
  // Marks every series of the code for regrouping on the next read.
  void ResetDerivedRanges(KLineCodeEntry& entry);
  // Frees the least recently used code once more than kMaxCodes are held.
  void EvictOldestCode();
  void RequestKLineData(DWORD typeKey, int codeId, int kind, std::uint32_t start, int num, RequestSlot* slot, int n,
                        std::uint32_t newestHeld);
  const KLineSeries* FindSeries(int codeId, int kind, int n) const;

  mutable CMyCriticalSection lock_;  // every member below; re-entered by nested calls
  std::map<std::uint32_t, KLineCodeEntry> codes_;
  std::map<int, std::vector<int>> markers_;  // never filled in this system
  int liveKinds_[4] = {35, 1, 5, 4};
  mutable CFormulaRegistry registry_{&lock_};
};
