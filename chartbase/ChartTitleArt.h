// The pictures the chart windows draw their pane titles with (the check box, close and frame of an
// indicator's title, by skin), the pane border's left-right cursor, an indicator title's header
// text and the default colours of indicator lines. Loaded once at start-up (LoadChartTitleArt);
// the K-line, intraday and tick charts read them while they paint.
#pragma once

#include "marketdata/IndicatorResultSet.h"
#include "platform/panelix/ImageObj.h"
#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

class CFormularContent;

// [0] for the white skin, [1] for the black ones.
struct TitleArt {
  CImageObj checkBox[2];
  CImageObj close[2];
  CImageObj frame[2];
  HCURSOR resizeCursor = nullptr;
};
TitleArt& ChartTitleArt();
// The slot of the current skin: 0 white, 1 black.
int ChartTitleArtSlot();
// Reads the pictures and the cursor from the program's folders.
void LoadChartTitleArt();
CImageObj& ChartTitleCheckBox();
CImageObj& ChartTitleFrame();
// "NAME(p1,p2,...)": the formula's parameters for the period kind, whole numbers; the name alone
// for a formula without parameters or none.
CString ChartIndicatorHeaderText(const CString& name, const CFormularContent* formula, int periodKind);
// Lines still without a colour (-1) take the palette's line colours in order (entries 72..77,
// then 80).
void AssignDefaultLineColours(IndicatorResultSet* set);
