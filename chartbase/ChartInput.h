// The input steps the K-line, intraday and tick chart windows take alike: the view that hosts a
// window and the commands posted to it, the keys the view acts on, the title buttons lit under the
// pointer, and the pointer following a cross cursor a key moved.
#pragma once

#include <vector>

#include "chartbase/ChartPane.h"

class IChartView;
class CVirtualScreen;
class CVirtualWnd;

// The view's commands: open the selected indicator's parameters, delete the selected indicator.
constexpr UINT kChartIndicatorParamsCommand = 33416;
constexpr UINT kChartDeleteIndicatorCommand = 33415;

bool ChartPtIn(const RECT& r, int x, int y);
// The chart view that hosts the screen, null without one.
IChartView* ChartViewOf(CVirtualScreen* screen);
// Posts a command to the view that hosts the screen (nothing without one).
void PostChartCommand(CVirtualScreen* screen, UINT command);
// Enter switches the chart mode, Page Up and Page Down step the product (on `view`, which may be
// null). TRUE when the key is one of these, whether or not a view took it.
bool HandKeyToView(IChartView* view, UINT key);
// Lights the buttons under (x, y) and puts out the others; each button that changed adds its rect.
void HighlightTitleButtons(std::vector<TitleButton>& buttons, int x, int y, std::vector<RECT>& changed);
// The band between `start` and `current`: its four edges, one pixel wide and each with both its end
// pixels, are added to `out` (what a band's move or end repaints).
void AppendBandEdges(std::vector<RECT>& out, POINT start, POINT current);
// The time strip under the price pane: `height` rows from `top`, between `left` and `right`.
bool InTimeStrip(int x, int y, int top, int height, int left, int right);
// A drag of the time strip under way, or the pointer on the strip with no button down, shows the
// left-right arrows; TRUE when they show.
bool ShowTimeStripCursor(BOOL buttonDown, BOOL dragging, bool onStrip);
// A cross cursor moved by a key takes the pointer with it to (x, y) of `wnd` (nothing without a
// host window).
void MovePointerTo(CVirtualScreen* screen, CVirtualWnd* wnd, int x, int y);
