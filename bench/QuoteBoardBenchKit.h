// What the quote-board benchmarks share: a grid manager on a 1400 x 900 owner window, with a page
// of offered products of one category (codes AAXUSD, ABXUSD, ...) and their quotes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "bench/BenchApp.h"
#include "core/StockPublic.h"
#include "quoteboard/GridManager.h"
#include "tests/quoteboard/QuoteBoardFakes.h"

namespace benchboard {

// The first `count` (at most 20) of the board's usual columns: (column id, width).
inline ColumnSet Columns(std::size_t count) {
  static const ColumnSet all = {{8, 90},  {3, 70},  {2, 70},  {21, 50}, {1, 70},     {4, 70},  {9, 70},
                                {10, 70}, {11, 70}, {12, 70}, {14, 70}, {17, 70},    {5, 140}, {26, 50},
                                {30, 50}, {15, 60}, {16, 60}, {0, 70},  {1536, 140}, {22, 50}};
  return ColumnSet(all.begin(), all.begin() + std::ptrdiff_t(std::min(count, all.size())));
}

// How the products are priced: product i bids `firstBid + i * bidStep` and asks `spread` above,
// the last price between the two; the day's range lies `range` either side of the bid and the
// previous close at its foot.
struct Prices {
  int digits;
  float firstBid;
  float bidStep;
  float spread;
  float range;
};

// The application exists before any grid object is made.
struct AppFirst {
  AppFirst() { benchapp::EnsureApp(); }
};

struct Board : AppFirst {
  FakeTrading trading;
  FakeMarket market;
  CWnd owner;
  CGridManager manager;

  Board(int rows, const ColumnSet& columns, const Prices& prices) {
    trading.settings.TradeMode = 1;
    owner.CreateEx(0, nullptr, u"board", WS_POPUP, 0, 0, 1400, 900, nullptr, 0);
    manager.Create(&owner);
    manager.ApplyColours();
    for (int i = 0; i < rows; ++i) {
      // Distinct leading letters: the code packs the first three.
      const std::string text = std::string{char('A' + i / 26), char('A' + i % 26), 'X'} + "USD";
      trading.AddProduct(text, prices.digits, 1, {0.1, 1}, 10, 0.5);
      MarketItem item;
      item.codeId = FakeTrading::Code(text);
      item.code = CString("FX/" + text);
      item.name = item.code;
      item.sellPrice = prices.firstBid + float(i) * prices.bidStep;
      item.buyPrice = item.sellPrice + prices.spread;
      item.last = item.sellPrice + prices.spread / 2;
      item.prevClose = item.sellPrice - prices.range;
      item.high = item.sellPrice + prices.range;
      item.low = item.sellPrice - prices.range;
      item.precedence = 1;
      item.valid = 1;
      item.typeKey[0] = 0x02, item.typeKey[1] = 0x03, item.typeKey[2] = 0x08;
      market.page.push_back(item);
    }
    manager.InitGridList(columns);
    manager.PrepareRows(rows);
  }
  ~Board() { owner.DestroyWindow(); }
};

}  // namespace benchboard
