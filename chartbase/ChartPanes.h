// The pane bookkeeping the K-line, intraday and tick chart windows share over their five
// KLinePane records (0 the price pane, 1..4 sub-panes): counting, showing or hiding panes to a
// count with fresh indicators for new sub-panes, splitter visibility and limits, and the rows a
// dragged splitter moves between two panes.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "chartbase/ChartPane.h"
#include "chartbase/KLineDataPort.h"
#include "core/ChartStateField.h"
#include "marketdata/IndicatorResultSet.h"

using ChartPaneList = std::vector<std::unique_ptr<KLinePane>>;

// After a title's buttons were laid out again: when there are as many as before, each takes the
// flags (highlight, check box) of the one it replaces.
void KeepTitleButtonFlags(std::vector<TitleButton>& buttons, const std::vector<TitleButton>& kept);
// A title's buttons from (left, top), `height` rows high: the header `headerWidth` wide plus a
// margin, then a button `valueWidth` wide for each line of `set` that `listed` keeps (none when
// it is null). They are added to `buttons`, up to `right`: a button that would pass it, and
// every one after it, is not made.
void LayOutTitleButtonRow(std::vector<TitleButton>& buttons, const IndicatorResultSet& set, int left, int top, int height,
                          int headerWidth, int valueWidth, int right, bool (*listed)(const IndicatorLine&));
// Five panes: the price pane shown with weight 3.0 and `mainGridCount` grid rows, four hidden
// sub-panes with weight 0.8 and 3 grid rows, each bar reporting to `handler`.
ChartPaneList MakeChartPanes(CVirtualSplitterWndEventHandler* handler, int mainGridCount);
int CountShownPanes(const ChartPaneList& panes);
// The first shown sub-pane (1..4), -1 when none shows.
int FirstShownPane(const ChartPaneList& panes);
// Hides shown panes from the last one up, or shows hidden ones from the first on, until `n`
// show. Each newly shown sub-pane is handed to `name` with the next formula of `formulas` (in
// order, continuing after the last one taken) that is enabled, not a main-pane formula and not
// in `used`; it is not called when the list has run out.
void ShowPaneCount(ChartPaneList& panes, int n, std::vector<CString> used, const std::vector<KLineFormulaEntry>& formulas,
                   const std::function<void(int pane, const CString& formula)>& name);
// A pane record of a page's stream {int32 pane, int32 shown, ...}: the sub-pane it names shows or
// hides as it was saved (the price pane always shows; another number is skipped).
void TakeStoredPane(ChartPaneList& panes, const StateFieldBytes& record);
// A sub-pane record of a page's stream {int32 index 0..3, int32 name bytes} and its trailing name:
// the sub-pane (1..4) and its indicator's name (empty for no name). False for another index or a
// damaged name.
bool ReadStoredSubPane(const StateFieldBytes& record, std::span<const std::uint8_t> trailing, int* pane, CString* name);
// The sub-pane indicators of a chart restored on a page (`names`: index pane - 1, in and out, as
// its page record or the pane count's fill left them): setting.ini's name of a pane for the chart
// kind (0 K-line, 1 intraday, 2 tick) and `slot` wins where it names a registered formula; another
// shown sub-pane keeps its indicator unless none is registered under that name or setting.ini's
// name of another shown pane has it, and then takes the first enabled sub-pane formula that no
// shown sub-pane has.
void SettleRestoredSubPanes(const ChartPaneList& panes, int chartKind, int slot, std::vector<CString>& names);
// Each sub-pane's splitter bar becomes a hidden child of `owner` on `screen` (may be null), once.
void AttachPaneSplitters(ChartPaneList& panes, CVirtualScreen* screen, CVirtualWnd* owner);
// Shows each sub-pane's splitter bar as its pane shows (screen may be null).
void ShowPaneSplitters(ChartPaneList& panes, CVirtualScreen* screen);
// What a chart window lays out around its panes.
struct PaneRowsPlan {
  int rows = 0;                  // the window's rows
  int minHeight = 0;             // a pane's least height
  int stripRows = 0;             // the time strip
  bool stripUnderFirst = false;  // the strip follows the price pane, else the last pane
  int spareRows = 0;             // rows under everything that no pane needs while there is room
};
// Where the rows went.
struct PaneRowsLaid {
  int last = -1;       // the last pane given rows, -1 when none
  bool strip = false;  // the time strip has its rows
};
// Lays the shown panes out from the top (less one row per bar): heights by weight, at least the
// least height, the last pane taking what the rounding left, the time strip under the price pane
// or the last pane, the spare rows at the foot. A window too low for all of that gives its rows
// in the order of what matters: the price pane first, then the time strip, then the sub-panes in
// order while each keeps its least height; the spare rows go first. A shown pane left out gets no
// rows (height 0) and its bar hides. Moves and shows the bars on `screen` (may be null) to full
// `width`.
PaneRowsLaid LayoutPaneRows(ChartPaneList& panes, const PaneRowsPlan& plan, int width, CVirtualScreen* screen);
// The bars of the shown panes in the skin's colour: 0x1A1A1A on the white skin, else white.
void ColourPaneSplitters(ChartPaneList& panes, bool whiteSkin);
// Each shown sub-pane's bar may move up until the shown pane above keeps `minHeight` rows and
// down until its own pane does.
void SetPaneSplitterLimits(ChartPaneList& panes, int minHeight);
// After pane `id`'s bar was dragged to `newTop`: the rows move between the nearest shown pane
// above and pane `id`, whose weights follow their heights. Returns the pane above.
int MovePaneSplitter(ChartPaneList& panes, int id, int newTop);
