/*
 * Stores the intraday line of each code and day as one slot per session minute and hands out
 * copies of it. SaveUptrend lays a received packet into the slots; UpdateLiveUptrend then carries
 * a day that is already stored forward with each quote. GetUptrend may send a request, picks the
 * stored days and copies them through CopyUptrendDay, while CopyRunningMinute refreshes the last
 * point of such a copy as long as its revision still matches. One lock guards the stored days and
 * the formula's bars. Session look-ups and settings reads come before it, and windows are notified
 * after it is released.
 */
#include "marketdata/UptrendData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/DataChangeKind.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "core/ServerTime.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/TimeHelpers.h"

namespace {

// The third byte lands in bits 16-23, where UpdateLiveUptrend reads the kind back: bytes 1, 2, 3
// give 0x030201.
DWORD UptrendDataTypeKeyOf(const BYTE (&bytes)[3]) { return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16; }

// A previous close that passes this test marks a day that has no line to show.
bool UptrendDataIsNearZero(float v) { return v > -1e-8f && v < 1e-8f; }

// A copied day's display range (the stored day keeps its own): a flat or nearly flat day is given
// some height below its high, and a day without volume a volume scale of one.
void UptrendDataDisplayRange(UptrendDayResult* out) {
  const float p = out->prevClose, h = out->high, l = out->low;
  // The day's height relative to its low. With a previous close of 0.4, a high of 0.4 and a low of
  // 0.395 this is about 0.013, under 0.03, so the low shown becomes 0.388. From a previous close
  // of 5 upwards only an exactly flat day is widened.
  const float a = (h - l) / l;
  if (p < 0.5f && a < 0.03f) out->low = h * 0.97f;
  else if (p >= 0.5f && p < 5 && a < 0.01f) out->low = h * 0.99f;
  else if (p >= 5 && h == l) out->low = h * 0.99f;
  if (UptrendDataIsNearZero(out->maxVolume)) out->maxVolume = 1.0f;
}

// A read's summary over its copied days; the reference close is the oldest day's for a forward
// read, the newest day's for a read back.
void UptrendDataSummarize(UptrendResult* out, int copied, bool forward) {
  out->daysCopied = copied;
  out->maxHigh = 0;
  out->maxVolume = 0;
  // Starts from a real low, because a start at 0 would win every comparison below.
  out->minLow = copied > 0 ? out->days[0].low : 0;
  for (int i = 0; i < copied; ++i) {
    const UptrendDayResult& d = out->days[std::size_t(i)];
    out->maxHigh = std::max(out->maxHigh, d.high);
    out->maxVolume = std::max(out->maxVolume, d.maxVolume);
    out->minLow = std::min(out->minLow, d.low);
  }
  // A forward read lists its days in ascending order and a read back in descending order, so
  // either index picks the copied day with the highest key.
  out->referenceClose = copied == 0 ? 0 : out->days[std::size_t(forward ? copied - 1 : 0)].prevClose;
}

std::int32_t UptrendDataTruncToInt(float v) {
  // Converting NaN or a float beyond the int range is undefined in C++, so these cases are settled
  // before the cast. 7.9 gives 7.
  if (std::isnan(v)) return -1;
  if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

// The start of the following minute, also for a time exactly on a minute: both 120 and 179 give
// 180.
std::uint32_t MinuteEnd(std::uint32_t t) { return (t / 60 + 1) * 60; }

}  // namespace

CUptrendData::UptrendDay CUptrendData::NewDay() {
  UptrendDay day;
  // The array has its full size from the start and never grows, so each index has to be below
  // kSlots; ClampSlot sees to that.
  day.points.reset(new UptrendPoint[kSlots]);
  std::memset(static_cast<void*>(day.points.get()), 0xFF, sizeof(UptrendPoint) * kSlots);
  // The numbers no save has written yet carry the same pattern (a count of -1).
  const float none = NoValueFloat;
  day.prevClose = day.high = day.low = day.maxVolume = none;
  day.count = -1;
  day.dayKey = 0xFFFFFFFF;
  std::fill(std::begin(day.kept), std::end(day.kept), 0xFFFFFFFFu);
  return day;
}

void CUptrendData::EvictOldestCode() {
  // Runs just before a new code is added, so the store can hold kMaxCodes + 1 codes afterwards.
  if (codes_.size() <= kMaxCodes) return;
  auto oldest = codes_.begin();
  for (auto it = codes_.begin(); it != codes_.end(); ++it) {
    if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
  }
  codes_.erase(oldest);
}

// Cuts only at the upper end; callers rule out negative slots first. The log line comes once per
// entry, so a long session does not repeat it with every quote.
int CUptrendData::ClampSlot(UptrendCodeEntry& entry, int codeId, int slot) {
  if (slot < kSlots) return slot;
  if (!entry.clampLogged) {
    entry.clampLogged = true;
    WriteLog(1, u"CUptrendData: minute slot %d of code %d beyond the day's %d slots, cut", slot, codeId, kSlots);
  }
  return kSlots - 1;
}

bool CUptrendData::SaveUptrend(int codeId, DWORD dayKey, const UptrendPacket* packet) {
  CodeDictItem dict;
  if (!CData::GetInstance()->GetDict()->GetOneDict(codeId, &dict)) return false;
  // A packet without points is accepted and gives a line at the previous close; a count without a
  // points array is refused.
  if (!packet || (packet->count > 0 && !packet->points)) return false;
  const BYTE kind = dict.byType[2];
  const std::uint32_t now = GetMarketServerTime();
  // The day's session and settings, looked up once before the lock (no look-up or file read per slot).
  CData* hub = CData::GetInstance();
  SessionSpec spec;
  hub->GetSessionSpec(codeId, &spec, dayKey);
  const bool previousDayBase = ReadClientIniInt(clientini::kUptrend1Day) != 0;
  const DWORD sessionEnd = GetSessionEnd(codeId, dayKey, dayKey);
  const int minutesInDay = GetMinutesInDay(codeId, dayKey);
  const bool nowInside = !IsOutsideTradeWindows(codeId, now, now);
  {
    CScopedLock guard(lock_);
    auto code = codes_.find(std::uint32_t(codeId));
    if (code == codes_.end()) {
      // Evicts before the insertion: the new entry has no time of use yet and could itself be
      // taken for the oldest.
      EvictOldestCode();
      code = codes_.emplace(std::uint32_t(codeId), UptrendCodeEntry{}).first;
    }
    UptrendCodeEntry& entry = code->second;
    entry.lastUsed = now;
    const std::int32_t fill =
        packet->count > 0 ? UptrendDataTruncToInt(packet->points[0].volume) : IsUsWinterTime(__int64(dayKey));
    auto found = entry.days.find(dayKey);
    if (found == entry.days.end()) found = entry.days.emplace(dayKey, NewDay()).first;
    UptrendDay& day = found->second;

    // Without a previous close no slot is written. A new day keeps its count of -1, which makes
    // UpdateLiveUptrend ignore it, and CopyUptrendDay returns it without points.
    if (UptrendDataIsNearZero(packet->prevClose)) {
      day.kept[1] = packet->kept[1];
      day.kept[2] = packet->kept[2];
      day.dayKey = dayKey;
      day.prevClose = packet->prevClose;
    } else {
      float high = packet->prevClose, low = packet->prevClose, maxVolume = 0;
      int last = 0;
      // Once the session is over the line fills the whole day: 1441 minutes give 1440 as the last
      // slot. Before that it reaches the packet's last point, or now if that is later and inside a
      // trading window.
      if (sessionEnd != 0 && now > sessionEnd) {
        last = minutesInDay - 1;
      } else if (packet->count > 0) {
        std::uint32_t t = packet->points[packet->count - 1].time;
        if (t < now && nowInside) t = now;
        last = GetMinuteIndexInSpec(spec, t);
      }
      // A time outside the session has index -1; the line still gets its slot 0.
      last = ClampSlot(entry, codeId, std::max(last, 0));

      DWORD cursor = 0;
      // Slots and packet points advance together and the cursor never goes back, so the points
      // have to come in time order. With points at minutes 0, 1 and 4, slots 2 and 3 are filled
      // while the cursor waits at the third point. Of two points in one minute the first is kept,
      // since the second is already behind the next slot.
      for (int s = 0; s <= last; ++s) {
        UptrendPoint& slot = day.points[s];
        bool filled = false;
        for (;;) {
          if (cursor >= packet->count) {
            filled = true;
            break;
          }
          const UptrendPacketPoint& p = packet->points[cursor];
          const int m = GetMinuteIndexInSpec(spec, p.time);
          if (m < 0 || m < s) {
            ++cursor;  // earlier than the slot, or outside the session: skipped
            continue;
          }
          if (m == s) {
            slot = UptrendPoint{p.time, p.price, p.average, p.volume, UptrendDataTruncToInt(p.volume)};
            ++cursor;
          } else {
            filled = true;
          }
          break;
        }
        if (filled) {
          // A minute without a point repeats the price and average before it with no volume; slot
          // 0 has nothing before it and takes the previous close.
          const float price = s == 0 ? packet->prevClose : day.points[s - 1].price;
          const float average = s == 0 ? packet->prevClose : day.points[s - 1].average;
          slot = UptrendPoint{GetTimeOfMinuteIndexInSpan(dayKey, spec.spans[0], s, previousDayBase), price, average, 0,
                              fill};
        }
        high = std::max(high, slot.price);
        low = std::min(low, slot.price);
        // For kinds 4 and 8 the average does not stretch the day's range.
        if (kind != 4 && kind != 8) {
          high = std::max(high, slot.average);
          low = std::min(low, slot.average);
        }
        maxVolume = std::max(maxVolume, slot.volume);
        if (s == 0 && filled && cursor >= packet->count) {
          high = low = slot.price;
          maxVolume = slot.volume;
        }
      }
      day.prevClose = packet->prevClose;
      day.high = high;
      day.low = low;
      day.maxVolume = maxVolume;
      day.count = last + 1;
      std::copy(std::begin(packet->kept), std::end(packet->kept), day.kept);
      day.dayKey = dayKey;
    }
    // The slots were rewritten, so a copy taken earlier must not be patched by CopyRunningMinute.
    Renew(entry);
  }
  NotifyAll(kKindUptrendStored, codeId);
  hub->NotifyQuotesRefresh();
  return true;
}

// May change the caller's record: a quote in a window's closing minute has its time moved back by
// 60 seconds.
void CUptrendData::UpdateLiveUptrend(int codeId, MarketQuoteRecord* quote) {
  if (!quote) return;
  CData* hub = CData::GetInstance();
  CodeDictItem dict;
  // A code missing from the dictionary takes its kind from the third byte of the quote's type key.
  const BYTE kind = hub->GetDict()->GetOneDict(codeId, &dict) ? dict.byType[2] : BYTE(quote->typeKey >> 16);
  // Everything the session says of this quote, before the lock.
  const std::uint32_t quoteTime = quote->time;
  const std::uint32_t dayKey = quoteTime == 0 ? 0 : TradingDayStart(quoteTime, quote->typeKey);
  SessionSpec spec;
  hub->GetSessionSpec(codeId, &spec, quoteTime);
  const bool outside = IsOutsideSpec(spec, quoteTime);
  const bool lastMinute = IsOutsideSpec(spec, MinuteEnd(quoteTime));
  const std::uint32_t t = lastMinute ? quoteTime - 60 : quoteTime;
  // A slot stands for the end of its minute, hence the + 1. In 09:30-11:30 a quote at 09:30:20
  // goes to slot 1, labelled 09:31. One at 11:30:20 counts as 11:29:20 and goes to slot 120, the
  // last, together with the quotes of 11:29.
  const int index = GetMinuteIndexInSpec(spec, t) + 1;
  const bool previousDayBase = ReadClientIniInt(clientini::kUptrend1Day) != 0;
  {
    CScopedLock guard(lock_);
    auto code = codes_.find(std::uint32_t(codeId));
    // Quotes never create a code or a day; until SaveUptrend has stored one they are dropped here
    // without a notice.
    if (code == codes_.end()) return;
    UptrendCodeEntry& entry = code->second;
    entry.lastUsed = GetMarketServerTime();
    auto found = entry.days.find(dayKey);
    if (found == entry.days.end()) return;
    UptrendDay& day = found->second;
    if (outside) return;
    // At the end of a window the quote belongs to the minute that closes it.
    if (lastMinute) quote->time = t;
    // A count of -1 means that no line was saved for this day, so there is nothing to continue.
    if (index < 0 || day.count < 0) return;
    const int i = ClampSlot(entry, codeId, index);
    // A change within the running minute leaves the revision alone, which is what lets
    // CopyRunningMinute copy a single point.
    if (i != day.count - 1) Renew(entry);  // any minute but the running one
    // Minutes without a quote are bridged first: with a count of 5 and a quote for slot 8, slots 5
    // to 7 repeat the price and average of slot 4.
    for (int s = day.count; s < i; ++s) {
      const float price = s == 0 ? day.prevClose : day.points[s - 1].price;
      const float average = s == 0 ? day.prevClose : day.points[s - 1].average;
      day.points[s] = UptrendPoint{GetTimeOfMinuteIndexInSpan(dayKey, spec.spans[0], s, previousDayBase), price, average,
                                   0, -1};
    }
    UptrendPoint& slot = day.points[i];
    const bool newMinute = i + 1 > day.count;
    if (newMinute) {
      slot.time = MinuteEnd(t);
      slot.price = quote->last;
      slot.volume = quote->curVolume;
      slot.average = quote->last;
    } else {
      slot.price = quote->last;
      slot.volume += quote->curVolume;
    }
    if (kind >= 1 && kind <= 3) {
      // Amount over volume gives the average price. A volume that rounds to nothing would make the
      // division meaningless, so the average of the slot before is carried on.
      if (std::fabs(RoundFloat(4, quote->volume)) > 0.00001f) slot.average = quote->amount / quote->volume;
      else if (i > 0) slot.average = day.points[i - 1].average;
    } else {
      slot.average = quote->last;
    }
    // For kinds outside 1 to 3 the average equals the last price and adds nothing to the range.
    day.high = std::max({day.high, slot.price, slot.average});
    day.low = std::min({day.low, slot.price, slot.average});
    day.maxVolume = std::max(day.maxVolume, slot.volume);
    slot.value = -1;
    // The slot just written becomes the day's last one, and the next quote is measured against it.
    day.count = i + 1;
  }
  NotifyAll(kKindUptrendUpdated, codeId);
}

bool CUptrendData::CopyUptrendDay(int codeId, DWORD dayKey, UptrendDayResult* out) {
  if (!out) return false;
  CodeDictItem dict;
  if (!CData::GetInstance()->GetDict()->GetOneDict(codeId, &dict)) return false;
  out->name = dict.strName;
  out->code = dict.strCode;
  std::copy(std::begin(dict.byType), std::end(dict.byType), out->typeKey);
  out->zero = 0;
  // Bounded by the array's real size as well as by the stated capacity; a negative capacity copies
  // nothing.
  const int capacity = std::min<int>(out->capacity, int(out->points.size()));
  // Cleared before the store is searched, so a day that is not found leaves no old points behind.
  std::fill(out->points.begin(), out->points.begin() + std::max(capacity, 0), UptrendPoint{0, 0, 0, 0, 0});
  out->high = out->low = out->maxVolume = 0;
  out->count = 0;
  // The session facts the copy needs, before the lock.
  const std::uint32_t now = GetMarketServerTime();
  SessionSpec spec;
  CData::GetInstance()->GetSessionSpec(codeId, &spec, dayKey);
  const DWORD firstMinute =
      GetTimeOfMinuteIndexInSpan(dayKey, spec.spans[0], 0, ReadClientIniInt(clientini::kUptrend1Day) != 0);
  // One minute ahead, to match the slots of live quotes: in 09:30-11:30 a time now of 10:15:20
  // gives 10:16:20 and index 46, the slot a quote at that moment would use. Outside the windows
  // the end already passed is taken, and with none the index of -1 stops the line from running on.
  std::uint32_t target = now + 60;
  if (IsOutsideTradeWindows(codeId, target, target)) target = GetPassedSpanEnd(codeId, target, target);
  const int targetIndex = target != 0 ? std::max(GetMinuteIndex(codeId, target, target), 0) : -1;

  CScopedLock guard(lock_);
  auto code = codes_.find(std::uint32_t(codeId));
  if (code == codes_.end()) return false;
  auto found = code->second.days.find(dayKey);
  if (found == code->second.days.end()) return false;
  code->second.lastUsed = now;
  UptrendDay& day = found->second;
  // Succeeds with a count of 0: the caller gets the kept values and the key but no line.
  if (UptrendDataIsNearZero(day.prevClose)) {
    out->kept[1] = day.kept[1];
    out->kept[2] = day.kept[2];
    out->dayKey = day.dayKey;
    out->prevClose = day.prevClose;
    return true;
  }
  // The steps below read slot count - 1, so at least one slot has to exist.
  if (day.count <= 0) {
    day.points[0] = UptrendPoint{firstMinute, day.prevClose, day.prevClose, 0, -1};
    day.count = 1;
    Renew(code->second);
  }
  // A quiet market: the line runs on at the last price up to now (or to the window's end).
  if (std::int64_t(day.points[day.count - 1].time) + 120 < std::int64_t(now) + 60) {
    if (targetIndex >= 0) {
      const int m = ClampSlot(code->second, codeId, targetIndex);
      // Extends the stored day and not just the copy, so the next live quote carries on from these
      // slots.
      for (int s = day.count; s <= m; ++s) {
        const UptrendPoint& before = day.points[s - 1];
        day.points[s] = UptrendPoint{before.time + 60, before.price, before.average, 0, -1};
      }
      if (m >= day.count) {
        day.count = m + 1;
        Renew(code->second);
      }
    }
  }
  // A small buffer cuts the points, but the high, low and volume still describe the whole stored
  // day.
  const int copied = std::min(day.count, std::max(capacity, 0));
  std::copy(day.points.get(), day.points.get() + copied, out->points.begin());
  out->prevClose = day.prevClose;
  out->high = day.high;
  out->low = day.low;
  out->maxVolume = day.maxVolume;
  out->count = copied;
  out->dayKey = day.dayKey;
  std::copy(std::begin(day.kept), std::end(day.kept), out->kept);
  // Remembered so that CopyRunningMinute can tell whether anything but the last point has changed
  // since.
  out->revision = code->second.revision;
  UptrendDataDisplayRange(out);
  return true;
}

// On false the copy is left unchanged and a full read through GetUptrend is needed.
bool CUptrendData::CopyRunningMinute(int codeId, UptrendResult* out) {
  if (!out || out->daysCopied != 1) return false;
  UptrendDayResult& copy = out->days[0];
  const std::uint32_t now = GetMarketServerTime();
  {
    CScopedLock guard(lock_);
    auto code = codes_.find(std::uint32_t(codeId));
    if (code == codes_.end() || code->second.revision != copy.revision) return false;
    auto found = code->second.days.find(copy.dayKey);
    if (found == code->second.days.end()) return false;
    const UptrendDay& day = found->second;
    const int n = day.count;
    // The last point may be patched only if the copy holds the same number of points. A new
    // minute, or a copy cut by its capacity, fails here.
    if (n <= 0 || n != copy.count || n > std::min<int>(copy.capacity, int(copy.points.size())) ||
        UptrendDataIsNearZero(day.prevClose))
      return false;
    // A quiet market runs the line on to now: the whole copy does that.
    if (std::int64_t(day.points[n - 1].time) + 120 < std::int64_t(now) + 60) return false;
    code->second.lastUsed = now;
    copy.points[std::size_t(n - 1)] = day.points[n - 1];
    copy.high = day.high;
    copy.low = day.low;
    copy.maxVolume = day.maxVolume;
  }
  // The stored range just copied lacks the display adjustment, so it is applied again before the
  // summary uses it.
  UptrendDataDisplayRange(&copy);
  UptrendDataSummarize(out, 1, false);
  return true;
}

bool CUptrendData::GetUptrend(int codeId, DWORD dayKey, int days, UptrendResult* out, RequestSlot* slot, bool request,
                              bool withToday) {
  if (!out) return false;
  CodeDictItem dict;
  if (!CData::GetInstance()->GetDict()->GetOneDict(codeId, &dict)) return false;
  const DWORD typeKey = UptrendDataTypeKeyOf(dict.byType);
  const bool given = dayKey != 0;
  // Without a key the current trading day is meant.
  if (!given) dayKey = TradingDayStart(GetMarketServerTime(), typeKey);
  if (request) {
    CDataInterface* di = CDataInterface::GetInstance();
    if (slot && slot->activeId != 0) {
      CancelRecord cancel{typeKey, codeId, slot->activeId};
      di->CancelRequest(&cancel);
    }
    // Leaves out the current day, for the request as well as for the look-up below.
    if (!given && !withToday) dayKey -= 86400;
    if (days != 0) {
      // The count is sent as a short: 40000 is held at 32767, where a plain cast would make it
      // negative and turn the direction round.
      UptrendRequest r{slot ? slot->nextId : 0, typeKey, codeId, dayKey, short(std::clamp(days, -32768, 32767)), 0};
      di->RequestUptrend(&r);
    }
  }

  // The days to copy, chosen under the lock; each copy takes it again.
  std::vector<std::uint32_t> keys;
  {
    CScopedLock guard(lock_);
    auto code = codes_.find(std::uint32_t(codeId));
    if (code == codes_.end()) return false;
    code->second.lastUsed = GetMarketServerTime();
    const auto& stored = code->second.days;
    auto found = stored.find(dayKey);
    if (found == stored.end()) {
      if (given || stored.empty()) return false;
      // No line for the current day yet: the last stored day stands in. A key the caller gave is
      // never replaced.
      found = std::prev(stored.end());
    }
    // No more than ten days, whatever was asked.
    const int limit = std::min(days > 0 ? days : -days, UptrendResult::kMaxDays);
    // A positive count walks towards later days. Zero or a negative one takes the other branch: -3
    // gives the found day and up to two stored before it, and 0 gives none.
    if (days > 0) {
      for (auto it = found; it != stored.end() && int(keys.size()) < limit; ++it) keys.push_back(it->first);
    } else {
      for (auto it = std::make_reverse_iterator(std::next(found)); it != stored.rend() && int(keys.size()) < limit; ++it)
        keys.push_back(it->first);
    }
  }
  int copied = 0;
  for (std::uint32_t key : keys) {
    // The lock was free in between, so a chosen day may be gone; its place then goes to the next
    // one that succeeds.
    if (CopyUptrendDay(codeId, key, &out->days[std::size_t(copied)])) ++copied;
  }
  UptrendDataSummarize(out, copied, days > 0);
  // True even when no day was copied; daysCopied tells.
  return true;
}

bool CUptrendData::RunFormula(const CString& name, const UptrendResult* days, IndicatorResultSet* out) {
  if (!days || days->daysCopied < 0) return false;
  const int copied = std::min(days->daysCopied, UptrendResult::kMaxDays);
  // Held through the formula's run, because the bars it reads are shared and another call could
  // overwrite or reallocate them.
  CScopedLock guard(lock_);
  int total = 0;
  for (int d = 0; d < copied; ++d) total += std::max(days->days[std::size_t(d)].count, 0);
  // The buffer grows when needed and never shrinks, so bars of an earlier, longer run may remain
  // beyond the total.
  if (int(bars_.size()) < total + 1) bars_.assign(std::size_t(total) + 1, KLineBar{});
  int b = 0;
  // Goes from the last day to the first, which puts the bars in time order for a read back, where
  // the newest day comes first.
  for (int d = copied - 1; d >= 0; --d) {
    const UptrendDayResult& day = days->days[std::size_t(d)];
    const int n = std::min<int>(std::max(day.count, 0), int(day.points.size()));
    for (int i = 0; i < n; ++i, ++b) {
      const UptrendPoint& p = day.points[std::size_t(i)];
      KLineBar& bar = bars_[std::size_t(b)];
      bar.time = p.time;
      // A minute has a single price, so all four prices of its bar are equal.
      bar.open = bar.high = bar.low = bar.close = p.price;
      bar.volume = p.volume;
    }
  }
  // The buffer's whole size is what the run may read: never past it.
  return CData::GetInstance()->GetKLineData()->RunFormula(name, bars_.data(), int(bars_.size()), 0, 0, total, 0, out);
}

void CUptrendData::ClearData(int codeId) {
  CDataInterface* di = CDataInterface::GetInstance();
  if (di->IsKLineLibraryBound()) {
    WriteLog(3, u"ClearData, ");
    ClearDataRequest clear{1, 0, codeId};
    // Called before the lock is taken, so the library never runs under it.
    di->ClearData(&clear);
  }
  CScopedLock guard(lock_);
  codes_.erase(std::uint32_t(codeId));
}

// Writes nothing: it drops the stored days of every code, while the formula's buffer stays.
void CUptrendData::Save() {
  CScopedLock guard(lock_);
  codes_.clear();
}

std::size_t CUptrendData::GetCodeCount() const {
  CScopedLock guard(lock_);
  return codes_.size();
}

int CUptrendData::GetBarBufferCapacity() const {
  CScopedLock guard(lock_);
  // The number of bars in the buffer, not the vector's reserved capacity.
  return int(bars_.size());
}
