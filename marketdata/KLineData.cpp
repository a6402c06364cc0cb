/*
 * Keeps K-line bars in memory per code and per period, ordered by bar time, with lock_ guarding
 * the map. SaveKLine merges received packets into a series. GetOneKLine copies a window of bars
 * into the caller's result and, when asked to, requests missing bars through CDataInterface.
 * Derived periods are requested as bars of a smaller base period and built from them before a
 * lookup. The period functions at the top fix the bar lengths, base periods and series keys on
 * which the store's methods have to agree.
 */
#include "marketdata/KLineData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/ClientConfig.h"
#include "core/DataChangeKind.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "core/ServerTime.h"
#include "formula/FormulaSet.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"

// Nine fields of 4 bytes without padding; GetOneKLine fills whole arrays of these bars bytewise.
static_assert(sizeof(KLineBar) == 36);

namespace {

// Extra slots in a result array beyond the stored bars, and the most bars copied in addition to
// the wanted window.
constexpr int kSpareBars = 1000;

DWORD KLineDataTypeKeyOf(const BYTE (&bytes)[3]) { return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16; }

std::uint32_t DownTo(std::uint32_t time, std::uint64_t period) {
  return period == 0 ? time : std::uint32_t(time / period * period);
}
// A time already on a boundary is kept: with period 300, 900 stays 900 while 1000 becomes 1200.
// DownTo turns 1000 into 900.
std::uint32_t UpTo(std::uint32_t time, std::uint64_t period) {
  if (period == 0 || time % period == 0) return time;
  return std::uint32_t((time / period + 1) * period);
}

// A custom kind with a factor below 1 has no period: it is refused rather than divided by.
bool IsCustomWithoutFactor(int kind, int n) { return (kind == 15 || kind == 16 || kind == 17) && n < 1; }

// A derived series carries its factor in the upper 16 bits: kind 16 with n 3 gives 3 << 16 | 16 =
// 196624. The factor counts for fixed derived kinds such as 2 as well, so a lookup needs the same
// n as the build. For other kinds n is ignored.
std::uint32_t SeriesKey(int kind, int n) {
  return IsDerivedKind(kind) ? std::uint32_t(n) << 16 | std::uint32_t(kind & 0xFFFF) : std::uint32_t(kind);
}

// Converting a NaN or an out-of-range float to an integer is undefined in C++, so both are caught
// first. NaN becomes -1, the mark for an unset volume. The upper limit rounds to 2147483648 as a
// float, hence >=.
std::int32_t TruncToInt(float v) {
  if (std::isnan(v)) return -1;
  if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

void DisposeMark(WPARAM, LPARAM lParam) { delete reinterpret_cast<KLineRequestMark*>(lParam); }

}  // namespace

// --- period kinds

std::uint32_t GetPeriodSeconds(int n, int kind) {
  switch (kind) {
    case 1: return 300;
    case 2: return 900;
    case 3: return 1800;
    case 4: return 3600;
    case 5: return 86400;
    case 6: return 604800;
    case 7: return 2592000;
    case 8: return 31536000;
    case 15: return n > 0 ? std::uint32_t(n) * 86400u : 0;
    case 16: return n > 0 ? std::uint32_t(n) * 60u : 0;
    case 17: return n > 0 ? std::uint32_t(n) * 3600u : 0;
    case 35: return 60;
    default: return 0;
  }
}

// The period whose bars are requested and stored to build `kind`. The kinds mapped to another one
// here must be the same as those in IsDerivedKind; the rest are their own base.
int GetBaseKind(int kind) {
  switch (kind) {
    case 2: case 3: return 1;
    case 6: case 7: case 8: case 15: return 5;
    case 16: return 35;
    case 17: return 4;
    default: return kind;
  }
}

// Scales a request from bars of `kind` to bars of its base. Kind 2 needs 900 / 300 = 3. Week,
// month and year count 5, 22 and 264 (12 x 22) daily bars, fewer than their calendar days.
int GetBaseBarsPerBar(int n, int kind) {
  switch (kind) {
    case 2: return 3;
    case 3: return 6;
    case 6: return 5;
    case 7: return 22;
    case 8: return 264;
    case 15: case 16: case 17: return n;
    default: return 1;
  }
}

// Boundaries are multiples of the period since 1970 UTC. Kinds not listed return the time as it
// is, and so does a custom kind with a factor of 0 or less, since its period becomes 0. The 64-bit
// product keeps a large factor from overflowing.
std::uint32_t GetBarStart(std::uint32_t time, int n, int kind) {
  switch (kind) {
    case 1: return DownTo(time, 300);
    case 2: return DownTo(time, 900);
    case 3: return DownTo(time, 1800);
    case 4: return DownTo(time, 3600);
    case 15: return DownTo(time, std::uint64_t(std::max(n, 0)) * 86400);
    case 16: return DownTo(time, std::uint64_t(std::max(n, 0)) * 60);
    case 17: return DownTo(time, std::uint64_t(std::max(n, 0)) * 3600);
    default: return time;
  }
}

std::uint32_t GetBarEnd(std::uint32_t time, int n, int kind) {
  switch (kind) {
    case 1: return UpTo(time, 300);
    case 2: return UpTo(time, 900);
    case 3: return UpTo(time, 1800);
    case 16: return UpTo(time, std::uint64_t(std::max(n, 0)) * 60);
    case 17: return UpTo(time, std::uint64_t(std::max(n, 0)) * 3600);
    default: return time;
  }
}

bool IsDerivedKind(int kind) {
  switch (kind) {
    case 2: case 3: case 6: case 7: case 8: case 15: case 16: case 17: return true;
    default: return false;
  }
}

// Has to run before any key or period is computed: kinds 36 to 38 have no entry in the switches
// above. The caller's n is overwritten, so 37 is two hours whatever n was.
void MapFixedCustomKind(int& kind, int& n) {
  if (kind == 36) kind = 16, n = 3;
  else if (kind == 37) kind = 17, n = 2;
  else if (kind == 38) kind = 17, n = 4;
}

// --- the store

CKLineData::CKLineData() = default;

CKLineData::~CKLineData() {
  // Withdraws the registry only if it is still the registered one, so the global pointer does not
  // outlive registry_.
  if (GetFormulaSetRegistry() == &registry_) SetFormulaSetRegistry(nullptr);
}

bool CKLineData::Load() {
  SerializeFormularSet(true, registry_, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
  return true;
}

// The formulas are written before they are destroyed. Afterwards the store holds neither bars nor
// formulas, so a second call without Load would pass an empty registry to the writer.
void CKLineData::Save() {
  SerializeFormularSet(false, registry_, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
  CScopedLock guard(lock_);
  codes_.clear();
  registry_.RemoveAllFormulas();
}

void CKLineData::ResetDerivedRanges(KLineCodeEntry& entry) {
  for (auto& [key, series] : entry.series) series.builtFrom = series.builtTo = 0;
}

// The caller holds lock_. SaveKLine calls this before it adds a code, and a map of exactly
// kMaxCodes is left alone, so it can reach kMaxCodes + 1 entries. Of equally old codes the first
// in key order goes.
void CKLineData::EvictOldestCode() {
  if (codes_.size() <= kMaxCodes) return;
  auto oldest = codes_.begin();
  for (auto it = codes_.begin(); it != codes_.end(); ++it) {
    if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
  }
  codes_.erase(oldest);
}

// The sign of num is the direction: positive asks forward from start, zero or negative asks
// backward. The count is padded, converted to base bars and held between 500 and 32767. For num
// -200 of kind 2, 200 + 30 = 230 bars times 3 are sent as -690. It touches no series, so
// GetOneKLine can call it with or without lock_ held.
void CKLineData::RequestKLineData(DWORD typeKey, int codeId, int kind, std::uint32_t start, int num, RequestSlot* slot,
                                  int n, std::uint32_t newestHeld) {
  CDataInterface* di = CDataInterface::GetInstance();
  // A slot has one request under way at a time; the earlier one is cancelled before the next is
  // sent.
  if (slot && slot->activeId != 0) {
    CancelRecord cancel{typeKey, codeId, slot->activeId};
    di->CancelRequest(&cancel);
  }
  std::int64_t wanted = num;
  if (num > 0) {
    // The newest bars (start 0) are asked for as they are: there is nothing to widen back from; a
    // start nearer to 1970 than the widening stops at 1970 instead of wrapping into the future.
    if (start != 0) {
      const std::uint64_t back = 100ull * GetPeriodSeconds(n, kind);
      // Stops at 1 and not at 0, because 0 means the newest bars and is replaced by the server
      // time below.
      start = start > back ? std::uint32_t(start - back) : 1;
    }
    wanted += 100;
  } else {
    wanted -= 30;
  }
  std::int64_t magnitude = std::max<std::int64_t>(std::llabs(wanted) * GetBaseBarsPerBar(n, kind), 500);
  magnitude = std::min<std::int64_t>(magnitude, 32767);  // the record holds 16 bits; the sign must survive
  const short count = short(num > 0 ? magnitude : -magnitude);
  if (start == 0) start = GetMarketServerTime() + 500;
  KLineRequest request{slot ? slot->nextId : 0, typeKey, codeId, start, count, 0, GetBaseKind(kind), newestHeld};
  di->RequestKLine(&request);
}

// Works in three steps: find the anchor bar for pos, copy the bars around it under the lock, then
// compute the window's figures from the copy. pos 0 means the newest bar. A false result may still
// have sent a request, so a caller can try again once the bars have arrived.
bool CKLineData::GetOneKLine(int codeId, int kind, std::uint32_t pos, int num, KLineResult* out, RequestSlot* slot,
                             bool request, int n, int noRefresh, bool snap) {
  if (!out) return false;
  if (request) {
    WriteLog(4, u"CKLineData::GetOneKLine(), ID:%d, kind:%d, pos:%d, num:%d", codeId, kind, pos, num);
    if (!snap) {
      NotifyAllWithPayload(kKindKLineHistoryWanted,
                           [&] { return LPARAM(new KLineRequestMark{codeId, pos, num > 0 ? 1 : -1}); }, &DisposeMark);
    }
  }
  MapFixedCustomKind(kind, n);
  if (IsCustomWithoutFactor(kind, n)) {
    WriteLog(1, u"CKLineData::GetOneKLine(), kind %d without a factor (%d) refused", kind, n);
    return false;
  }
  // Rounds to the start of a bar because the lookup below needs an exact key. A pos of 0 stays 0
  // and keeps its meaning.
  if (snap && kind >= 1 && kind <= 17) pos = GetBarStart(pos, n, kind);

  CodeDictItem entry;
  if (!CData::GetInstance()->GetDict()->GetOneDict(codeId, &entry)) return false;
  out->name = entry.strName;
  out->code = entry.strCode;
  std::copy(std::begin(entry.byType), std::end(entry.byType), out->typeKey);
  out->zero = 0;
  const DWORD typeKey = KLineDataTypeKeyOf(entry.byType);
  // Widened before the sign is turned, since the lowest int has no positive counterpart.
  const unsigned wanted = num > 0 ? unsigned(num) : unsigned(-std::int64_t(num));

  bool requestSent = false;
  std::uint32_t nextStart = pos;
  std::uint32_t newestReceived = 0;
  {
    CScopedLock guard(lock_);
    out->windowStart = 0;
    out->firstValid = 0;
    out->maxVolume = 0;
    auto code = codes_.find(std::uint32_t(codeId));
    if (code == codes_.end()) {
      if (request) RequestKLineData(typeKey, codeId, kind, pos, num, slot, n, 0);
      return false;
    }
    const std::uint32_t key = SeriesKey(kind, n);
    // Built before the lookup, because a derived series may first come into being here.
    if (IsDerivedKind(kind)) BuildDerivedBars(code->second, codeId, kind, n);
    code->second.lastUsed = GetMarketServerTime();
    auto found = code->second.series.find(key);
    if (found == code->second.series.end()) {
      if (request) RequestKLineData(typeKey, codeId, kind, pos, num, slot, n, 0);
      return false;
    }
    const KLineSeries& series = found->second;
    newestReceived = series.newestReceived;

    std::map<std::uint32_t, KLineBar>::const_iterator anchor;
    if (pos == 0) {
      if (request && noRefresh != 1) {
        RequestKLineData(typeKey, codeId, kind, 0, num, slot, n, series.newestReceived);
        requestSent = true;
      }
      // No bars follow the newest one, so a forward window from pos 0 has nothing to return.
      if (num > 0 || series.bars.empty()) return false;
      anchor = std::prev(series.bars.end());
    } else {
      anchor = series.bars.find(pos);
      if (anchor == series.bars.end()) {
        if (request) RequestKLineData(typeKey, codeId, kind, pos, num, slot, n, 0);
        if (!snap) return false;
        const std::uint32_t period = GetPeriodSeconds(n, kind);
        // Looks for a later bar at growing distances, for instance across a gap in trading. The
        // steps of 1, 2, 3, 8, 10, 18, 21, 32 and 36 periods add up, so the places tried are 1, 3,
        // 6, 14, 24, 42, 63, 95 and 131 periods after pos. Only an exact hit counts.
        for (std::uint32_t i = 1; i <= 9 && anchor == series.bars.end(); ++i) {
          pos += i * std::max<std::uint32_t>(i / 2, 1) * period;
          anchor = series.bars.find(pos);
        }
        if (anchor == series.bars.end()) return false;
      }
    }

    const int needed = int(series.bars.size()) + kSpareBars;
    if (out->capacity < needed) {
      // One more bar than the capacity is allocated. That last one stays zero except for
      // intVolume, so a read one past the end meets a defined bar. The others are filled with 0xFF
      // bytes, which makes their floats NaN and their integers -1. The array only grows; a large
      // enough one is reused without being refilled.
      out->bars.assign(std::size_t(needed) + 1, KLineBar{});
      std::memset(static_cast<void*>(out->bars.data()), 0xFF, sizeof(KLineBar) * std::size_t(needed));
      out->bars[std::size_t(needed)].intVolume = -1;
      out->capacity = needed;
    }
    KLineBar* bars = out->bars.data();
    if (num > 0) {
      int forward = 0;
      std::uint32_t lastForward = anchor->first;
      for (auto it = anchor; it != series.bars.end() && forward < num; ++it, ++forward) {
        bars[kSpareBars + forward] = it->second;
        lastForward = it->first;
      }
      int backward = 0;
      for (auto it = std::make_reverse_iterator(std::next(anchor)); it != series.bars.rend() && backward < kSpareBars;
           ++it, ++backward) {
        bars[kSpareBars - 1 - backward] = it->second;
      }
      out->windowStart = kSpareBars;
      out->count = forward;
      out->total = forward + backward;
      out->firstValid = kSpareBars - backward;
      // Fewer bars than wanted: the request at the end continues from the last one reached.
      if (forward < num) nextStart = lastForward;
    } else {
      // Bars are laid down from the array's end, the anchor in the last slot. With 300 bars held,
      // a capacity of 1300 and num -200 from the newest, all 300 are copied, firstValid is 1000,
      // windowStart 1100 and count 200. With num -400 the window starts at firstValid with count
      // 300, and the follow-up request goes back from the oldest bar.
      const unsigned limit = wanted + kSpareBars;
      unsigned copied = 0;
      std::uint32_t oldest = anchor->first;
      for (auto it = std::make_reverse_iterator(std::next(anchor)); it != series.bars.rend() && copied < limit;
           ++it, ++copied) {
        bars[out->capacity - 1 - int(copied)] = it->second;
        oldest = it->first;
      }
      out->total = int(copied);
      out->firstValid = out->capacity - int(copied);
      out->count = int(std::min(copied, wanted));
      if (copied >= wanted) {
        out->windowStart = out->capacity - int(wanted);
      } else {
        out->windowStart = out->firstValid;
        nextStart = oldest;
      }
    }
    const std::uint32_t newest = series.bars.rbegin()->first;
    out->atNewest = out->count > 0 && bars[out->windowStart + out->count - 1].time == newest ? 1 : 0;
  }

  // The window's figures, on the caller's own array.
  out->maxHigh = 0;
  // Start value for the minimum; an empty window keeps it, with maxHigh at 0. The close is
  // compared too, so a close outside its bar's high and low still falls within the figures.
  out->minLow = 1000000.0f;
  out->maxVolume = 0;
  out->maxAmount = 0;
  for (int i = out->windowStart; i < out->windowStart + out->count; ++i) {
    const KLineBar& b = out->bars[std::size_t(i)];
    out->maxHigh = std::max(out->maxHigh, std::max(b.high, b.close));
    out->minLow = std::min(out->minLow, std::min(b.low, b.close));
    out->maxVolume = std::max(out->maxVolume, b.volume);
    out->maxAmount = std::max(out->maxAmount, b.amount);
  }
  if (out->count > 0) out->firstTime = out->bars[std::size_t(out->windowStart)].time;

  if (unsigned(out->count) < wanted && request && !requestSent) {
    std::uint32_t start = nextStart;
    // Bars after newestReceived did not come from a packet, so a forward request starts no later
    // than that bar and fetches them as well.
    if (num > 0 && newestReceived != 0) start = std::min(start, newestReceived);
    RequestKLineData(typeKey, codeId, kind, start, num, slot, n, 0);
  }
  return true;
}

// Merges a packet into one series, creating the code and the series if needed, even for a packet
// without bars. Bars of a known time are overwritten, except that a live-built bar matched by the
// packet's newest one is merged.
bool CKLineData::SaveKLine(int codeId, int seriesKey, const KLinePacket* packet) {
  if (!packet || (packet->count > 0 && !packet->bars)) return false;
  // Read before the lock: the client file.
  const bool eightHours = ReadClientIniInt(clientini::kKLine8Hour) != 0;
  {
    CScopedLock guard(lock_);
    auto code = codes_.find(std::uint32_t(codeId));
    if (code == codes_.end()) {
      // Evicting before the insertion keeps the new entry, whose lastUsed is not set yet, from
      // being chosen as the oldest.
      EvictOldestCode();
      code = codes_.emplace(std::uint32_t(codeId), KLineCodeEntry{}).first;
    }
    KLineCodeEntry& entry = code->second;
    entry.lastUsed = GetMarketServerTime();
    if (eightHours) entry.lastUsed -= 28800;
    KLineSeries& series = entry.series[std::uint32_t(seriesKey)];
    ResetDerivedRanges(entry);
    // Order 1 puts the newest bar first, otherwise it is last. For an empty packet the subtraction
    // wraps, but the index is then not used.
    const DWORD newestIndex = packet->order == 1 ? 0 : packet->count - 1;
    for (DWORD i = 0; i < packet->count; ++i) {
      const KLinePacketBar& p = packet->bars[i];
      auto [it, added] = series.bars.try_emplace(p.time);
      KLineBar& bar = it->second;
      if (added) bar.intVolume = -1;
      // The bar still forming may have moved on through quotes since the packet was made. High and
      // low are only widened and the live close is kept: a live high of 10.5 survives a packet
      // high of 10.2. Clearing liveBuilt below lets the next packet replace the bar whole, unless
      // quotes touch it again.
      if (bar.liveBuilt && i == newestIndex) {
        bar.open = p.open;
        if (p.high > bar.high) bar.high = p.high;
        if (p.low < bar.low) bar.low = p.low;
        bar.volume = p.volume;
      } else {
        bar.time = p.time;
        bar.open = p.open;
        bar.high = p.high;
        bar.low = p.low;
        bar.close = p.close;
        bar.volume = p.volume;
      }
      bar.amount = p.amount;
      bar.intVolume = TruncToInt(p.volume);
      bar.liveBuilt = 0;
    }
    if (packet->count > 0) series.newestReceived = packet->bars[newestIndex].time;
  }
  // Sent after the lock is released, so receivers that read the store are not called with it held
  // here.
  NotifyAll(kKindKLineStored, codeId);
  CData::GetInstance()->NotifyQuotesRefresh();
  return true;
}

void CKLineData::ClearData(int codeId, int kind, int n) {
  MapFixedCustomKind(kind, n);
  if (IsCustomWithoutFactor(kind, n)) {
    WriteLog(1, u"CKLineData::ClearData(), kind %d without a factor (%d) refused", kind, n);
    return;
  }
  const int baseKind = GetBaseKind(kind);
  {
    CScopedLock guard(lock_);
    auto code = codes_.find(std::uint32_t(codeId));
    if (code != codes_.end()) {
      auto& series = code->second.series;
      if (IsDerivedKind(kind)) {
        // The base goes too, otherwise the derived bars would be built again from the old data.
        // Series derived from the same base with another kind or factor stay.
        series.erase(std::uint32_t(baseKind));
        series.erase(SeriesKey(kind, n));
      } else {
        series.erase(std::uint32_t(kind));
      }
      if (series.empty()) codes_.erase(code);
    }
  }
  CDataInterface* di = CDataInterface::GetInstance();
  // Without a bound library only the bars in memory are cleared.
  if (!di->IsKLineLibraryBound()) return;
  WriteLog(3, u"ClearData, ");
  ClearDataRequest clear{0, IsDerivedKind(kind) ? baseKind : kind, codeId};
  di->ClearData(&clear);
}

// The caller holds lock_ and uses the pointer only while holding it, since eviction or ClearData
// can destroy the series. Derived bars are not built here, only looked up.
const CKLineData::KLineSeries* CKLineData::FindSeries(int codeId, int kind, int n) const {
  MapFixedCustomKind(kind, n);
  auto code = codes_.find(std::uint32_t(codeId));
  if (code == codes_.end()) return nullptr;
  auto series = code->second.series.find(SeriesKey(kind, n));
  return series == code->second.series.end() ? nullptr : &series->second;
}

// Counts steps, not bars: from 0 to 900 in five-minute bars gives 3, and equal times give 0. Both
// times must be keys of stored bars; if not, or if from lies after to, the result is -1.
int CKLineData::CountBarsBetween(int codeId, int kind, std::uint32_t from, std::uint32_t to, int n) const {
  if (from > to) return -1;
  CScopedLock guard(lock_);
  const KLineSeries* series = FindSeries(codeId, kind, n);
  if (!series) return -1;
  auto a = series->bars.find(from), b = series->bars.find(to);
  if (a == series->bars.end() || b == series->bars.end()) return -1;
  return int(std::distance(a, b));
}

// Here n is the number of bars to move and nFactor the period's factor. The move stops at the
// first or last bar, so -5 from the third bar returns the first one's time. An unknown series or
// time returns `time` unchanged.
std::uint32_t CKLineData::GetTimeByOffset(int codeId, int kind, std::uint32_t time, int n, int nFactor) const {
  CScopedLock guard(lock_);
  const KLineSeries* series = FindSeries(codeId, kind, nFactor);
  if (!series) return time;
  auto it = series->bars.find(time);
  if (it == series->bars.end()) return time;
  for (; n > 0 && std::next(it) != series->bars.end(); --n) ++it;
  for (; n < 0 && it != series->bars.begin(); ++n) --it;
  return it->first;
}

bool CKLineData::GetPeriodMarkers(int kind, std::vector<int>* out) const {
  CScopedLock guard(lock_);
  auto it = markers_.find(kind);
  if (it == markers_.end() || !out) return false;
  *out = it->second;
  return true;
}

// Takes a finished key as SeriesKey forms it, so kinds 36 to 38 are not mapped. The bars are
// copied in time order, and the caller can use them without the lock.
std::vector<KLineBar> CKLineData::CopySeries(int codeId, std::uint32_t seriesKey) const {
  CScopedLock guard(lock_);
  std::vector<KLineBar> out;
  auto code = codes_.find(std::uint32_t(codeId));
  if (code == codes_.end()) return out;
  auto series = code->second.series.find(seriesKey);
  if (series == code->second.series.end()) return out;
  for (const auto& [time, bar] : series->second.bars) out.push_back(bar);
  return out;
}

std::size_t CKLineData::GetCodeCount() const {
  CScopedLock guard(lock_);
  return codes_.size();
}
