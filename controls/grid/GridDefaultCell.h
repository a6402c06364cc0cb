// CGridDefaultCell: one of a grid's four default cells (plain, fixed column, fixed row, fixed
// corner). Cells take from it what they leave unset; it also gives the default row and column size.
#pragma once

#include "controls/grid/GridCell.h"

class CGridDefaultCell : public CGridCell {
 public:
  // Format 0x8824, colours unset, the system's message font, measured on the screen.
  CGridDefaultCell();
  ~CGridDefaultCell() override;

  // A default cell keeps no data, state or coordinates of its own.
  void SetData(LONG) override {}
  void SetState(DWORD) override {}
  void SetCoords(int, int) override {}
  // Sets the default selected background, not the plain field.
  void SetSelBackClr(COLORREF colour) override { m_crDefaultSelBkClr = colour; }
  // Null is ignored; a font re-creates the font object and measures the defaults again.
  void SetFont(const LOGFONTW* font) override;
  // Always read-only.
  DWORD GetState() const override { return CGridCell::GetState() | GVIS_READONLY; }
  const LOGFONTW* GetFont() const override { return m_plfFont.get(); }
  std::shared_ptr<CFont> GetFontObject() const override { return m_font; }

  virtual int GetSpareValue() const { return m_nSpareValue; }
  virtual void SetSpareValue(int value) { m_nSpareValue = value; }
  virtual int GetDefaultWidth() const { return m_nDefaultWidth; }
  virtual int GetDefaultHeight() const { return m_nDefaultHeight; }
  virtual void SetDefaultWidth(int width) { m_nDefaultWidth = width; }
  virtual void SetDefaultHeight(int height) { m_nDefaultHeight = height; }
  virtual COLORREF GetDefaultSelBackClr() const { return m_crDefaultSelBkClr; }

  // Margin = a blank's width, width = that of " XXXXXXXXXXXX ", height = text height x 3 / 2,
  // measured on `dc` in the cell's font; without a DC: 3, 40 and 16.
  void MeasureDefaults(CDC* dc);

 protected:
  int m_nDefaultWidth = 30;
  int m_nDefaultHeight = 10;
  std::shared_ptr<CFont> m_font;
  int m_nSpareValue = 0;
  COLORREF m_crDefaultSelBkClr = 0x202020;
};
