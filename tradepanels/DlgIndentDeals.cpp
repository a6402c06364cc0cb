// The order and position panel's lists of the trading day: today's deals (grid 1371, page 2) and
// today's profit (grid 1373, page 3), their header clicks, and their summaries by product: deals
// (2803) and profit with a totals row (2804).
#include <cmath>
#include <map>
#include <string>

#include "controls/ColorManager.h"
#include "controls/SkinGridHelpers.h"
#include "controls/SkinResources.h"
#include "controls/grid/GridNotify.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradePanelHelpers.h"

using namespace indent;

namespace indentdeals {


// Row height 30, the list colours and the shared grid font.
void ListRowLook(CtrlDll::CGridCtrl2& grid, int row, int height) {
  // The height comes from the caller: the two day lists pass 30, the summary rows 26. Callers set
  // their own cell colours after this call, because it gives the row its common ones.
  grid.SetRowHeight(row, height);
  grid.SetItemSelectedBkColour(row, -1, Palette(100));
  grid.SetItemBkColour(row, -1, Palette(97));
  grid.SetItemFont(row, -1, &SkinTextLogFont);
  grid.SetItemFgColour(row, -1, Palette(98));
}

}  // namespace indentdeals

using namespace indentdeals;

// ---------------------------------------------------------------- lists

void CDlgIndent::AddDeal(const VRM2_DATA_DEAL& deal) {
  // Each call puts its deal at row 1, right under the header, so the last one added is on top.
  // RefreshSummary counts on this order when it walks the list from the bottom up.
  CtrlDll::CGridCtrl2& grid = m_gridDeals;
  const int row = grid.InsertRow(u"", 1);
  // Row 0 is the header, so a result below 1 means that no row was made. Leaving here keeps the
  // summary and the tab count in step with the list.
  if (row < 1) return;
  ListRowLook(grid, row, 30);
  const std::string symbol = Narrow(deal.Symbol);
  // The id in column 0 is also the row's key: RefreshSummary reads it back to find the deal in the
  // store.
  grid.SetItemText(row, 0, FormatString(u"%d", int(deal.id)));
  // An order id of 0 leaves the cell empty instead of showing "0".
  grid.SetItemText(row, 1, deal.orderId ? FormatString(u"%d", int(deal.orderId)) : CString());
  grid.SetItemText(row, 2, ProductShortName(symbol));
  grid.SetItemText(row, 3, DealReasonText(deal.Reason));
  grid.SetItemText(row, 4, DealOpenCloseText(deal.Reason));
  // UpdateDealSummary works out the side with the same call, so a deal's row and its summary row
  // agree on it.
  grid.SetItemText(row, 5, DirectionText(DealShownDirection(deal.direction, deal.Reason)));
  grid.SetItemFgColour(row, 5, Palette(98));
  grid.SetItemText(row, 6, FormatString(u"%.2f", deal.volume));
  grid.SetItemText(row, 7, Money(deal.Commission));
  grid.SetItemText(row, 8, CRivenalWnd::FormatPrice(deal.price, Store().GetDigits(symbol)));
  grid.SetItemText(row, 9, FormatZoneTime(deal.time));
  grid.SetItemText(row, 10, deal.Reason == 64 ? LoadTextRes(15087) : CString());
  grid.AutoSizeColumns(0, 20);
  UpdateDealSummary(deal);
  // The captions count grid rows, so they are rebuilt only once the new row is in.
  UpdateTabCaptions();
  grid.AutoSizeColumns(0, 20);
  ApplyGridRowColors(&grid, FALSE);
  if (grid.m_hWnd) grid.Invalidate(FALSE);
}

// Puts a closed deal at row 1 of the profit list, adds it to the profit summary, renews the tab
// captions, and then colours the profit cell of the whole list again, not just of the new row.
void CDlgIndent::AddProfitDeal(const VRM2_DATA_DEAL& deal) {
  CtrlDll::CGridCtrl2& grid = m_gridProfit;
  const int row = grid.InsertRow(u"", 1);
  if (row < 1) return;
  ListRowLook(grid, row, 30);
  const std::string symbol = Narrow(deal.Symbol);
  const int digits = Store().GetDigits(symbol);
  grid.SetItemText(row, 0, ProductShortName(symbol));
  // The deal's own direction is used here, without DealShownDirection. UpdateProfitSummary keys
  // its rows by the same value.
  grid.SetItemText(row, 1, DirectionText(deal.direction));
  grid.SetItemFgColour(row, 1, Palette(98));
  grid.SetItemText(row, 2, FormatString(u"%.2f", deal.volume));
  grid.SetItemText(row, 3, CRivenalWnd::FormatPrice(deal.openPrice, digits));
  grid.SetItemText(row, 4, CRivenalWnd::FormatPrice(deal.price, digits));
  // Swap and profit are rounded for the cell text only. The summary gets the deal itself, so three
  // profits of 0.004 add up to 0.012 there, where three rounded cells would give 0.00.
  grid.SetItemText(row, 5, CRivenalWnd::FormatPrice(RoundToDigits(deal.Swap, 2), 2));
  grid.SetItemText(row, 6, Money(deal.Commission));
  grid.SetItemText(row, 7, CRivenalWnd::FormatPrice(RoundToDigits(deal.Profit, 2), 2));
  // Column 8 holds the key of the row. Both the colour loop below and RefreshSummary read the id
  // back from here, so moving the column means changing those two as well.
  grid.SetItemText(row, 8, FormatString(u"%d", int(deal.id)));
  grid.SetItemText(row, 9, deal.posid ? FormatString(u"%d", int(deal.posid)) : CString());
  grid.SetItemText(row, 10, FormatZoneTime(deal.openTime));
  grid.SetItemText(row, 11, FormatZoneTime(deal.time));
  UpdateProfitSummary(deal);
  UpdateTabCaptions();
  // This comes before the loop, so that the profit colours set in column 7 are the last ones
  // applied.
  ApplyGridRowColors(&grid, FALSE);
  // Every row's profit colour under the colour mode now set: from the store's deal, whose profit
  // is not rounded (a text of "0.00" may hide a loss); from the text when the store lacks it.
  std::map<DWORD, double> profits;
  for (const VRM2_DATA_DEAL& d : Store().CopyDealList()) profits[d.id] = d.Profit;
  for (int r = 1; r < grid.GetRowCount(); ++r) {
    const auto it = profits.find(RowId(grid.GetItemText(r, 8)));
    grid.SetItemFgColour(r, 7, GetProfitColor(it != profits.end() ? it->second : _wtof(grid.GetItemText(r, 7))));
  }
  grid.AutoSizeColumns(0, 20);
  if (grid.m_hWnd) grid.Invalidate(FALSE);
}

// Empties both day lists and the profit summary. The summary's records go together with its rows,
// and the captions come last, so that they count the emptied grids.
void CDlgIndent::ClearSettlementGrids() {
  for (CtrlDll::CGridCtrl2* grid : {&m_gridDeals, &m_gridProfit, &m_gridSummary[3]}) EmptyGrid(*grid);
  m_summaryRecords[3].clear();
  UpdateTabCaptions();
}

// Serves both day lists: a grid id other than kDealsGrid is taken as the profit list. Codes other
// than a click are ignored.
void CDlgIndent::OnDealsNotify(UINT gridId, int code, int row, int column) {
  if (code != GVN_CLICK) return;
  CtrlDll::CGridCtrl2& grid = gridId == kDealsGrid ? m_gridDeals : m_gridProfit;
  // These must match the columns in which AddDeal (2) and AddProfitDeal (0) write the product
  // name.
  const int nameColumn = gridId == kDealsGrid ? 2 : 0;
  // Row 0 is the header, so only a click on the product name's heading changes the name mode. The
  // mode lives in the shared configuration, which is why the trade views are refreshed as a whole
  // and not just this grid.
  if (row == 0 && column == nameColumn) {
    CConfig::GetInstance()->CycleMode();
    if (g_pPellantDlg && g_pPellantDlg->m_hWnd) UpdateTradeViews();
  }
  if (gridId == kDealsGrid && grid.m_hWnd) grid.Invalidate(TRUE);
}

void CDlgIndent::ShowCloseAllWarning() {
  GetTradeShellServices().ShowMessageBoxEx(LoadTextRes(62009), LoadTextRes(31018), 0x31);
}

// ---------------------------------------------------------------- summaries

namespace indentdeals {

// The totals rows' key. Rows are keyed by trade symbol and direction, never by the shown name,
// so a change of language or of the name mode keeps one row per product and side.
constexpr char kAllKey[] = "all";

}  // namespace indentdeals

// Finds the record behind a summary row through the key in the item data of column 0. The result
// is null for the header, a row out of range, or a row with no record. It points into
// m_summaryRecords, so it must not be used after DeleteSummaryRow or ClearSummary has removed that
// record.
CDlgIndent::SummaryRecord* CDlgIndent::SummaryOfRow(int grid, int row) {
  CtrlDll::CGridCtrl2& g = m_gridSummary[grid];
  if (row < 1 || row >= g.GetRowCount()) return nullptr;
  auto it = m_summaryRecords[grid].find(g.GetItemData(row, 0));
  return it == m_summaryRecords[grid].end() ? nullptr : &it->second;
}

// Links a row to a copy of the record under a fresh key. The counter is shared by the four
// summaries and does not depend on the row number, so inserting or deleting other rows leaves the
// link intact. Later changes must go through SummaryOfRow, since the caller's record is only the
// source of the copy.
void CDlgIndent::AttachSummary(int grid, int row, const SummaryRecord& record) {
  const LONG key = ++m_nextSummaryRecord;
  m_summaryRecords[grid][key] = record;
  m_gridSummary[grid].SetItemData(row, 0, key);
}

void CDlgIndent::DeleteSummaryRow(int grid, int row) {
  // The key is stored in the row itself, so the record has to be erased before the row is deleted.
  m_summaryRecords[grid].erase(m_gridSummary[grid].GetItemData(row, 0));
  m_gridSummary[grid].DeleteRow(row);
}

// Rows and records are emptied together; a record left behind would have no row to reach it by.
void CDlgIndent::ClearSummary(int grid) {
  EmptyGrid(m_gridSummary[grid]);
  m_summaryRecords[grid].clear();
}

// -- 2801: positions by product and side, with a totals row

void CDlgIndent::RefreshPendingOrderRows(int flag, const std::string& symbol) {
  // Brings the position summary up to date for one trade symbol, then its totals row. A flag of 1
  // moves the symbol's rows to the top, while 0 rewrites them where they stand. When the product
  // is unknown, only the totals part runs.
  CTradeData& store = Store();
  CtrlDll::CGridCtrl2& grid = m_gridSummary[0];
  const ProductEntry* product = store.FindProduct(store.MapProductName(symbol));
  if (product) {
    grid.SetRedraw(FALSE);
    const ProductTotals* totals = store.FindProductInfo(symbol);
    if (!product->positions.empty() && totals) {
      // Each side holds volume, amount and profit in that order, and the average price is amount
      // over volume: 0.50 with an amount of 1000 gives 2000. A volume of practically zero gives 0
      // instead of a division by zero.
      auto average = [](double volume, double amount) { return std::fabs(volume) < 0.000001 ? 0.0 : amount / volume; };
      // This is a copy, so both sides are written from one set of figures.
      const ProductTotals t = *totals;
      // Rows that are new or moved go in at row 1, so the sell row, written second, ends up above
      // the buy row.
      WriteProductSummaryRow(1, symbol, t.buy[0], average(t.buy[0], t.buy[1]), t.buy[2], flag);
      WriteProductSummaryRow(0, symbol, t.sell[0], average(t.sell[0], t.sell[1]), t.sell[2], flag);
    } else {
      // The walk goes from the bottom up, because deleting a row shifts the ones below it. It
      // takes out both sides of the symbol.
      for (int row = grid.GetRowCount() - 1; row >= 1; --row)
        if (const SummaryRecord* r = SummaryOfRow(0, row); r && r->key == symbol) DeleteSummaryRow(0, row);
    }
    grid.SetRedraw(TRUE);
    if (grid.m_hWnd) grid.Invalidate(FALSE);
  }
  // The totals row, last.
  if (!store.HasPositionEntries()) {
    // Without any position left, the totals row has to go too, so the whole summary is cleared.
    if (!m_summaryRecords[0].empty() || grid.GetRowCount() > 1) {
      ClearSummary(0);
      if (grid.m_hWnd) grid.Invalidate(FALSE);
    }
    return;
  }
  if (grid.GetRowCount() <= 1) return;
  // Product rows are inserted at row 1, so the totals row stays at the bottom once it exists.
  // Checking the last row is enough to know whether it has to be added.
  int last = grid.GetRowCount() - 1;
  const SummaryRecord* lastRecord = SummaryOfRow(0, last);
  if (!lastRecord || lastRecord->key != kAllKey) {
    last = grid.InsertRow(u"", -1);
    if (last < 1) return;
    grid.SetItemText(last, 0, LoadTextRes(31396));
    grid.SetRowHeight(last, 30);
    SummaryRecord all;
    all.key = kAllKey;
    AttachSummary(0, last, all);
  }
  // The totals come from the store and not from the rows, so they are right after each call, even
  // while RefreshSummary is still adding products one by one.
  grid.SetItemText(last, 2, FormatString(u"%.2f", store.SumProductVolumes()));
  const double profit = store.GetPositionTotal();
  grid.SetItemText(last, 4, Money(profit));
  grid.SetItemFgColour(last, 4, GetProfitColor(profit));
}

// Writes one side of a product. An existing row with volume 0 is deleted, a missing row with no
// volume is not created, and otherwise the row is updated in place, or inserted anew at the top
// when it is missing or moveToTop is 1.
void CDlgIndent::WriteProductSummaryRow(int side, const std::string& symbol, double volume, double average,
                                        double profit, int moveToTop) {
  CtrlDll::CGridCtrl2& grid = m_gridSummary[0];
  const BYTE sideByte = side == 1 ? 1 : 2;
  int row = 0;
  for (int r = grid.GetRowCount() - 1; r >= 1 && row == 0; --r)
    if (const SummaryRecord* rec = SummaryOfRow(0, r); rec && rec->key == symbol && rec->direction == sideByte) row = r;
  // This catches a product that is still held on one side only. With buys down to 0 and 0.20 of
  // sells left, the buy row goes and the sell row stays.
  if (row > 0 && volume == 0) {
    DeleteSummaryRow(0, row);
    return;
  }
  if (row == 0 && volume <= 0) return;
  SummaryRecord record;
  record.key = symbol;
  record.direction = sideByte;
  if (row == 0 || moveToTop == 1) {
    // Moving is done by deleting and inserting, so the old record goes with its row and a new one
    // is attached below.
    if (row > 0) DeleteSummaryRow(0, row);
    else ApplyGridRowColors(&grid, TRUE);
    row = grid.InsertRow(u"", 1);
    if (row < 1) return;
    ListRowLook(grid, row, 26);
    // Without the record the search above would not recognise this row, and the next update would
    // add a second one for the same side.
    AttachSummary(0, row, record);
  }
  CTradeData& store = Store();
  grid.SetItemText(row, 0, store.GetProductShowName(symbol));
  grid.SetItemText(row, 1, DirectionText(side == 1 ? 1 : 2));
  grid.SetItemFgColour(row, 1, Palette(98));
  grid.SetItemText(row, 2, FormatString(u"%.2f", volume));
  grid.SetItemText(row, 3, CRivenalWnd::FormatPrice(average, store.GetDigits(symbol)));
  grid.SetItemText(row, 4, Money(profit));
  grid.SetItemFgColour(row, 4, GetProfitColor(profit));
}

// -- 2802: pending orders by product and direction

CString CDlgIndent::PendingSummarySide(BYTE direction) {
  // Only 2 reads as sell; other values read as buy.
  return direction == 2 ? LanguageText(u"卖出", u"賣出", u"Sell") : LanguageText(u"买入", u"買入", u"Buy");
}

// The pending and deal summaries (2802, 2803, no totals row) in the language now set.
void CDlgIndent::RelabelPendingAndDealSummaries() {
  // Only the name and side cells are rewritten, from the symbol and direction kept in the records;
  // the figures stay. Each summary uses the same name function as the method that creates its
  // rows.
  for (int row = 1; row < m_gridSummary[1].GetRowCount(); ++row)
    if (const SummaryRecord* rec = SummaryOfRow(1, row)) {
      m_gridSummary[1].SetItemText(row, 0, ProductShortName(rec->key));
      m_gridSummary[1].SetItemText(row, 1, PendingSummarySide(rec->direction));
    }
  for (int row = 1; row < m_gridSummary[2].GetRowCount(); ++row)
    if (const SummaryRecord* rec = SummaryOfRow(2, row)) {
      m_gridSummary[2].SetItemText(row, 0, Store().GetProductShowName(rec->key));
      m_gridSummary[2].SetItemText(row, 1, DirectionText(rec->direction));
    }
}

// Mode 1 adds the order to its row and mode 0 takes it off. Another mode leaves the record as it
// is and only writes its figures again.
void CDlgIndent::UpdatePendingSummary(int mode, const VRM2_DATA_ORDER& order) {
  CtrlDll::CGridCtrl2& grid = m_gridSummary[1];
  const std::string symbol = Narrow(order.symbol);
  grid.SetRedraw(FALSE);
  int row = 0;
  for (int r = 1; r < grid.GetRowCount() && row == 0; ++r)
    if (const SummaryRecord* rec = SummaryOfRow(1, r); rec && rec->symbol == order.symbol && rec->direction == order.direction)
      row = r;
  if (row == 0) {
    // Only an added order opens a row: removing or changing one that is not listed changes nothing.
    if (mode != 1) {
      // Drawing was switched off above, so this early way out has to switch it on again.
      grid.SetRedraw(TRUE);
      return;
    }
    row = grid.InsertRow(u"", -1);
    if (row > 0) {
      ListRowLook(grid, row, 26);
      grid.SetItemText(row, 0, ProductShortName(symbol));
      grid.SetItemText(row, 1, PendingSummarySide(order.direction));
      grid.SetItemText(row, 2, FormatString(u"%.2f", order.volume));
      grid.SetItemText(row, 3, u"1");
      SummaryRecord record;
      record.key = symbol;
      record.symbol = order.symbol;
      record.direction = order.direction;
      record.volume = order.volume;
      record.count = 1;
      AttachSummary(1, row, record);
    }
  } else {
    // The loop above has just found this row through its record, so the pointer cannot be null.
    // The reference changes the stored record itself.
    SummaryRecord& record = *SummaryOfRow(1, row);
    const int countBefore = record.count;
    if (mode == 0) {
      --record.count;
      record.volume -= order.volume;
    } else if (mode == 1) {
      ++record.count;
      record.volume += order.volume;
    }
    grid.SetItemText(row, 2, FormatString(u"%.2f", record.volume));
    grid.SetItemText(row, 3, FormatString(u"%d", record.count));
    // The number of orders decides, not the volume, since subtracting doubles can leave a tiny
    // rest. Orders of 0.10 and 0.30 show 0.40 and 2; removing the first leaves 0.30 and 1, and
    // removing the second finds a count of 1 and deletes the row. The record reference is dead
    // after that.
    if (mode == 0 && countBefore == 1) DeleteSummaryRow(1, row);
  }
  grid.SetRedraw(TRUE);
  grid.AutoSizeColumns(0, 20);
  grid.Refresh();
}

// -- 2803: today's deals by product and effective direction

void CDlgIndent::UpdateDealSummary(const VRM2_DATA_DEAL& deal) {
  // Adds one deal to the row of its symbol and shown side, or appends such a row. There is no
  // check for a deal already counted, so each may be passed only once between two clearings.
  CtrlDll::CGridCtrl2& grid = m_gridSummary[2];
  const std::string symbol = Narrow(deal.Symbol);
  const BYTE direction = BYTE(DealShownDirection(deal.direction, deal.Reason));
  grid.SetRedraw(FALSE);
  int row = 0;
  for (int r = 1; r < grid.GetRowCount() && row == 0; ++r)
    if (const SummaryRecord* rec = SummaryOfRow(2, r); rec && rec->key == symbol && rec->direction == direction) row = r;
  if (row > 0) {
    SummaryRecord& record = *SummaryOfRow(2, row);
    record.volume += deal.volume;
    grid.SetItemText(row, 2, FormatString(u"%.2f", record.volume));
  } else if ((row = grid.InsertRow(u"", -1)) > 0) {
    ListRowLook(grid, row, 26);
    grid.SetItemText(row, 0, Store().GetProductShowName(symbol));
    grid.SetItemText(row, 1, DirectionText(direction));
    grid.SetItemText(row, 2, FormatString(u"%.2f", deal.volume));
    SummaryRecord record;
    record.key = symbol;
    record.direction = direction;
    record.symbol = deal.Symbol;
    record.volume = deal.volume;
    AttachSummary(2, row, record);
  }
  grid.AutoSizeColumns(0, 20);
  grid.SetRedraw(TRUE);
  grid.AutoSizeColumns(0, 20);
  grid.Refresh();
}

// -- 2804: today's profit by product and direction, with a totals row

void CDlgIndent::WriteProfitSummaryCells(int row, const SummaryRecord& record) {
  // Writes the figures only. The caller fills the name and side, which lets product rows and the
  // totals row share this method.
  CtrlDll::CGridCtrl2& grid = m_gridSummary[3];
  grid.SetItemText(row, 2, FormatString(u"%.2f", record.volume));
  grid.SetItemText(row, 3, Money(record.swap));
  grid.SetItemText(row, 4, Money(record.commission));
  grid.SetItemText(row, 5, Money(record.profit));
  grid.SetItemFgColour(row, 5, GetProfitColor(record.profit));
}

void CDlgIndent::UpdateProfitSummary(const VRM2_DATA_DEAL& deal) {
  CtrlDll::CGridCtrl2& grid = m_gridSummary[3];
  const std::string symbol = Narrow(deal.Symbol);
  grid.SetRedraw(FALSE);
  // The old totals row is removed first, so that a new product row appended at the end does not
  // land below it.
  for (int r = grid.GetRowCount() - 1; r >= 1; --r)
    if (const SummaryRecord* rec = SummaryOfRow(3, r); rec && rec->key == kAllKey) DeleteSummaryRow(3, r);
  int row = 0;
  for (int r = 1; r < grid.GetRowCount() && row == 0; ++r)
    if (const SummaryRecord* rec = SummaryOfRow(3, r); rec && rec->key == symbol && rec->direction == deal.direction) row = r;
  if (row > 0) {
    SummaryRecord& record = *SummaryOfRow(3, row);
    // The record adds up unrounded figures, and rounding happens only in the cell text. As with
    // the deal summary, passing a deal twice counts it twice.
    record.volume += deal.volume;
    record.swap += deal.Swap;
    record.profit += deal.Profit;
    record.commission += deal.Commission;
    WriteProfitSummaryCells(row, record);
  } else if ((row = grid.InsertRow(u"", -1)) > 0) {
    ListRowLook(grid, row, 26);
    grid.SetItemText(row, 0, Store().GetProductShowName(symbol));
    grid.SetItemText(row, 1, DirectionText(deal.direction));
    SummaryRecord record;
    record.key = symbol;
    record.direction = deal.direction;
    record.symbol = deal.Symbol;
    record.volume = deal.volume;
    record.swap = deal.Swap;
    record.profit = deal.Profit;
    record.commission = deal.Commission;
    AttachSummary(3, row, record);
    WriteProfitSummaryCells(row, record);
  }
  if (grid.GetRowCount() > 1) {
    // The total is summed afresh from the product records: profits of 12.50 and -4.00 give 8.50.
    // It is then appended, which makes it the last row again.
    SummaryRecord total;
    total.key = kAllKey;
    for (int r = 1; r < grid.GetRowCount(); ++r)
      if (const SummaryRecord* rec = SummaryOfRow(3, r); rec && rec->key != kAllKey) {
        total.volume += rec->volume;
        total.swap += rec->swap;
        total.profit += rec->profit;
        total.commission += rec->commission;
      }
    const int last = grid.InsertRow(u"", -1);
    if (last > 0) {
      ListRowLook(grid, last, 26);
      grid.SetItemText(last, 0, LoadTextRes(31396));
      // The record's key marks this row as the totals row, which is how the next call finds and
      // removes it.
      AttachSummary(3, last, total);
      WriteProfitSummaryCells(last, total);
    }
  }
  grid.SetRedraw(TRUE);
  grid.AutoSizeColumns(0, 20);
  grid.Refresh();
}

// -- all four from the store

void CDlgIndent::RefreshSummary() {
  // Rebuilds the four summaries from nothing, by passing the store's data through the same methods
  // that handle single updates.
  CTradeData& store = Store();
  ClearSummary(0);
  for (const ProductEntry* product : store.GetProducts())
    if (!product->positions.empty()) RefreshPendingOrderRows(0, product->name);

  ClearSummary(1);
  // Only orders that have a row in the pending list are counted, so the summary matches what that
  // list shows.
  for (const auto& [id, order] : store.CopyOrders())
    if (FindPendingRow(id) > 0) UpdatePendingSummary(1, order);

  // The deals in the order their lists took them (oldest at the bottom), with the store's
  // unrounded figures; a listed deal the store no longer holds is left out.
  std::map<DWORD, VRM2_DATA_DEAL> deals;
  for (const VRM2_DATA_DEAL& deal : store.CopyDealList()) deals[deal.id] = deal;
  auto rebuild = [&](int summary, CtrlDll::CGridCtrl2& list, int idColumn, void (CDlgIndent::*add)(const VRM2_DATA_DEAL&)) {
    ClearSummary(summary);
    for (int row = list.GetRowCount() - 1; row >= 1; --row)
      if (const auto it = deals.find(RowId(list.GetItemText(row, idColumn))); it != deals.end()) (this->*add)(it->second);
  };
  // The numbers 0 and 8 are the columns in which AddDeal and AddProfitDeal store the deal id.
  rebuild(2, m_gridDeals, 0, &CDlgIndent::UpdateDealSummary);
  rebuild(3, m_gridProfit, 8, &CDlgIndent::UpdateProfitSummary);
  for (CtrlDll::CGridCtrl2& grid : m_gridSummary)
    if (grid.m_hWnd) grid.Invalidate(FALSE);
}
