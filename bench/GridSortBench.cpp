// The quote board's local sort: a decimal column of 2,000 rows sorted by the grid itself
// (rows move whole), as when the trader clicks a price column the owner does not sort.
#include <benchmark/benchmark.h>

#include "bench/BenchApp.h"

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/grid/GridCtrl.h"

namespace {

constexpr int kRows = 2000;
constexpr int kColumns = 12;

// Prices with five decimals in a fixed scrambled order.
std::vector<CString> Prices() {
  std::vector<CString> out;
  for (int i = 0; i < kRows; ++i) {
    const int ticks = (i * 7919) % 100000;
    out.push_back(CString((std::to_string(1000 + ticks / 100) + "." + std::to_string(10000 + ticks % 100)).c_str()));
  }
  return out;
}

void BM_GridDecimalSort(benchmark::State& state) {
  benchapp::EnsureApp();
  CGridCtrl grid;
  grid.SetColumnCount(kColumns);
  grid.SetRowCount(kRows + 1);
  grid.SetFixedRowCount(1);
  grid.SetColumnSortKind(3, GRID_SORT_DECIMAL);
  const std::vector<CString> prices = Prices();
  bool ascending = true;
  for (auto _ : state) {
    state.PauseTiming();
    for (int r = 1; r <= kRows; ++r) grid.GetCell(r, 3)->SetText(prices[std::size_t(r - 1)]);
    state.ResumeTiming();
    grid.SortItems(3, ascending);
    ascending = !ascending;
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GridDecimalSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
