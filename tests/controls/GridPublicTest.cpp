// The look of the program's plain list grids: CGridPublic::InitGrid on a real grid window and
// CPublicDraw::ApplyGridStyle, with a picture of both.
#include "PngButtonKit.h"
#include "controls/ColorManager.h"
#include "controls/grid/GridCtrl.h"
#include "core/GridPublic.h"
#include "core/PublicDraw.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// Fixture for tests that need real windows under the base fixture's parent. The metrics object
// comes before the scoped one that takes its address, so it is still alive when the scoped object
// is destroyed.
class GridPublicTest : public ControlWindowTest {
 protected:
  void SetUp() override {
    ControlWindowTest::SetUp();
    // Has to follow the base set-up and precede InitGrid. The first test compares the grid's
    // bitmap pointers with members of this same singleton.
    CGridPublic::GetInstance()->LoadResources();
  }
  static CStringArray Names() { return {u"品种", u"小数位", u"点差"}; }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
};

TEST_F(GridPublicTest, InitGridMakesAOneHeaderRowListOfTheNamedColumns) {
  CGridCtrl grid;
  ASSERT_TRUE(grid.Create(CRect(10, 10, 290, 210), &parent, 3001));
  // Leftovers of an earlier use that the set-up clears.
  grid.SetColumnCount(5);
  grid.SetRowCount(4);
  grid.sortColumn = 2;
  grid.sortKey = 17;
  grid.changeMarking = TRUE;
  grid.editable = TRUE;
  grid.titleTips = TRUE;
  grid.virtualRowMode = TRUE;

  CGridPublic* pub = CGridPublic::GetInstance();
  // Must bring 5 columns and 4 rows down to 3 columns and a single header row, and reverse each
  // flag switched on above.
  pub->InitGrid(Names(), &grid);
  CColorManager* colours = CColorManager::GetInstance();

  EXPECT_EQ(grid.GetRowCount(), 1);
  EXPECT_EQ(grid.GetColumnCount(), 3);
  EXPECT_EQ(grid.GetFixedRowCount(), 1);
  EXPECT_EQ(grid.GetFixedColumnCount(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(grid.GetItemText(0, i), Names()[i]);
    EXPECT_EQ(grid.GetCell(0, i)->GetFormat(), 0x8025u);
    EXPECT_EQ(grid.GetCell(0, i)->GetBackClr(), colours->GetColor(94));
    EXPECT_EQ(grid.GetCell(0, i)->GetTextClr(), colours->GetColor(96));
  }
  EXPECT_EQ(grid.GetRowHeight(0), 25);
  EXPECT_EQ(grid.gridLines, 15);
  EXPECT_EQ(grid.gridBkColour, colours->GetColor(94));
  // The addresses are compared, not the pictures: the grid points at bitmaps owned by the
  // singleton and holds no copies of its own.
  EXPECT_EQ(grid.cellBkBitmap, &pub->m_bitmapCellBack);
  EXPECT_EQ(grid.checkBoxBitmap, &pub->m_bitmapCheckBox);
  EXPECT_EQ(grid.cellBkBitmapFlag, 0);
  EXPECT_FALSE(grid.changeMarking);
  EXPECT_FALSE(grid.sortOnClick);
  // The old sort column goes; list mode then makes column 0 the sort column, and the key is that
  // header cell's data.
  EXPECT_EQ(grid.sortColumn, 0);
  EXPECT_EQ(grid.sortKey, int(grid.GetCell(0, 0)->GetData()));
  EXPECT_FALSE(grid.titleTips);
  EXPECT_FALSE(grid.editable);
  EXPECT_TRUE(grid.editOnDoubleClick);
  EXPECT_TRUE(grid.listMode);
  EXPECT_FALSE(grid.fixedColumnSelection);
  EXPECT_FALSE(grid.columnMoveEnabled);
  EXPECT_TRUE(grid.singleRowSelection);
  EXPECT_FALSE(grid.allowColumnHide);
  EXPECT_FALSE(grid.virtualRowMode);
  EXPECT_TRUE(grid.ownHorzScrollBar);
  EXPECT_TRUE(grid.scrollBarBelowHeader);
}

TEST_F(GridPublicTest, InitGridWithoutNamesGridOrWindowChangesNothing) {
  CGridCtrl grid;
  ASSERT_TRUE(grid.Create(CRect(10, 10, 290, 210), &parent, 3001));
  // Two columns and line value 1 differ from the 3 and 15 that a completed InitGrid leaves, so a
  // set-up that ran even partly would show.
  grid.SetColumnCount(2);
  grid.gridLines = 1;
  CGridPublic::GetInstance()->InitGrid(CStringArray(), &grid);
  CGridPublic::GetInstance()->InitGrid(Names(), nullptr);
  // A grid object without a Create call has no window. InitGrid has to refuse it although the
  // pointer is valid and names are given.
  CGridCtrl windowless;
  windowless.SetColumnCount(2);
  CGridPublic::GetInstance()->InitGrid(Names(), &windowless);
  EXPECT_EQ(grid.GetColumnCount(), 2);
  EXPECT_EQ(grid.gridLines, 1);
  EXPECT_EQ(windowless.GetColumnCount(), 2);
  EXPECT_EQ(windowless.GetFixedRowCount(), 0);
}

TEST_F(GridPublicTest, ApplyGridStyleAndAPictureOfBothGrids) {
  CGridCtrl list;
  // The two grids stand side by side in one parent, x 10-195 and 205-390, so a single snapshot
  // holds both.
  ASSERT_TRUE(list.Create(CRect(10, 10, 195, 210), &parent, 3001));
  CGridPublic::GetInstance()->InitGrid(Names(), &list);

  CGridCtrl styled;
  ASSERT_TRUE(styled.Create(CRect(205, 10, 390, 210), &parent, 3002));
  styled.SetColumnCount(3);
  styled.SetFixedRowCount(1);
  styled.SetRowCount(1);
  for (int i = 0; i < 3; ++i) styled.SetItemText(0, i, Names()[i]);
  CPublicDraw* draw = CPublicDraw::GetInstance();
  draw->ApplyGridStyle(&styled);
  CPublicDraw::GetInstance()->ApplyGridStyle(nullptr);  // nothing

  // The expected header height is read from the brush's own bitmap, so a picture of another height
  // needs no change here.
  BITMAP header{};
  draw->GetBrush(73)->GetBitmap(&header);
  EXPECT_EQ(styled.GetRowHeight(0), header.bmHeight);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(styled.GetCell(0, i)->GetPicture().isNull()) << i;
    EXPECT_EQ(styled.GetCell(0, i)->GetTextClr(), 0u) << i;
  }
  EXPECT_EQ(styled.rowStriping, 1);
  // These values have blue in the high byte, as COLORREF does: 0xFFF0E6 is RGB(0xE6, 0xF0, 0xFF),
  // the same colour that the header pixel is expected to have further down.
  EXPECT_EQ(styled.oddRowColour, 0xFFFBF9u);
  EXPECT_EQ(styled.evenRowColour, 0xFFF0E6u);
  EXPECT_EQ(styled.gridLines, 7);
  EXPECT_EQ(styled.fixedLineColour, 0xDE9A69u);
  EXPECT_EQ(styled.gridLineColour, 0xF8E0CFu);
  EXPECT_EQ(styled.gridBkColour, 0xFFFFFFu);
  EXPECT_EQ(styled.defaultCell.GetDefaultSelBackClr(), 0xDADADAu);
  // Face and height are compared through LOGFONT, so the grid may hold a font object of its own
  // and still pass.
  LOGFONTW shown{}, expected{};
  styled.GetFont()->GetLogFont(&shown);
  draw->GetFont(10)->GetLogFont(&expected);
  EXPECT_EQ(CString(shown.lfFaceName), CString(expected.lfFaceName));
  EXPECT_EQ(shown.lfHeight, expected.lfHeight);

  // Rows go in after the style was applied, so the picture also shows that later rows get the
  // stripes.
  for (int r = 0; r < 4; ++r) styled.InsertRow(u"XAUUSD");
  for (int r = 0; r < 2; ++r) list.InsertRow(u"XAUUSD");

  QImage shot = Snapshot(parent.m_hWnd, "list-grids");
  CColorManager* colours = CColorManager::GetInstance();
  // The plain list: its header band in palette colour 94.
  EXPECT_EQ(PixelOf(shot, 10 + 3, 10 + 3), colours->GetColor(94));
  // The styled list: the header picture, then the two stripe colours row by row.
  const int headerBottom = 10 + header.bmHeight;
  EXPECT_EQ(PixelOf(shot, 205 + 4, 10 + header.bmHeight / 2), RGB(0xE6, 0xF0, 0xFF));
  // Both stripe probes use the height of row 1. Half a row below the header lies in row 1, the odd
  // colour, and one and a half rows below it lies in row 2, the even colour.
  const int row = styled.GetRowHeight(1);
  EXPECT_EQ(PixelOf(shot, 205 + 4, headerBottom + row / 2), 0xFFFBF9u);
  EXPECT_EQ(PixelOf(shot, 205 + 4, headerBottom + row + row / 2), 0xFFF0E6u);
}

}  // namespace
