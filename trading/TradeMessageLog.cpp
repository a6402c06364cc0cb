/*
 * Turns trading events into lines in three languages, keeps them in a list and sends them to the
 * registered windows. A builder such as AddDealLine formats the simplified title and text, using
 * the product names and digits of the trade data store, and ends in Publish. Publish fills the
 * traditional and then the English texts, appends the message and broadcasts it. The list and the
 * window handles share one lock, which is held only while they are read or changed, not while a
 * window handles a message. Lines stay until ClearLists; handles are not removed.
 */
#include "trading/TradeMessageLog.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/Config.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "marketdata/TimeHelpers.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/CodePage.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessages.h"

namespace {

CTradeData& TradeMessageLogStore() { return *CTradeData::GetInstance(); }

// The range is fixed, whatever the product's digits: 0.0009 counts as no stop, 0.001 as a price.
bool IsUnset(double v) { return v > -0.001 && v < 0.001; }

std::string Gbk(const CString& text) { return WideToGbk(text.Str()); }

// What the lines write of one product: its name, its prices at its digits.
struct Product {
  // Takes the GBK trade symbol; builders that hold a wide one pass it through Gbk first.
  explicit Product(const std::string& symbol) : name(TradeMessageLogStore().GetProductShowName(symbol)), digits(TradeMessageLogStore().GetDigits(symbol)) {}
  CString Price(double v) const { return CRivenalWnd::FormatPrice(v, digits); }
  // The stop's price, or "没有设置" when it is none.
  CString StopOrUnset(double v) const { return IsUnset(v) ? CString(u"没有设置") : Price(v); }
  CString name;
  int digits;
};

CString Id(DWORD id) { return FormatString(u"#%u", id); }
CString Lots(double v) { return FormatString(u"%.2f手", v); }

// Replaces every `from` by `to` (an empty `from` changes nothing).
void ReplaceAll(CString& text, const CString& from, const CString& to) {
  if (!from.IsEmpty()) text.Replace(from.GetString(), to.GetString());
}

}  // namespace

int StopChange(double old, double now, int digits) {
  // At 2 digits t is 0.001: 1.25 to 1.2504 gives 0, 1.25 to 1.26 gives 1, 0 to 1.25 gives 1 and
  // 1.25 to 0 gives 2.
  const double t = PowInt(10.0, -(digits + 1));
  const bool nowNone = now > -t && now < t;
  const bool oldNone = old > -t && old < t;
  // Tested before equality, so that a small stop dropping into the none range counts as removed:
  // at 2 digits 0.0015 to 0.0008 gives 2, although the two differ by less than t.
  if (nowNone && !oldNone) return 2;
  if (now > old - t && now < old + t) return 0;
  return 1;
}

TradeMessageLog* TradeMessageLog::GetInstance() {
  static TradeMessageLog* log = new TradeMessageLog;  // kept for the run: windows may send at exit
  return log;
}

void TradeMessageLog::AddWnd(HWND wnd) {
  CScopedLock lock(&lock_);
  wnds_.push_back(wnd);
}

// Returns a copy, so the caller can walk the handles without holding the lock.
std::vector<HWND> TradeMessageLog::Windows() const {
  CScopedLock lock(&lock_);
  return wnds_;
}

CString TradeMessageLog::ActionName(int reason) {
  switch (reason) {
    case 1: return u"市价开仓";
    case 2:
    case 4: return u"挂单开仓";
    case 8: return u"市价平仓";
    case 0x10: return u"止损平仓";
    case 0x20: return u"止盈平仓";
    case 0x40: return u"系统平仓";
    case 0x80: return u"部分平仓";
    default: return CString();
  }
}

// ---------------------------------------------------------------- builders

void TradeMessageLog::AddDealLine(const VRM2_DATA_DEAL& deal) {
  // A deal passes only when its time is later than this one; a deal of the very same second is
  // dropped too. While the value is still 0, any deal with a positive time passes, and the log
  // notes it.
  const __int64 first = TradeMessageLogStore().GetFirstServerTime();
  if (first == 0) WriteLog(1, u"TradeMessageLog: deal %u before the session's first server time is known", deal.id);
  // The deals the server repeats at login are no news.
  if (deal.time <= first) return;
  const std::string symbol = Gbk(deal.Symbol);
  const Product p(symbol);
  const CString action = ActionName(deal.Reason);
  TradeMessage m;
  m.time = deal.time;
  m.symbol = symbol;
  m.title = action;
  CString& t = m.text;
  t = p.name + u" " + Id(deal.posid) + u" ";
  // The stops come from the listed position, not from the deal. The entry can be null, and the
  // line then leaves the stops out.
  const VRM2_CHICANG_INDENT* entry = TradeMessageLogStore().FindPositionEntry(FormatString(u"%u", deal.posid));
  switch (deal.Reason) {
    case 1:
      m.kind = tradekind::kMarketOpen;
      t += action + u" " + (deal.direction == 1 ? u"买入" : u"卖出") + u" " + Lots(deal.volume) + u" @" + p.Price(deal.price);
      // An opened position shows both stops, with the words for none where one is missing; the
      // filled pending order below names only the stops that are set.
      if (entry) t += u"  止损：" + p.StopOrUnset(entry->stopLoss) + u"  止盈：" + p.StopOrUnset(entry->takeProfit);
      break;
    case 2:
    case 4:
      m.kind = tradekind::kPendingFilled;
      // The ticket in the brackets is the pending order's; the one before them is the position's.
      t += action + u"(" + Id(deal.orderId) + u" " + (deal.direction == 1 ? u"买入" : u"卖出") + u" " + Lots(deal.volume) +
           u" @ " + p.Price(deal.price);
      if (entry && !IsUnset(entry->stopLoss)) t += u"  止损：" + p.Price(entry->stopLoss);
      if (entry && !IsUnset(entry->takeProfit)) t += u"  止盈：" + p.Price(entry->takeProfit);
      t += u")";
      break;
    case 8:
    case 0x80:
    case 0x40:
    case 0xA0: {
      m.kind = deal.Reason == 8 ? tradekind::kMarketClose : deal.Reason == 0x80 ? tradekind::kPartialClose : tradekind::kSystemClose;
      // Chosen here because ActionName has no word for 0xA0, which would leave the title empty.
      // 0x40 and 0xA0 share the system close.
      const CString closeAction = deal.Reason == 8 ? u"市价平仓" : deal.Reason == 0x80 ? u"部分平仓" : u"系统平仓";
      m.title = closeAction;
      // A closing deal runs against its position, so the sides are named the other way round than
      // for openings: direction 2 reads as buy and 1 as sell.
      t += closeAction + u"(" + Id(deal.id) + u" " + (deal.direction == 2 ? u"买入" : u"卖出") + u" " + Lots(deal.volume) +
           u" @" + p.Price(deal.price) + u")";
      break;
    }
    case 0x10:
    case 0x20:
      m.kind = deal.Reason == 0x10 ? tradekind::kStopLossClose : tradekind::kTakeProfitClose;
      // The same reversal as above, tested from the other end: the two agree for directions 1 and
      // 2, but any other value reads as buy here and as sell there.
      t += action + u" (" + Id(deal.id) + u" " + (deal.direction == 1 ? u"卖出" : u"买入") + u" " + Lots(deal.volume) +
           u" @" + p.Price(deal.price) + u")";
      break;
    default:
      // Leaves before Publish, so the half-built message is neither kept nor sent.
      return;  // a deal of no kind the log shows
  }
  Publish(std::move(m));
}

void TradeMessageLog::AddPendingOrderLine(const VRM2_DATA_ORDER& order) {
  // The same limit as for deals: only orders placed after the session's first server time make a
  // line.
  if (order.time <= TradeMessageLogStore().GetFirstServerTime()) return;
  const std::string symbol = Gbk(order.symbol);
  const Product p(symbol);
  TradeMessage m;
  m.kind = tradekind::kPendingOrder;
  m.time = order.time;
  m.symbol = symbol;
  m.title = u"挂单";
  m.text = p.name + u" " + Id(order.id) + u" 新增挂单 " + (order.direction == 1 ? u"买入" : u"卖出") + u" " +
           Lots(order.volume) + u" @" + p.Price(order.price) + u"  止损：" + p.StopOrUnset(order.stopLoss) + u"  止盈：" +
           p.StopOrUnset(order.takeProfit);
  Publish(std::move(m));
}

// Adds a part, old value to new value, for each item that differs. Publish is called in any case,
// so an order without a difference gives a line of product name and ticket alone.
void TradeMessageLog::AddModifyOrderLine(const VRM2_DATA_ORDER& now, const VRM2_DATA_ORDER& old) {
  const std::string symbol = Gbk(now.symbol);
  const Product p(symbol);
  // A stop as the order gives it: a price, or points when the order says so.
  auto stop = [&p](const VRM2_DATA_ORDER& o, double price, WORD points) {
    if (!IsUnset(price) && o.usedip == 0) return p.Price(price);
    if (points != 0 && o.usedip != 0) return FormatString(u"%d点", int(points));
    return CString(u"没有设置");
  };
  TradeMessage m;
  m.kind = tradekind::kPendingModified;
  m.time = now.time;
  m.symbol = symbol;
  m.title = u"修改挂单";
  CString& t = m.text;
  t = p.name + u" " + Id(now.id) + u" ";
  // The distance is compared with zero at the product's tolerance: at 2 digits a move from 1.25 to
  // 1.2504 is not shown.
  if (!PriceEquals(p.digits, std::fabs(now.price - old.price), 0))
    t += u"  挂单价格：" + p.Price(old.price) + u" -> " + p.Price(now.price);
  if (std::fabs(now.volume - old.volume) >= 0.001)
    t += u"  手数：" + FormatString(u"%.2f", old.volume) + u" -> " + FormatString(u"%.2f", now.volume);
  // Either form may have changed, so both the price and the points are compared.
  if (!PriceEquals(p.digits, now.stopLoss, old.stopLoss) || now.losspoint != old.losspoint)
    t += u"  止损：" + stop(old, old.stopLoss, old.losspoint) + u" -> " + stop(now, now.stopLoss, now.losspoint);
  if (!PriceEquals(p.digits, now.takeProfit, old.takeProfit) || now.winpoint != old.winpoint)
    t += u"  止盈：" + stop(old, old.takeProfit, old.winpoint) + u" -> " + stop(now, now.takeProfit, now.winpoint);
  Publish(std::move(m));
}

// The status matters only when bySystem is not 0. The kind is the same as for a newly placed
// order; title and text tell the two apart.
void TradeMessageLog::AddCancelLine(const VRM2_DATA_ORDER& order, BYTE status, BYTE bySystem) {
  TradeMessage m;
  m.kind = tradekind::kPendingOrder;
  m.time = order.cancelTime;
  m.symbol = Gbk(order.symbol);
  m.title = u"撤单";
  m.text = TradeMessageLogStore().GetProductShowNameW(order.symbol) + u" " + Id(order.id);
  if (bySystem == 0) m.text += u" 手动取消";
  else m.text += (status == 6 ? u" 系统拒绝 " : u" 系统取消 ") + order.comment;
  Publish(std::move(m));
}

void TradeMessageLog::AddStopsChangedLine(const VRM2_CHICANG_INDENT& stored, const _st_Data2_Pos& position, bool manual) {
  const Product p(stored.symbol);
  // Codes of StopChange: 0 unchanged, 1 set or moved, 2 removed.
  const int sl = StopChange(stored.stopLoss, position.StopLoss, p.digits);
  const int tp = StopChange(stored.takeProfit, position.TakeProfit, p.digits);
  // None is judged at the product's digits, not by the fixed range of IsUnset: at 4 digits a stop
  // of 0.0005 is still printed as a price.
  auto stopText = [&p](double v) { return PriceEquals(p.digits, v, 0) ? CString(u"没有设置") : p.Price(v); };
  TradeMessage m;
  m.kind = tradekind::kStops;
  m.time = position.PositionTime;
  m.symbol = stored.symbol;
  CString& t = m.text;
  t = p.name + u" #" + stored.key;
  // Taken when neither stop was set or moved. With both codes 0 the line still goes out and ends
  // in the word for cancel, without naming a stop, so callers should have a change to report.
  if (sl != 1 && tp != 1) {
    t += u" 取消";
    if (sl == 2) t += u"止损";
    if (tp == 2) t += u"止盈";
    m.title = manual ? u"手动取消" : u"系统取消";
  } else {
    // A removal that comes together with a change of the other stop is shown here as an arrow to
    // the words for none. The space after the colon belongs to the text: AddEnglishTexts has its
    // own phrases for this form.
    if (sl != 0) t += u" 止损： " + stopText(stored.stopLoss) + u" --> " + stopText(position.StopLoss);
    if (tp != 0) t += u" 止盈： " + stopText(stored.takeProfit) + u" --> " + stopText(position.TakeProfit);
    m.title = u"设置止损止盈";
  }
  Publish(std::move(m));
}

// Only the stored record tells which stops there were; the position supplies just the closing
// time. No new values are compared, so each stop that was set is named as cancelled.
void TradeMessageLog::AddStopsCancelledLine(const VRM2_CHICANG_INDENT& stored, const _st_Data2_Pos& position) {
  const Product p(stored.symbol);
  TradeMessage m;
  m.kind = tradekind::kStops;
  m.time = position.closeTime;
  m.symbol = stored.symbol;
  m.title = u"系统取消";
  m.text = p.name + u" #" + stored.key + u" 取消";
  if (!PriceEquals(p.digits, stored.stopLoss, 0)) m.text += u"止损";
  if (!PriceEquals(p.digits, stored.takeProfit, 0)) m.text += u"止盈";
  Publish(std::move(m));
}

void TradeMessageLog::AddFailureLine(int code, int requestKind) {
  if (code == 0) return;
  // The row is picked by requestKind - 1, so the order of the rows is fixed by the request kinds:
  // kind 8 takes the eighth row, the refused cancellation. Kinds 1 and 2 share a message kind, as
  // do 5 and 6.
  static const struct {
    BYTE kind;
    const char16_t* title;
    const char16_t* format;
    const char16_t* titleEng;
    const char16_t* formatEng;
  } kFailures[] = {
      {tradekind::kMarketOpen, u"市价开仓", u"开仓失败！%s", u"Market open", u"Open failed! %s"},
      {tradekind::kMarketOpen, u"市价开仓", u"闪电下单失败！%s", u"Market open", u"One-click order failed! %s"},
      {tradekind::kPendingOrder, u"挂单", u"挂单失败！%s", u"Pending order", u"Pending order failed! %s"},
      {tradekind::kPendingModified, u"修改挂单", u"修改挂单失败！%s", u"Modify order", u"Modify order failed! %s"},
      {tradekind::kMarketClose, u"市价平仓", u"平仓失败！%s", u"Market close", u"Close failed! %s"},
      {tradekind::kMarketClose, u"市价平仓", u"闪电平仓失败！%s", u"Market close", u"One-click close failed! %s"},
      {tradekind::kStops, u"设置止损止盈", u"设置止损止盈失败！%s", u"Set stops", u"Set stops failed! %s"},
      {tradekind::kCancelFailed, u"撤单", u"撤单失败！%s", u"Cancel order", u"Cancel order failed! %s"},
      {tradekind::kPartialClose, u"部分平仓", u"部分平仓失败！%s", u"Partial close", u"Partial close failed! %s"},
  };
  if (requestKind < 1 || requestKind > 9) return;
  const auto& row = kFailures[requestKind - 1];
  CString first;
  // Two texts come back: the result's title in first and its longer text as the return value. The
  // simplified line takes the title, the other two take the text.
  const CString second = GetErrorTexts(code, &first);
  TradeMessage m;
  m.kind = row.kind;
  m.time = GetServerTime();
  // The traditional title is only a start value: AddTraditionalTexts writes it again from the
  // title. The English fields set below are kept, because AddEnglishTexts fills only empty ones.
  m.title = m.titleTrad = row.title;
  m.text = FormatString(row.format, first);
  m.textTrad = FormatString(row.format, second);
  m.titleEng = row.titleEng;
  m.textEng = FormatString(row.formatEng, second);
  Publish(std::move(m));
}

// ---------------------------------------------------------------- conversion, keeping, sending

void TradeMessageLog::AddTraditionalTexts(TradeMessage& m, const std::string& symbol) const {
  // A text already given, as for failures, is converted in place of the simplified line.
  CString work = m.textTrad.IsEmpty() ? m.text : m.textTrad;
  if (!symbol.empty()) {
    CString simplified, traditional, english;
    // Names are exchanged before the word table runs, since a word inside a simplified name would
    // be converted first and the whole name no longer found.
    TradeMessageLogStore().GetProductNames(&simplified, &traditional, &english, symbol);
    // This changes the simplified line itself: a traditional product name in it becomes the
    // simplified one, the form AddEnglishTexts searches for afterwards.
    ReplaceAll(m.text, traditional, simplified);
    ReplaceAll(work, simplified, traditional);
  }
  // Order matters where one entry contains another: 没有设置 must come before 设置, or its second half
  // would be converted first and 没 would stay simplified.
  static const char16_t* kWords[][2] = {{u"买入", u"買入"}, {u"卖出", u"賣出"}, {u"止损", u"止損"}, {u"开仓", u"開倉"},
                                        {u"平仓", u"平倉"}, {u"挂单", u"掛單"}, {u"没有设置", u"沒有設置"},
                                        {u"系统", u"系統"}, {u"拒绝", u"拒絕"}, {u"手动", u"手動"}, {u"价格", u"價格"},
                                        {u"数", u"數"},     {u"点", u"點"},     {u"失败", u"失敗"}, {u"闪电", u"閃電"},
                                        // The lines' other simplified words, so the traditional line has none.
                                        {u"市价", u"市價"}, {u"撤单", u"撤單"}, {u"设置", u"設置"}, {u"下单", u"下單"}};
  for (const auto& w : kWords) ReplaceAll(work, w[0], w[1]);
  m.textTrad = work;
  static const char16_t* kTitles[][2] = {{u"系统", u"系統"}, {u"市价", u"市價"}, {u"开仓", u"開倉"}, {u"平仓", u"平倉"},
                                         {u"挂单", u"掛單"}, {u"止损", u"止損"}, {u"设置", u"設置"}, {u"手动", u"手動"},
                                         {u"闪电", u"閃電"}, {u"撤单", u"撤單"}, {u"失败", u"失敗"}};
  m.titleTrad = m.title;
  for (const auto& w : kTitles) ReplaceAll(m.titleTrad, w[0], w[1]);
}

void TradeMessageLog::AddEnglishTexts(TradeMessage& m, const std::string& symbol) const {
  // The lines' phrases, longest first so a phrase is replaced before the words inside it.
  static const std::vector<std::pair<CString, CString>> kPhrases = [] {
    std::vector<std::pair<CString, CString>> phrases = {
        {u"市价开仓", u"Market open"},        {u"挂单开仓", u"Pending order open"},  {u"市价平仓", u"Market close"},
        {u"止损平仓", u"Stop loss close"},    {u"止盈平仓", u"Take profit close"},   {u"系统平仓", u"System close"},
        {u"部分平仓", u"Partial close"},      {u"设置止损止盈", u"Set stops"},       {u"修改挂单", u"Modify order"},
        {u"新增挂单", u"New pending order"},  {u"挂单", u"Pending order"},           {u"撤单", u"Cancel order"},
        {u"手动取消", u"Cancelled by hand"},  {u"系统取消", u"Cancelled by system"}, {u"系统拒绝", u"Rejected by system"},
        {u"取消止损止盈", u"stop loss and take profit removed"},                     {u"取消止损", u"stop loss removed"},
        {u"取消止盈", u"take profit removed"}, {u"开仓失败！", u"Open failed! "},     {u"闪电下单失败！", u"One-click order failed! "},
        {u"挂单失败！", u"Pending order failed! "}, {u"修改挂单失败！", u"Modify order failed! "},
        {u"平仓失败！", u"Close failed! "},   {u"闪电平仓失败！", u"One-click close failed! "},
        {u"设置止损止盈失败！", u"Set stops failed! "}, {u"撤单失败！", u"Cancel order failed! "},
        {u"部分平仓失败！", u"Partial close failed! "}, {u"买入", u"Buy"},          {u"卖出", u"Sell"},
        {u"挂单价格：", u"Price: "},          {u"手数：", u"Lots: "},                 {u"止损： ", u"S/L: "},
        {u"止盈： ", u"T/P: "},               {u"止损：", u"S/L: "},                  {u"止盈：", u"T/P: "},
        {u"没有设置", u"none"},               {u"手", u" lots"},                      {u"点", u" points"},
    };
    // Sorting frees the table from any order by hand: 修改挂单失败！ goes before 修改挂单, and that before
    // 挂单; 手数： goes before 手, which then only meets the unit, as in 0.10手 to 0.10 lots. A new
    // phrase can be added anywhere.
    std::stable_sort(phrases.begin(), phrases.end(),
                     [](const auto& a, const auto& b) { return a.first.GetLength() > b.first.GetLength(); });
    return phrases;
  }();
  CString text = m.text;
  if (!symbol.empty()) {
    CString simplified, english;
    TradeMessageLogStore().GetProductNames(&simplified, nullptr, &english, symbol);
    // Done before the phrases, so that a phrase inside the product's name cannot break the name up
    // first.
    ReplaceAll(text, simplified, english);
  }
  if (m.textEng.IsEmpty()) {
    for (const auto& [zh, en] : kPhrases) ReplaceAll(text, zh, en);
    m.textEng = text;
  }
  if (m.titleEng.IsEmpty()) {
    m.titleEng = m.title;
    for (const auto& [zh, en] : kPhrases) ReplaceAll(m.titleEng, zh, en);
  }
}

void TradeMessageLog::Append(const TradeMessage& message) {
  CScopedLock lock(&lock_);
  lines_.push_back(message);
}

// Works on copies of the last line and of the handles, so a window registered during the sending
// gets the next message, not this one.
void TradeMessageLog::Broadcast() {
  TradeMessage newest;
  std::vector<HWND> windows;
  {
    CScopedLock lock(&lock_);
    if (lines_.empty()) return;
    newest = lines_.back();
    windows = wnds_;
  }
  // Sent without the lock: a receiver may add to the log while it handles the message.
  for (HWND wnd : windows) {
    // SendMessageW returns only after the window has handled the message, which keeps the address
    // of the local copy valid; a receiver must copy what it wants to keep. If the first of two
    // windows adds a line while handling this one, the second window gets the new line before this
    // one. Handles of destroyed windows stay in the list and are passed over here.
    if (::IsWindow(wnd)) ::SendMessageW(wnd, trademsg::kTradeLog, WPARAM(&newest), 0);
  }
}

// The order is needed: the traditional step settles the product name the English step looks for,
// and Broadcast sends whatever line is last in the list, so Append comes first.
void TradeMessageLog::Publish(TradeMessage message) {
  AddTraditionalTexts(message, message.symbol);
  AddEnglishTexts(message, message.symbol);
  Append(message);
  Broadcast();
}

// Copies the whole list under the lock, so later additions or ClearLists do not touch what the
// caller holds.
std::list<TradeMessage> TradeMessageLog::Messages() const {
  CScopedLock lock(&lock_);
  return lines_;
}

void TradeMessageLog::ClearLists() {
  CScopedLock lock(&lock_);
  lines_.clear();
  pending_.clear();
}

std::size_t TradeMessageLog::LineCount() const {
  CScopedLock lock(&lock_);
  return lines_.size();
}

std::size_t TradeMessageLog::PendingCount() const {
  CScopedLock lock(&lock_);
  return pending_.size();
}
