// CTradeData's session collections besides the products: positions and their display entries,
// deals, orders, pending requests, holidays, trade times, margin levels, the account records and
// the token; the margin an order needs and the profit of a position in the account currency.
//
// Every collection is read and written under the model lock (the margin levels under their own
// lock, taken alone), so a record can be freed as soon as it is removed. Log lines are written
// after the lock is released.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/Log.h"
#include "core/ScopedLock.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/MarketData.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/ProfitHelpers.h"
#include "platform/win/CodePage.h"
#include "shell/TradeSymbolMapping.h"
#include "trading/TradeData.h"

namespace {

// The key text of a position id, as the display records carry it (unsigned decimal).
CString PositionKey(DWORD id) { return FormatString(u"%u", id); }

}  // namespace

// --- positions

bool CTradeData::AddPosition(const _st_Data2_Pos& position) {
  {
    CScopedLock lock(modelLock_);
    // A known id is refused and its record left alone; changing a stored position is the job of
    // ReplacePosition.
    if (!model_.positions.count(position.PositionId)) {
      model_.positions.emplace(position.PositionId, new _st_Data2_Pos(position));
      return true;
    }
  }
  WriteLog(1, u"Error pos info, posid existed, id:%u", position.PositionId);
  return false;
}

// Returns false and leaves `out` untouched when there are no positions, so old content in the
// caller's map survives. With a null `out` the call only tells whether any exist.
bool CTradeData::CopyPositions(std::map<DWORD, _st_Data2_Pos>* out) const {
  CScopedLock lock(modelLock_);
  if (model_.positions.empty()) return false;
  if (out) {
    out->clear();
    for (const auto& [id, p] : model_.positions) out->emplace(id, *p);
  }
  return true;
}

bool CTradeData::FindPositionByText(const CString& text, _st_Data2_Pos* out) const {
  CScopedLock lock(modelLock_);
  for (const auto& [id, p] : model_.positions) {
    // Each id is turned into text and compared, so the match is exact: "007" does not find id 7,
    // and text that is no number simply matches nothing.
    if (PositionKey(id) == text) {
      if (out) *out = *p;
      return true;
    }
  }
  return false;
}

// Overwrites the record in place under the key it already has, so `position` should carry the same
// id as `positionId`. An unknown id is not added.
bool CTradeData::ReplacePosition(DWORD positionId, const _st_Data2_Pos& position) {
  CScopedLock lock(modelLock_);
  auto it = model_.positions.find(positionId);
  if (it == model_.positions.end()) return false;
  *it->second = position;
  return true;
}

bool CTradeData::RemovePosition(DWORD positionId) {
  CScopedLock lock(modelLock_);
  auto it = model_.positions.find(positionId);
  if (it == model_.positions.end()) return false;
  delete it->second;
  model_.positions.erase(it);
  return true;
}

namespace {
// The figures of a display record that change while the position lives.
void CopyFigures(VRM2_CHICANG_INDENT& to, const VRM2_CHICANG_INDENT& from) {
  // Key, symbol, product and marginUsdRate are not copied: the stored entry keeps its identity,
  // its link to the product and the rate it was added with.
  to.volume = from.volume;
  to.margin = from.margin;
  to.commission = from.commission;
  to.openTime = from.openTime;
  to.openPrice = from.openPrice;
  to.swap = from.swap;
  to.direction = from.direction;
  to.profit = from.profit;
  to.total = from.total;
  to.stopLoss = from.stopLoss;
  to.takeProfit = from.takeProfit;
}
}  // namespace

// Takes ownership of `entry` in every case. False for a non-null entry means that the key was
// known: the figures went into the stored record and the passed one was deleted, so the caller
// must not use its pointer again.
bool CTradeData::AddPositionEntry(VRM2_CHICANG_INDENT* entry) {
  if (!entry) return false;
  CScopedLock lock(modelLock_);
  auto it = model_.positionEntries.find(entry->key);
  if (it != model_.positionEntries.end()) {
    CopyFigures(*it->second, *entry);
    delete entry;
    return false;
  }
  // The product's list and the map hold the same pointer. The map owns it; the list is there so
  // that CalcMargin can walk one product's positions.
  if (entry->product) entry->product->positions.push_back(entry);
  model_.positionEntries.emplace(entry->key, entry);
  return true;
}

bool CTradeData::UpdatePositionEntry(const VRM2_CHICANG_INDENT& entry) {
  CScopedLock lock(modelLock_);
  auto it = model_.positionEntries.find(entry.key);
  if (it == model_.positionEntries.end()) return false;
  CopyFigures(*it->second, entry);
  return true;
}

// Returns the stored record itself, valid until RemovePositionEntry deletes it.
// CopyPositionEntries gives copies that can be kept longer.
VRM2_CHICANG_INDENT* CTradeData::FindPositionEntry(const CString& key) const {
  CScopedLock lock(modelLock_);
  auto it = model_.positionEntries.find(key);
  return it == model_.positionEntries.end() ? nullptr : it->second;
}

void CTradeData::RemovePositionEntry(const CString& key) {
  CScopedLock lock(modelLock_);
  auto it = model_.positionEntries.find(key);
  if (it == model_.positionEntries.end()) return;
  VRM2_CHICANG_INDENT* entry = it->second;
  // The product's list must drop the pointer before the record is deleted, or CalcMargin would
  // walk over freed memory.
  if (entry->product) entry->product->positions.remove(entry);
  model_.positionEntries.erase(it);
  delete entry;
}

void CTradeData::AttachPositionProducts() {
  CScopedLock lock(modelLock_);
  for (auto& [key, entry] : model_.positionEntries) {
    // Only entries without a product are looked up, such as those whose product was removed;
    // existing links are not changed.
    if (entry->product) continue;
    auto alias = model_.nameToDisplay.find(entry->symbol);
    const std::string& display =
        alias == model_.nameToDisplay.end() || alias->second.empty() ? entry->symbol : alias->second;
    // The lookup returns a const pointer, but the entries are the store's own and not const, so
    // the cast is valid. When no product is found the pointer stays null and a later call tries
    // again.
    entry->product = const_cast<ProductEntry*>(FindProductByCodeLocked(CString(GbkToWide(display))));
  }
}

// Moves an entry to the given product. False means a null product or an unknown key, and nothing
// has changed then.
bool CTradeData::LinkPositionEntry(const CString& key, ProductEntry* product) {
  if (!product) return false;
  CScopedLock lock(modelLock_);
  auto it = model_.positionEntries.find(key);
  if (it == model_.positionEntries.end()) return false;
  VRM2_CHICANG_INDENT* entry = it->second;
  // Leaving the old product's list first keeps the position from being counted under two products.
  if (entry->product && entry->product != product) entry->product->positions.remove(entry);
  entry->product = product;
  std::list<VRM2_CHICANG_INDENT*>& list = product->positions;
  // The check by key lets the call be repeated without listing the entry twice. It also adds an
  // entry that already points to this product but is not in its list, as after
  // AttachPositionProducts.
  if (std::none_of(list.begin(), list.end(), [&](const VRM2_CHICANG_INDENT* e) { return e->key == key; }))
    list.push_back(entry);
  return true;
}

std::map<CString, VRM2_CHICANG_INDENT> CTradeData::CopyPositionEntries() const {
  CScopedLock lock(modelLock_);
  std::map<CString, VRM2_CHICANG_INDENT> out;
  // The copies keep their product pointer, which still refers to the store's live entry and not to
  // a copy of it.
  for (const auto& [key, entry] : model_.positionEntries) out.emplace(key, *entry);
  return out;
}

bool CTradeData::HasPositionEntries() const {
  CScopedLock lock(modelLock_);
  return !model_.positionEntries.empty();
}

double CTradeData::GetPositionTotal() const {
  CScopedLock lock(modelLock_);
  return model_.positionTotal;
}

double CTradeData::GetTotalMargin() const {
  CScopedLock lock(modelLock_);
  return model_.totalMargin;
}

void CTradeData::AddAccountFigures(double total, double margin) {
  CScopedLock lock(modelLock_);
  // Rounding after every addition stops binary residues from building up over many updates: 0.1 +
  // 0.2 is stored as the nearest value to 0.30. SetAccountFigures stores its values as given.
  model_.positionTotal = RoundToDigits(model_.positionTotal + total, 2);
  model_.totalMargin = RoundToDigits(model_.totalMargin + margin, 2);
}

void CTradeData::SetAccountFigures(double total, double margin) {
  CScopedLock lock(modelLock_);
  model_.positionTotal = total;
  model_.totalMargin = margin;
}

void CTradeData::SetDictionaryFlag(BYTE flag) {
  CScopedLock lock(modelLock_);
  model_.dictionaryFlag = flag;
}

BYTE CTradeData::GetDictionaryFlag() const {
  CScopedLock lock(modelLock_);
  return model_.dictionaryFlag;
}

// --- deals, orders, requests

std::vector<VRM2_DATA_DEAL> CTradeData::CopyDealList() const {
  CScopedLock lock(modelLock_);
  std::vector<VRM2_DATA_DEAL> out;
  for (const VRM2_DATA_DEAL* deal : model_.dealList)
    if (deal) out.push_back(*deal);
  return out;
}

// Returns true only for a new deal. A known id is overwritten in place, which updates the list as
// well, since the map and the list share one record.
bool CTradeData::AddDeal(const VRM2_DATA_DEAL& deal) {
  CScopedLock lock(modelLock_);
  auto it = model_.deals.find(deal.id);
  if (it != model_.deals.end()) {
    *it->second = deal;
    return false;
  }
  auto* copy = new VRM2_DATA_DEAL(deal);
  // Both collections get the same pointer, so a deal must be taken out of both and deleted once.
  model_.deals.emplace(deal.id, copy);
  model_.dealList.push_back(copy);
  return true;
}

// Returns 1 only when the order is new; 0 stands for both a null argument and an update of a known
// order. An update keeps the record's address, so pointers from FindOrder stay valid.
int CTradeData::AddOrder(const VRM2_DATA_ORDER* order) {
  if (!order) return 0;
  CScopedLock lock(modelLock_);
  auto it = model_.orders.find(order->id);
  if (it != model_.orders.end()) {
    *it->second = *order;
    return 0;
  }
  model_.orders.emplace(order->id, new VRM2_DATA_ORDER(*order));
  return 1;
}

void CTradeData::RemoveOrder(DWORD orderId) {
  CScopedLock lock(modelLock_);
  auto it = model_.orders.find(orderId);
  if (it == model_.orders.end()) return;
  delete it->second;
  model_.orders.erase(it);
}

// Returns the stored record, which RemoveOrder deletes; use CopyOrders for data that must last.
VRM2_DATA_ORDER* CTradeData::FindOrder(DWORD orderId) const {
  CScopedLock lock(modelLock_);
  auto it = model_.orders.find(orderId);
  return it == model_.orders.end() ? nullptr : it->second;
}

std::map<DWORD, VRM2_DATA_ORDER> CTradeData::CopyOrders() const {
  std::map<DWORD, VRM2_DATA_ORDER> out;
  CScopedLock lock(modelLock_);
  for (const auto& [id, order] : model_.orders) out.emplace(id, *order);
  return out;
}

void CTradeData::RegisterRequest(DWORD requestId, int kind) {
  CScopedLock lock(modelLock_);
  // The first kind registered for an id stays; registering it again changes nothing until
  // RemoveRequest has erased it.
  model_.requests.emplace(requestId, kind);
}

// The pointer leads into the map itself, so it must not be used once RemoveRequest has erased the
// id. Null means that the request is not pending.
const int* CTradeData::FindRequest(DWORD requestId) const {
  CScopedLock lock(modelLock_);
  auto it = model_.requests.find(requestId);
  return it == model_.requests.end() ? nullptr : &it->second;
}

void CTradeData::RemoveRequest(DWORD requestId) {
  CScopedLock lock(modelLock_);
  model_.requests.erase(requestId);
}

std::size_t CTradeData::CountRequests() const {
  CScopedLock lock(modelLock_);
  return model_.requests.size();
}

std::map<DWORD, int> CTradeData::CopyRequests() const {
  CScopedLock lock(modelLock_);
  return model_.requests;
}

// --- holidays and trade times

void CTradeData::AddHoliday(const VRM2_HOLIDAY_INFO& holiday) {
  {
    // The inner block ends the lock before the depth window is told, because the store must not
    // call market-data code while holding it.
    CScopedLock lock(modelLock_);
    auto it = model_.holidays.find(holiday.ID);
    if (it == model_.holidays.end()) {
      auto* copy = new VRM2_HOLIDAY_INFO(holiday);
      model_.holidays.emplace(holiday.ID, copy);
      // The list keeps the order of arrival and shares its records with the map, so the overwrite
      // below changes what both show.
      model_.holidayList.push_back(copy);
      return;
    }
    *it->second = holiday;
  }
  // The depth window's rows show the holidays: they are built again.
  CDeepReportData::GetInstance()->NotifyRebuild();
}

// A known id is overwritten in place and keeps its position in the list; a new one is added at the
// end.
void CTradeData::AddTradeTime(const VRM2_TRADETIME_INFO& tradeTime) {
  CScopedLock lock(modelLock_);
  auto it = model_.tradeTimes.find(tradeTime.ID);
  if (it != model_.tradeTimes.end()) {
    *it->second = tradeTime;
    return;
  }
  auto* copy = new VRM2_TRADETIME_INFO(tradeTime);
  model_.tradeTimes.emplace(tradeTime.ID, copy);
  model_.tradeTimeList.push_back(copy);
}

void CTradeData::RemoveTradeTime(DWORD tradeTimeId) {
  CScopedLock lock(modelLock_);
  auto it = model_.tradeTimes.find(tradeTimeId);
  if (it == model_.tradeTimes.end()) return;
  VRM2_TRADETIME_INFO* record = it->second;
  model_.tradeTimes.erase(it);
  // The list is searched by pointer, and the record is deleted only after both the map and the
  // list have let go of it.
  auto node = std::find(model_.tradeTimeList.begin(), model_.tradeTimeList.end(), record);
  if (node != model_.tradeTimeList.end()) model_.tradeTimeList.erase(node);
  delete record;
}

// --- server times

void CTradeData::SetLastServerTime(__int64 time) {
  CScopedLock lock(modelLock_);
  model_.lastServerTime = time;
}

__int64 CTradeData::GetLastServerTime() const {
  CScopedLock lock(modelLock_);
  return model_.lastServerTime;
}

void CTradeData::SetFirstServerTime(__int64 time) {
  CScopedLock lock(modelLock_);
  model_.firstServerTime = time;
}

__int64 CTradeData::GetFirstServerTime() const {
  CScopedLock lock(modelLock_);
  return model_.firstServerTime;
}

void CTradeData::SetDealListTime(__int64 time) {
  CScopedLock lock(modelLock_);
  model_.dealListTime = time;
}

__int64 CTradeData::GetDealListTime() const {
  CScopedLock lock(modelLock_);
  return model_.dealListTime;
}

// --- margin levels

void CTradeData::SetMarginLevelList(bool finished, const std::vector<VRM2_SYMBOL_MARGIN_LEVEL>& levels) {
  // Lines are gathered here and written after the margin lock is released, so slow logging does
  // not hold up readers of the levels.
  std::vector<CString> lines;
  {
    CScopedLock lock(marginLock_);
    for (const VRM2_SYMBOL_MARGIN_LEVEL& l : levels) {
      // A level that is already stored is kept, not replaced; UpdateMarginLevel is the call that
      // overwrites.
      marginLevels_.emplace(l.uID, l);
      // The log level is tested first so that the formatting costs nothing when these lines are
      // not wanted.
      if (g_nLogLevel.load(std::memory_order_relaxed) >= 4) {
        lines.push_back(FormatString(
            u"【MarginLevelGetList】: finished=%d, uID=%d,symbolid=%d,status=%d,ModiTime=%I64d,RangeMin=%.2f,"
            u"rangeMax=%.2f,MarginInit=%.2f,MarginMaint=%.2f",
            finished ? 1 : 0, l.uID, l.symbolid, int(l.status), l.ModiTime, l.RangeMin, l.RangeMax, l.MarginInit,
            l.MarginMaint));
      }
    }
  }
  for (const CString& line : lines) WriteLogText(4, line);
}

void CTradeData::AddMarginLevel(const VRM2_SYMBOL_MARGIN_LEVEL& level) {
  CScopedLock lock(marginLock_);
  marginLevels_.emplace(level.uID, level);
}

// Changes a known level only and never adds one; false tells the caller that the id is not stored.
bool CTradeData::UpdateMarginLevel(const VRM2_SYMBOL_MARGIN_LEVEL& level) {
  CScopedLock lock(marginLock_);
  auto it = marginLevels_.find(level.uID);
  if (it == marginLevels_.end()) return false;
  it->second = level;
  return true;
}

bool CTradeData::UpdateMarginLevel(DWORD uid, const VRM2_SYMBOL_MARGIN_LEVEL& level) {
  CScopedLock lock(marginLock_);
  // This overload finds the level by `uid` and stores the record under that key, whatever id the
  // record itself carries.
  auto it = marginLevels_.find(uid);
  if (it == marginLevels_.end()) return false;
  it->second = level;
  return true;
}

void CTradeData::DeleteMarginLevel(DWORD uid) {
  CScopedLock lock(marginLock_);
  marginLevels_.erase(uid);
}

void CTradeData::RemoveSymbolMarginLevels(DWORD symbolId) {
  CScopedLock lock(marginLock_);
  std::erase_if(marginLevels_, [symbolId](const auto& level) { return level.second.symbolid == symbolId; });
}

void CTradeData::BatchUpdateMarginLevels(DWORD symbolId, DWORD offset,
                                         const std::vector<VRM2_SYMBOL_MARGIN_LEVEL>& levels) {
  CScopedLock lock(marginLock_);
  // Levels may arrive in several batches. The one at offset 0 starts a new list and drops the
  // symbol's old levels; batches with other offsets add to what is there, so the batch at 0 has to
  // come first.
  if (offset == 0) {
    std::erase_if(marginLevels_, [symbolId](const auto& level) { return level.second.symbolid == symbolId; });
  }
  for (const VRM2_SYMBOL_MARGIN_LEVEL& l : levels) marginLevels_.emplace(l.uID, l);
}

// Matches are appended and `out` is not cleared, so a caller that wants only this symbol's levels
// must pass an empty vector.
void CTradeData::GetMarginLevels(DWORD symbolId, std::vector<VRM2_SYMBOL_MARGIN_LEVEL>* out) const {
  if (!out) return;
  CScopedLock lock(marginLock_);
  for (const auto& [uid, level] : marginLevels_)
    if (level.symbolid == symbolId) out->push_back(level);
}

// --- account and token

DWORD CTradeData::GetAccountGroupId() const { return GetCurrentAccount().GroupID; }

bool CTradeData::UpdateCurrentAccount(const VRM2_ACCOUNT_INFO& account) {
  CScopedLock lock(modelLock_);
  // A record for another account is refused, so it cannot replace the current one.
  if (account.AccID != model_.account.AccID) return false;
  model_.account = account;
  // SetCurrentAccount stores a record without raising this flag; only an accepted update sets it.
  model_.accountReceived = true;
  return true;
}

void CTradeData::SetCurrentAccount(const VRM2_ACCOUNT_INFO& account) {
  CScopedLock lock(modelLock_);
  model_.account = account;
}

void CTradeData::UpdateAccountInList(const VRM2_ACCOUNT_INFO& account) {
  CScopedLock lock(modelLock_);
  // The list is changed only where the id matches; an account that is not in it is not added.
  for (VRM2_ACCOUNT_INFO& a : model_.accounts)
    if (a.AccID == account.AccID) a = account;
}

void CTradeData::SetAccountList(const std::vector<VRM2_ACCOUNT_INFO>& accounts) {
  CScopedLock lock(modelLock_);
  model_.accounts.assign(accounts.begin(), accounts.end());
}

std::vector<VRM2_ACCOUNT_INFO> CTradeData::GetAccountList() const {
  CScopedLock lock(modelLock_);
  return {model_.accounts.begin(), model_.accounts.end()};
}

void CTradeData::SetUserInfo(const LoginUserInfo& user) {
  CScopedLock lock(modelLock_);
  model_.user = user;
}

void CTradeData::SetLoginToken(const CString& token) {
  CScopedLock lock(modelLock_);
  model_.loginToken = token;
}

CString CTradeData::GetLoginToken() const {
  CScopedLock lock(modelLock_);
  return model_.loginToken;
}

// --- money

double CTradeData::LevelMargin(DWORD symbolId, double volume) const {
  // GetMarginLevels takes the margin lock and returns copies, so sorting and summing need no lock.
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels;
  GetMarginLevels(symbolId, &levels);
  // Tiers come out in map order, not by range; the walk below needs them ascending by RangeMin.
  std::stable_sort(levels.begin(), levels.end(),
                   [](const auto& a, const auto& b) { return a.RangeMin < b.RangeMin; });
  double sum = 0;
  int contributions = 0;
  bool full = false;  // the tier holding the volume is passed: every lower tier counts whole
  // The walk goes from the highest tier down and stops after 100 tiers have contributed; skipped
  // tiers do not count towards that limit. No tiers, or a volume that falls in none, gives 0.
  for (auto tier = levels.rbegin(); tier != levels.rend() && contributions < 100; ++tier) {
    if (full) {
      // With tiers 0-10 at 100 and 10-50 at 200, a volume of 15 takes (15 - 10) * 200 = 1000 from
      // the upper tier and then all of the lower one, 10 * 100 = 1000, which makes 2000.
      sum += (tier->RangeMax - tier->RangeMin) * tier->MarginInit;
    } else if ((tier == levels.rbegin() && volume > tier->RangeMax) ||
               (tier->RangeMin < volume && volume <= tier->RangeMax)) {
      // The upper bound belongs to the tier, so a volume of 10 lies in 0-10. A volume beyond the
      // top tier is charged at that tier's rate: 60 gives (60 - 10) * 200, plus the lower tiers.
      sum += (volume - tier->RangeMin) * tier->MarginInit;
      full = true;
    } else {
      continue;  // a tier above the volume
    }
    ++contributions;
  }
  return sum;
}

// Gives the additional margin for a new order, in the account currency. Everything needed from the
// model is copied in one locked block; the tier sums and currency conversion follow with that lock
// released.
double CTradeData::CalcMargin(int codeId, bool buy, double volume) const {
  if (volume < 0.001) return 0;
  const BYTE side = buy ? 1 : 2;
  BYTE marginMode = 0;
  CString currency;
  bool hasSymbol = false;
  DWORD symbolId = 0, marginInitial = 0;
  double held = 0, heldValue = 0;
  {
    CScopedLock lock(modelLock_);
    marginMode = model_.group.marginMode;
    currency = model_.group.Currency;
    auto it = model_.productsBySource.find(UnpackCode3(DWORD(codeId)));
    if (it != model_.productsBySource.end()) {
      const ProductEntry* product = it->second;
      if (product->symbol) {
        hasSymbol = true;
        symbolId = product->symbol->id;
        marginInitial = product->symbol->marginInitial;
      }
      for (const VRM2_CHICANG_INDENT* entry : product->positions) {
        // Only positions in the order's own direction count as held; the opposite side does not
        // lower the margin.
        if (entry->direction != side) continue;
        held += entry->volume;
        // Rates are summed weighted by volume, so that dividing by the held lots later gives their
        // average rate.
        heldValue += entry->marginUsdRate * entry->volume;
      }
    }
  }
  if (marginMode == 1) {
    // In mode 1 the margin is linear in the volume, so held positions and tiers do not matter.
    const double margin = hasSymbol ? double(marginInitial) * volume : 0;
    return margin * ConvertUsdToAccountCurrency(1.0);
  }
  if (!hasSymbol) return 0;
  const double total = held + volume;
  const double marginTotal = LevelMargin(symbolId, total);
  // The order pays for the step from the held volume to the new total. With the tiers 0-10 at 100
  // and 10-50 at 200, holding 8 and ordering 7 costs 2000 - 800 = 1200, as part of the order
  // reaches the dearer tier.
  const double marginHeld = held > 0.001 ? LevelMargin(symbolId, held) : 0;
  double rateHeld = 1, rateTotal = 1;
  if (currency != u"USD") {
    const double usd = ConvertUsdToAccountCurrency(1.0);
    if (held > 0.001) rateHeld = heldValue / held;
    // Held lots keep the rates they were opened with and the new lots use today's. One lot held at
    // 8.0 and one ordered at 7.0 give 7.5 for the total.
    if (total > 0.001) rateTotal = (usd * volume + heldValue) / total;
  }
  // Each sum has its own rate. In a single tier at 100 the example above gives 7.5 * 200 - 8.0 *
  // 100 = 700, which is the new lot at its own rate of 7.0.
  return rateTotal * marginTotal - rateHeld * marginHeld;
}

// `value` is both input and output: what it holds on entry is passed to GetProfitRate, so the
// caller must set it first. It returns the result rounded to 2 digits, or 0 when the symbol has no
// product.
void CTradeData::CalcProfit(double* value, bool buy, double price, const std::string& symbol, double secondPrice) const {
  if (!value) return;
  const ProductEntry* product = FindProduct(symbol);
  if (!product) {
    *value = 0;
    return;
  }
  *value = RoundToDigits(GetProfitRate(buy ? 1 : 2, product, *value, price, secondPrice), 2);
}

// False covers a null `out`, a symbol that maps to no code, missing market data and a code without
// a market record.
bool CTradeData::GetMarketOfSymbol(const std::string& symbol, MarketItem* out) const {
  int codeId = 0;
  if (!out || !TradeSymbolToCodeId(symbol, codeId)) return false;
  CMarketData* market = CData::GetInstance()->GetMarketData();
  return market && market->GetOneMarket(codeId, out, nullptr, false);
}

bool IsDictionaryLoaded() {
  CDict* dict = CData::GetInstance()->GetDict();
  // A dictionary object that exists but holds no codes counts as not loaded.
  return dict && dict->GetCodeCount() > 0;
}
