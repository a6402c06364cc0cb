// CUptrendData: the hub's store of intraday minute lines: per code and trading day one point per
// minute of the session (price, running average price, volume). Whole days come from the K-line
// library (its thread); the current minute follows the live quotes. The intraday chart reads up
// to ten days at a time and runs indicator formulas over them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/DataBase.h"
#include "core/MyCriticalSection.h"
#include "marketdata/IndicatorResultSet.h"
#include "marketdata/KLineBar.h"
#include "marketdata/MarketData.h"
#include "platform/win/String.h"
#include "platform/wire/MarketRecords.h"

// One minute of a trading day.
struct UptrendPoint {
  std::uint32_t time = 0;  // the minute's end, seconds since 1970 UTC
  float price = 0;
  float average = 0;
  float volume = 0;
  std::int32_t value = -1;  // the received volume truncated, a fill value, or -1
};
static_assert(sizeof(UptrendPoint) == 20);

// One day of a read, in the caller's memory.
struct UptrendDayResult {
  static constexpr int kSlots = 1540;
  std::vector<UptrendPoint> points = std::vector<UptrendPoint>(kSlots);
  int capacity = kSlots;  // points the array holds
  float prevClose = 0;
  float high = 0;
  float low = 0;
  float maxVolume = 0;
  int count = 0;
  std::uint32_t dayKey = 0;
  std::uint32_t kept[3] = {0, 0, 0};  // kept[1] the newer, kept[2] the older traded day of a past day
  std::uint64_t revision = 0;  // the store's revision of the code's days this copy was taken at
  CString name;
  CString code;
  BYTE typeKey[3] = {0, 0, 0};
  BYTE zero = 0;
};

// A read of up to ten days and its summary.
struct UptrendResult {
  static constexpr int kMaxDays = 10;
  std::array<UptrendDayResult, kMaxDays> days;
  int daysCopied = 0;
  float referenceClose = 0;
  float maxHigh = 0;
  float minLow = 0;
  float maxVolume = 0;
};

class CUptrendData : public CDataBase {
 public:
  static constexpr std::size_t kMaxCodes = 100;
  static constexpr int kSlots = UptrendDayResult::kSlots;

  CUptrendData() = default;
  ~CUptrendData() override = default;

  // A day of the code from the library (its thread): the points laid out by minute, empty minutes
  // repeating the price; posts kind 8 and the hub's redraw notice. False for an unknown code.
  bool SaveUptrend(int codeId, DWORD dayKey, const UptrendPacket* packet);
  // A live quote of the code: its current minute (and the minutes skipped since); posts kind 9.
  // May move the quote's time back a minute at the end of a trading window.
  virtual void UpdateLiveUptrend(int codeId, MarketQuoteRecord* quote);
  // Up to ten days of the code, forward from the day (days > 0) or back to it (days <= 0); day 0 is
  // today (yesterday for a request without `withToday`). With `request` it asks the library for
  // the days. False when no day could be copied. UI thread.
  bool GetUptrend(int codeId, DWORD dayKey, int days, UptrendResult* out, RequestSlot* slot, bool request,
                  bool withToday);
  // One stored day into `out` (extended to now while the market is quiet), with the display range.
  bool CopyUptrendDay(int codeId, DWORD dayKey, UptrendDayResult* out);
  // A quote inside the running minute of a one-day read copied whole before (GetUptrend back from
  // today): when none of the code's days has changed since but that minute's figures, only the
  // minute, the day's range and the read's summary are copied. False (nothing changed in `out`)
  // when the read must be taken whole: a new minute, a day saved, a quiet market run on to now.
  bool CopyRunningMinute(int codeId, UptrendResult* out);
  // Runs the formula over the copied days, oldest first, through the K-line store's formula run.
  bool RunFormula(const CString& name, const UptrendResult* days, IndicatorResultSet* out);
  // Tells the library and drops the code's days.
  void ClearData(int codeId);
  // Drops every day at the end of a session.
  void Save() override;

  std::size_t GetCodeCount() const;
  int GetBarBufferCapacity() const;

 protected:
  struct UptrendDay {
    std::unique_ptr<UptrendPoint[]> points;
    int capacity = kSlots;
    float prevClose = 0;
    float high = 0;
    float low = 0;
    float maxVolume = 0;
    int count = -1;
    std::uint32_t dayKey = 0;
    std::uint32_t kept[3] = {0, 0, 0};
  };
  struct UptrendCodeEntry {
    std::map<std::uint32_t, UptrendDay> days;
    std::uint32_t lastUsed = 0;
    bool clampLogged = false;
    // Renewed by every change of the code's days but a quote inside the running minute.
    std::uint64_t revision = 0;
  };

  static UptrendDay NewDay();
  void EvictOldestCode();
  // A slot index no greater than the day's last slot (logged once per code when cut).
  int ClampSlot(UptrendCodeEntry& entry, int codeId, int slot);
  void Renew(UptrendCodeEntry& entry) { entry.revision = ++lastRevision_; }

  std::map<std::uint32_t, UptrendCodeEntry> codes_;
  mutable CMyCriticalSection lock_;
  std::vector<KLineBar> bars_;  // the formula run's bar buffer, grown only
  std::uint64_t lastRevision_ = 0;  // never reused, so a dropped code's revision never returns
};
