// CKLineData, second part: the bars it makes itself: the newest live bars from quotes and the
// derived kinds grouped from their base kind.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/DataChangeKind.h"
#include "core/ScopedLock.h"
#include "core/ServerTime.h"
#include "marketdata/Data.h"
#include "marketdata/KLineData.h"
#include "marketdata/TimeHelpers.h"

namespace {

std::atomic<std::int64_t> g_mergeCount{0};

// The quote's amount of its last trade, by product kind: the floats at offsets 72, 84 and 76.
float CurrentAmount(const MarketQuoteRecord* q) {
  switch ((q->typeKey >> 16) & 0xFF) {
    case 1: return q->extra3;
    case 2: {
      float amount;
      std::memcpy(&amount, &q->reserved84, 4);
      return amount;
    }
    case 3: return q->extra4;
    default: return 0;
  }
}

// The window-end rule: when t's server hour and minute end one of the windows, the bar of the minute
// G (extended when the newest bar is that minute's) closes it; false when no window ends there.
bool WindowEndsAt(const SessionSpec& spec, std::uint32_t t) {
  const int hour = GetServerHour(t), minute = GetServerMinute(t);
  for (int i = 0; i < spec.count && i < SessionSpec::kMaxSpans; ++i) {
    if (spec.spans[i].endHour == hour && spec.spans[i].endMinute == minute) return true;
  }
  return false;
}

bool InsideWindow(const SessionSpec& spec, std::uint32_t t) {
  for (int i = 0; i < spec.count && i < SessionSpec::kMaxSpans; ++i) {
    if (IsTimeInSpan(t, spec.spans[i])) return true;
  }
  return false;
}

// Whether the group that `cur` ends closes before `next` (kinds as GetOneKLine passes them).
bool ClosesGroup(int kind, int n, const KLineBar& first, const KLineBar& cur, const KLineBar& next) {
  switch (kind) {
    case 2:
    case 3: {
      const int width = kind == 2 ? 15 : 30;
      // The UTC minute of the stamp: the same in every whole- and half-hour zone.
      const std::uint32_t minute = cur.time / 60 % 60;
      const std::uint32_t anchor = GetBarStart(first.time, 0, kind);
      return minute % std::uint32_t(width) == 0 || (next.time - anchor) / 60 > std::uint32_t(width);
    }
    case 6: return GetServerWeekday(cur.time) > GetServerWeekday(next.time);
    case 7: return GetServerMonth(cur.time) != GetServerMonth(next.time);
    case 8: return GetServerYear(cur.time) != GetServerYear(next.time);
    case 15: return (next.time - GetBarStart(first.time, n, 15)) / 86400 > std::uint32_t(n);
    case 16:
      return (cur.time / 60) % std::uint32_t(n) == 0 || (next.time - GetBarStart(first.time, n, 16)) / 60 > std::uint32_t(n);
    case 17:
      return (cur.time / 3600) % std::uint32_t(n) == 0 ||
             (next.time - GetBarStart(first.time, n, 17)) / 3600 > std::uint32_t(n);
    default: return true;
  }
}

}  // namespace

std::int64_t CKLineData::GetMergeCount() { return g_mergeCount.load(); }

void CKLineData::OpenLiveBar(KLineSeries& series, const MarketQuoteRecord* quote, std::uint32_t stamp) {
  KLineBar bar;
  bar.time = stamp;
  bar.open = bar.high = bar.low = bar.close = quote->last;
  bar.volume = quote->curVolume;
  bar.amount = CurrentAmount(quote);
  bar.intVolume = -1;
  bar.liveBuilt = 1;
  series.bars[stamp] = bar;  // a bar of that stamp is replaced
}

void CKLineData::ExtendLiveBar(KLineBar* bar, const MarketQuoteRecord* quote) {
  if (quote->last > bar->high) bar->high = quote->last;
  if (quote->last < bar->low) bar->low = quote->last;
  bar->close = quote->last;
  bar->volume += quote->curVolume;
  bar->amount += CurrentAmount(quote);
  bar->liveBuilt = 1;
}

bool CKLineData::UpdateLiveBars(int codeId, MarketQuoteRecord* quote) {
  if (!quote) return false;
  const std::uint32_t t = quote->time;
  // The session and the day start, before the lock.
  CData* hub = CData::GetInstance();
  SessionSpec spec;
  const bool sessionKnown = hub->GetSessionSpec(codeId, &spec, t);
  int dayHour = 0, dayMinute = 0;
  const bool dayStartKnown = hub->GetCodeDayStart(DWORD(codeId), dayHour, dayMinute);
  const std::uint32_t now = GetMarketServerTime();
  {
    CScopedLock guard(lock_);
    KLineCodeEntry& entry = codes_[std::uint32_t(codeId)];  // live quotes add codes without evicting
    for (int kind : liveKinds_) {
      entry.lastUsed = now;
      KLineSeries& series = entry.series[std::uint32_t(kind)];
      KLineBar* last = series.bars.empty() ? nullptr : &std::prev(series.bars.end())->second;
      const std::uint32_t minute = t / 60 * 60;
      switch (kind) {
        case 35:
        case 1: {
          // The stamp of the quote's period: the end of its minute (35) or of its five minutes (1).
          const std::uint32_t stamp = kind == 35 ? minute + 60 : (t / 300 + 1) * 300;
          if (!last) {
            OpenLiveBar(series, quote, stamp);
          } else if (kind == 35 ? last->time == stamp
                                : (t / 300 * 300 + 1 <= last->time / 60 * 60 && last->time / 60 * 60 <= stamp)) {
            ExtendLiveBar(last, quote);
          } else if (InsideWindow(spec, minute + 60)) {
            OpenLiveBar(series, quote, stamp);
          } else if (WindowEndsAt(spec, t)) {
            if (last->time / 60 * 60 == minute) ExtendLiveBar(last, quote);
            else OpenLiveBar(series, quote, minute);
          }
          break;
        }
        case 5: {
          if (!sessionKnown) break;
          std::uint32_t shifted = t;
          if (dayStartKnown) {
            shifted = t - std::uint32_t(dayHour) * 3600 - std::uint32_t(dayMinute) * 60;
            if (dayHour > 8) shifted += 86400;
          }
          const std::uint32_t day = shifted / 86400 * 86400;
          if (last && last->time == day) ExtendLiveBar(last, quote);
          else OpenLiveBar(series, quote, day);
          break;
        }
        case 4: {
          const std::uint32_t stamp = (t + 3600) / 3600 * 3600;
          if (last && last->time == stamp) ExtendLiveBar(last, quote);
          else OpenLiveBar(series, quote, stamp);
          break;
        }
        default:
          break;
      }
    }
  }
  NotifyAll(kKindLiveBarUpdated, codeId);
  return true;
}

void CKLineData::MergeIntoDerivedBar(bool first, const KLineBar& base, KLineBar* derived) {
  g_mergeCount.fetch_add(1, std::memory_order_relaxed);
  if (first) {
    *derived = base;
    derived->liveBuilt = 1;
    return;
  }
  derived->high = std::max(derived->high, base.high);
  derived->low = std::min(derived->low, base.low);
  derived->close = base.close;
  derived->time = base.time;
  derived->volume += base.volume;
  derived->amount += base.amount;
}

bool CKLineData::BuildDerivedBars(KLineCodeEntry& entry, int codeId, int kind, int n) {
  const int baseKind = GetBaseKind(kind);
  if (baseKind == kind) return false;
  // GetOneKLine refuses a custom kind without its factor: no grouping ever divides by it.
  if ((kind == 15 || kind == 16 || kind == 17) && n < 1) return false;
  CScopedLock guard(lock_);
  auto baseIt = entry.series.find(std::uint32_t(baseKind));
  if (baseIt == entry.series.end()) return false;
  const KLineSeries& base = baseIt->second;
  KLineSeries& derived = entry.series[std::uint32_t(n) << 16 | std::uint32_t(kind)];
  if ((kind == 6 || kind == 7 || kind == 8 || kind == 15) && !derived.bars.empty()) {
    derived.bars.erase(std::prev(derived.bars.end()));  // the newest group may have grown: it is rebuilt
  }
  derived.newestReceived = base.newestReceived;

  // Skip the base bars of groups safely closed before: up to the end of the last derived bar that
  // lies two periods before the last safe one, so regrouping starts on a group's first bar.
  auto from = base.bars.begin();
  if (derived.builtFrom != 0 && derived.builtTo != 0) {
    const std::int64_t threshold =
        std::int64_t(kind <= 17 ? GetBarStart(derived.builtTo, n, kind) : derived.builtTo) -
        2 * std::int64_t(GetPeriodSeconds(n, kind));
    if (threshold > 0) {
      auto closed = derived.bars.upper_bound(std::uint32_t(threshold));
      if (closed != derived.bars.begin()) from = base.bars.upper_bound(std::prev(closed)->first);
    }
  }

  std::uint32_t firstStamp = 0, latestStamp = 0, previousStamp = 0;
  bool liveClosed = false;
  KLineBar group{}, first{};
  bool open = false;
  for (auto it = from; it != base.bars.end(); ++it) {
    const KLineBar& cur = it->second;
    if (cur.time == 0) continue;
    if (!open) first = cur;
    MergeIntoDerivedBar(!open, cur, &group);
    open = true;
    auto next = std::next(it);
    while (next != base.bars.end() && next->second.time == 0) ++next;
    if (next != base.bars.end() && !ClosesGroup(kind, n, first, cur, next->second)) continue;
    // The group closes after cur.
    const std::uint32_t stamp = kind <= 17 ? GetBarEnd(group.time, n, kind) : group.time;
    KLineBar closedBar = group;
    closedBar.time = stamp;
    derived.bars[stamp] = closedBar;
    if (firstStamp == 0) firstStamp = stamp;
    if (cur.liveBuilt) liveClosed = true;
    if (!liveClosed) {
      previousStamp = latestStamp;
      latestStamp = stamp;
    }
    open = false;
  }
  if (firstStamp != 0 && (derived.builtFrom == 0 || firstStamp < derived.builtFrom)) derived.builtFrom = firstStamp;
  if (previousStamp != 0 && previousStamp > derived.builtTo) derived.builtTo = previousStamp;
  (void)codeId;
  return true;
}
