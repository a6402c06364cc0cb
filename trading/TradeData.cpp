/*
 * Keeps the state of the trading session in one process-wide store: account, user, products,
 * positions, orders, deals, calendars and the queue of decoded answers. modelLock_ guards model_,
 * storeLock_ the queue and the notify windows, marginLock_ the margin levels. Getters and the Copy
 * functions return copies made under the lock, whereas the Find functions return pointers to live
 * entries. For that reason the clears of products, position entries, deals, holidays and orders
 * empty the containers under the lock and give the records to DeferFree after leaving it.
 */
#include "trading/TradeData.h"

#include <atomic>
#include <set>
#include <utility>

#include "core/DataChangeKind.h"
#include "platform/win/CodePage.h"
#include "core/Log.h"
#include "marketdata/Data.h"
#include "marketdata/MarketHelpers.h"
#include "core/ScopedLock.h"
#include "platform/win/Clock.h"
#include "trading/DeferredFree.h"
#include "trading/ServerKindKnown.h"

namespace {

CTradeData& TheStore() {
  // Built by the first caller on any thread; destroyed only at process exit, so a thread that
  // still holds the pointer never sees freed memory.
  static CTradeData store;
  return store;
}

// The map must be the sole owner of its values: a record that also stood in a second map treated
// this way would be deleted twice.
template <class Map>
void DeleteMapped(Map& map) {
  for (auto& item : map) delete item.second;
  map.clear();
}

template <class T>
void DeleteAll(std::list<T*>& list) {
  for (T* p : list) delete p;
  list.clear();
}

}  // namespace

// The same object as CTradeData::GetInstance returns, seen through its base class.
CTradeDataBase* CTradeDataBase::GetInstance() { return &TheStore(); }

CString CTradeDataBase::GetLoginAccount() { return TheStore().LoginAccount(); }

namespace {
std::atomic<ITradeDataReader*> g_testReader{nullptr};
}  // namespace

// The acquire load pairs with the release store in SetTradeDataReaderForTest, so a thread that
// sees the test reader also sees it fully constructed. Setting null brings the real store back.
ITradeDataReader& GetTradeDataReader() {
  ITradeDataReader* reader = g_testReader.load(std::memory_order_acquire);
  return reader ? *reader : TheStore();
}

void SetTradeDataReaderForTest(ITradeDataReader* reader) { g_testReader.store(reader, std::memory_order_release); }

CTradeData* CTradeData::GetInstance() { return &TheStore(); }

// Empties the store but does not destroy it, so pointers from GetInstance stay valid and the store
// can be filled again.
void CTradeData::TeardownInstance() {
  CTradeData& store = TheStore();
  store.ClearSessionData();
  store.ResetToConstructed();
}

CTradeData::CTradeData() = default;

CTradeData::~CTradeData() {
  FreeRecords(model_);
  // The queue frees the answers still queued when it is destroyed.
}

// --- slots

int CTradeData::PushCommand(vrm2::CAckCmdBase* cmd) {
  // 0 means the answer was not taken; after 1 the queue owns it and frees it if nobody pops it.
  if (!cmd) return 0;
  CScopedLock lock(storeLock_);
  queue_.Push(cmd);
  return 1;
}

// Returns null at once on an empty queue. A popped answer belongs to the caller, as the queue no
// longer knows it.
vrm2::CAckCmdBase* CTradeData::PopCommand() {
  CScopedLock lock(storeLock_);
  return queue_.Pop();
}

// The names of these setters count from 1 and the array from 0: SetText3 writes texts[2], the text
// that GetAccountId returns.
void CTradeData::SetText1(const CString& text) {
  CScopedLock lock(modelLock_);
  model_.texts[0] = text;
}

void CTradeData::SetText3(const CString& text) {
  CScopedLock lock(modelLock_);
  model_.texts[2] = text;
}

CString CTradeData::GetAccountId() const {
  CScopedLock lock(modelLock_);
  return model_.texts[2];
}

void CTradeData::SetText4(const CString& text) {
  CScopedLock lock(modelLock_);
  model_.texts[3] = text;
}

void CTradeData::SetText5(const CString& text) {
  CScopedLock lock(modelLock_);
  model_.texts[4] = text;
}

void CTradeData::SetText6(const CString& text) {
  CScopedLock lock(modelLock_);
  model_.texts[5] = text;
}

void CTradeData::Reserved(int) {}

void CTradeData::SetValue(int value) {
  CScopedLock lock(modelLock_);
  model_.value = value;
}

void CTradeData::SetServerTime(__int64 time) {
  // Zero counts as no time and leaves the last known one in place.
  if (time == 0) return;
  // Taken before waiting for the lock, so that a wait does not separate the tick from the time it
  // belongs to. Both are then stored under one lock and always form a pair.
  DWORD tick = GetTickCount();
  CScopedLock lock(modelLock_);
  model_.serverTime = time;
  model_.serverTimeTick = tick;
  model_.serverTimeTickHigh = 0;
}

void CTradeData::SetFlag1(BYTE flag) {
  CScopedLock lock(modelLock_);
  model_.flag1 = flag;
}

void CTradeData::SetFlag2(BYTE flag) {
  CScopedLock lock(modelLock_);
  model_.flag2 = flag;
}

bool CTradeData::ResetAccountFigures() {
  CScopedLock lock(modelLock_);
  model_.positionTotal = 0;
  model_.totalMargin = 0;
  model_.figure3 = 0;
  model_.lastServerTime = 0;
  model_.firstServerTime = 0;
  model_.dictionaryFlag = 0;
  // The company id goes back to 1, not to 0 like the figures around it.
  model_.companyId = 1;
  model_.accountReceived = false;
  return true;
}

void CTradeData::ClearSessionData() {
  // Runs before modelLock_ is taken here, because it locks step by step itself and does its
  // freeing and logging outside the lock.
  ClearSessionLists();
  CScopedLock lock(modelLock_);
  // These records are deleted at once and not deferred, so no pointer to them may be kept beyond
  // the lock.
  DeleteMapped(model_.positions);
  DeleteAll(model_.textRecords);
  model_.listCounter = 0;
  model_.textRecordsFlag = 0;
  DeleteMapped(model_.productTotals);
}

void CTradeData::ResetToConstructed() {
  Model old;
  std::deque<vrm2::CAckCmdBase*> queued;
  {
    // The model lock comes first and the store lock second; code that needs both must keep this
    // order, or two threads could block each other.
    CScopedLock model(modelLock_);
    CScopedLock store(storeLock_);
    queued = queue_.TakeAll();
    notifyWnds_.clear();
    old = std::move(model_);
    // A move leaves plain numbers unchanged and containers in an unspecified state, so a fresh
    // Model is assigned to get the initial values back.
    model_ = Model();
  }
  {
    // Taken only after the other two locks are released, so it has no place in their order.
    CScopedLock margins(marginLock_);
    marginLevels_.clear();
  }
  // Nothing can reach these any more; free them outside the locks.
  FreeRecords(old);
  for (vrm2::CAckCmdBase* cmd : queued) delete cmd;
}

// Takes no lock: the caller passes a model that no other thread can reach, such as the one moved
// out in ResetToConstructed.
void CTradeData::FreeRecords(Model& m) {
  DeleteMapped(m.productTotals);
  DeleteMapped(m.positions);
  DeleteMapped(m.positionEntries);
  // A product may stand in one map only (a key already taken keeps its old entry).
  std::set<ProductEntry*> products;
  for (auto& [key, p] : m.productsBySource) products.insert(p);
  for (auto& [key, p] : m.productsByName) products.insert(p);
  // An entry found in both maps stands in the set once and is therefore deleted once.
  for (ProductEntry* p : products) delete p;
  m.productsBySource.clear();
  m.productsByName.clear();
  DeleteMapped(m.deals);
  // The lists of deals, holidays and trade times only refer to records owned by the maps, so they
  // are cleared without a delete.
  m.dealList.clear();
  DeleteMapped(m.orders);
  DeleteMapped(m.holidays);
  m.holidayList.clear();
  DeleteMapped(m.tradeTimes);
  m.tradeTimeList.clear();
  DeleteAll(m.textRecords);
}

// --- change notification

void CTradeData::AddNotifyWnd(NotifyWindow wnd) {
  CScopedLock lock(storeLock_);
  notifyWnds_.push_back(wnd);
}

void CTradeData::NotifyWindows(int kind, LPARAM lParam) {
  // The list is walked under the lock, so AddNotifyWnd on another thread cannot move its elements
  // meanwhile.
  CScopedLock lock(storeLock_);
  for (NotifyWindow wnd : notifyWnds_) PostNotify(wnd, kDataChangeMessage, WPARAM(kind), lParam);
}

// --- session resets

void CTradeData::ClearSessionLists() {
  {
    CScopedLock lock(modelLock_);
    // The steps below take the lock one after another, so another thread can meet a half-cleared
    // session. The two marks are withdrawn first, and by then such a reader already sees them as
    // false.
    SetServerKindKnown(false);
    model_.accountReceived = false;
    model_.positionTotal = 0;
    model_.totalMargin = 0;
    model_.figure3 = 0;
  }
  // Must precede ClearProducts: it reaches through each entry to its product, which has to be
  // alive still.
  ClearPositionEntries();
  ClearProducts();
  ClearDeals();
  ClearHolidays();
  ClearRequests();
  ClearOrders();
  ClearNameAliases();
  ClearMarginLevels();
  CScopedLock lock(modelLock_);
  model_.dealListTime = 0;
}

void CTradeData::ClearPositionEntries() {
  std::vector<DeferredPointer> handOver;
  {
    CScopedLock lock(modelLock_);
    for (auto& [key, entry] : model_.positionEntries) {
      // The product holds pointers back to its entries; they go before the entries are handed
      // over. Clearing the same product again for a second entry does no harm.
      if (entry->product) entry->product->positions.clear();
      handOver.push_back(MakeDeferred(entry));
    }
    model_.positionEntries.clear();
  }
  DeferFree(handOver);
}

void CTradeData::ClearProducts() {
  std::vector<DeferredPointer> handOver;
  {
    // Collecting, unlinking and clearing happen under one lock, so no reader can find a product
    // that is already handed over.
    CScopedLock lock(modelLock_);
    // Every entry once, also one that stands in a single map.
    std::set<ProductEntry*> products;
    for (auto& [key, p] : model_.productsByName) products.insert(p);
    for (auto& [key, p] : model_.productsBySource) products.insert(p);
    for (ProductEntry* p : products) handOver.push_back(MakeDeferred(p));
    // Position entries forget their product, so none points at a freed one after the purge;
    // they are linked again when the products are loaded anew.
    for (auto& [key, entry] : model_.positionEntries) entry->product = nullptr;
    model_.productsByName.clear();
    model_.productsBySource.clear();
  }
  DeferFree(handOver);
  PurgeDeferredFrees();
  WriteLog(1, u"MapProduct clear.");
}

void CTradeData::ClearDeals() {
  std::vector<DeferredPointer> handOver;
  {
    CScopedLock lock(modelLock_);
    for (auto& [id, deal] : model_.deals) handOver.push_back(MakeDeferred(deal));
    model_.deals.clear();
    // The list points at the same deals as the map, so both are emptied under one lock and only
    // the map's pointers are handed over.
    model_.dealList.clear();
  }
  DeferFree(handOver);
}

void CTradeData::ClearHolidays() {
  std::vector<DeferredPointer> handOver;
  {
    CScopedLock lock(modelLock_);
    for (auto& [id, holiday] : model_.holidays) handOver.push_back(MakeDeferred(holiday));
    model_.holidays.clear();
    model_.holidayList.clear();
  }
  DeferFree(handOver);
}

void CTradeData::ClearRequests() {
  CScopedLock lock(modelLock_);
  model_.requests.clear();
}

void CTradeData::ClearOrders() {
  std::vector<DeferredPointer> handOver;
  {
    CScopedLock lock(modelLock_);
    for (auto& [id, order] : model_.orders) handOver.push_back(MakeDeferred(order));
    model_.orders.clear();
  }
  DeferFree(handOver);
}

void CTradeData::ClearNameAliases() {
  CScopedLock lock(modelLock_);
  model_.nameToDisplay.clear();
  model_.displayToName.clear();
}

void CTradeData::ClearMarginLevels() {
  CScopedLock lock(marginLock_);
  marginLevels_.clear();
}

// --- account texts, block map

void CTradeData::SetLoginAccount(const CString& account) {
  CScopedLock lock(modelLock_);
  model_.loginAccount = account;
}

CString CTradeData::LoginAccount() const {
  CScopedLock lock(modelLock_);
  return model_.loginAccount;
}

void CTradeData::SetBlockMap(const BlockMap& map) {
  CScopedLock lock(modelLock_);
  // The test allows the store's own map to be passed in. The order is rebuilt either way and
  // follows the iteration order of the map, unlike the overload below, which keeps the order of
  // its tabs.
  if (&map != &model_.blockMap) model_.blockMap = map;
  model_.blockOrder.clear();
  for (const auto& [key, name] : model_.blockMap) model_.blockOrder.push_back(key);
}

void CTradeData::SetBlockMap(const std::vector<std::pair<DWORD, CString>>& tabs) {
  CScopedLock lock(modelLock_);
  model_.blockMap.clear();
  model_.blockOrder.clear();
  for (const auto& [key, name] : tabs) {
    // emplace refuses a key that is already present, so the first name wins and the key enters the
    // order once: (5,A), (2,B), (5,C) gives the order 5, 2 and the name A for 5.
    if (!model_.blockMap.emplace(key, name).second) continue;
    model_.blockOrder.push_back(key);
  }
}

std::vector<DWORD> CTradeData::GetBlockOrder() const {
  CScopedLock lock(modelLock_);
  return model_.blockOrder;
}

BlockMap CTradeData::GetBlockMap() const {
  CScopedLock lock(modelLock_);
  return model_.blockMap;
}

// --- products

const ProductEntry* CTradeData::FindProductByCodeLocked(const CString& displayName) const {
  // The caller must hold modelLock_. The name is tried exactly as given first, so an entry whose
  // own name has dots is still found.
  auto it = model_.productsByName.find(displayName);
  if (it != model_.productsByName.end()) return it->second;
  // The second try drops every dot: "XAU.USD" is then looked up as "XAUUSD".
  CString bare = displayName;
  bare.Remove(u'.');
  it = model_.productsByName.find(bare);
  return it != model_.productsByName.end() ? it->second : nullptr;
}

ProductEntry* CTradeData::FindProductByCode(const CString& displayName) const {
  CScopedLock lock(modelLock_);
  // The entry itself is not const; only the helper's return type makes it so. The pointer outlives
  // the lock, so it must not be kept across ClearProducts; callers that need lasting values use
  // the Copy functions.
  return const_cast<ProductEntry*>(FindProductByCodeLocked(displayName));
}

ProductEntry* CTradeData::FindProductByName(const std::string& source) const {
  CScopedLock lock(modelLock_);
  auto it = model_.productsBySource.find(source);
  return it != model_.productsBySource.end() ? it->second : nullptr;
}

// Needs modelLock_ held by the caller. The fields are copied one by one so that the two links into
// the store, the symbol pointer and the position list, can be left empty; a field added to
// ProductEntry has to be added here too.
void CTradeData::Snapshot(const ProductEntry& entry, ProductSnapshot* out) {
  out->entry.name = entry.name;
  out->entry.source = entry.source;
  out->entry.displayName = entry.displayName;
  out->entry.symbol = nullptr;
  out->entry.buyPrice = entry.buyPrice;
  out->entry.sellPrice = entry.sellPrice;
  out->entry.last = entry.last;
  out->entry.codeId = entry.codeId;
  out->entry.positions.clear();
  out->entry.defaultVolume = entry.defaultVolume;
  out->entry.lastVolume = entry.lastVolume;
  out->entry.quoted = entry.quoted;
  out->entry.subscribed = entry.subscribed;
  out->hasSymbol = entry.symbol != nullptr;
  // The symbol record travels by value. Without one a default record is stored, and hasSymbol
  // tells the two cases apart.
  out->symbol = entry.symbol ? *entry.symbol : VRM2_DATA_SYMBOL();
}

// On false the output is left untouched, so an older snapshot in it stays as it was.
bool CTradeData::CopyProductBySource(const std::string& source, ProductSnapshot* out) const {
  if (!out) return false;
  CScopedLock lock(modelLock_);
  auto it = model_.productsBySource.find(source);
  if (it == model_.productsBySource.end()) return false;
  Snapshot(*it->second, out);
  return true;
}

bool CTradeData::CopyProductByDisplayName(const CString& displayName, ProductSnapshot* out) const {
  if (!out) return false;
  CScopedLock lock(modelLock_);
  const ProductEntry* entry = FindProductByCodeLocked(displayName);
  if (!entry) return false;
  Snapshot(*entry, out);
  return true;
}

std::vector<VRM2_TRADETIME_INFO> CTradeData::CopyTradeTimesOfSymbol(DWORD symbolId) const {
  std::vector<VRM2_TRADETIME_INFO> result;
  CScopedLock lock(modelLock_);
  for (const VRM2_TRADETIME_INFO* t : model_.tradeTimeList) {
    if (t->SymbolID == symbolId) result.push_back(*t);
  }
  return result;
}

std::string CTradeData::MapProductName(const std::string& name) const {
  CScopedLock lock(modelLock_);
  auto it = model_.nameToDisplay.find(name);
  // An empty alias counts as none, so the caller gets its own name back rather than an empty text.
  return it == model_.nameToDisplay.end() || it->second.empty() ? name : it->second;
}

CString CTradeData::GetAccountCurrency() const {
  CScopedLock lock(modelLock_);
  return model_.group.Currency;
}

std::vector<VRM2_HOLIDAY_INFO> CTradeData::CopyHolidaysOfSymbol(const CString& symbol) const {
  std::vector<VRM2_HOLIDAY_INFO> result;
  CScopedLock lock(modelLock_);
  for (const VRM2_HOLIDAY_INFO* h : model_.holidayList) {
    // One holiday record can name several symbols, so this is a substring search: "EURUSD" is
    // found in "EURUSD,GBPUSD".
    if (h->name.Find(symbol.GetString()) >= 0) result.push_back(*h);
  }
  return result;
}

VRM2_ACCOUNT_INFO CTradeData::GetCurrentAccount() const {
  CScopedLock lock(modelLock_);
  return model_.account;
}

void CTradeData::SetAccountBalance(double balance) {
  CScopedLock lock(modelLock_);
  model_.account.Balance = balance;
}

void CTradeData::SetUserFromItem(const CItemUser& item) {
  // Each text is bounded by its own field in the item; GBK bytes become UTF-16.
  auto text = [&](int n) { return CString(GbkToWide(item.GetText(n))); };
  // Filled as a local record first: the conversions run outside the lock, and a reader gets either
  // the old user or the complete new one.
  LoginUserInfo user;
  user.id = item.GetID();
  user.uuid = item.GetUUID();
  user.uuTime = item.GetUUTime();
  user.loginName = text(1);
  user.text2 = text(2);
  user.phone = text(3);
  user.text4 = text(4);
  user.text5 = text(5);
  CString* later[] = {&user.text6, &user.text7, &user.text8, &user.text9,
                      &user.text10, &user.text11, &user.text12, &user.text13};
  // The table starts at text 6, hence the shift by 6: n = 6 fills later[0], which is text6, and n
  // = 13 fills later[7], which is text13.
  for (int n = 6; n <= 13; ++n) *later[n - 6] = text(n);
  user.accountNumber = item.value1;
  user.text14 = CString(GbkToWide(item.text14));
  user.number3 = item.value2;
  user.number4 = item.value3;
  user.byte1 = item.flags[0];
  user.byte2 = item.flags[1];
  user.byte3 = item.flags[2];
  CScopedLock lock(modelLock_);
  model_.user = user;
}

void CTradeData::SetAccountFromItem(const CItemAccout& item) {
  CScopedLock lock(modelLock_);
  // Updates the account in place: fields not listed here, such as AccID, keep their values.
  VRM2_ACCOUNT_INFO& a = model_.account;
  a.UserID = item.GetUserID();
  a.GroupID = item.GetGroupID();
  a.Enable = item.GetEnable();
  // Reduced to 0 or 1, whatever non-zero value the item carries.
  a.closeOnly = item.closeOnly ? 1 : 0;
  a.Balance = item.GetBalance();
  a.Credit = item.GetCredit();
  a.Bonus = item.GetBonus();
  a.Equity = item.GetEquity();
  a.Margin = item.GetMargin();
  a.FreeMargin = item.GetFreeMargin();
  a.MarginLevel = item.GetMarginLevel();
  a.Status = item.GetStatus();
  a.LastDealID = item.GetLastDealID();
  // Set under the same lock as the figures, so whoever sees true also finds them filled in.
  model_.accountReceived = true;
}

bool CTradeData::IsAccountReceived() const {
  CScopedLock lock(modelLock_);
  return model_.accountReceived;
}

void CTradeData::SetAccountReceived(bool received) {
  CScopedLock lock(modelLock_);
  model_.accountReceived = received;
}

LoginUserInfo CTradeData::GetUserInfo() const {
  CScopedLock lock(modelLock_);
  return model_.user;
}

// Answers with the id itself instead of a bool; 0 means not found, so the id 0 cannot be told from
// a missing account.
DWORD CTradeData::HasAccount(DWORD accountId) const {
  CScopedLock lock(modelLock_);
  for (const VRM2_ACCOUNT_INFO& a : model_.accounts)
    if (a.AccID == accountId) return accountId;
  return 0;
}

// The value lasts until ResetAccountFigures puts it back to 1.
void CTradeData::SetCompanyId(int companyId) {
  CScopedLock lock(modelLock_);
  model_.companyId = companyId;
}

int CTradeData::GetCompanyId() const {
  CScopedLock lock(modelLock_);
  return model_.companyId;
}
