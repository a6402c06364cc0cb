// The quote board's menus, commands, clicks, lot combo, columns and scrolling.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "controls/ShowMessageBox.h"
#include "controls/grid/GridCellCombo.h"
#include "core/Config.h"
#include "core/LangMenu.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/MarketData.h"
#include "core/StockPublic.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/WinApp.h"
#include "quoteboard/EditColumn.h"
#include "quoteboard/QuoteBoardOrders.h"
#include "quoteboard/QuoteBoardShell.h"
#include "quoteboard/QuoteBoardTrading.h"
#include "quoteboard/ReportView.h"
#include "shell/view/MainView.h"

namespace {

// Matched against the id of the current page. On this page the menus offer managing or removing
// instead of adding, and command 50007 works on no other page.
constexpr int kReportViewCommandsWatchListKey = WATCHLIST_PAGE_ID;
constexpr UINT kQuoteMenu = 181;
// The key whose column set is the common one that every board's grid is built from.
constexpr int kReportViewCommandsCommonSetKey = 0x080302;
// The number 20 is part of all three texts, while OnWatchListCommand tests against kMaxWatchCodes,
// so a change of the limit has to be made in both places.
CString WatchListFullText() {
  return LanguageText(u"自选股最多只能添加20个，数量超出", u"自選股最多只能添加20個，數量超出",
                      u"The watch list holds at most 20 products");
}

// Both ends belong to the range: with 50006 and 50012, the ids 50006 and 50012 themselves match.
bool IsCommand(UINT id, UINT first, UINT last) { return id >= first && id <= last; }

}  // namespace

// Fills a local set and returns it by value. A caller that changes the result has to hand it back
// through SetColumnSet, as SyncColumnToggles does, or the change is lost.
ColumnSet CReportView::GetColumnList() {
  ColumnSet columns;
  CStockPublic::GetInstance()->GetColumnSet(kReportViewCommandsCommonSetKey, columns);
  return columns;
}

// ---------------------------------------------------------------------------------------------
// Clicks

void CReportView::OnGridClick(const GridNotify* notify) {
  CGridCtrl* grid = m_gridManager.m_pGrid;
  // A click counts only while the grid window itself holds the focus; with the focus elsewhere
  // neither the order dialog nor the mode switch is reached.
  if (!grid || !notify || ::GetFocus() != grid->m_hWnd) return;
  const int row = notify->row;
  const int col = notify->column;
  if (row >= grid->GetFixedRowCount() && col >= grid->GetFixedColumnCount()) {
    // The column is recognised by the key in its header cell and not by its index, so the test
    // still holds after the user has dragged columns into another order. A missing header reads as
    // -1 and opens nothing.
    const CGridCellBase* header = grid->GetCell(grid->headerRow, col);
    const int key = header ? int(header->GetData()) : -1;
    if (key != 2 && key != 3) return;
    // The product is taken from the grid's selection, not from notify->row, so the selection must
    // already be on the clicked row when this runs.
    const MarketItem* item = m_gridManager.GetSelectedItem();
    if (!item || !item->valid) return;
    QuoteBoardOrders().OpenOrderDialog(item->codeId, key == 2 ? 0 : 1, 0);
  } else if (row == grid->headerRow && col == 0) {
    // Only the header cell of the first column switches the mode; other header cells and the fixed
    // cells beside the rows do nothing here. The trade views are updated after the switch, so that
    // they see the new mode.
    WriteLog(1, u"click reportview head");
    CConfig::GetInstance()->CycleMode();
    if (QuoteBoardShell().HasTradeController()) QuoteBoardShell().UpdateTradeViews();
  }
}

// ---------------------------------------------------------------------------------------------
// Menus

void CReportView::OnGridRightClick() {
  CMenu* resource = LoadLangMenu(kQuoteMenu);
  if (!resource) return;
  resource->DestroyMenu();
  if (!m_pTabBar) return;
  const PageInfo tab = m_pTabBar->GetCurPage();
  const bool watchTab = tab.id == kReportViewCommandsWatchListKey;
  const int selected = GetSelectedProduct();
  const int mode = CConfig::GetInstance()->Parked().productType;

  // This menu is put together entry by entry. Its commands come back to OnCommand because this
  // window is the one given to TrackPopupMenu.
  CMenu menu;
  menu.CreatePopupMenu();
  if (!watchTab) menu.AppendMenu(MF_STRING, 50006, LanguageText(u"加入自选板块", u"加入自選板塊", u"Add to Watch List"));
  else if (mode != 3 && mode != 5) menu.AppendMenu(MF_STRING, 50008, LanguageText(u"自选产品管理", u"自選產品管理", u"Manage Watch List"));
  menu.AppendMenu(MF_STRING, 52221, LoadTextRes(7510).GetString());
  menu.AppendMenu(MF_STRING, 52222, LoadTextRes(64300).GetString());
  menu.AppendMenu(MF_STRING, 52223, LoadTextRes(64303).GetString());
  menu.AppendMenu(MF_STRING, 52224, LoadTextRes(40800).GetString());
  menu.AppendMenu(MF_STRING, 52225, LoadLangString(314).GetString());
  menu.AppendMenu(MF_STRING, 52226, LoadLangString(315).GetString());
  menu.AppendMenu(MF_STRING, 52227, LoadTextRes(64306).GetString());
  // The mask keeps the lowest byte of the type, so 0x080303 gives 3 and matches, while 0x080302
  // gives 2 and does not. An empty selection greys the entry only on the watch list page.
  if ((watchTab && selected == 0) || (GetSelectedTypeBytes() & 0xFF) == 3 || tab.id == 0x080303)
    menu.EnableMenuItem(52221, MF_BYCOMMAND | MF_GRAYED);
  if (watchTab && selected == 0) menu.EnableMenuItem(52224, MF_BYCOMMAND | MF_GRAYED);
  // Entry 52222 + i stands for m_optionalColumns[i], so the ids 52222 to 52227 must stay
  // consecutive and in the order of the array. OnToggleColumn reverses the same sum.
  for (int i = 0; i < 6; ++i)
    menu.CheckMenuItem(52222 + i, MF_BYCOMMAND | (m_optionalColumns[i] ? MF_CHECKED : MF_UNCHECKED));
  if (m_bMaximized) {
    menu.EnableMenuItem(3, MF_BYPOSITION | MF_GRAYED);
    menu.EnableMenuItem(4, MF_BYPOSITION | MF_GRAYED);
  }
  // With a live grid window the menu opens at the point the grid gives for its row; otherwise it
  // opens at the mouse cursor.
  CGridCtrl* grid = m_gridManager.m_pGrid;
  POINT at;
  if (grid && grid->m_hWnd) at = grid->GetRowMenuPoint();
  else GetCursorPos(&at);
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
}

// Trims the popup from the menu resource to suit the current page and selection, then shows it.
// Once the resource is loaded, both ways out destroy it, so a new early return below that point
// has to do the same.
void CReportView::OnTileRightClick() {
  const CTradeVirtualWnd& host = m_tileBoard.m_host;
  POINT at;
  GetCursorPos(&at);
  // The selected index is checked against the tile list before it is used, because it can be
  // negative or lie past the end.
  if (host.m_hWnd && host.m_nSelected >= 0 && host.m_nSelected < int(host.m_tiles.size())) {
    // A click on the selected tile's buy or sell area belongs to the tile.
    CPoint local = at;
    ::ScreenToClient(host.m_hWnd, &local);
    const CTradeCell* tile = host.m_tiles[std::size_t(host.m_nSelected)];
    // The item rectangles are relative to their tile, so the tile's corner is subtracted first:
    // with the tile's left edge at 200, a point at 230 in the host becomes 30.
    local.Offset(-tile->m_rect.left, -tile->m_rect.top);
    if (CRect(tile->m_rcItems[CTradeCell::kSellArea]).PtInRect(local) ||
        CRect(tile->m_rcItems[CTradeCell::kBuyArea]).PtInRect(local))
      return;
  }
  CMenu* resource = LoadLangMenu(kQuoteMenu);
  if (!resource) return;
  CMenu* popup = resource->GetSubMenu(0);
  if (!popup || !m_pTabBar) {
    resource->DestroyMenu();
    return;
  }
  const PageInfo tab = m_pTabBar->GetCurPage();
  const bool watchTab = tab.id == kReportViewCommandsWatchListKey;
  const bool selected = GetSelectedProduct() != 0;
  // These states are set first because later steps grey some of the same entries again. Moved to
  // the end, this loop would re-enable 50001, 52224 and 50003 on a watch list page with nothing
  // selected.
  for (UINT id : {50006u, 50001u, 52224u, 50003u}) popup->EnableMenuItem(id, MF_BYCOMMAND | MF_ENABLED);
  for (UINT id : {50009u, 50010u}) popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
  popup->DeleteMenu(50008, MF_BYCOMMAND);
  popup->DeleteMenu(50012, MF_BYCOMMAND);
  // One of the pair is always deleted: the watch list page keeps 50007, which removes a product,
  // and the other pages keep 50006, which adds one.
  if (watchTab) {
    popup->DeleteMenu(50006, MF_BYCOMMAND);
    popup->EnableMenuItem(50007, MF_BYCOMMAND | (selected ? MF_ENABLED : MF_GRAYED));
  } else {
    popup->DeleteMenu(50007, MF_BYCOMMAND);
  }
  if (m_bMaximized) {
    // Positions are counted in the popup as it is after the deletions above, so moving a
    // DeleteMenu call across this block can change which entries 3 and 4 mean.
    popup->EnableMenuItem(3, MF_BYPOSITION | MF_GRAYED);
    popup->EnableMenuItem(4, MF_BYPOSITION | MF_GRAYED);
  }
  // The two check marks mirror OnCommand, where 33229 asks ShowTileBoard for mode 1 and 33230 for
  // mode 0.
  popup->CheckMenuItem(33229, MF_BYCOMMAND | (m_nGridMode == 1 ? MF_CHECKED : MF_UNCHECKED));
  popup->CheckMenuItem(33230, MF_BYCOMMAND | (m_nGridMode == 0 ? MF_CHECKED : MF_UNCHECKED));
  // The entry has to be appended before the lines below grey it, since EnableMenuItem finds
  // nothing to change for an id that is not yet in the menu.
  popup->AppendMenu(MF_STRING, 52221, LoadTextRes(7510).GetString());
  if (tab.id == 0x080303) popup->EnableMenuItem(52221, MF_BYCOMMAND | MF_GRAYED);
  if (watchTab && !selected)
    for (UINT id : {52221u, 50001u, 52224u, 50003u}) popup->EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
  QuoteBoardShell().ApplyHotKeyTexts(popup);
  // The call returns once the menu has closed, so the resource may be destroyed right after it.
  // The chosen id reaches OnCommand as a message of its own.
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
  resource->DestroyMenu();
}

// ---------------------------------------------------------------------------------------------
// Commands

BOOL CReportView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word of wParam carries the command id. The ranges below do not overlap, and an id
  // inside one counts as handled even if its handler does nothing, as with 50002 or 50010; the
  // remaining ids go to the base class.
  const UINT id = LOWORD(wParam);
  if (IsCommand(id, 50006, 50012)) {
    OnWatchListCommand(id);
  } else if (IsCommand(id, 50001, 50005)) {
    OnChartCommand(id);
  } else if (IsCommand(id, 32760, 32766)) {
    // The product code travels with the message, so the main view gets the product selected at the
    // time of posting, even if the selection changes before the message is handled.
    if (CWnd* view = GetMainViewInstance()) view->PostMessage(kFrameCommandMessage, id, LPARAM(GetSelectedProduct()));
  } else if (id == 52221) {
    QuoteBoardShell().ShowProductSpecifications(GetSelectedProduct());
  } else if (IsCommand(id, 52222, 52227)) {
    OnToggleColumn(id);
  } else if (id == 33229 || id == 33230) {
    // The board's own menu switches the board it was opened on.
    ShowTileBoard(id == 33229 ? 1 : 0);
  } else {
    return IBusinessWnd::OnCommand(wParam, lParam);
  }
  return TRUE;
}

// The two chart entries act at once. 50004 and 50005 are posted as commands to the main view and
// to the active business window, so they run only after this handler has returned. 50002 has no
// effect.
void CReportView::OnChartCommand(UINT id) {
  switch (id) {
    case 50001: OpenChart(0, 0); break;
    case 50003: OpenChart(2, 0); break;
    case 50004:
      if (CWnd* view = GetMainViewInstance()) view->PostMessage(WM_COMMAND, 33236, 0);
      break;
    case 50005:
      if (IBusinessWnd* active = GetActiveBusinessWnd(); active && active->m_hWnd)
        active->PostMessage(WM_COMMAND, 33237, 0);
      break;
    default: break;
  }
}

// Both changes to the list are followed by WriteBlob; a new command that edits the list has to
// call it too. The early returns leave the list untouched.
void CReportView::OnWatchListCommand(UINT id) {
  CZiXuan* watch = CData::GetInstance()->GetZiXuan();
  switch (id) {
    case 50006: {
      // The limit is tested before the selection, so a full list brings up the message even when
      // no product is selected. A count equal to the limit is already full.
      if (watch->GetCodeCount(kCustomBlockName) >= kMaxWatchCodes) {
        ShowMessageBox(WatchListFullText(), 0, m_hWnd);
        return;
      }
      const int code = GetSelectedProduct();
      if (code <= 0) return;
      watch->AddCode(kCustomBlockName, code);
      watch->WriteBlob();
      break;
    }
    case 50007: {
      if (!m_pTabBar) return;
      const PageInfo tab = m_pTabBar->GetCurPage();
      // RemoveCode takes the tab's name as the block to change, so without this check a command
      // arriving on another page would be aimed at that page's block.
      if (tab.id != kReportViewCommandsWatchListKey) return;
      watch->RemoveCode(tab.name, GetSelectedProduct());
      watch->WriteBlob();
      UpdateSubscription();
      break;
    }
    case 50008: QuoteBoardShell().OpenWatchListDialog(); break;
    case 50009: {
      if (!m_pTabBar) return;
      // The editor starts on the current page and gets the map of all pages. Columns are saved,
      // and the change announced, only after OK; closing it otherwise leaves everything as it was.
      CEditColumn editor(this, m_pTabBar->m_nCurPage);
      editor.SetTabs(m_pTabBar->m_mapPages);
      if (editor.DoModal() != IDOK) return;
      editor.SaveColumns();
      CConfig::GetInstance()->NotifyColumnsChanged();
      break;
    }
    case 50012:
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, 33487, 0);
      break;
    default: break;  // 50010 and 50011 have no effect here
  }
}

// The id must lie in 52222 to 52227, which OnCommand ensures: 52226 gives index 4. The flag is
// flipped first because SyncColumnToggles reads it, and the notice goes out last, when the common
// set already holds the result.
void CReportView::OnToggleColumn(UINT id) {
  const int index = int(id) - 52222;
  m_optionalColumns[index] = m_optionalColumns[index] ? 0 : 1;
  SyncColumnToggles();
  CConfig::GetInstance()->NotifyColumnsChanged();
}

// Makes the common set agree with the six flags, and changes nothing where they already agree. A
// column switched on goes to the end with its default width, so one that is switched off and on
// again loses its old place and width.
void CReportView::SyncColumnToggles() {
  ColumnSet columns = GetColumnList();
  for (int i = 0; i < 6; ++i) {
    const OptionalColumn& option = kOptionalColumns[i];
    // Searched afresh in each round, because an insertion or removal in the round before can make
    // an older iterator invalid.
    auto it = std::find_if(columns.begin(), columns.end(),
                           [&](const ColumnEntry& e) { return e.nColumnId == option.key; });
    if (m_optionalColumns[i] && it == columns.end()) columns.push_back({option.key, option.width});
    else if (!m_optionalColumns[i] && it != columns.end()) columns.erase(it);
  }
  CStockPublic::GetInstance()->SetColumnSet(kReportViewCommandsCommonSetKey, columns);
}

// ---------------------------------------------------------------------------------------------
// Lot combo

LRESULT CReportView::OnComboDropDown() {
  CGridCtrl* grid = m_gridManager.m_pGrid;
  const MarketItem* item = m_gridManager.GetSelectedItem();
  if (!grid || !item) return 0;
  // The focused cell may be of another kind; the cast then gives null and nothing is filled.
  auto* combo = dynamic_cast<CGridCellCombo*>(grid->GetCell(grid->GetFocusCell().row, grid->GetFocusCell().col));
  if (!combo) return 0;
  CStringArray options;
  // The choices are read from the product each time the list opens. A product that is not
  // tradable, or has no symbol, leaves the array empty.
  if (QuoteBoardTrading().IsSymbolTradableByName(item->codeId, nullptr)) {
    if (const ProductEntry* product = QuoteBoardTrading().FindProduct(item->codeId); product && product->symbol)
      for (double lot : product->symbol->volumeList) options.Add(FormatString(u"%.2f", lot));
  }
  combo->SetOptions(options);
  return 0;
}

LRESULT CReportView::OnComboEndEdit(const GridNotify* notify) {
  CGridCtrl* grid = m_gridManager.m_pGrid;
  if (!grid || !notify) return 0;
  const std::string text = grid->GetItemText(notify->row, notify->column).ToUtf8();
  // Rounds to four decimals: 0.12346 becomes 1234.6, then 1235, then 0.1235. Text that does not
  // start with a number reads as 0, and 0.00004 rounds to 0; the test below rejects both.
  const double value = std::round(std::strtod(text.c_str(), nullptr) * 10000.0) / 10000.0;
  const MarketItem* item = m_gridManager.GetSelectedItem();
  if (value <= 1e-5 || !item || !item->valid) return 0;
  // The volume is stored under the selected product before the rebuild is announced, so the
  // rebuild can already use it.
  QuoteBoardTrading().SetDefaultVolume(item->codeId, value);
  CDeepReportData::GetInstance()->NotifyRebuild();
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Columns and scrolling

void CReportView::OnColumnResized(int column) {
  CGridCtrl* grid = m_gridManager.m_pGrid;
  if (!m_pTabBar || !grid) return;
  // The grid reports a column index, but widths are stored by key. The key in the header cell
  // links the two, and a column without one is not stored.
  const CGridCellBase* header = grid->GetCell(grid->headerRow, column);
  const int key = header ? int(header->GetData()) : -1;
  if (key == -1) return;
  // Widths go to the common set, which the grid is rebuilt from, so they survive a rebuild.
  CStockPublic::GetInstance()->SetColumnWidth(key, grid->GetColumnWidth(column), kReportViewCommandsCommonSetKey);
}

// Turns the order on screen into the order of the common set, with the current widths. If the grid
// shows keys 7, 2, 3 and the set held 2, 3, 9, 7, the result is 7, 2, 3, 9: what is not on screen
// moves to the end.
void CReportView::OnColumnsReordered() {
  CGridCtrl* grid = m_gridManager.m_pGrid;
  if (!m_pTabBar || !grid) return;
  ColumnSet columns;
  for (int c = 0; c < grid->GetColumnCount(); ++c) {
    const CGridCellBase* header = grid->GetCell(grid->headerRow, c);
    const int key = header ? int(header->GetData()) : -1;
    if (key == -1) continue;
    columns.push_back({key, grid->GetColumnWidth(c)});
  }
  // A column of the set that the grid does not show (the lot column outside quick trading)
  // stays in the set.
  for (const ColumnEntry& kept : GetColumnList())
    if (std::none_of(columns.begin(), columns.end(), [&](const ColumnEntry& e) { return e.nColumnId == kept.nColumnId; }))
      columns.push_back(kept);
  CStockPublic::GetInstance()->SetColumnSet(kReportViewCommandsCommonSetKey, columns);
}

void CReportView::OnRowDragMoved(int fromRow, int toRow) {
  CGridCtrl* grid = m_gridManager.m_pGrid;
  if (!grid || !m_pTabBar) return;
  const int fixed = grid->GetFixedRowCount();
  // Both rows count from the top of the grid, fixed rows included, so a drag that starts or ends
  // in the header area is dropped.
  if (fromRow - fixed < 0 || toRow - fixed < 0) return;
  const CGridCellBase* sortHeader = grid->GetCell(grid->headerRow, grid->GetSortColumn());
  if (!sortHeader || int(sortHeader->GetData()) != 26) grid->ResortByHeader();
  // The moved product is the selected one; fromRow serves only the range check above.
  const int code = GetSelectedProduct();
  if (code == 0) return;
  const PageInfo tab = m_pTabBar->GetCurPage();
  // Adds the rows scrolled out above to the row on screen. With one fixed row, toRow 4 and
  // firstDataRow 11, the position is 3 + 10 = 13; a firstDataRow of 0 or 1 adds nothing.
  const int position = toRow - fixed + std::max(grid->firstDataRow - 1, 0);
  CData::GetInstance()->GetZiXuan()->MoveCode(tab.name, code, position);
}

void CReportView::OnHScroll(UINT code, int trackPos) {
  if (!m_pScrollBar || !m_pScrollBar->m_hWnd) return;
  SCROLLINFO info{};
  m_pScrollBar->GetScrollInfo(&info);
  // The last position that still shows a full page: a range of 0 to 999 with a page of 300 ends at
  // 700. A page larger than the range gives nMin instead of a negative position.
  const int maxPos = std::max(info.nMin, info.nMax - std::max(int(info.nPage) - 1, 0));
  int pos = info.nPos;
  switch (code) {
    case SB_LINELEFT:
      // Steps of 50 stop at the ends: from 30 a step left lands on 0, and with an end of 700 a
      // step right from 680 lands on 700.
      if (pos > 0) pos = std::max(0, pos - 50);
      break;
    case SB_LINERIGHT:
      if (pos < maxPos) pos = std::min(maxPos, pos + 50);
      break;
    case SB_PAGELEFT: pos = std::max(info.nMin, pos - int(info.nPage)); break;
    case SB_PAGERIGHT: pos = std::min(maxPos, pos + int(info.nPage)); break;
    case SB_THUMBTRACK: pos = trackPos; break;
    // Letting go of the thumb needs no work, since the grid has already followed it through
    // SB_THUMBTRACK.
    default: return;
  }
  if (pos == info.nPos) return;
  m_pScrollBar->SetScrollPos(pos);
  if (CGridCtrl* grid = m_gridManager.m_pGrid) {
    // The grid keeps its own copy of the position, so it has to be set along with the bar's and
    // before the repaint is asked for.
    grid->hScrollPos = pos;
    if (grid->m_hWnd) grid->Invalidate(FALSE);
  }
}

void CReportView::OnScrollInfo(const SCROLLINFO* info) {
  if (!info || !m_pScrollBar || !m_pScrollBar->m_hWnd) return;
  SCROLLINFO copy = *info;
  m_pScrollBar->SetScrollInfo(&copy);
  // Shown only while the columns are wider than the grid. The bar's own state counts, not whether
  // it can be seen: while the frame is hidden (the mini window stands in for it) nothing can, and
  // a bar that never counted as shown was shown again, and the board laid out again, at every
  // refit of its columns, until the stack ran out.
  m_bColumnsWider = info->nMax - info->nMin + 1 > int(info->nPage) && info->nPage > 0;
  const auto shown = [this] { return (m_pScrollBar->GetStyle() & WS_VISIBLE) != 0; };
  // Showing or hiding the bar lays the board out again, and the refit of the columns that follows
  // reports its range anew (once per column): those reports only record what they found. The
  // last one decides whether the bar goes once more; a layout that kept flipping stops after a
  // few rounds, the bar as the last report left it.
  if (!m_bPlacingBar) {
    // Set before the layout call, because the reports come back into this method while
    // RecalcLayout is running. They update m_bColumnsWider, which the loop condition then reads
    // again.
    m_bPlacingBar = true;
    for (int round = 0; round < 3 && m_bColumnsWider != shown(); ++round) {
      m_pScrollBar->ShowWindow(m_bColumnsWider ? SW_SHOW : SW_HIDE);
      RecalcLayout();
    }
    m_bPlacingBar = false;
  }
  // Bar and grid get the same position, since OnHScroll takes the bar's as the start of its next
  // step.
  m_pScrollBar->SetScrollPos(info->nPos);
  if (CGridCtrl* grid = m_gridManager.m_pGrid) grid->hScrollPos = info->nPos;
}

void CReportView::FitColumns() {
  CGridCtrl* grid = m_gridManager.m_pGrid;
  if (!grid || !grid->m_hWnd) return;
  CRect client;
  grid->GetClientRect(&client);
  CStockPublic* store = CStockPublic::GetInstance();
  // This is a reference to the stored set and not a copy as from GetColumnList, so widths adjusted
  // here need no SetColumnSet.
  ColumnSet& common = store->m_setK8;
  if (FitColumnWidths(common, client.Width())) m_gridManager.ApplyColumnWidths(common);
  // Measured after the fit. A total equal to the client width still fits: 800 in 800 gives 0, 801
  // gives 1.
  m_bWiderThanView = GetTotalColumnWidth() > client.Width() ? 1 : 0;
}

// Adds up the stored set and not the grid, so a column that is kept in the set but not shown
// counts as well.
int CReportView::GetTotalColumnWidth() const {
  int total = 0;
  for (const ColumnEntry& entry : GetColumnList()) total += entry.nWidth;
  return total;
}

void CReportView::OnSideButton() {
  CMainView* view = GetMainView();
  if (!view || !view->m_layout.m_pReportView) return;
  ITreeNode* node = view->m_layout.m_pReportView;
  // Read before SetPaneShown changes the pane, because the grid's visibility below depends on the
  // state before the click. The layout is recalculated last, with pane and grid already switched.
  const bool collapsed = node->collapsed != 0;
  view->SetPaneShown(node, collapsed ? TRUE : FALSE);
  if (CGridCtrl* grid = m_gridManager.m_pGrid; grid && grid->m_hWnd && m_nGridMode == 1)
    grid->ShowWindow(collapsed ? SW_SHOW : SW_HIDE);
  view->m_layout.RecalcLayout(nullptr);
}

void CReportView::UpdateCaptionButtons() {
  IBusinessWnd::UpdateCaptionButtons();
  const bool white = CConfig::GetInstance()->IsWhiteStyle();
  m_btnSide.m_clrBackground = white ? 0xFFFFFF : 0x1A1A1A;
  m_btnSide.m_clrPressedBackground = white ? 0xF5F5F5 : 0x141414;
  m_btnSide.m_clrText = m_btnSide.m_clrDisabledText = white ? 0x000000 : 0xFFFFFF;
  m_btnSide.m_clrArrowFill = white ? 0x000000 : 0xFFFFFF;
  m_btnSide.m_clrArrowOutline = white ? 0x646464 : 0xC8C8C8;
  // The old brush is released first, because the object can hold only one GDI handle. The colour
  // is in blue, green, red order: 0xCBC4B9 means red 185, green 196, blue 203.
  m_btnSide.m_brFrame.DeleteObject();
  m_btnSide.m_brFrame.CreateSolidBrush(white ? 0xCBC4B9 : 0x4C4C4C);
  if (!m_pTabBar) return;
  m_pTabBar->LoadBitmaps();
  // A new look changes the colours only: the linked windows keep the products they show.
  OnShowTypeInner(FALSE);
  m_gridManager.Redraw();
}

// Returns 0 only when there is no current page, and 1 otherwise, even if the notice led to
// nothing.
LRESULT CReportView::OnTileNotify(WPARAM wParam, LPARAM lParam) {
  if (!m_pTabBar || m_pTabBar->GetCurPage().id == -1) return 0;
  if (wParam == 0) {
    // For code 0, lParam points to a tile pointer. The tile is selected before the chart opens
    // because OpenChart is given no product; a tile whose code is 0 is ignored.
    CTradeCell* const* tile = reinterpret_cast<CTradeCell* const*>(lParam);
    if (tile && *tile && (*tile)->m_quote.code != 0) {
      const auto& tiles = m_tileBoard.m_host.m_tiles;
      auto it = std::find(tiles.begin(), tiles.end(), *tile);
      if (it != tiles.end()) m_tileBoard.m_host.SetSelected(int(it - tiles.begin()));
      OpenChart(0, 1);
    }
  } else if (wParam == 1) {
    RefreshRows(FALSE);
  }
  return 1;
}
