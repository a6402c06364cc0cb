// The helpers that style the control library's grid with the skin palette: the header texts
// by id, colours per row, the cell font and sizes; stopping where the grid cannot grow; and
// the banded rows as painted.
#include <new>

#include "SkinTestKit.h"
#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinGridHelpers.h"
#include "controls/SkinResources.h"
#include "platform/lexora/TextRes.h"
#include "support/TempHome.h"

namespace {

// Expected colours are looked up by entry number when the check runs, so they follow the skin
// chosen in SetUp. A check therefore tells which palette entry a helper picked, and it can only do
// so while the entries compared hold different colours.
COLORREF SkinGridHelpersPal(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// The home folder supplies the texts and the colour manager the palette. Both reach the helpers
// through singletons, so SetUp must prepare them before a test calls a helper, and TearDown must
// put them back for the next test.
class SkinGridHelpersTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // Every id from 29000 to 29400 reads "t<id>", so the ids asked show in the header texts.
    std::string table;
    for (int id = 29000; id <= 29400; ++id) table += std::to_string(id) + "\tt" + std::to_string(id) + "\n";
    // Written before the text singleton is dropped, so that the instance made next finds this
    // table.
    home.Write("lang/langGB/lexora.txt", table);
    CTextRes::DestroyInstance();
    LoadSkinResources();
    // The white skin keeps the entries these helpers use apart (95 and 97, 98 and 101).
    CColorManager::GetInstance()->m_nSkin = CColorManager::kWhiteSkin;
  }
  // Undoes SetUp while the base fixture is still up. Dropping the text singleton again keeps the
  // "t<id>" texts out of later tests.
  void TearDown() override {
    CColorManager::GetInstance()->m_nSkin = 0;
    FreeSkinResources();
    CTextRes::DestroyInstance();
    SkinTest::TearDown();
  }
  // The assertion keeps memcmp from reading a null font, but it only leaves this function, not the
  // calling test. Comparing the whole LOGFONTW includes the bytes after the face name's
  // terminator, so a font rebuilt field by field could differ here.
  static void ExpectSkinFont(CtrlDll::CGridCtrl2& g, int row, int col) {
    const LOGFONTW* font = g.GetCell(row, col)->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::memcmp(font, &SkinTextLogFont, sizeof(LOGFONTW)), 0) << row << "," << col;
  }
  TempHome home;
};

TEST_F(SkinGridHelpersTest, InitGridTableBuildsTheHeaderFromEveryThirdId) {
  CtrlDll::CGridCtrl2 g;
  InitGridTable(&g, 3, 12, 29264);
  ASSERT_EQ(g.GetRowCount(), 3);
  ASSERT_EQ(g.GetColumnCount(), 12);
  EXPECT_EQ(g.GetFixedRowCount(), 1);
  EXPECT_EQ(g.GetFixedColumnCount(), 0);
  for (int col = 0; col < 12; ++col) {
    // Ids step by three: column 0 reads 29264, column 1 reads 29267, column 2 reads 29270.
    EXPECT_EQ(g.GetItemText(0, col), CString(("t" + std::to_string(29264 + 3 * col)).c_str()));
    EXPECT_EQ(g.GetCell(0, col)->GetBackClr(), SkinGridHelpersPal(95));
    EXPECT_EQ(g.GetCell(0, col)->GetTextClr(), SkinGridHelpersPal(96));
    for (int row = 1; row < 3; ++row) {
      EXPECT_EQ(g.GetCell(row, col)->GetBackClr(), SkinGridHelpersPal(97));
      EXPECT_EQ(g.GetCell(row, col)->GetTextClr(), SkinGridHelpersPal(101)) << "the last text colour stays";
    }
    for (int row = 0; row < 3; ++row) ExpectSkinFont(g, row, col);
  }
  // Worked out by hand, apart from the loop's formula: 29264 + 3 * 11 = 29297.
  EXPECT_EQ(g.GetItemText(0, 11), CString(u"t29297"));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(g.GetRowHeight(row), 30);
  EXPECT_EQ(g.gridBkColour, SkinGridHelpersPal(94));
  EXPECT_EQ(g.gridLineColour, SkinGridHelpersPal(99));
  EXPECT_FALSE(g.editable);
  EXPECT_FALSE(g.sortOnClick);
  EXPECT_FALSE(g.titleTips);
  EXPECT_GT(g.GetColumnWidth(0), 20) << "auto-sized with padding";
}

TEST_F(SkinGridHelpersTest, InitGridHeaderTakesOneIdPerColumnAndNoRows) {
  CtrlDll::CGridCtrl2 g;
  // Starts with too many rows and too few columns, so the helper has to shrink one count and grow
  // the other.
  g.SetRowCount(6);
  g.SetColumnCount(2);
  // Out of order and unevenly spaced, so no fixed step from the first id could give these headers.
  const UINT ids[] = {29001, 29100, 29050};
  InitGridHeader(&g, 3, ids);
  ASSERT_EQ(g.GetRowCount(), 1) << "the header only";
  ASSERT_EQ(g.GetColumnCount(), 3);
  for (int col = 0; col < 3; ++col) {
    EXPECT_EQ(g.GetItemText(0, col), CString(("t" + std::to_string(ids[col])).c_str()));
    EXPECT_EQ(g.GetCell(0, col)->GetBackClr(), SkinGridHelpersPal(95));
    EXPECT_EQ(g.GetCell(0, col)->GetTextClr(), SkinGridHelpersPal(96));
    ExpectSkinFont(g, 0, col);
  }
  EXPECT_EQ(g.GetRowHeight(0), 30);
  EXPECT_EQ(g.gridLineColour, SkinGridHelpersPal(99));
}

TEST_F(SkinGridHelpersTest, ApplyGridRowColorsBandsTheDataRows) {
  CtrlDll::CGridCtrl2 g;
  InitGridTable(&g, 4, 6, 29264);
  // A marker colour: wherever it is still found after a helper ran, that helper left the cell's
  // text colour alone.
  const COLORREF kOwn = RGB(1, 2, 3);
  struct Case {
    const char* name;
    std::function<void()> apply;
    // The column whose data rows keep their own text colour. Its header, backgrounds, selection
    // colour and font are still set like the others.
    int keptColumn;  // -1: none
  } cases[] = {
      {"plain", [&] { ApplyGridRowColors(&g, FALSE); }, -1},
      {"keep column 4", [&] { ApplyGridRowColors(&g, TRUE); }, 4},
      {"except column 2", [&] { ApplyGridRowColorsExcept(&g, 2); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every cell, header included, gets the marker back before each case, so colours set by the
    // previous case cannot pass for this one's work.
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 6; ++col) g.SetItemFgColour(row, col, kOwn);
    c.apply();
    for (int col = 0; col < 6; ++col) {
      EXPECT_EQ(g.GetCell(0, col)->GetBackClr(), SkinGridHelpersPal(95));
      EXPECT_EQ(g.GetCell(0, col)->GetTextClr(), SkinGridHelpersPal(96)) << "the header is always recoloured";
      for (int row = 1; row < 4; ++row) {
        // Row 1 takes entry 97, row 2 takes 95 like the header, row 3 takes 97 again.
        EXPECT_EQ(g.GetCell(row, col)->GetBackClr(), SkinGridHelpersPal(row % 2 == 0 ? 95 : 97)) << row;
        EXPECT_EQ(g.GetCell(row, col)->GetSelBackClr(), SkinGridHelpersPal(100));
        EXPECT_EQ(g.GetCell(row, col)->GetTextClr(), col == c.keptColumn ? kOwn : SkinGridHelpersPal(98)) << row << "," << col;
        ExpectSkinFont(g, row, col);
      }
    }
    EXPECT_EQ(g.gridBkColour, SkinGridHelpersPal(94));
    EXPECT_EQ(g.gridLineColour, SkinGridHelpersPal(99));
  }
}

TEST_F(SkinGridHelpersTest, AFailedGrowthStopsTheHelperWhereTheGridGotTo) {
  int reports = 0;
  // The hook holds a reference to the local counter, so it has to be removed before the test
  // returns.
  SetMessageBoxHook([&](const CString&, UINT, HWND) { return ++reports, 1; });
  CtrlDll::CGridCtrl2 g;
  // Fails as soon as the grid asks for a cell. One row without columns needs none, so the row
  // count still succeeds and the first of the 12 columns is what fails.
  g.cellClass = []() -> CGridCellBase* { throw std::bad_alloc(); };
  // Set beforehand to show whether the helper got as far as the line colour, which it sets only
  // after the columns.
  g.gridLineColour = RGB(9, 9, 9);
  InitGridTable(&g, 1, 12, 29264);
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(reports, 1) << "the grid reports it once";
  EXPECT_EQ(g.GetRowCount(), 1);
  EXPECT_EQ(g.GetColumnCount(), 0);
  EXPECT_EQ(g.GetFixedRowCount(), 0) << "stopped at SetColumnCount";
  EXPECT_EQ(g.gridBkColour, SkinGridHelpersPal(94));
  EXPECT_EQ(g.gridLineColour, RGB(9, 9, 9)) << "nothing after the failed call";
}

TEST_F(SkinGridHelpersTest, PictureOfTheBandedRows) {
  CtrlDll::CGridCtrl2 g;
  // Four rows of 30 px take 120 px, so all of them fit in the 130 px height. The samples below sit
  // 10 px into each row: the header covers y 0-29, row 1 30-59, row 2 60-89 and row 3 90-119.
  ASSERT_TRUE(g.Create(CRect(0, 0, 300, 130), &parent, 77, nullptr, 0x56002800));
  InitGridTable(&g, 4, 3, 29264);
  ApplyGridRowColors(&g, FALSE);
  Picture p = Render(g, "skingrid-bands");
  ASSERT_FALSE(p.IsNull());
  EXPECT_EQ(p.At(5, 40), SkinGridHelpersPal(97));   // row 1
  EXPECT_EQ(p.At(5, 70), SkinGridHelpersPal(95));   // row 2
  EXPECT_EQ(p.At(5, 100), SkinGridHelpersPal(97));  // row 3
  EXPECT_EQ(p.At(5, 10), SkinGridHelpersPal(95));   // header
}

}  // namespace
