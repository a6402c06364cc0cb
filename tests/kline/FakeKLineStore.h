// FakeKLineStore: a K-line data port with bars, formulas, quotes and dictionary entries set by the
// test, bound for as long as it lives. Window reads copy the newest (or anchored) bars the way
// the store lays them out, formula runs fill one line per formula with the closes, and every call
// is recorded.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartbase/KLineDataPort.h"
#include "formula/FormularContent.h"

// The arguments of one GetOneKLine call. The fields are filled by position there, so their order
// must match that list; both slot ids are 0 when the caller passed no slot.
struct FakeKLineRead {
  int codeId;
  int kind;
  std::uint32_t pos;
  int num;
  int activeId;
  int nextId;
  bool request;
  int n;
  int noRefresh;
  bool snap;
};

// Keep one alive at a time: the destructor binds null without looking at which store is bound.
class FakeKLineStore : public IKLineDataPort {
 public:
  FakeKLineStore() { BindKLineDataPort(this); }
  ~FakeKLineStore() override { BindKLineDataPort(nullptr); }

  // --- what the test sets
  std::map<int, std::vector<KLineBar>> bars;  // per code, oldest first
  std::map<int, CodeDictItem> dict;
  std::map<int, MarketItem> quotes;
  std::map<int, int> digits;
  // Held through pointers so that the references AddFormula returns and the pointers FindFormula
  // returns stay good while the list grows. The order of adding decides which enabled formula
  // comes first.
  std::vector<std::unique_ptr<CFormularContent>> formulas;
  // UTF-8 names. A run of one of these returns false, yet it is still listed in runs.
  std::vector<std::string> failingFormulas;

  // A registered formula; enabled for every period unless told otherwise.
  CFormularContent& AddFormula(const char16_t* name, bool mainPane = false, bool enabled = true) {
    auto f = std::make_unique<CFormularContent>();
    f->name = name;
    f->onMainChart = mainPane ? 1 : 0;
    for (int i = 0; i < 14; ++i) f->periodEnabled[std::size_t(i)] = enabled ? 1 : 0;
    f->hLines.fill(-1e30f);  // no reference lines, as the formula set writes them
    formulas.push_back(std::move(f));
    return *formulas.back();
  }
  // Bars with closes rising from `first` by `step`, one a day from 2024-01-01.
  void AddBars(int codeId, int count, float first = 100, float step = 1) {
    std::vector<KLineBar>& list = bars[codeId];
    for (int i = 0; i < count; ++i) {
      KLineBar b;
      // The date goes on from the bars already held, so a second call for the same code appends
      // later days, while its closes start again at `first`.
      b.time = 1704067200u + std::uint32_t(list.size()) * 86400u;
      b.close = first + step * float(i);
      // With first 100 and step 1 the first bar closes at 100, opens at 99.5 and ranges from 98.5
      // to 101.
      b.open = b.close - step / 2;
      b.high = std::max(b.open, b.close) + 1;
      b.low = std::min(b.open, b.close) - 1;
      b.volume = 1000 + float(i);
      b.amount = 10000 + float(i);
      list.push_back(b);
    }
  }
  void AddProduct(int codeId, int digitsOfCode = 2) {
    CodeDictItem item;
    item.nCodeId = codeId;
    item.byType[0] = 1;
    item.byType[1] = 2;
    item.byType[2] = 3;
    item.nDigits = digitsOfCode;
    dict[codeId] = item;
    // The decimals go into two maps because the dictionary entry and GetSymbolDigits are answered
    // separately; a test that changes one leaves the other as it was.
    digits[codeId] = digitsOfCode;
  }

  // --- what the window did
  std::vector<FakeKLineRead> reads;
  std::vector<std::string> runs;  // formula names in run order
  std::vector<std::string> wholeRepaintFormulas;  // their line asks for whole-pane repaints
  struct Cancel {
    int requestId;
    DWORD key;
    int codeId;
  };
  std::vector<Cancel> cancels;

  // --- the port
  bool GetOneKLine(int codeId, int kind, std::uint32_t pos, int num, KLineResult* out, RequestSlot* slot, bool request,
                   int n, int noRefresh, bool snap) override {
    // Recorded before any check, so reads that return false are counted too.
    reads.push_back({codeId, kind, pos, num, slot ? slot->activeId : 0, slot ? slot->nextId : 0, request, n, noRefresh,
                     snap});
    auto it = bars.find(codeId);
    if (it == bars.end() || it->second.empty()) return false;
    const std::vector<KLineBar>& list = it->second;
    int end = int(list.size());  // one past the window's last bar
    // A position of 0 anchors at the newest bar. Any other value must equal a bar's time exactly;
    // there is no search for the nearest one.
    if (pos != 0) {
      auto at = std::find_if(list.begin(), list.end(), [pos](const KLineBar& b) { return b.time == pos; });
      if (at == list.end()) return false;
      end = int(at - list.begin()) + 1;
    }
    // The sign of num gives the direction from the anchor. With the anchor at index 9, -4 copies
    // bars 6 to 9 and 4 copies bars 9 to 12; both are cut at the ends of the list.
    const int want = std::abs(num);
    int begin = std::max(end - want, 0);
    if (num > 0) {
      begin = end - 1;
      end = std::min(begin + want, int(list.size()));
    }
    const int needed = int(list.size()) + 1000;
    // The buffer is replaced only when it is too small, so slots before the window can still hold
    // bars of an earlier read. Readers have to go by firstValid.
    if (out->capacity < needed) {
      out->bars.assign(std::size_t(needed) + 1, KLineBar{});
      out->capacity = needed;
    }
    // Backward windows fill from the end of the buffer, as the store does.
    const int copied = end - begin;
    // With 60 bars a fresh buffer has capacity 1060, so a window of 40 fills slots 1020 to 1059.
    const int start = out->capacity - copied;
    for (int i = 0; i < copied; ++i) out->bars[std::size_t(start + i)] = list[std::size_t(begin + i)];
    out->windowStart = start;
    out->firstValid = start;
    out->count = copied;
    out->total = copied;
    out->atNewest = end == int(list.size()) ? 1 : 0;
    out->maxHigh = 0;
    // The starting values suit positive prices below 1000000; a higher low would not replace this
    // one.
    out->minLow = 1000000.0f;
    out->maxVolume = out->maxAmount = 0;
    for (int i = begin; i < end; ++i) {
      const KLineBar& b = list[std::size_t(i)];
      out->maxHigh = std::max(out->maxHigh, std::max(b.high, b.close));
      out->minLow = std::min(out->minLow, std::min(b.low, b.close));
      out->maxVolume = std::max(out->maxVolume, b.volume);
      out->maxAmount = std::max(out->maxAmount, b.amount);
    }
    out->firstTime = list[std::size_t(begin)].time;
    return copied > 0;
  }
  bool RunFormula(const CString& name, const KLineBar* barArray, int barsHeld, int periodKind, int minBegin, int end,
                  int firstValid, IndicatorResultSet* out) override {
    runs.push_back(name.ToUtf8());
    // Cleared before the failure checks, so a failed run leaves no lines of an earlier one.
    out->Clear();
    if (std::find(failingFormulas.begin(), failingFormulas.end(), name.ToUtf8()) != failingFormulas.end()) return false;
    if (!FindFormula(name) || !barArray || end > barsHeld) return false;
    out->name = name;
    IndicatorLine& line = out->lines[0];
    line.Reserve(end);
    line.begin = minBegin;
    // The caller's end is one past the last bar, the line's end is the last bar itself.
    line.end = end - 1;
    // With no bars to run over, the minimum stays above the maximum.
    out->minimum = 1e30;
    out->maximum = -1e30;
    for (int i = minBegin; i < end; ++i) {
      line.values[i] = barArray[i].close / 10;
      out->minimum = std::min(out->minimum, line.values[i]);
      out->maximum = std::max(out->maximum, line.values[i]);
    }
    line.noIncremental = std::find(wholeRepaintFormulas.begin(), wholeRepaintFormulas.end(), name.ToUtf8()) !=
                         wholeRepaintFormulas.end();
    out->lineCount = 1;
    out->valid = 1;
    return true;
  }
  // Finds disabled formulas as well. The store keeps ownership, and null means the name was not
  // added.
  const CFormularContent* FindFormula(const CString& name) override {
    for (const auto& f : formulas)
      if (f->name == name) return f.get();
    return nullptr;
  }
  const CFormularContent* GetFirstFormula() override {
    for (const auto& f : formulas)
      if (f->IsEnabled()) return f.get();
    return nullptr;
  }
  std::vector<KLineFormulaEntry> CopyFormulaList() override {
    std::vector<KLineFormulaEntry> out;
    for (const auto& f : formulas) out.push_back({f->name, f->onMainChart != 0, f->IsEnabled()});
    return out;
  }
  bool GetOneMarket(int codeId, MarketItem* out) override {
    auto it = quotes.find(codeId);
    if (it == quotes.end()) return false;
    *out = it->second;
    return true;
  }
  bool GetOneDict(int codeId, CodeDictItem* out) override {
    auto it = dict.find(codeId);
    if (it == dict.end()) return false;
    *out = it->second;
    return true;
  }
  std::map<int, std::vector<int>> markers;  // per period kind
  bool GetPeriodMarkers(int kind, std::vector<int>* out) override {
    auto it = markers.find(kind);
    if (it == markers.end()) return false;
    *out = it->second;
    return true;
  }
  int GetSymbolDigits(int codeId) override {
    auto it = digits.find(codeId);
    // A code without an entry gets three decimals.
    return it == digits.end() ? 3 : it->second;
  }
  void CancelMarketRequest(int requestId, DWORD key, int codeId) override {
    // Id 0 stands for no request, so such calls are left out of the record.
    if (requestId != 0) cancels.push_back({requestId, key, codeId});
  }
};
