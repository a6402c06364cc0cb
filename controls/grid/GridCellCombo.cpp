/*
 * Makes a text cell whose editor is a drop-down list, and draws its arrow button. Edit opens the
 * list and keeps both its pointer and its window handle. Later calls test the handle before they
 * touch the pointer, and OnEndEdit clears both. Draw paints the button only where editing is
 * possible, then leaves the rest to the text cell.
 */
#include "controls/grid/GridCellCombo.h"

#include <algorithm>

#include "controls/grid/GridCtrl.h"
#include "controls/grid/InPlaceList.h"
#include "platform/win/qt/Pen.h"
#include "platform/win/qt/SystemInfo.h"

namespace {
// COLORREF is 0x00BBGGRR, so this is blue 0x2B with green and red 0x2A.
constexpr COLORREF kButtonBack = 0x2B2A2A;
constexpr COLORREF kArrowFill = 0xCDCDCD;
constexpr COLORREF kArrowFrame = 0x9B9B9B;
}  // namespace

IInPlaceEditor* CGridCellCombo::GetEditWnd() const {
  // The saved handle is tested rather than the list's own m_hWnd, since reading that would touch a
  // list that may already be gone.
  return m_pList && ::IsWindow(m_hList) ? m_pList->GetEditor() : nullptr;
}

BOOL CGridCellCombo::Edit(int row, int col, const RECT& rect, POINT, UINT controlId, UINT ch, UINT) {
  m_bEditing = TRUE;
  CGridCtrl* grid = GetGrid();
  m_pList = CInPlaceList::Open(grid, rect, DWORD(m_comboStyle), controlId, row, col, GetTextClr(), GetBackClr(),
                               m_options, GetText(), ch);
  m_hList = m_pList ? m_pList->m_hWnd : nullptr;
  // Without an options record the list keeps its own limits.
  if (m_pList && ::IsWindow(m_hList) && m_pEditOptions) {
    m_pList->m_dMax = m_pEditOptions->maxValue;
    m_pList->m_dMin = m_pEditOptions->minValue;
  }
  m_pEditWnd = GetEditWnd();
  return TRUE;
}

void CGridCellCombo::EndEdit() {
  if (m_pList && ::IsWindow(m_hList)) m_pList->FinishListEdit();
}

void CGridCellCombo::OnEndEdit() {
  CGridCell::OnEndEdit();
  m_pList = nullptr;
  m_hList = nullptr;
}

CSize CGridCellCombo::GetCellExtent(CDC* dc) const {
  CSize size = CGridCell::GetCellExtent(dc);
  // Leaves room for the button Draw puts at the right edge: with 17-pixel scroll bars, 60 by 15
  // becomes 77 by 17.
  size.cx += GetSystemMetrics(SM_CXVSCROLL);
  size.cy = std::max<LONG>(size.cy, GetSystemMetrics(SM_CYHSCROLL));
  return size;
}

BOOL CGridCellCombo::Draw(CDC* dc, int row, int col, CRect rect, BOOL erase) {
  CGridCtrl* grid = GetGrid();
  const int button = GetSystemMetrics(SM_CXVSCROLL);
  const int room = GetSystemMetrics(SM_CYHSCROLL);
  // Both the grid and the cell must allow editing, and a cell no larger than a scroll bar's height
  // either way gets no button.
  if (dc && grid && IsEditable() && grid->editable && !IsReadOnly() && !IsEditing() && rect.Width() > room &&
      rect.Height() > room) {
    CRect strip(rect.right - button, rect.top, rect.right, rect.bottom);
    dc->FillSolidRect(&strip, kButtonBack);
    // Centres the 4-pixel-high arrow: top 100 and height 24 put its flat edge at 110 and its tip
    // at 114.
    const int y0 = rect.top + (rect.Height() - 4) / 2;
    POINT arrow[3] = {{rect.right - 12, y0}, {rect.right - 4, y0}, {rect.right - 8, y0 + 4}};
    CBrush fill;
    fill.CreateSolidBrush(kArrowFill);
    CPen frame;
    frame.CreatePen(PS_SOLID, 1, kArrowFrame);
    CBrush* oldBrush = dc->SelectObject(&fill);
    CPen* oldPen = dc->SelectObject(&frame);
    dc->Polygon(arrow, 3);
    // Pen and brush are deselected before their local objects are destroyed.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    // Narrows the local rectangle so the text cell does not paint over the button.
    rect.right = strip.left;
  }
  // While the list is open over the cell, the cell shows no text of its own.
  if (!IsEditing()) return CGridCell::Draw(dc, row, col, rect, erase);
  // A copy is needed because GetText points into the string that the next line empties.
  CString text = GetText();
  SetText(u"");
  BOOL drawn = CGridCell::Draw(dc, row, col, rect, erase);
  SetText(text);
  return drawn;
}
