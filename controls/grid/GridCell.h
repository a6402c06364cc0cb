// CGridCell: the ordinary text cell of the grid control. The grid's cell factory makes these
// unless an owner sets another class; the virtual-mode display path fills one shared instance.
#pragma once

#include <memory>

#include "controls/grid/GridCellBase.h"

// Setters store raw values, markers included, and do not repaint. Format, font and margin are
// resolved against the default cell on reading, so a later change to the default cell shows in
// cells that have no value of their own. The colour getters return CLR_DEFAULT as it stands, and
// the caller has to resolve it.
class CGridCell : public CGridCellBase {
 public:
  CGridCell();
  ~CGridCell() override;

  void SetText(const WCHAR* text) override { m_strText = text ? text : u""; }
  void SetImage(int image) override { m_nImage = image; }
  void SetData(LONG data) override { m_lParam = data; }
  void SetFormat(DWORD format) override { m_nFormat = format; }
  void SetTextClr(COLORREF colour) override { m_crFgClr = colour; }
  void SetBackClr(COLORREF colour) override { m_crBkClr = colour; }
  void SetSelBackClr(COLORREF colour) override { m_crSelBkClr = colour; }
  void SetFont(const LOGFONTW* font) override;
  void SetMargin(int margin) override { m_nMargin = margin; }
  void SetGrid(CGridCtrl* grid) override { m_pGrid = grid; }
  // Edit does not read these coordinates; it works from the row and column passed to it.
  void SetCoords(int row, int col) override {
    m_nRow = row;
    m_nCol = col;
  }
  int GetRow() const override { return m_nRow; }
  int GetCol() const override { return m_nCol; }

  void SetBitmapBackground(BOOL on) override { m_bBitmapBk = on; }
  BOOL HasBitmapBackground() const override { return m_bBitmapBk; }
  void SetFlash(BOOL on) override { m_bFlash = on; }
  void SetCheckBox(BOOL on) override { m_bHasCheckBox = on; }
  void SetCheckBoxDisabled(BOOL on) override { m_bCheckBoxDisabled = on; }
  void SetIcon(HBITMAP icon, BOOL beforeText) override;
  void SetButtonBitmap(HBITMAP strip, int unused, BOOL fourStates) override;
  void SetShowSelection(BOOL on) override { m_bShowSelection = on; }
  void SetEditOptions(BOOL editable, const GridEditOptions* options, BOOL numericSpin,
                      const GridSpinRange* range) override;
  BOOL IsEditable() const override { return m_bEditable; }

  // Points into the cell's own string, so take a copy before calling SetText or Reset.
  const WCHAR* GetText() const override { return m_strText.GetString(); }
  int GetImage() const override { return m_nImage; }
  LONG GetData() const override { return m_lParam; }
  DWORD GetFormat() const override;
  COLORREF GetTextClr() const override { return m_crFgClr; }
  COLORREF GetBackClr() const override { return m_crBkClr; }
  COLORREF GetSelBackClr() const override { return m_crSelBkClr; }
  const LOGFONTW* GetFont() const override;
  std::shared_ptr<CFont> GetFontObject() const override;
  CGridCtrl* GetGrid() const override { return m_pGrid; }
  IInPlaceEditor* GetEditWnd() const override { return m_pEditWnd; }
  int GetMargin() const override;
  // CopyFrom asks this to decide between copying a font and passing null, which keeps the copy
  // inheriting.
  BOOL IsDefaultFont() const override { return !m_plfFont; }
  BOOL IsEditing() const override { return m_bEditing; }

  void Reset() override;

  BOOL Edit(int row, int col, const RECT& rect, POINT point, UINT controlId, UINT ch, UINT spinControlId) override;
  void EndEdit() override;
  // The editor has closed: the cell forgets it.
  void OnEndEdit() override;

  // On a header cell: the grid refuses to sort by this column.
  virtual void SetSortDisabled(BOOL on) { m_bSortDisabled = on; }
  virtual BOOL IsSortDisabled() const { return m_bSortDisabled; }

 protected:
  BOOL m_bSortDisabled = FALSE;
  CString m_strText;
  LONG m_lParam = 0;
  int m_nImage = -1;
  // GRID_FORMAT_DEFAULT marks "inherit"; 0 cannot, since it is a valid format (left, top).
  DWORD m_nFormat = GRID_FORMAT_DEFAULT;
  COLORREF m_crFgClr = CLR_DEFAULT;
  COLORREF m_crBkClr = CLR_DEFAULT;
  // Starts as a real colour, not CLR_DEFAULT, unlike the other two.
  COLORREF m_crSelBkClr = 0x202020;
  // Null while the font is inherited. GetFont hands out this pointer, which dies on
  // SetFont(nullptr) or Reset.
  std::unique_ptr<LOGFONTW> m_plfFont;
  // -1 means inherit, so a margin of 0 is a real setting and overrides the default cell's.
  int m_nMargin = -1;
  int m_nRow = -1;
  int m_nCol = -1;
  // Set by Edit and cleared by OnEndEdit; while it is set, Edit opens no second editor.
  BOOL m_bEditing = FALSE;
  CGridCtrl* m_pGrid = nullptr;
  // Not deleted by the cell; it is only valid until OnEndEdit.
  IInPlaceEditor* m_pEditWnd = nullptr;
  BYTE m_bEditable = 0;
  BYTE m_bNumericSpin = 0;
  // Allocated on the first range given. Null means Edit leaves the spin control's range, step and
  // position alone.
  std::unique_ptr<GridSpinRange> m_pSpinRange;
  std::unique_ptr<GridEditOptions> m_pEditOptions;
};
