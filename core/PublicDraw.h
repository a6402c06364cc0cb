// CPublicDraw: the fonts, bitmaps, colours and 16 x 16 image list that painting code all over
// the program shares, handed out by index, and small drawing helpers (a cell text, a one-pixel
// line, wrapped text, the look of a plain list grid). UI thread only.
#pragma once

#include <array>

#include "platform/win/qt/DC.h"
#include "platform/win/qt/ImageList.h"

class CGridCtrl;

class CPublicDraw {
 public:
  static constexpr int kFontCount = 24;   // font indexes 0-23
  static constexpr int kBrushKinds = 99;  // bitmap kinds 0-98
  static constexpr int kColorKinds = 39;  // colour kinds 0-38
  // Bitmap resources read by the look of plain list grids.
  static constexpr UINT kListHeaderBitmap = 51016;

  // The one object, created and filled on first use; never freed during the run.
  static CPublicDraw* GetInstance();
  virtual ~CPublicDraw();
  CPublicDraw(const CPublicDraw&) = delete;
  CPublicDraw& operator=(const CPublicDraw&) = delete;

  // The font of an index: 1, 2 and 10 in the form of the interface language in force now;
  // null for 11-14 and, with one log line, for an index outside 0-23.
  CFont* GetFont(int index);
  // The bitmap of a kind: a loaded picture, an empty bitmap object, or null (see the tables);
  // null, with one log line, for a kind outside 0-98.
  CBitmap* GetBrush(int kind);
  // The colour of a kind; 12 and 13 are the configured rise and fall colours at each call.
  // 0, with one log line, for a kind outside 0-38.
  COLORREF GetColor(int kind) const;
  // Gives a plain list grid the shared look (header picture, stripes, lines and colours);
  // nothing for a null grid. Defined with the list-grid set-up in controls/ListGridSetup.cpp,
  // since core may not reach the grid.
  void ApplyGridStyle(CGridCtrl* grid);

  // Read directly by callers too.
  std::array<CFont, kFontCount> m_fonts;       // the language of creation for 1, 2 and 10
  std::array<CFont, 3> m_englishFonts;         // 1, 2 and 10 while the language is English
  CFont m_spareFont;                           // 14 px "宋体", not handed out by index
  std::array<CBitmap, kBrushKinds> m_bitmaps;  // by kind; 92 shares 86's picture
  std::array<CBitmap, 5> m_spareBitmaps;       // loaded, not handed out by kind
  CImageList m_imageList;                      // 16 x 16 images of bitmap 266

 private:
  CPublicDraw();
  void CreateFonts();
  void LoadBitmaps();
};

// Draws one text in the rectangle, transparent, in the colour: single-line (0x8024) or
// word-wrapped (0x8014) with an end ellipsis; alignment 0 right, 2 centred, anything else left;
// font number 0, 1, 3, 4, 5 -> font 16, 17, 19, 20, 21, any other -> 18. The DC's font is
// restored. Nothing for a null DC.
void DrawCellText(const CString& text, const RECT& rect, int align, int fontNumber, BOOL multiLine, COLORREF color,
                  CDC* dc);
// Draws a single-line text (a price, a change, a profit) whole in a box of fixed width: in the DC's
// font when it fits, else in the same face made smaller, a pixel at a time, until it does with two
// pixels to spare at each edge (never under 6 pixels high, and then left-aligned so its first digits
// show). The DC's font is restored.
void DrawTextFitted(CDC* dc, const CString& text, CRect rect, UINT format);
// True for a text that reads as a figure: at least one digit, and otherwise only signs, points,
// commas, spaces and a per cent sign ("2359.8701171875", "-0.35%", "+12.50").
bool ReadsAsFigure(const CString& text);
// Draws a figure whole (fitted as DrawTextFitted does, never elided) and any other text as given:
// a cut price reads as another price, a cut word still reads as the word.
void DrawTextFigureWhole(CDC* dc, const CString& text, CRect rect, UINT format);
// A solid one-pixel line from (x1, y1) to (x2, y2), end point left out; the DC's pen is
// restored. `unused` is ignored.
void DrawLine(CDC* dc, COLORREF color, int unused, int x1, int y1, int x2, int y2);
// Draws the text word-wrapped into rows of 20 px, the last row ending with an ellipsis;
// nothing for a null DC or a rectangle under 20 px high.
void DrawWrappedText(CDC* dc, const CString& text, const RECT& rect);
