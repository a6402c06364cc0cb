// Position upkeep of the trading controller: the server's position answers become display
// records in the trading store, with the account's total margin and position total and the
// per-product totals kept equal to the records' figures; the waiting order dialogs, the order
// panel and the chart's order lines hear of every change; the panel's grids are filled once per
// login.
#include <memory>

#include "marketdata/DeepReportData.h"
#include "marketdata/ProfitHelpers.h"
#include "platform/netmoor/CommTools.h"
#include "platform/win/CodePage.h"
#include "trading/PellantDlg.h"
#include "trading/PositionUpkeep.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeOrders.h"

namespace {

CTradeData& PellantDlgPositionsStore() { return *CTradeData::GetInstance(); }

// The record of a position as CopyStruct fills it, linked to the product of its mapped name.
VRM2_CHICANG_INDENT DisplayRecordOf(const _st_Data2_Pos& position) {
  VRM2_CHICANG_INDENT record;
  CCommTools::CopyStruct(&record, &position);
  CTradeData& store = PellantDlgPositionsStore();
  record.product = store.FindProduct(store.MapProductName(record.symbol));
  record.usdPairValue = DWORD(GetUsdPairValue(record.product));
  return record;
}

void PellantDlgPositionsTellKLineViews(const VRM2_CHICANG_INDENT& record, DWORD positionId, int action) {
  if (record.product) GetTradeShellServices().NotifyKLineViewsOfCode(int(record.product->codeId), positionId, 3, action);
}

bool IsZeroPrice(int digits, double price) { return PriceEquals(digits, price, 0.0); }

// The symbol the positions summary keys the record's product by (the one its quotes carry).
std::string SummarySymbolOf(const VRM2_CHICANG_INDENT& record) {
  if (record.product && record.product->symbol && !record.product->symbol->Name2.IsEmpty())
    return WideToGbk(record.product->symbol->Name2.Str());
  return record.symbol;
}

}  // namespace

void CPellantDlg::UpdatePositionFigures(VRM2_CHICANG_INDENT& record, DWORD positionId) {
  CTradeData& store = PellantDlgPositionsStore();
  if (const VRM2_CHICANG_INDENT* stored = store.FindPositionEntry(record.key)) {
    const VRM2_CHICANG_INDENT old = *stored;
    const double margin = CalcRowMargin(&record);
    RecaleChicangProfit(&record);
    store.AddAccountFigures(record.total - old.total, margin - old.margin);
    AddRowDeltaToProductTotals(record, &old);
  }
  store.UpdatePositionEntry(record);
  if (m_pDlgIndent) {
    const VRM2_CHICANG_INDENT* stored = store.FindPositionEntry(record.key);
    m_pDlgIndent->UpdateChiCangList(stored ? *stored : record, 0, 0, 0);
    // The product's summary row takes the new volume now, not at the product's next quote.
    RefreshPendingRows(SummarySymbolOf(record));
  }
  PellantDlgPositionsTellKLineViews(record, positionId, 2);
}

void CPellantDlg::AfterPositionChange() {
  if (HasWindow(m_pDlgOdd.get())) m_pDlgOdd->UpdateMarginForLots();
  if (HasWindow(m_pDlgPingCang.get())) m_pDlgPingCang->OnPositionsChanged();
  GetTradeShellServices().RefreshKLineOrderLines();
}

void CPellantDlg::OnPositionAdded(const _st_Data2_Pos& position, DWORD seq) {
  CTradeData& store = PellantDlgPositionsStore();
  auto record = std::make_unique<VRM2_CHICANG_INDENT>(DisplayRecordOf(position));
  const CString key = record->key;
  if (store.FindPositionEntry(key)) {
    // Added before (the answer came twice, or before the first fill): the stored record takes the
    // new figures and the account totals move by the change only.
    UpdatePositionFigures(*record, position.PositionId);
  } else {
    RecaleChicangProfit(record.get());
    VRM2_CHICANG_INDENT* entry = record.release();
    store.AddPositionEntry(entry);
    if (m_pDlgIndent) m_pDlgIndent->InsertChiCangList(*entry);
    PellantDlgPositionsTellKLineViews(*entry, position.PositionId, 1);
    const double margin = CalcRowMargin(entry);
    RecaleChicangProfit(entry);
    store.AddAccountFigures(entry->total, margin);
    AddRowToProductTotals(*entry);
    // The product's summary row shows the new position now, not at the product's next quote.
    RefreshPendingRows(SummarySymbolOf(*entry));
  }
  const VRM2_CHICANG_INDENT* entry = store.FindPositionEntry(key);
  const VRM2_DATA_ORDER* entryOrder = m_pDlgOdd ? m_pDlgOdd->StoredOrder() : nullptr;
  const VRM2_DATA_ORDER* oneClickOrder = m_pDlgFlashTrade ? m_pDlgFlashTrade->StoredOrder() : nullptr;
  if (IsTradeWindowVisible(m_pDlgOdd.get()) && entryOrder && entryOrder->posid == position.PositionId) {
    m_pDlgOdd->OnMarketOrderResult(entry, 0, seq);
  } else if (oneClickOrder && oneClickOrder->posid == position.PositionId) {
    m_pDlgFlashTrade->OnOrderResult(entry, 0, seq);
  }
  if (m_pDlgIndent) {
    m_pDlgIndent->RefreshAccountLine();
    if (HasWindow(m_pDlgIndent.get())) ::InvalidateRect(m_pDlgIndent->GetTradeHwnd(), nullptr, FALSE);
  }
  AfterPositionChange();
}

void CPellantDlg::OnPositionUpdated(const _st_Data2_Pos& position, DWORD seq) {
  CTradeData& store = PellantDlgPositionsStore();
  const CString key = FormatString(u"%u", position.PositionId);
  switch (position.UpdateAction) {
    case 2:
      store.RemovePosition(position.PositionId);
      OnPositionClosed(position, seq);
      if (IsTradeWindowVisible(m_pDlgStopLose.get())) m_pDlgStopLose->OnPositionClosed(position.PositionId);
      if (position.direction == 1) GetTradeShellServices().TrackUsageEvent(u"Trade", u"Sell", u"0", u"");
      if (position.direction == 2) GetTradeShellServices().TrackUsageEvent(u"Trade", u"Sell", u"1", u"");
      break;
    case 1:
    case 5: {
      // A partial close (5) changes the volume like any other change; the close dialog waits for it.
      const VRM2_CHICANG_INDENT* stored = store.FindPositionEntry(key);
      if (stored && position.UpdateAction == 1) {
        const int digits = store.GetDigits(stored->symbol);
        if (!PriceEquals(digits, stored->stopLoss, position.StopLoss) ||
            !PriceEquals(digits, stored->takeProfit, position.TakeProfit))
          TradeMessageLog::GetInstance()->AddStopsChangedLine(*stored, position, seq != 0);
      }
      store.ReplacePosition(position.PositionId, position);
      OnPositionChanged(position, seq);
      break;
    }
    case 6:
    case 8: {
      const VRM2_CHICANG_INDENT* stored = store.FindPositionEntry(key);
      if (stored) {
        const int digits = store.GetDigits(stored->symbol);
        const bool clearedNow = IsZeroPrice(digits, position.StopLoss) && IsZeroPrice(digits, position.TakeProfit);
        const bool hadOne = !IsZeroPrice(digits, stored->stopLoss) || !IsZeroPrice(digits, stored->takeProfit);
        if (clearedNow && hadOne) TradeMessageLog::GetInstance()->AddStopsCancelledLine(*stored, position);
      }
      OnPositionChanged(position, seq);
      break;
    }
    default:
      break;
  }
  const int* kind = seq ? store.FindRequest(seq) : nullptr;
  if (kind && *kind == requestkind::kStops) {
    if (IsTradeWindowVisible(m_pDlgStopLose.get())) m_pDlgStopLose->OnUpdateResult(&position, 0, seq);
    // The stops request is answered: it leaves the registry.
    store.RemoveRequest(seq);
  }
  AfterPositionChange();
}

void CPellantDlg::OnPositionChanged(const _st_Data2_Pos& position, DWORD seq) {
  VRM2_CHICANG_INDENT record = DisplayRecordOf(position);
  UpdatePositionFigures(record, position.PositionId);
  const VRM2_DATA_ORDER* closing = m_pDlgPingCang ? m_pDlgPingCang->StoredOrder() : nullptr;
  if (IsTradeWindowVisible(m_pDlgPingCang.get()) && closing && closing->posid == position.PositionId) {
    if (_st_Data2_Pos* kept = m_pDlgPingCang->StoredPosition()) *kept = position;
    if (position.UpdateAction == 2 || position.UpdateAction == 5) m_pDlgPingCang->OnCloseResult(&position, 0, seq);
  }
  AfterPositionChange();
}

void CPellantDlg::OnPositionClosed(const _st_Data2_Pos& position, DWORD seq) {
  CTradeData& store = PellantDlgPositionsStore();
  VRM2_CHICANG_INDENT record = DisplayRecordOf(position);
  const VRM2_CHICANG_INDENT* stored = store.FindPositionEntry(record.key);
  const bool known = stored != nullptr;
  const VRM2_CHICANG_INDENT old = known ? *stored : VRM2_CHICANG_INDENT();
  if (known) store.AddAccountFigures(-old.total, -old.margin);
  RecaleChicangProfit(&record);
  CDeepReportData::GetInstance()->NotifyRebuild();
  PellantDlgPositionsTellKLineViews(record, position.PositionId, 0);
  store.RemovePositionEntry(record.key);
  // Nothing open: exactly nothing owed, whatever the figures' history left.
  if (!store.HasPositionEntries()) store.SetAccountFigures(0, 0);
  // The product totals lose what this record added to them (nothing when it was never added).
  if (known) RemoveRowFromProductTotals(old);
  if (m_pDlgIndent) {
    m_pDlgIndent->RemoveChiCangList(record);
    // A closed product's summary row goes with its last position, not at the product's next quote.
    RefreshPendingRows(SummarySymbolOf(record));
  }
  const VRM2_DATA_ORDER* closing = m_pDlgPingCang ? m_pDlgPingCang->StoredOrder() : nullptr;
  if (IsTradeWindowVisible(m_pDlgPingCang.get()) && closing && closing->posid == position.PositionId)
    m_pDlgPingCang->OnCloseResult(&position, 0, seq);
  AfterPositionChange();
}

void CPellantDlg::FillPendingOrderRowsOnce() {
  if (m_bOrderRowsFilled) return;
  m_bOrderRowsFilled = TRUE;
  if (!m_pDlgIndent) return;
  for (const auto& [id, order] : PellantDlgPositionsStore().CopyOrders()) m_pDlgIndent->AddPendingOrderRow(order);
}

void CPellantDlg::FillDealRowsOnce() {
  if (m_bDealRowsFilled) return;
  m_bDealRowsFilled = TRUE;
  for (const VRM2_DATA_DEAL& deal : PellantDlgPositionsStore().CopyDealList()) OnDealAdded(deal, 0, FALSE);
}

void CPellantDlg::FillPositionRowsOnce() {
  if (!m_bPositionRowsFilled) {
    m_bPositionRowsFilled = TRUE;
    std::map<DWORD, _st_Data2_Pos> positions;
    PellantDlgPositionsStore().CopyPositions(&positions);
    // Each position's product row of the summary follows its addition.
    for (const auto& [id, position] : positions) OnPositionAdded(position);
  }
  if (HasWindow(m_pDlgIndent.get())) m_pDlgIndent->RefreshSummary();
}
