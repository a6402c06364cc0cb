/*
 * Keeps the trade-by-trade ticks of each code in a map by tick index and cuts windows from it for
 * the tick views. Two writers meet in that map: SaveTicks stores the library's packets and
 * AddLiveTick numbers quotes on from the last index, marked liveBuilt until a received tick takes
 * their place. GetOneDetail copies a window and, where received ticks are missing, sends a request
 * whose answer comes back later through SaveTicks. The map, the request marks and the bar buffer
 * are used under lock_, while windows are notified after it is released.
 */
#include "marketdata/DetailData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/CommonHelpers.h"
#include "core/DataChangeKind.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "core/ServerTime.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "trading/TradeDataReader.h"

namespace {

// Entry of a forward window's first tick. The 50 entries below it are filled downward from 49, so
// a window with little history leaves the lowest entries unused.
constexpr int kForwardStart = 50;

// Packs the three bytes with the first one lowest: {1, 3, 8} becomes 0x080301.
DWORD TypeKeyOf(const BYTE (&bytes)[3]) { return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16; }

// The price digits of the code's trading product; false when the trading store knows none.
bool ProductDigits(int codeId, int* digits) {
  // On false `digits` is left as it was, so a caller may round only after true.
  ProductSnapshot product;
  if (!GetTradeDataReader().CopyProductBySource(UnpackCode3(DWORD(codeId)), &product) || !product.hasSymbol) return false;
  *digits = product.symbol.Digits;
  return true;
}

// A bound of exactly 0 therefore means no limit and cannot be used as a real limit.
bool DetailDataIsUnset(float bound) { return bound > -1e-8f && bound < 1e-8f; }

// Whether a tick's volume lies within the bounds.
bool Passes(const StoredTick& tick, float low, float high) {
  // A live tick's volume holds three letters with a zero top byte, which reads as a float below
  // 1e-37. So a low bound of, say, 1 drops every live tick, while a positive high bound lets them
  // through.
  return (DetailDataIsUnset(low) || !(low > tick.volume)) && (DetailDataIsUnset(high) || !(tick.volume > high));
}

TickRecord DetailDataEntry(std::uint32_t index, const StoredTick& tick) {
  TickRecord r;
  r.time = tick.time;
  r.price = tick.price;
  r.volume = tick.volume;
  std::memcpy(r.kept, tick.kept, 4);
  r.index = int(index);
  return r;
}

}  // namespace

// Cancels the slot's running request before sending the next, so one slot has one answer to wait
// for. The cancel goes out even when the K-line library is not bound. The slot itself is not
// changed here, and a null slot sends the request with id 0.
void CDetailData::RequestTickData(DWORD typeKey, int codeId, int pos, int num, RequestSlot* slot, int newest, int first) {
  CDataInterface* di = CDataInterface::GetInstance();
  if (slot && slot->activeId != 0) {
    CancelRecord cancel{typeKey, codeId, slot->activeId};
    di->CancelRequest(&cancel);
  }
  if (!di->IsKLineLibraryBound()) return;
  const int id = slot ? slot->nextId : 0;
  WriteLog(3, u"REQ Tick, ID:%d, Code ID:%d, Pos:%d, Num:%d, last index:%d, first index:%d", id, codeId, pos, num,
           newest, first);
  TickRequest request{id, typeKey, codeId, pos, num, newest, first};
  di->RequestTick(&request);
}

// The caller holds lock_ and calls this before it adds a code. Equal times keep the lower code id
// as the oldest. An entry that has seen only its first live quote still has lastUsed 0, so it goes
// before any code that was read or filled.
void CDetailData::EvictOldestCode() {
  if (codes_.size() <= kMaxCodes) return;
  auto oldest = codes_.begin();
  for (auto it = codes_.begin(); it != codes_.end(); ++it) {
    if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
  }
  codes_.erase(oldest);
}

bool CDetailData::GetOneDetail(int codeId, int index, int num, TickResult* out, RequestSlot* slot, bool request, BYTE,
                               float low, float high) {
  if (!out) return false;
  if (request) WriteLog(4, u"CDetailData::GetOneDetail(), index:%d, num:%d,", index, num);
  // Nothing follows the newest tick, so -1 is accepted only with a negative num, which reads
  // backward.
  if (index == -1 && num >= 0) {
    WriteLog(2, u"CDetailData::GetOneDetail(), Param is wrong!");
    return false;
  }
  CodeDictItem dict;
  // The request needs the type key from the dictionary, so a code unknown there ends the call
  // without asking the library.
  if (!CData::GetInstance()->GetDict()->GetOneDict(codeId, &dict)) return false;
  out->name = dict.strName;
  out->code = dict.strCode;
  std::copy(std::begin(dict.byType), std::end(dict.byType), out->typeKey);
  out->zero = 0;
  const DWORD typeKey = TypeKeyOf(dict.byType);
  // Negated in 64 bits, because the lowest int has no positive counterpart in an int.
  const std::int64_t wanted = num > 0 ? std::int64_t(num) : -std::int64_t(num);

  CScopedLock guard(lock_);
  auto code = codes_.find(std::uint32_t(codeId));
  std::map<std::uint32_t, StoredTick>::const_iterator at;
  if (code != codes_.end() && !code->second.ticks.empty()) {
    const auto& held = code->second.ticks;
    // An index other than -1 must be held exactly; there is no search for the nearest tick.
    at = index == -1 ? std::prev(held.end()) : held.find(std::uint32_t(index));
  }
  // `at` is set only when the code holds ticks, so the two tests before the comparison must stay
  // in front of it.
  if (code == codes_.end() || code->second.ticks.empty() || at == code->second.ticks.end()) {
    if (request) RequestTickData(typeKey, codeId, index, num, slot, 0, 0);
    return false;
  }
  TickCodeEntry& entry = code->second;
  const auto& ticks = entry.ticks;
  entry.lastUsed = GetMarketServerTime();
  // Room for the window plus 100, or for all held ticks plus 50 if that is less: 200 wanted with
  // 1000 held needs 300 entries, with 30 held only 80. A block that is already larger is reused
  // without clearing, so only the `total` entries from firstValid on are meaningful.
  const std::int64_t needed = std::min<std::int64_t>(wanted + 100, std::int64_t(ticks.size()) + 50);
  if (out->capacity < needed) {
    out->ticks.assign(std::size_t(needed), TickRecord{});
    out->capacity = int(needed);
  }
  TickRecord* entries = out->ticks.data();

  if (num > 0) {
    int forward = 0, receivedCount = 0, lastReceived = -1;
    for (auto it = at; it != ticks.end() && forward < num && kForwardStart + forward < out->capacity; ++it) {
      if (!Passes(it->second, low, high)) continue;
      entries[kForwardStart + forward] = DetailDataEntry(it->first, it->second);
      ++forward;
      // receivedCount is the position of the last received tick, not a tally: live ticks before it
      // are included, those after it are not. With num 6 and four ticks found, the last of them
      // live, it is 3 and the request below asks for 3 more.
      if (!it->second.liveBuilt) receivedCount = forward, lastReceived = int(it->first);
    }
    int backward = 0;
    for (auto it = std::make_reverse_iterator(std::next(at)); it != ticks.rend() && backward < kForwardStart; ++it) {
      if (!Passes(it->second, low, high)) continue;
      entries[kForwardStart - 1 - backward] = DetailDataEntry(it->first, it->second);
      ++backward;
    }
    // With 20 ticks copied backward and 30 forward, firstValid is 30, total is 50 and the filled
    // entries are 30 to 79.
    out->windowStart = kForwardStart;
    out->count = forward;
    out->total = forward + backward;
    out->firstValid = kForwardStart - backward;
    if (request && receivedCount < num) {
      RequestTickData(typeKey, codeId, lastReceived >= 0 ? lastReceived - 1 : -2, num - receivedCount, slot, 0, 0);
    }
  } else {
    // A backward window is set against the end of the block, with up to 50 older ticks in front of
    // it. For capacity 300, 200 wanted and plenty held, entries 50 to 299 are filled: windowStart
    // is 100, firstValid 50, count 200 and total 250.
    const std::int64_t limit = wanted + 50;
    int copied = 0, receivedCount = 0, entryOfLast = -1;
    int lastReceivedSeen = -1, oldestReceivedCopied = -1;
    int windowEntry = -1;
    for (auto it = std::make_reverse_iterator(std::next(at)); it != ticks.rend() && copied < limit; ++it) {
      const int slotIndex = out->capacity - 1 - copied;
      if (slotIndex < 0) break;
      // With requests a gap of more than five indexes ends the copy: the library fills it first. A
      // gap is missing ticks: received ticks the bounds skip are held, so they close it too.
      if (request && lastReceivedSeen >= 0 && lastReceivedSeen - int(it->first) > 5) break;
      // Live ticks leave this mark alone, so a gap is measured from a received tick: after
      // received index 100 a tick at 95 is still taken, one at 94 ends the copy.
      if (!it->second.liveBuilt) lastReceivedSeen = int(it->first);
      if (!Passes(it->second, low, high)) continue;
      entries[slotIndex] = DetailDataEntry(it->first, it->second);
      entryOfLast = slotIndex;
      ++copied;
      if (!it->second.liveBuilt) {
        ++receivedCount;
        oldestReceivedCopied = int(it->first);
      }
      if (copied == wanted) windowEntry = slotIndex;
    }
    if (request) {
      // A read from the newest tick asks each time, even with a full window, and passes the bounds
      // of the received run. Other reads ask only for the shortfall, as a negative number: 200
      // wanted and 150 received gives -50.
      if (index == -1) {
        RequestTickData(typeKey, codeId, -1, num, slot, entry.newestReceived, entry.firstIndex);
      } else if (receivedCount < wanted) {
        RequestTickData(typeKey, codeId, oldestReceivedCopied, -int(wanted - receivedCount), slot, 0, 0);
      }
    } else if ((RoundFloat(4, low) > 0.00001f && !autoRequested_) || RoundFloat(4, high) > 0.00001f) {
      // A filtered list asks for older ticks by itself, once per oldest tick held.
      const int oldest = int(ticks.begin()->first);
      // Index 0 has nothing older, and an oldest index that was already asked for is not asked for
      // again. SaveTicks clears autoRequested_ when the next packet comes.
      if (oldest != 0 && oldest != rememberedOldest_) {
        autoRequested_ = true;
        if (receivedCount < wanted) {
          rememberedOldest_ = oldest;
          // The request gets a slot of its own, so the caller's running request is not cancelled.
          RequestSlot own{0, typeKey, NextMarketRequestId()};
          RequestTickData(typeKey, codeId, oldest, -int(wanted - receivedCount), &own, 0, 0);
        }
      }
    }
    // When the bounds let nothing through, firstValid equals capacity and total is 0, so a loop
    // over the valid entries does not run; the call still returns true.
    out->total = copied;
    out->firstValid = copied > 0 ? entryOfLast : out->capacity;
    out->count = int(std::min<std::int64_t>(copied, wanted));
    out->windowStart = windowEntry >= 0 ? windowEntry : out->firstValid;
  }
  out->lastIndex = entry.lastIndex;
  return true;
}

// A packet with count 0 is accepted: it creates the entry if needed and still notifies. A count
// without a tick array is refused before anything changes.
bool CDetailData::SaveTicks(int codeId, const TickPacket* packet) {
  if (!packet || (packet->count > 0 && !packet->ticks)) return false;
  {
    CScopedLock guard(lock_);
    autoRequested_ = false;
    auto code = codes_.find(std::uint32_t(codeId));
    if (code == codes_.end()) {
      EvictOldestCode();
      code = codes_.emplace(std::uint32_t(codeId), TickCodeEntry{}).first;
    }
    TickCodeEntry& entry = code->second;
    entry.lastUsed = GetMarketServerTime();
    int digits = 0;
    const bool round = ProductDigits(codeId, &digits);
    bool saved = false;
    for (DWORD i = 0; i < packet->count; ++i) {
      const TickRecord& r = packet->ticks[i];
      if (r.time == 0) continue;
      // A received tick whose index a live tick already took overwrites it and clears the mark, so
      // no index is listed twice.
      StoredTick& tick = entry.ticks[std::uint32_t(r.index)];
      tick.time = r.time;
      tick.price = round ? float(RoundToDigits(r.price, digits)) : r.price;
      tick.volume = r.volume;
      std::memcpy(tick.kept, r.kept, 4);
      tick.liveBuilt = 0;
      saved = true;
    }
    if (saved) {
      // At least one received tick was just stored, so the map is not empty and the search below
      // always finds a newest received index.
      entry.lastIndex = int(entry.ticks.rbegin()->first);
      for (auto it = entry.ticks.rbegin(); it != entry.ticks.rend(); ++it) {
        if (!it->second.liveBuilt) {
          entry.newestReceived = int(it->first);
          break;
        }
      }
      // The unbroken run of received ticks that ends at the newest received one.
      auto it = entry.ticks.find(std::uint32_t(entry.newestReceived));
      // Walks down until an index is missing or a tick is live: with received ticks 5, 7, 8 and 9
      // the run starts at 7.
      int first = entry.newestReceived;
      while (it != entry.ticks.begin()) {
        auto before = std::prev(it);
        if (before->first + 1 != it->first || before->second.liveBuilt) break;
        first = int(before->first);
        it = before;
      }
      entry.firstIndex = first;
    }
    // The library caught up with the live ticks: they give way to its own.
    if (packet->count > 0 && packet->ticks[packet->count - 1].index == entry.newestReceived) {
      while (entry.ticks.size() > 1 && entry.ticks.rbegin()->second.liveBuilt) entry.ticks.erase(std::prev(entry.ticks.end()));
      // Live numbering goes on from the last received tick. With live ticks 101 and 102 held, a
      // packet ending at 101 replaces the first and drops the second, and the next quote becomes
      // 102 again. A packet of older ticks leaves the live ones in place.
      if (!entry.ticks.empty()) entry.lastIndex = int(entry.ticks.rbegin()->first);
    }
  }
  // Sent after the block above has released lock_, so a receiver can read the store without
  // waiting for this thread.
  NotifyAll(kKindTicksStored, codeId);
  CData::GetInstance()->NotifyQuotesRefresh();
  return true;
}

// Must run before SaveTicks takes the same packet: once it is stored, its newest index no longer
// lies above lastIndex. The packet need not be sorted, and records with time 0 are ignored. An
// unknown code, or one whose newest tick is live, is not stale.
bool CDetailData::IsTickDataStale(int codeId, const TickPacket* packet) {
  if (!packet || packet->count == 0 || !packet->ticks) return false;
  const TickRecord* newest = nullptr;
  for (DWORD i = 0; i < packet->count; ++i) {
    const TickRecord& r = packet->ticks[i];
    if (r.time != 0 && (!newest || r.index > newest->index)) newest = &r;
  }
  if (!newest) return false;
  CScopedLock guard(lock_);
  auto code = codes_.find(std::uint32_t(codeId));
  if (code == codes_.end() || code->second.ticks.empty()) return false;
  const StoredTick& held = code->second.ticks.rbegin()->second;
  return newest->index > code->second.lastIndex && !held.liveBuilt && held.time > newest->time;
}

void CDetailData::AddLiveTick(int codeId, MarketQuoteRecord* quote) {
  if (!quote) return;
  {
    CScopedLock guard(lock_);
    auto code = codes_.find(std::uint32_t(codeId));
    if (code == codes_.end()) {
      // The first quote leaves before the notification, since no tick was added.
      codes_.emplace(std::uint32_t(codeId), TickCodeEntry{});
      return;
    }
    TickCodeEntry& entry = code->second;
    entry.lastUsed = GetMarketServerTime();
    // Live ticks continue the library's numbering: a code that has received none gets none.
    if (quote->time == 0 || entry.newestReceived == 0) return;
    StoredTick tick;
    tick.time = quote->time;
    int digits = 0;
    tick.price = ProductDigits(codeId, &digits) ? float(RoundToDigits(quote->last, digits)) : quote->last;
    // The quote of the newest tick the library has already sent (its answer came before the push,
    // on the other connection) is that tick: listed again it would read as a second trade.
    if (!entry.ticks.empty()) {
      const StoredTick& newest = entry.ticks.rbegin()->second;
      if (!newest.liveBuilt && newest.time == tick.time && newest.price == tick.price) return;
    }
    // The fourth byte stays zero, and the bits are copied rather than converted, so `volume` must
    // not be read as an amount while liveBuilt is set.
    BYTE letters[4] = {};
    std::memcpy(letters, &quote->extra4, 3);  // the status letters at offsets 76-78
    std::memcpy(&tick.volume, letters, 4);
    tick.kept[0] = letters[0];
    tick.liveBuilt = 1;
    // lastIndex is the highest index held, so the new key is free and the tick becomes the newest.
    entry.lastIndex += 1;
    entry.ticks[std::uint32_t(entry.lastIndex)] = tick;
  }
  NotifyAll(kKindTickAppended, codeId);
}

void CDetailData::ClearCode(int codeId) {
  CScopedLock guard(lock_);
  codes_.erase(std::uint32_t(codeId));
}

void CDetailData::ClearCodesOfKind(std::uint8_t kind) {
  CDict* dict = CData::GetInstance()->GetDict();
  // The dictionary's lock is taken inside this one. Code that holds the dictionary's lock must not
  // call into this store, or two threads could wait for each other.
  CScopedLock guard(lock_);
  for (auto it = codes_.begin(); it != codes_.end();) {
    CodeDictItem entry;
    if (dict->GetOneDict(int(it->first), &entry) && entry.byType[2] == kind) it = codes_.erase(it);
    else ++it;
  }
}

void CDetailData::Save() {
  // Writes nothing to disk. The bar buffer and the marks of the automatic request keep their
  // values.
  CScopedLock guard(lock_);
  codes_.clear();
}

bool CDetailData::RunFormula(const CString& name, const TickResult* ticks, int minBegin, int end, IndicatorResultSet* out) {
  if (!ticks) return false;
  // Held through the whole formula run, because bars_ is shared by all callers and another run
  // could resize or refill it.
  CScopedLock guard(lock_);
  // Rounds up to the next step of 1024, always beyond the last tick: an end at 300 gives 1024, an
  // end at 1024 gives 2048.
  const int needed = (ticks->firstValid + ticks->total + 1024) / 1024 * 1024;
  if (int(bars_.size()) < needed) bars_.assign(std::size_t(needed), KLineBar{});
  // Clipped to the caller's vector as well as to the buffer, so a block whose fields claim more
  // ticks than it holds is not read past its end.
  const int last = std::min(ticks->firstValid + ticks->total, std::min(int(ticks->ticks.size()), int(bars_.size())));
  for (int i = std::max(ticks->firstValid, 0); i < last; ++i) {
    const TickRecord& t = ticks->ticks[std::size_t(i)];
    KLineBar& bar = bars_[std::size_t(i)];
    bar.time = t.time;
    bar.open = bar.high = bar.low = bar.close = t.price;
    bar.volume = t.volume;
  }
  // The bar buffer's whole capacity is what the run may read: never past it.
  return CData::GetInstance()->GetKLineData()->RunFormula(name, bars_.data(), int(bars_.size()), 0, minBegin, end,
                                                         ticks->firstValid, out);
}

// Returned by value, so the caller can walk the ticks without the lock; an unknown code gives an
// empty map.
std::map<std::uint32_t, StoredTick> CDetailData::CopyTicks(int codeId) const {
  CScopedLock guard(lock_);
  auto code = codes_.find(std::uint32_t(codeId));
  return code == codes_.end() ? std::map<std::uint32_t, StoredTick>{} : code->second.ticks;
}

bool CDetailData::GetIndexes(int codeId, int* firstIndex, int* newestReceived, int* lastIndex) const {
  CScopedLock guard(lock_);
  auto code = codes_.find(std::uint32_t(codeId));
  // An entry made by a first live quote counts as known: the result is true and all three indexes
  // are 0. Null pointers are skipped.
  if (code == codes_.end()) return false;
  if (firstIndex) *firstIndex = code->second.firstIndex;
  if (newestReceived) *newestReceived = code->second.newestReceived;
  if (lastIndex) *lastIndex = code->second.lastIndex;
  return true;
}

std::size_t CDetailData::GetCodeCount() const {
  CScopedLock guard(lock_);
  return codes_.size();
}

int CDetailData::GetBarBufferCapacity() const {
  CScopedLock guard(lock_);
  return int(bars_.size());
}
