// CKLineData: the K-line store of the hub (bars per code and period, the formula registry).
// The data interface feeds it from the K-line library; the hub loads and empties it.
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

// So far the operations that the hub, the data interface and the charts call; it keeps no bars yet.
class CKLineData : public CDataBase {
 public:
  // The start-up step of every login.
  bool Load() override { return true; }
  // Drops every bar at the end of a session.
  void Save() override {}
  // A live quote of the code: its newest bars (the quote store, last of the three). False:
  // nothing changed.
  virtual bool UpdateLiveBars(int codeId, MarketQuoteRecord* quote) { return false; }
  // Bars of a code and K-line type. False: nothing stored.
  bool SaveKLine(int codeId, int klineType, const KLinePacket* packet) { return false; }
  // Copies a window of bars of the code and kind into `out` (num > 0 forward from pos, else |num|
  // bars ending at pos, 0 the newest). False when nothing could be copied; nothing is kept yet.
  bool GetOneKLine(int codeId, int kind, std::uint32_t pos, int num, KLineResult* out, RequestSlot* slot, bool request,
                   int n = 0, int noRefresh = 0, bool snap = false) {
    return false;
  }

  // --- the formula registry (every operation holds the store's lock)
  CFormulaRegistry& GetFormulaRegistry() { return registry_; }
  CFormularContent* FindFormula(const CString& name) const { return registry_.FindFormula(name); }
  CFormularContent* GetFirstFormula() const { return registry_.GetFirstFormula(); }
  bool RunFormula(const CString& name, const KLineBar* bars, int barsHeld, int periodKind, int minBegin, int end,
                  int firstValid, IndicatorResultSet* out) {
    return registry_.RunFormula(name, bars, barsHeld, periodKind, minBegin, end, firstValid, out);
  }

 protected:
  mutable CMyCriticalSection lock_;  // every member below; re-entered by nested calls
  mutable CFormulaRegistry registry_{&lock_};
};
