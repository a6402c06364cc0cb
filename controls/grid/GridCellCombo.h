// CGridCellCombo: a grid cell edited with a drop-down list of entries (CInPlaceList); while it
// can be edited it draws a drop-down button at its right. Owners make a grid's cells of this
// class by setting the grid's cell factory (cellClass) to a maker of it.
#pragma once

#include "controls/grid/GridCell.h"
#include "platform/win/StringArray.h"

class CInPlaceList;

class CGridCellCombo : public CGridCell {
 public:
  CGridCellCombo() = default;

  // Replaces the list's entries.
  void SetOptions(const CStringArray& options) { m_options = options; }
  const CStringArray& GetOptions() const { return m_options; }
  // CBS_DROPDOWN (2, the default) or CBS_DROPDOWNLIST (3, read-only).
  void SetStyle(int style) { m_comboStyle = style; }
  int GetStyle() const { return m_comboStyle; }

  // The list's edit; none in drop-list style or while no list is open.
  IInPlaceEditor* GetEditWnd() const override;
  BOOL Draw(CDC* dc, int row, int col, CRect rect, BOOL erase = TRUE) override;
  CSize GetCellExtent(CDC* dc = nullptr) const override;
  // Marks the cell editing and opens the list over it; TRUE.
  BOOL Edit(int row, int col, const RECT& rect, POINT point, UINT controlId, UINT ch, UINT spinControlId) override;
  void EndEdit() override;
  void OnEndEdit() override;

  CStringArray m_options;
  int m_comboStyle = 2;

 private:
  // The open list, valid while its window lives.
  CInPlaceList* m_pList = nullptr;
  HWND m_hList = nullptr;
};
