// The order and position panel while trading goes on: every product-name column rewritten after a
// change of the name mode, every time cell re-formatted after a change of the time zone, and the
// status area repainted.
#include <map>
#include <string>
#include <vector>

#include "core/LangPublic.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/CodePage.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeMessageLog.h"

namespace indentlive {

// The store's deals by id (the lists keep the id as text and read the record by it).
std::map<DWORD, VRM2_DATA_DEAL> DealsById() {
  std::map<DWORD, VRM2_DATA_DEAL> out;
  for (const VRM2_DATA_DEAL& deal : CTradeData::GetInstance()->CopyDealList()) out[deal.id] = deal;
  return out;
}

std::string IndentLiveNarrow(const CString& text) { return WideToGbk(text.Str()); }

}  // namespace indentlive

using namespace indentlive;

// ---------------------------------------------------------------- product names

void CDlgIndent::RefreshAllProductNames() {
  RefreshPositionNames();
  RefreshPendingOrderNames();
  RefreshDealNames();
  RefreshTodayProfitNames();
  RefreshSecondPositionNames();
  RefreshSummaryNames();
}

void CDlgIndent::RefreshPositionNames() {
  for (int row = 1; row < m_gridPositions.GetRowCount(); ++row)
    if (const VRM2_CHICANG_INDENT* p = PositionOfRow(row)) m_gridPositions.SetItemText(row, 0, ProductShortName(p->symbol));
  if (m_gridPositions.m_hWnd) m_gridPositions.Invalidate(FALSE);
}

void CDlgIndent::RefreshPendingOrderNames() {
  for (int row = 1; row < m_gridPending.GetRowCount(); ++row)
    if (const VRM2_DATA_ORDER* order = OrderOfRow(row))
      m_gridPending.SetItemText(row, 0, ProductShortName(IndentLiveNarrow(order->symbol)));
  if (m_gridPending.m_hWnd) m_gridPending.Invalidate(FALSE);
}

void CDlgIndent::RefreshDealNames() {
  const std::map<DWORD, VRM2_DATA_DEAL> deals = DealsById();
  for (int row = 1; row < m_gridDeals.GetRowCount() && !deals.empty(); ++row)
    if (const auto it = deals.find(RowId(m_gridDeals.GetItemText(row, 0))); it != deals.end())
      m_gridDeals.SetItemText(row, 2, ProductShortName(IndentLiveNarrow(it->second.Symbol)));
  if (m_gridDeals.m_hWnd) m_gridDeals.Invalidate(FALSE);
}

void CDlgIndent::RefreshTodayProfitNames() {
  const std::map<DWORD, VRM2_DATA_DEAL> deals = DealsById();
  for (int row = 1; row < m_gridProfit.GetRowCount() && !deals.empty(); ++row)
    if (const auto it = deals.find(RowId(m_gridProfit.GetItemText(row, 8))); it != deals.end())
      m_gridProfit.SetItemText(row, 0, ProductShortName(IndentLiveNarrow(it->second.Symbol)));
  if (m_gridProfit.m_hWnd) m_gridProfit.Invalidate(FALSE);
}

// The product rows of a summary with a totals row last (2801, 2804): the short name and the side;
// the totals row's label in the current language.
void CDlgIndent::RefreshSummaryRowNames(int summary) {
  CtrlDll::CGridCtrl2& grid = m_gridSummary[summary];
  const int last = grid.GetRowCount() - 1;
  for (int row = 1; row < last; ++row) {
    const SummaryRecord* record = SummaryOfRow(summary, row);
    if (!record) continue;
    grid.SetItemText(row, 0, ProductShortName(record->key));
    grid.SetItemText(row, 1, DirectionText(record->direction == 1 ? 1 : 2));
  }
  if (last >= 1) grid.SetItemText(last, 0, LoadTextRes(31396));
  if (grid.m_hWnd) grid.Invalidate(FALSE);
}

void CDlgIndent::RefreshSecondPositionNames() { RefreshSummaryRowNames(0); }

void CDlgIndent::RefreshSummaryNames() { RefreshSummaryRowNames(3); }

// ---------------------------------------------------------------- times

void CDlgIndent::RebuildTimeRows() {
  for (int row = 1; row < m_gridPositions.GetRowCount(); ++row)
    if (const VRM2_CHICANG_INDENT* p = PositionOfRow(row)) m_gridPositions.SetItemText(row, 10, FormatZoneTime(p->openTime));
  for (int row = 1; row < m_gridPending.GetRowCount(); ++row)
    if (const VRM2_DATA_ORDER* order = OrderOfRow(row)) m_gridPending.SetItemText(row, 8, FormatZoneTime(order->time));
  const std::map<DWORD, VRM2_DATA_DEAL> deals = DealsById();
  for (int row = 1; row < m_gridDeals.GetRowCount(); ++row)
    if (const auto it = deals.find(RowId(m_gridDeals.GetItemText(row, 0))); it != deals.end())
      m_gridDeals.SetItemText(row, 9, FormatZoneTime(it->second.time));
  for (int row = 1; row < m_gridProfit.GetRowCount(); ++row)
    if (const auto it = deals.find(RowId(m_gridProfit.GetItemText(row, 8))); it != deals.end()) {
      m_gridProfit.SetItemText(row, 10, FormatZoneTime(it->second.openTime));
      m_gridProfit.SetItemText(row, 11, FormatZoneTime(it->second.time));
    }
  // The messages again from the log, in its order, so the last ends on top.
  if (m_gridMessages.GetRowCount() > 1) {
    m_gridMessages.DeleteNonFixedRows();
    for (const TradeMessage& item : TradeMessageLog::GetInstance()->Messages()) AddTradeMessageRow(item);
  }
  LayoutControls();
  UpdateTabCaptions();
  for (CtrlDll::CGridCtrl2* grid : {&m_gridPositions, &m_gridDeals, &m_gridPending, &m_gridProfit}) grid->Refresh();
  if (m_hWnd) Invalidate(FALSE);
}

// ---------------------------------------------------------------- status area

void CDlgIndent::RepaintStatusArea() {
  if (!m_hWnd) return;
  InvalidateRect(&m_rcAccountBand, FALSE);
  InvalidateRect(&m_rcStripText, FALSE);
  InvalidateRect(&m_rcStripRight, FALSE);
}
