// CGridCellBase: the abstract grid cell: its state flags and the decorations this program adds
// to the plain text cell. The grid creates, measures and deletes cells; owners set them through it.
#pragma once

#include <QImage>

#include <memory>

#include "controls/grid/InPlaceEditor.h"
#include "platform/win/String.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/GdiTypes.h"
#include "platform/win/qt/ImageList.h"

class CDC;
class CGridCtrl;
class CGridDefaultCell;

// The cell state word.
constexpr DWORD GVIS_FOCUSED = 0x1;
constexpr DWORD GVIS_SELECTED = 0x2;
constexpr DWORD GVIS_SPARE4 = 0x4;  // tested by HasStateFlag4 only
constexpr DWORD GVIS_READONLY = 0x8;
constexpr DWORD GVIS_FIXED = 0x10;
constexpr DWORD GVIS_FIXEDROW = 0x20;
constexpr DWORD GVIS_FIXEDCOL = 0x40;
constexpr DWORD GVIS_MODIFIED = 0x80;
constexpr DWORD GVIS_CHECKED = 0x100;
constexpr DWORD GVIS_FOURSTATE = 0x200;  // the button strip holds four states, not three
constexpr DWORD GVIS_FOURTHSTATE = 0x400;  // draw the fourth state of a four-state strip
constexpr DWORD GVIS_TIPENABLED = 0x800;
constexpr DWORD GVIS_SPARE1000 = 0x1000;  // tested by HasStateFlag1000 only

// "Not set, take the default cell's": the format marker (colours use CLR_DEFAULT, margins and
// images -1).
constexpr DWORD GRID_FORMAT_DEFAULT = 0xFFFFFFFFu;

// Button phases of a cell with a bitmap background.
constexpr int GRID_PHASE_NORMAL = 0;
constexpr int GRID_PHASE_HOVER = 1;
constexpr int GRID_PHASE_PRESSED = 2;

// What a cell's picture is made of, beyond the grid's colours and the cell's place: two cells of
// equal looks paint alike. A refresh compares looks to repaint only the cells that changed.
struct GridCellLook {
  CString text;
  COLORREF textColour = CLR_DEFAULT;
  COLORREF backColour = CLR_DEFAULT;
  COLORREF selBackColour = CLR_DEFAULT;
  DWORD state = 0;
  DWORD format = 0;
  int image = -1;
  int margin = 0;
  std::string font;  // vgdi::FontKeyOf of the cell's font; empty without one
  int trendMark = -1;
  int buttonPhase = 0;
  BOOL bitmapBackground = FALSE;
  BOOL flash = FALSE;
  BOOL showSelection = TRUE;
  BOOL checkBox = FALSE;
  BOOL checkBoxDisabled = FALSE;
  BOOL pictureCentred = FALSE;
  BYTE iconBeforeText = 1;
  BYTE buttonBitmapAlpha = 0;
  qint64 picture = 0, icon = 0, buttonBitmap = 0, toggleIcon = 0;  // QImage::cacheKey
  int toggleFrames = 0;
  BOOL toggleVertical = TRUE;
  BOOL toggleState = FALSE;
  BOOL splitText = FALSE;
  CString splitSeparator;
  COLORREF split1 = 0, split2 = 0;
  UINT splitFormat1 = 0, splitFormat2 = 0;
  bool operator==(const GridCellLook&) const = default;
};

class CGridCellBase {
 public:
  CGridCellBase();
  virtual ~CGridCellBase();
  CGridCellBase(const CGridCellBase&) = delete;
  CGridCellBase& operator=(const CGridCellBase&) = delete;

  virtual void SetText(const WCHAR* text) = 0;
  virtual void SetImage(int image) = 0;
  virtual void SetData(LONG data) = 0;
  virtual void SetState(DWORD state) { m_nState = state; }
  virtual void SetFormat(DWORD format) = 0;
  virtual void SetTextClr(COLORREF colour) = 0;
  virtual void SetBackClr(COLORREF colour) = 0;
  virtual void SetSelBackClr(COLORREF colour) = 0;
  // Copies the font into the cell; null returns the cell to the inherited font.
  virtual void SetFont(const LOGFONTW* font) = 0;
  virtual void SetMargin(int margin) = 0;
  virtual void SetGrid(CGridCtrl* grid) = 0;
  virtual void SetCoords(int row, int col) = 0;
  virtual int GetRow() const = 0;
  virtual int GetCol() const = 0;
  virtual void SetStateBits(DWORD bits, BOOL on);

  // Toggle icon: a strip of `frames` frames (stacked when vertical); the tag comes back unchanged.
  virtual void SetToggleIcon(int tag, HBITMAP strip, int frames, BOOL vertical);
  virtual int GetToggleFrameCount() const { return m_nToggleFrames; }
  virtual BOOL IsToggleStripVertical() const { return m_bToggleVertical; }
  virtual BOOL HasToggleFrames() const { return m_nToggleFrames > 0; }
  virtual int GetToggleTag() const { return m_nToggleTag; }

  // Split text: the text drawn as two parts around the separator, each in its colour and format.
  virtual void SetSplitText(const WCHAR* separator, COLORREF colour1, COLORREF colour2, UINT format1, UINT format2);
  virtual CString GetSplitSeparator() const { return m_strSplitSeparator; }
  virtual void GetSplitColours(COLORREF& colour1, COLORREF& colour2) const;
  virtual void GetSplitFormats(UINT& format1, UINT& format2) const;

  virtual void SetBitmapBackground(BOOL on) = 0;
  virtual BOOL HasBitmapBackground() const = 0;
  virtual void SetFlash(BOOL on) = 0;
  virtual BOOL IsFlashing() const { return m_bFlash; }
  virtual void SetCheckBox(BOOL on) = 0;
  virtual BOOL HasCheckBox() const { return m_bHasCheckBox; }
  virtual void SetCheckBoxDisabled(BOOL on) = 0;
  virtual BOOL IsCheckBoxDisabled() const { return m_bCheckBoxDisabled; }
  virtual void SetHandCursor(BOOL on) { m_bHandCursor = on; }
  virtual BOOL HasHandCursor() const { return m_bHandCursor; }
  // Pictures are held as shared images: the caller may drop its bitmap afterwards.
  virtual void SetIcon(HBITMAP icon, BOOL beforeText) = 0;
  virtual void SetPicture(HBITMAP picture, BOOL centred);
  virtual QImage GetPicture() const { return m_picture; }
  // The third argument is accepted and not used; `fourStates` sets or clears GVIS_FOURSTATE.
  virtual void SetButtonBitmap(HBITMAP strip, int unused, BOOL fourStates) = 0;
  virtual QImage GetButtonBitmap() const { return m_buttonBitmap; }
  // -1 none, 0 green, 1 red, 2 yellow, 3 and above white.
  virtual void SetTrendMark(int index) { m_nTrendMark = index; }
  virtual void SetShowSelection(BOOL on) = 0;
  // Makes the cell editable or not; copies the options record, and the spin range when
  // `numericSpin` is on. Null records leave the cell's own ones as they are.
  virtual void SetEditOptions(BOOL editable, const GridEditOptions* options, BOOL numericSpin,
                              const GridSpinRange* range) = 0;
  virtual BOOL IsEditable() const = 0;
  virtual BOOL IsFourStateBitmap() const { return (GetState() & GVIS_FOURSTATE) != 0; }
  virtual void SetFourStateBitmap(BOOL on) { SetStateBits(GVIS_FOURSTATE, on); }
  virtual BOOL IsFourthState() const { return (GetState() & GVIS_FOURTHSTATE) != 0; }
  virtual void SetFourthState(BOOL on) { SetStateBits(GVIS_FOURTHSTATE, on); }
  virtual BOOL IsTipEnabled() const { return (GetState() & GVIS_TIPENABLED) != 0; }
  virtual void SetTipEnabled(BOOL on) { SetStateBits(GVIS_TIPENABLED, on); }
  virtual void SetTipText(const WCHAR* text) { m_strTipText = text ? text : u""; }
  virtual CString GetTipText() const { return m_strTipText; }
  virtual RECT GetTipRect(int left, int top, int right, int bottom) const { return RECT{left, top, right, bottom}; }

  // Never null: an empty text is "".
  virtual const WCHAR* GetText() const = 0;
  virtual const WCHAR* GetTitleTipText() const { return GetText(); }
  virtual int GetImage() const = 0;
  virtual LONG GetData() const = 0;
  virtual DWORD GetState() const { return m_nState; }
  // Own format, else the default cell's; 0 without a grid.
  virtual DWORD GetFormat() const = 0;
  virtual COLORREF GetTextClr() const = 0;
  virtual COLORREF GetBackClr() const = 0;
  virtual COLORREF GetSelBackClr() const = 0;
  // Own font, else the default cell's; null without a grid.
  virtual const LOGFONTW* GetFont() const = 0;
  // A font object for drawing, kept alive by the caller's reference; null without a font.
  virtual std::shared_ptr<CFont> GetFontObject() const = 0;
  virtual CGridCtrl* GetGrid() const = 0;
  virtual IInPlaceEditor* GetEditWnd() const = 0;
  // Own margin, else the default cell's; 0 without a grid.
  virtual int GetMargin() const = 0;
  // The grid's default cell for this cell's fixed-row and fixed-column bits; null without a grid.
  virtual CGridDefaultCell* GetDefaultCell() const;
  virtual BOOL IsDefaultFont() const = 0;
  virtual BOOL IsEditing() const = 0;
  virtual BOOL IsFocused() const { return (GetState() & GVIS_FOCUSED) != 0; }
  virtual BOOL IsFixed() const { return (GetState() & GVIS_FIXED) != 0; }
  virtual BOOL IsFixedCol() const { return (GetState() & GVIS_FIXEDCOL) != 0; }
  virtual BOOL IsFixedRow() const { return (GetState() & GVIS_FIXEDROW) != 0; }
  virtual BOOL IsSelected() const { return (GetState() & GVIS_SELECTED) != 0; }
  virtual BOOL IsReadOnly() const { return (GetState() & GVIS_READONLY) != 0; }
  virtual BOOL IsModified() const { return (GetState() & GVIS_MODIFIED) != 0; }
  virtual BOOL HasStateFlag4() const { return (GetState() & GVIS_SPARE4) != 0; }
  virtual BOOL HasStateFlag1000() const { return (GetState() & GVIS_SPARE1000) != 0; }
  // True while pressed; `value` is set to 0.
  virtual BOOL IsPressed(int& value) const;

  // Copies the look and content of `cell`, inherited format and margin as explicit values.
  virtual void CopyFrom(const CGridCellBase& cell);
  virtual void Reset();

  // Moves the left edge past the cell's image when the grid's image list holds it; TRUE (the
  // text rectangle of a cell without an image is the rectangle itself).
  virtual BOOL AdjustRectForImage(RECT& rect) const;
  virtual BOOL GetTextRect(RECT& rect) const { return AdjustRectForImage(rect); }
  // Size of `text` in the cell's font and format plus its margins; a null text gives the
  // default cell's size. Without a DC it measures on the screen.
  virtual CSize GetTextExtent(const WCHAR* text, CDC* dc = nullptr) const;
  // The text extent plus the image and one pixel (two for a fixed cell): what auto-sizing fits.
  virtual CSize GetCellExtent(CDC* dc = nullptr) const;

  // Everything Draw paints the cell from (its rectangle and the grid's colours aside).
  virtual GridCellLook Look() const;
  // Paints the cell into `rect` (right and bottom inclusive): background or button strip,
  // fixed-cell lines, image, sort marker, check box, text and trend mark. FALSE, with nothing
  // drawn, without a grid, a DC or a default cell, or for an empty rectangle.
  virtual BOOL Draw(CDC* dc, int row, int col, CRect rect, BOOL erase = TRUE);
  // The coloured "#" six pixels after the text; nothing for a negative mark.
  virtual void DrawTrendMark(CDC* dc, CRect rect) const;
  // Prints the cell into `rect` in the grid's print colours; FALSE without a grid or DC or for
  // an empty rectangle.
  virtual BOOL PrintCell(CDC* dc, int row, int col, CRect rect);

  // Opens the in-place editor over `rect`, or forwards `ch` to the open one. The base opens nothing.
  virtual BOOL Edit(int row, int col, const RECT& rect, POINT point, UINT controlId, UINT ch, UINT spinControlId);
  virtual BOOL ValidateEdit(const WCHAR* text) { return TRUE; }
  virtual void EndEdit() {}
  virtual void OnEndEdit() {}

  // Hover and press, forwarded by the grid with the cell's rectangle (null: no repaint).
  virtual void OnMouseEnter(CGridCtrl* grid, const RECT* rect);
  virtual void OnMouseLeave(CGridCtrl* grid, const RECT* rect);
  virtual void OnClick(POINT point, CGridCtrl* grid, const RECT* rect);
  virtual void OnClickDown(POINT point, CGridCtrl* grid, const RECT* rect);
  virtual void OnRClick(POINT point) {}
  virtual void OnDblClick(POINT point) {}
  // Sets the arrow; TRUE.
  virtual BOOL OnSetCursor();

 protected:
  static QImage ImageOfBitmap(HBITMAP bitmap);
  void Invalidate(CGridCtrl* grid, const RECT* rect) const;

  DWORD m_nState = 0;
  BOOL m_bBitmapBk = FALSE;
  BOOL m_bFlash = FALSE;
  int m_nButtonPhase = GRID_PHASE_NORMAL;
  BOOL m_bHasCheckBox = FALSE;
  BOOL m_bCheckBoxDisabled = FALSE;
  BOOL m_bHandCursor = FALSE;
  int m_nTrendMark = -1;
  QImage m_picture;
  BOOL m_bShowSelection = TRUE;
  BOOL m_bPictureCentred = FALSE;
  QImage m_icon;
  BYTE m_bIconBeforeText = 1;
  QImage m_buttonBitmap;
  BYTE m_bButtonBitmapAlpha = 0;
  CString m_strTipText;
  int m_nToggleTag = 0;
  QImage m_toggleIcon;
  int m_nToggleFrames = 0;
  BOOL m_bToggleVertical = TRUE;
  BOOL m_bToggleState = FALSE;
  BOOL m_bSplitText = FALSE;
  CString m_strSplitSeparator;
  COLORREF m_crSplit1 = 0;
  COLORREF m_crSplit2 = 0;
  UINT m_nSplitFormat1 = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
  UINT m_nSplitFormat2 = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;
};
