// BrokerBook: everything the demo broker knows and keeps: the group, its symbols, trade times,
// holidays and margin levels, the accounts with their positions, pending orders and today's
// deals, and the money rules (fill prices, profit in USD, margin, account figures). The trade and
// message servers read and change it; it sends nothing itself. Not thread-safe: the broker's lock
// guards it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "demoserver/BrokerClock.h"
#include "demoserver/BrokerRandom.h"
#include "demoserver/BrokerSetup.h"
#include "demoserver/PriceSource.h"
#include "platform/wire/SessionMessages.h"

namespace demo {

struct DemoAccount {
  AccountSpec spec;                 // login, password, balance, enabled
  DWORD userId = 0;
  std::vector<std::string> tokens;         // the login tokens of its logged-in trade sessions
  std::vector<std::string> messageTokens;  // further tokens handed out for the message server (the newest few)
  DWORD lastDealId = 0;
};

// A deal of the trading day and the account it was booked to.
struct BookDeal {
  DWORD account = 0;
  VRM2_DATA_DEAL deal;
};

// One day's swap booked to one position at a trading-day boundary (the swap report reads them).
struct SwapBooking {
  std::int64_t time = 0;  // the boundary, seconds since 1970 (UTC)
  DWORD account = 0;
  DWORD positionId = 0;
  CString symbol;
  BYTE direction = 0;     // 1 buy, 2 sell
  double amount = 0;      // USD, rounded to 2 decimals
  BYTE interestType = 0;  // the symbol's
};

struct AccountFigures {
  double balance = 0;
  double floating = 0;   // profit, swap and commission of the open positions
  double equity = 0;
  double margin = 0;
  double freeMargin = 0;
  double marginLevel = 0;  // percent; 0 without margin
  double marginCall = 0;   // equity at which the margin call is due
  double stopOut = 0;      // equity at which positions would be stopped out
};

class BrokerBook {
 public:
  static constexpr DWORD kGroupId = 1;
  static constexpr DWORD kCompanyId = 1;
  static constexpr WORD kSymbolListId = 1;
  static constexpr WORD kTradeTimeListId = 2;
  static constexpr double kMarginCallPercent = 100;
  static constexpr double kStopOutPercent = 50;

  BrokerBook(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices, const BrokerRandom& random);

  const BrokerSetup& Setup() const { return setup_; }
  std::int64_t Now() const { return clock_.Now(); }
  IPriceSource& Prices() { return prices_; }

  // --- reference data
  VRM2_GROUP_INFO group;
  std::map<DWORD, VRM2_DATA_SYMBOL> symbols;        // by id
  std::map<DWORD, VRM2_TRADETIME_INFO> tradeTimes;  // by id
  std::map<DWORD, VRM2_HOLIDAY_INFO> holidays;      // by id
  std::map<DWORD, VRM2_SYMBOL_MARGIN_LEVEL> marginLevels;  // by uID

  // --- accounts and their business
  std::map<DWORD, DemoAccount> accounts;            // by login
  // The accounts a phone login name ("86" and the mobile number) may open, in order of preference.
  std::map<std::string, std::vector<DWORD>> phoneLogins;
  std::map<DWORD, _st_Data2_Pos> positions;         // open positions by id; Login is the account
  std::map<DWORD, VRM2_DATA_ORDER> orders;          // active pending orders by id; accountId is the account
  std::vector<BookDeal> deals;                      // today's deals in booking order
  // The swaps booked so far, oldest first; past kMaxSwapBookings the oldest are dropped.
  static constexpr std::size_t kMaxSwapBookings = 200000;
  std::deque<SwapBooking> swapBookings;
  void RecordSwap(const SwapBooking& booking);

  DWORD NextPositionId() { return nextPosition_++; }
  DWORD NextOrderId() { return nextOrder_++; }
  DWORD NextDealId() { return nextDeal_++; }
  DWORD NextTradeTimeId() { return nextTradeTime_++; }
  DWORD NextMarginLevelId() { return nextMarginLevel_++; }
  DWORD NextHolidayId() { return nextHoliday_++; }
  DWORD NextSymbolId() const { return symbols.empty() ? 1 : symbols.rbegin()->first + 1; }
  // A new 32-character login token, from the seeded generator.
  std::string NewToken();

  // Opens the account `spec` describes (replacing one of the same login), with no positions.
  void AddAccount(const AccountSpec& spec);
  DemoAccount* FindAccount(DWORD login);
  // By login text ("80001"); null for anything else.
  DemoAccount* FindAccountByName(const std::string& loginText);
  // The account of a phone login: the first of the name's accounts whose password is `password`,
  // else the first of them (which then refuses the password); null for an unknown name.
  DemoAccount* FindAccountByPhone(const std::string& loginName, const std::string& password);
  const VRM2_DATA_SYMBOL* FindSymbol(DWORD id) const;
  const VRM2_DATA_SYMBOL* FindSymbolByName(const CString& name) const;
  std::vector<VRM2_DATA_SYMBOL> GroupSymbols() const;
  std::vector<VRM2_TRADETIME_INFO> GroupTradeTimes() const;
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> GroupMarginLevels() const;
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> MarginLevelsOf(DWORD symbolId) const;
  std::vector<VRM2_HOLIDAY_INFO> HolidayList() const;
  std::vector<VRM2_DATA_DEAL> DealsOf(DWORD account) const;
  std::vector<_st_Data2_Pos> PositionsOf(DWORD account) const;
  std::vector<VRM2_DATA_ORDER> OrdersOf(DWORD account) const;
  // The list versions: a hash of each list's encoded records, so any change shows.
  VRM2_GROUP_LIST_VERSION_ITEM ListVersions() const;

  // --- market
  // The symbol's current quote, rounded to its digits. False without one.
  bool Quote(const VRM2_DATA_SYMBOL& symbol, BrokerQuote* out) const;
  // Inside one of its enabled trade times now (UTC weekday and minute, both ends included).
  bool IsTradingNow(const VRM2_DATA_SYMBOL& symbol) const;
  // Covered by an enabled holiday now: the holiday's name holds the symbol's Source.
  bool IsOnHoliday(const VRM2_DATA_SYMBOL& symbol) const;

  // --- money
  static double RoundMoney(double amount);
  static double Normalize(double price, int digits);
  static double Point(const VRM2_DATA_SYMBOL& symbol);
  // USD per unit of the symbol's profit currency for a position of `direction`, at the broker's
  // current prices: 1 for USD; 1 / price for a USD-based symbol; the XXXUSD price or 1 / the USDXXX
  // price otherwise (the bid for buy positions, the ask for sell positions).
  double UsdRate(const VRM2_DATA_SYMBOL& symbol, BYTE direction) const;
  // Profit in USD of `volume` lots of `position` closed at `price`, rounded once to 2 decimals.
  double Profit(const _st_Data2_Pos& position, double volume, double price) const;
  // The price a position closes at now: the bid for a buy, the ask for a sell. False without a quote.
  bool ClosePrice(const _st_Data2_Pos& position, double* price) const;
  // Margin per lot (the holiday margin while the symbol is on holiday) times the volume.
  double Margin(const VRM2_DATA_SYMBOL& symbol, double volume) const;
  AccountFigures Figures(const DemoAccount& account) const;

  // --- records
  VRM2_ACCOUNT_INFO AccountInfo(const DemoAccount& account) const;
  CItemAccout AccountItem(const DemoAccount& account) const;
  LoginUserInfo UserInfo(const DemoAccount& account) const;
  CItemUser UserItem(const DemoAccount& account) const;

 private:
  void AddDefaultData();

  BrokerSetup setup_;
  IBrokerClock& clock_;
  IPriceSource& prices_;
  std::mt19937_64 tokenStream_;
  DWORD nextPosition_ = 100001;
  DWORD nextOrder_ = 200001;
  DWORD nextDeal_ = 300001;
  DWORD nextTradeTime_ = 1;
  DWORD nextMarginLevel_ = 1;
  DWORD nextHoliday_ = 1;
  DWORD nextUser_ = 1001;
};

}  // namespace demo
