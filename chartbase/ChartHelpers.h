// The numeric and indicator helpers the intraday and tick charts share: value snapping to a number
// of decimals, the pixel rounding every chart coordinate goes through, default line colours, the
// rule which indicator lines a title lists, and the rows of the cross-cursor box.
#pragma once

#include "marketdata/IndicatorResultSet.h"
#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// v at d decimals (d < 0: tens), with a remainder within `window` of a whole number taken as that
// number; mode 0 truncates, -1 floors, +1 ceils. A value that is not finite comes back unchanged.
float SnapToDigitsWindow(float v, int d, int mode, float window);
// The intraday chart's snap: a 0.02 window.
float SnapToDigits(float v, int d, int mode);
// The tick chart's snap: a 0.01 window.
float SnapToDigitsT(float v, int d, int mode);
// A pixel coordinate computed from a value: truncation, snapped to the neighbouring whole number
// within 0.01. A NaN or infinite value gives 0; huge values are held within the int range.
int RoundNearInt(float v);
// Gives lines 0..5 without a colour the palette's entries 72..77 and later ones entry 80.
void FillDefaultLineColours(IndicatorResultSet* set);
// The lines the intraday and tick titles list (with a check box and a value): every line except
// the STICKLINE lines (style 0, kind 3). The painters, title layouts and hit tests all count by it.
bool IsListedChartLine(const IndicatorLine& line);
// The listed line that title button `button` (1-based: button 0 is the header) belongs to;
// -1 when there is none.
int ListedLineOfButton(const IndicatorResultSet& set, int button);

class CFormularContent;

// Whether a formula's sub-pane shows whole numbers: its category is one of the language's two
// volume categories (texts 6132 and 6133; a text the language lacks matches nothing).
bool CountsWholeNumbers(const CFormularContent* formula);
// The value range of a sub-pane's set before the chart's snapping: the set's own range widened to
// its fixed levels (the indicator table's, else the formula's reference lines) and to 0 for stick
// styles; without data "VOL" spans 0 .. volumeMax and anything else 0 .. 0.
void SubPaneRange(const IndicatorResultSet& set, double volumeMax, double* low, double* high);

// One row of the cross-cursor box: its text and colour.
struct InfoRow {
  CString text;
  COLORREF colour = 0;
};
