// The skin resources the skinned dialogs and trade panels share (close and spin images, the
// title and text fonts with their LOGFONT copies), and the text and spin-box helpers of the
// order dialogs. The trading controller loads them at start and frees them when it closes.
#pragma once

#include "platform/win/qt/Font.h"
#include "platform/win/qt/ImageList.h"
#include "platform/win/qt/Wnd.h"

class IBaseSkinDialog;

// Process-wide, empty until LoadSkinResources.
extern CImageList& SkinCloseImages;     // 16 x 16: 0 normal, 1 hover, 2 pressed
extern CImageList& SkinSpinUpImages;    // 12 x 10, two images
extern CImageList& SkinSpinDownImages;  // 12 x 10, two images
extern CFont& SkinTitleFont;            // 13 px, 700
extern CFont& SkinTextFont;             // 14 px, 400
extern CFont& SkinTextFont2;            // 14 px, 400, a second object
extern LOGFONTW SkinTextLogFont;        // the description of SkinTextFont (grid cells)
extern LOGFONTW SkinTextLogFont2;       // the description of SkinTextFont2

// Creates the shared resources (image lists, then fonts, then the LOGFONT copies). A resource
// that cannot be made stays empty and draws nothing.
void LoadSkinResources();
// Deletes them; a second call finds nothing to delete and does nothing.
void FreeSkinResources();

// One line of text for DrawSkinText.
struct SkinTextItem {
  CString text;
  RECT rect{};
  COLORREF colour = 0;
  CDC* dc = nullptr;    // null: the window's client DC
  int fontKind = 0;     // 1 title font, 2 second text font, else the text font
  BOOL leftAlign = FALSE;  // FALSE centres the text
};

// Draws the item's text on one line, vertically centred, with an end ellipsis.
void DrawSkinText(CWnd* wnd, SkinTextItem item);

// The spin box around a visible edit of a skinned dialog: a frame from 1 px around the edit to
// 13 px past its right edge, the up arrow at the edit's top right and the down arrow 10 px
// below. Arrow `arrow` (up) and `arrow` + 1 (down) show pressed while the dialog's close hover
// holds its number with close pressed set; a disabled edit shows both pressed.
void DrawComboButtonFrame(IBaseSkinDialog* dialog, CWnd* edit, CDC* dc, int arrow);

// One line of text in `font` and `colour` on a transparent background, placed by DrawText's
// `format`; the DC's font is restored afterwards.
void DrawFontText(CDC* dc, CFont* font, const CString& text, const RECT& rc, COLORREF colour, UINT format);

// The cross of a dialog's close box, drawn in `colour` inside `box`; the DC's pen is restored.
void DrawCloseCross(CDC* dc, const RECT& box, COLORREF colour);

// Steps the decimal number of an edit by `step` up or down, written with `digits` decimals.
// An empty text goes up to 0 (and stays empty going down); 0 going down becomes empty.
void StepEditValue(CWnd* edit, BOOL up, int digits, double step, long long unused = 0);
