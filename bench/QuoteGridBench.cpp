// The quote grid's refresh, which runs for every data burst of the quote board: a 100-row page
// with 20 columns through UpdateMarketDataEx and the common writer (the store answers at once
// from canned quotes), and WriteRowGeneric alone for one row.
#include <benchmark/benchmark.h>

#include "bench/BenchApp.h"

#include <QApplication>

#include <cstdlib>

#include "quoteboard/GridManager.h"
#include "tests/quoteboard/QuoteBoardFakes.h"

namespace {

constexpr int kRows = 100;
const ColumnSet kColumns = {{8, 90},  {3, 70},  {2, 70},  {21, 50}, {1, 70},   {4, 70},  {9, 70},
                            {10, 70}, {11, 70}, {12, 70}, {14, 70}, {17, 70},  {5, 140}, {26, 50},
                            {30, 50}, {15, 60}, {16, 60}, {0, 70},  {1536, 140}, {22, 50}};

// The application exists before any grid object is made.
struct AppFirst {
  AppFirst() { benchapp::EnsureApp(); }
};

// A manager with its grid, 100 offered products and a page of their quotes.
struct Board : AppFirst {
  FakeTrading trading;
  FakeMarket market;
  CWnd owner;
  CGridManager manager;
  PageInfo tab{u"外汇", 0x080302};

  Board() {
    trading.settings.TradeMode = 1;
    owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 1400, 900, nullptr, 0);
    manager.Create(&owner);
    manager.ApplyColours();
    for (int i = 0; i < kRows; ++i) {
      // Three distinct leading letters: the code packs them.
      const std::string text = std::string{char('A' + i / 26), char('A' + i % 26), 'X'} + "USD";
      trading.AddProduct(text, 3, 1, {0.1, 1}, 10, 0.5);
      MarketItem item;
      item.codeId = FakeTrading::Code(text);
      item.code = CString("FX/" + text);
      item.name = item.code;
      item.sellPrice = 1.1f + i;
      item.buyPrice = 1.102f + i;
      item.last = 1.101f + i;
      item.prevClose = 1.0f + i;
      item.high = 1.2f + i;
      item.low = 0.9f + i;
      item.precedence = 1;
      item.valid = 1;
      item.typeKey[0] = 0x02, item.typeKey[1] = 0x03, item.typeKey[2] = 0x08;
      market.page.push_back(item);
    }
    manager.InitGridList(kColumns);
    manager.PrepareRows(kRows);
  }
  // Moves every price a little, so the writers find changes.
  void Move(int step) {
    for (MarketItem& item : market.page) {
      const float delta = (step % 2 ? 0.001f : -0.001f);
      item.sellPrice += delta;
      item.buyPrice += delta;
      item.last += delta;
    }
  }
};

void BM_RefreshPage(benchmark::State& state) {
  Board board;
  int step = 0;
  for (auto _ : state) {
    board.Move(++step);
    board.manager.UpdateMarketDataEx(board.tab, nullptr, FALSE);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RefreshPage)->Unit(benchmark::kMillisecond);

void BM_WriteRowGeneric(benchmark::State& state) {
  Board board;
  board.manager.UpdateMarketDataEx(board.tab, nullptr, FALSE);
  int step = 0;
  for (auto _ : state) {
    MarketItem& item = board.manager.m_pRows->items[0];
    item.buyPrice += (++step % 2 ? 0.001f : -0.001f);
    board.manager.WriteRowGeneric(1, 0);
  }
}
BENCHMARK(BM_WriteRowGeneric)->Unit(benchmark::kMicrosecond);

}  // namespace
