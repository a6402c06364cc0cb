// The control library's grid as the trade panels call it: row numbering, finding, per-cell data
// and images, whole-row look setters, deferred painting, auto-sizing, the mouse notices with their
// cells, the edited-cell message and its payload, scrolling to the top; a picture of the order
// dialogs' controls together.
#include <QAbstractItemView>
#include <QComboBox>

#include "PngButtonKit.h"
#include "controls/GridCtrl2.h"
#include "controls/grid/GridCellBase.h"
#include "controls/grid/GridNotify.h"
#include "core/ImageHelpers.h"
#include "platform/panelix/TradeComboboxEx.h"
#include "platform/panelix/TradeEdit2.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

using CtrlDll::CGridCtrl2;
// The fixture creates its grid with this id; the parent's handler uses it to tell the grid's
// notices apart, and the hint messages carry it as their wParam.
constexpr UINT kGridId = 1376;

// A grid that counts its paints.
class CountingGrid : public CGridCtrl2 {
 public:
  // Counts first and then passes the message on unchanged, so counting doesn't alter how the grid
  // paints.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_PAINT) ++paints;
    return CGridCtrl2::OnWndMsg(msg, wParam, lParam, result);
  }
  int paints = 0;
};

// One grid notice reduced to what the tests compare. The defaulted equality lets whole vectors be
// matched with EXPECT_EQ, and the braced lists rely on the order code, row, column.
struct Notice {
  int code, row, column;
  bool operator==(const Notice&) const = default;
};

// Every test starts from the same grid: fixed header row 0 with H0 to H3, data rows 1 to 3 with
// XAUUSD, XAGUSD and CLWTI in column 0, and the parent's WM_NOTIFY traffic collected in notices.
class TradeGridTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    parent.handler = [this](UINT msg, WPARAM, LPARAM lParam, LRESULT*) {
      if (msg == WM_NOTIFY) {
        // The header's id is checked before row and column are read. The values are copied out
        // because the pointer is only good while the notice is being handled.
        const auto* n = reinterpret_cast<const GridNotify*>(lParam);
        if (n->hdr.idFrom == kGridId) notices.push_back({int(n->hdr.code), n->row, n->column});
      }
      return false;
    };
    // The grid sits at (10, 10) in the parent; the pixel checks in the picture test add that
    // offset to cell rectangles.
    ASSERT_TRUE(grid.Create(CRect(10, 10, 390, 200), &parent, kGridId, nullptr, 0x56002800));
    grid.SetColumnCount(4);
    grid.SetRowCount(1);
    grid.SetFixedRowCount(1);
    for (int c = 0; c < 4; ++c) grid.SetItemText(0, c, FormatString(u"H%d", c));
    for (const char16_t* first : {u"XAUUSD", u"XAGUSD", u"CLWTI"}) grid.InsertRow(first, -1);
    // Four columns of 90 take 360 of the 380 pixels, so the cells of all four lie on screen for
    // the simulated mouse.
    for (int c = 0; c < 4; ++c) grid.SetColumnWidth(c, 90);
  }
  // The notices of these codes, in order.
  std::vector<Notice> Of(std::initializer_list<int> codes) const {
    std::vector<Notice> out;
    // Looping over the notices on the outside keeps their order of arrival; with the codes
    // outside, the result would be grouped by code and a double click's sequence could not be
    // checked.
    for (const Notice& n : notices)
      for (int c : codes)
        if (n.code == c) out.push_back(n);
    return out;
  }
  // The point is in the grid's own coordinates, as the input helpers take it together with the
  // grid's handle.
  CPoint CellCentre(int row, int col) {
    CRect rc;
    grid.GetCellRect(row, col, &rc);
    return rc.CenterPoint();
  }

  // Must stay declared above grid: members are constructed in declaration order, and the comma
  // expression runs EnsureGuiApp before storing true.
  bool guiApp_ = (EnsureGuiApp(), true);  // the grid makes fonts as it is constructed
  CountingGrid grid;
  std::vector<Notice> notices;
};

TEST_F(TradeGridTest, RowsFindingAndCellData) {
  // Inserting at 1 pushes the others down: USDX is 1, XAUUSD 2, XAGUSD 3, CLWTI 4, and HK50 is
  // then appended as 5. The searches below count on these numbers.
  EXPECT_EQ(grid.InsertRow(u"USDX", 1), 1) << "1 puts the row on top";
  EXPECT_EQ(grid.InsertRow(u"HK50", -1), 5) << "-1 appends";
  // A miss is 0 with row -1. H0 does stand in column 0, but in the fixed header, which the search
  // leaves out; column 7 is past the last column, 3.
  struct Find {
    int column;
    const char16_t* text;
    int found, row;
  } finds[] = {{0, u"XAUUSD", 1, 2}, {0, u"HK50", 1, 5}, {0, u"H0", 0, -1}, {0, u"NONE", 0, -1}, {7, u"XAUUSD", 0, -1}};
  for (const Find& f : finds) {
    // A fresh item for each search, so the row of an earlier hit can't pass for this one's answer.
    _GV_ITEM item;
    item.mask = GVIF_TEXT;
    item.column = f.column;
    item.text = f.text;
    EXPECT_EQ(grid.FindItem(&item), f.found) << CString(f.text);
    EXPECT_EQ(item.row, f.row) << CString(f.text);
  }
  // Item data is a plain value the grid keeps and never frees.
  EXPECT_TRUE(grid.SetItemData(2, 0, 900123));
  EXPECT_EQ(grid.GetItemData(2, 0), 900123);
  // Row 40 doesn't exist. The answer 0 is also what a stored 0 would give, so callers can't tell
  // the two apart.
  EXPECT_EQ(grid.GetItemData(40, 0), 0);
  // Column -1: the whole row.
  EXPECT_TRUE(grid.SetItemFgColour(3, -1, 0x0000FF));
  EXPECT_TRUE(grid.SetItemImage(3, -1, CGridCtrl2::kNotTicked));
  EXPECT_TRUE(grid.SetItemFormat(3, -1, DT_RIGHT | DT_VCENTER | DT_SINGLELINE));
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(grid.GetItemFgColour(3, c), 0x0000FFu) << c;
    EXPECT_EQ(grid.GetItemImage(3, c), CGridCtrl2::kNotTicked) << c;
    EXPECT_EQ(grid.GetItemFormat(3, c), UINT(DT_RIGHT | DT_VCENTER | DT_SINGLELINE)) << c;
  }
  // Setting one cell after the whole row changes that cell alone; column 1 keeps the row's image.
  grid.SetItemImage(3, 0, CGridCtrl2::kTicked);
  EXPECT_EQ(grid.GetItemImage(3, 0), CGridCtrl2::kTicked);
  EXPECT_EQ(grid.GetItemImage(3, 1), CGridCtrl2::kNotTicked);
  EXPECT_EQ(CGridCtrl2::CheckImages().GetImageCount(), 2);
  EXPECT_TRUE(grid.SetItemUserData(2, 0, 4, 77));
  EXPECT_EQ(grid.GetItemUserKind(2, 0), 4);
  EXPECT_FALSE(grid.SetItemUserData(40, 0, 4, 77));
  grid.DeleteNonFixedRows();
  EXPECT_EQ(grid.GetRowCount(), 1);
  EXPECT_EQ(grid.GetItemText(0, 1), CString(u"H1"));
}

TEST_F(TradeGridTest, RedrawOffDefersPaintingAndAutoSizeAddsThePadding) {
  // Flushes the paint left over from SetUp, so that the count starts with nothing pending.
  grid.UpdateWindow();
  grid.paints = 0;
  // While redraw is off, neither the text change, the refresh nor the forced update may reach
  // WM_PAINT.
  grid.SetRedraw(FALSE);
  grid.SetItemText(1, 1, u"2034.56");
  grid.Refresh();
  grid.UpdateWindow();
  EXPECT_EQ(grid.paints, 0);
  // The paint has to come within this call, as no messages are pumped before the check. Only a
  // minimum is asked for, not an exact number.
  grid.SetRedraw(TRUE, TRUE);
  EXPECT_GE(grid.paints, 1);

  // Fixed character sizes make the measured widths independent of the fonts installed on the
  // machine.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics use{&metrics};
  int widths[4];
  for (int c = 0; c < 4; ++c) {
    grid.AutoSizeColumn(c);
    widths[c] = grid.GetColumnWidth(c);
  }
  // Each column must end exactly 20 wider than the bare fit recorded for it in the loop above.
  grid.AutoSizeColumns(0, 20);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.GetColumnWidth(c), widths[c] + 20) << c;
  EXPECT_EQ(widths[1], grid.GetColumnWidth(1) - 20);
}

TEST_F(TradeGridTest, RefreshPaintsAtOnceOnlyWhereTheGridIsSeen) {
  // A hidden grid (or one in a hidden panel) keeps its invalidation for its first paint on show;
  // a grid on screen is painted within the refresh.
  struct Case {
    const char* what;
    bool hideParent, hideGrid;
    int paintsInRefresh;
  } cases[] = {{"on screen", false, false, 1}, {"panel hidden", true, false, 0}, {"grid hidden", false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    parent.ShowWindow(c.hideParent ? SW_HIDE : SW_SHOW);
    grid.ShowWindow(c.hideGrid ? SW_HIDE : SW_SHOW);
    // Uses up any paint caused by showing the windows, so the count below belongs to the refresh
    // alone.
    grid.UpdateWindow();
    grid.paints = 0;
    grid.SetItemText(1, 1, CString::FromUtf8(c.what));
    grid.Refresh();
    EXPECT_EQ(grid.paints, c.paintsInRefresh);
    parent.ShowWindow(SW_SHOW);
    grid.ShowWindow(SW_SHOW);
    grid.UpdateWindow();
    // The total is 1 in each case: on screen it is 1 from the refresh and 0 now, hidden it is 0
    // from the refresh and 1 on being shown again.
    EXPECT_EQ(grid.paints, 1) << "painted once, on screen";
  }
}

TEST_F(TradeGridTest, MouseNoticesCarryTheirCell) {
  // Gives cell (3, 3) a picture for the last step, which clicks 5 pixels in from the right edge
  // and wants 2126 there with no -2 beside it.
  grid.SetCellImage(3, 3, 5644, 1, 1);
  struct Step {
    const char* what;
    // Kept as a function so that the click happens, and its cell is located, only after the
    // notices of the step before are cleared.
    std::function<void()> act;
    std::vector<Notice> want;
  } steps[] = {
      {"click", [&] { input::Click(grid.m_hWnd, CellCentre(2, 1).x, CellCentre(2, 1).y); }, {{-2, 2, 1}}},
      {"header", [&] { input::Click(grid.m_hWnd, CellCentre(0, 2).x, CellCentre(0, 2).y); }, {{-2, 0, 2}}},
      {"double click", [&] { input::DoubleClick(grid.m_hWnd, CellCentre(1, 0).x, CellCentre(1, 0).y); }, {{-2, 1, 0}, {-3, 1, 0}}},
      {"right click",
       [&] { input::Click(grid.m_hWnd, CellCentre(2, 2).x, CellCentre(2, 2).y, Qt::RightButton); },
       {{-5, 2, 2}}},
      {"the cell's picture",
       [&] {
         CRect rc;
         grid.GetCellRect(3, 3, &rc);
         input::Click(grid.m_hWnd, rc.right - 5, rc.CenterPoint().y);
       },
       {{2126, 3, 3}}},
  };
  for (const Step& s : steps) {
    notices.clear();
    s.act();
    PumpMessages();
    // Only these four codes are compared, so other notices from the grid don't matter. A double
    // click has to give its -2 before its -3.
    EXPECT_EQ(Of({-2, -3, -5, 2126}), s.want) << s.what;
  }
}

TEST_F(TradeGridTest, ARewrittenRowOnlyWidensTheColumnsItOutgrew) {
  // The padding of 20 is the same in all three sizing calls; otherwise the grown width could not
  // equal the one from the full auto-size.
  grid.AutoSizeColumns(0, 20);
  const int before[2] = {grid.GetColumnWidth(0), grid.GetColumnWidth(1)};
  grid.SetItemText(2, 1, u"a much longer cell text than any other");
  grid.SetItemText(2, 0, u"X");  // narrower than its column: no change
  grid.GrowColumnsToFit(2, 20);
  EXPECT_EQ(grid.GetColumnWidth(0), before[0]) << "never narrows";
  const int grown = grid.GetColumnWidth(1);
  EXPECT_GT(grown, before[1]);
  grid.AutoSizeColumns(0, 20);
  EXPECT_EQ(grid.GetColumnWidth(1), grown) << "the width a full auto-size gives the cell";
}

TEST_F(TradeGridTest, ThePointerEnteringAndLeavingAHintCellIsPostedToTheParent) {
  std::vector<std::pair<UINT, WPARAM>> hints;
  // Replaces the handler from SetUp, so notices stays empty in this test.
  parent.handler = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    if (msg == WM_GRID_HINT_ENTER || msg == WM_GRID_HINT_LEAVE) hints.push_back({msg, wParam});
    return false;
  };
  // Row 0 is marked as well, so the last step shows that the mark has no effect in the header.
  for (int row = 0; row <= 3; ++row) grid.SetItemUserData(row, 2, kGridHintKind, 0);
  using Hints = std::vector<std::pair<UINT, WPARAM>>;
  const Hints enter{{WM_GRID_HINT_ENTER, kGridId}}, leave{{WM_GRID_HINT_LEAVE, kGridId}};
  const struct {
    const char* what;
    int row, column;
    Hints want;
  } steps[] = {
      {"a plain cell", 1, 0, {}},
      {"into a hint cell", 1, 2, enter},
      {"to the next hint cell", 2, 2, {leave[0], enter[0]}},
      {"out to a plain cell", 2, 1, leave},
      {"the header is no data cell", 0, 2, {}},
  };
  // The steps build on each other, as each move starts where the last one ended. Going from (1, 2)
  // to (2, 2) must therefore leave the first cell before entering the second.
  for (const auto& s : steps) {
    hints.clear();
    input::Move(grid.m_hWnd, CellCentre(s.row, s.column).x, CellCentre(s.row, s.column).y);
    PumpMessages();
    EXPECT_EQ(hints, s.want) << s.what;
  }
}

TEST_F(TradeGridTest, AnEditedCellIsPostedWithAnOwnedPayloadAndScrollingGoesToTheTop) {
  grid.editable = TRUE;
  grid.numericMin = 0;
  grid.numericMax = 100;
  ASSERT_TRUE(grid.SetNumericColumn(1));
  grid.SetFocusCell(2, 1);
  grid.StartCellEdit(2, 1, CellCentre(2, 1), VK_LBUTTON);
  EXPECT_TRUE(grid.GetCell(2, 1)->IsEditing());
  grid.StopEditing();
  // Drops what opening and closing the editor logged, so exactly one edited message can be
  // expected.
  parent.log.clear();
  grid.FinishCellEdit(2, 1, u"0.30");
  PumpMessages();
  auto edited = parent.Of(WM_GRID_CELL_EDITED);
  ASSERT_EQ(edited.size(), 1u);
  // The unique_ptr takes over the payload that travelled in wParam and frees it when the test
  // ends.
  std::unique_ptr<GridEditedCell> cell = TakeGridEditedCell(edited[0].wParam);
  EXPECT_EQ(cell->row, 2);
  EXPECT_EQ(cell->column, 1);
  EXPECT_EQ(grid.GetItemText(2, 1), CString(u"0.30"));
  // A post to a window that is gone frees its payload itself (the address sanitizer build sees a leak otherwise).
  RecordingWnd gone;
  ASSERT_TRUE(gone.CreatePopup({0, 0, 10, 10}));
  CGridCtrl2 orphan;
  ASSERT_TRUE(orphan.Create(CRect(0, 0, 50, 50), &gone, 5));
  orphan.SetColumnCount(1);
  orphan.SetRowCount(2);
  HWND goneHandle = gone.m_hWnd;
  gone.DestroyWindow();
  EXPECT_FALSE(::IsWindow(goneHandle));

  // Read-only: no editor opens.
  grid.editable = FALSE;
  grid.StartCellEdit(3, 1, CellCentre(3, 1), VK_LBUTTON);
  EXPECT_FALSE(grid.GetCell(3, 1)->IsEditing());

  for (int i = 0; i < 20; ++i) grid.InsertRow(FormatString(u"R%d", i), -1);
  // The columns now total 3 x 90 + 600 = 870 pixels in a 380 wide grid, and with 20 more rows
  // there are 24, so there is something to scroll both ways.
  grid.SetColumnWidth(3, 600);
  grid.SendMessage(WM_VSCROLL, SB_BOTTOM);
  grid.SendMessage(WM_HSCROLL, SB_RIGHT);
  // Without this, the zero checks at the end would also pass on a grid that had never scrolled.
  ASSERT_GT(grid.GetScrollPos(SB_VERT) + grid.GetScrollPos(SB_HORZ), 0);
  grid.PostMessage(WM_VSCROLL, SB_TOP);
  // SB_TOP has the same value as SB_LEFT, so on the horizontal bar it means the left end.
  grid.PostMessage(WM_HSCROLL, SB_TOP);
  PumpMessages();
  EXPECT_EQ(grid.GetScrollPos(SB_VERT), 0);
  EXPECT_EQ(grid.GetScrollPos(SB_HORZ), 0);
}

TEST_F(TradeGridTest, PictureOfTheOrderDialogsControls) {
  CTradeEdit2 edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 215, 130, 237), &parent, 4050));
  edit.SetWindowTextW(u"0.10");
  CTradeComboboxEx combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(150, 215, 300, 400), &parent, 2102));
  for (const char16_t* t : {u"XAUUSD", u"XAGUSD", u"CLWTI"}) combo.AddString(t);
  combo.SetCurSel(0);
  combo.ShowDropDown(TRUE);

  // The check images stand alone in their column, as in the batch-close list; the names move right.
  grid.SetImageList(&CGridCtrl2::CheckImages());
  for (int r = 1; r <= 3; ++r) {
    // The name has to be copied to column 3 before the next line empties column 0.
    grid.SetItemText(r, 3, grid.GetItemText(r, 0));
    grid.SetItemText(r, 0, u"");
    grid.SetItemImage(r, 0, r == 2 ? CGridCtrl2::kNotTicked : CGridCtrl2::kTicked);
  }
  Gdiplus::Image* left = nullptr;
  Gdiplus::Image* right = nullptr;
  LoadPngResource(5644, &left);
  LoadPngResource(5646, &right);
  grid.SetItemText(1, 1, u"1.00");
  grid.SetItemFormat(1, 1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);  // a price between its arrows
  grid.SetCellTextLeftRightImage(1, 1, left, right);
  grid.SetItemText(2, 2, u"2034.56");
  grid.SetItemMouseOnAndClickFrame(2, 2, 0x0000FF);
  // Sets the hovered cell directly, so the frame is drawn without moving a pointer.
  grid.hoverCell = CCellID(2, 2);
  grid.SetCellProductStatusEnable(3, 2, TRUE);
  grid.Invalidate();
  const QImage shot = Snapshot(parent.m_hWnd, "trade-controls");
  // The dropped list is a window of its own, outside the parent's picture, so it is grabbed and
  // saved separately.
  auto* box = static_cast<QComboBox*>(input::Widget(combo.m_hWnd));
  box->view()->window()->grab().save(QString::fromStdString(std::string(VRM2_TEST_OUTPUT_DIR) + "/controls/trade-controls-dropped.png"));
  CRect cell;
  grid.GetCellRect(2, 2, &cell);
  // In x, one 10 is the grid's offset in the parent and the other goes 10 pixels into the cell; in
  // y there is only the offset, which lands on the frame line.
  const CPoint edge(cell.left + 10 + 10, cell.top + 10);  // the cell's top edge, in the parent
  EXPECT_EQ(PixelOf(shot, edge.x, edge.y), 0x0000FFu) << "the hover frame";
  CRect flag;
  grid.GetCellRect(3, 2, &flag);
  EXPECT_EQ(PixelOf(shot, flag.left + 10 + 2, flag.top + 10 + 2), 0x0000FFu) << "the product-status flag";
  // The test owns both pictures, and they have to outlive the snapshot that draws them.
  delete left;
  delete right;
}

TEST_F(TradeGridTest, TheTextKeepsClearOfItsEndPicturesAndAutoSizeMakesRoomForThem) {
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics use{&metrics};
  Gdiplus::Image* left = nullptr;
  Gdiplus::Image* right = nullptr;
  LoadPngResource(5644, &left);
  LoadPngResource(5646, &right);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // Each picture takes its width plus 2 pixels on either side, so one 16 wide would need 20.
  const int leftRoom = 2 + int(left->GetWidth()) + 2, rightRoom = 2 + int(right->GetWidth()) + 2;
  // The same price in two columns, left-aligned; only column 1 has the pictures.
  for (int col : {1, 2}) {
    grid.SetItemText(1, col, u"2200.00");
    grid.SetItemFormat(1, col, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  grid.SetCellTextLeftRightImage(1, 1, left, right);
  Gdiplus::Image *shownLeft = nullptr, *shownRight = nullptr;
  EXPECT_TRUE(grid.GetCellTextLeftRightImage(1, 1, &shownLeft, &shownRight));
  EXPECT_EQ(shownLeft, left);
  EXPECT_EQ(shownRight, right);
  EXPECT_FALSE(grid.GetCellTextLeftRightImage(40, 1, &shownLeft, &shownRight));
  grid.AutoSizeColumn(1);
  grid.AutoSizeColumn(2);
  // Both columns hold the same price and headers of equal length, so the pictures alone account
  // for the difference.
  EXPECT_EQ(grid.GetColumnWidth(1), grid.GetColumnWidth(2) + leftRoom + rightRoom);

  // Drawn: the text starts after the left picture and ends before the right one.
  std::vector<DrawTextCall> calls;
  SetDrawTextHook([&](HDC, const DrawTextCall& call) {
    if (call.text == u"2200.00") calls.push_back(call);
  });
  RenderWindow(grid.m_hWnd);
  // The hook holds a reference to the local calls vector, so it is removed as soon as the drawing
  // is done.
  SetDrawTextHook(nullptr);
  ASSERT_EQ(calls.size(), 2u);
  CRect withPictures, plain;
  grid.GetCellRect(1, 1, &withPictures);
  grid.GetCellRect(1, 2, &plain);
  // The order of the two draws isn't assumed: the rectangle further left belongs to column 1, the
  // one with pictures.
  const RECT& a = calls[0].rect.left < calls[1].rect.left ? calls[0].rect : calls[1].rect;
  const RECT& b = calls[0].rect.left < calls[1].rect.left ? calls[1].rect : calls[0].rect;
  // Compares insets from each cell's own edge, which cancels out the columns' different positions
  // and widths.
  EXPECT_EQ(a.left - withPictures.left, b.left - plain.left + leftRoom);
  EXPECT_EQ(withPictures.right - a.right, plain.right - b.right + rightRoom);
  delete left;
  delete right;
}

}  // namespace
