// The quote list of the mini window: the user's custom products with sell, buy and spread, the
// optional columns remembered per user, the price flashes, the context menu and the double
// clicks that open the order entry.
#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/ColorManager.h"
#include "controls/SkinMenu.h"
#include "controls/grid/GridNotify.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/PriceColor.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/CodePage.h"
#include "platform/win/qt/CursorService.h"
#include "tradepanels/DlgMiniMode.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/PellantDlg.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradePanelHelpers.h"

namespace {

// Grey serves twice: as text where GetChangeColor has no usable reference, and as the price
// background a rebuild gives a product without a move.
constexpr COLORREF kMiniListGrey = 0x7F7F7F;
constexpr UINT kMiniListCellFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;  // 0x8024
constexpr int kMiniListBaseColumns = 4;
constexpr int kMiniListOptionalCount = 6;
// The optional columns in the order they are appended, with their header texts.
struct MiniListOptional {
  // Both the menu command and the value kept in the header cell's item data, by which a shown
  // column is recognised wherever it stands.
  UINT id;
  UINT text;
  bool lang;  // a language-library string rather than a Lexora text
};
// The order must follow the ids from kCmdHigh to kCmdChange without gaps: flags are indexed by
// position here and by id - kCmdHigh in OnListCommand.
constexpr MiniListOptional kMiniListOptionals[kMiniListOptionalCount] = {
    {CDlgMiniMode::kCmdHigh, 64300, false},    {CDlgMiniMode::kCmdLow, 64303, false},
    {CDlgMiniMode::kCmdTime, 30060, false},    {CDlgMiniMode::kCmdSaleRate, 314, true},
    {CDlgMiniMode::kCmdBuyRate, 315, true},    {CDlgMiniMode::kCmdChange, 64500, false}};

COLORREF MiniListPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

CString MiniListOptionalHeader(const MiniListOptional& o) { return o.lang ? LoadLangString(o.text) : LoadTextRes(o.text); }

bool MiniListRedIsUp() { return CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0; }
COLORREF MiniListRise() { return CColorManager::GetInstance()->GetRiseColor(MiniListRedIsUp()); }
COLORREF MiniListFall() { return CColorManager::GetInstance()->GetFallColor(MiniListRedIsUp()); }

// A tenth of the last shown digit: with 2 digits the result is 0.001, so float noise below that
// does not count as a move.
float MiniListTolerance(int digits) { return float(std::pow(10.0, -(digits + 1))); }

// The change ratio the store derives, by the product kind's field.
float MiniListChangeRatio(const MarketItem& item) {
  // A kind not listed here yields the no-value mark, which the change column shows as "---".
  switch (item.Family()) {
    case 1:
    case 3: return item.extra4;
    case 2: return item.derived1;
    case 4:
    case 8: return item.extra1;
    default: return NoValueFloat;
  }
}

CString MiniListBlockName() { return LoadTextRes(60066); }

// The six flags in command order (4003 ... 4008).
struct MiniListFlags {
  bool f[kMiniListOptionalCount] = {false, false, false, false, false, false};
  // The result tells whether the settings could be read; OnListCommand saves only after a
  // successful read.
  bool Read() { return ReadMiniGridTitleSettings(f[0], f[1], f[2], f[3], f[4], f[5]); }
};

}  // namespace

// ------------------------------------------------------------------------------ colours

COLORREF CDlgMiniMode::GetChangeColor(float value, float reference, int digits) {
  const float t = MiniListTolerance(digits);
  // A reference of zero, or one below the tolerance, counts as missing. With 2 digits, 1.25
  // against 1.20 differs by 0.05, more than 0.001, and is a rise; against 0 it is grey.
  if (reference < t) return kMiniListGrey;
  if (value - reference > t) return MiniListRise();
  if (value - reference < -t) return MiniListFall();
  // Unchanged values take plain text: black in style 1, white in the others.
  return CConfig::GetInstance()->GetStyle() == 1 ? COLORREF(0) : COLORREF(0xFFFFFF);
}

COLORREF CDlgMiniMode::GetFlashColor(int state) {
  if (state == 1) return MiniListRise();
  if (state == 2) return MiniListFall();
  // Zero means "no colour" to WriteQuoteCells, not black: it then leaves the background alone or,
  // in a rebuild, uses grey.
  return 0;
}

// One direction is kept per product, not per price: sell and buy share the entry and the later
// call wins. WriteQuoteCells handles sell first, so a buy move in the same update replaces the
// sell move.
void CDlgMiniMode::RecordPriceFlash(float newPrice, float oldPrice, int codeId, int digits) {
  const float t = MiniListTolerance(digits);
  int state = 0;
  // Without a usable old price there is no direction, and state 0 is stored even over an earlier
  // rise or fall.
  if (oldPrice >= t) {
    if (newPrice - oldPrice > t) state = 1;
    else if (newPrice - oldPrice < -t) state = 2;
  }
  for (int k = 0; k < m_nFlashUsed; ++k)
    if (m_flash[k].codeId == codeId) {
      m_flash[k].state = state;
      return;
    }
  // With all 100 entries taken, a further product gets none and GetFlashState answers 0 for it;
  // products already in the table go on being updated.
  if (m_nFlashUsed >= kFlashEntries) return;
  m_flash[m_nFlashUsed++] = {codeId, state};
}

int CDlgMiniMode::GetFlashState(int codeId) const {
  for (int k = 0; k < m_nFlashUsed; ++k)
    if (m_flash[k].codeId == codeId) return m_flash[k].state;
  return 0;
}

float CDlgMiniMode::OldSlotPrice(int codeId, int column) const {
  // Searched by code rather than by row, because a rebuild can put the product in another row than
  // the one its last quote was stored under.
  for (const MarketItem& slot : m_quoteSlots)
    if (slot.codeId == codeId) return column == 1 ? slot.sellPrice : slot.buyPrice;
  return 0;
}

// ------------------------------------------------------------------------------ rows

int CDlgMiniMode::FindRowByCode(int codeId) const {
  if (!m_grid.m_hWnd) return -1;
  // Row 0 is the header, so the search starts at 1 and a result above 0 is a data row.
  for (int row = 1; row < m_grid.GetRowCount(); ++row)
    if (m_grid.GetItemData(row, 0) == LONG(codeId)) return row;
  return -1;
}

void CDlgMiniMode::RelabelGridHeaders() {
  const CString base[kMiniListBaseColumns] = {LoadTextRes(40609), LoadLangString(339), LoadLangString(338),
                                              LoadTextRes(63306)};
  for (int column = 0; column < kMiniListBaseColumns && column < m_grid.GetColumnCount(); ++column)
    m_grid.SetItemText(0, column, base[column]);
  // Optional headers are found through their item data, so a change of language cannot make a
  // column unrecognisable.
  for (const MiniListOptional& o : kMiniListOptionals)
    if (const int at = FindOptionalColumn(o.id); at >= 0) m_grid.SetItemText(0, at, MiniListOptionalHeader(o));
}

int CDlgMiniMode::FindOptionalColumn(UINT id) const {
  for (int column = kMiniListBaseColumns; column < m_grid.GetColumnCount(); ++column)
    if (m_grid.GetItemData(0, column) == LONG(id)) return column;
  return -1;
}

void CDlgMiniMode::RefreshCustomProductList() {
  // Before the grid exists there is nothing to rebuild; the window is only repainted.
  if (!m_grid.m_hWnd) {
    if (m_hWnd) Invalidate(FALSE);
    return;
  }
  auto page = std::make_unique<MarketItemPage>();
  CData* data = CData::GetInstance();
  if (data->GetMarketData()) {
    // A request of its own, which the next rebuild cancels.
    m_quoteRequest.nextId = NextMarketRequestId();
    data->GetMarketData()->GetBlockMarkets(MiniListBlockName(), 255, 0, 1, 0, page.get(), &m_quoteRequest, true);
    m_quoteRequest.activeId = m_quoteRequest.nextId;
  }

  // Drawing stays off until the rows are filled and the widths fitted, so no half-built list is
  // painted. An early return added in between would have to turn it on again.
  m_grid.SetRedraw(FALSE);
  m_grid.DeleteNonFixedRows();
  m_grid.gridBkColour = MiniListPalette(94);
  LOGFONTW title{}, list{};
  m_fontTitle.GetLogFont(&title);
  m_fontList.GetLogFont(&list);
  for (int column = 0; column < m_grid.GetColumnCount(); ++column) {
    m_grid.SetItemBkColour(0, column, MiniListPalette(95));
    m_grid.SetItemFgColour(0, column, MiniListPalette(98));
    m_grid.SetItemFont(0, column, &title);
  }
  RelabelGridHeaders();
  WriteLog(1, u"CDlgMiniMode::RefreshCustomProductList 自选num=%d\n", page->count);

  CSubscribeRegistry& registry = CDataInterface::GetInstance()->GetRegistry();
  // The old codes must leave the registry before m_listCodes is cleared, as that list is what
  // tells which codes this window registered.
  registry.Remove(false, std::vector<int>(m_listCodes.begin(), m_listCodes.end()));
  m_listCodes.clear();

  const CTradeData* store = CTradeData::GetInstance();
  for (int k = 0; k < page->count; ++k) {
    const MarketItem& item = page->items[k];
    // Entries without a code and products that cannot be traded get no row, so rows and page
    // positions differ: if the second of three items is skipped, the third lands in row 2.
    if (item.codeId == 0) continue;
    SymbolSearchItem info;
    if (!store->GetCodeTradeInfo(item.codeId, &info) || !info.bTradable) continue;
    m_listCodes.push_back(item.codeId);
    const int row = m_grid.InsertRow(u"", -1);
    if (row < 0) break;
    // The code in column 0 is the row's identity: FindRowByCode, the menu and the double click all
    // read the product from here.
    m_grid.SetItemData(row, 0, LONG(item.codeId));
    m_grid.SetRowHeight(row, 24);
    for (int column = 0; column < m_grid.GetColumnCount(); ++column) {
      m_grid.SetItemFont(row, column, &list);
      // Rows alternate: odd ones take entry 97, even ones entry 95, which the header row uses as
      // well.
      m_grid.SetItemBkColour(row, column, MiniListPalette(row % 2 == 0 ? 95 : 97));
      m_grid.SetItemFgColour(row, column, MiniListPalette(98));
      m_grid.SetItemSelectedFgColour(row, column, MiniListPalette(101));
      m_grid.SetItemSelectedBkColour(row, column, MiniListPalette(100));
      if (column < kMiniListBaseColumns) m_grid.SetItemFormat(row, column, kMiniListCellFormat);
    }
    WriteQuoteCells(row, item, true);
  }
  // The widths are measured from the cell texts, so this has to follow the last WriteQuoteCells.
  FitListColumns();
  m_grid.SetRedraw(TRUE, TRUE);

  const std::vector<int> codes(m_listCodes.begin(), m_listCodes.end());
  // The new codes are registered before SubscribeMarket is called, so that the call finds the new
  // set and not the emptied one.
  registry.Add(false, codes);
  CDataInterface::GetInstance()->SubscribeMarket(true);
  if (m_hWnd) Invalidate(FALSE);
}

// Fills a row from one quote plus the product's trading data. Rebuild and single update share it
// and differ only in the background of a price that has neither a new nor a kept move. The caller
// redraws and fits the columns.
void CDlgMiniMode::WriteQuoteCells(int row, const MarketItem& item, bool rebuild) {
  const int code = item.codeId;
  const CTradeData* store = CTradeData::GetInstance();
  SymbolSearchItem info;
  store->GetCodeTradeInfo(code, &info);
  const int digits = info.nDigits;
  const ProductEntry* product = store->FindProductByName(UnpackCode3(DWORD(code)));
  // Stays null for a product the trading store does not know; the spread then shows 0.0 and the
  // two rates show "---".
  const VRM2_DATA_SYMBOL* symbol = product ? product->symbol : nullptr;

  m_grid.SetItemText(row, 0, ProductShortName(WideToGbk(info.strSymbol.Str())));
  // The two prices: the old one is the quote slot's that carries the code, before the new one
  // is kept; a move colours the cell and is kept for the product.
  for (int column : {1, 2}) {
    const float price = column == 1 ? item.sellPrice : item.buyPrice;
    CString text;
    FormatPriceOrDash(false, text, digits, price);
    m_grid.SetItemText(row, column, text);
    const float old = OldSlotPrice(code, column);
    // A fresh move gives a colour at once. With 0 the cell falls back to the product's kept
    // direction, so if sell rises and buy stands still, the buy cell takes the rise colour sell
    // has just recorded.
    COLORREF back = GetPriceColor(digits, price, old);
    if (back != 0) {
      RecordPriceFlash(price, old, code, digits);
    } else {
      back = GetFlashColor(GetFlashState(code));
      if (back == 0 && rebuild) back = kMiniListGrey;
    }
    // In a single update without any move, the background set earlier stays.
    if (back != 0) m_grid.SetItemBkColour(row, column, back);
    m_grid.SetItemFgColour(row, column, MiniListPalette(105));
    m_grid.SetItemEnableCoverBk(row, column, FALSE);
  }
  double spread = 0;
  // Buy minus sell, converted to points with the product's digits and pip ratio.
  if (symbol) spread = PriceDiffToPoints(digits, std::uint8_t(GetPipsRatio(*symbol)), item.buyPrice, item.sellPrice);
  m_grid.SetItemText(row, 3, FormatString(u"%.01f", spread));
  m_grid.SetItemFgColour(row, 3, MiniListPalette(98));

  for (int column = kMiniListBaseColumns; column < m_grid.GetColumnCount(); ++column) {
    CString text;
    // The header's item data decides what a column shows, since its position depends on which
    // options were switched on and in what order.
    switch (UINT(m_grid.GetItemData(0, column))) {
      case kCmdHigh:
      case kCmdLow: {
        const float value = UINT(m_grid.GetItemData(0, column)) == kCmdHigh ? item.high : item.low;
        FormatPriceOrDash(false, text, digits, value);
        // High and low are coloured against the previous close, not against the last price drawn.
        m_grid.SetItemFgColour(row, column, GetChangeColor(value, item.prevClose, digits));
        break;
      }
      case kCmdTime: {
        DateParts parts;
        // The store's no-value mark is no time either (not a date in 2106).
        if (item.time != 0 && item.time != 0xFFFFFFFFu) SplitZoneTime(__int64(item.time), &parts);
        text = FormatString(u"%d-%d-%d %02d:%02d:%02d", parts.year, parts.month, parts.day, parts.hour, parts.minute,
                            parts.second);
        m_grid.SetItemFgColour(row, column, MiniListPalette(98));
        break;
      }
      case kCmdSaleRate:
      case kCmdBuyRate:
        // The rates come from the product's trading data, not from the quote.
        text = symbol ? FormatString(u"%.2f%%", UINT(m_grid.GetItemData(0, column)) == kCmdSaleRate ? symbol->saleRate
                                                                                                  : symbol->buyRate)
                      : CString(u"---");
        break;
      case kCmdChange: {
        const float ratio = MiniListChangeRatio(item);
        // The store's ratio is a fraction: 0.0123 is shown as 1.23%.
        text = IsNoValue(ratio) ? CString(u"---") : FormatString(u"%.2f%%", double(ratio) * 100);
        // The sign is taken from the finished text: a leading minus gives the fall colour and
        // anything else, zero included, the rise colour. With precedence 0 or "---" the cell's
        // text colour is left as it was.
        if (item.precedence != 0 && text != u"---")
          m_grid.SetItemFgColour(row, column, text.Left(1) == u"-" ? MiniListFall() : MiniListRise());
        break;
      }
      default: break;
    }
    m_grid.SetItemText(row, column, text);
  }
  // Must stay the last step: OldSlotPrice above needs the previous quote to detect a move. Rows
  // from 500 on have no slot, and slot 0 belongs to the header.
  if (row >= 0 && row < kQuoteSlots) m_quoteSlots[std::size_t(row)] = item;
}

void CDlgMiniMode::UpdateQuoteRow(int row, const MarketItem& item) {
  if (!m_grid.m_hWnd || row <= 0 || row >= m_grid.GetRowCount()) return;
  // Passing false lets a price that did not move keep its colour instead of turning grey.
  WriteQuoteCells(row, item, false);
  m_grid.RedrawCell(row, 1, nullptr);
  m_grid.RedrawCell(row, 2, nullptr);
  m_grid.RedrawRow(row);
}

// Only the code is passed in; the values are fetched from the store. A code that is not listed, or
// a failed fetch, leaves the list as it is.
void CDlgMiniMode::OnQuoteChanged(int codeId) {
  const int row = FindRowByCode(codeId);
  if (row < 0) return;
  CMarketData* market = CData::GetInstance()->GetMarketData();
  MarketItem item;
  if (market && market->GetOneMarket(codeId, &item, nullptr, false)) UpdateQuoteRow(row, item);
}

// ------------------------------------------------------------------------------ columns

void CDlgMiniMode::SetOptionalColumns(bool high, bool low, bool time, bool saleRate, bool buyRate, bool change) {
  if (!m_grid.m_hWnd) return;
  const bool flags[kMiniListOptionalCount] = {high, low, time, saleRate, buyRate, change};
  m_grid.SetRedraw(FALSE);
  bool changeAdded = false;
  for (int k = 0; k < kMiniListOptionalCount; ++k) {
    const MiniListOptional& o = kMiniListOptionals[k];
    const int at = FindOptionalColumn(o.id);
    if (flags[k] && at < 0) {
      const int column = m_grid.GetColumnCount();
      if (!m_grid.SetColumnCount(column + 1)) continue;
      m_grid.SetItemText(0, column, MiniListOptionalHeader(o));
      // Without this id FindOptionalColumn would miss the new column, and the next call would
      // append it again.
      m_grid.SetItemData(0, column, LONG(o.id));
      if (o.id == kCmdChange) changeAdded = true;
    } else if (!flags[k] && at >= 0) {
      // The grid deletes only trailing columns: the column moves to the end first.
      const BOOL moving = m_grid.columnMoveEnabled;
      // Column moving is enabled just for this step and then put back to what the grid had.
      m_grid.columnMoveEnabled = TRUE;
      m_grid.MoveColumn(at, m_grid.GetColumnCount() - 1);
      m_grid.columnMoveEnabled = moving;
      m_grid.SetColumnCount(m_grid.GetColumnCount() - 1);
    }
  }
  FitListColumns();
  StyleOptionalCells();
  // Has to come after StyleOptionalCells, which gives all optional cells the neutral text colour
  // and would wipe out the rise and fall colours written here.
  if (changeAdded) {
    CMarketData* market = CData::GetInstance()->GetMarketData();
    for (int row = 1; row < m_grid.GetRowCount(); ++row) {
      MarketItem item;
      if (market && market->GetOneMarket(int(m_grid.GetItemData(row, 0)), &item, nullptr, false))
        UpdateQuoteRow(row, item);
    }
  }
  // Fitted again because the rows just rewritten may hold wider texts than at the first fit.
  FitListColumns();
  m_grid.SetRedraw(TRUE, TRUE);
}

// Example with tight widths 80, 50, 50, 40 (sum 220), 20 more each as natural (sum 300) and 240
// available: the spare 20 gives a share of 5, the last three become 55, 55, 45, and the name gets
// 240 - 155 = 85.
void CDlgMiniMode::FitBaseColumns(int available, const int natural[4], const int tight[4], int nameFloor,
                                  int out[4]) {
  int naturalSum = 0, tightSum = 0;
  for (int c = 0; c < kMiniListBaseColumns; ++c) {
    out[c] = natural[c];
    naturalSum += natural[c];
    tightSum += tight[c];
  }
  if (naturalSum <= available) return;
  if (tightSum <= available) {
    // The room over the widest cells in equal shares, each column up to its own padding; the
    // name column takes what the others leave.
    const int share = (available - tightSum) / kMiniListBaseColumns;
    int others = 0;
    for (int c = 1; c < kMiniListBaseColumns; ++c) others += out[c] = tight[c] + std::min(share, natural[c] - tight[c]);
    // The name also absorbs the remainder of the division: with 242 available in that example the
    // share is still 5 and the name gets 87.
    out[0] = available - others;
    return;
  }
  for (int c = 1; c < kMiniListBaseColumns; ++c) out[c] = tight[c];
  // With tight widths 120, 50, 50, 40, 240 available and a floor of 45, the name shrinks to 100.
  // With 160 only 20 would be left, so it stops at 45 and the columns exceed the list. The inner
  // minimum keeps the floor from widening a name column that is already narrower.
  out[0] = std::max(std::min(nameFloor, tight[0]), available - (tightSum - tight[0]));
}

void CDlgMiniMode::FitListColumns() {
  if (!m_grid.m_hWnd) return;
  // The padding the list's columns keep beside their widest cell where there is room.
  constexpr int kPadding = 20;
  // What the grid's own fit adds to a cell's extent (its margins).
  constexpr int kSlack = 5;
  // This sets the optional columns' final widths; those of the four base columns are replaced
  // below.
  m_grid.AutoSizeColumns(0, kPadding);
  if (m_grid.GetColumnCount() < kMiniListBaseColumns) return;
  CClientDC dc(nullptr);
  int natural[kMiniListBaseColumns] = {}, tight[kMiniListBaseColumns] = {}, fitted[kMiniListBaseColumns] = {};
  for (int c = 0; c < kMiniListBaseColumns; ++c) {
    // Starts at row 0 so that a header wider than its data also counts.
    for (int row = 0; row < m_grid.GetRowCount(); ++row)
      if (const CGridCellBase* cell = m_grid.GetCell(row, c))
        tight[c] = std::max(tight[c], int(cell->GetCellExtent(&dc).cx) + kSlack);
    natural[c] = tight[c] + kPadding;
  }
  const CGridCellBase* nameHeader = m_grid.GetCell(0, 0);
  const int nameFloor = nameHeader ? int(nameHeader->GetCellExtent(&dc).cx) + kSlack : tight[0];
  CRect client;
  m_grid.GetClientRect(&client);
  FitBaseColumns(client.Width(), natural, tight, nameFloor, fitted);
  for (int c = 0; c < kMiniListBaseColumns; ++c) m_grid.SetColumnWidth(c, fitted[c]);
  // The column widths have changed one by one, so the scroll range is worked out anew at the end.
  m_grid.ResetScrollBars();
}

// Gives header and data cells of the optional columns the same fonts and row shading as a rebuild,
// but resets their text to the neutral colour; value-dependent colours must be written afterwards.
void CDlgMiniMode::StyleOptionalCells() {
  LOGFONTW title{}, list{};
  m_fontTitle.GetLogFont(&title);
  m_fontList.GetLogFont(&list);
  for (int column = kMiniListBaseColumns; column < m_grid.GetColumnCount(); ++column)
    for (int row = 0; row < m_grid.GetRowCount(); ++row) {
      m_grid.SetItemFgColour(row, column, MiniListPalette(98));
      m_grid.SetItemBkColour(row, column, MiniListPalette(row % 2 == 0 ? 95 : 97));
      m_grid.SetItemSelectedBkColour(row, column, MiniListPalette(100));
      m_grid.SetItemFont(row, column, row == 0 ? &title : &list);
    }
}

// ------------------------------------------------------------------------------ menu, clicks

void CDlgMiniMode::ShowListMenu() {
  // The menu acts on the focused row; with the focus on the header or nowhere, the specification
  // entry is greyed while the column entries stay usable.
  const int row = m_grid.GetFocusCell().row;
  const bool dataRow = row > 0 && row < m_grid.GetRowCount();
  bool specification = dataRow;
  if (dataRow) {
    CodeDictItem entry;
    CDict* dict = CData::GetInstance()->GetDict();
    // Only a dictionary entry found with this type greys the command; a failed lookup leaves it
    // enabled.
    if (dict && dict->GetOneDict(int(m_grid.GetItemData(row, 0)), &entry) && entry.byType[0] == 3) specification = false;
  }
  MiniListFlags flags;
  // The check marks show the saved settings, not the columns now in the grid.
  flags.Read();
  CSkinMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING | (specification ? 0 : MF_GRAYED), kCmdSpecification, LoadTextRes(7510).GetString());
  for (int k = 0; k < kMiniListOptionalCount; ++k)
    menu.AppendMenu(MF_STRING | (flags.f[k] ? MF_CHECKED : 0), kMiniListOptionals[k].id,
                    MiniListOptionalHeader(kMiniListOptionals[k]).GetString());
  const CPoint at = m_grid.GetRowMenuPoint();
  // TPM_RETURNCMD hands the chosen id back instead of sending WM_COMMAND, so it is passed on by
  // hand below; 0 means the menu was dismissed.
  const UINT chosen = UINT(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, this));
  menu.DestroyMenu();
  if (chosen != 0) OnListCommand(chosen);
}

void CDlgMiniMode::OnListCommand(UINT id) {
  if (id == kCmdSpecification) {
    const int row = m_grid.GetFocusCell().row;
    if (row > 0 && row < m_grid.GetRowCount() && g_pPellantDlg)
      g_pPellantDlg->ShowProductSpecifications(int(m_grid.GetItemData(row, 0)));
    return;
  }
  // OnCommand lets 4001 to 4009 through, so the ids without a column, 4001 and 4009, end here.
  if (id < kCmdHigh || id > kCmdChange) return;
  MiniListFlags flags;
  const bool read = flags.Read();
  bool* f = flags.f;
  // The id gives the flag's index: kCmdTime is 4005, and 4005 - 4003 = 2, the third flag.
  f[id - kCmdHigh] = !f[id - kCmdHigh];
  SetOptionalColumns(f[0], f[1], f[2], f[3], f[4], f[5]);
  // After a failed read the flags are not the user's real choice, so the grid changes but the
  // saved settings are not overwritten.
  if (read) SaveMiniGridTitleSettings(f[0], f[1], f[2], f[3], f[4], f[5]);
}

void CDlgMiniMode::OnListDoubleClick(int row, int column) {
  // A double click on the name header is no product action: it switches the configured mode and,
  // if the main dialog's window exists, updates the trade views.
  if (row == 0 && column == 0) {
    CConfig::GetInstance()->CycleMode();
    if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) UpdateTradeViews();
    return;
  }
  if (row <= 0 || row >= m_grid.GetRowCount() || (column != 1 && column != 2)) return;
  const int code = int(m_grid.GetItemData(row, 0));
  MarketItem item;
  CMarketData* market = CData::GetInstance()->GetMarketData();
  // The quote is fetched only as a condition: without one no order entry opens. The sell column
  // passes 1, the buy column 0.
  if (market && market->GetOneMarket(code, &item, nullptr, false)) OpenOrderDialog(code, column == 1 ? 1 : 0, 0);
}

BOOL CDlgMiniMode::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* notify = reinterpret_cast<const GridNotify*>(lParam);
  // Any control's notification arrives here, and only the leading NMHDR is common to them; row and
  // column may be read only once the id shows that the grid sent it.
  if (notify && notify->hdr.idFrom == kGridId) {
    const int code = int(notify->hdr.code);
    if (code == GVN_RCLICK) ShowListMenu();
    if (code == GVN_DBLCLICK) OnListDoubleClick(notify->row, notify->column);
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CDlgMiniMode::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Handles the list's commands when they arrive as WM_COMMAND, through the same OnListCommand the
  // context menu calls directly.
  if (id >= 4001 && id <= 4009) {
    OnListCommand(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
