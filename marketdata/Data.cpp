/*
 * Creates the one market-data hub and guards the state it keeps itself beside the stores it owns.
 * CreateInstance builds the hub, Init loads two stores and creates the code-set keys, incoming
 * records then fill the maps, and Save clears the session's data again. Readers of the maps get
 * copies made under the hub lock, which covers the hub's own members and is not held while a store
 * is called. Session lookups combine a code's record, the trading calendar, the dictionary and a
 * daylight window cached per thread.
 */
#include "marketdata/Data.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/TradingCalendar.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "core/ServerTime.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/Clock.h"

namespace {

// GetInstance reads this without the mutex once a hub exists; g_hubCreation serialises creating
// and removing it.
std::atomic<CData*> g_hub{nullptr};
std::mutex g_hubCreation;

// The code-set keys Init creates, in its order.
constexpr std::uint32_t kCodeSetKeys[] = {CData::kAllCodesKey, 0x80306, 0x80302, 0x80304,
                                          0x80305, 0x80307, 0x80301, 0x80303};

// 02:00:00 GMT of that day, in seconds since 1970.
std::int64_t GmtTwoOClock(int year, int month, int day) {
  // tm counts years from 1900 and months from 0, so 2024-03-10 goes in as 124, 2, 10. _mkgmtime64
  // reads the fields as GMT, whatever the machine's zone.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 2;
  return _mkgmtime64(&tm);
}

// GetDstWindow forms its dates with mktime, which looks at the zone file on every call; quotes
// ask for every push. The window holds for a whole local year, so each thread keeps the one of
// the year it asked last, with the zone it was formed in.
void CachedDstWindow(__time64_t t, int& start, int& end) {
  struct Cache {
    std::string zone;
    bool zoneSet = false;
    // Starting with `from` above `to` makes the range empty, so a thread's first call misses for
    // whatever t it brings.
    __time64_t from = 1, to = 0;  // the local year the window is for: [from, to)
    int start = 0, end = 0;
  };
  thread_local Cache cache;
  const char* tz = std::getenv("TZ");
  // An unset TZ and an empty one count as different zones, which is why the flag is compared
  // beside the text.
  const bool sameZone = (tz != nullptr) == cache.zoneSet && (!tz || cache.zone == tz);
  if (sameZone && t >= cache.from && t < cache.to) {
    start = cache.start, end = cache.end;
    return;
  }
  GetDstWindow(t, start, end);
  std::tm local{};
  if (_localtime64_s(&local, &t) != 0) return;
  std::tm first{};
  first.tm_year = local.tm_year;
  first.tm_mday = 1;
  first.tm_isdst = -1;
  // Copied before _mktime64 runs, because that call rewrites the fields of the tm it is given.
  std::tm next = first;
  next.tm_year += 1;
  const __time64_t from = _mktime64(&first), to = _mktime64(&next);
  // The caller already has its window from GetDstWindow; a year whose limits fail or do not
  // enclose t is simply not cached.
  if (from == -1 || to == -1 || t < from || t >= to) return;
  cache.zoneSet = tz != nullptr;
  cache.zone = tz ? tz : "";
  cache.from = from, cache.to = to;
  cache.start = start, cache.end = end;
}

}  // namespace

CData::CData() : CData(Stores{}) {}

CData::CData(Stores stores) : stores_(std::move(stores)) {}

CData::~CData() = default;

CData* CData::GetInstance() {
  // The acquire pairs with the release in CreateInstance, so a thread that sees the pointer also
  // sees a fully built hub.
  CData* hub = g_hub.load(std::memory_order_acquire);
  return hub ? hub : CreateInstance(Stores{});
}

CData* CData::CreateInstance(Stores stores) {
  std::lock_guard<std::mutex> guard(g_hubCreation);
  CData* hub = g_hub.load(std::memory_order_relaxed);
  // Looks again under the mutex, since another thread may have created the hub after GetInstance
  // found none. In that case the stores passed in are destroyed and the hub keeps its own.
  if (!hub) {
    hub = new CData(std::move(stores));
    g_hub.store(hub, std::memory_order_release);
  }
  return hub;
}

void CData::DeleteInstance() {
  CData* hub = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_hubCreation);
    // The pointer is taken out under the mutex, but the hub is deleted after its release, so the
    // stores' destructors do not run with it held. Pointers from earlier GetInstance calls are
    // invalid afterwards.
    hub = g_hub.exchange(nullptr, std::memory_order_acq_rel);
  }
  delete hub;
}

bool CData::Init() {
  stores_.kline->Load();
  stores_.ziXuan->Load();
  CScopedLock guard(lock_);
  // Keys are added nowhere else: FillCodeSetIfEmpty and SetCodeSetValues refuse a key that this
  // loop has not created.
  for (std::uint32_t key : kCodeSetKeys) codeSets_.try_emplace(key);
  return true;
}

void CData::Save() {
  stores_.ziXuan->Save();
  stores_.fenLei->Clear();
  stores_.detail->Save();
  stores_.kline->Save();
  stores_.uptrend->Save();
  stores_.market->Save();
  stores_.buySell->Save();
  stores_.dict->Save();
  CScopedLock guard(lock_);
  bourses_.clear();
  daylightStart_ = 0;
  daylightEnd_ = 0;
}

void CData::SetShownBlocks(const std::vector<int>& keys) {
  CScopedLock guard(lock_);
  shownBlocks_.clear();
  // The mask drops the top byte: 0x01080306 is kept as 0x080306.
  for (int key : keys) shownBlocks_.push_back(key & 0xFFFFFF);
}

std::vector<int> CData::GetShownBlocks() const {
  CScopedLock guard(lock_);
  return shownBlocks_;
}

int CData::GetShownBlockCount() const {
  CScopedLock guard(lock_);
  return int(shownBlocks_.size());
}

CodeSet CData::GetCodeSet(std::uint32_t key) const {
  CScopedLock guard(lock_);
  auto it = codeSets_.find(key);
  return it == codeSets_.end() ? CodeSet{} : it->second;
}

bool CData::HasCodeSet(std::uint32_t key) const {
  CScopedLock guard(lock_);
  return codeSets_.count(key) != 0;
}

bool CData::FillCodeSetIfEmpty(std::uint32_t key, const CodeSet& values) {
  CScopedLock guard(lock_);
  auto it = codeSets_.find(key);
  // The test and the fill share one lock, so of two threads bringing codes only the first
  // succeeds. Empty `values` also return true but leave the set open to a later fill.
  if (it == codeSets_.end() || !it->second.empty()) return false;
  it->second = values;
  return true;
}

bool CData::SetCodeSetValues(std::uint32_t key, const CodeSet& values) {
  CScopedLock guard(lock_);
  auto it = codeSets_.find(key);
  if (it == codeSets_.end()) return false;
  // Merges instead of replacing: codes that `values` does not mention keep their old value.
  for (const auto& [code, value] : values) it->second[code] = value;
  return true;
}

bool CData::SaveBourseInfo(const BoursePacket* packet) {
  if (!packet) return false;
  // Checked before the loop, so a bad packet leaves the records untouched. A count of 0 with null
  // entries is valid and stores nothing.
  if (packet->count > 0 && !packet->entries) return false;
  CScopedLock guard(lock_);
  for (WORD i = 0; i < packet->count; ++i) {
    const BourseInfoEntry& entry = packet->entries[i];
    // When a packet repeats a key, its last entry wins.
    bourses_[entry.key] = entry.record;
  }
  return true;
}

bool CData::CopyBourseInfo(std::uint32_t key, BourseInfoRecord* out) const {
  if (!out) return false;
  CScopedLock guard(lock_);
  auto it = bourses_.find(key);
  if (it == bourses_.end()) return false;
  *out = it->second;
  return true;
}

void CData::SaveCodeRecord(const CodeRecord* record) {
  if (!record) return;
  CScopedLock guard(lock_);
  codeRecords_[record->codeId] = *record;
}

bool CData::CopyCodeRecord(std::uint32_t codeId, CodeRecord* out) const {
  if (!out) return false;
  CScopedLock guard(lock_);
  auto it = codeRecords_.find(codeId);
  if (it == codeRecords_.end()) return false;
  *out = it->second;
  return true;
}

bool CData::GetCodeDayStart(std::uint32_t codeId, int& hour, int& minute) const {
  CodeRecord record;
  if (!CopyCodeRecord(codeId, &record)) return false;
  hour = record.dayStartMinutes / 60;
  minute = record.dayStartMinutes % 60;
  return true;
}

bool CData::GetSessionSpan(DWORD t, int codeId, SessionSpec* spec) const {
  if (!spec) return true;
  spec->count = 1;
  SessionSpan& span = spec->spans[0];
  int hour = 0, minute = 0;
  // A code record settles the span before the history time or the calendar is consulted. A day
  // start of 390 minutes gives 6:30 and the span {30, 6, 30, 6}: minute before hour, with both
  // ends equal.
  if (GetCodeDayStart(DWORD(codeId), hour, minute)) {
    span = SessionSpan{std::uint8_t(minute), std::uint8_t(hour), std::uint8_t(minute), std::uint8_t(hour)};
    return true;
  }
  CConfig* config = CConfig::GetInstance();
  const CTradingCalendar& calendar = config->GetTradingCalendar();
  const DWORD history = DWORD(calendar.GetHistoryTime());
  // A 0 on either side switches this rule off: t is then unknown, or no history time is set.
  if (t != 0 && history != 0 && t < history) {
    span = SessionSpan{0, 21, 0, 21};
    return true;
  }
  const int week = t != 0 ? GetServerWeekday(t) - 1 : 0;
  int daylightStart = 0, daylightEnd = 0;
  CachedDstWindow(__time64_t(t), daylightStart, daylightEnd);
  // An unknown time counts as summer. Otherwise the period is half open: t equal to daylightStart
  // is summer, t equal to daylightEnd is winter.
  const bool summer = t == 0 || (std::int64_t(t) >= daylightStart && std::int64_t(t) < daylightEnd);
  CodeDictItem entry;
  const CString code = stores_.dict->GetOneDict(codeId, &entry) ? entry.strCode : CString();
  int sh = 0, sm = 0, eh = 0, em = 0;
  if (summer) calendar.GetSummerDayBoundary(code, week, sh, sm, eh, em);
  else calendar.GetWinterDayBoundary(code, week, sh, sm, eh, em);
  span = SessionSpan{std::uint8_t(sm), std::uint8_t(sh), std::uint8_t(em), std::uint8_t(eh)};
  return true;
}

bool CData::GetSessionSpec(int codeId, SessionSpec* spec, DWORD t) const {
  // Before this moment (2011-07-17 00:00:00 UTC less eight hours) a day began at its record's start.
  constexpr DWORD kRecordDaysBefore = 1310860800u - 28800u;
  // The limit works out at 1310832000: that second still goes to GetSessionSpan, while 1310831999
  // takes the record path below.
  if (t == 0 || t >= kRecordDaysBefore) return GetSessionSpan(t, codeId, spec);
  if (!spec) return true;
  // GetCodeDayStart leaves its outputs alone when there is no record, so these zeros are what
  // yields 00:00.
  int hour = 0, minute = 0;
  GetCodeDayStart(DWORD(codeId), hour, minute);
  spec->count = 1;
  spec->spans[0] = SessionSpan{std::uint8_t(minute), std::uint8_t(hour), std::uint8_t(minute), std::uint8_t(hour)};
  return true;
}

void CData::SetNetFlow(const NetFlowRecord* flow) {
  if (!flow) return;
  // Both values are stored before the notice goes out, so a window that reacts to it does not read
  // the previous ones.
  netFlowTotal_.store(flow->total);
  netFlowCurrent_.store(flow->current);
  NotifyAll(kKindNetFlow, 0);
}

void CData::SetPackageCount(int count) {
  packageCount_.store(count);
  NotifyAll(kKindPackageCount, 0);
}

void CData::ClearMarketKind(std::uint8_t kind) {
  stores_.market->NotifyAll(kKindMarketCleared, 0);
  stores_.detail->ClearCodesOfKind(kind);
}

void CData::NotifyQuotesRefresh() { stores_.market->NotifyAll(kKindRedrawAll, -1); }

void CData::UpdateDaylightBounds() {
  // Eastern Standard Time decides the year; the bounds themselves are taken as GMT.
  const __time64_t eastern = __time64_t(ReadMarketServerClock().time) - 18000;
  std::tm tm{};
  // If the breakdown fails the old bounds stay, while the two statics below are still reset.
  if (_gmtime64_s(&tm, &eastern) == 0) {
    const int y = tm.tm_year + 1900;
    // A date's weekday moves on by one each year and by one more for each leap day, so `leap`
    // modulo 7 places the Sundays. For 2024 it is 2024 + 506 - 20 + 5 = 2515; 2524 % 7 = 4 gives
    // March 10 and 2545 % 7 = 4 gives November 3. The results stay within March 8 to 14 and
    // November 1 to 7.
    const int leap = y + y / 4 - y / 100 + y / 400;
    const std::int64_t start = GmtTwoOClock(y, 3, 14 - (leap + 9) % 7);
    const std::int64_t end = GmtTwoOClock(y, 11, 7 - (leap + 30) % 7);
    CScopedLock guard(lock_);
    daylightStart_ = start;
    daylightEnd_ = end;
  }
  s_nTimeDiff.store(0);
  s_nDataSeason.store(-1);
  WriteLog(1, u"***** s_nTimeDiff :%d ,  s_nDataSeason: %d****;", s_nTimeDiff.load(), s_nDataSeason.load());
}

std::int64_t CData::GetDaylightStart() const {
  // The bounds read 0 until UpdateDaylightBounds has run, and again after Save.
  CScopedLock guard(lock_);
  return daylightStart_;
}

std::int64_t CData::GetDaylightEnd() const {
  CScopedLock guard(lock_);
  return daylightEnd_;
}
