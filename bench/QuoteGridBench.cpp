// The quote grid's refresh, which runs for every data burst of the quote board: a 100-row page
// with 20 columns through UpdateMarketDataEx and the common writer (the store answers at once
// from canned quotes), and WriteRowGeneric alone for one row.
#include <benchmark/benchmark.h>

#include "bench/QuoteBoardBenchKit.h"

#include <QApplication>

#include <cstdlib>

namespace {

constexpr int kRows = 100;

// A board of 100 products on the usual 20 columns, bids a point apart.
struct Board : benchboard::Board {
  Board() : benchboard::Board(kRows, benchboard::Columns(20), {3, 1.1f, 1.0f, 0.002f, 0.1f}) {}
  PageInfo tab{u"外汇", 0x080302};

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
