// TickRows: what the two tick lists (the panel beside the one-click panel and the full-window list)
// show of one tick: its texts, the price colour and arrow from its move against the tick before,
// where its row goes, and the time column's title with the user's time zone. Pure functions; the
// lists draw what these return.
#pragma once

#include "platform/win/String.h"
#include "platform/wire/MarketRecords.h"

// The arrow images (program PNG resources, 7 x 13 each).
constexpr UINT kTickArrowUpRed = 5645;
constexpr UINT kTickArrowDownRed = 590;
constexpr UINT kTickArrowUpGreen = 589;
constexpr UINT kTickArrowDownGreen = 5647;
constexpr int kTickArrowWidth = 7;
constexpr int kTickArrowHeight = 13;

// Palette entries of a price: the green and red of a move (which one means a rise follows the
// user's red-up flag) and the level colour of no move or no earlier tick.
constexpr int kTickGreenEntry = 172;
constexpr int kTickRedEntry = 173;
constexpr int kTickLevelEntry = 174;

// One tick as a row shows it.
struct TickRowView {
  CString time;    // "HH:MM:SS" in the user's time zone
  CString price;   // at the product's decimals
  CString volume;  // empty for a product without a volume column
  int priceEntry = kTickLevelEntry;  // palette entry of the price
  UINT arrow = 0;                    // image id; 0 draws no arrow
  bool operator==(const TickRowView&) const = default;
};

// Products of type 4 and 8 (the third type byte) have no volume column.
bool HasTickVolumeColumn(int productType);

// The row of `tick` with `earlier` the tick before it (null: none, drawn level without an arrow).
// The arrow follows the move in whole points at `decimals`, the colour the move against
// 10^-(dictDecimals + 1); the two rules usually agree. With redUp a rise is red and a fall green.
TickRowView MakeTickRow(const TickRecord& tick, const TickRecord* earlier, int decimals, int dictDecimals, bool redUp,
                        int productType);

// The slot (0 = top) of visible record i of a window of `count` records from `first`: the newest
// at the top, or the oldest with `oldestFirst`.
int TickRowSlot(int i, int first, int count, bool oldestFirst);

// The configured time-column title with "(GMT+d)" replaced by the zone's hours, sign always shown
// ("(GMT+8)", "(GMT-5)", "(GMT+0)"); the title is never used as a format.
CString FormatTickListTitle(const CString& title, int zoneHours);
