// The records of the trading session: symbols, positions, orders, deals, holidays, trade times,
// margin levels, accounts, groups and the user, as the session library, the demo broker and the
// trading store share them. Plain value types without Qt; the wire codec writes them field by field.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

struct ProductEntry;
struct VRM2_CHICANG_INDENT;

// A tradable symbol as the trade server defines it.
struct VRM2_DATA_SYMBOL {
  DWORD id = 0;
  DWORD Groupid = 0;     // trading group of the symbol
  CString Name;          // the name orders, positions and deals carry
  CString Source;        // market-data code text; its first three bytes packed give the code id
  CString Name2;         // second name, tested for emptiness together with Name
  BYTE Enable = 0;       // 0 disabled, 1 enabled, 2 withdrawn
  BYTE Digits = 0;       // price decimals
  DWORD Contract = 0;    // contract size
  SHORT spread = 0;      // 0 means a floating spread
  SHORT spread2 = 0;     // second spread value, logged beside the first
  BYTE interestType = 0; // selects the interest-type text of the specification sheet
  DWORD CompanyId = 0;
  DWORD marginInitial = 0;  // initial margin per lot
  DWORD marginMaintenance = 0;
  DWORD marginStopout = 0;
  WORD marginHedged = 0;
  DWORD specialMarginInitial = 0;
  DWORD specialMarginMaintenance = 0;
  DWORD specialMarginStopout = 0;
  WORD specialMarginHedged = 0;
  DWORD holidayMarginInitial = 0;
  DWORD holidayMarginMaintenance = 0;
  DWORD holidayMarginStopout = 0;
  WORD holidayMarginHedged = 0;
  double minVolume = 0;   // smallest order volume in lots
  double volumeStep = 0;
  double maxVolume = 0;
  std::vector<double> volumeList;  // preset lots offered by the order entry, in order
  double MlVolume = 0;
  DWORD StopLevel = 0;    // smallest stop distance, in pip-ratio units
  DWORD MaxStopL = 0;     // largest stop distance
  BYTE PipsRatio = 0;     // pip ratio used when LargePipsRatio is 0
  double buyRate = 0;     // long interest rate, percent
  double saleRate = 0;    // short interest rate, percent
  DWORD LargePipsRatio = 0;  // pip ratio; 0 means "use PipsRatio"
  BYTE threeDayInterestWeekday = 0;  // 0 Sunday ... 6 Saturday
  CString strBaseCurrency_;
  CString strProfitCurrency_;
  CString marginCurrency;
  BYTE Tradable = 0;      // 0 not tradable, 1 tradable, 2 reference quotes only, 3 close only
  __int64 starttime = 0;  // validity window of type 2 symbols (seconds since 1970)
  __int64 endtime = 0;
  WORD uRange_ = 0;       // allowed price deviation in points for account kind 0
  WORD uRangeKind4 = 0;   // the same for account kind 4
  WORD uRangeKind2 = 0;   // the same for account kind 2
  BYTE type = 0;          // symbol type; 2 has a validity window and is listed last
  CString DipName;        // display name, the key most of the program uses

  friend bool operator==(const VRM2_DATA_SYMBOL&, const VRM2_DATA_SYMBOL&) = default;
};

// An open position as the trade server reports it.
struct _st_Data2_Pos {
  DWORD PositionId = 0;
  DWORD Login = 0;        // the session's account number (stop-loss/take-profit requests)
  BYTE direction = 0;     // 1 buy, 2 sell
  BYTE UpdateAction = 0;  // status: 1 open or changed, 2 closed/removed, 5 partly closed, 6 and 8 stop events
  double volume = 0;      // lots
  CString symbol;
  double openPrice = 0;
  __int64 openTime = 0;
  double closePrice = 0;  // the price a close dialog shows
  __int64 PositionTime = 0;  // time of the last change (stop-loss/take-profit changes)
  double StopLoss = 0;    // 0 = none
  double TakeProfit = 0;  // 0 = none
  double swap = 0;
  double commission = 0;
  CString comment;
  DWORD orderId = 0;      // the order that opened the position
  __int64 closeTime = 0;  // also the time of a stops-cancelled event

  friend bool operator==(const _st_Data2_Pos&, const _st_Data2_Pos&) = default;
};

// The display record of one open position, kept by the trading store under its key text.
struct VRM2_CHICANG_INDENT {
  CString key;            // the position id as unsigned decimal text
  std::string symbol;     // trade symbol (ANSI)
  double volume = 0;      // lots
  double margin = 0;      // margin of the position
  double commission = 0;  // rounded to 2 decimals
  __int64 openTime = 0;
  double openPrice = 0;
  double swap = 0;        // rounded to 2 decimals
  BYTE direction = 0;     // 1 buy, 2 sell
  double profit = 0;      // floating profit, rounded to 2 decimals
  double total = 0;       // commission + floating profit + swap
  double stopLoss = 0;    // 0 = none
  double takeProfit = 0;  // 0 = none
  DWORD usdPairValue = 0; // conversion value of the product; also the quote dispatcher's second key
  double marginUsdRate = 0;  // per-lot value that the margin of a new order weighs by the volume
  ProductEntry* product = nullptr;  // the store's product of the symbol, null while unknown
};

// An order, both as a request the terminal sends and as the server's record of it.
struct VRM2_DATA_ORDER {
  DWORD id = 0;           // order id (a close: the position being closed)
  DWORD refId = 0;        // the order or position the request acts on
  CString comment;
  DWORD groupId = 0;
  DWORD accountId = 0;    // the login record's account number
  DWORD posid = 0;        // a close: the position closed; market answers: the position opened
  BYTE direction = 0;     // 1 buy, 2 sell
  BYTE type = 0;          // 1 market, 2 and 4 pending kinds, 8 close
  BYTE status = 0;        // 1 and 3 active, 2 cancelled by the user, 6 rejected by the system
  CString symbol;
  double volume = 0;      // lots
  double price = 0;
  BYTE usedip = 0;        // non-zero: stops are given as point distances
  double stopLoss = 0;    // 0 = none
  double takeProfit = 0;  // 0 = none
  WORD losspoint = 0;     // stop-loss distance in points
  WORD winpoint = 0;      // take-profit distance in points
  __int64 time = 0;       // placing or modification time; also the order panel's ordering key
  __int64 cancelTime = 0;
  DWORD userId = 0;       // the login record's user id
  WORD range = 0;         // allowed price deviation of a market order, in points
  BYTE validity = 0;      // order-entry option ("Type" in the log): 1 or 2
  DWORD requestId = 0;    // the request counter's value for this request

  friend bool operator==(const VRM2_DATA_ORDER&, const VRM2_DATA_ORDER&) = default;
};

// One deal of the trading day.
struct VRM2_DATA_DEAL {
  DWORD id = 0;
  DWORD posid = 0;
  DWORD orderId = 0;
  BYTE direction = 0;
  BYTE Status = 0;
  BYTE Reason = 0;        // 1, 2, 4 open a position; 8, 0x10, 0x20, 0x40, 0x80, 0xA0 close one
  CString Symbol;
  double volume = 0;
  double price = 0;       // the close price of a closing deal
  __int64 time = 0;
  double openPrice = 0;   // of the closed position
  __int64 openTime = 0;
  double ASrc = 0;
  double ADst = 0;
  double Profit = 0;
  double Swap = 0;
  double Commission = 0;
  CString Comment;
  double Balance = 0;     // the account's balance once the deal is booked

  friend bool operator==(const VRM2_DATA_DEAL&, const VRM2_DATA_DEAL&) = default;
};

// A trading holiday; its name lists the symbols it covers.
struct VRM2_HOLIDAY_INFO {
  DWORD ID = 0;
  __int64 FromTime = 0;
  __int64 ToTime = 0;
  CString text1;
  BYTE Enable = 0;
  CString name;
  BYTE deleted = 0;       // 1: the record is skipped
  CString text2;

  friend bool operator==(const VRM2_HOLIDAY_INFO&, const VRM2_HOLIDAY_INFO&) = default;
};

// One weekly trading span of a symbol, in server-time minutes of the day.
struct VRM2_TRADETIME_INFO {
  DWORD ID = 0;
  DWORD SymbolID = 0;
  BYTE DayOfWeek = 0;     // 1-6 Monday-Saturday, 0 or 7 Sunday
  WORD StartTime = 0;
  WORD EndTime = 0;
  BYTE Holiday = 0;
  BYTE Enable = 0;
  BYTE inactive = 0;      // non-zero: the specification sheet skips the record
  CString text1;
  BYTE deleted = 0;       // 1: the record is skipped
  CString text2;

  friend bool operator==(const VRM2_TRADETIME_INFO&, const VRM2_TRADETIME_INFO&) = default;
};

// One volume tier of a symbol's margin.
struct VRM2_SYMBOL_MARGIN_LEVEL {
  DWORD uID = 0;
  DWORD symbolid = 0;
  double RangeMin = 0;    // lots
  double RangeMax = 0;
  double MarginInit = 0;  // margin per lot in this tier
  double MarginMaint = 0;
  WORD hedged = 0;
  __int64 ModiTime = 0;
  BYTE status = 0;
  CString text;

  friend bool operator==(const VRM2_SYMBOL_MARGIN_LEVEL&, const VRM2_SYMBOL_MARGIN_LEVEL&) = default;
};

// A trading account of the user.
struct VRM2_ACCOUNT_INFO {
  DWORD AccID = 0;
  DWORD UserID = 0;
  DWORD GroupID = 0;
  BYTE Enable = 0;
  BYTE closeOnly = 0;
  double Balance = 0;
  double Credit = 0;
  double Bonus = 0;
  double Equity = 0;
  double Margin = 0;
  double MarginCall = 0;  // margin-call amount
  double StopOut = 0;     // stop-out amount
  double FreeMargin = 0;
  double MarginLevel = 0;
  BYTE Status = 0;        // also the account kind (0, 2 or 4) that selects a symbol's range value
  DWORD LastDealID = 0;
  CString text1;
  CString CustomerNo;     // compared with the demo customer number at an environment switch
  CString text3;

  friend bool operator==(const VRM2_ACCOUNT_INFO&, const VRM2_ACCOUNT_INFO&) = default;
};

// The account's trading group.
struct VRM2_GROUP_INFO {
  DWORD id = 0;
  CString Name;
  CString Currency;
  CString Company;
  BYTE marginMode = 0;    // 1 a fixed margin per lot, anything else margin levels
  int CreateUserID = 0;

  friend bool operator==(const VRM2_GROUP_INFO&, const VRM2_GROUP_INFO&) = default;
};

// The user part of the login information. loginName (text 1) is the account name the panels show,
// phone (text 3) is empty for users without one; accountNumber is the numeric login that orders
// carry as their account id; id is the user number of cancel requests.
struct LoginUserInfo {
  DWORD id = 0;
  DWORD uuid = 0;
  __int64 uuTime = 0;
  int number1 = 0;
  CString loginName;  // text 1
  CString text2;
  CString phone;      // text 3
  CString text4;
  CString text5;
  int number2 = 0;
  CString text6;
  CString text7;
  CString text8;
  CString text9;
  CString text10;
  CString text11;
  CString text12;
  CString text13;
  int accountNumber = 0;
  CString text14;
  int number3 = 0;
  int number4 = 0;
  BYTE byte1 = 0;
  BYTE byte2 = 0;
  BYTE byte3 = 0;
  BYTE byte4 = 0;
  CString text15;
  CString text16;

  friend bool operator==(const LoginUserInfo&, const LoginUserInfo&) = default;
};

// Copies every member of the login information in order (a self-copy changes nothing).
inline void CopyLoginUserInfo(LoginUserInfo& target, const LoginUserInfo& source) {
  if (&target != &source) target = source;
}

// The trading store's entry for one symbol, reachable by source code and by display name.
struct ProductEntry {
  std::string name;       // the symbol's Name (ANSI)
  std::string source;     // the symbol's Source (ANSI)
  CString displayName;    // the symbol's DipName
  VRM2_DATA_SYMBOL* symbol = nullptr;  // the symbol registry's record; may be null
  // The latest quote applied to the product, 0 at creation: its buy price (the ask, what a
  // buyer pays), its sell price (the bid) and its last price.
  double buyPrice = 0;
  double sellPrice = 0;
  double last = 0;
  DWORD codeId = 0;       // the source packed into the market-data code id
  std::list<VRM2_CHICANG_INDENT*> positions;  // this product's open-position entries (not owned)
  double defaultVolume = 1.0;  // first preset lot rounded to single precision; 1.0 without one
  double lastVolume = 0;  // lots of the last market order
  BYTE quoted = 0;        // 1 once a quote has been applied
  BYTE subscribed = 0;    // 1 once the product's code has been subscribed
};

// Running sums of one symbol's positions, per side: lots, amounts (lots x open price), totals.
struct ProductTotals {
  std::string symbol;
  double buy[3] = {0, 0, 0};
  double sell[3] = {0, 0, 0};
};

// The input of the per-product totals operations: one position's figures on its side.
struct ProductTotalsInput {
  std::string symbol;
  BYTE direction = 0;     // 2 sell, anything else buy
  double lots = 0;
  double amount = 0;
  double total = 0;
};

// A request the terminal has sent and not yet seen answered.
struct TradeRequest {
  DWORD requestId = 0;
  int kind = 0;           // 1 market, 2 one-click, 3 new pending, 4 pending change, 5 close, 7 stops, 8 cancel
};
