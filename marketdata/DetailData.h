// CDetailData: the hub's tick store: per code the trade-by-trade ticks keyed by their tick index,
// filled by the K-line library's packets (its thread) and by ticks built from live quotes until
// the library's catch up. The tick lists and the tick chart read windows of ticks (asking the
// library for what is missing) and run indicator formulas over ticks.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/DataBase.h"
#include "core/MyCriticalSection.h"
#include "marketdata/IndicatorResultSet.h"
#include "marketdata/KLineBar.h"
#include "marketdata/MarketData.h"
#include "platform/win/String.h"
#include "platform/wire/MarketRecords.h"

// A tick as the store keeps it: the received record's first 16 bytes and whether it was built
// from a live quote.
struct StoredTick {
  DWORD time = 0;
  float price = 0;
  float volume = 0;  // a live tick holds the quote's three status letters in its low bytes
  BYTE kept[4] = {};
  int liveBuilt = 0;
};
static_assert(sizeof(StoredTick) == 20);

// A tick window's result block: entries are TickRecords, the index in place of the live flag.
struct TickResult {
  std::vector<TickRecord> ticks;  // `capacity` entries once grown
  int capacity = 0;
  int windowStart = 0;  // entry of the window's first tick
  int firstValid = 0;   // entry of the oldest tick copied
  int count = 0;        // ticks in the window
  int total = 0;        // ticks copied
  int lastIndex = 0;    // the code's highest tick index at the read
  CString name;         // the dictionary's display name
  CString code;         // the code text
  BYTE typeKey[3] = {0, 0, 0};
  BYTE zero = 0;
};

class CDetailData : public CDataBase {
 public:
  static constexpr std::size_t kMaxCodes = 100;

  CDetailData() = default;
  ~CDetailData() override = default;

  // Copies a window of the code's ticks into `out`: num > 0 ticks from the tick `index` forward,
  // else |num| ticks ending at it (-1: the newest). Only ticks whose volume lies within the bounds
  // count (a bound within 1e-8 of 0 is unset). With `request` it asks the library for the received
  // ticks the window lacks. False when there was nothing to copy. UI thread.
  bool GetOneDetail(int codeId, int index, int num, TickResult* out, RequestSlot* slot, bool request,
                    BYTE unused = 0, float low = 0, float high = 0);
  // The library's ticks of a code (its thread); posts kind 10 and kind 30.
  bool SaveTicks(int codeId, const TickPacket* packet);
  // True when the packet's newest tick comes after the held ones by index but before them by time:
  // the held ticks belong to another trading day.
  bool IsTickDataStale(int codeId, const TickPacket* packet);
  // A live quote of the code: a tick after the last one once the code has received ticks (its
  // first quote only creates the entry); posts kind 11.
  virtual void AddLiveTick(int codeId, MarketQuoteRecord* quote);
  // Frees the code's ticks.
  void ClearCode(int codeId);
  // Frees the ticks of every code of that product kind; codes unknown to the dictionary stay.
  virtual void ClearCodesOfKind(std::uint8_t kind);
  // Drops every tick at the end of a session.
  void Save() override;
  // Runs the formula over the ticks of a result block (each tick a bar of one price) through the
  // K-line store's formula run.
  bool RunFormula(const CString& name, const TickResult* ticks, int minBegin, int end, IndicatorResultSet* out);

  // Copies of a code's ticks by index, and its run fields (readers and tests).
  std::map<std::uint32_t, StoredTick> CopyTicks(int codeId) const;
  bool GetIndexes(int codeId, int* firstIndex, int* newestReceived, int* lastIndex) const;
  std::size_t GetCodeCount() const;
  int GetBarBufferCapacity() const;

 protected:
  struct TickCodeEntry {
    std::map<std::uint32_t, StoredTick> ticks;
    int unused = 0;
    int firstIndex = 0;      // first index of the unbroken run of received ticks up to the newest
    int newestReceived = 0;  // index of the newest received tick
    int lastIndex = 0;       // highest index held
    std::uint32_t lastUsed = 0;
  };

  void RequestTickData(DWORD typeKey, int codeId, int pos, int num, RequestSlot* slot, int newest, int first);
  void EvictOldestCode();

  std::map<std::uint32_t, TickCodeEntry> codes_;
  mutable CMyCriticalSection lock_;
  std::vector<KLineBar> bars_;  // the formula run's bar buffer, grown in steps of 1024
  bool autoRequested_ = false;  // older ticks were asked for without a caller's request
  int rememberedOldest_ = 0;    // the oldest index that request was sent for
};
