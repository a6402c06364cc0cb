// CTradeData: the one in-memory model of the trading session (command queue, account texts and
// figures, products, positions, orders, deals, requests, holidays, trade times, margin levels,
// trade settings) and the windows told of its changes. The session library feeds it through
// CTradeDataBase; the trading controller drains and fills it; the whole program reads it.
//
// Threads and locks:
// - The user-interface thread writes the model; the session library calls the slots from its
//   threads; market-data threads read through ITradeDataReader (copies only). Pointers that the
//   Find... operations return may be kept only by the user-interface thread, which alone removes
//   records; removed records still go through deferred freeing.
// - Locks, outermost first: the model lock (every model field and map), the store lock (queue
//   operations and the notify list), the queue's own lock. The margin-level lock and the
//   deferred-free lock are taken alone.
// - The model lock is never held while calling into the market-data side (dictionary, quote
//   store): those call into this store while holding their own locks. An operation that needs
//   them looks up first and locks this store afterwards.
#pragma once

#include <list>
#include <map>
#include <string>
#include <vector>

#include "core/MyCriticalSection.h"
#include "platform/netmoor/TradeDataBase.h"
#include "platform/wire/Items.h"
#include "trading/NotifyPoster.h"
#include "trading/SemaphoreQueue.h"
#include "trading/TradeDataReader.h"

// The per-user trade settings (TradeSetting.ini).
struct TradeSettings {
  int TradeMode = 0;    // 0 price buttons open the order dialog, 1 one click orders, 2 double click
  int CloseMode = 0;    // non-zero: quick close
  bool IsConstVol = false;
  double ConstVol = 0;
  double LastVol = 0;
};

// A record of the text-records list: nine texts.
struct TextRecord {
  CString texts[9];
};

// The quote board's block tabs: block key -> tab name.
using BlockMap = std::map<DWORD, CString>;

class CTradeData : public CTradeDataBase, public ITradeDataReader {
 public:
  CTradeData();
  // Frees every record the store still holds and every queued answer.
  ~CTradeData() override;

  // The process-wide store, as the getter of CTradeDataBase returns it.
  static CTradeData* GetInstance();
  // The trading controller's teardown: runs ClearSessionData, then resets the process-wide store
  // in place to its constructed state (empty queue, no windows, no session data), so the next
  // session starts fresh. Threads still holding the store keep a valid object.
  static void TeardownInstance();

  // --- CTradeDataBase slots (any thread)
  int PushCommand(vrm2::CAckCmdBase* cmd) override;
  vrm2::CAckCmdBase* PopCommand() override;
  void SetText1(const CString& text) override;
  void SetText3(const CString& text) override;
  void SetText4(const CString& text) override;
  void SetText5(const CString& text) override;
  void Reserved(int value) override;
  void SetValue(int value) override;
  void SetServerTime(__int64 time) override;
  bool ResetAccountFigures() override;
  void ClearSessionData() override;
  void SetText6(const CString& text) override;
  void SetFlag1(BYTE flag) override;
  void SetFlag2(BYTE flag) override;

  // Back to the constructed state: queued answers and every held record freed, notify list and
  // every value as after construction.
  void ResetToConstructed();

  // --- change notification
  // Appends the window to the notify list; a window added twice is told twice.
  void AddNotifyWnd(NotifyWindow wnd);
  // Posts the data-change message with `kind` and `lParam` to every listed window in the order
  // they were added. Never waits for a window; a window that is gone is skipped.
  void NotifyWindows(int kind, LPARAM lParam);

  // --- session resets (user-interface thread)
  // Drops the session's lists and figures at a login: server-kind mark, account figures,
  // position entries, products, deals, holidays, pending requests, orders, name aliases, margin
  // levels, deal-list time. Keeps the account, user, group, account list, positions, trade
  // times, trade settings and notify list.
  void ClearSessionLists();
  void ClearPositionEntries();
  // Hands every product to deferred freeing, empties both product maps and purges what is due.
  void ClearProducts();
  void ClearDeals();
  void ClearHolidays();
  void ClearOrders();
  void ClearMarginLevels();

  // The connect step's trade account.
  void SetLoginAccount(const CString& account);
  CString LoginAccount() const;

  // --- requests sent and not answered yet (user-interface thread)
  // Inserts the pair; an id already present keeps its kind.
  void RegisterRequest(DWORD requestId, int kind);
  // The kind of a registered request, null when the id is not registered.
  const int* FindRequest(DWORD requestId) const;

  // The login answer's items: the user information and the current account's figures.
  void SetUserFromItem(const CItemUser& item);
  void SetAccountFromItem(const CItemAccout& item);
  LoginUserInfo GetUserInfo() const;
  // The id when the account list holds that account, else 0.
  DWORD HasAccount(DWORD accountId) const;
  void SetCompanyId(int companyId);
  int GetCompanyId() const;

  // The current account: a copy, and its balance set (as a deal's resulting balance).
  VRM2_ACCOUNT_INFO GetCurrentAccount() const;
  void SetAccountBalance(double balance);

  // The specification sheet of a product as UTF-8 JSON; empty while the sheet builder is missing.
  std::string BuildProductInfoText(int productId) const { return std::string(); }

  // The quick-trade settings (TradeSetting.ini), copied; any thread.
  TradeSettings GetTradeSettings() const;

  // --- block map (quote board)
  void SetBlockMap(const BlockMap& map);
  BlockMap GetBlockMap() const;

  // --- products, user-interface thread only (the pointers stay valid until that thread
  // removes the product)
  // By display name, then by the name without '.'; null when neither is stored.
  ProductEntry* FindProductByCode(const CString& displayName) const;
  // By source code; null when not stored.
  ProductEntry* FindProductByName(const std::string& source) const;

  // --- ITradeDataReader (any thread)
  bool CopyProductBySource(const std::string& source, ProductSnapshot* out) const override;
  bool CopyProductByDisplayName(const CString& displayName, ProductSnapshot* out) const override;
  std::vector<VRM2_TRADETIME_INFO> CopyTradeTimesOfSymbol(DWORD symbolId) const override;
  std::vector<VRM2_HOLIDAY_INFO> CopyHolidaysOfSymbol(const CString& symbol) const override;
  // No products are held yet: every code answers as one without a product (false, not
  // tradable, digits 2, pip ratio 10).
  bool GetCodeTradeInfo(int codeId, SymbolSearchItem* out) const override;
  int GetDigitsByCode(int codeId) const override;
  std::string MapProductName(const std::string& name) const override;
  CString GetAccountCurrency() const override;

 private:
  friend struct TradeDataTestAccess;

  // Everything guarded by the model lock, with its constructed values; a reset assigns a fresh
  // one, so nothing is forgotten. Records held by pointer are owned by the store.
  struct Model {
    CString texts[6];                 // session texts 1-6; text 2 has no slot; text 3 the trade password
    int value = 0;                    // slot 7
    __int64 serverTime = 0;           // slot 8
    DWORD serverTimeTick = 0;         // tick count when serverTime was stored
    DWORD serverTimeTickHigh = 0;     // zero word after the tick base
    BYTE flag0 = 0;
    BYTE flag1 = 0;                   // slot 13
    int counters[3] = {0, 0, 0};
    BYTE flag2 = 0;                   // slot 14
    CString loginToken;
    int serverKindNumber = 15;
    CString serverKindText = u"ZK";
    int serverKindFlag = 1;
    std::map<std::string, ProductTotals*> productTotals;
    VRM2_ACCOUNT_INFO account;
    LoginUserInfo user;
    VRM2_GROUP_INFO group;
    std::list<VRM2_ACCOUNT_INFO> accounts;
    std::map<DWORD, _st_Data2_Pos*> positions;
    std::map<CString, VRM2_CHICANG_INDENT*> positionEntries;
    std::map<std::string, ProductEntry*> productsBySource;
    std::map<CString, ProductEntry*> productsByName;
    std::map<std::string, std::string> nameToDisplay;
    std::map<std::string, std::string> displayToName;
    std::map<DWORD, VRM2_DATA_DEAL*> deals;
    std::list<VRM2_DATA_DEAL*> dealList;  // the same records in arrival order
    std::map<DWORD, VRM2_DATA_ORDER*> orders;
    std::map<DWORD, int> requests;        // request id -> request kind
    double positionTotal = 0;             // sum of the position entries' totals
    double totalMargin = 0;               // sum of their margins
    double figure3 = 0;
    __int64 lastServerTime = 0;
    __int64 firstServerTime = 0;
    std::map<DWORD, VRM2_HOLIDAY_INFO*> holidays;
    std::list<VRM2_HOLIDAY_INFO*> holidayList;      // the same records in arrival order
    std::list<VRM2_TRADETIME_INFO*> tradeTimeList;  // the same records as tradeTimes
    std::map<DWORD, VRM2_TRADETIME_INFO*> tradeTimes;
    TradeSettings settings;
    CString loginAccount;
    CString secondLoginText;
    BYTE dictionaryFlag = 0;              // 1 once the market dictionary has arrived
    int companyId = 1;
    int listCounter = 0;
    std::list<TextRecord*> textRecords;
    BYTE textRecordsFlag = 0;
    BlockMap blockMap;
    __int64 dealListTime = 0;             // time value of today's deal list
  };

  static void FreeRecords(Model& model);
  const ProductEntry* FindProductByCodeLocked(const CString& displayName) const;
  static void Snapshot(const ProductEntry& entry, ProductSnapshot* out);
  void ClearRequests();
  void ClearNameAliases();

  mutable CMyCriticalSection modelLock_;
  Model model_;
  mutable CMyCriticalSection storeLock_;  // queue operations and the notify list
  SemaphoreQueue queue_;
  std::list<NotifyWindow> notifyWnds_;
  mutable CMyCriticalSection marginLock_;  // the margin levels only
  std::map<DWORD, VRM2_SYMBOL_MARGIN_LEVEL> marginLevels_;
};
