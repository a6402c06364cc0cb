// The quote board's hot path: its list repaints on every quote. DrawGrid of a 40-row by
// 20-column grid of prices (coloured texts, some flashing cells and trend marks) into a memory DC.
#include <benchmark/benchmark.h>

#include "bench/BenchApp.h"

#include <QApplication>

#include <cstdlib>

#include "controls/grid/GridCtrl.h"
#include "platform/win/MessageQueue.h"

namespace {

// Times CGridCtrl drawing itself into an in-memory bitmap. The one benchmark builds a grid with a
// header row above the data rows, gives every data cell a price, a colour and a format, and then
// redraws the unchanged grid in each iteration. All of that setup happens before the timed loop,
// so only DrawGrid is measured.
constexpr int kRows = 40;
constexpr int kColumns = 20;
constexpr int kColumnWidth = 80;
constexpr int kRowHeight = 20;

void BM_DrawQuoteBoardGrid(benchmark::State& state) {
  benchapp::EnsureApp();
  const int width = kColumns * kColumnWidth, height = (kRows + 1) * kRowHeight;
  CWnd owner;
  owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, width, height, nullptr, 0);
  CGridCtrl grid;
  grid.SetColumnCount(kColumns);
  grid.SetRowCount(kRows + 1);
  grid.SetFixedRowCount(1);
  grid.Create(CRect(0, 0, width, height), &owner, 1);
  for (int c = 0; c < kColumns; ++c) {
    grid.SetColumnWidth(c, kColumnWidth);
    CString header;
    header.Format(u"Col %d", c);
    grid.SetItemText(0, c, header);
  }
  // Runs to kRows inclusive because row 0 is the header, which makes 41 rows at 20 pixels, the 820
  // pixel bitmap height.
  for (int r = 0; r <= kRows; ++r) grid.SetRowHeight(r, kRowHeight);
  grid.sortOnClick = TRUE;
  grid.sortColumn = 3;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      CString price;
      // Row 1, column 0 gives 10 + 7 and 13, so the text is "17.13".
      price.Format(u"%d.%02d", 10 + (r * 7 + c) % 90, (r * 13 + c * 3) % 100);
      grid.SetItemText(r, c, price);
      CGridCellBase* cell = grid.GetCell(r, c);
      cell->SetTextClr((r + c) % 3 == 0 ? RGB(255, 0, 0) : (r + c) % 3 == 1 ? RGB(0, 160, 0) : CLR_DEFAULT);
      cell->SetFormat(DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
      // Flashes every seventh cell counted across rows: row 1, column 1 is 21, so it flashes.
      if ((r * kColumns + c) % 7 == 0) cell->SetFlash(TRUE);
      if (c == 2) cell->SetTrendMark(r % 4);
    }
  grid.SetFocusCell(5, 1);

  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, width, height);
  // The old bitmap is kept to be selected back after the loop, since locals die in reverse order
  // and bitmap goes before the dc that holds it.
  CBitmap* old = dc.SelectObject(&bitmap);
  for (auto _ : state) grid.DrawGrid(&dc);
  state.SetItemsProcessed(state.iterations() * (kRows + 1) * kColumns);
  state.SetLabel("41 x 20 cells into a memory DC");
  dc.SelectObject(old);
  grid.DestroyWindow();
  owner.DestroyWindow();
  PumpMessages();
}
BENCHMARK(BM_DrawQuoteBoardGrid)->Unit(benchmark::kMicrosecond);

}  // namespace
