// Sorting the grid: local sorts by kind or by the grid's compare function, sorts left to the
// owner window, the sort marker and key, and the row request (2023) a virtual-row grid makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "AccessGrid.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// Exercises sorting in the grid and the row request it sends to its owner window. The fixture
// fills a grid with one fixed header row, whose cell data are the sort keys, and body rows marked
// with their original position, so a test can see both the new order and whether whole rows moved.
// A sort runs by column kind, by a compare function, by a predicate over row indices, or is left
// to the owner. Requests reach the owner as messages, and the fixture copies their numbers into a
// list for the tests to compare.
struct Request {
  int first, count, key, order;
  friend bool operator==(const Request&, const Request&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Request& r) {
    return os << "{" << r.first << ", " << r.count << ", " << r.key << ", " << r.order << "}";
  }
};

Request Of(const GridRowRequest& r) { return {r.firstRow, r.rowCount, r.sortKey, r.sortOrder}; }

// Gives a readable digit for 0 to 9 only; a larger n gives a later code unit, as in the 300-row
// fill, where column 0 is not read.
CString Digit(int n) { return CString(std::u16string(1, char16_t(u'0' + n)).c_str()); }

class GridSortTest : public GridTestBase {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    // The owner reads the record during the send only, as the real one does.
    owner.onMessage = [this](UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
      if (msg == WM_GRID_ROWREQUEST) requests.push_back(Of(*reinterpret_cast<GridRowRequest*>(wParam)));
      return 0;
    };
    Fill(g, {u"b", u"ab", u"a", u"B"});
  }
  void TearDown() override { CMessageQueue::Instance().Shutdown(); }

  // One fixed row with the header keys 11, 12, 13; column 1 holds `values`, column 0 the
  // original row number, column 2 its square; row heights and row data tell rows apart.
  void Fill(AccessGrid& grid, const std::vector<CString>& values) {
    grid.Attach(owner, self);
    grid.client = CRect(0, 0, 500, 500);
    grid.SetColumnCount(3);
    grid.SetRowCount(int(values.size()) + 1);
    grid.SetFixedRowCount(1);
    for (int c = 0; c < 3; ++c) grid.GetCell(0, c)->SetData(11 + c);
    for (int i = 0; i < int(values.size()); ++i) {
      const int r = i + 1;
      grid.SetItemText(r, 0, Digit(r));
      grid.SetItemText(r, 1, values[std::size_t(i)]);
      grid.GetCell(r, 2)->SetData(r * r);
      grid.SetRowHeight(r, 10 + r);
      grid.rowData[std::size_t(r)] = BYTE(r);
    }
  }
  std::vector<CString> Column(const AccessGrid& grid, int col) const {
    std::vector<CString> out;
    for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r) out.push_back(grid.GetItemText(r, col));
    return out;
  }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
  RecordingWindow owner;
  RecordingWindow self;
  std::vector<Request> requests;
  // Declared last so that it is destroyed first, while the owner and self windows it was attached
  // to still exist.
  AccessGrid g;
};

// Runs each case in both directions on a new grid. A kind the grid cannot sort by returns FALSE
// and leaves the sort column at -1. The two close decimals differ by 0.00001, which counts as
// equal, so neither direction may swap them.
TEST_F(GridSortTest, LocalSortsByTheColumnKind) {
  struct Case {
    const char* name;
    int kind;
    std::vector<CString> values;
    BOOL result;
    std::vector<CString> ascending;  // empty: the order stays
  };
  const Case cases[] = {
      {"text by code unit, shorter prefix first", GRID_SORT_TEXT, {u"b", u"ab", u"a", u"B"}, TRUE,
       {u"B", u"a", u"ab", u"b"}},
      {"integer", GRID_SORT_INTEGER, {u"10", u"9", u"-3", u"100"}, TRUE, {u"-3", u"9", u"10", u"100"}},
      {"decimal", GRID_SORT_DECIMAL, {u"2.5", u"-0.75", u"10.125", u"0.5"}, TRUE,
       {u"-0.75", u"0.5", u"2.5", u"10.125"}},
      {"decimals within the tolerance keep their order", GRID_SORT_DECIMAL, {u"1.00002", u"1.00001"}, TRUE, {}},
      {"another kind sorts nothing", 7, {u"b", u"a", u"c"}, FALSE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (BOOL ascending : {TRUE, FALSE}) {
      SCOPED_TRACE(ascending ? "ascending" : "descending");
      AccessGrid grid;
      Fill(grid, c.values);
      grid.SetColumnSortKind(1, c.kind);
      EXPECT_EQ(grid.SortItems(1, ascending), c.result);
      std::vector<CString> expected = c.ascending.empty() ? c.values : c.ascending;
      // Reversing gives the descending order because the values in the sorted cases all differ; an
      // empty list stands for rows that stay put, so nothing is reversed for it.
      if (!ascending && !c.ascending.empty()) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(Column(grid, 1), expected);
      EXPECT_EQ(grid.GetSortColumn(), c.result ? 1 : -1);
    }
  }
}

TEST_F(GridSortTest, ManyRowsEndInOrderWithEveryRowOnce) {
  std::vector<int> values(300);
  // 7919 shares no factor with 1000, so the remainder differs for each i below 1000: 0, 919, 838
  // and so on, which become -500, 419, 338.
  for (int i = 0; i < 300; ++i) values[std::size_t(i)] = (i * 7919) % 1000 - 500;  // distinct, shuffled
  std::vector<CString> texts;
  for (int v : values) texts.push_back(CString(std::to_string(v).c_str()));
  for (BOOL ascending : {TRUE, FALSE}) {
    AccessGrid grid;
    Fill(grid, texts);
    grid.SetColumnSortKind(1, GRID_SORT_INTEGER);
    ASSERT_TRUE(grid.SortItems(1, ascending));
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    if (!ascending) std::reverse(expected.begin(), expected.end());
    std::vector<int> got;
    for (const CString& t : Column(grid, 1)) got.push_back(_wtoi(t));
    EXPECT_EQ(got, expected);
  }
}

TEST_F(GridSortTest, DataValuesCompareUnsigned) {
  // As a signed LONG the first value is -1 and would come first; compared unsigned it is the
  // largest and must come last.
  const LONG values[] = {LONG(0xFFFFFFFF), 1, 0, 7};
  for (int r = 1; r <= 4; ++r) g.GetCell(r, 1)->SetData(values[r - 1]);
  g.SetColumnSortKind(1, GRID_SORT_DATA);
  EXPECT_TRUE(g.SortItems(1, TRUE));
  std::vector<LONG> sorted;
  for (int r = 1; r <= 4; ++r) sorted.push_back(g.GetCell(r, 1)->GetData());
  EXPECT_EQ(sorted, (std::vector<LONG>{0, 1, 7, LONG(0xFFFFFFFF)}));
}

// A sort has to carry cells, height and row data together, while stripe colours follow the new
// position: original row 4, now row 1, gets the odd colour. The row holding "a" moves from 3 to 2
// with its 0 and so shows the default colour there.
TEST_F(GridSortTest, RowsMoveWholeAndAreStripedAgain) {
  g.rowStriping = 1;
  g.oddRowColour = 0x111111;
  g.evenRowColour = 0x222222;
  g.rowData[3] = 0;  // "a": out of striping, wherever it goes
  g.SortItems(1, TRUE);
  // {"b", "ab", "a", "B"} were rows 1-4; ascending gives B, a, ab, b.
  EXPECT_EQ(Column(g, 0), (std::vector<CString>{u"4", u"3", u"2", u"1"}));
  const int from[] = {4, 3, 2, 1};
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    const int original = from[r - 1];
    EXPECT_EQ(g.GetCell(r, 2)->GetData(), original * original);
    EXPECT_EQ(g.GetRowHeight(r), 10 + original);
    EXPECT_EQ(g.rowData[std::size_t(r)], original == 3 ? 0 : original);
    const COLORREF stripe = original == 3 ? CLR_DEFAULT : (r % 2 ? 0x111111u : 0x222222u);
    EXPECT_EQ(g.GetItemBkColour(r, 0), stripe);
  }
}

// Orders by text length and multiplies the sign by user: 1 puts short texts first, -1 long ones,
// and equal lengths give 0 either way.
int ByLength(const CGridCellBase* a, const CGridCellBase* b, LPARAM user) {
  const int x = CString(a->GetText()).GetLength(), y = CString(b->GetText()).GetLength();
  return int(user) * (x < y ? -1 : x > y ? 1 : 0);
}

TEST_F(GridSortTest, TheGridsCompareFunctionWinsOverTheKind) {
  AccessGrid grid;
  Fill(grid, {u"ccc", u"a", u"bb", u"dddd"});
  grid.SetColumnSortKind(1, 7);  // not sortable by kind
  grid.compareFunction = &ByLength;
  EXPECT_TRUE(grid.SortItems(1, TRUE, -1));  // the user value reaches the function: longest first
  EXPECT_EQ(Column(grid, 1), (std::vector<CString>{u"dddd", u"ccc", u"bb", u"a"}));
}

TEST_F(GridSortTest, SortDisabledHeaderRefusesAndLeavesTheMarker) {
  dynamic_cast<CGridCell*>(g.GetCell(0, 1))->SetSortDisabled(TRUE);
  // A marker already on another column lets the test see that the refusal neither clears nor moves
  // it. The redraw list is emptied next because setting the marker adds to it.
  g.SetSortColumn(2);
  g.redrawn.clear();
  EXPECT_FALSE(g.SortItems(1, TRUE, 0, TRUE));
  EXPECT_EQ(Column(g, 1), (std::vector<CString>{u"b", u"ab", u"a", u"B"}));
  EXPECT_EQ(g.GetSortColumn(), 2);
  EXPECT_TRUE(g.redrawn.empty());
  EXPECT_TRUE(requests.empty());
}

// The key in the header cell decides who sorts. A key in ownerUnsortedKeys is sorted here; in
// virtual-row mode a key in unsortableKeys is refused, but -1 gets past that check even when
// listed. Otherwise the rows stay as they are and the owner gets a request, such as {5, 4, 12, 2}:
// first row 5, four rows, key 12, descending.
TEST_F(GridSortTest, OwnerSortsUnlessTheKeyIsOneTheGridSortsItself) {
  struct Case {
    const char* name;
    BOOL virtualRow;
    LONG key;
    std::set<int> ownerUnsorted, unsortable;
    BOOL result;
    bool sortedLocally;
    std::vector<Request> sent;
  };
  const Case cases[] = {
      {"the owner sorts", TRUE, 12, {}, {}, TRUE, false, {{5, 4, 12, 2}}},
      {"the owner sorts outside virtual-row mode too", FALSE, 12, {30}, {12}, TRUE, false, {{5, 4, 12, 2}}},
      {"a key the grid sorts itself", TRUE, 12, {12}, {}, TRUE, true, {}},
      {"a key without sorting", TRUE, 12, {}, {12}, FALSE, false, {}},
      {"no key: the owner is asked, but nothing goes out while the key is -1", TRUE, -1, {}, {-1}, TRUE, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests.clear();
    AccessGrid grid;
    const std::vector<CString> before{u"a", u"b", u"ab", u"B"};
    Fill(grid, before);
    grid.ownerSort = TRUE;
    grid.virtualRowMode = c.virtualRow;
    grid.firstDataRow = 5;
    // A header key of -1 does not overwrite sortKey, so it must already be -1 for the last case to
    // send nothing.
    grid.sortKey = -1;
    grid.GetCell(0, 1)->SetData(c.key);
    grid.ownerUnsortedKeys = c.ownerUnsorted;
    grid.unsortableKeys = c.unsortable;
    grid.SetFocusCell(2, 1);
    // Two rows of three columns make six cells. A refused sort keeps them; an accepted one drops
    // them and the focus cell, even when the owner does the ordering.
    grid.SetSelectedRange(2, 0, 3, 2);
    EXPECT_EQ(grid.SortItems(1, FALSE, 0, TRUE), c.result);
    EXPECT_EQ(requests, c.sent);
    // Descending: b, ab, a, B were rows 2, 3, 1, 4.
    const std::vector<CString> descending{u"b", u"ab", u"a", u"B"};
    EXPECT_EQ(Column(grid, 1), c.sortedLocally ? descending : before);
    if (c.sortedLocally) {
      EXPECT_EQ(Column(grid, 0), (std::vector<CString>{u"2", u"3", u"1", u"4"}));
    }
    if (!c.result) {
      EXPECT_EQ(grid.GetSortColumn(), -1);
      EXPECT_EQ(grid.GetSelectedCount(), 6) << "a refused sort keeps the selection";
      continue;
    }
    EXPECT_EQ(grid.GetSortColumn(), 1);
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_EQ(grid.GetFocusCell(), CCellID());
  }
}

// The grid keeps 12 as its own sort key, but a request reports 0 because the owner has no ordering
// to do for it.
TEST_F(GridSortTest, AKeyTheGridSortsItselfIsRequestedAsZero) {
  g.ownerSort = TRUE;
  g.virtualRowMode = TRUE;
  g.firstDataRow = 3;
  g.ownerUnsortedKeys = {12};
  g.GetCell(0, 1)->SetData(12);
  EXPECT_TRUE(g.SortItems(1, TRUE, 0, TRUE));
  EXPECT_EQ(Column(g, 1), (std::vector<CString>{u"B", u"a", u"ab", u"b"})) << "sorted here";
  EXPECT_TRUE(requests.empty()) << "the local sort asks for no rows";
  EXPECT_EQ(g.sortKey, 12);
  g.RequestVisibleRows(3, 4);
  EXPECT_EQ(requests, (std::vector<Request>{{3, 4, 0, 1}}));
  EXPECT_EQ(Of(g.GetVisibleRowsRequest()), (Request{3, 4, 0, 1}));
}

// The virtual-mode predicate reads the column to sort by from the grid.
const CGridModel* g_sortingGrid = nullptr;
std::vector<int> g_predicateColumns;
// The predicate gets only two row indices, so the grid and the list of columns seen have to be
// globals. Index 0 is the fixed row; rows 1 to 5 hold 50, 20, 40, 10 and 30.
bool LessByValue(int a, int b) {
  static const int values[] = {0, 50, 20, 40, 10, 30};
  g_predicateColumns.push_back(g_sortingGrid->clickedHeaderColumn);
  return values[a] < values[b];
}

TEST_F(GridSortTest, VirtualModeSortsTheRowOrderWithThePredicate) {
  AccessGrid v;
  v.virtualMode = TRUE;
  v.SetColumnCount(3);
  v.SetRowCount(6);
  v.SetFixedRowCount(1);
  v.rowLessPredicate = &LessByValue;
  // Must be set before SortItems, as the predicate reads through this pointer; it is reset at the
  // end because v goes out of scope.
  g_sortingGrid = &v;
  g_predicateColumns.clear();
  EXPECT_TRUE(v.SortItems(2, TRUE));
  // By value the rows run 4 (10), 2 (20), 5 (30), 3 (40), 1 (50); the fixed row 0 keeps the front
  // place in both directions.
  EXPECT_EQ(v.rowOrder, (std::vector<int>{0, 4, 2, 5, 3, 1}));
  EXPECT_FALSE(g_predicateColumns.empty());
  for (int col : g_predicateColumns) EXPECT_EQ(col, 2);
  EXPECT_TRUE(v.SortItems(2, FALSE));
  EXPECT_EQ(v.rowOrder, (std::vector<int>{0, 1, 3, 5, 2, 4}));
  v.rowLessPredicate = nullptr;
  EXPECT_FALSE(v.SortItems(1, TRUE)) << "nothing to sort with";
  g_sortingGrid = nullptr;
}

// Each step redraws the old marker cell and then the new one, with -1 passed through when there is
// no column. Going to column -1 leaves key 12 in place and sends nothing, although a request was
// asked for.
TEST_F(GridSortTest, SetSortColumnRedrawsBothMarkersAndRequestsOnlyWhenAsked) {
  g.virtualRowMode = TRUE;
  g.firstDataRow = 2;
  g.sortKey = 5;
  struct Step {
    int col;
    BOOL request;
    int key;
    std::vector<std::pair<int, int>> redrawn;
    std::vector<Request> sent;
  };
  const Step steps[] = {
      {2, FALSE, 13, {{0, -1}, {0, 2}}, {}},
      {1, TRUE, 12, {{0, 2}, {0, 1}}, {{2, 4, 12, 1}}},
      {-1, TRUE, 12, {{0, 1}, {0, -1}}, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.col);
    g.redrawn.clear();
    requests.clear();
    g.SetSortColumn(s.col, s.request);
    EXPECT_EQ(g.GetSortColumn(), s.col);
    EXPECT_EQ(g.sortKey, s.key);
    EXPECT_EQ(g.redrawn, s.redrawn);
    EXPECT_EQ(requests, s.sent);
  }
  g.GetCell(0, 0)->SetData(-1);
  g.SetSortColumn(0);
  EXPECT_EQ(g.sortKey, 12) << "a header without a key leaves the key";
}

// A key found in no header takes the marker away but is still stored, as with 99. In virtual-row
// mode a key from unsortableKeys is refused before anything changes, so column 2 with key 13
// remains and nothing is redrawn.
TEST_F(GridSortTest, SetSortKeyFindsTheColumnOfTheKey) {
  struct Case {
    BOOL virtualRow;
    int key;
    int column, sortKey;
  };
  const Case cases[] = {
      {FALSE, 13, 2, 13},
      {FALSE, 99, -1, 99},
      {TRUE, 12, 1, 12},
      {TRUE, 11, 2, 13},  // refused: the grid keeps what it had
      {TRUE, -1, -1, -1},
  };
  g.unsortableKeys = {11};
  g.SetSortColumn(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    g.virtualRowMode = c.virtualRow;
    // Gives every case the same start, column 2 with key 13. It has to come before the redraw list
    // is cleared, since it adds to that list.
    g.SetSortColumn(2);
    g.redrawn.clear();
    g.SetSortKey(c.key);
    EXPECT_EQ(g.GetSortColumn(), c.column);
    EXPECT_EQ(g.sortKey, c.sortKey);
    using Cells = std::vector<std::pair<int, int>>;
    const bool refused = c.virtualRow && c.key == 11;
    const Cells markers{{0, 2}, {0, c.column}};
    EXPECT_EQ(g.redrawn, refused ? Cells() : markers);
  }
  // Only a missing header cell matches -1.
  CGridCellBase* header = g.GetCell(0, 1);
  g.SetCell(0, 1, nullptr);
  g.SetSortKey(-1);
  EXPECT_EQ(g.GetSortColumn(), 1);
  g.SetCell(0, 1, header);
}

// Column 0 is sorted only with sortOnClick set and a key in its header. With specialSortKey set, a
// column whose key is 26 is taken instead of column 0.
TEST_F(GridSortTest, ResortByHeaderSortsColumnZeroOrTheSpecialKey) {
  struct Case {
    BOOL sortOnClick, special;
    LONG key0, key2;
    int sortedColumn;  // -1: nothing sorted
  };
  const Case cases[] = {
      {FALSE, FALSE, 11, 13, -1},
      {TRUE, FALSE, 11, 26, 0},
      {TRUE, TRUE, 11, 26, 2},
      {TRUE, TRUE, 11, 13, 0},  // no key-26 column: column 0
      {TRUE, FALSE, -1, 13, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sortOnClick << c.special << c.key0 << c.key2);
    AccessGrid grid;
    Fill(grid, {u"b", u"ab", u"a", u"B"});
    // Column 0 holds the row numbers backwards, column 2 the texts "1".."4" backwards too.
    for (int r = 1; r <= 4; ++r) {
      grid.SetItemText(r, 0, Digit(5 - r));
      grid.SetItemText(r, 2, Digit(5 - r));
    }
    grid.sortOnClick = c.sortOnClick;
    grid.specialSortKey = c.special;
    grid.GetCell(0, 0)->SetData(c.key0);
    grid.GetCell(0, 2)->SetData(c.key2);
    grid.ResortByHeader();
    EXPECT_EQ(grid.GetSortColumn(), c.sortedColumn);
    const std::vector<CString> sorted{u"1", u"2", u"3", u"4"}, unsorted{u"4", u"3", u"2", u"1"};
    EXPECT_EQ(Column(grid, c.sortedColumn < 0 ? 0 : c.sortedColumn), c.sortedColumn < 0 ? unsorted : sorted);
  }
}

// Virtual-row mode, an owner and a key are all in place, so a request could go out; the empty list
// shows that switching to list mode does not ask for one. The key changes from 13 to the 11 of
// column 0.
TEST_F(GridSortTest, ListModeMakesColumnZeroTheSortColumnWithoutARequest) {
  g.virtualRowMode = TRUE;
  g.firstDataRow = 1;
  g.sortKey = 13;
  g.SetSelectedRange(1, 0, 2, 2);
  g.SetListMode(TRUE);
  EXPECT_TRUE(g.listMode);
  EXPECT_FALSE(g.fixedColumnSelection);
  EXPECT_EQ(g.GetSortColumn(), 0);
  EXPECT_EQ(g.sortKey, 11);
  EXPECT_EQ(g.GetSelectedCount(), 0);
  EXPECT_TRUE(requests.empty());
}

// In virtual-row mode the range is firstDataRow and the number of body rows, but a firstDataRow of
// 0 gives the default {1, 500, 0, 1}, and so does a plain grid without a record. Key -1, key 26
// without specialSortKey and keys in ownerUnsortedKeys are reported as 0. The order is 1 for
// ascending and 2 for descending.
TEST_F(GridSortTest, VisibleRowsRequestReportsKeysTheOwnerDoesNotSortAsZero) {
  struct Case {
    const char* name;
    BOOL virtualRow;
    int firstDataRow, key;
    BOOL special, ascending, recordExists;
    Request expected;
  };
  const Case cases[] = {
      {"scrolled to the top", TRUE, 0, 12, FALSE, TRUE, FALSE, {1, 500, 0, 1}},
      {"in view", TRUE, 7, 12, FALSE, FALSE, FALSE, {7, 4, 12, 2}},
      {"no key", TRUE, 7, -1, FALSE, TRUE, FALSE, {7, 4, 0, 1}},
      {"key 26", TRUE, 7, 26, FALSE, TRUE, FALSE, {7, 4, 0, 1}},
      {"key 26 with the special key", TRUE, 7, 26, TRUE, TRUE, FALSE, {7, 4, 26, 1}},
      {"a key the grid sorts itself", TRUE, 7, 30, FALSE, TRUE, FALSE, {7, 4, 0, 1}},
      {"plain grid: the visible rows", FALSE, 0, 12, FALSE, FALSE, TRUE, {1, 3, 12, 2}},
      {"plain grid, key 26", FALSE, 0, 26, FALSE, TRUE, TRUE, {1, 3, 0, 1}},
      {"plain grid without a record", FALSE, 0, 12, FALSE, TRUE, FALSE, {1, 500, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AccessGrid grid;
    Fill(grid, {u"b", u"ab", u"a", u"B"});
    for (int r = 0; r <= 4; ++r) grid.SetRowHeight(r, 20);
    // With rows of 20, row 3 spans 60 to 80 and is cut at 75 but still counts as visible; row 4
    // starts at 80 and does not.
    grid.client = CRect(0, 0, 300, 75);  // header and rows 1-3 in view
    grid.virtualRowMode = c.virtualRow;
    grid.firstDataRow = c.firstDataRow;
    grid.sortKey = c.key;
    grid.specialSortKey = c.special;
    grid.sortAscending = c.ascending;
    grid.ownerUnsortedKeys = {30};
    if (c.recordExists) grid.rowRequest = std::make_unique<GridRowRequest>();
    EXPECT_EQ(Of(grid.GetVisibleRowsRequest()), c.expected);
    if (grid.rowRequest) {
      EXPECT_EQ(Of(*grid.rowRequest), c.expected);
    }
  }
}

// Whether a request is sent depends on the stored sortKey, not on the reported one: -1 sends
// nothing, while 26 goes out although it is reported as 0.
TEST_F(GridSortTest, RequestsGoOutOnlyWithAKeyAndAnOwner) {
  g.sortKey = -1;
  g.RequestVisibleRows(4, 9);
  EXPECT_TRUE(requests.empty());
  ASSERT_TRUE(g.rowRequest) << "the record is filled all the same";
  EXPECT_EQ(Of(*g.rowRequest), (Request{4, 9, 0, 1}));

  g.sortKey = 26;
  g.sortAscending = FALSE;
  g.RequestVisibleRows(4, 9);
  EXPECT_EQ(requests, (std::vector<Request>{{4, 9, 0, 2}})) << "26 without the special key";

  g.owner = nullptr;
  g.RequestVisibleRows(4, 9);
  g.owner = owner.hwnd;
  g.self = nullptr;
  g.RequestVisibleRows(4, 9);
  EXPECT_EQ(requests.size(), 1u) << "neither without an owner nor without a window";

  g.firstDataRow = 6;
  // A reset takes the range from the grid, first row 6 and four rows, but key and order become 0
  // and 1 although the grid holds 26 and descending.
  g.ResetRowRequest();
  EXPECT_EQ(Of(*g.rowRequest), (Request{6, 4, 0, 1}));
  AccessGrid fresh;
  fresh.ResetRowRequest();
  EXPECT_FALSE(fresh.rowRequest) << "no record is made by a reset";
}

}  // namespace
