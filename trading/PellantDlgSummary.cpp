// The controller's glue between the session data and the trade windows: the first quotes once the
// dictionary is there (with the panel's fills and the account totals), positions linked to their
// products, the trade summary file for readers outside the program, the live-room schedule and
// the skin fan-out.
#include <cstdint>

#include "core/CommonHelpers.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "shell/TradeSymbolMapping.h"
#include "trading/LiveSchedule.h"
#include "trading/PellantDlg.h"
#include "trading/PositionUpkeep.h"
#include "trading/TradeData.h"
#include "trading/TradeMessages.h"
#include "trading/TradeStart.h"

namespace {

// Brings the trading store and its windows to a first consistent state once products are known,
// and runs two side jobs: a text summary of the last trade event and the live-room notices.
// FirstReqTick stores quotes first, then fills the grids, then rebuilds the account figures,
// because the fills themselves move those figures. The summary methods pass through SummaryOn, so
// without the switch file nothing is written. The schedule is a chain: a finished download loads
// the list and starts a timer, and each timer call shows the remembered entry and arms the next
// one.
CTradeData& PellantDlgSummaryStore() { return *CTradeData::GetInstance(); }

// Both values differ from zero, so a state that is neither of them means the switch has not been
// looked at yet; SummaryOn relies on that.
constexpr int kSummaryOn = 1000;
constexpr int kSummaryOff = -1000;

// The market-data code of a product by the given text; the product's own code (its source) when
// the text does not map, so the quote is found on every server kind.
int PellantDlgSummaryCodeOf(const std::string& text, const ProductEntry& product) {
  int code = 0;
  return TradeSymbolToCodeId(text, code) ? code : int(PackCode3(product.source));
}

void Repaint(const ITradeWindow* w) {
  if (HasWindow(w)) ::InvalidateRect(w->GetTradeHwnd(), nullptr, TRUE);
}

// The summary file lives beside the switch file, in the program folder.
std::string SummaryPath() { return ResolvePath(GetAppDirectory() + u"output.txt"); }

}  // namespace

// ---------------------------------------------------------------- first quotes

void CPellantDlg::FirstReqTick() {
  // Works in two passes over the products. The first fetches quotes only where a price is missing,
  // so that the grid fills in between find prices in the store; the second takes every product
  // with a quote and tells the open dialogs about it.
  CMarketData* market = CData::GetInstance()->GetMarketData();
  const std::vector<ProductEntry*> products = PellantDlgSummaryStore().GetProducts();
  MarketItem quote;
  // Prices are doubles, so unset is tested with a tolerance: 0.0005 counts as zero, 0.002 does
  // not. One missing side is enough to ask for the quote again.
  auto zero = [](double price) { return price > -0.001 && price < 0.001; };
  for (ProductEntry* product : products) {
    if (!market || !(zero(product->buyPrice) || zero(product->sellPrice))) continue;
    const int code = PellantDlgSummaryCodeOf(WideToGbk(product->displayName.Str()), *product);
    if (!market->GetOneMarket(code, &quote, &m_quoteSlot, false)) continue;
    WriteLog(1, u"FirstReqTick: 1buy=%.5f,sale=%.5f,cur=%.5f", double(quote.buyPrice), double(quote.sellPrice),
             double(quote.last));
    PellantDlgSummaryStore().SetProductQuote(product, quote.buyPrice, quote.sellPrice, quote.last);
    CScopedLock lock(PellantDlgSummaryStore().GetModelLock());
    product->codeId = DWORD(quote.codeId);
  }
  // Each grid waits for its own list to have arrived. The fills keep their own done flags, so a
  // later call of this method adds no row twice and picks up a list that was still missing this
  // time.
  if (m_bPositionsReceived) FillPositionRowsOnce();
  if (m_bOrdersReceived) FillPendingOrderRowsOnce();
  if (m_bDealsReceived) FillDealRowsOnce();

  for (ProductEntry* product : products) {
    // Comes before the quote lookup, so a product the market data does not know still gets its
    // profit and pending rows refreshed before the loop skips it.
    RecalcProductProfit(product, nullptr, false, true);
    if (m_pDlgIndent) m_pDlgIndent->RefreshPendingOrderRows(0, product->name);
    if (!market || !market->GetOneMarket(PellantDlgSummaryCodeOf(product->source, *product), &quote, &m_quoteSlot, false)) continue;
    WriteLog(1, u"FirstReqTick: 2buy=%.5f,sale=%.5f,cur=%.5f", double(quote.buyPrice), double(quote.sellPrice),
             double(quote.last));
    PellantDlgSummaryStore().SetProductQuote(product, quote.buyPrice, quote.sellPrice, quote.last);
    {
      // The inner block ends the model lock right after the code is written, so it is not held
      // while the dialogs below handle the quote.
      CScopedLock lock(PellantDlgSummaryStore().GetModelLock());
      product->codeId = DWORD(quote.codeId);
    }
    QuoteNotice notice;
    notice.symbol = product->symbol ? WideToGbk(product->symbol->Name2.Str()) : std::string();
    notice.last = quote.last;
    // The quote names its prices from the client's side: sellPrice is what a seller gets, hence
    // the bid, and buyPrice is what a buyer pays, hence the ask.
    notice.bid = quote.sellPrice;
    notice.ask = quote.buyPrice;
    notice.high = quote.high;
    notice.low = quote.low;
    notice.time = quote.time;
    if (m_pDlgOdd) m_pDlgOdd->OnQuote(notice, notice.symbol);
    if (m_pDlgPingCang) m_pDlgPingCang->OnQuote(notice, notice.symbol);
    if (m_pDlgIndent) {
      m_pDlgIndent->OnQuote(notice, int(product->codeId), product->name);
      m_pDlgIndent->RefreshAccountLine();
      Repaint(m_pDlgIndent.get());
    }
    if (m_pDlgAccount) m_pDlgAccount->RefreshAccount();
    if (m_pDlgStopLose) m_pDlgStopLose->OnQuote(notice, notice.symbol);
  }

  // The account totals anew from the records: margins by whole hundredths of a lot.
  double total = 0, margins = 0;
  // The loop runs over copies, so the new margin has to be written through the stored entry found
  // by key. A record without product or symbol still counts in the total, but keeps its old margin
  // and adds nothing to the margin sum.
  for (const auto& [key, record] : PellantDlgSummaryStore().CopyPositionEntries()) {
    total += record.total;
    VRM2_CHICANG_INDENT* entry = PellantDlgSummaryStore().FindPositionEntry(key);
    if (!entry || !record.product || !record.product->symbol) continue;
    const VRM2_DATA_SYMBOL& symbol = *record.product->symbol;
    const std::int64_t perLot =
        IsSymbolOnHoliday(symbol.Source) ? symbol.holidayMarginInitial : symbol.marginInitial;
    // Adding half before the cast rounds to the nearest hundredth, away from zero at a tie. A
    // volume of 0.29 gives 28.999... times 100; plain truncation would make it 28, with the half
    // it becomes 29. At 1000 per lot the margin is then 29 * 1000 / 100 = 290.
    const std::int64_t hundredths = std::int64_t(record.volume * 100 + (record.volume > 0 ? 0.5 : -0.5));
    entry->margin = double(hundredths * perLot) / 100.0;
    margins += entry->margin;
  }
  // Replaces the figures instead of adding to them, so it must stay after the fills, which have
  // already added each new position's share.
  PellantDlgSummaryStore().SetAccountFigures(RoundToDigits(total, 2), RoundToDigits(margins, 2));
  LinkPositionsToProducts();
}

void CPellantDlg::LinkPositionsToProducts() {
  CTradeData& store = PellantDlgSummaryStore();
  // Iterating a copy lets the store's entries be relinked inside the loop. A record whose name
  // maps to no product keeps the link it had.
  for (const auto& [key, record] : store.CopyPositionEntries()) {
    ProductEntry* product = store.FindProduct(store.MapProductName(record.symbol));
    if (!product) continue;
    store.LinkPositionEntry(key, product);
    if (m_pDlgIndent) m_pDlgIndent->RefreshPendingOrderRows(0, product->name);
  }
}

// ---------------------------------------------------------------- the summary file

bool CPellantDlg::IsSummaryEnabled() const {
  // Zero means not looked up yet, 1 on, -1 off. The disk is asked only while the value is zero, so
  // adding or removing the file afterwards does not change a settled answer.
  if (m_nSummarySwitch == 0) m_nSummarySwitch = FileExists(GetAppDirectory() + u"openoutput.txt") ? 1 : -1;
  return m_nSummarySwitch == 1;
}

bool CPellantDlg::SummaryOn() {
  if (m_nSummaryState != kSummaryOn && m_nSummaryState != kSummaryOff)
    m_nSummaryState = IsSummaryEnabled() ? kSummaryOn : kSummaryOff;
  return m_nSummaryState == kSummaryOn;
}

// The result is dropped on purpose: the call matters for settling m_nSummaryState.
void CPellantDlg::CheckSummarySwitch() { SummaryOn(); }

void CPellantDlg::ClearSummaryFile() {
  if (!SummaryOn()) return;
  WriteNativeFile(SummaryPath(), {}, false);
}

void CPellantDlg::AppendSummaryLine(const CString& text, int withTime) {
  if (!SummaryOn()) return;
  CString prefix;
  if (withTime) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    prefix = FormatString(u"[%04d-%02d-%02d %02d:%02d:%02d] 交易简述：", int(t.wYear), int(t.wMonth), int(t.wDay),
                          int(t.wHour), int(t.wMinute), int(t.wSecond));
  }
  // The text ends in a line break in any case, so an empty result can only mean that the
  // conversion yielded nothing; then nothing is appended.
  const std::string line = WideToGbk((prefix + text + u"\r\n").Str());
  if (line.empty()) return;
  WriteNativeFile(SummaryPath(), line, true);
}

// Driven by m_strStatusText: the first success phrase found in it picks the lines, and any other
// text writes nothing. Each branch clears the file first, so it holds one event only, and empties
// the status text afterwards, so the next call does not write the same event again.
void CPellantDlg::WriteTradeSummary() {
  if (!SummaryOn()) return;
  using G = IDlgIndent;
  // Reads row 1 of the grid, or gives an empty text without an order panel, so the lines keep
  // their layout with blank values.
  auto cell = [this](G::Grid grid, int column) {
    return m_pDlgIndent ? m_pDlgIndent->GetItemText(grid, 1, column) : CString();
  };
  const CString account = PellantDlgSummaryStore().LoginAccount();
  const CString deals = FormatString(
      u"仓位动态-当日成交,交易账号=\"%s\",单号=\"%s\",方向=\"%s\",手数=\"%s\",产品=\"%s\",价格=\"%s\",类别=\"%s\"", account,
      cell(G::kTodayDeals, 0), cell(G::kTodayDeals, 5), cell(G::kTodayDeals, 6), cell(G::kTodayDeals, 2),
      cell(G::kTodayDeals, 8), cell(G::kTodayDeals, 4));
  const CString live = FormatString(u"仓位动态-实时动态,交易账号=\"%s\",时间=\"%s\",状态=\"%s\",信息=\"%s\"", account,
                                    cell(G::kLiveEvents, 0), cell(G::kLiveEvents, 1), cell(G::kLiveEvents, 2));
  if (m_strStatusText.Find(u"市价开仓成功") >= 0) {
    ClearSummaryFile();
    AppendSummaryLine(m_strStatusText, 1);
    AppendSummaryLine(
        FormatString(u"仓位动态-持仓,交易账号=\"%s\",单号=\"%s\",方向=\"%s\",手数=\"%s\",产品=\"%s\",价格=\"%s\",止盈=\"%s\",止损=\"%s\"",
                     account, cell(G::kPositions, 11), cell(G::kPositions, 1), cell(G::kPositions, 2),
                     cell(G::kPositions, 0), cell(G::kPositions, 3), cell(G::kPositions, 6), cell(G::kPositions, 5)),
        1);
    AppendSummaryLine(deals, 1);
    AppendSummaryLine(live, 1);
    m_strStatusText.Empty();
  } else if (m_strStatusText.Find(u"平仓成功") >= 0) {
    ClearSummaryFile();
    AppendSummaryLine(m_strStatusText, 1);
    AppendSummaryLine(
        FormatString(
            u"仓位动态-当日盈亏,交易账号=\"%s\",持仓单号=\"%s\",方向=\"%s\",手数=\"%s\",产品=\"%s\",开仓价=\"%s\",平仓价=\"%s\",盈亏=\"%s\"",
            account, cell(G::kTodayProfit, 9), cell(G::kTodayProfit, 1), cell(G::kTodayProfit, 2),
            cell(G::kTodayProfit, 0), cell(G::kTodayProfit, 3), cell(G::kTodayProfit, 4), cell(G::kTodayProfit, 7)),
        1);
    AppendSummaryLine(deals, 1);
    AppendSummaryLine(live, 1);
    m_strStatusText.Empty();
  } else if (m_strStatusText.Find(u"撤单成功") >= 0) {
    // A cancelled order produces no deal, so only the live event line is written here.
    ClearSummaryFile();
    AppendSummaryLine(live, 1);
    m_strStatusText.Empty();
  }
}

// ---------------------------------------------------------------- the live-room schedule

bool CPellantDlg::LoadLiveList() {
  std::string bytes;
  if (!ReadWholeFile(GetAppDirectory() + u"livelist", bytes)) return false;
  return ParseLiveList(&m_liveSchedule, bytes);
}

// Schedule times are minutes and the timer takes milliseconds: a start at minute 615 seen at
// minute 600 gives 15 * 60000 = 900000. The item must not start before now, since a negative
// difference would turn into a huge unsigned delay.
void CPellantDlg::StartLiveTimer(const LiveScheduleItem& next, int now) {
  SetTimer(trademsg::kTimerLiveRoom, UINT((int(next.startMinute) - now) * 60000));
}

// Unlike LiveRoomCheck, this brings the window to the top and activates it, and shows no schedule
// item.
void CPellantDlg::ShowLiveRoomPopup() {
  IDlgLiveRoom* room = m_pDlgLiveRoom.get();
  if (!HasWindow(room)) return;
  HWND hwnd = room->GetTradeHwnd();
  const RECT rc = room->GetPopupRect();
  ::MoveWindow(hwnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
  room->SetStateFlag(0);
  room->UpdateButtonImages();
  Repaint(room);
  ::BringWindowToTop(hwnd);
  ::ShowWindow(hwnd, SW_SHOW);
}

void CPellantDlg::LiveRoomCheck() {
  IDlgLiveRoom* room = m_pDlgLiveRoom.get();
  if (!HasWindow(room)) return;
  room->SetStateFlag(0);
  room->UpdateButtonImages();
  Repaint(room);
  room->ShowScheduleItem(m_liveEntry, 1, 1);
  // The show starts now: the notice is announced where the pop-up sits, without taking the
  // focus from what the user is typing.
  const RECT rc = room->GetPopupRect();
  HWND hwnd = room->GetTradeHwnd();
  ::MoveWindow(hwnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
  ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

void CPellantDlg::OnLiveScheduleTimer() {
  // A window timer repeats at its old interval until killed, while the gap to the next show
  // differs each time.
  KillTimer(trademsg::kTimerLiveRoom);
  const int now = ScheduleMinuteNow();
  const LiveScheduleItem* next = FindNextLive(m_liveSchedule, now);
  if (next) StartLiveTimer(*next, now);
  // A notice already on screen is left as it is.
  if (HasWindow(m_pDlgLiveRoom.get()) && !IsTradeWindowVisible(m_pDlgLiveRoom.get())) LiveRoomCheck();
  // Must come after LiveRoomCheck, which shows m_liveEntry: until here that is the show this timer
  // was set for, and from here on the one the new timer waits for.
  if (next) m_liveEntry = *next;
}

void CPellantDlg::OnDownloadFinished(WPARAM, LPARAM lParam) {
  if (lParam != 201) return;
  // Emptied before loading, so a file that cannot be read leaves no outdated shows behind.
  m_liveSchedule.clear();
  if (!LoadLiveList()) return;
  const int now = ScheduleMinuteNow();
  const LiveScheduleItem* current = FindCurrentLive(m_liveSchedule, now);
  const LiveScheduleItem* next = FindNextLive(m_liveSchedule, now);
  // The general pop-up appears only when no show is running and none is to come; a running show
  // without a successor changes nothing here.
  if (!current && !next) ShowLiveRoomPopup();
  if (next) {
    m_liveEntry = *next;
    StartLiveTimer(*next, now);
  }
}

// ---------------------------------------------------------------- fan-outs

void CPellantDlg::ApplyTradeDialogSkins() {
  for (ITradeWindow* w : {static_cast<ITradeWindow*>(m_pDlgIndent.get()), static_cast<ITradeWindow*>(m_pDlgOdd.get()),
                          static_cast<ITradeWindow*>(m_pDlgAccount.get()), static_cast<ITradeWindow*>(m_pDlgStopLose.get()),
                          static_cast<ITradeWindow*>(m_pDlgPingCang.get()),
                          static_cast<ITradeWindow*>(m_pDlgFlashTrade.get())})
    if (HasWindow(w)) w->ApplySkin();
  if (HasWindow(g_pMiniMode.get())) g_pMiniMode->ApplySkin();
}

// The disconnect message is posted, so it waits in the queue until messages are next dispatched,
// while OnStartConnect is called directly.
void CPellantDlg::RequestAllIndentList() {
  ::PostMessageW(m_hWnd, trademsg::kDisconnect0, 0, 0);
  if (m_pReconnectButton) ::ShowWindow(m_pReconnectButton->GetHwnd(), SW_HIDE);
  OnStartConnect(0);
  Invalidate();
  WriteLog(1, u"Request all indent list.");
}
