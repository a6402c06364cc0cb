// The close dialog's batch close: the positions of one product and side with tick boxes, their
// floating profit, the acceptable price range, and one close request per ticked row, all at once.
// Rows keep the position id; the position itself is read from the store whenever it is needed,
// so a position closed meanwhile is skipped.
#include <algorithm>
#include <cmath>

#include "controls/ColorManager.h"
#include "controls/RefusedInput.h"
#include "controls/SkinGridHelpers.h"
#include "controls/SkinResources.h"
#include "controls/grid/GridCellBase.h"
#include "controls/grid/GridNotify.h"
#include "controls/grid/InPlaceEdit.h"
#include "controls/grid/InPlaceEditor.h"
#include "core/LangPublic.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/ImageHelpers.h"
#include "core/Log.h"
#include "core/PublicDraw.h"
#include "marketdata/DataInterface.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/ProfitHelpers.h"
#include "orders/DlgPingCang.h"
#include "orders/OrderDialogServices.h"
#include "orders/SubmitProgress.h"
#include "orders/OrderTransport.h"
#include "platform/netmoor/CommTools.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"
#include "trading/UnansweredRequests.h"

namespace {

CTradeData& DlgPingCangBatchStore() { return *CTradeData::GetInstance(); }
CString DlgPingCangBatchText(UINT id) { return TradeText(id); }
constexpr int kDlgPingCangBatchCloseRequest = 5;
constexpr int kTicked = CtrlDll::CGridCtrl2::kTicked;
constexpr int kNotTicked = CtrlDll::CGridCtrl2::kNotTicked;
constexpr int kLotsColumn = 2;
constexpr int kProfitColumn = 4;

bool CopyPosition(DWORD id, _st_Data2_Pos* out) { return id && DlgPingCangBatchStore().FindPositionByText(FormatString(u"%u", id), out); }

COLORREF ProfitColour(double profit, COLORREF zero) {
  if (profit > 0.0001) return RGB(0, 250, 0);
  if (profit < -0.0001) return RGB(250, 0, 0);
  return zero;
}

}  // namespace

// ---------------------------------------------------------------- the product and its positions

ProductEntry* CDlgPingCang::BatchProduct() const {
  if (m_strBatchProduct.empty()) return nullptr;
  for (ProductEntry* p : DlgPingCangBatchStore().GetProducts())
    if (p && p->symbol && p->name == m_strBatchProduct) return p;
  return nullptr;
}

std::string CDlgPingCang::BatchQuoteKey() const {
  const ProductEntry* p = BatchProduct();
  if (p && p->symbol && !p->symbol->Name2.IsEmpty()) return WideToGbk(p->symbol->Name2.Str());
  return m_strBatchProduct;
}

bool CDlgPingCang::IsBatchPosition(const _st_Data2_Pos& position) const {
  if (position.direction != (m_bBatchBuy ? 1 : 2)) return false;
  const std::string symbol = WideToGbk(position.symbol.Str());
  if (symbol == m_strBatchProduct) return true;
  const ProductEntry* mine = BatchProduct();
  return mine && DlgPingCangBatchStore().FindProduct(DlgPingCangBatchStore().MapProductName(symbol)) == mine;
}

void CDlgPingCang::OnBatchClose(const std::string& product, BOOL buySide) {
  if (!m_hWnd || m_nSubmitState == 1) return;
  StopTimers();
  m_bBatch = TRUE;
  PostMessage(WM_SIZE, 0, 0);
  m_bBatchBuy = buySide ? TRUE : FALSE;
  m_radioBuy.m_nState = buySide ? CMySkinRadioButton::kCheckedLocked : CMySkinRadioButton::kUncheckedLocked;
  m_radioSell.m_nState = buySide ? CMySkinRadioButton::kUncheckedLocked : CMySkinRadioButton::kCheckedLocked;
  m_tabBuy.m_nState = buySide ? CMySkinRadioButton::kChecked : CMySkinRadioButton::kUnchecked;
  m_tabSell.m_nState = buySide ? CMySkinRadioButton::kUnchecked : CMySkinRadioButton::kChecked;
  m_tabBuy.SyncKeyGroup();
  ClearPositions();
  // What the last batch sent and is still waiting for stays; what was answered was shown.
  std::erase_if(m_batchCloses, [](const BatchClose& c) { return c.state != 0 || !DlgPingCangBatchStore().FindRequest(c.requestId); });
  SetWindowText(LanguageText(u"批量市价平仓", u"批量市價平倉", u"Close in Batch"));
  m_editBand.m_dMinimum = 0;
  m_editBand.m_nDecimals = 0;
  m_editBand.EnableWindow(TRUE);

  for (CTradeComboboxEx& c : m_comboProducts) c.ResetContent();
  int selected = 0, index = 0;
  std::string first;
  m_strBatchProduct.clear();
  m_batchSymbols.clear();
  m_batchCodes.clear();
  for (ProductEntry* p : DlgPingCangBatchStore().GetProducts()) {
    if (!p || !p->symbol) continue;
    const std::string gbk = WideToGbk(p->symbol->Name.Str());
    m_batchSymbols.push_back(gbk);
    m_batchCodes.push_back(p->codeId);
    if (first.empty()) first = gbk;
    if (gbk == product) {
      selected = index;
      m_strBatchProduct = gbk;
    }
    ++index;
  }
  FillBatchProductLists(selected);
  if (selected < 1 && m_strBatchProduct.empty()) m_strBatchProduct = first;
  SetSubmitState(0);
  SelectBatchProduct(selected);
  UpdateControls();
  Invalidate(FALSE);
}

void CDlgPingCang::FillBatchProductLists(int selected) {
  // The lists read as every other window names the product; each row keeps its symbol.
  const int nameMode = CConfig::GetInstance()->GetSymbolNameMode();
  for (CTradeComboboxEx& c : m_comboProducts) c.ResetContent();
  for (std::size_t i = 0; i < m_batchSymbols.size(); ++i) {
    const CString shown = DlgPingCangBatchStore().GetProductShortName(nameMode, m_batchSymbols[i]);
    const int item = m_comboProducts[1].AddString(shown);
    m_comboProducts[1].SetItemData(item, DWORD_PTR(m_batchCodes[i]));
    m_comboProducts[0].AddString(shown);
  }
  m_comboProducts[0].SetCurSel(selected);
  m_comboProducts[1].SetCurSel(selected);
}

void CDlgPingCang::SelectBatchProduct(int index) {
  if (index < 0 || index >= m_comboProducts[1].GetCount()) return;
  m_comboProducts[1].SetCurSel(index);
  m_comboProducts[0].SetCurSel(index);
  if (std::size_t(index) >= m_batchSymbols.size()) return;
  m_strBatchProduct = m_batchSymbols[std::size_t(index)];
  m_nDigits = DlgPingCangBatchStore().GetDigits(m_strBatchProduct);
  m_dPriceUnit = std::pow(10.0, -m_nDigits);
  const ProductEntry* batchProduct = BatchProduct();
  m_nSymbolId = batchProduct && batchProduct->symbol ? int(batchProduct->symbol->id) : 0;
  if (batchProduct && int(batchProduct->codeId) != m_nWatchCode) {
    CDataInterface::GetInstance()->ReplaceWatchCode(m_nWatchCode, int(batchProduct->codeId), true);
    m_nWatchCode = int(batchProduct->codeId);
  }
  // The product's own quote: the last one handed over, else the store's last prices.
  auto quote = m_quotes.find(BatchQuoteKey());
  if (quote == m_quotes.end()) quote = m_quotes.find(m_strBatchProduct);
  if (quote != m_quotes.end()) {
    m_quote = quote->second;
  } else {
    m_quote = QuoteNotice();
    m_quote.symbol = m_strBatchProduct;
    if (batchProduct) m_quote.bid = batchProduct->sellPrice, m_quote.ask = batchProduct->buyPrice;
  }
  m_nBidMove = m_nAskMove = 0;
  m_editBand.m_dMaximum = BandLimit();
  m_editBand.SetWindowTextW(FormatString(u"%d", StartingBand(CString(GbkToWide(m_strBatchProduct)))));
  FillBatchRows(FALSE);
  ScrollToTopLeft();
  UpdateBatchRange();
  UpdateBatchSelection();
}

void CDlgPingCang::SwitchBatchSide(BOOL buy) {
  if (!m_bBatch || m_nSubmitState != 0) return;
  m_bBatchBuy = buy ? TRUE : FALSE;
  m_tabBuy.m_nState = buy ? CMySkinRadioButton::kChecked : CMySkinRadioButton::kUnchecked;
  m_tabSell.m_nState = buy ? CMySkinRadioButton::kUnchecked : CMySkinRadioButton::kChecked;
  m_radioBuy.m_nState = buy ? CMySkinRadioButton::kCheckedLocked : CMySkinRadioButton::kUncheckedLocked;
  m_radioSell.m_nState = buy ? CMySkinRadioButton::kUncheckedLocked : CMySkinRadioButton::kCheckedLocked;
  m_tabBuy.SyncKeyGroup();
  for (CWnd* w : {static_cast<CWnd*>(&m_tabBuy), static_cast<CWnd*>(&m_tabSell), static_cast<CWnd*>(&m_radioBuy),
                  static_cast<CWnd*>(&m_radioSell)})
    w->Invalidate(FALSE);
  FillBatchRows(FALSE);
  ScrollToTopLeft();
  UpdateBatchRange();
  UpdateBatchSelection();
}

void CDlgPingCang::ClearPositions() {
  if (m_grid.m_hWnd) {
    m_grid.DeleteNonFixedRows();
    m_grid.Invalidate(FALSE);
  }
  m_rowLots.clear();
  m_rowVolumes.clear();
  m_endedEdits.clear();
  m_rowsRefused.clear();
  m_bRefillAfterEdit = FALSE;
}

void CDlgPingCang::OnPositionsChanged() {
  if (!m_hWnd || !m_bBatch) return;
  // Rows moving under an open lots editor would end it half typed: refill once it ends.
  if (m_grid.m_hWnd && m_grid.editing) {
    m_bRefillAfterEdit = TRUE;
    return;
  }
  FillBatchRows(TRUE);
  UpdateBatchSelection();
}

// The header row and its check image, once per grid.
void CDlgPingCang::SetUpBatchGrid() {
  if (m_grid.GetColumnCount() == 5) return;
  InitGridTable(&m_grid, 0, 5, 30297);
  m_grid.SetImageList(&CtrlDll::CGridCtrl2::CheckImages());
  for (int i = 0; i < 5; ++i) {
    m_grid.SetColumnWidth(i, kBatchColumnWidths[i]);
    // Titles centred over their centred cells.
    m_grid.SetItemFormat(0, i, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }
  m_grid.SetItemText(0, 0, u"");
  m_grid.SetItemFgColour(0, 0, RGB(0, 0, 0));
  m_grid.SetItemImage(0, 0, kTicked);
  m_grid.editable = TRUE;
  // One click on a lots cell opens its editor, as one click into any box does.
  m_grid.editOnDoubleClick = FALSE;
  // Tab goes on to the dialog's next box (and so to its buttons), not round the cells; the grid
  // taking the keyboard starts on the first row's lots, and Space ticks or unticks a row.
  m_grid.tabLeavesGrid = TRUE;
  m_grid.keyEntryColumn = kLotsColumn;
  m_grid.spaceTellsOwner = TRUE;
  m_grid.numericMin = 0;
  m_grid.numericMax = 100000;
}

void CDlgPingCang::ApplyGridSkin() {
  if (!m_grid.m_hWnd || m_grid.GetColumnCount() != 5) return;
  m_grid.gridBkColour = Palette(94);
  m_grid.gridLineColour = Palette(99);
  for (int c = 0; c < 5; ++c) {
    m_grid.SetItemBkColour(0, c, Palette(95));
    m_grid.SetItemFgColour(0, c, c == 0 ? RGB(0, 0, 0) : Palette(96));
  }
  if (m_bBatch) FillBatchRows(TRUE);
  m_grid.Invalidate(FALSE);
}

// The rows: the store's positions of the product on the active side. `keep`: rows present before
// keep their tick, new ones come unticked, and typed lots stay only for an unchanged position.
void CDlgPingCang::FillBatchRows(BOOL keep) {
  if (!m_grid.m_hWnd) return;
  SetUpBatchGrid();
  std::map<DWORD, int> ticks;
  if (keep)
    for (int r = 1; r < m_grid.GetRowCount(); ++r) ticks[DWORD(m_grid.GetItemData(r, 0))] = m_grid.GetItemImage(r, 0);
  // The cell the keyboard is on stays with its position's row.
  const CCellID focus = m_grid.GetFocusCell();
  const DWORD focusId = keep && focus.row > 0 && focus.row < m_grid.GetRowCount() ? DWORD(m_grid.GetItemData(focus.row, 0)) : 0;
  std::map<DWORD, _st_Data2_Pos> all;
  DlgPingCangBatchStore().CopyPositions(&all);
  std::vector<_st_Data2_Pos> rows;
  for (const auto& [id, position] : all)
    if (IsBatchPosition(position)) rows.push_back(position);

  std::map<DWORD, double> lots, volumes;
  for (const _st_Data2_Pos& p : rows) {
    volumes[p.PositionId] = p.volume;
    auto typed = m_rowLots.find(p.PositionId);
    auto shown = m_rowVolumes.find(p.PositionId);
    if (keep && typed != m_rowLots.end() && shown != m_rowVolumes.end() && std::fabs(shown->second - p.volume) < 1e-9)
      lots[p.PositionId] = typed->second;
  }
  m_rowLots = lots;
  m_rowVolumes = volumes;

  m_grid.DeleteNonFixedRows();
  m_grid.SetRowCount(int(rows.size()) + 1);
  const COLORREF text = Palette(98), back = Palette(97);
  for (int r = 1; r <= int(rows.size()); ++r) {
    const _st_Data2_Pos& p = rows[r - 1];
    m_grid.SetRowHeight(r, 26);
    for (int c = 0; c < 5; ++c) {
      m_grid.SetItemBkColour(r, c, back);
      m_grid.SetItemFgColour(r, c, text);
      // The theme's selection, under which the row's text stays as it is.
      m_grid.SetItemSelectedBkColour(r, c, Palette(100));
      m_grid.SetItemFont(r, c, &SkinTextLogFont);
      m_grid.SetItemFormat(r, c, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    m_grid.SetItemData(r, 0, LONG(p.PositionId));
    auto before = ticks.find(p.PositionId);
    m_grid.SetItemImage(r, 0, !keep ? kTicked : before != ticks.end() ? before->second : kNotTicked);
    m_grid.SetItemText(r, 1, FormatString(u"%u", p.PositionId));
    auto typed = m_rowLots.find(p.PositionId);
    m_grid.SetItemText(r, kLotsColumn, FormatString(u"%.2f", typed != m_rowLots.end() ? typed->second : p.volume));
    m_grid.SetItemText(r, 3, CRivenalWnd::FormatPrice(p.openPrice, m_nDigits));
  }
  m_grid.SetNumericColumn(kLotsColumn);
  // A row's lots cell takes a number of lots up to the position's own, two decimals at most.
  for (int r = 1; r <= int(rows.size()); ++r) {
    GridEditOptions lots;
    lots.numericOnly = 1;
    lots.allowDecimal = 1;
    lots.decimals = 2;
    lots.minValue = 0;
    lots.maxValue = rows[r - 1].volume;
    if (CGridCellBase* cell = m_grid.GetCell(r, kLotsColumn)) cell->SetEditOptions(TRUE, &lots, FALSE, nullptr);
  }
  for (int r = 1; focusId && r <= int(rows.size()); ++r)
    if (rows[std::size_t(r - 1)].PositionId == focusId) {
      m_grid.SetFocusCell(r, focus.col);
      m_grid.SetSelectedRange(r, focus.col, r, focus.col);
    }
  UpdateProfitCells();
  m_grid.Invalidate(FALSE);
}

// A text wider than its column would show cut ("1000..." for a six-digit position id at the cell
// font): a column grows to its widest text, never below its usual width, and the grid with it.
void CDlgPingCang::FitBatchColumns() {
  if (!m_grid.m_hWnd || m_grid.GetColumnCount() != 5) return;
  bool changed = false;
  for (int c = 1; c < 5; ++c) {
    const int before = m_grid.GetColumnWidth(c);
    m_grid.AutoSizeColumn(c, GRID_AUTOSIZE_HEADER | GRID_AUTOSIZE_DATA, FALSE);
    const int width = std::max(m_grid.GetColumnWidth(c), kBatchColumnWidths[c]);
    m_grid.SetColumnWidth(c, width);
    changed = changed || width != before;
  }
  if (!changed) return;
  m_grid.ResetScrollBars();
  PlaceBatchGrid();
}

// As wide as its columns and the scroll bar, so the bar sits against the last column; never into
// the prices and fields on the right.
void CDlgPingCang::PlaceBatchGrid() {
  if (!m_grid.m_hWnd) return;
  int width = GRID_VSCROLLBAR_WIDTH;
  for (int c = 0; c < 5; ++c) width += m_grid.GetColumnCount() == 5 ? m_grid.GetColumnWidth(c) : kBatchColumnWidths[c];
  m_grid.MoveWindow(20, 56, std::min(width, 420), 228, FALSE);
}

void CDlgPingCang::UpdateProfitCells() {
  const ProductEntry* product = BatchProduct();
  const COLORREF zero = CConfig::GetInstance()->IsWhiteStyle() ? RGB(0, 0, 0) : Palette(98);
  for (int r = 1; r < m_grid.GetRowCount(); ++r) {
    _st_Data2_Pos p;
    if (!CopyPosition(DWORD(m_grid.GetItemData(r, 0)), &p)) continue;
    // At the lots the row closes, as its lots cell and the total read.
    const double profit = CalcFloatingProfit(p.direction, product, p.openPrice, BatchLotsOf(p));
    m_grid.SetItemText(r, kProfitColumn, FormatString(u"%.2f", profit));
    m_grid.SetItemFgColour(r, kProfitColumn, ProfitColour(profit, zero));
    m_grid.RedrawCell(r, kProfitColumn);
  }
  FitBatchColumns();  // a profit that grew a digit
}

// ---------------------------------------------------------------- range and selection

void CDlgPingCang::UpdateBatchRange() {
  const double price = m_bBatchBuy ? m_quote.bid : m_quote.ask;
  const double band = _wtof(EditText(m_editBand));
  const double unit = std::pow(10.0, -m_nDigits);
  m_dRangeLow = price - band * unit;
  m_dRangeHigh = price + band * unit;
  Invalidate(FALSE);
}

double CDlgPingCang::BatchLotsOf(const _st_Data2_Pos& position) const {
  auto typed = m_rowLots.find(position.PositionId);
  return typed != m_rowLots.end() ? typed->second : position.volume;
}

// The count, lots and profit of the ticked rows; the lots field shows the lots, the header tick
// whether every row is ticked.
void CDlgPingCang::UpdateBatchSelection() {
  const ProductEntry* product = BatchProduct();
  int count = 0, unticked = 0;
  double lots = 0, profit = 0;
  for (int r = 1; r < m_grid.GetRowCount(); ++r) {
    if (m_grid.GetItemImage(r, 0) != kTicked) {
      ++unticked;
      continue;
    }
    _st_Data2_Pos p;
    if (!CopyPosition(DWORD(m_grid.GetItemData(r, 0)), &p)) continue;
    ++count;
    lots += BatchLotsOf(p);
    profit += CalcFloatingProfit(p.direction, product, p.openPrice, BatchLotsOf(p));
  }
  m_nSelectedCount = count;
  m_dSelectedLots = lots;
  m_dSelectedProfit = product ? profit : 0;
  m_grid.SetItemImage(0, 0, unticked ? kNotTicked : kTicked);
  m_grid.RedrawCell(0, 0);
  m_editLots.SetWindowTextW(FormatString(u"%.2f", lots));
  Invalidate(FALSE);
}

void CDlgPingCang::OnGridClick(int row, int column) {
  if (!m_bBatch || m_nSubmitState != 0 || column != 0 || row < 0 || row >= m_grid.GetRowCount()) return;
  if (row > 0) {
    m_grid.SetItemImage(row, 0, m_grid.GetItemImage(row, 0) == kTicked ? kNotTicked : kTicked);
  } else {
    const int image = m_grid.GetItemImage(0, 0) != kTicked ? kTicked : kNotTicked;
    for (int r = 0; r < m_grid.GetRowCount(); ++r) m_grid.SetItemImage(r, 0, image);
  }
  m_grid.Invalidate(FALSE);
  UpdateBatchSelection();
}

// Lots typed into a row's cell: kept for the row whatever they are; the checks say what is wrong now
// and again on confirming.
void CDlgPingCang::OnLotsCellEdited(DWORD positionId, const CString& text) {
  _st_Data2_Pos p;
  if (!CopyPosition(positionId, &p)) return;
  const double lots = _wtof(text);
  m_rowLots[p.PositionId] = lots;
  m_rowVolumes[p.PositionId] = p.volume;
  // The cell reads as the other lots do, two decimals.
  const CString shown = text.IsEmpty() ? text : FormatString(u"%.2f", lots);
  for (int r = 1; r < m_grid.GetRowCount(); ++r)
    if (DWORD(m_grid.GetItemData(r, 0)) == p.PositionId && m_grid.GetItemText(r, kLotsColumn) != shown) {
      m_grid.SetItemText(r, kLotsColumn, shown);
      m_grid.RedrawCell(r, kLotsColumn);
    }
  if (const UINT problem = BatchLotsProblem(p, lots))
    GetTradeShellServices().ShowOwnedMessageBox(m_hWnd, DlgPingCangBatchText(problem), DlgPingCangBatchText(31018), 0x30);
  UpdateProfitCells();
  UpdateBatchSelection();
}

// 0 when the lots may close from the position, else the text of what is wrong.
UINT CDlgPingCang::BatchLotsProblem(const _st_Data2_Pos& position, double lots) const {
  if (lots > position.volume + 0.0001) return 31348;
  const ProductEntry* product = BatchProduct();
  const std::string name = product ? WideToGbk(product->displayName.Str()) : m_strBatchProduct;
  if (lots < 0.0001 || !IsLotMultiple(name, lots)) return 31351;
  return 0;
}

// ---------------------------------------------------------------- sending

BOOL CDlgPingCang::TellRefusedInput() {
  TradeShellServices& shell = GetTradeShellServices();
  const auto nameOf = [this](HWND box) {
    if (box == m_editBand.m_hWnd) return DlgPingCangBatchText(m_bBatch ? 61521u : 13033u);
    if (box == m_editLots.m_hWnd) return DlgPingCangBatchText(61524);
    if (const auto* cell = dynamic_cast<const CInPlaceEdit*>(CWnd::FromHandlePermanent(box)); cell && cell->editRow > 0)
      return DlgPingCangBatchText(61524) + FormatString(u" #%u", unsigned(m_grid.GetItemData(cell->editRow, 0)));
    return CString();
  };
  CString words;
  if (const HWND box = TakeRefusedInput(TypedInputBoxesIn(m_hWnd), nameOf, &words)) {
    shell.ShowOwnedMessageBox(m_hWnd, words, DlgPingCangBatchText(31018), 0);
    GotoDlgCtrl(CWnd::FromHandle(box));
    return TRUE;
  }
  if (!m_bBatch) return FALSE;
  // A ticked row whose cell ended its edit refusing what was typed.
  for (int r = 1; r < m_grid.GetRowCount(); ++r) {
    const DWORD id = DWORD(m_grid.GetItemData(r, 0));
    if (m_grid.GetItemImage(r, 0) == CtrlDll::CGridCtrl2::kNotTicked || !m_rowsRefused.count(id)) continue;
    m_rowsRefused.erase(id);
    shell.ShowOwnedMessageBox(m_hWnd,
                              RefusedInputWords(DlgPingCangBatchText(61524) + FormatString(u" #%u", unsigned(id)),
                                                m_grid.GetItemText(r, kLotsColumn)),
                              DlgPingCangBatchText(31018), 0);
    GotoDlgCtrl(&m_grid);
    m_grid.SetFocusCell(r, kLotsColumn);
    m_grid.SetSelectedRange(r, kLotsColumn, r, kLotsColumn);
    return TRUE;
  }
  return FALSE;
}


void CDlgPingCang::SubmitBatch() {
  TradeShellServices& shell = GetTradeShellServices();
  std::vector<_st_Data2_Pos> chosen;
  for (int r = 1; r < m_grid.GetRowCount(); ++r) {
    _st_Data2_Pos p;
    if (m_grid.GetItemImage(r, 0) == kNotTicked || !CopyPosition(DWORD(m_grid.GetItemData(r, 0)), &p)) continue;
    // A close already on its way is never sent again (a second click, Enter twice).
    if (BatchCloseInFlight(p.PositionId)) continue;
    chosen.push_back(p);
  }
  if (chosen.empty()) {
    // The second click of a double click: the closes of the first are still on their way.
    for (auto it = m_batchSent.begin(); it != m_batchSent.end();)
      it = DlgPingCangBatchStore().FindRequest(it->second) ? std::next(it) : m_batchSent.erase(it);
    if (!m_batchSent.empty()) return;
    shell.ShowMessageBox(LanguageText(u"尚未选择持仓单!", u"尚未選擇持倉單!", u"No position is selected!"), 0, m_hWnd);
    return;
  }
  // Every row is checked before anything leaves.
  for (const _st_Data2_Pos& p : chosen) {
    if (const UINT problem = BatchLotsProblem(p, BatchLotsOf(p))) {
      shell.ShowOwnedMessageBox(m_hWnd, DlgPingCangBatchText(problem), DlgPingCangBatchText(31018), 0x30);
      return;
    }
  }
  const ProductEntry* batchProduct = BatchProduct();
  const int digits = batchProduct && batchProduct->symbol ? batchProduct->symbol->Digits : m_nDigits;
  const double bid = RoundByFormat(digits, m_quote.bid), ask = RoundByFormat(digits, m_quote.ask);
  for (const _st_Data2_Pos& p : chosen) {
    if (!((p.direction == 1 ? bid : ask) > 0)) {
      shell.ShowMessageBox(LanguageText(u"产品数据装载中...", u"產品數據裝載中...", u"Loading product data..."), 0, m_hWnd);
      return;
    }
  }
  // The band as shown: points of the price digits.
  const WORD range = WORD(std::clamp(_wtoi(EditText(m_editBand)), 0, 65535));
  // A confirm while no close of the last one waits starts the result page anew.
  if (std::none_of(m_batchCloses.begin(), m_batchCloses.end(), [](const BatchClose& c) { return c.state == 0; }))
    m_batchCloses.clear();
  // The result lines name the product as the list shows it now: a new login may not have its
  // products back yet when they are drawn.
  CString shownName;
  if (const int item = m_comboProducts[1].GetCurSel(); item >= 0) m_comboProducts[1].GetLBText(item, shownName);
  if (shownName.IsEmpty())
    shownName = DlgPingCangBatchStore().GetProductShortName(CConfig::GetInstance()->GetSymbolNameMode(), m_strBatchProduct);
  for (const _st_Data2_Pos& p : chosen) {
    BatchClose close;
    close.positionId = p.PositionId;
    close.lots = BatchLotsOf(p);
    const ProductEntry* product = BatchProduct();
    close.symbol = product && product->symbol ? product->symbol->Name : p.symbol;
    close.name = shownName;
    close.requestId = m_batchSent[p.PositionId] = ClosePositionNow(p, close.lots, p.direction == 1 ? bid : ask, range);
    m_batchCloses.push_back(close);
    // The row is done with: its tick and typed lots go, so a later confirm never closes the rest
    // of a position the user closed in part.
    m_rowLots.erase(p.PositionId);
    m_rowsRefused.erase(p.PositionId);
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
      if (DWORD(m_grid.GetItemData(r, 0)) == p.PositionId) {
        m_grid.SetItemImage(r, 0, kNotTicked);
        m_grid.SetItemText(r, kLotsColumn, FormatString(u"%.2f", p.volume));
      }
  }
  m_grid.Invalidate(FALSE);
  UpdateProfitCells();
  UpdateBatchSelection();
}

// The close sent for the position is still waiting for its answer (its request is registered).
bool CDlgPingCang::BatchCloseInFlight(DWORD positionId) {
  auto sent = m_batchSent.find(positionId);
  if (sent == m_batchSent.end()) return false;
  if (DlgPingCangBatchStore().FindRequest(sent->second)) return true;
  m_batchSent.erase(sent);
  return false;
}

DWORD CDlgPingCang::ClosePositionNow(const _st_Data2_Pos& position, double lots, double price, WORD range) {
  CTradeData& store = DlgPingCangBatchStore();
  const LoginUserInfo user = store.GetUserInfo();
  VRM2_DATA_ORDER order;
  CCommTools::ZeroStruct(&order);
  order.id = order.refId = order.posid = position.PositionId;
  order.accountId = DWORD(user.accountNumber);
  order.userId = user.id;
  order.direction = position.direction == 1 ? 2 : 1;
  order.type = 8;
  order.status = 1;
  const ProductEntry* product = BatchProduct();
  order.symbol = product && product->symbol ? product->symbol->Name : position.symbol;
  order.volume = lots;
  order.price = price;
  order.range = range;
  order.validity = 1;
  order.requestId = ++TradeRequestSequence;
  store.RegisterRequest(order.requestId, kDlgPingCangBatchCloseRequest);
  GetOrderTransport().PendOrder(order);
  return order.requestId;
}

BOOL CDlgPingCang::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* notify = reinterpret_cast<const GridNotify*>(lParam);
  if (notify && notify->hdr.idFrom == kGrid) {
    // The grid has just stored an edit and queued its notice: remember whose row it was.
    if (int(notify->hdr.code) == GVN_ENDLABELEDIT && notify->column == kLotsColumn && notify->row > 0 &&
        notify->row < m_grid.GetRowCount()) {
      const DWORD id = DWORD(m_grid.GetItemData(notify->row, 0));
      m_endedEdits[notify->row] = {id, m_grid.GetItemText(notify->row, kLotsColumn)};
      // The editor, still there while its end is told: did it keep the cell's lots against the keys?
      const std::vector<HWND> editors = TypedInputBoxesIn(m_grid.m_hWnd);
      if (std::any_of(editors.begin(), editors.end(), RefusedInputStands)) m_rowsRefused.insert(id);
      else m_rowsRefused.erase(id);
    }
    if (int(notify->hdr.code) == GVN_CLICK) OnGridClick(notify->row, notify->column);
    // Space on a row: its tick, as a click on it.
    else if (int(notify->hdr.code) == GVN_ROWSPACE) OnGridClick(notify->row, 0);
    else if (int(notify->hdr.code) == GVN_DBLCLICK && notify->row == 0 && notify->column == 0) UpdateBatchSelection();
  }
  return IBaseSkinDialog::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------- what became of the closes

void CDlgPingCang::OnBatchCloseAnswer(DWORD requestId, int code, double price) {
  if (!m_bBatch || m_nSubmitState != 0 || requestId == 0) return;
  const auto close = std::find_if(m_batchCloses.begin(), m_batchCloses.end(),
                                  [&](const BatchClose& c) { return c.requestId == requestId && c.state == 0; });
  if (close == m_batchCloses.end()) return;
  close->state = code == 0 ? 1 : 2;
  close->code = code;
  close->price = price;
  if (std::none_of(m_batchCloses.begin(), m_batchCloses.end(), [](const BatchClose& c) { return c.state == 0; }))
    ShowBatchResult();
}

// Every close of the batch has its answer (or was lost): the page says what became of each, as
// the single close's result page does.
void CDlgPingCang::ShowBatchResult() {
  const bool allClosed = std::all_of(m_batchCloses.begin(), m_batchCloses.end(), [](const BatchClose& c) { return c.state == 1; });
  const bool lost = std::any_of(m_batchCloses.begin(), m_batchCloses.end(), [](const BatchClose& c) { return c.state == 3; });
  m_bSucceeded = allClosed ? TRUE : FALSE;
  m_nResultCode = allClosed ? 0 : lost ? kResultUnknown : 1;
  if (allClosed) GetOrderDialogServices().ShowIndentAfterClose();
  PlayTradeSound(1);
  SetSubmitState(2);
  Invalidate(FALSE);
}

BOOL CDlgPingCang::AbandonBatchAnswers() {
  bool waiting = false;
  for (BatchClose& c : m_batchCloses) {
    if (c.state != 0 || !DlgPingCangBatchStore().FindRequest(c.requestId)) continue;
    DlgPingCangBatchStore().RemoveRequest(c.requestId);
    WriteLog(3, u"【结果未知】requestid=%u,kind=%d", unsigned(c.requestId), kDlgPingCangBatchCloseRequest);
    c.state = 3;
    // Not known yet until the lists of the new login show it.
    c.outcome = {c.requestId, 0, 0, true};
    waiting = true;
  }
  m_batchSent.clear();
  // A close no longer registered was answered while the dialog was not looking: it shows as lost,
  // since nothing here knows its answer.
  for (BatchClose& c : m_batchCloses)
    if (c.state == 0) c.state = 3, c.outcome = {c.requestId, 0, 0, true};
  if (!waiting) return FALSE;
  ShowBatchResult();
  return TRUE;
}

BOOL CDlgPingCang::TakeBatchLostOutcome(const LostRequestOutcome& outcome) {
  for (BatchClose& c : m_batchCloses) {
    if (c.state != 3 || c.requestId != outcome.requestId) continue;
    c.outcome = outcome;
    if (m_nSubmitState != 2) break;
    // Closed after all: the page reads as the single close's does once every close is closed.
    const bool allClosed = std::all_of(m_batchCloses.begin(), m_batchCloses.end(), [](const BatchClose& b) {
      return b.state == 1 || (b.state == 3 && b.outcome.state == 1);
    });
    m_bSucceeded = allClosed ? TRUE : FALSE;
    m_nResultCode = allClosed ? 0 : kResultUnknown;
    SetSubmitState(2);
    Invalidate(FALSE);
    break;
  }
  return FALSE;
}

CString CDlgPingCang::BatchResultTitle() const {
  bool unsettled = false, closed = true;
  for (const BatchClose& c : m_batchCloses) {
    const int state = c.state == 3 ? (c.outcome.state == 1 ? 1 : c.outcome.state == 0 ? 0 : 2) : c.state;
    unsettled = unsettled || state == 0;
    closed = closed && state == 1;
  }
  if (unsettled) return ResultUnknownTitle();
  return DlgPingCangBatchText(closed ? 23681 : 65725);
}

CString CDlgPingCang::BatchCloseLine(const BatchClose& c) const {
  const CTradeData& store = DlgPingCangBatchStore();
  const std::string symbol = WideToGbk(c.symbol.Str());
  const CString& name = c.name;
  switch (c.state) {
    case 1: {
      const int digits = std::clamp(store.GetDigits(symbol), 0, 10);
      return FormatString(DlgPingCangBatchText(65728).GetString(), name, unsigned(c.positionId), c.lots,
                          FormatString(FormatString(u"%%.%df", digits).GetString(), c.price));
    }
    case 2: return FormatString(DlgPingCangBatchText(65731).GetString(), name, unsigned(c.positionId), GetErrorText(c.code));
    default:
      // In the words of the message that tells the lost closes.
      return CUnansweredRequests::OutcomeLine(CUnansweredRequests::DescribeClose(c.positionId, name, c.lots), c.outcome);
  }
}

void CDlgPingCang::DrawBatchResult(CDC* dc) {
  const bool unsettled = BatchResultTitle() == ResultUnknownTitle();
  DrawImage(dc, m_pImages[m_bSucceeded ? 0 : unsettled ? 2 : 1], 30, 36);
  DrawLabel(dc, BatchResultTitle(), CRect(75, 36, 680, 60), Palette(117), 0);
  CFont* old = dc->SelectObject(&m_fonts[1]);
  dc->SetTextColor(Palette(112));
  dc->SetBkMode(TRANSPARENT);
  CRect client;
  GetClientRect(&client);
  int y = 66;
  // While the connection's loss leaves closes not known yet, what that means comes first.
  if (unsettled) {
    DrawWrappedText(dc, ResultUnknownText(kDlgPingCangBatchCloseRequest), CRect(75, y, client.right - 20, y + 60));
    y += 66;
  }
  const int bottom = client.bottom - 40;
  const int rows = std::max(1, (bottom - y) / 22);
  const int count = int(m_batchCloses.size());
  for (int i = 0; i < count && i < rows; ++i) {
    // The last row that fits says how many more there are when they do not all fit.
    const CString line = i == rows - 1 && count > rows ? FormatString(u"… (%d)", count - i) : BatchCloseLine(m_batchCloses[std::size_t(i)]);
    dc->DrawText(line, CRect(75, y, client.right - 20, y + 20), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    y += 22;
  }
  dc->SelectObject(old);
}
