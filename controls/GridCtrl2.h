// CtrlDll::CGridCtrl2: the control library's grid as the trade panels and dialogs call it, an
// adapter over the program's own grid: row 0 the fixed header, data rows from 1, per-cell data the
// grid never frees, check images, cell pictures and frames, and the notices NM_CLICK, NM_DBLCLK,
// NM_RCLICK, 2126 (a cell's own picture clicked) and 0xBD9 (a cell edited).
#pragma once

#include <memory>
#include <vector>

#include "controls/grid/GridCtrl.h"
#include "controls/grid/GridItem.h"
#include "platform/win/qt/GdiPlus.h"

// The control library's name for a cell record: the grid's GridItem. Its text is a CString
// value, so destroying a record frees only the text.
using _GV_ITEM = GridItem;

// Posted to the parent after an in-place edit of a cell; wParam carries a GridEditedCell that the
// receiver takes with TakeGridEditedCell (a message never delivered frees it itself).
constexpr UINT WM_GRID_CELL_EDITED = 0xBD9;
// WM_NOTIFY code of a click on a cell's own picture (SetCellImage).
constexpr int GVN_CELLPICTURECLICK = 2126;

struct GridEditedCell {
  int row = 0;
  int column = 0;
};
// The payload of WM_GRID_CELL_EDITED, owned by the caller from now on (null for none).
std::unique_ptr<GridEditedCell> TakeGridEditedCell(WPARAM wParam);

namespace CtrlDll {

class CGridCtrl2 : public CGridCtrl {
 public:
  // The check images of a tick column: 13 x 13, image 0 ticked and image 1 not ticked.
  static constexpr int kTicked = 0;
  static constexpr int kNotTicked = 1;
  static CImageList& CheckImages();

  // The counts are accepted and ignored, as the grid's own constructor does.
  CGridCtrl2(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);

  // Creates the grid child window; the name and style are the library's and are not needed.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, const WCHAR* name, DWORD style) {
    return CGridCtrl::Create(rect, parent, id);
  }
  using CGridCtrl::Create;

  // Applies the record's fields to its cell (text, colours, format, font as its mask says).
  BOOL SetItem(const _GV_ITEM* item) { return CGridCtrl::SetItem(item); }
  // The first data row whose cell in item->column holds item->text: 1 with the row written into
  // item->row, else 0.
  int FindItem(_GV_ITEM* item) const;
  LONG GetItemData(int row, int col) const;
  // Column -1 in the setters below means every cell of the row.
  BOOL SetItemImage(int row, int col, int image);
  int GetItemImage(int row, int col) const;
  COLORREF GetItemFgColour(int row, int col) const;
  BOOL SetItemSelectedFgColour(int row, int col, COLORREF colour);
  BOOL SetItemFormat(int row, int col, UINT format);
  UINT GetItemFormat(int row, int col) const;
  BOOL SetItemEnableCoverBk(int row, int col, BOOL cover);
  // The colour of the frame drawn round the cell while the pointer is over it or it was clicked.
  BOOL SetItemMouseOnAndClickFrame(int row, int col, COLORREF colour);
  // The cell's picture shows only while the pointer is over the cell.
  BOOL SetCellMouseMoveShowPic(int row, int col, BOOL onlyOnHover);
  // A picture of the cell's own (PNG resource, states, direction), drawn at its right end; a click
  // on it notifies 2126.
  BOOL SetCellImage(int row, int col, UINT imageId, int stateCount, int direction);
  // Pictures at the left and right end of the text (the cell does not own them).
  BOOL SetCellTextLeftRightImage(int row, int col, Gdiplus::Image* left, Gdiplus::Image* right);
  // The pictures the cell shows at the ends of its text; FALSE for no such cell.
  BOOL GetCellTextLeftRightImage(int row, int col, Gdiplus::Image** left, Gdiplus::Image** right) const;
  // The product-status flag: a mark in the cell's top-left corner.
  BOOL SetCellProductStatusEnable(int row, int col, BOOL on);
  BOOL GetCellProductStatusEnable(int row, int col) const;
  // Accepted and ignored (the order panel's hint kind 4).
  BOOL SetItemUserData(int row, int col, int kind, LPARAM data) { return IsValid(row, col < 0 ? 0 : col); }
  void EnableSelection(BOOL enable) { selectionEnabled = enable; }
  // Off: nothing paints until it is turned on again; on with `repaint`: the whole grid repaints.
  void SetRedraw(BOOL allow, BOOL repaint = FALSE);
  void Refresh();
  // Draws the cell (into `dc`, or the window for null).
  BOOL RedrawCell(int row, int col, CDC* dc) { return PaintCell(row, col, dc); }
  using CGridCtrl::RedrawCell;
  // Every column to its widest cell (style as the grid's AutoSizeColumn flags, 0 the grid's
  // own), plus `padding` pixels.
  void AutoSizeColumns(int style, int padding);
  using CGridCtrl::AutoSizeColumns;

  void FinishCellEdit(int row, int col, const WCHAR* text) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CCellID hoverCell{-1, -1};
  CCellID clickedCell{-1, -1};
  HBITMAP hoverBitmap = nullptr;     // kept for the owners
  std::vector<CString> hintList;     // kept for the owners

 private:
  template <class F>
  BOOL ForCells(int row, int col, F f);
  void SetHover(const CCellID& cell);
};

}  // namespace CtrlDll
