// PaintIndicatorLine: draws one output line of an indicator by its style and kind (plain and
// smooth series, two-point lines, polylines, sticks, icons, texts, coloured segments, volume
// sticks, dots, line sticks, colour sticks). The K-line, intraday and tick charts hand it their
// geometry, so it knows nothing of any one chart.
#pragma once

#include <functional>

#include "chartwnd/VirtualScreen.h"
#include "marketdata/IndicatorResultSet.h"
#include "marketdata/KLineBar.h"
#include "platform/win/qt/DC.h"

struct IndicatorPaintContext {
  std::function<int(int index)> barLeft;                 // left x of a bar slot
  std::function<bool(double value, int* y)> valueY;      // false: the value cannot be drawn
  int barWidth = 1;
  int firstVisible = 0;  // buffer indexes of the first and last shown bar
  int lastVisible = -1;
  int firstDrawn = 0;    // first bar painted (later than firstVisible in a partial repaint)
  int plotBottom = 0;
  const KLineBar* bars = nullptr;  // the main series, for the direction of volume sticks
  int barCount = 0;                // bars the array holds; points outside are skipped
  COLORREF rise = 0, fall = 0, flat = 0;
  COLORREF fallingVolumeStick = 0;
  bool volumeSet = false;  // a VOL or AMOUNT set: its volume-stick lines are not drawn
  bool smooth = false;     // one-pixel plain series through the anti-aliased plotter
  LayerBits* layer = nullptr;  // layer 0's pixels for the smooth path
  const LOGFONTW* textFont = nullptr;
};

// Draws the line over [max(firstDrawn, begin), min(lastVisible + 1, end)); nothing for an empty range.
void PaintIndicatorLine(CDC* dc, const IndicatorLine& line, const IndicatorPaintContext& ctx);
// One stick of a STICKLINE line in its normalised rectangle: filled with `fill`, or hollow as a
// line when one pixel wide or high and as an outline otherwise.
void DrawIndicatorStick(CDC* dc, const RECT& r, bool hollow, CBrush& fill);
// Layer 0's pixels with the window's origin in them, for the anti-aliased path; false when the
// window is not on the screen.
bool GetWindowLayerBits(CVirtualScreen* screen, CVirtualWnd* wnd, LayerBits* out);
// Row y of `wnd` from x1 to x2 (excluded, window coordinates) on `layer`: the pixels that still
// show the chart scheme's background take `colour` (dashed: three on, three off), so the row stays
// behind whatever is already drawn. Nothing when the window is not on the screen or the layer
// has no pixels. With `within` (window coordinates), only its pixels are looked at: painting
// passes its clip box, since pixels outside it are neither copied up nor shown by that paint.
void DrawRowOverBackground(CVirtualScreen* screen, CVirtualWnd* wnd, int layer, int x1, int x2, int y, COLORREF colour,
                           bool dashed, const RECT* within = nullptr);
// The pen of a line: width 1-7 solid; a dotted line (width + 100) one pixel with the dotted pattern.
void MakeIndicatorPen(CPen& pen, const IndicatorLine& line);
