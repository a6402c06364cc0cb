// ChartBenchKit: what the chart benchmarks share: an offscreen application, a screen of a given
// size, the real K-line store filled with a seeded random walk of one-minute bars and holding the
// default formula set, and a drawn-line manager stand-in that draws two-point lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chartwnd/VirtualScreen.h"
#include "drawlines/KlineDrawLineMgr.h"

namespace chartbench {

constexpr int kCode = 0x313031;

// The one QApplication (offscreen unless QT_QPA_PLATFORM says otherwise).
void EnsureApp();
// The hub's K-line store with `bars` one-minute bars of a seeded random walk for kCode, the
// product in the dictionary and the default formula set of the program folder registered.
// Returns false (and says why on stderr) when the formula set cannot be read.
bool FillStore(int bars, unsigned seed);
// `bars` bars of a seeded random walk for kCode in the store's series of `period`, the first at
// `first`, `step` seconds apart (FillStore's walk, for the other periods a page shows).
void FillPeriod(int period, int bars, unsigned seed, std::uint32_t first, std::uint32_t step);
// Seven whole days of kCode's minutes (a 24-hour session from 18:00 UTC) before the running one,
// with the market's clock in the running day: what the intraday chart shows.
void FillIntradayDays();
// 5000 ticks of kCode, one a second: what the tick chart shows.
void FillTicks();

// The program's language tables (the built program folder's lang) read as the running program
// reads them, through a home folder of this process that holds a link to them: the charts' labels
// and the cursor box's captions then show. Once per process.
void UseLanguageTables();

// A host window and a screen with layers 0-2, both width x height.
struct BenchScreen {
  BenchScreen(int width, int height);
  ~BenchScreen();
  CWnd host;
  CVirtualScreen screen;
};

// Stands in for a pane's drawn-line manager until the real managers exist: `count` two-point
// lines across the pane drawn through the same DC on layer 1.
class LineStandIn : public CKlineDrawLineMgr {
 public:
  LineStandIn(int pane, int count, int width, int top, int height);
  void Draw(CDC* dc) override;
  static std::string Name() { return "drawn lines: bench stand-in (two-point lines through the chart's DC)"; }

 private:
  int count_, width_, top_, height_;
};

}  // namespace chartbench
