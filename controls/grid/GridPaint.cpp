// Painting the grid: the visible grid into a DC, its background bands, and single cells, rows
// and columns drawn straight into the window.
#include <algorithm>
#include <memory>
#include <vector>

#include "controls/FocusMark.h"
#include "controls/grid/GridCtrl.h"

namespace {

// Fills `rect` (right and bottom left out) unless it is empty.
void FillArea(CDC* dc, const CRect& rect, COLORREF colour) {
  if (!rect.IsRectEmpty()) dc->FillSolidRect(&rect, colour);
}

}  // namespace

// Body row k shows data row firstDataRow + k, counting k from 0, so the last one shows (rowCount -
// fixedRowCount) + firstDataRow - 1. With 10 body rows and 100 data rows, firstDataRow 91 ends
// exactly on 100 and gives FALSE, while 92 would need row 101 and gives TRUE.
BOOL CGridCtrl::IsLastRowBeyondData() const {
  return virtualRowMode && (rowCount - fixedRowCount) + firstDataRow - 1 > virtualRowTotal;
}

// Shared by the full paint and by PaintCell, so a cell looks the same either way. `rect` is
// inclusive: its right and bottom are the cell's last pixels. A position without a cell draws
// nothing and leaves the background showing.
void CGridCtrl::DrawCell(CDC* dc, int row, int col, const CRect& rect) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  cell->SetCoords(row, col);
  cell->Draw(dc, row, col, rect);
  // A grid in its dialog's Tab walk marks the cell that takes the keys while it holds them.
  if (tabLeavesGrid && focusCell == CCellID(row, col) && ShowsFocusMark(*this)) {
    // A cell without a text colour of its own reports CLR_DEFAULT, which is no paintable colour,
    // so the default cell's colour stands in.
    const COLORREF text = cell->GetTextClr() != CLR_DEFAULT ? cell->GetTextClr() : defaultCell.GetTextClr();
    DrawFocusMark(dc, CRect(rect.left + 1, rect.top + 1, rect.right, rect.bottom), text);
  }
}

// Paints in layers: background bands, then cells block by block, then grid lines on top. The lines
// share the last pixel column and row of the cells, so drawing them earlier would let the cells
// cover them.
void CGridCtrl::DrawGrid(CDC* dc) {
  if (!allowDraw || !dc) return;
  CRect clip;
  if (dc->GetClipBox(&clip) == ERROR) return;
  EraseBackground(dc);

  const int fixedRowHeight = GetFixedRowHeight();
  const int fixedColWidth = GetFixedColumnWidth();
  GetTopLeftNonFixedCell(TRUE);
  CRect visRect;
  const CCellRange visible = GetVisibleNonFixedCellRange(&visRect, TRUE);
  // The owner hears the visible range before the first body cell is fetched, so it can load those
  // rows together. The call with -1 in all four places at the end of the paint closes this one.
  if (virtualMode) SendCacheHint(visible.minRow, visible.minCol, visible.maxRow, visible.maxCol);

  // In virtual-row mode the last grid row may lie beyond the owner's data: it shows background.
  const int lastRow = rowCount - 1;
  // The row is left out only when it is both without data and in view. Further down, the same flag
  // fills its place with background.
  const bool skipLastRow = IsLastRowBeyondData() && visible.maxRow == lastRow && lastRow >= fixedRowCount;

  // Rows r0..r1 from y by columns c0..c1 from x; cells are inclusive rectangles. Only rows that
  // meet the clip box are drawn, and each walk stops at the first cell starting past it.
  auto drawBlock = [&](int r0, int r1, int y, int c0, int c1, int x0) {
    for (int row = r0; row <= r1; ++row) {
      const int height = GetRowHeight(row);
      // A hidden row takes no space, so y stays where it is for the next row.
      if (height <= 0) continue;
      const int top = y;
      y += height;
      if (top >= clip.bottom) break;
      // y has already moved past the row here, so rows that are skipped still push the later ones
      // to their right place.
      if (y <= clip.top || (skipLastRow && row == lastRow)) continue;
      int x = x0;
      for (int col = c0; col <= c1; ++col) {
        const int width = GetColumnWidth(col);
        if (width <= 0) continue;
        const int left = x;
        x += width;
        if (left >= clip.right) break;
        if (x <= clip.left) continue;
        // A cell wholly outside a scattered update region is left alone (a fixed cell's lines
        // reach one pixel left of its rectangle).
        const bool fixed = row < fixedRowCount || col < fixedColumnCount;
        // x and y are already one past the cell, as RectVisible expects of right and bottom. The
        // cell itself gets x - 1 and y - 1: a 50 pixel column at 0 is drawn as 0 to 49 and the
        // next one starts at 50.
        const CRect reach(fixed ? left - 1 : left, top, x, y);
        if (!dc->RectVisible(&reach)) continue;
        DrawCell(dc, row, col, CRect(left, top, x - 1, y - 1));
      }
    }
  };

  // The fixed corner, then the fixed columns of the visible rows.
  drawBlock(0, fixedRowCount - 1, 0, 0, fixedColumnCount - 1, 0);
  drawBlock(visible.minRow, visible.maxRow, fixedRowHeight, 0, fixedColumnCount - 1, 0);

  // Group-header rows: cell i spans up to the column its data names, right after the span
  // before it; x(n) sums the widths from the first shown column up to column n - 1.
  auto spanX = [this](int n) {
    // Counting starts at leftColumnOffset, so columns scrolled off to the left add nothing and a
    // header over them shrinks with them.
    int x = 0;
    for (int c = std::max(leftColumnOffset, 0); c < n && c < columnCount; ++c) x += std::max(GetColumnWidth(c), 0);
    return x;
  };
  int y = 0;
  for (int row = 0; row < headerRow && row < rowCount; ++row) {
    const int height = GetRowHeight(row);
    if (height <= 0) continue;
    const int top = y;
    y += height;
    if (top >= clip.bottom) break;
    if (y <= clip.top) continue;
    int x = 0;
    LONG previous = 0;
    for (int i = 0; i < columnCount; ++i) {
      CGridCellBase* cell = GetCell(row, i);
      if (!cell) continue;
      const LONG data = cell->GetData();
      // The data is the last column covered. With widths 50, 60, 70 and 80, no offset, and data 1
      // then 3, cell 0 is spanX(2) = 110 wide and cell 1 is spanX(4) - spanX(2) = 260 - 110 = 150.
      const int width = i == 0 ? spanX(data + 1) : spanX(data + 1) - spanX(previous + 1);
      previous = data;
      if (data <= 0 || width <= 0) continue;
      const int left = x;
      x += width;
      if (left >= clip.right) break;
      if (x <= clip.left) continue;
      cell->SetCoords(row, i);
      cell->Draw(dc, row, i, CRect(left, top, x - 1, y - 1));
    }
  }

  // Column headers, then the body.
  drawBlock(headerRow, fixedRowCount - 1, GetHeaderRowsHeight(), visible.minCol, visible.maxCol, fixedColWidth);
  drawBlock(visible.minRow, visible.maxRow, fixedRowHeight, visible.minCol, visible.maxCol, fixedColWidth);
  if (skipLastRow) {
    // The body was erased in the cell colour, so the row without data needs its own fill. Its top
    // is the sum of the visible heights above it, and the fill starts at x = 0 because the row's
    // fixed cells were skipped too.
    int top = fixedRowHeight;
    for (int row = visible.minRow; row < lastRow; ++row) top += std::max(GetRowHeight(row), 0);
    FillArea(dc, CRect(0, top, GetVirtualWidth(), top + std::max(GetRowHeight(lastRow), 0)), gridBkColour);
  }

  // Grid lines. LineTo leaves out its end point.
  int bottom = visRect.bottom;
  // Vertical lines must end above the row without data. Body rows are taken to be as high as the
  // first one: a 20 pixel header and 10 body rows of 18 give 20 + 9 * 18 = 182.
  if (IsLastRowBeyondData())
    bottom = fixedRowHeight + (rowCount - fixedRowCount - 1) * std::max(GetRowHeight(fixedRowCount), 0);
  CPen gridPen(PS_SOLID, 1, gridLineColour);
  CPen fixedPen(PS_SOLID, 1, fixedLineColour);
  CPen* oldPen = dc->SelectObject(&gridPen);
  if (gridLines & GRID_LINES_VERT) {
    dc->MoveTo(0, 0);
    dc->LineTo(0, bottom);
    int x = fixedColWidth;
    for (int col = visible.minCol; col <= visible.maxCol; ++col) {
      const int width = GetColumnWidth(col);
      if (width <= 0) continue;
      x += width;
      // x - 1 is the last pixel column inside the cell, the same place PaintCell uses for its
      // right line.
      dc->MoveTo(x - 1, fixedRowHeight);
      dc->LineTo(x - 1, bottom);
    }
  }
  if (gridLines & GRID_LINES_FIXED_HORZ) {
    dc->SelectObject(&fixedPen);
    int lineY = 0;
    for (int row = 0; row < fixedRowCount; ++row) {
      const int height = GetRowHeight(row);
      if (height <= 0) continue;
      lineY += height;
      dc->MoveTo(0, lineY - 1);
      dc->LineTo(visRect.right, lineY - 1);
    }
  }
  if (gridLines & GRID_LINES_HORZ) {
    dc->SelectObject(&gridPen);
    int lineY = fixedRowHeight;
    for (int row = visible.minRow; row <= visible.maxRow; ++row) {
      const int height = GetRowHeight(row);
      if (height <= 0) continue;
      lineY += height;
      dc->MoveTo(fixedColWidth, lineY - 1);
      dc->LineTo(visRect.right, lineY - 1);
    }
  }
  // The two pens live on the stack, so the old pen must be back in the DC before they are
  // destroyed.
  dc->SelectObject(oldPen);

  if (virtualMode) SendCacheHint(-1, -1, -1, -1);
}

// Takes a snapshot to be compared later by InvalidateChangedCells. Looks are stored row by row in
// the order of view.rows, with maxCol + 1 entries for each row, and both methods must walk them in
// the same order.
CGridCtrl::ViewLooks CGridCtrl::LooksInView() const {
  ViewLooks view;
  view.range = GetVisibleNonFixedCellRange();
  view.rowCount = rowCount;
  view.columnCount = columnCount;
  view.lastRowBeyondData = IsLastRowBeyondData();
  // With no valid range the lists stay empty; the comparison answers such a snapshot with a full
  // repaint.
  if (!view.range.IsValid()) return view;
  // The fixed rows, then the rows in view.
  for (int row = 0; row < fixedRowCount && row < rowCount; ++row) view.rows.push_back(row);
  // Starting no lower than fixedRowCount keeps a fixed row from being listed twice.
  for (int row = std::max(view.range.minRow, fixedRowCount); row <= view.range.maxRow; ++row) view.rows.push_back(row);
  for (int row : view.rows) view.rowHeights.push_back(GetRowHeight(row));
  for (int col = 0; col <= view.range.maxCol; ++col) view.columnWidths.push_back(GetColumnWidth(col));
  view.looks.reserve(view.rows.size() * std::size_t(view.range.maxCol + 1));
  for (int row : view.rows)
    for (int col = 0; col <= view.range.maxCol; ++col) {
      const CGridCellBase* cell = GetCell(row, col);
      // A missing cell still takes an entry, otherwise all looks after it would shift by one.
      view.looks.push_back(cell ? cell->Look() : GridCellLook{});
    }
  return view;
}

// Call LooksInView before a change and pass its result here afterwards. Only cells whose look
// differs are invalidated, which avoids repainting the whole grid for a change in a few cells.
void CGridCtrl::InvalidateChangedCells(const ViewLooks& before) {
  if (!m_hWnd) return;
  const ViewLooks now = LooksInView();
  // Looks can be matched by index only while both snapshots have the same layout. Any difference
  // in range, counts, rows or sizes means that cells may have moved, so everything is repainted.
  if (!now.range.IsValid() || now.range != before.range || now.rowCount != before.rowCount ||
      now.columnCount != before.columnCount || now.lastRowBeyondData != before.lastRowBeyondData ||
      now.rows != before.rows || now.rowHeights != before.rowHeights ||
      now.columnWidths != before.columnWidths || now.looks.size() != before.looks.size()) {
    InvalidateGridRect(nullptr, FALSE);
    return;
  }
  std::size_t i = 0;
  for (int row : now.rows)
    for (int col = 0; col <= now.range.maxCol; ++col, ++i) {
      if (now.looks[i] == before.looks[i]) continue;
      CRect rect;
      if (!GetCellRect(row, col, &rect)) continue;
      // The cell's rectangle is inclusive; the grid lines on its right and bottom edges go too.
      rect.right += 1;
      rect.bottom += 1;
      InvalidateGridRect(&rect, FALSE);
    }
}

// Fills the clip box in bands: fixed columns, fixed rows, body cells, and the empty area beyond
// the last visible column and row. Each band is cut to the clip box, at least on the sides where
// it could reach far past it.
void CGridCtrl::EraseBackground(CDC* dc) {
  CRect clip;
  if (!dc || dc->GetClipBox(&clip) == ERROR) return;
  CRect visRect;
  GetVisibleNonFixedCellRange(&visRect);
  const int fixedColWidth = GetFixedColumnWidth();
  const int fixedRowHeight = GetFixedRowHeight();

  if (clip.left < fixedColWidth) {
    if (clip.top < fixedRowHeight)
      FillArea(dc, CRect(clip.left, clip.top, fixedColWidth, fixedRowHeight), fixedCornerDefault.GetBackClr());
    if (clip.top < visRect.bottom)
      FillArea(dc, CRect(clip.left, clip.top, fixedColWidth, visRect.bottom), fixedColumnDefault.GetBackClr());
  }
  if (clip.top < fixedRowHeight && clip.right > fixedColWidth && clip.left < visRect.right)
    FillArea(dc, CRect(fixedColWidth - 1, clip.top, visRect.right, fixedRowHeight), fixedRowDefault.GetBackClr());
  CRect cells;
  if (cells.IntersectRect(visRect, clip)) {
    // The visible rectangle is cut back to the body so this fill cannot cover the fixed bands
    // painted just before. If nothing is left, FillArea does nothing.
    cells.left = std::max<LONG>(cells.left, fixedColWidth);
    cells.top = std::max<LONG>(cells.top, fixedRowHeight);
    FillArea(dc, cells, defaultCell.GetBackClr());
  }
  if (visRect.right < clip.right) FillArea(dc, CRect(visRect.right, clip.top, clip.right, clip.bottom), gridBkColour);
  // This strip stops at visRect.right because the strip on the right already runs the full height
  // of the clip box.
  if (visRect.bottom < clip.bottom && clip.left < visRect.right)
    FillArea(dc, CRect(clip.left, visRect.bottom, visRect.right, clip.bottom), gridBkColour);
}

// Draws one cell outside the normal paint cycle. With a null `dc` it opens a window DC for this
// call; a caller's DC stays the caller's. FALSE means nothing was drawn or queued, for instance
// because the cell is scrolled out of view.
BOOL CGridCtrl::PaintCell(int row, int col, CDC* dc) {
  if (IsLastRowBeyondData() && row == rowCount - 1) return FALSE;
  if (!allowDraw || !IsCellVisible(row, col)) return FALSE;
  CRect rect;
  if (!GetCellRect(row, col, &rect)) return FALSE;

  std::unique_ptr<CClientDC> windowDC;
  if (!dc) {
    if (m_hWnd) windowDC = std::make_unique<CClientDC>(this);
    if (!windowDC || !windowDC->m_hDC) {
      // Without a usable DC the cell is left to the next paint message, which counts as success.
      // The rectangle is inclusive, hence the extra pixel on the right and bottom.
      CRect area(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
      InvalidateGridRect(&area, TRUE);
      return TRUE;
    }
    dc = windowDC.get();
  }
  DrawCell(dc, row, col, rect);
  // Drawing the cell covers its share of the grid lines, so a body cell gets its bottom and right
  // lines again. The ends go one pixel further because LineTo leaves out its end point.
  if (row >= fixedRowCount && col >= fixedColumnCount) {
    CPen pen(PS_SOLID, 0, gridLineColour);
    CPen* oldPen = dc->SelectObject(&pen);
    if (gridLines & GRID_LINES_HORZ) {
      dc->MoveTo(rect.left, rect.bottom);
      dc->LineTo(rect.right + 1, rect.bottom);
    }
    if (gridLines & GRID_LINES_VERT) {
      dc->MoveTo(rect.right, rect.top);
      dc->LineTo(rect.right, rect.bottom + 1);
    }
    dc->SelectObject(oldPen);
  }
  return TRUE;
}

BOOL CGridCtrl::RedrawCell(int row, int col) {
  if (!allowDraw || !IsGridShown() || !IsCellVisible(row, col)) return FALSE;
  return PaintCell(row, col, nullptr);
}

// Opens one DC for the whole row instead of one for each cell. If that fails, target is null and
// PaintCell falls back by itself.
BOOL CGridCtrl::RedrawRow(int row) {
  std::unique_ptr<CClientDC> dc;
  if (m_hWnd) dc = std::make_unique<CClientDC>(this);
  CDC* target = dc && dc->m_hDC ? dc.get() : nullptr;
  BOOL all = TRUE;
  // PaintCell stands first in the expression so that it runs for every column, even after one has
  // failed. A row partly out of view therefore returns FALSE although its visible cells were
  // drawn.
  for (int col = 0; col < columnCount; ++col) all = PaintCell(row, col, target) && all;
  return all;
}

// Works like RedrawRow, down one column: fixed rows are included, and rows out of view are turned
// away by PaintCell.
BOOL CGridCtrl::RedrawColumn(int col) {
  std::unique_ptr<CClientDC> dc;
  if (m_hWnd) dc = std::make_unique<CClientDC>(this);
  CDC* target = dc && dc->m_hDC ? dc.get() : nullptr;
  BOOL all = TRUE;
  for (int row = 0; row < rowCount; ++row) all = PaintCell(row, col, target) && all;
  return all;
}
