// CGridModel: sorting, the sort marker and key, and the row request a virtual-row grid makes
// of its owner.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "controls/grid/GridCell.h"
#include "controls/grid/GridModel.h"
#include "platform/win/CrtNumbers.h"

namespace {

// The header key with which the owner sorts by its own special column.
constexpr int kSpecialSortKey = 26;
// Decimal texts closer than this compare equal.
constexpr float kDecimalTolerance = 0.0001f;

// Compares UTF-16 code units, so case counts and digits sort as characters: "10" comes before "9",
// and "Z" before "a".
int CompareText(const CGridCellBase* a, const CGridCellBase* b, LPARAM) {
  const std::u16string_view x(a->GetText()), y(b->GetText());
  const int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Only the leading number counts: "12 kg" compares as 12, and text that starts with no number as
// 0.
int CompareInteger(const CGridCellBase* a, const CGridCellBase* b, LPARAM) {
  const int x = _wtoi(a->GetText()), y = _wtoi(b->GetText());
  return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareDecimal(const CGridCellBase* a, const CGridCellBase* b, LPARAM) {
  const float x = float(_wtof(a->GetText())), y = float(_wtof(b->GetText()));
  const float diff = x - y;
  if (std::fabs(diff) <= kDecimalTolerance) return 0;
  return diff < 0 ? -1 : 1;
}

// The data is compared unsigned, so a cell holding -1 becomes 4294967295 and sorts after the
// smaller values.
int CompareData(const CGridCellBase* a, const CGridCellBase* b, LPARAM) {
  const auto x = static_cast<std::uint32_t>(a->GetData()), y = static_cast<std::uint32_t>(b->GetData());
  return x < y ? -1 : (x > y ? 1 : 0);
}

// A kind without a comparison gives null, on which SortItems returns FALSE before it changes the
// marker, the selection or the focus.
GridCompareFunction CompareOfKind(int kind) {
  switch (kind) {
    case GRID_SORT_TEXT: return &CompareText;
    case GRID_SORT_INTEGER: return &CompareInteger;
    case GRID_SORT_DECIMAL: return &CompareDecimal;
    case GRID_SORT_DATA: return &CompareData;
    default: return nullptr;
  }
}

}  // namespace

// ---------------------------------------------------------------- sorting

BOOL CGridModel::SortItems(int col, BOOL ascending, LPARAM user, BOOL requestRows) {
  if (col < 0 || col >= columnCount) return FALSE;
  if (const auto* header = dynamic_cast<const CGridCell*>(GetCell(0, col)))
    if (header->IsSortDisabled()) return FALSE;

  // With owner sorting, a column whose key is in ownerUnsortedKeys falls through to the grid's own
  // sort. Any other column only gets its direction and marker set here, and no rows are moved.
  if (ownerSort) {
    const CGridCellBase* keyCell = GetCell(headerRow, col);
    const int key = keyCell ? int(keyCell->GetData()) : -1;
    if (virtualRowMode && key != -1 && unsortableKeys.count(key)) return FALSE;
    if (key == -1 || !ownerUnsortedKeys.count(key)) {
      // The owner delivers the rows in the new order.
      sortAscending = ascending;
      SetSortColumn(col, requestRows);
      ResetSelectedRange();
      SetFocusCell(-1, -1);
      return TRUE;
    }
    // The grid reorders the rows it already holds, so the owner is not asked for new ones.
    requestRows = FALSE;
  }

  // A comparison set for the whole grid takes precedence over the column's own sort kind.
  GridCompareFunction compare = compareFunction;
  if (!compare) compare = CompareOfKind(GetColumnSortKind(col));
  if (!compare) return FALSE;
  return SortItemsWith(compare, col, ascending, user, requestRows);
}

BOOL CGridModel::SortItemsWith(GridCompareFunction compare, int col, BOOL ascending, LPARAM user, BOOL requestRows) {
  // The direction is stored before SetSortColumn, which may request rows: a row request takes its
  // order from sortAscending.
  sortAscending = ascending;
  SetSortColumn(col, requestRows);
  ResetSelectedRange();
  SetFocusCell(-1, -1);
  // Starting at fixedRowCount keeps the header rows in place; -1 stands for the last row.
  const BOOL sorted = SortRows(compare, col, ascending, user, fixedRowCount, -1);
  if (sorted && rowStriping) ApplyRowStripes(-1);
  return sorted;
}

// Sorts the rows from low to high, both included. Virtual mode reorders only rowOrder, from the
// first non-fixed row to its end, and uses neither the bounds nor compare; otherwise this is a
// recursive quicksort that moves the rows themselves.
BOOL CGridModel::SortRows(GridCompareFunction compare, int col, BOOL ascending, LPARAM user, int low, int high) {
  if (col < 0 || col >= columnCount) return FALSE;
  if (high == -1) high = rowCount - 1;
  if (low >= high) return TRUE;

  if (virtualMode) {
    if (!rowLessPredicate) return FALSE;
    // The predicate reads the column it sorts by from the grid.
    clickedHeaderColumn = OrderedColumn(col);
    const GridRowLessPredicate less = rowLessPredicate;
    // The minimum keeps the start iterator within rowOrder when it has fewer entries than there
    // are fixed rows.
    const auto first = rowOrder.begin() + std::min<std::ptrdiff_t>(fixedRowCount, std::ptrdiff_t(rowOrder.size()));
    // Descending sorts with the arguments exchanged: a negated predicate is no strict ordering
    // and would let the sort run past the ends.
    if (ascending)
      std::stable_sort(first, rowOrder.end(), [less](int a, int b) { return less(a, b); });
    else
      std::stable_sort(first, rowOrder.end(), [less](int a, int b) { return less(b, a); });
    return TRUE;
  }

  if (!compare || high >= rowCount || low < 0) return FALSE;
  // The pivot is the cell object itself: rows move whole, so its row index changes underway.
  const CGridCellBase* pivot = GetCell((low + high) / 2, col);
  if (!pivot) return FALSE;
  const int sign = ascending ? 1 : -1;
  // A row an owner left without a cell sorts first.
  auto raw = [&](const CGridCellBase* a, const CGridCellBase* b) {
    return a && b ? compare(a, b, user) : int(a != nullptr) - int(b != nullptr);
  };
  // Descending only flips the sign, so equal cells stay equal, while rows without a cell move to
  // the other end.
  auto cmp = [&](const CGridCellBase* a, const CGridCellBase* b) { return sign * raw(a, b); };

  // j climbs past rows before the pivot and i descends past rows after it; the rows where they
  // stop are exchanged. With 3, 1, 2 in rows 1 to 3 the pivot is 1: rows 1 and 2 swap, giving 1,
  // 3, 2, then i = 1 and j = 2, so only rows 2 to 3 are sorted further.
  int i = high, j = low;
  while (i >= j) {
    while (j < high && cmp(GetCell(j, col), pivot) < 0) ++j;
    while (i > low && cmp(GetCell(i, col), pivot) > 0) --i;
    if (i < j) break;
    // Equal rows are not exchanged, but both indexes still move on below, which is what ends the
    // loop.
    if (raw(GetCell(j, col), GetCell(i, col)) != 0) {
      // Cells, height and data are parallel arrays indexed by row and must be swapped together, or
      // a row would take on another's height or data.
      std::swap(cells[std::size_t(j)], cells[std::size_t(i)]);
      std::swap(rowHeights[std::size_t(j)], rowHeights[std::size_t(i)]);
      std::swap(rowData[std::size_t(j)], rowData[std::size_t(i)]);
    }
    --i;
    ++j;
  }
  if (low < i) SortRows(compare, col, ascending, user, low, i);
  if (j < high) SortRows(compare, col, ascending, user, j, high);
  return TRUE;
}

// The kind is stored under the OrderedColumn index, not under col itself; GetColumnSortKind must
// look it up the same way.
void CGridModel::SetColumnSortKind(int col, int kind) {
  const int index = OrderedColumn(col);
  if (col >= 0 && col < columnCount && index >= 0 && index < int(columnData.size())) columnData[std::size_t(index)] = kind;
}

int CGridModel::GetColumnSortKind(int col) const {
  const int index = OrderedColumn(col);
  if (col < 0 || col >= columnCount || index < 0 || index >= int(columnData.size())) return 0;
  return columnData[std::size_t(index)];
}

// ---------------------------------------------------------------- sort marker and key

void CGridModel::SetSortColumn(int col, BOOL requestRows) {
  // Two cells need redrawing: the one losing the marker, while sortColumn still names it, and the
  // one gaining it.
  RedrawCell(0, sortColumn);
  sortColumn = col;
  RedrawCell(0, sortColumn);
  // Header data of -1 means the column has no key; sortKey then keeps its previous value.
  if (const CGridCellBase* header = GetCell(headerRow, col))
    if (header->GetData() != -1) sortKey = int(header->GetData());
  if (col != -1 && requestRows) RequestVisibleRows(firstDataRow, rowCount - fixedRowCount);
}

// Works from key to column, the reverse of SetSortColumn, and neither sorts nor requests rows. The
// first matching header gets the marker; without a match the key is still stored and sortColumn
// becomes -1.
void CGridModel::SetSortKey(int key) {
  if (virtualRowMode && key != -1 && unsortableKeys.count(key)) return;
  sortKey = key;
  int col = -1;
  for (int c = 0; c < columnCount; ++c) {
    const CGridCellBase* header = GetCell(headerRow, c);
    // A column without a header cell counts as having key -1.
    if (header ? int(header->GetData()) == key : key == -1) {
      col = c;
      break;
    }
  }
  RedrawCell(0, sortColumn);
  sortColumn = col;
  RedrawCell(0, sortColumn);
}

// Sorts again in the current direction rather than toggling it. The column is 0 unless
// specialSortKey is set and a header carries that key.
void CGridModel::ResortByHeader() {
  if (!sortOnClick) return;
  int col = 0;
  if (specialSortKey) {
    for (int c = 0; c < columnCount; ++c) {
      const CGridCellBase* header = GetCell(headerRow, c);
      if (header && header->GetData() == kSpecialSortKey) {
        col = c;
        break;
      }
    }
  }
  const CGridCellBase* header = GetCell(headerRow, col);
  if (!header || header->GetData() == -1) return;
  SortItems(col, sortAscending, 0, FALSE);
  Repaint();
}

void CGridModel::SetListMode(BOOL on) {
  ResetSelectedRange();
  // Moves the marker to the first column and takes over its key, without sorting the rows.
  SetSortColumn(0, FALSE);
  listMode = on;
  // In list mode a click on the fixed column selects nothing of its own.
  fixedColumnSelection = FALSE;
  ResetScrollBars();
  Repaint();
}

// ---------------------------------------------------------------- row request

int CGridModel::RequestSortKey() const {
  // A result of 0 asks for no particular sort; it also covers keys the owner does not sort by.
  if (sortKey == -1) return 0;
  if (sortKey == kSpecialSortKey && !specialSortKey) return 0;
  if (ownerUnsortedKeys.count(sortKey)) return 0;
  return sortKey;
}

// A request holds first row, row count, sort key and order, where 1 is ascending and 2 descending.
// Visible rows 11 to 30 give a first row of 11 and a count of 30 - 11 + 1 = 20.
GridRowRequest CGridModel::GetVisibleRowsRequest() {
  const GridRowRequest top{1, 500, 0, 1};
  const int order = sortAscending ? 1 : 2;
  if (virtualRowMode) {
    if (!rowRequest) rowRequest = std::make_unique<GridRowRequest>();
    *rowRequest = firstDataRow <= 0 ? top
                                    : GridRowRequest{firstDataRow, rowCount - fixedRowCount, RequestSortKey(), order};
    return *rowRequest;
  }
  const CCellRange visible = GetVisibleNonFixedCellRange();
  // Outside virtual-row mode the stored request is only updated, not created; until one exists the
  // default for the top rows is returned.
  if (!visible.IsValid() || !rowRequest) return top;
  *rowRequest = GridRowRequest{visible.minRow, visible.maxRow - visible.minRow + 1, RequestSortKey(), order};
  return *rowRequest;
}

void CGridModel::ResetRowRequest() {
  // Keeps the row range but drops the sort: key 0, ascending order.
  if (rowRequest) *rowRequest = GridRowRequest{firstDataRow, rowCount - fixedRowCount, 0, 1};
}
