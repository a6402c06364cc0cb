// The order and position panel's positions list (grid 1370): rows added, rewritten and removed as
// the controller reports positions, the price and profit cells on every quote, the near-level
// colour of the stop-loss and take-profit cells, and the clicks that close a position or open its
// stop-loss dialog.
#include <cmath>
#include <string>

#include "controls/ColorManager.h"
#include "controls/SkinGridHelpers.h"
#include "controls/SkinMenu.h"
#include "controls/SkinResources.h"
#include "controls/TradeRecordHelpers.h"
#include "controls/grid/GridNotify.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/SymbolSearchItem.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketData.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/CodePage.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Menu.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"
#include "trading/TradePanelHelpers.h"

using namespace indent;

namespace indentpositions {

// Rows carry the position's id in column 11, as a number and as text, and read the record from the
// trade store by it. A quote enters through OnQuote, which copies each matching record and either
// renews the whole row through UpdatePositionPrice and UpdateChiCangList or rewrites just its
// profit. Clicks, double clicks and the menu lead to the close, batch-close and stop-loss dialogs
// after checks of the symbol, of open dialogs and of the connection. Adding or removing a row
// renews the quote subscriptions, which are collected from the rows.
constexpr int kIdColumn = 11;
constexpr COLORREF kRedFrame = 0x0000FF;
constexpr COLORREF kNearLevel = 0x0A80DD;
constexpr double kZeroPrice = 0.001;

CString Price(double value, int digits) { return CRivenalWnd::FormatPrice(value, digits); }
// Prices closer to zero than 0.001 are taken as "no price yet".
bool NearZero(double price) { return std::fabs(price) < kZeroPrice; }
// A tenth of the last displayed digit: 2 digits give 0.001, 4 digits give 0.00001.
double Tolerance(int digits) { return std::pow(10.0, -(digits + 1)); }

// The part of a trade symbol after its first '/', the whole symbol without one.
std::string AfterSlash(const std::string& symbol) {
  const std::size_t slash = symbol.find('/');
  return slash == std::string::npos ? symbol : symbol.substr(slash + 1);
}

// The close price of a position: a buy closes at the sale (bid) price, a sell at the buy (ask).
double ClosePrice(BYTE direction, double buyPrice, double salePrice) {
  return direction == 1 ? salePrice : buyPrice;
}

// Gain per price unit in the position's favour.
double PriceGain(BYTE direction, double close, double open) { return direction == 1 ? close - open : open - close; }

// Column 4's colour: entry 174 while the difference rounds to nothing, else rise or fall.
COLORREF PriceColour(int digits, double difference) {
  // The rounding test comes first, so a difference too small to show at these digits is not
  // coloured as a rise or fall.
  if (PriceEquals(digits, difference, 0.0)) return Palette(174);
  return SignColour(difference > 0 ? 1 : -1);
}

// The quote information of the position's mapped symbol: its digits (2 when not found), its
// contract unit, whether the market dictionary holds it. Without a market code the digits of the
// product's code trade information take over (`anyAnswer`: even when that lookup fails).
struct QuoteDigits {
  int digits = 2;
  int unit = 0;
  bool found = false;
};
// When the quote information is not found the defaults stay: 2 digits, unit 0, not found. `found`
// remains true when the digits come from the fallback, and the unit is still the one of the quote
// information.
QuoteDigits LookUpQuoteDigits(const VRM2_CHICANG_INDENT& record, bool anyAnswer) {
  CTradeData& store = Store();
  QuoteDigits out;
  SymbolSearchItem info;
  if (store.GetQuoteInfo(&info, nullptr, store.MapProductName(record.symbol))) {
    out.found = true;
    out.digits = info.nDigits;
    out.unit = info.nValue;
    if (!info.bInDict && record.product) {
      SymbolSearchItem code;
      if (store.GetCodeTradeInfo(int(record.product->codeId), &code) || anyAnswer) out.digits = code.nDigits;
    }
  }
  return out;
}

// The display digits of a new row: the symbol record's, else 2; the quote information's when
// there is one.
int InsertDigits(const VRM2_CHICANG_INDENT& record) {
  const QuoteDigits quote = LookUpQuoteDigits(record, false);
  if (quote.found) return quote.digits;
  return record.product && record.product->symbol ? record.product->symbol->Digits : 2;
}

struct Quote {
  // Zero until filled, which NearZero reads as a missing price.
  double buy = 0;
  double sale = 0;
};

// The market data's buy and sale prices of a name: false when the dictionary or the quote store
// does not have them. `failure` names which lookup failed (1 dictionary, 2 quote).
bool MarketPrices(const std::string& name, Quote* out, int* failure, int* codeId) {
  // `out` is written only on success, so a caller keeps its earlier prices when a lookup fails.
  // `failure` is not touched on success and has to start at 0. `codeId` is set as soon as the
  // dictionary has answered, so a failed quote can still be logged with its code.
  CData* data = CData::GetInstance();
  CodeDictItem entry;
  if (!data->GetDict() || !data->GetDict()->FindByName(CString(GbkToWide(name)), &entry)) {
    *failure = 1;
    return false;
  }
  *codeId = entry.nCodeId;
  MarketItem item;
  if (!data->GetMarketData() || !data->GetMarketData()->GetOneMarket(entry.nCodeId, &item, nullptr, false)) {
    *failure = 2;
    return false;
  }
  out->buy = item.buyPrice;
  out->sale = item.sellPrice;
  return true;
}

}  // namespace indentpositions

using namespace indentpositions;

// ---------------------------------------------------------------- rows

int CDlgIndent::FindPositionRow(const CString& id) const {
  // An empty id matches nothing. Without this test it could match a row whose id cell is empty.
  if (id.IsEmpty()) return 0;
  const DWORD wanted = RowId(id);
  for (int row = 1; row < m_gridPositions.GetRowCount(); ++row)
    if (DWORD(m_gridPositions.GetItemData(row, kIdColumn)) == wanted || m_gridPositions.GetItemText(row, kIdColumn) == id)
      return row;
  // 0 is the header's row number and so means "not found".
  return 0;
}

// The number kept in the row is turned back into text, because the store is asked by text key. The
// pointer belongs to the store, so callers that go on to update rows or open dialogs copy the
// record first.
const VRM2_CHICANG_INDENT* CDlgIndent::PositionOfRow(int row) const {
  if (row < 1 || row >= m_gridPositions.GetRowCount()) return nullptr;
  const DWORD id = DWORD(m_gridPositions.GetItemData(row, kIdColumn));
  if (id == 0) return nullptr;
  return Store().FindPositionEntry(FormatString(u"%u", id));
}

void CDlgIndent::InsertChiCangList(const VRM2_CHICANG_INDENT& p) {
  // A record without a product gets no row: its prices are read from the product further down
  // without another test.
  if (!p.product) return;
  CtrlDll::CGridCtrl2& grid = m_gridPositions;
  // The row colours are applied before the new row exists, so they cannot cover the cell colours
  // set on it below.
  ApplyGridRowColors(&grid, TRUE);
  const int digits = InsertDigits(p);
  // Inserted directly under the header. The other rows move down by one, so row numbers found
  // earlier no longer fit.
  const int row = grid.InsertRow(p.key, 1);
  if (row < 1) return;
  grid.SetItemText(row, kIdColumn, p.key);
  // PositionOfRow finds the record by this number. If it were missing, quotes, menu and commands
  // would pass over the row.
  grid.SetItemData(row, kIdColumn, LONG(RowId(p.key)));
  grid.SetItemSelectedBkColour(row, -1, Palette(100));
  grid.SetRowHeight(row, 30);
  grid.SetItemBkColour(row, -1, Palette(97));
  grid.SetItemFont(row, -1, &SkinTextLogFont);
  // The colour of the whole row comes before those of single cells, which it would otherwise
  // overwrite.
  grid.SetItemFgColour(row, -1, Palette(98));
  grid.SetItemUserData(row, 4, 4, 0);
  grid.SetCellMouseMoveShowPic(row, 5, TRUE);
  grid.SetCellMouseMoveShowPic(row, 6, TRUE);

  CString name = ProductShortName(p.symbol);
  // When there is no short name, the part after the slash is shown: "X/ABC" gives "ABC".
  if (name.IsEmpty()) name = CString(GbkToWide(AfterSlash(p.symbol)));
  grid.SetItemText(row, 0, name);
  grid.SetItemText(row, 1, DirectionText(p.direction));
  grid.SetItemFgColour(row, 1, Palette(98));
  grid.SetItemText(row, 2, FormatString(u"%.2f", p.volume));
  grid.SetItemText(row, 3, Price(p.openPrice, digits));

  // The close price: the product's, else the market data's.
  Quote quote{p.product->buyPrice, p.product->sellPrice};
  bool priced = true;
  // One missing side is enough to ask the market data, which then replaces both prices, so that
  // the pair comes from one source.
  if (NearZero(quote.buy) || NearZero(quote.sale)) {
    WriteLog(1, u"InsertChiCangList: 0buy=%.5f,sale=%.5f.", quote.buy, quote.sale);
    const std::string mapped = Store().MapProductName(p.symbol);
    if (mapped == p.symbol)
      WriteLog(2, u"Indent: insert chicang list NOT find symbol source(%S)", p.symbol.c_str());
    int failure = 0, codeId = 0;
    // If this fails, the close price cell stays empty and the rest of the row is still filled.
    priced = MarketPrices(mapped, &quote, &failure, &codeId);
    if (failure == 1)
      WriteLog(2, u"Indent: insert chicang list symbol(%S) GetOneStockInfo ERROR.", mapped.c_str());
    else if (failure == 2)
      WriteLog(2, u"Indent: insert chicang list dictinfo_id(%d) symbol(%S) GetOneMarket ERROR.", codeId, mapped.c_str());
    if (!priced) WriteLog(2, u"InsertChiCangList: id(%s) can NOT find pingcang price.", p.key);
  }
  if (priced) {
    // Tested again because the market data may itself answer with a zero price.
    if (!NearZero(quote.buy) && !NearZero(quote.sale)) {
      const double close = ClosePrice(p.direction, quote.buy, quote.sale);
      grid.SetItemText(row, 4, Price(close, digits));
      WriteLog(4, u"Indent : insert chicnag str=%s", grid.GetItemText(row, 4));
      // The gain is signed by direction: opened at 1.2000 and closing at 1.2050, direction 1 gains
      // 0.0050 and takes the rise colour, while the other direction loses 0.0050 and takes the
      // fall colour.
      grid.SetItemFgColour(row, 4, PriceColour(digits, PriceGain(p.direction, close, p.openPrice)));
    }
    WriteLog(4, u"InsertChicangList: get close price str=%s", grid.GetItemText(row, 4));
  }

  grid.SetItemText(row, 8, Money(p.swap));
  grid.SetItemText(row, 9, Money(p.profit));
  grid.SetItemFgColour(row, 9, GetProfitColor(p.profit));
  // A stop loss below 0.001 in size counts as not set, and its cell stays empty.
  if (std::fabs(p.stopLoss) >= kZeroPrice) {
    grid.SetItemText(row, 5, Price(p.stopLoss, digits));
    grid.SetItemMouseOnAndClickFrame(row, 5, kRedFrame);
  }
  if (std::fabs(p.takeProfit) >= kZeroPrice) {
    grid.SetItemText(row, 6, Price(p.takeProfit, digits));
    grid.SetItemMouseOnAndClickFrame(row, 6, kRedFrame);
  }
  // Has to follow the writing of column 4, whose text serves as the close price when the product
  // has none.
  MarkNearStopLevels(row, p);
  grid.SetItemText(row, 7, Money(p.commission));
  grid.SetItemText(row, 10, FormatZoneTime(p.openTime));
  grid.AutoSizeColumns(0, 20);
  if (grid.m_hWnd) grid.Invalidate(FALSE);
  // Sets the profit colour again on every row, not only the new one. The amounts are read back
  // from the cells, so the store is not asked for each row.
  for (int r = 1; r < grid.GetRowCount(); ++r) grid.SetItemFgColour(r, 9, GetProfitColor(_wtof(grid.GetItemText(r, 9))));
  // The click frame goes on all three price cells, including a level cell that is still empty, so
  // a level can be set from there.
  for (int col : {4, 5, 6}) grid.SetItemMouseOnAndClickFrame(row, col, kRedFrame);
  grid.AutoSizeColumns(0, 20);
  UpdateTabCaptions();
  // Comes after the row has its id, since the subscription finds the products through the rows.
  SubscribePanelQuotes(0);
}

void CDlgIndent::MarkNearStopLevels(int row, const VRM2_CHICANG_INDENT& p) {
  // Without a symbol record there are no digits to round by, and both level cells keep the colour
  // they have.
  if (!p.product || !p.product->symbol) return;
  const VRM2_DATA_SYMBOL& symbol = *p.product->symbol;
  const int digits = symbol.Digits;
  const unsigned points = PointsPerPriceUnit(digits, SymbolRecordGetUnit(symbol));
  // The product's close price; the row's own when the product has no prices yet.
  double close = ClosePrice(p.direction, p.product->buyPrice, p.product->sellPrice);
  // An empty cell reads as 0, so the close price then stays 0.
  if (NearZero(close)) close = _wtof(m_gridPositions.GetItemText(row, 4));
  close = RoundByFormat(digits, close);
  for (auto [column, level] : {std::pair{5, p.stopLoss}, std::pair{6, p.takeProfit}}) {
    // The row's text colour: a fixed white would vanish on the light skin's rows.
    m_gridPositions.SetItemFgColour(row, column, Palette(98));
    // A level must be larger than one step of the last digit to count as set: with 2 digits it has
    // to be above 0.01. Symbols with 0 digits are never marked here.
    if (level > std::pow(10.0, -digits) && digits != 0 && points != 0 && IsNearLevel(points, close, level))
      m_gridPositions.SetItemFgColour(row, column, kNearLevel);
  }
}

// Row 0 means "find the row by the record's key", digits 0 means "take the digits of the quote
// information", and a refreshPrice other than 0 reads the close price again before the cells are
// written.
void CDlgIndent::UpdateChiCangList(const VRM2_CHICANG_INDENT& p, int row, int digits, int refreshPrice) {
  CtrlDll::CGridCtrl2& grid = m_gridPositions;
  if (row == 0) row = FindPositionRow(p.key);
  // A position without a row is ignored here, not added.
  if (row < 1 || row >= grid.GetRowCount()) return;
  CTradeData& store = Store();
  const std::string mapped = store.MapProductName(p.symbol);
  const QuoteDigits quoteInfo = LookUpQuoteDigits(p, true);
  if (digits == 0) digits = quoteInfo.digits;
  // Looked up afresh by the mapped name instead of taken from the record. It may be null, which
  // each use below allows for.
  const ProductEntry* product = store.FindProduct(mapped);

  // The close price read again (step 3 of a refresh); 0 while none is known.
  double refreshed = 0;
  if (refreshPrice) {
    Quote quote{product ? product->buyPrice : 0.0, product ? product->sellPrice : 0.0};
    bool priced = true;
    if (!product || NearZero(quote.buy) || NearZero(quote.sale)) {
      WriteLog(1, u"UpdateChiCangList: 0buy=%.5f,sale=%.5f.", quote.buy, quote.sale);
      // If the mapping gives an empty name, the market data is asked for the part of the symbol
      // after the slash.
      const std::string name = mapped.empty() ? AfterSlash(p.symbol) : mapped;
      int failure = 0, codeId = 0;
      priced = MarketPrices(name, &quote, &failure, &codeId);
      if (failure == 1) WriteLog(2, u"indent3: GetOneStockInfo error.code=%S", name.c_str());
      else if (failure == 2) WriteLog(2, u"indent2: GetOneMarket error.id=%d", codeId);
      if (!priced) WriteLog(2, u"indent4: ERROR bOK.");
    }
    if (priced) {
      // Judged at the display digits, so a price that would show as zero is not used. `refreshed`
      // then stays 0 and the old text of the close price remains.
      if (PriceEquals(digits, quote.buy, 0) || PriceEquals(digits, quote.sale, 0)) {
        WriteLog(2, u"update chicang: more than one price is ZEOR. buy_price=%.5f, sale_price=%.5f, scale=%d",
                 quote.buy, quote.sale, digits);
      } else {
        refreshed = ClosePrice(p.direction, quote.buy, quote.sale);
        grid.SetItemText(row, 4, Price(refreshed, digits));
        WriteLog(2, u"update chicang:buy_price=%.5f, sale_price=%.5f, close_pirce=%s", quote.buy, quote.sale,
                 grid.GetItemText(row, 4));
      }
      grid.SetItemFgColour(row, 4, PriceColour(digits, PriceGain(p.direction, refreshed, p.openPrice)));
    }
  }

  // Column 4's colour from the product's prices (the price just read when the product has none).
  const double tolerance = Tolerance(digits);
  double close = 0;
  // Both sides must reach the tolerance, 0.001 with 2 digits, or the price read above is used
  // instead. `close` decides the colour of column 4 and also the distance to the stop levels
  // below.
  if (product && std::fabs(product->buyPrice) >= tolerance && std::fabs(product->sellPrice) >= tolerance)
    close = ClosePrice(p.direction, product->buyPrice, product->sellPrice);
  else
    close = refreshed;
  // With 0 or 1 digits the colour follows the position's profit instead of the price difference.
  if (digits == 0 || digits == 1) grid.SetItemFgColour(row, 4, GetProfitColor(p.profit));
  else grid.SetItemFgColour(row, 4, PriceColour(digits, PriceGain(p.direction, close, p.openPrice)));

  grid.SetItemText(row, 2, FormatString(u"%.2f", p.volume));
  grid.SetItemText(row, 8, Money(p.swap));
  grid.SetItemText(row, 9, Money(p.profit));
  grid.SetItemFgColour(row, 9, GetProfitColor(p.profit));

  // The levels: orange within 20 points of the close price. A product without a symbol record
  // has no digits to judge by: its levels keep the plain colour, as on insertion.
  const VRM2_DATA_SYMBOL* symbol = product ? product->symbol : nullptr;
  // A unit of 0 gives 0 points, which switches the near-level colour off for both levels.
  const unsigned points = quoteInfo.unit > 0 ? PointsPerPriceUnit(quoteInfo.digits, unsigned(quoteInfo.unit)) : 0;
  for (auto [column, level] : {std::pair{5, p.stopLoss}, std::pair{6, p.takeProfit}}) {
    // Text and colour are reset first, so a level removed from the position also disappears from
    // the row.
    grid.SetItemText(row, column, u"");
    grid.SetItemFgColour(row, column, Palette(93));
    // With 2 digits a level of 0.005 counts as not set and its cell stays empty, while 0.02 is
    // shown.
    if (level <= std::pow(10.0, -digits)) continue;
    if (symbol && points != 0 && IsNearLevel(points, RoundByFormat(symbol->Digits, close), level))
      grid.SetItemFgColour(row, column, kNearLevel);
    grid.SetItemText(row, column, Price(level, digits));
  }
  grid.SetItemText(row, 7, Money(p.commission));
  // Every quote rewrites its product's rows: only a cell that outgrew its column widens it (a full
  // auto-size measures every row of the grid, for each row of each quote).
  grid.GrowColumnsToFit(row, 20);
  // Only this row is redrawn, since the method runs for each row a quote touches.
  grid.RedrawRow(row);
}

void CDlgIndent::RemoveChiCangList(const VRM2_CHICANG_INDENT& record) { RemovePositionRow(record.key); }

// Tells whether a row was there. The captions, the subscriptions and the collapse check run in
// both cases.
bool CDlgIndent::RemovePositionRow(const CString& id) {
  const int row = FindPositionRow(id);
  if (row > 0) {
    m_gridPositions.DeleteRow(row);
    if (m_gridPositions.m_hWnd) m_gridPositions.Invalidate(FALSE);
    WriteLog(3, u"RemoveChiCangList: indent_id=%s", id);
  }
  UpdateTabCaptions();
  // Comes after the deletion, so a product whose last position has gone is left out of the new
  // subscription.
  SubscribePanelQuotes(0);
  CollapseWhenNoPositions();
  return row > 0;
}

// ---------------------------------------------------------------- quotes

void CDlgIndent::UpdatePositionPrice(double buyPrice, double salePrice, const VRM2_CHICANG_INDENT& p, int row) {
  CtrlDll::CGridCtrl2& grid = m_gridPositions;
  const double close = ClosePrice(p.direction, buyPrice, salePrice);
  // The open price is read back from the cell, so the difference is measured from the value on
  // display. The cell is written again from the record further down.
  const double open = _wtof(grid.GetItemText(row, 3));
  const double d = PriceGain(p.direction, close, open);
  const int digits = LookUpQuoteDigits(p, false).digits;
  const double tolerance = Tolerance(digits);
  // With 2 digits the tolerance is 0.001: direction 1 opened at 10.50 and closing at 10.52 gives
  // 0.02 and the rise colour, while a close at 10.50 gives entry 174.
  grid.SetItemFgColour(row, 4, std::fabs(d) < tolerance ? Palette(174) : SignColour(d > 0 ? 1 : -1));
  grid.SetItemText(row, 4, Price(close, digits));
  WriteLog(4, u"update MarketChicangList:curprice=%.5f, close_pirce=%s", close, grid.GetItemText(row, 4));
  grid.RedrawCell(row, 4);
  grid.SetItemText(row, 3, Price(p.openPrice, digits));
  grid.RedrawCell(row, 3);
  // Hands the row and digits on to renew the remaining cells. The prices are looked up again only
  // when this quote's closing side is practically zero.
  UpdateChiCangList(p, row, digits, std::fabs(close) < tolerance ? 1 : 0);
}

// Used when the quote was for another product than the position's own, so the price cells have
// nothing new to show.
void CDlgIndent::UpdateProfitCell(const VRM2_CHICANG_INDENT& p, int row) {
  m_gridPositions.SetItemText(row, 9, Money(p.profit));
  m_gridPositions.RedrawCell(row, 9);
}

// A row is matched in two ways. If its symbol equals the quoted name, the whole row is renewed. If
// only its usdPairValue equals the quoted code, just the profit is rewritten. Other rows are left
// alone.
void CDlgIndent::OnQuote(const QuoteNotice& quote, int codeId, const std::string& productName) {
  CtrlDll::CGridCtrl2& grid = m_gridPositions;
  // Held back so the rows are painted together at the end. It has to be switched on again after
  // the loop.
  grid.SetRedraw(FALSE);
  for (int row = 1; row < grid.GetRowCount(); ++row) {
    const VRM2_CHICANG_INDENT* p = PositionOfRow(row);
    if (!p) continue;
    const bool sameSymbol = p->symbol == productName;
    if (!sameSymbol && p->usdPairValue != DWORD(codeId)) continue;
    // A copy: the updates below read the store, which must not move the record under them.
    const VRM2_CHICANG_INDENT record = *p;
    // The ask goes in as the buy price and the bid as the sale price, the order ClosePrice relies
    // on to let direction 1 close at the bid.
    if (sameSymbol) UpdatePositionPrice(quote.ask, quote.bid, record, row);
    else UpdateProfitCell(record, row);
  }
  grid.SetRedraw(TRUE);
  if (grid.m_hWnd) grid.Invalidate(FALSE);
  // The product's pending orders take their near-market colour from the same quote.
  RecolourPendingOrders(productName);
}

// Flag 0 renews the position codes and flag 1 the pending-order codes, and the list of the current
// page is renewed as well. On page 0 with flag 1 both parts run; on page 2 with flag 0 only the
// positions do.
void CDlgIndent::SubscribePanelQuotes(int flag) {
  CDataInterface* data = CDataInterface::GetInstance();
  CSubscribeRegistry& registry = data->GetRegistry();
  CTradeData& store = Store();
  if (m_nCurPage == 0 || flag == 0) {
    // The old codes must be taken out before the list is cleared, since the list is what tells
    // which codes this panel had registered.
    registry.Remove(true, m_positionCodes);
    m_positionCodes.clear();
    for (int row = 1; row < m_gridPositions.GetRowCount(); ++row) {
      const VRM2_CHICANG_INDENT* record = PositionOfRow(row);
      // Two positions of one product put its code in the list twice. The next removal hands back
      // the same list, so what was added and what is removed stay equal.
      if (record && record->product) m_positionCodes.push_back(int(record->product->codeId));
    }
    registry.Add(true, m_positionCodes);
    data->SubscribeMarket(true);
  }
  if (m_nCurPage == 1 || flag == 1) {
    registry.Remove(false, m_pendingCodes);
    m_pendingCodes.clear();
    for (int row = 1; row < m_gridPending.GetRowCount(); ++row) {
      const VRM2_DATA_ORDER* order = OrderOfRow(row);
      // Rows without a stored order add no code, so they do not subscribe their product.
      if (!order) continue;
      if (const ProductEntry* product = store.FindProduct(store.MapProductName(WideToGbk(order->symbol.Str()))))
        m_pendingCodes.push_back(int(product->codeId));
    }
    registry.Update(+1, false, m_pendingCodes);
    data->SubscribeMarket(true);
  }
}

void CDlgIndent::CollapseWhenNoPositions() {
  // One row left means only the header is there.
  if (m_gridPositions.GetRowCount() > 1) return;
  // The flag is cleared before the layout calls below, so that they work with the collapsed state.
  // It is also written to the configuration.
  m_bExpanded = 0;
  CConfig::GetInstance()->SetOrderPanelExpanded(0);
  for (CtrlDll::CGridCtrl2& grid : m_gridSummary)
    if (grid.m_hWnd) grid.ShowWindow(SW_HIDE);
  UpdatePageLayout();
  LayoutControls();
  UpdateTabCaptions();
  UpdateToggleCaption();
}

// Flips the flag first, because the layout and the visibility of the summaries are worked out
// after it.
LRESULT CDlgIndent::OnToggleExpand(WPARAM, LPARAM) {
  m_bExpanded = m_bExpanded ? 0 : 1;
  LayoutControls();
  UpdateTabCaptions();
  for (int index = 0; index < 4; ++index) {
    CtrlDll::CGridCtrl2& grid = m_gridSummary[index];
    // Of the four summary grids only 0 and 3 can be shown. Grids 1 and 2 are hidden on each
    // toggle, whichever way it goes.
    const bool shown = SummaryShown() && (index == 0 || index == 3);
    if (grid.m_hWnd) grid.ShowWindow(shown ? SW_SHOW : SW_HIDE);
    if (shown) grid.AutoSizeColumns(0, 20);
  }
  UpdatePageLayout();
  UpdateToggleCaption();
  CConfig::GetInstance()->SetOrderPanelExpanded(m_bExpanded);
  return 0;
}

// ---------------------------------------------------------------- clicks

BOOL CDlgIndent::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Other controls may send a plain notification header without row and column, so the sender's id
  // is compared before those fields are read.
  const auto* notify = reinterpret_cast<const GridNotify*>(lParam);
  if (notify && notify->hdr.idFrom == kPositionsGrid) {
    const int code = int(notify->hdr.code);
    if (code == GVN_CLICK) OnPositionClick(notify->row, notify->column);
    if (code == GVN_RCLICK) ShowPositionsMenu(notify->row);
    if (code == GVN_DBLCLICK) OnPositionsDoubleClick(notify->row, notify->column);
    if (code == GVN_CELLPICTURECLICK && notify->row >= 1 && notify->column == kIdColumn) RunPositionCommand(kCmdClosePosition);
  }
  if (notify && notify->hdr.idFrom == kPendingGrid) OnPendingNotify(int(notify->hdr.code), notify->row, notify->column);
  if (notify && (notify->hdr.idFrom == kDealsGrid || notify->hdr.idFrom == kProfitGrid))
    OnDealsNotify(UINT(notify->hdr.idFrom), int(notify->hdr.code), notify->row, notify->column);
  // The base dialog receives each notification too, including those already handled above.
  return CDialog::OnNotify(wParam, lParam, result);
}

// Single clicks count in three places: the header corner switches the product-name mode, column 4
// opens the close dialog, and columns 5 and 6 open the stop-loss dialog. Elsewhere the grid is
// just repainted.
void CDlgIndent::OnPositionClick(int row, int column) {
  if (row < 0) return;
  CtrlDll::CGridCtrl2& grid = m_gridPositions;
  auto repaint = [&grid] {
    if (grid.m_hWnd) grid.Invalidate(TRUE);
  };
  if (row == 0 && column == 0) {
    CConfig::GetInstance()->CycleMode();
    if (g_pPellantDlg && g_pPellantDlg->m_hWnd) UpdateTradeViews();
    repaint();
    return;
  }
  CPellantDlg* controller = g_pPellantDlg;
  const bool closeCell = column == 4 && row > 0;
  const bool levelCell = (column == 5 || column == 6) && row > 0;
  if (!closeCell && !levelCell) return repaint();
  // A level cell needs the stop-loss dialog with an existing window. This is tested first because
  // the dialog is used further down without another test.
  if (levelCell && !(controller && HasWindow(controller->m_pDlgStopLose.get()))) return repaint();
  const VRM2_CHICANG_INDENT* stored = PositionOfRow(row);
  if (!stored) return;
  // Copied because boxes and dialogs let other messages run, during which the store may change its
  // record.
  const VRM2_CHICANG_INDENT position = *stored;
  CTradeData& store = Store();
  if (!store.IsSymbolClosable(position.symbol)) {
    int enable = -1, tradable = -1;
    store.GetSymbolFlags(position.symbol, &enable, &tradable);
    // The caption differs in one case only: a click on the close cell of a symbol with enable 1
    // and tradable 3.
    const UINT caption = closeCell && enable == 1 && tradable == 3 ? 10027 : 31018;
    GetTradeShellServices().ShowMessageBoxEx(GetSymbolStateText(enable, tradable), LoadTextRes(caption), 0x30);
    return;
  }
  if (!controller) return;
  if (!controller->NoTradeDialogOpen()) {
    controller->BringTradeDialogToTop();
    return;
  }
  if (!CheckTradeConnected()) return;
  if (closeCell) {
    // With CloseMode 2 a single click on column 4 opens nothing. The double click closes the
    // position in that mode.
    if (store.GetTradeSettings().CloseMode != 2 && controller->m_pDlgPingCang) {
      // The close opens at the market price of the closing side, whatever the mode.
      const ProductEntry* product = store.FindProduct(store.MapProductName(position.symbol));
      if (!product) product = position.product;
      // Without a product the dialog is opened with price 0.
      const double price = product ? ClosePrice(position.direction, product->buyPrice, product->sellPrice) : 0.0;
      controller->m_pDlgPingCang->OpenForPosition(position, 0, FALSE, price);
      controller->m_pDlgPingCang->Popup();
    }
  } else {
    controller->m_pDlgStopLose->OpenForPosition(position, -1);
    controller->m_pDlgStopLose->ResetView(-1);
  }
  repaint();
}

// ---------------------------------------------------------------- position commands

bool CDlgIndent::PassPositionChecks(const VRM2_CHICANG_INDENT& position) {
  // A failed check already shows a message or brings the open dialog forward, so callers simply
  // return. A missing controller fails silently. After a true answer the controller is known to
  // exist.
  CTradeData& store = Store();
  if (!store.IsSymbolClosable(position.symbol)) {
    int enable = -1, tradable = -1;
    store.GetSymbolFlags(position.symbol, &enable, &tradable);
    GetTradeShellServices().ShowMessageBoxEx(GetSymbolStateText(enable, tradable), LoadTextRes(31018), 0x30);
    return false;
  }
  CPellantDlg* controller = g_pPellantDlg;
  if (!controller) return false;
  if (!controller->NoTradeDialogOpen()) {
    controller->BringTradeDialogToTop();
    return false;
  }
  return CheckTradeConnected() != 0;
}

// Gives 0 when no valid row has the focus. PositionOfRow answers null for 0, which ends the
// command.
int CDlgIndent::CurrentPositionRow() const {
  const int row = m_gridPositions.GetFocusCell().row;
  return row >= 1 && row < m_gridPositions.GetRowCount() ? row : 0;
}

// Works on the grid's focused row, so the menu and the double click move the focus before calling
// it.
void CDlgIndent::RunPositionCommand(UINT command) {
  const VRM2_CHICANG_INDENT* stored = PositionOfRow(CurrentPositionRow());
  if (!stored) return;
  // The record is copied before the checks, because their message box lets other messages run.
  const VRM2_CHICANG_INDENT position = *stored;
  CPellantDlg* controller = g_pPellantDlg;
  if (command == kCmdClosePosition) {
    // The one close road of every order path: its checks, then the close dialog to confirm in.
    CloseOrCancelTradeLine(0, RowId(position.key), 0);
    return;
  }
  if (command == kCmdBatchClose) {
    if (PassPositionChecks(position)) OpenBatchClose(position);
    return;
  }
  // The stop-loss dialog must have a window before it is used. An unknown command also ends here.
  if (command != kCmdPositionStops || !controller || !HasWindow(controller->m_pDlgStopLose.get())) return;
  if (!PassPositionChecks(position)) return;
  controller->m_pDlgStopLose->OpenForPosition(position, -1);
  controller->m_pDlgStopLose->ResetView(-1);
}

void CDlgIndent::ShowPositionsMenu(int row) {
  // No menu on the header or on a row whose position the store no longer has.
  if (row < 1 || !PositionOfRow(row)) return;
  // The menu's commands act on the grid's current row: the row clicked.
  m_gridPositions.SetFocusCell(row, 0);
  CSkinMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kCmdClosePosition, LoadTextRes(23340).GetString());
  menu.AppendMenu(MF_STRING, kCmdBatchClose, LoadTextRes(46111).GetString());
  menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
  menu.AppendMenu(MF_STRING, kCmdPositionStops, LoadTextRes(62006).GetString());
  const CPoint at = m_gridPositions.GetRowMenuPoint();
  // The chosen id comes back as the return value and is run directly below. 0 means the menu was
  // closed without a choice.
  const UINT chosen = UINT(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, this));
  if (chosen != 0) RunPositionCommand(chosen);
}

void CDlgIndent::OnPositionsDoubleClick(int row, int column) {
  if (row <= 0) return;
  // A single click on the level cells already leads to the stop-loss dialog, so a double click
  // there adds nothing.
  if (column == 5 || column == 6) return;
  m_gridPositions.SetFocusCell(row, column < 0 ? 0 : column);
  // Every remaining column goes through the usual close command. Only the close price in column 4
  // takes the direct way below.
  if (column != 4) {
    RunPositionCommand(kCmdClosePosition);
    return;
  }
  const VRM2_CHICANG_INDENT* stored = PositionOfRow(row);
  if (!stored) return;
  const VRM2_CHICANG_INDENT position = *stored;
  if (!PassPositionChecks(position)) return;
  CTradeData& store = Store();
  CPellantDlg* controller = g_pPellantDlg;
  // The counterpart of the test in OnPositionClick, so on column 4 only one of the two clicks acts
  // in a given mode. The controller can be used without a null test because PassPositionChecks has
  // required it.
  if (store.GetTradeSettings().CloseMode != 2 || !controller->m_pDlgPingCang) return;
  // Closes at once at the market price of the closing side (the open price would be refused or
  // fill far from what the trader sees).
  const ProductEntry* product = store.FindProduct(store.MapProductName(position.symbol));
  if (!product) product = position.product;
  // For direction 1 with buy price 10.52 and sell price 10.50 this gives 10.50, and for the other
  // direction 10.52.
  const double price = product ? ClosePrice(position.direction, product->buyPrice, product->sellPrice) : 0.0;
  controller->m_pDlgPingCang->OpenForPosition(position, 0, FALSE, price);
  controller->m_pDlgPingCang->Popup();
}
