// The prices the quote board shows are the quote store's, in grid and in tile mode, across a step
// of the broker's clock: every filled row's (tile's) buy and sell price equals the store's record
// for its product at the moment they are read, buy above sell, and at least one of them changed
// between the two reads.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "BoardE2eKit.h"
#include "E2eHarness.h"
#include "controls/grid/GridCtrl.h"
#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "quoteboard/ReportView.h"
#include "quoteboard/TradeCell.h"

namespace e2e {
namespace {

// The buy (ask) and sell (bid) text a row or a tile shows, by product code id.
struct ShownPrices {
  std::string buy;
  std::string sell;
  bool operator==(const ShownPrices&) const = default;
};
using Shown = std::map<int, ShownPrices>;

std::string BoardPricesText(const CString& text) { return text.ToUtf8(); }

int BoardPricesColumn(CGridCtrl& grid, int key) {
  for (int c = 0; c < grid.GetColumnCount(); ++c)
    if (int(grid.GetCell(0, c)->GetData()) == key) return c;
  return -1;
}

// What the grid's filled rows show (columns 2: buy price, 3: sell price).
Shown GridPrices(CReportView& board) {
  Shown out;
  CGridCtrl* grid = board.m_gridManager.m_pGrid;
  const MarketItemPage* rows = board.m_gridManager.m_pRows.get();
  if (!grid || !rows) return out;
  const int buy = BoardPricesColumn(*grid, 2), sell = BoardPricesColumn(*grid, 3);
  if (buy < 0 || sell < 0) return out;
  for (int i = 0; i < rows->count && i + 1 < grid->GetRowCount(); ++i) {
    if (rows->items[i].codeId <= 0) continue;
    out[rows->items[i].codeId] = {BoardPricesText(grid->GetItemText(i + 1, buy)),
                                  BoardPricesText(grid->GetItemText(i + 1, sell))};
  }
  return out;
}

// What the active tiles show on their buy and sell buttons.
Shown TilePrices(CReportView& board) {
  Shown out;
  for (CTradeCell* tile : board.m_tileBoard.m_activeTiles) {
    if (!tile || tile->m_quote.code == 0) continue;
    out[tile->m_quote.code] = {BoardPricesText(CTradeCell::FormatPrice(tile->m_quote.ask, tile->m_nDigits)),
                               BoardPricesText(CTradeCell::FormatPrice(tile->m_quote.bid, tile->m_nDigits))};
  }
  return out;
}

// Whether `text` shows `value` at the text's own number of decimals.
bool ShowsValue(const std::string& text, float value) {
  if (text.empty() || text == "---") return false;
  const std::size_t dot = text.find('.');
  const int decimals = dot == std::string::npos ? 0 : int(text.size() - dot - 1);
  const double shown = std::strtod(text.c_str(), nullptr);
  return std::abs(shown - double(value)) <= 0.5 * std::pow(10.0, -decimals) + 1e-9;
}

// Every product shown equals the store's record now, buy above sell; the failures as text.
std::string DifferencesFromTheStore(const Shown& shown) {
  std::string why;
  for (const auto& [code, prices] : shown) {
    MarketItem item;
    if (!CData::GetInstance()->GetMarketData()->GetOneMarket(code, &item, nullptr, false)) {
      why += "code " + std::to_string(code) + " not in the store; ";
      continue;
    }
    const bool buy = ShowsValue(prices.buy, item.buyPrice), sell = ShowsValue(prices.sell, item.sellPrice);
    if (!buy || !sell || !(item.buyPrice > item.sellPrice))
      why += item.code.ToUtf8() + " shows " + prices.buy + "/" + prices.sell + ", the store " + std::to_string(item.buyPrice) + "/" +
             std::to_string(item.sellPrice) + "; ";
  }
  return why;
}

}  // namespace

class BoardPricesE2e : public BoardE2eTest {};

TEST_F(BoardPricesE2e, GridAndTilesShowTheStoresPricesAcrossAClockStep) {
  CReportView* board = LogInToBoard();
  ASSERT_NE(board, nullptr);
  TerminalRun& t = Terminal();

  struct Mode {
    const char* name;
    int grid;
    Shown (*read)(CReportView&);
  } modes[] = {{"grid", 1, &GridPrices}, {"tiles", 0, &TilePrices}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    board->ShowTileBoard(mode.grid);
    // The board refreshes at most every 250 ms: the reads wait until it has caught up with the
    // store (the broker's clock stands between steps, so the store does too).
    Shown first;
    std::string why;
    ASSERT_TRUE(t.RunUntil([&] {
      first = mode.read(*board);
      why = DifferencesFromTheStore(first);
      return first.size() >= 2 && why.empty();
    })) << "before the step: " << first.size() << " products shown; " << why;
    t.RenderPng(board, std::string("board-prices-") + mode.name + "-1.png");

    Broker().Advance(5);
    Shown second;
    ASSERT_TRUE(t.RunUntil([&] {
      Broker().TickAgain();
      second = mode.read(*board);
      why = DifferencesFromTheStore(second);
      return second.size() == first.size() && why.empty() && second != first;
    })) << "after the step: " << second.size() << " products shown; " << why;
    int changed = 0;
    for (const auto& [code, prices] : second) changed += first.count(code) && !(first.at(code) == prices) ? 1 : 0;
    EXPECT_GE(changed, 1);
    t.RenderPng(board, std::string("board-prices-") + mode.name + "-2.png");
  }
}

}  // namespace e2e
