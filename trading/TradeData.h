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

#include "core/MarketData.h"
#include "core/MyCriticalSection.h"
#include "platform/netmoor/TradeDataBase.h"
#include "platform/wire/Items.h"
#include "trading/NotifyPoster.h"
#include "trading/SemaphoreQueue.h"
#include "trading/TradeDataReader.h"

struct MarketItem;

// True when the market dictionary holds at least one code. Any thread.
bool IsDictionaryLoaded();

// The per-user trade settings (TradeSetting.ini).
struct TradeSettings {
  int TradeMode = 0;    // 0 price buttons open the order dialog, 1 one click orders, 2 double click
  int CloseMode = 0;    // non-zero: quick close
  bool IsConstVol = false;
  double ConstVol = 0;
  double LastVol = 0;
  double CurrentVol = 0;  // not stored; the order panels write it together with LastVol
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
  // Account text 3 (slot 3; the connect step's trade password), a copy taken under the model lock.
  CString GetAccountId() const;

  // --- positions, deals, orders, requests, holidays, trade times (see TradeDataRecords.cpp).
  // User-interface thread; the pointers returned are that thread's to keep until it removes the
  // record. Other threads read holidays and trade times through ITradeDataReader's copies.

  // Stores a copy; an id already present keeps its record (logged) and gives false.
  bool AddPosition(const _st_Data2_Pos& position);
  // Copies of every position by id; false when there are none.
  bool CopyPositions(std::map<DWORD, _st_Data2_Pos>* out) const;
  // The position whose id, as unsigned decimal text, is `text`; false when none.
  bool FindPositionByText(const CString& text, _st_Data2_Pos* out) const;
  // Overwrites the stored position of that id; false when the id is unknown.
  bool ReplacePosition(DWORD positionId, const _st_Data2_Pos& position);
  // Removes and frees the position; false when the id is unknown.
  bool RemovePosition(DWORD positionId);

  // Takes the display record over and files it under its key, in its product's position list
  // when it knows its product; true. A key already present: the stored entry takes the record's
  // figures (as UpdatePositionEntry), the record is freed, and the answer is false, so the caller
  // does not count the position twice.
  bool AddPositionEntry(VRM2_CHICANG_INDENT* entry);
  // The stored entry of the same key takes the figures from volume to take-profit; its key,
  // symbol, conversion values and product link stay. False when the key is unknown.
  bool UpdatePositionEntry(const VRM2_CHICANG_INDENT& entry);
  VRM2_CHICANG_INDENT* FindPositionEntry(const CString& key) const;
  // Unlinks the entry from its product, frees it and forgets its key.
  void RemovePositionEntry(const CString& key);
  // Gives every entry without a product the product of its symbol (through the alias map).
  void AttachPositionProducts();
  // Lists the entry in the product's positions unless an entry of that key is there already; the
  // entry takes the product as its own (leaving another product's list), so its removal unlinks
  // it. False when the key or the product is unknown.
  bool LinkPositionEntry(const CString& key, ProductEntry* product);
  // Value copies of the display entries by key, in key order (the product links stay pointers,
  // to be used on the user-interface thread only).
  std::map<CString, VRM2_CHICANG_INDENT> CopyPositionEntries() const;
  bool HasPositionEntries() const;

  // --- account figures the position upkeep keeps (user-interface thread)
  // The sum of the display entries' totals and the sum of their margins.
  double GetPositionTotal() const;
  double GetTotalMargin() const;
  // Adds to both figures; each stays rounded to 2 decimals, so the figures are exact sums of the
  // entries' rounded money.
  void AddAccountFigures(double total, double margin);
  void SetAccountFigures(double total, double margin);

  // Stores a copy in the map and at the end of the list (true); a present id takes the record's
  // contents (false).
  bool AddDeal(const VRM2_DATA_DEAL& deal);
  // Copies of today's deals in arrival order.
  std::vector<VRM2_DATA_DEAL> CopyDealList() const;
  // 1 for a new order (copy stored), 0 when the id was present (contents replaced) or null.
  int AddOrder(const VRM2_DATA_ORDER* order);
  void RemoveOrder(DWORD orderId);
  VRM2_DATA_ORDER* FindOrder(DWORD orderId) const;
  // Copies of every order by id.
  std::map<DWORD, VRM2_DATA_ORDER> CopyOrders() const;

  // Inserts the pair; an id already present keeps its kind.
  void RegisterRequest(DWORD requestId, int kind);
  // The kind of a registered request, null when the id is not registered.
  const int* FindRequest(DWORD requestId) const;
  void RemoveRequest(DWORD requestId);
  // How many requests are registered (sent or about to be, and not answered).
  std::size_t CountRequests() const;
  // The registered requests: id -> kind.
  std::map<DWORD, int> CopyRequests() const;

  // A present id takes the record's contents and the depth store's windows hear kind 36; a new
  // one goes to the map and the end of the list.
  void AddHoliday(const VRM2_HOLIDAY_INFO& holiday);
  // A present id takes the record's contents; a new one goes to the map and the end of the list.
  void AddTradeTime(const VRM2_TRADETIME_INFO& tradeTime);
  void RemoveTradeTime(DWORD tradeTimeId);

  // The store's view of the trade server's clock: the time of the last time answer (0 allowed)
  // and of the first one, as the dispatcher sets them.
  void SetLastServerTime(__int64 time);
  __int64 GetLastServerTime() const;
  void SetFirstServerTime(__int64 time);
  __int64 GetFirstServerTime() const;
  // The time value that came with today's deal list.
  void SetDealListTime(__int64 time);
  __int64 GetDealListTime() const;

  // --- margin levels, under their own lock (any thread)
  // Inserts each record under its uID (a present uID keeps its record) and logs each at level 4.
  void SetMarginLevelList(bool finished, const std::vector<VRM2_SYMBOL_MARGIN_LEVEL>& levels);
  void AddMarginLevel(const VRM2_SYMBOL_MARGIN_LEVEL& level);
  // False when the uID is unknown.
  bool UpdateMarginLevel(const VRM2_SYMBOL_MARGIN_LEVEL& level);
  // The level stored under `uid` becomes `level`; false when the uID is unknown.
  bool UpdateMarginLevel(DWORD uid, const VRM2_SYMBOL_MARGIN_LEVEL& level);
  void DeleteMarginLevel(DWORD uid);
  void RemoveSymbolMarginLevels(DWORD symbolId);
  // Offset 0 first removes the symbol's levels; then every record is inserted.
  void BatchUpdateMarginLevels(DWORD symbolId, DWORD offset, const std::vector<VRM2_SYMBOL_MARGIN_LEVEL>& levels);
  // Appends copies of the symbol's levels in uID order.
  void GetMarginLevels(DWORD symbolId, std::vector<VRM2_SYMBOL_MARGIN_LEVEL>* out) const;

  // --- account and token
  DWORD GetAccountGroupId() const;
  // When the record's id is the current account's: it becomes the current account, true.
  bool UpdateCurrentAccount(const VRM2_ACCOUNT_INFO& account);
  void SetCurrentAccount(const VRM2_ACCOUNT_INFO& account);
  // The list element with the record's id takes the record.
  void UpdateAccountInList(const VRM2_ACCOUNT_INFO& account);
  void SetAccountList(const std::vector<VRM2_ACCOUNT_INFO>& accounts);
  std::vector<VRM2_ACCOUNT_INFO> GetAccountList() const;
  void SetLoginToken(const CString& token);
  CString GetLoginToken() const;

  // --- money
  // The margin an order of `volume` lots of the code adds, in the account currency; 0 below
  // 0.001 lots. By the symbol's fixed margin per lot, or its volume tiers, as the group says.
  double CalcMargin(int codeId, bool buy, double volume) const;
  // The margin of `volume` lots over the symbol's tiers (highest first, at most 100 summed).
  double LevelMargin(DWORD symbolId, double volume) const;
  // value := the value in the account currency, rounded to 2 decimals; 0 without a product.
  void CalcProfit(double* value, bool buy, double price, const std::string& symbol, double secondPrice) const;
  // The quote record of the trade symbol's code; false when the code or its quote is unknown.
  bool GetMarketOfSymbol(const std::string& symbol, MarketItem* out) const;

  // --- trade settings (TradeSetting.ini of the account)
  // Zeroes the block and reads the file into it; false (block zero) without the file.
  bool LoadTradeSetting();
  // Writes TradeMode, CloseMode, IsConstVol, ConstVol, LastVol, in that order.
  void SaveTradeSetting() const;
  TradeSettings GetTradeSettings() const;
  void SetTradeSettings(const TradeSettings& settings);

  // The login answer's items: the user information and the current account's figures.
  void SetUserFromItem(const CItemUser& item);
  void SetAccountFromItem(const CItemAccout& item);
  LoginUserInfo GetUserInfo() const;
  void SetUserInfo(const LoginUserInfo& user);
  // The id when the account list holds that account, else 0.
  DWORD HasAccount(DWORD accountId) const;
  void SetCompanyId(int companyId);
  int GetCompanyId() const;

  // Whether the session has given the current account's figures (the login answer's account item
  // or an account answer of the current account); false again at a reset of the session's figures.
  bool IsAccountReceived() const;
  void SetAccountReceived(bool received);
  // The current account: a copy, and its balance set (as a deal's resulting balance).
  VRM2_ACCOUNT_INFO GetCurrentAccount() const;
  void SetAccountBalance(double balance);

  // The specification sheet of the product of a market-data code: UTF-8 JSON as the styled writer
  // lays it out, into `sheet` (the caller's). False, `sheet` untouched, when the dictionary does
  // not know the code, no product has its source or the product has no symbol record.
  bool BuildProductInfoText(int codeId, std::string* sheet) const;

  // 1 once the market dictionary has arrived this session (0 again at ResetAccountFigures).
  void SetDictionaryFlag(BYTE flag);
  BYTE GetDictionaryFlag() const;

  // --- block map (quote board)
  void SetBlockMap(const BlockMap& map);
  // The tabs in the order the quote board shows them (block key, name): the map and the order.
  void SetBlockMap(const std::vector<std::pair<DWORD, CString>>& tabs);
  BlockMap GetBlockMap() const;
  // The block keys in tab order (key order after the map-only setter).
  std::vector<DWORD> GetBlockOrder() const;

  // --- products (see TradeDataProducts.cpp). The Find... pointers may be kept only by the
  // user-interface thread, which alone adds and removes products; other threads use the
  // copying reads below. Names are GBK bytes where the argument is a std::string.

  // Creates the product of a symbol record (name, source, display name, the registry's record of
  // the id, default volume); for a source already stored only its name changes. Always 1.
  int AddProductFromSymbol(const VRM2_DATA_SYMBOL& symbol);
  // Takes the entry into both maps; a key already present keeps its old entry (an entry that
  // enters neither map is freed).
  void AddProduct(ProductEntry* entry);
  // Removes the product of the symbol id from both maps and frees it later; false (logged) when
  // the display-name map has no product of that id.
  bool DeleteProduct(DWORD symbolId);
  // By display name, then by the name without '.'; null when neither is stored.
  ProductEntry* FindProductByCode(const CString& displayName) const;
  ProductEntry* FindProduct(const std::string& displayName) const;
  // By source code; null when not stored.
  ProductEntry* FindProductByName(const std::string& source) const;
  ProductEntry* FindProductByNameW(const CString& source) const;
  // Every product in source order (user-interface thread, which alone adds and removes them).
  std::vector<ProductEntry*> GetProducts() const;
  // The product's latest quote: buy price (the ask), sell price (the bid), last; marks it quoted.
  // Under the model lock, since other threads copy products.
  void SetProductQuote(ProductEntry* product, double buyPrice, double sellPrice, double last);
  // The first product in source order whose symbol is enabled (Enable 1); null when none.
  ProductEntry* FindFirstEnabledProduct() const;
  // Every product in source order (the product list the order entry offers); the pointers are
  // the user-interface thread's, as Find... returns them.
  std::vector<ProductEntry*> CopyProductList() const;
  // Aliases both ways; keys already present keep their values.
  void AddNameAlias(const std::string& name, const std::string& displayName);
  // The name of a display name, or the input when it has none.
  std::string MapDisplayName(const std::string& displayName) const;
  // The symbol registry's clear: every product forgets its symbol record. Model lock held by
  // the caller or taken here.
  void DetachProductSymbols();

  // Figures of a trade symbol (through its alias and product), with the defaults of an unknown one.
  int GetDigits(const std::string& name) const;                  // else quote info digits, else 5
  int GetDigitsByCode(int codeId) const override;
  DWORD GetContractSize(const std::string& name) const;          // 1 when unknown
  double GetPointSize(const std::string& name) const;            // 10^-digits, 1.0 when unknown
  double GetPipSize(const std::string& name) const;              // point size x pip ratio, 1.0
  double GetQuotePointSize(const std::string& name) const;       // 10^digits / pip ratio, 1.0
  int GetSymbolState(const std::string& name) const;             // 1 enabled, 2 disabled or unknown
  // Enable and Tradable of the symbol, each -1 when unknown.
  void GetSymbolFlags(const std::string& name, int* enable, int* tradable) const;
  // Volume limits of the code's product: min 0.0, max 1.0 and an empty list by default.
  void GetVolumeLimits(int codeId, double* minVolume, double* maxVolume, std::vector<double>* values) const;

  // Whether the symbol may be traded now; `state` (may be null): 404 unknown, 406 outside its
  // trading time, 405 outside a type-2 symbol's validity, else its Tradable byte.
  bool IsSymbolTradable(int* state, const std::string& name) const;
  bool IsSymbolTradableByName(int codeId, int* state) const override;
  // As IsSymbolTradable, accepting close-only symbols (Tradable 3).
  bool IsSymbolClosable(const std::string& name) const;
  // Products with a symbol, a dictionary entry offered to the company, Tradable 1, in trading time.
  int CountTradableProducts() const;

  // The market-data side of a trade symbol (the part after the first '/' counts): see
  // GetQuoteInfo of core/QuoteInfo.h. The dictionary entry may be given; any thread.
  BOOL GetQuoteInfo(SymbolSearchItem* info, const CodeDictItem* entry, const std::string& symbol) const;

  // Product names in a language (0 simplified, 1 traditional Chinese, 2 English).
  CString GetShowNameForLanguage(const std::string& name, int language, bool* found) const;
  // In Lexora's language; the name after the last '/' when nothing is found.
  CString GetProductShowName(const std::string& name) const;
  CString GetProductShowNameW(const CString& name) const;
  CString GetProductShortName(int language, const std::string& name) const;
  // The three dictionary names of the product (empty ones become the input name); all three stay
  // empty for an unknown product or code.
  void GetProductNames(CString* nameGb, CString* nameBig5, CString* nameEn, const std::string& name) const;

  // --- per-product totals of the position panel (user-interface thread)
  void AddProductInfo(const ProductTotalsInput& input);
  void DeleteProductInfo(const ProductTotalsInput& input);
  void ClearOneProductInfo(const std::string& symbol);
  ProductTotals* FindProductInfo(const std::string& symbol) const;
  // Lots of both sides over all symbols.
  double SumProductVolumes() const;

  // --- account group
  void SetGroupInfo(const VRM2_GROUP_INFO& group);
  VRM2_GROUP_INFO GetGroupInfo() const;

  // The lock of every model field; the symbol registry's changes are made under it too.
  CMySyncObject& GetModelLock() const { return modelLock_; }

  // --- ITradeDataReader (any thread)
  bool CopyProductBySource(const std::string& source, ProductSnapshot* out) const override;
  bool CopyProductByDisplayName(const CString& displayName, ProductSnapshot* out) const override;
  std::vector<VRM2_TRADETIME_INFO> CopyTradeTimesOfSymbol(DWORD symbolId) const override;
  std::vector<VRM2_HOLIDAY_INFO> CopyHolidaysOfSymbol(const CString& symbol) const override;
  bool GetCodeTradeInfo(int codeId, SymbolSearchItem* out) const override;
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
    bool accountReceived = false;         // the session's account figures have arrived
    int companyId = 1;
    int listCounter = 0;
    std::list<TextRecord*> textRecords;
    BYTE textRecordsFlag = 0;
    BlockMap blockMap;
    std::vector<DWORD> blockOrder;
    __int64 dealListTime = 0;             // time value of today's deal list
  };

  static void FreeRecords(Model& model);
  const ProductEntry* FindProductByCodeLocked(const CString& displayName) const;
  static void Snapshot(const ProductEntry& entry, ProductSnapshot* out);
  // Runs `read` on the symbol of the product of a trade name (through its alias) or of a code's
  // source, under the model lock; false when product or symbol is unknown. `read` must not call
  // out of the store.
  template <class F>
  bool ReadSymbolOfName(const std::string& name, F&& read) const;
  template <class F>
  bool ReadSymbolOfCode(int codeId, F&& read) const;
  void RemoveProductSlots(ProductEntry* entry);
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
