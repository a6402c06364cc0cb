/*
 * Keeps the quote board's grid in step with pages of market items. InitGridList builds the header
 * from a column set and stores each column's key in its header cell, by which later code finds the
 * column. PrepareRows or SyncRowCount provide placeholder rows; UpdateMarketDataEx then requests a
 * page into m_pRows, writes it into the rows that exist and restores the selection. The cell data
 * of column 0 is read as a row's product code and leads from a grid row back to its item.
 * ApplyColours loads the colours and the price font that InitRow hands to the cells.
 */
#include "quoteboard/GridManager.h"

#include <algorithm>
#include <tuple>

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/PublicDraw.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketHelpers.h"
#include "quoteboard/QuoteBoardMarket.h"
#include "quoteboard/QuoteBoardTrading.h"

namespace {

constexpr int kWatchListKey = 255;
constexpr int kCryptoKey = 0x080306;
constexpr int kLotKey = 30;
constexpr UINT kGridManagerHeaderFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
// Tips on the bid and ask cells in quick-trade modes 1 and 2 (text library).
constexpr UINT kClickTipText = 46129;
constexpr UINT kDoubleClickTipText = 46132;
constexpr int kGridManagerTipWidth = 100;

COLORREF GridManagerPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// Returns a zeroed description when the font does not exist, so callers need no check of their
// own.
LOGFONTW FontOf(int index) {
  LOGFONTW lf{};
  if (CFont* font = CPublicDraw::GetInstance()->GetFont(index)) font->GetLogFont(&lf);
  return lf;
}

int TradeMode() { return QuoteBoardTrading().GetTradeSettings().TradeMode; }

// The three category bytes of a key, lowest first, as an item's type key holds them.
bool SameCategory(const MarketItem& item, int key) {
  // For key 0x080306 the item's bytes must be 06, 03 and 08; the key's highest byte is ignored.
  return item.typeKey[0] == BYTE(key & 0xFF) && item.typeKey[1] == BYTE((key >> 8) & 0xFF) &&
         item.typeKey[2] == BYTE((key >> 16) & 0xFF);
}

}  // namespace

CGridManager::CGridManager()
    : m_pRows(std::make_unique<MarketItemPage>()), m_pPrevRows(std::make_unique<MarketItemPage>()),
      m_pGrid(new CGridCtrl) {}

CGridManager::~CGridManager() { delete m_pGrid; }

BOOL CGridManager::Create(CWnd* parent) {
  if (!m_pGrid) return FALSE;
  if (!m_pGrid->Create(CRect(0, 0, 0, 0), parent, kGridId)) {
    // A failed creation leaves the pointer null for the rest of this object's life, which is why
    // the other methods test it first.
    delete m_pGrid;
    m_pGrid = nullptr;
    return FALSE;
  }
  m_pOwner = parent;
  // The board lies in a page of the frame, which has no Tab walk to go on to: Tab stays the
  // board's own (its page window moves to the next category on it).
  m_pGrid->tabLeavesGrid = 0;
  // Nor does the keyboard arriving pick a row: a row picked charts its product, and the board takes
  // the keyboard as the frame comes back (a login again) with the user's product on the charts.
  m_pGrid->keyEntryColumn = -1;
  return TRUE;
}

// Columns change place with the user's set, so code asks for the key and not the position. Gives
// -1 without a grid or a header cell.
int CGridManager::ColumnKey(int col) const {
  const CGridCellBase* header = m_pGrid ? m_pGrid->GetCell(m_pGrid->headerRow, col) : nullptr;
  return header ? int(header->GetData()) : -1;
}

// Code 0 marks an empty item. Trade details must exist and also say that the product can be
// traded.
bool CGridManager::IsOffered(int codeId) const {
  if (codeId == 0) return false;
  SymbolSearchItem info;
  return QuoteBoardTrading().GetCodeTradeInfo(codeId, &info) && info.bTradable;
}

// On failure the caller's title is left as it was.
bool CGridManager::GetKeyTitle(int key, CString* title) {
  const CString* found = CStockPublic::GetInstance()->m_titlesAll.Find(key);
  if (!found) return false;
  *title = *found;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Columns

BOOL CGridManager::InitGridList(const ColumnSet& columns) {
  // Works on a grid whose window exists; before that nothing is set up and the caller gets FALSE.
  if (!m_pGrid || !m_pGrid->m_hWnd) return FALSE;
  WriteLog(4, u"CGridManager::InitGridList");
  CGridCtrl& grid = *m_pGrid;

  // The quote board's look and switches.
  grid.gridBkColour = GridManagerPalette(94);
  grid.rowStriping = 1;
  grid.oddRowColour = GridManagerPalette(97);
  grid.evenRowColour = GridManagerPalette(94);
  grid.SetListMode(TRUE);
  grid.singleRowSelection = TRUE;
  grid.sortOnClick = TRUE;
  grid.ownerSort = TRUE;
  grid.editable = TRUE;
  if (grid.allowDraw) grid.Invalidate(FALSE);

  ColumnSet counted;
  // In trade mode 0 the lot column is dropped, so the grid can have one column fewer than the set,
  // and its positions differ from those in the set from there on.
  const bool lotShown = TradeMode() != 0;
  for (const ColumnEntry& entry : columns)
    if (entry.nColumnId != kLotKey || lotShown) counted.push_back(entry);
  // Going to 0 rows first discards the old cells. Data rows have to be made again afterwards, by
  // PrepareRows or SyncRowCount.
  if (!grid.SetRowCount(0) || !grid.SetColumnCount(int(counted.size())) || !grid.SetFixedRowCount(1) ||
      !grid.SetFixedColumnCount(0))
    return FALSE;

  grid.unsortableKeys = {kLotKey};
  grid.ownerUnsortedKeys = {30, 0, 8, 21, 2, 3, 10, 11, 5, 14};

  // No painting while the header is half built. Each way out from here on has to switch drawing on
  // again, or the grid would stay frozen.
  grid.allowDraw = FALSE;
  const LOGFONTW headerFont = FontOf(1);
  for (int c = 0; c < int(counted.size()); ++c) {
    const int key = counted[std::size_t(c)].nColumnId;
    CString title;
    if (!GetKeyTitle(key, &title)) {
      // A key without a title ends the build, leaving this column and those after it without key
      // or text.
      grid.allowDraw = TRUE;
      return FALSE;
    }
    const int row = grid.headerRow;
    grid.SetItemText(row, c, title.GetString());
    // This is the value ColumnKey reads back, so a column without it cannot be found by key.
    grid.SetItemData(row, c, key);
    grid.SetItemFont(row, c, &headerFont);
    GridItem format;
    format.row = row;
    format.column = c;
    format.mask = GVIF_FORMAT;
    format.format = kGridManagerHeaderFormat;
    grid.SetItem(&format);
    grid.SetColumnWidth(c, counted[std::size_t(c)].nWidth);
    // A column keeps its kind across rebuilds: each one is set.
    grid.SetColumnSortKind(c, key == 14 ? GRID_SORT_DECIMAL : GRID_SORT_TEXT);
    if (key == kLotKey) grid.SetNumericColumn(c);
  }

  grid.ResortByHeader();
  grid.ResetScrollBars();
  grid.gridBkColour = GridManagerPalette(94);
  for (CGridDefaultCell* cell : {&grid.defaultCell, &grid.fixedColumnDefault, &grid.fixedCornerDefault}) {
    cell->SetBackClr(GridManagerPalette(94));
    cell->SetTextClr(GridManagerPalette(98));
  }
  grid.allowDraw = TRUE;
  grid.ResetScrollBars();
  grid.Invalidate(FALSE);
  WriteLog(4, u"out CGridManager::InitGridList");
  return TRUE;
}

void CGridManager::ResetGridTitle(const ColumnSet& columns) {
  WriteLog(4, u"CGridManager::ResetGridTitle size(%d)", int(columns.size()));
  if (m_pGrid) {
    // The rows and the scroll offsets belong to the old columns; kept, they would leave the new
    // header scrolled to a place that may not exist.
    m_pGrid->virtualRowTotal = 0;
    m_pGrid->DeleteAllItems();
    m_pGrid->hScrollPos = 0;
    m_pGrid->leftColumnOffset = 0;
  }
  InitGridList(columns);
  WriteLog(4, u"out CGridManager::ResetGridTitle");
}

void CGridManager::RefreshTitles() {
  if (!m_pGrid) return;
  for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
    CString title;
    if (GetKeyTitle(ColumnKey(c), &title)) m_pGrid->SetItemText(m_pGrid->headerRow, c, title.GetString());
  }
  // The cells hold the new words; the screen shows them once the grid paints again.
  if (m_pGrid->m_hWnd) m_pGrid->Invalidate(FALSE);
  const int mode = TradeMode();
  // The tips explain trading by click, so they are set in the two quick-trade modes alone; the
  // header texts are already done by then.
  if (mode != 1 && mode != 2) return;
  const CString tip = LoadTextRes(mode == 1 ? kClickTipText : kDoubleClickTipText).Left(4);
  for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
    const int key = ColumnKey(c);
    if (key == 2 || key == 3) m_pGrid->SetItemToolTip(-1, c, TRUE, tip.GetString(), kGridManagerTipWidth);
  }
}

void CGridManager::ApplyColumnWidths(const ColumnSet& columns) {
  if (!m_pGrid) return;
  // By key: with the lot column left out, positions and set entries no longer line up.
  for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
    const int key = ColumnKey(c);
    for (const ColumnEntry& entry : columns)
      if (entry.nColumnId == key) {
        m_pGrid->SetColumnWidth(c, entry.nWidth);
        break;
      }
  }
  Redraw();
}

// ---------------------------------------------------------------------------------------------
// Rows

void CGridManager::InitRow(int row) {
  if (!m_pGrid) return;
  // Read again for each row, so a changed font takes effect when ApplyColours runs over the rows.
  // The price font is not read here: it comes from ApplyColours.
  m_fontData = FontOf(2);
  m_fontName = FontOf(2);
  for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
    const int key = ColumnKey(c);
    const LOGFONTW* font = &m_fontData;
    COLORREF colour = m_clrText;
    switch (key) {
      case 8: font = &m_fontName, colour = m_clrName; break;
      case 2:
      case 3: font = &m_fontPrice; break;
      case 5:
      case 26: colour = m_clrTime; break;
      case 6:
      case 7:
      case 13:
      case 533: colour = m_clrVolume; break;
      default: break;
    }
    m_pGrid->SetItemFont(row, c, font);
    // The bid and ask cells get their font here but keep the text colour they have.
    if (key != 2 && key != 3) m_pGrid->SetItemFgColour(row, c, colour);
  }
  m_pGrid->SetItemBkColour(row, -1, GridManagerPalette(94));
}

void CGridManager::PrepareRows(int n) {
  if (!m_pGrid) return;
  CGridCtrl& grid = *m_pGrid;
  grid.DeleteNonFixedRows();
  for (int i = 0; i < n; ++i) {
    // The text given to InsertRow goes into column 0, so the loop below starts at column 1.
    const int row = grid.InsertRow(u"---");
    if (row < 0) break;
    for (int c = 1; c < grid.GetColumnCount(); ++c) grid.SetItemText(row, c, u"---");
    InitRow(row);
  }
  const int mode = TradeMode();
  if (mode == 1 || mode == 2) {
    const CString tip = LoadTextRes(mode == 1 ? kClickTipText : kDoubleClickTipText).Left(4);
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
      const int key = ColumnKey(c);
      if (key == 2 || key == 3) grid.SetItemToolTip(-1, c, TRUE, tip.GetString(), kGridManagerTipWidth);
    }
  }
  // The number of rows asked for, even if an insertion failed above; SyncRowCount later brings the
  // grid to this total.
  grid.virtualRowTotal = n;
  grid.firstDataRow = 1;
  // With this setting on, sorting returns to the first column. Both header cells are redrawn, so
  // that the sort mark leaves the old one and appears in the new one.
  if (ReadClientIniInt(clientini::kGridSort) != 0) {
    const int old = grid.sortColumn;
    grid.sortColumn = 0;
    grid.RedrawCell(0, old);
    grid.RedrawCell(0, 0);
    // Without a key in the first header cell the earlier sort key stays in force.
    if (ColumnKey(0) != -1) grid.sortKey = ColumnKey(0);
    grid.RequestVisibleRows(grid.firstDataRow, grid.GetRowCount() - grid.GetFixedRowCount());
  }
  grid.allowDraw = TRUE;
  grid.ResetScrollBars();
  grid.Invalidate(FALSE);
}

void CGridManager::SyncRowCount() {
  if (!m_pGrid) return;
  CGridCtrl& grid = *m_pGrid;
  // Rows are added and removed at the end, so those that stay keep their contents: with 5 data
  // rows, a total of 8 adds three placeholders and a total of 3 deletes the last two. A negative
  // total counts as 0.
  const int wanted = std::max(0, grid.virtualRowTotal);
  while (grid.GetRowCount() - grid.GetFixedRowCount() < wanted) {
    const int row = grid.InsertRow(u"---");
    if (row < 0) break;
    for (int c = 1; c < grid.GetColumnCount(); ++c) grid.SetItemText(row, c, u"---");
    InitRow(row);
  }
  while (grid.GetRowCount() - grid.GetFixedRowCount() > wanted) grid.DeleteRow(grid.GetRowCount() - 1);
  Redraw();
}

void CGridManager::ApplyColours() {
  const auto& colours = CConfig::GetInstance()->GetCurrentColourScheme().colours;
  m_clrName = colours[16];
  m_clrText2 = colours[17];
  m_clrTime = colours[18];
  m_clrVolume = colours[19];
  m_clrText = colours[20];
  m_clrVolumeChanged = colours[21];
  m_clrGridLine = colours[22];
  m_fontPrice = FontOf(8);
  if (!m_pGrid) return;
  CGridCtrl& grid = *m_pGrid;
  grid.gridBkColour = GridManagerPalette(94);
  grid.defaultCell.SetBackClr(GridManagerPalette(94));
  grid.fixedRowDefault.SetBackClr(GridManagerPalette(99));
  grid.gridLineColour = m_clrGridLine;
  // Colours and fonts are stored in the cells, so existing rows have to be set again; new values
  // in the members alone would reach later rows only.
  for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row) InitRow(row);
  grid.AutoSizeRows();
  if (grid.m_hWnd) grid.Invalidate(FALSE);
}

// ---------------------------------------------------------------------------------------------
// Pages

void CGridManager::CopyRowBuffer(MarketItemPage& to, const MarketItemPage& from) {
  // Copies every slot whatever the count, because UpdateMarketDataEx sets the count to 0 before
  // copying and still needs the old items.
  for (int i = 0; i < MarketItemPage::kCapacity; ++i) to.items[i] = from.items[i];
  to.count = from.count;
}

std::vector<std::pair<int, int>> CGridManager::OrderOfCryptoCodes(const MarketItemPage& rows) {
  // (group, letters, number, code): the three coins first, then the others; letters, then the
  // trailing number (none counts as 1).
  std::vector<std::tuple<int, std::u16string, long long, int>> keys;
  for (int i = 0; i < rows.count && i < MarketItemPage::kCapacity; ++i) {
    const MarketItem& item = rows.items[i];
    if (item.codeId == 0) continue;
    SymbolSearchItem info;
    if (!QuoteBoardTrading().GetCodeTradeInfo(item.codeId, &info) || !info.bTradable) continue;
    // Sorting looks at the part after the last slash, so a path in front of the symbol has no
    // influence.
    const std::u16string symbol = AfterLastSlash(item.code).Str();
    std::size_t cut = symbol.size();
    while (cut > 0 && symbol[cut - 1] >= u'0' && symbol[cut - 1] <= u'9') --cut;
    // Digits at the end are split off: ETHUSD10 becomes ETHUSD and 10.
    const std::u16string letters = symbol.substr(0, cut);
    long long number = 1;
    if (cut < symbol.size()) {
      number = 0;
      // Stops once the number has reached 1000000000, so a long row of digits cannot overflow it.
      for (std::size_t k = cut; k < symbol.size() && number < 1000000000LL; ++k) number = number * 10 + (symbol[k] - u'0');
    }
    const bool coin = letters == u"BTCUSD" || letters == u"ETHUSD" || letters == u"LTCUSD";
    keys.emplace_back(coin ? 0 : 1, letters, number, item.codeId);
  }
  // Numbers are compared as numbers, so ETHUSD2 comes before ETHUSD10, which a comparison of text
  // would turn round. Items with equal keys stay in page order.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) < std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
  });
  std::vector<std::pair<int, int>> order;
  // Positions start at 1.
  for (std::size_t i = 0; i < keys.size(); ++i) order.push_back({std::get<3>(keys[i]), int(i) + 1});
  return order;
}

void CGridManager::UpdateMarketDataEx(const PageInfo& tab, const GridRowRequest* request, BOOL force) {
  WriteLog(5, u"CGridManager::UpdateMarketDataEx(). Active:%d", int(force));
  if (!m_pGrid) return;
  CGridCtrl& grid = *m_pGrid;
  // Without a request from the caller the grid's own visible rows and sort order are used.
  const GridRowRequest asked = request ? *request : grid.GetVisibleRowsRequest();

  const int key = tab.id;
  const DWORD keyBytes = DWORD(key) & 0xFFFFFF;
  m_pRows->count = 0;
  // The slot names the request now running by id and key. A new id is drawn only when forced;
  // otherwise nextId keeps its initial value.
  RequestSlot slot;
  slot.activeId = m_nRequestId;
  slot.cancelWord = DWORD(m_nRequestKey) & 0xFFFFFF;
  if (force) slot.nextId = NextMarketRequestId();
  // The count was set to 0 above but the items are still those of the last call, and the write
  // loop compares against them by index.
  CopyRowBuffer(*m_pPrevRows, *m_pRows);

  // The sort key travels with the request, so the rows come in the order the header shows.
  IQuoteBoardMarket& market = QuoteBoardMarket();
  // The watch list is requested by the tab's name as well as its key, a category by its key bytes
  // alone.
  if (key == kWatchListKey) {
    market.GetBlockMarkets(tab.name, keyBytes, WORD(asked.sortKey), WORD(asked.sortOrder), 0, m_pRows.get(), &slot,
                           force != FALSE);
  } else {
    market.RequestCategoryMarkets(keyBytes, WORD(asked.sortKey), WORD(asked.sortOrder), kCategoryRows, m_pRows.get(),
                                  &slot, force != FALSE);
  }
  if (force) {
    // Kept for CancelRequest and for the slot of the next call. A call without force leaves the
    // earlier id in place.
    m_nRequestId = slot.nextId;
    m_nRequestKey = key;
  }

  // The selection before writing: its row and, when in view, its code.
  int notedRow = -1;
  // Stays -1 when the selected row is scrolled out of view, which differs from 0, the code of a
  // row without a product.
  int notedCode = -1;
  const CCellRange selected = grid.GetSelectedCellRange();
  const CCellRange visible = grid.GetVisibleNonFixedCellRange();
  if (selected.IsValid() && visible.IsValid()) {
    notedRow = selected.minRow;
    if (notedRow >= visible.minRow && notedRow <= visible.maxRow) {
      const CGridCellBase* cell = grid.GetCell(notedRow, 0);
      notedCode = cell ? int(cell->GetData()) : -1;
    }
  }

  if (key == kCryptoKey) {
    CodeSet order;
    for (const auto& [code, position] : OrderOfCryptoCodes(*m_pRows)) order[std::uint32_t(code)] = std::uint32_t(position);
    // An empty order, as from a page without items, leaves the stored one alone.
    if (!order.empty()) CData::GetInstance()->SetCodeSetValues(std::uint32_t(key), order);
  }

  // Has to come before the write loop: the selection's code is read from the cells, which the loop
  // overwrites.
  const MarketItem* selectedItem = GetSelectedItem();
  // A kept pick goes before the grid's own selection; 0 means there is nothing to restore.
  const int selectedCode = m_nKeptPick ? m_nKeptPick : selectedItem ? selectedItem->codeId : 0;
  int rememberedRow = -1;

  // The cells as they look before the quotes are written: only those that change are painted.
  const CGridCtrl::ViewLooks before = grid.LooksInView();
  grid.allowDraw = FALSE;
  int row = grid.GetFixedRowCount();
  // Fills existing rows and adds none. Skipped items use no row, so row and index drift apart: if
  // item 1 is not offered, items 0 and 2 land in rows 1 and 2.
  for (int i = 0; i < m_pRows->count && i < MarketItemPage::kCapacity && row < grid.GetRowCount(); ++i) {
    const MarketItem& item = m_pRows->items[i];
    if (!IsOffered(item.codeId)) continue;
    if (key != kWatchListKey && !SameCategory(item, key)) continue;
    // Tells the owner when the product under the selection changes: 2 if the row held no product
    // before, 1 if the first data row now holds another one. The message is posted, not sent, so
    // it is handled after all rows are written.
    if (row == notedRow) {
      const int newCode = item.valid ? item.codeId : 0;
      const MarketItem& before = m_pPrevRows->items[i];
      const int oldCode = before.valid ? before.codeId : 0;
      if (newCode != oldCode && newCode != -1 && m_pOwner && m_pOwner->m_hWnd) {
        if (notedCode == 0) m_pOwner->PostMessage(kSelectionMovedMessage, 2, 0);
        else if (notedCode != newCode && notedRow == 1) m_pOwner->PostMessage(kSelectionMovedMessage, 1, 0);
      }
    }
    WriteRow(row, i, item.Family());
    // The selection follows the product, not the row, when a new sort order moves it.
    if (selectedCode != 0 && item.codeId == selectedCode) rememberedRow = row;
    ++row;
  }
  grid.allowDraw = TRUE;
  grid.ResetScrollBars();
  if (grid.m_hWnd) grid.InvalidateChangedCells(before);

  if (rememberedRow > 0) {
    if (rememberedRow >= grid.GetRowCount()) rememberedRow = grid.GetFixedRowCount();
    // Selecting the row again that is selected and focused already would repaint it on every
    // refresh for nothing.
    const int firstCol = grid.selectFixedColumns ? 0 : grid.GetFixedColumnCount();
    const bool kept = grid.GetSelectedCellRange() ==
                          CCellRange(rememberedRow, firstCol, rememberedRow, grid.GetColumnCount() - 1) &&
                      grid.GetSelectedCount() == grid.GetColumnCount() - firstCol &&
                      grid.GetFocusCell() == CCellID(rememberedRow, 0);
    if (!kept) {
      grid.SelectRow(rememberedRow);
      grid.SetFocusCell(rememberedRow, 0);
    }
  }
}

// Moves the header's sort mark to the requested column without asking for data. A key that no
// column shows leaves the sorting as it is.
void CGridManager::ApplySortRequest(const GridRowRequest& request) {
  if (!m_pGrid) return;
  for (int c = 0; c < m_pGrid->GetColumnCount(); ++c) {
    if (ColumnKey(c) != request.sortKey) continue;
    const int old = m_pGrid->sortColumn;
    m_pGrid->sortColumn = c;
    m_pGrid->sortAscending = request.sortOrder == 1;
    m_pGrid->sortKey = request.sortKey;
    m_pGrid->RedrawCell(0, old);
    m_pGrid->RedrawCell(0, c);
    return;
  }
}

void CGridManager::CancelRequest() {
  if (m_nRequestId == 0) return;
  // Uses the key of the request itself, since the board may show another tab by now. Clearing both
  // values makes a second call do nothing.
  CDataInterface::GetInstance()->CancelMarketRequest(m_nRequestId, DWORD(m_nRequestKey) & 0xFFFFFF, 0);
  m_nRequestId = 0;
  m_nRequestKey = 0;
}

// Besides finding the item, sets the grid's numeric limits to the product's smallest and largest
// volume. The pointer leads into m_pRows, so the next UpdateMarketDataEx can put another product
// behind it.
MarketItem* CGridManager::GetSelectedItem() {
  if (!m_pGrid) return nullptr;
  CGridCtrl& grid = *m_pGrid;
  CCellRange range = grid.GetSelectedCellRange();
  // With nothing selected, the first visible data row stands in for the selection.
  if (!range.IsValid()) range = grid.GetVisibleNonFixedCellRange();
  if (!range.IsValid()) return nullptr;
  const int row = range.minRow;
  if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount()) return nullptr;
  const CGridCellBase* cell = grid.GetCell(row, 0);
  const int code = cell ? int(cell->GetData()) : 0;
  // A row without a product code has no item to return.
  if (code <= 0) return nullptr;
  for (int i = 0; i < m_pRows->count && i < MarketItemPage::kCapacity; ++i) {
    MarketItem& item = m_pRows->items[i];
    if (item.codeId != code) continue;
    if (const ProductEntry* product = QuoteBoardTrading().FindProduct(code); product && product->symbol) {
      grid.numericMin = float(product->symbol->minVolume);
      grid.numericMax = float(product->symbol->maxVolume);
    }
    return &item;
  }
  return nullptr;
}

int CGridManager::CollectTradableCodes(std::vector<int>* codes) {
  codes->clear();
  // Goes through all slots and relies on each item's valid flag, not on the page's count.
  for (int i = 0; i < MarketItemPage::kCapacity; ++i) {
    const MarketItem& item = m_pRows->items[i];
    if (!item.valid || item.codeId == 0) continue;
    SymbolSearchItem info;
    // Known trade details are enough here; unlike IsOffered, this does not ask whether trading is
    // allowed.
    if (QuoteBoardTrading().GetCodeTradeInfo(item.codeId, &info)) codes->push_back(item.codeId);
  }
  const int dataRows = m_pGrid ? m_pGrid->GetRowCount() - m_pGrid->GetFixedRowCount() : 0;
  // Gives 0 when there are as many codes as data rows and -1 otherwise; the list is filled in both
  // cases.
  return int(codes->size()) == dataRows ? 0 : -1;
}

int CGridManager::FindRowByCode(int code, BOOL select) {
  if (!m_pGrid) return -1;
  // Row 0 is the header. If a code occurs twice, the upper row is found.
  for (int row = 1; row < m_pGrid->GetRowCount(); ++row) {
    const CGridCellBase* cell = m_pGrid->GetCell(row, 0);
    if (!cell || int(cell->GetData()) != code) continue;
    if (select) m_pGrid->SelectRow(row);
    return row;
  }
  return -1;
}

void CGridManager::Redraw() {
  if (!m_pGrid) return;
  m_pGrid->ResetScrollBars();
  // While drawing is off nothing is invalidated; the code that switched it off repaints when it
  // has finished.
  if (m_pGrid->allowDraw && m_pGrid->m_hWnd) m_pGrid->Invalidate(FALSE);
}
