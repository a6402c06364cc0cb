/*
 * Fills the demo broker's book with starting data, then answers lookups, market questions and
 * money calculations from it. Prices enter through Quote, which rounds and checks them; ClosePrice
 * and UsdRate build on it, Profit uses UsdRate, and Figures sums the results over an account's
 * positions. The account records sent to clients are copied from Figures, so they agree with each
 * other. The containers are public and keyed by id or login, and the Find methods return pointers
 * into them, valid until that entry is erased.
 */
#include "demoserver/BrokerBook.h"

#include <algorithm>
#include <cmath>

#include "demoserver/Catalogue.h"
#include "demoserver/TradingDay.h"
#include "platform/wire/SessionCodec.h"
#include "platform/win/CodePage.h"

namespace demo {

namespace {

// Encodes the records as they go on the wire and folds the bytes into one number. Each byte is
// mixed in before the multiplication, so the order of records counts; callers pass lists in id
// order, which keeps the hash stable for unchanged data. Overflow wraps, as unsigned arithmetic
// does.
template <class T>
ULONGLONG HashRecords(const std::vector<T>& records) {
  wire::WireWriter w;
  for (const T& r : records) w(r);
  ULONGLONG h = 1469598103934665603ull;
  for (std::uint8_t b : w.Data()) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Tolerance for sums of doubles; Figures uses it to avoid dividing by a zero margin.
bool IsZero(double v) { return std::fabs(v) < 1e-9; }

}  // namespace

// The setup is copied, while the clock and prices are held by reference and must outlive the book.
// The default data needs the setup, the clock and the id counters, so it is loaded in the body,
// once all members are initialised.
BrokerBook::BrokerBook(const BrokerSetup& setup, IBrokerClock& clock, IPriceSource& prices, const BrokerRandom& random)
    : setup_(setup), clock_(clock), prices_(prices), tokenStream_(random.Stream("login tokens")) {
  AddDefaultData();
}

// Replacing an account gives it a new user id and drops its tokens and last deal id, since the
// whole entry is overwritten.
void BrokerBook::AddAccount(const AccountSpec& spec) {
  DemoAccount account;
  account.spec = spec;
  account.spec.balance = RoundMoney(spec.balance);
  account.userId = nextUser_++;
  accounts[spec.login] = account;
}

// The order of steps matters: symbols come before the margin levels that look them up by name, and
// accounts before the order that copies a user id.
void BrokerBook::AddDefaultData() {
  const std::int64_t now = Now();
  group.id = kGroupId;
  group.Name = u"demo-fx";  // "fx" and no "pm": the terminal maps symbols through its dictionary
  group.Currency = u"USD";
  group.Company = u"VRM2 Demo";
  group.marginMode = 1;     // a fixed margin per lot

  const auto& products = CatalogueProducts();
  for (std::size_t i = 0; i < products.size(); ++i) {
    // Ids start at 1, so the first product gets id 1.
    const DWORD id = DWORD(i + 1);
    symbols[id] = MakeSymbol(products[i], id, kGroupId);
    // A positive band overrides all three range fields of every symbol; otherwise the values from
    // MakeSymbol stay.
    if (setup_.marketBand > 0) {
      const WORD band = WORD(setup_.marketBand);
      symbols[id].uRange_ = symbols[id].uRangeKind4 = symbols[id].uRangeKind2 = band;
    }
    for (VRM2_TRADETIME_INFO t : MakeTradeTimes(products[i], id, setup_.weekendClosed)) {
      t.ID = NextTradeTimeId();
      tradeTimes[t.ID] = t;
    }
  }

  // Volume tiers of the two metals. The group charges a fixed margin per lot, so they only
  // restate it; the terminal loads them all the same.
  for (const char16_t* name : {u"XAUUSD", u"XAGUSD"}) {
    // Both metals must be in the catalogue loaded above, because the result is used directly.
    const VRM2_DATA_SYMBOL* s = FindSymbolByName(name);
    // Each row is lower volume, upper volume and margin factor: with an initial margin of 1000 the
    // rows store 1000 and 2000. Margin() does not read these levels.
    const double tiers[][3] = {{0, 10, 1.0}, {10, kMaxVolume, 2.0}};
    for (const auto& tier : tiers) {
      VRM2_SYMBOL_MARGIN_LEVEL level;
      level.uID = NextMarginLevelId();
      level.symbolid = s->id;
      level.RangeMin = tier[0];
      level.RangeMax = tier[1];
      level.MarginInit = s->marginInitial * tier[2];
      level.MarginMaint = s->marginMaintenance * tier[2];
      level.ModiTime = now;
      level.status = 1;
      marginLevels[level.uID] = level;
    }
  }

  // The index CFDs close on the coming Christmas Day (UTC). The name lists the symbols' Source
  // codes, which is what the terminal searches; its "%" and "%s" are plain text.
  const std::int64_t year = CivilFromDays(FloorDiv(now, kSecondsPerDay)).year;
  std::int64_t christmas = DaysFromCivil(year, 12, 25) * kSecondsPerDay;
  // During 25 December this year's date is kept; from 00:00 on the 26th the holiday moves to next
  // year.
  if (now >= christmas + kSecondsPerDay) christmas = DaysFromCivil(year + 1, 12, 25) * kSecondsPerDay;
  VRM2_HOLIDAY_INFO holiday;
  holiday.ID = NextHolidayId();
  holiday.FromTime = christmas;
  // IsOnHoliday includes both ends, so the last second of the day is the end, not the following
  // midnight.
  holiday.ToTime = christmas + kSecondsPerDay - 1;
  holiday.text1 = u"圣诞节";
  holiday.Enable = 1;
  holiday.name = u"151,152,153,154 圣诞节休市 100% %s";
  holidays[holiday.ID] = holiday;

  for (const AccountSpec& spec : DefaultAccounts()) AddAccount(spec);
  // Added after the defaults, so an extra account with the same login replaces the default one.
  for (const AccountSpec& spec : setup_.extraAccounts) AddAccount(spec);

  // Account 80002 starts with a resting buy limit whose comment holds "%" and "%s".
  if (DemoAccount* account = FindAccount(80002)) {
    const VRM2_DATA_SYMBOL* gold = FindSymbolByName(u"XAUUSD");
    VRM2_DATA_ORDER order;
    order.id = NextOrderId();
    order.comment = u"回调 5% 买入 %s";
    order.groupId = kGroupId;
    order.accountId = account->spec.login;
    order.direction = 1;
    order.type = 2;
    order.status = 1;
    order.symbol = gold->Name;
    order.volume = 0.10;
    order.price = 2300.00;
    order.time = now;
    order.userId = account->userId;
    order.validity = 1;
    orders[order.id] = order;
  }
}

// Two 64-bit draws give 16 hex digits each. Every call advances the stream, so the same seed and
// the same order of calls repeat the same tokens.
std::string BrokerBook::NewToken() {
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 2; ++i) {
    std::uint64_t v = tokenStream_();
    // Takes the lowest four bits first, so a value ending in hex 1a starts with "a1".
    for (int n = 0; n < 16; ++n, v >>= 4) token += kHex[v & 15];
  }
  return token;
}

DemoAccount* BrokerBook::FindAccount(DWORD login) {
  const auto it = accounts.find(login);
  return it == accounts.end() ? nullptr : &it->second;
}

// Listed logins without an account are skipped, so the result is also null when none of them
// exists.
DemoAccount* BrokerBook::FindAccountByPhone(const std::string& loginName, const std::string& password) {
  const auto it = phoneLogins.find(loginName);
  if (it == phoneLogins.end()) return nullptr;
  DemoAccount* first = nullptr;
  for (DWORD login : it->second) {
    DemoAccount* account = FindAccount(login);
    if (!account) continue;
    if (account->spec.password == password) return account;
    if (!first) first = account;
  }
  return first;
}

// Accepts only plain decimal without a leading zero, so each login has one spelling: "080001" and
// "0" are refused. Ten digits cannot overflow 64 bits, so one range check after the loop is
// enough; "4294967296" fails it.
DemoAccount* BrokerBook::FindAccountByName(const std::string& loginText) {
  if (loginText.empty() || loginText.size() > 10 || loginText[0] == '0') return nullptr;
  std::uint64_t login = 0;
  for (char c : loginText) {
    if (c < '0' || c > '9') return nullptr;
    login = login * 10 + std::uint64_t(c - '0');
  }
  return login > 0xFFFFFFFFu ? nullptr : FindAccount(DWORD(login));
}

const VRM2_DATA_SYMBOL* BrokerBook::FindSymbol(DWORD id) const {
  const auto it = symbols.find(id);
  return it == symbols.end() ? nullptr : &it->second;
}

// A linear scan in id order; with duplicate names the lowest id wins.
const VRM2_DATA_SYMBOL* BrokerBook::FindSymbolByName(const CString& name) const {
  for (const auto& [id, s] : symbols)
    if (s.Name == name) return &s;
  return nullptr;
}

std::vector<VRM2_DATA_SYMBOL> BrokerBook::GroupSymbols() const {
  std::vector<VRM2_DATA_SYMBOL> out;
  for (const auto& [id, s] : symbols)
    if (s.Groupid == group.id) out.push_back(s);
  return out;
}

// Trade times carry no group of their own, so membership is decided through their symbol; a record
// whose symbol is gone is left out.
std::vector<VRM2_TRADETIME_INFO> BrokerBook::GroupTradeTimes() const {
  std::vector<VRM2_TRADETIME_INFO> out;
  for (const auto& [id, t] : tradeTimes) {
    const VRM2_DATA_SYMBOL* s = FindSymbol(t.SymbolID);
    if (s && s->Groupid == group.id) out.push_back(t);
  }
  return out;
}

std::vector<VRM2_SYMBOL_MARGIN_LEVEL> BrokerBook::GroupMarginLevels() const {
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> out;
  for (const auto& [id, m] : marginLevels) {
    const VRM2_DATA_SYMBOL* s = FindSymbol(m.symbolid);
    if (s && s->Groupid == group.id) out.push_back(m);
  }
  return out;
}

std::vector<VRM2_SYMBOL_MARGIN_LEVEL> BrokerBook::MarginLevelsOf(DWORD symbolId) const {
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> out;
  for (const auto& [id, m] : marginLevels)
    if (m.symbolid == symbolId) out.push_back(m);
  return out;
}

// Includes disabled and deleted holidays; only IsOnHoliday filters them.
std::vector<VRM2_HOLIDAY_INFO> BrokerBook::HolidayList() const {
  std::vector<VRM2_HOLIDAY_INFO> out;
  for (const auto& [id, h] : holidays) out.push_back(h);
  return out;
}

std::vector<VRM2_DATA_DEAL> BrokerBook::DealsOf(DWORD account) const {
  std::vector<VRM2_DATA_DEAL> out;
  for (const BookDeal& d : deals)
    if (d.account == account) out.push_back(d.deal);
  return out;
}

std::vector<_st_Data2_Pos> BrokerBook::PositionsOf(DWORD account) const {
  std::vector<_st_Data2_Pos> out;
  for (const auto& [id, p] : positions)
    if (p.Login == account) out.push_back(p);
  return out;
}

std::vector<VRM2_DATA_ORDER> BrokerBook::OrdersOf(DWORD account) const {
  std::vector<VRM2_DATA_ORDER> out;
  for (const auto& [id, o] : orders)
    if (o.accountId == account) out.push_back(o);
  return out;
}

// Hashed afresh on each call, so an edit to the public maps needs no version bump.
VRM2_GROUP_LIST_VERSION_ITEM BrokerBook::ListVersions() const {
  VRM2_GROUP_LIST_VERSION_ITEM v;
  v.symbolListId = kSymbolListId;
  v.symbolListVersion = HashRecords(GroupSymbols());
  v.tradeTimeListId = kTradeTimeListId;
  v.tradeTimeListVersion = HashRecords(GroupTradeTimes());
  return v;
}

bool BrokerBook::Quote(const VRM2_DATA_SYMBOL& symbol, BrokerQuote* out) const {
  BrokerQuote q;
  if (!prices_.GetQuote(symbol.Source.ToUtf8(), &q)) return false;
  q.bid = Normalize(q.bid, symbol.Digits);
  q.ask = Normalize(q.ask, symbol.Digits);
  // Checked after rounding, because rounding can turn a tiny price into 0: 0.004 at 2 digits is
  // refused. On failure the output stays untouched.
  if (!std::isfinite(q.bid) || !std::isfinite(q.ask) || q.bid <= 0 || q.ask <= 0) return false;
  *out = q;
  return true;
}

bool BrokerBook::IsTradingNow(const VRM2_DATA_SYMBOL& symbol) const {
  const std::int64_t now = Now();
  const int day = UtcWeekday(now);
  const int minute = UtcMinuteOfDay(now);
  for (const auto& [id, t] : tradeTimes) {
    if (t.SymbolID != symbol.id || !t.Enable || t.deleted == 1) continue;
    // DayOfWeek 7 counts as day 0. A window cannot wrap past midnight, so an overnight session
    // needs one record per day.
    if ((t.DayOfWeek % 7) == day && t.StartTime <= minute && minute <= t.EndTime) return true;
  }
  return false;
}

bool BrokerBook::IsOnHoliday(const VRM2_DATA_SYMBOL& symbol) const {
  const std::int64_t now = Now();
  // An empty Source would be found in every name and put the symbol on each active holiday.
  if (symbol.Source.IsEmpty()) return false;
  for (const auto& [id, h] : holidays) {
    if (!h.Enable || h.deleted == 1 || now < h.FromTime || now > h.ToTime) continue;
    if (h.name.Str().find(symbol.Source.Str()) != std::u16string::npos) return true;
  }
  return false;
}

double BrokerBook::RoundMoney(double amount) {
  // Half away from zero; the nudge keeps 0.005 that binary floating point holds as 0.00499...
  const double scaled = amount * 100.0;
  // The nudge follows the sign: 1.005 scales to 100.49999999999999 and still gives 1.01, and
  // -1.005 gives -1.01.
  return std::round(scaled + (scaled >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

// With 5 digits 1.234567 becomes 1.23457.
double BrokerBook::Normalize(double price, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(price * scale) / scale;
}

// Two digits give 0.01. The cast precedes the minus so that an unsigned value cannot wrap.
double BrokerBook::Point(const VRM2_DATA_SYMBOL& symbol) { return std::pow(10.0, -int(symbol.Digits)); }

double BrokerBook::UsdRate(const VRM2_DATA_SYMBOL& symbol, BYTE direction) const {
  auto side = [direction](const BrokerQuote& q) { return direction == 2 ? q.ask : q.bid; };
  const CString& profit = symbol.strProfitCurrency_;
  if (profit == u"USD") return 1.0;
  BrokerQuote q;
  if (symbol.strBaseCurrency_ == u"USD") {
    // The symbol's own quote is the rate here: at a price of 150 one unit of profit currency is
    // 1/150 USD. Quote refuses prices of 0 or less, so the division is defined.
    return Quote(symbol, &q) ? 1.0 / side(q) : 1.0;
  }
  // The direct pair is tried first and the inverted one only if it is missing or has no quote. For
  // a profit in GBP, GBPUSD at 1.25 gives 1.25.
  if (const VRM2_DATA_SYMBOL* pair = FindSymbolByName(profit + u"USD"); pair && Quote(*pair, &q)) return side(q);
  if (const VRM2_DATA_SYMBOL* pair = FindSymbolByName(CString(u"USD") + profit); pair && Quote(*pair, &q)) {
    return 1.0 / side(q);
  }
  return 1.0;  // no rate known: taken as USD, as the terminal does
}

// A buy of 0.5 lots from 2300 to 2310 with a contract of 100 gives 10 * 0.5 * 100 = 500 before
// conversion. An unknown symbol yields 0.
double BrokerBook::Profit(const _st_Data2_Pos& position, double volume, double price) const {
  const VRM2_DATA_SYMBOL* symbol = FindSymbolByName(position.symbol);
  if (!symbol) return 0;
  const double move = position.direction == 1 ? price - position.openPrice : position.openPrice - price;
  const double amount = move * volume * double(symbol->Contract);
  // The rate comes from the current quote, not from the price argument.
  return RoundMoney(amount * UsdRate(*symbol, position.direction));
}

// Leaves the price unchanged on failure; Figures relies on this for its fallback.
bool BrokerBook::ClosePrice(const _st_Data2_Pos& position, double* price) const {
  const VRM2_DATA_SYMBOL* symbol = FindSymbolByName(position.symbol);
  BrokerQuote q;
  if (!symbol || !Quote(*symbol, &q)) return false;
  *price = position.direction == 1 ? q.bid : q.ask;
  return true;
}

double BrokerBook::Margin(const VRM2_DATA_SYMBOL& symbol, double volume) const {
  const double perLot = IsOnHoliday(symbol) ? symbol.holidayMarginInitial : symbol.marginInitial;
  return RoundMoney(perLot * volume);
}

AccountFigures BrokerBook::Figures(const DemoAccount& account) const {
  AccountFigures f;
  f.balance = account.spec.balance;
  for (const auto& [id, p] : positions) {
    if (p.Login != account.spec.login) continue;
    double price = p.closePrice;
    ClosePrice(p, &price);  // the last known price when there is no quote now
    // Swap and commission are added, so charges must be stored as negative amounts.
    f.floating += Profit(p, p.volume, price) + p.swap + p.commission;
    if (const VRM2_DATA_SYMBOL* s = FindSymbolByName(p.symbol)) f.margin += Margin(*s, p.volume);
  }
  f.floating = RoundMoney(f.floating);
  f.margin = RoundMoney(f.margin);
  // Balance 10000, floating -500 and margin 2000 give equity 9500, free margin 7500, level 475,
  // margin call at 2000 and stop-out at 1000.
  f.equity = RoundMoney(f.balance + f.floating);
  f.freeMargin = RoundMoney(f.equity - f.margin);
  // Here 0 means no margin in use, not an account at its lowest level.
  f.marginLevel = IsZero(f.margin) ? 0 : RoundMoney(f.equity / f.margin * 100.0);
  f.marginCall = RoundMoney(f.margin * kMarginCallPercent / 100.0);
  f.stopOut = RoundMoney(f.margin * kStopOutPercent / 100.0);
  return f;
}

VRM2_ACCOUNT_INFO BrokerBook::AccountInfo(const DemoAccount& account) const {
  const AccountFigures f = Figures(account);
  VRM2_ACCOUNT_INFO a;
  a.AccID = account.spec.login;
  a.UserID = account.userId;
  a.GroupID = group.id;
  a.Enable = account.spec.enabled ? 1 : 0;
  a.Balance = f.balance;
  a.Equity = f.equity;
  a.Margin = f.margin;
  a.MarginCall = f.marginCall;
  a.StopOut = f.stopOut;
  a.FreeMargin = f.freeMargin;
  a.MarginLevel = f.marginLevel;
  a.Status = 0;  // account kind 0: market orders use the symbol's first range value
  a.LastDealID = account.lastDealId;
  a.text1 = u"模拟账户";
  a.CustomerNo = CString::FromUtf8(std::to_string(account.spec.login));
  a.text3 = u"demo";
  return a;
}

CItemAccout BrokerBook::AccountItem(const DemoAccount& account) const {
  const AccountFigures f = Figures(account);
  CItemAccout a;
  a.id = account.spec.login;
  a.uuid = account.userId;
  a.uuTime = Now();
  a.userId = account.userId;
  a.groupId = group.id;
  a.enable = account.spec.enabled ? 1 : 0;
  a.balance = f.balance;
  a.equity = f.equity;
  a.margin = f.margin;
  a.freeMargin = f.freeMargin;
  a.marginLevel = f.marginLevel;
  a.lastDealId = account.lastDealId;
  return a;
}

// The id fields hold the user id; the login goes into loginName and accountNumber.
LoginUserInfo BrokerBook::UserInfo(const DemoAccount& account) const {
  LoginUserInfo u;
  u.id = account.userId;
  u.uuid = account.userId;
  u.uuTime = Now();
  u.loginName = CString::FromUtf8(std::to_string(account.spec.login));
  u.text2 = u"模拟用户";
  u.accountNumber = int(account.spec.login);
  return u;
}

CItemUser BrokerBook::UserItem(const DemoAccount& account) const {
  CItemUser u;
  u.id = account.userId;
  u.uuid = account.userId;
  u.uuTime = Now();
  u.texts[0] = std::to_string(account.spec.login);
  // These texts are narrow strings, so the Chinese text is stored as GBK bytes, unlike the wide
  // text in UserInfo.
  u.texts[1] = WideToGbk(u"模拟用户");
  // The terminal takes the account id of its order requests from here until the full login
  // information arrives, so it must already be the login.
  u.value1 = int(account.spec.login);
  return u;
}

void BrokerBook::RecordSwap(const SwapBooking& booking) {
  swapBookings.push_back(booking);
  while (swapBookings.size() > kMaxSwapBookings) swapBookings.pop_front();
}

}  // namespace demo
