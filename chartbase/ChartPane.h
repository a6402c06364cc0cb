// The records the K-line, intraday and tick chart windows keep per pane (its rows, splitter,
// value range and title buttons), the rounding of a computed coordinate to a pixel that all
// three draw with, and the rules by which a small pane leaves out what it has no room for: value
// labels, title elements, price tags.
#pragma once

#include <utility>
#include <vector>

#include "chartwnd/VirtualSplitterWnd.h"
#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// One clickable element of a pane's title line: the header (name and parameters) or the entry of
// one listed line with its check box.
struct TitleButton {
  RECT rect{};  // window coordinates
  BYTE highlighted = 0;
  BYTE unused1 = 0;
  BYTE header = 0;
  BYTE laidOut = 0;    // made by the layout; the painter ignores a button without it
  BYTE lineShown = 1;  // the check box of a listed line
  BYTE unused2[3] = {0, 0, 0};
};
static_assert(sizeof(TitleButton) == 24);

// One pane: the main pane (index 0) or a sub-pane (1..4) with the splitter bar above it.
struct KLinePane {
  BOOL shown = FALSE;
  int height = 0;
  double weight = 0;       // share of the height when the panes are laid out
  BOOL hasSplitter = FALSE;
  int splitterY = 0;
  CVirtualSplitterWnd splitter;
  int limitUp = 0;         // how far the splitter may move up and down
  int limitDown = 0;
  double minimum = 0;      // value range of the pane (axis values)
  double maximum = 0;
  int gridCount = 0;
  double firstGrid = 0;
  double gridStep = 0;
  int repaintMark = -1;    // -1 repaint all, -2 painted, n >= 0 repaint from visible bar n on
  std::vector<TitleButton> titleButtons;
};

// Whether the pane is drawn: shown and given rows by the layout (a window too low for every
// shown pane leaves some out).
inline bool PaneHasRows(const KLinePane& pane) { return pane.shown && pane.height > 0; }

// Rounds a coordinate computed from a value: truncation, snapped to the next integer when within
// 0.01 of it. A NaN or infinite value gives 0 (callers test IsDrawable first).
int RoundNearIntK(float f);
// False for a NaN or infinite axis value or y: that point is not drawn.
bool IsDrawable(double v);

// A grid row of a pane's value axis: its y and label.
struct ValueAxisRow {
  int y = 0;
  CString text;
  bool labelled = true;  // false: the row's label would not fit, only its grid row is drawn
};

// Leaves out the labels (one text line `textHeight` high, centred on its row) that would lie
// over another label, over the rows `taken` ([top, bottom) spans of what matters more: the last
// price's tag) or outside [top, bottom]: the highest and the lowest row are kept first, then the
// others from the top, each only where it touches nothing kept.
void FitValueAxisLabels(std::vector<ValueAxisRow>& rows, int textHeight, int top, int bottom,
                        const std::vector<std::pair<int, int>>& taken = {});

// Moves a tag up or down into the rows [top, bottom): down to start at `top` when it starts
// above them, else up to end at `bottom` when it ends below them. Whether it now lies inside (a
// tag taller than the rows does not).
bool MoveTagInto(RECT* tag, int top, int bottom);

// The ask tag just over its row and the bid tag just under it (the other way round in a
// reversed pane), right-aligned 3 pixels left of `right` with 5 pixels more on their right. A
// wanted tag (`shown` set by the caller) stays shown while it reaches into the plot rows
// (plotTop, plotBottom); it is kept within [top, bottom) (the pane under its title) and left out
// where it does not fit there or, the bid tag, where it would touch the shown ask tag.
struct QuoteTagPlace {
  bool shown = false;
  RECT rect{};
};
void PlaceQuoteTags(QuoteTagPlace* ask, SIZE askSize, int askY, QuoteTagPlace* bid, SIZE bidSize, int bidY,
                    bool reversed, int right, int plotTop, int plotBottom, int top, int bottom);

// A title line laid out from the left: each element is drawn whole or not at all, and the first
// that would pass `right` ends the line (what follows it is left out too).
class TitleLineFit {
 public:
  explicit TitleLineFit(int right) : right_(right) {}
  // Whether an element from `left`, `width` wide, is drawn; one whose text does not fit its own
  // box (`whole` false) ends the line too.
  bool Fits(int left, int width, bool whole = true) {
    if (!whole || left + width > right_) full_ = true;
    return !full_;
  }
  // Ends the line: nothing more is drawn on it.
  void End() { full_ = true; }
  int Right() const { return right_; }

 private:
  int right_;
  bool full_ = false;
};
