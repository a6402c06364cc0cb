// Grid cells: what they inherit from the default cells, the default cells themselves, copying
// and resetting, hover and click, measuring, and opening the in-place editor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "controls/grid/GridCell.h"
#include "controls/grid/GridDefaultCell.h"
#include "fakes/RecordingWindow.h"
#include "fakes/TestGrid.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/GuiApp.h"

namespace {

// A negative lfHeight asks for a character height and a positive one for a cell height, so the
// default of -12 means characters 12 units high.
LOGFONTW Face(const char16_t* face, LONG height = -12) {
  LOGFONTW lf;
  lf.lfHeight = height;
  SetFaceName(lf, face);
  return lf;
}

// A null font gives "(none)", so a comparison against a missing font fails with a readable message
// and does not dereference null.
CString FaceOf(const LOGFONTW* lf) { return lf ? CString(lf->lfFaceName) : CString(u"(none)"); }

// A cell whose button phase and toggle state the test can read.
class GridCellProbe : public CGridCell {
 public:
  int Phase() const { return m_nButtonPhase; }
  BOOL Toggle() const { return m_bToggleState; }
};

// The message queue is one shared instance, so it is opened before each test and shut down after
// it. The fixed metrics last as long as the fixture and make a character 8 pixels wide and 16
// high.
class GridCellTest : public GridTestBase {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
  }
  void TearDown() override { CMessageQueue::Instance().Shutdown(); }
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
};

// The row and column bits together choose the default cell: neither gives the ordinary one, one of
// them gives the row's or the column's, and both give the corner's. Values the cell has not set
// itself are read through to that default.
TEST_F(GridCellTest, UnsetValuesComeFromTheDefaultCellOfTheFixedBits) {
  TestGrid g;
  struct Default {
    CGridDefaultCell* cell;
    DWORD format;
    int margin;
    const char16_t* face;
  };
  // The four defaults differ from one another in format, margin and face, so a cell that read from
  // the wrong one would fail on all three.
  const Default defaults[] = {
      {&g.defaultCell, 0x8824, 2, u"Plain"},
      {&g.fixedColumnDefault, 0x25, 3, u"Column"},
      {&g.fixedRowDefault, 0x24, 4, u"Row"},
      {&g.fixedCornerDefault, 0x26, 5, u"Corner"},
  };
  for (const Default& d : defaults) {
    LOGFONTW lf = Face(d.face);
    d.cell->SetFont(&lf);
    d.cell->SetFormat(d.format);
    d.cell->SetMargin(d.margin);
  }
  struct Case {
    DWORD bits;
    const Default& from;
  };
  const Case cases[] = {
      {0, defaults[0]},
      {GVIS_FIXED | GVIS_FIXEDCOL, defaults[1]},
      {GVIS_FIXED | GVIS_FIXEDROW, defaults[2]},
      {GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL, defaults[3]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.bits);
    CGridCell cell;
    cell.SetGrid(&g);
    cell.SetState(c.bits);
    EXPECT_EQ(cell.GetDefaultCell(), c.from.cell);
    EXPECT_EQ(cell.GetFormat(), c.from.format);
    EXPECT_EQ(cell.GetMargin(), c.from.margin);
    EXPECT_EQ(FaceOf(cell.GetFont()), c.from.face);
    EXPECT_TRUE(cell.IsDefaultFont());
    EXPECT_EQ(cell.GetFontObject(), c.from.cell->GetFontObject()) << "the default cell's own font object";
    cell.SetFormat(DT_RIGHT);
    cell.SetMargin(9);
    LOGFONTW own = Face(u"Own");
    cell.SetFont(&own);
    EXPECT_EQ(cell.GetFormat(), DWORD(DT_RIGHT));
    EXPECT_EQ(cell.GetMargin(), 9);
    EXPECT_EQ(FaceOf(cell.GetFont()), u"Own");
    LOGFONTW made;
    ASSERT_NE(cell.GetFontObject(), nullptr);
    cell.GetFontObject()->GetLogFont(&made);
    EXPECT_EQ(FaceOf(&made), u"Own");
    // An inherited font is the default cell's one shared object, but an own font gives a different
    // object on each call. Comparing font objects therefore does not tell whether two fonts are
    // alike.
    EXPECT_NE(cell.GetFontObject(), cell.GetFontObject()) << "each caller holds its own font";
    cell.SetFont(nullptr);
    EXPECT_EQ(FaceOf(cell.GetFont()), c.from.face) << "back to the inherited font";
  }
  // Without a grid there is no default cell to ask, so the getters answer 0 or null and do not
  // fail.
  CGridCell orphan;
  EXPECT_EQ(orphan.GetFormat(), 0u);
  EXPECT_EQ(orphan.GetMargin(), 0);
  EXPECT_EQ(orphan.GetFont(), nullptr);
  EXPECT_EQ(orphan.GetFontObject(), nullptr);
  EXPECT_EQ(orphan.GetDefaultCell(), nullptr);
}

// Data, state and coordinates belong to a single cell, so a default cell drops them without an
// error: its state stays GVIS_READONLY and its row and column stay -1. SetFont(nullptr), which
// makes an ordinary cell inherit again, keeps the current font here.
TEST_F(GridCellTest, DefaultCellsAreReadOnlyAndIgnoreWhatIsNotTheirs) {
  CGridDefaultCell def;
  EXPECT_EQ(def.GetFormat(), 0x8824u);
  EXPECT_EQ(def.GetTextClr(), CLR_DEFAULT);
  EXPECT_EQ(def.GetBackClr(), CLR_DEFAULT);
  EXPECT_TRUE(def.IsReadOnly());
  EXPECT_NE(def.GetFont(), nullptr);
  ASSERT_NE(def.GetFontObject(), nullptr);
  // Taken by value, so that the comparison below is against the font as it was and not against
  // whatever the pointer shows later.
  const LOGFONTW before = *def.GetFont();

  def.SetData(42);
  def.SetState(GVIS_SELECTED);
  def.SetCoords(3, 4);
  def.SetFont(nullptr);
  EXPECT_EQ(def.GetData(), 0);
  EXPECT_EQ(def.GetState(), GVIS_READONLY);
  EXPECT_EQ(def.GetRow(), -1);
  EXPECT_EQ(def.GetCol(), -1);
  ASSERT_NE(def.GetFont(), nullptr);
  EXPECT_EQ(FaceOf(def.GetFont()), FaceOf(&before));

  // The colour set here is kept apart, as the one ordinary cells take over when selected. The
  // default cell's own GetSelBackClr goes on giving 0x202020.
  def.SetSelBackClr(0x112233);
  EXPECT_EQ(def.GetDefaultSelBackClr(), 0x112233u);
  EXPECT_EQ(def.GetSelBackClr(), 0x202020u);
  def.SetSpareValue(7);
  EXPECT_EQ(def.GetSpareValue(), 7);
}

// The default width is that of 14 characters, a blank on each side of twelve X: 14 x 8 = 112 and
// 14 x 7 = 98. The height is rounded down: 16 x 3 / 2 = 24, and 13 x 3 / 2 = 19.
TEST_F(GridCellTest, DefaultCellsMeasureTheirSizesInTheirFont) {
  struct Case {
    int advance, height;
    int margin, width, rowHeight;
  };
  for (const Case& c : {Case{8, 16, 8, 112, 24}, Case{7, 13, 7, 98, 19}}) {
    SCOPED_TRACE(testing::Message() << c.advance << " x " << c.height);
    // These metrics replace the fixture's for one pass. They must be in place before the default
    // cell is built, since it measures itself at once.
    FixedTextMetrics m(c.advance, c.height);
    ScopedTextMetrics use(&m);
    CGridDefaultCell def;
    EXPECT_EQ(def.GetMargin(), c.margin) << "a blank";
    EXPECT_EQ(def.GetDefaultWidth(), c.width) << "\" XXXXXXXXXXXX \"";
    EXPECT_EQ(def.GetDefaultHeight(), c.rowHeight) << "text height x 3 / 2";
    LOGFONTW lf = Face(u"Other");
    // With a fixed advance the face makes no difference, so measuring again must give the same
    // width.
    def.SetFont(&lf);
    EXPECT_EQ(def.GetDefaultWidth(), c.width) << "measured again";
  }
  CGridDefaultCell def;
  // A null argument leaves nothing to measure with, so fixed fallback values are used. They differ
  // from the 8, 112 and 24 that the fixture's metrics gave on construction.
  def.MeasureDefaults(nullptr);
  EXPECT_EQ(def.GetMargin(), 3);
  EXPECT_EQ(def.GetDefaultWidth(), 40);
  EXPECT_EQ(def.GetDefaultHeight(), 16);
}

// Format and margin are copied as the source shows them, even when it inherits them, so the copy
// no longer follows the default cell for these. The font is treated differently: an inherited font
// stays inherited in the copy.
TEST_F(GridCellTest, CopyFromTakesEffectiveValuesAndCopyingOntoItselfChangesNothing) {
  TestGrid g;
  g.defaultCell.SetFormat(DT_CENTER);
  g.defaultCell.SetMargin(6);
  CGridCell source;
  source.SetGrid(&g);
  source.SetText(u"text");
  source.SetImage(2);
  source.SetData(99);
  source.SetState(GVIS_SELECTED | GVIS_MODIFIED);
  source.SetTextClr(0x0000FF);
  source.SetBackClr(0x00FF00);
  source.SetSelBackClr(0xFF0000);

  CGridCell copy;
  // The copy starts with its own font to show that CopyFrom takes it away when the source inherits
  // its font.
  LOGFONTW lf = Face(u"Own");
  copy.SetFont(&lf);
  copy.CopyFrom(source);
  EXPECT_EQ(copy.GetGrid(), &g);
  EXPECT_EQ(CString(copy.GetText()), u"text");
  EXPECT_EQ(copy.GetImage(), 2);
  EXPECT_EQ(copy.GetData(), 99);
  EXPECT_EQ(copy.GetState(), GVIS_SELECTED | GVIS_MODIFIED);
  EXPECT_EQ(copy.GetTextClr(), 0x0000FFu);
  EXPECT_EQ(copy.GetBackClr(), 0x00FF00u);
  EXPECT_EQ(copy.GetSelBackClr(), 0xFF0000u);
  EXPECT_TRUE(copy.IsDefaultFont()) << "the source inherits its font";
  // Changing the default cell after the copy tells a copied value from an inherited one: a copy
  // that still inherited would now read DT_RIGHT and 1.
  g.defaultCell.SetFormat(DT_RIGHT);
  g.defaultCell.SetMargin(1);
  EXPECT_EQ(copy.GetFormat(), DWORD(DT_CENTER)) << "the inherited format was copied as a value";
  EXPECT_EQ(copy.GetMargin(), 6);

  // Source and target are one object here, so anything cleared before it is read would be lost.
  copy.CopyFrom(copy);
  EXPECT_EQ(CString(copy.GetText()), u"text");
  EXPECT_EQ(copy.GetData(), 99);
  EXPECT_EQ(copy.GetFormat(), DWORD(DT_CENTER));
}

// The properties checked at the end are first moved off their reset values, so no check can pass
// merely because a value was left alone. A property added to the cell needs a line in both halves.
TEST_F(GridCellTest, ResetRestoresTheTabledValues) {
  TestGrid g;
  CBitmap strip;
  strip.CreateBitmap(4, 6, 1, 32, nullptr);
  CGridCell cell;
  cell.SetGrid(&g);
  cell.SetText(u"x");
  cell.SetImage(3);
  cell.SetData(5);
  cell.SetState(GVIS_CHECKED);
  cell.SetFormat(DT_RIGHT);
  cell.SetTextClr(1);
  cell.SetBackClr(2);
  cell.SetSelBackClr(3);
  LOGFONTW lf = Face(u"Own");
  cell.SetFont(&lf);
  cell.SetMargin(4);
  cell.SetCoords(7, 8);
  cell.SetBitmapBackground(TRUE);
  cell.SetFlash(TRUE);
  cell.SetCheckBox(TRUE);
  cell.SetCheckBoxDisabled(TRUE);
  cell.SetHandCursor(TRUE);
  cell.SetTrendMark(2);
  cell.SetPicture(strip, TRUE);
  cell.SetShowSelection(FALSE);
  cell.SetButtonBitmap(strip, 0, TRUE);
  cell.SetTipText(u"tip");
  cell.SetToggleIcon(9, strip, 2, FALSE);
  cell.SetSplitText(u"/", 1, 2, 3, 4);
  cell.SetSortDisabled(TRUE);
  cell.SetEditOptions(TRUE, nullptr, TRUE, nullptr);

  // Reset also detaches the cell from its grid. An unset format therefore reads 0 here, where an
  // attached cell would show the default cell's.
  cell.Reset();
  EXPECT_EQ(cell.GetGrid(), nullptr);
  EXPECT_EQ(CString(cell.GetText()), u"");
  EXPECT_EQ(cell.GetImage(), -1);
  EXPECT_EQ(cell.GetData(), 0);
  EXPECT_EQ(cell.GetState(), 0u);
  EXPECT_EQ(cell.GetFormat(), 0u) << "unset, and no grid to inherit from";
  EXPECT_EQ(cell.GetTextClr(), CLR_DEFAULT);
  EXPECT_EQ(cell.GetBackClr(), CLR_DEFAULT);
  // An unset selection colour reads 0x202020, unlike the text and background colours, which read
  // CLR_DEFAULT.
  EXPECT_EQ(cell.GetSelBackClr(), 0x202020u);
  EXPECT_TRUE(cell.IsDefaultFont());
  EXPECT_EQ(cell.GetRow(), -1);
  EXPECT_EQ(cell.GetCol(), -1);
  EXPECT_FALSE(cell.HasBitmapBackground());
  EXPECT_FALSE(cell.IsFlashing());
  EXPECT_FALSE(cell.HasCheckBox());
  EXPECT_FALSE(cell.IsCheckBoxDisabled());
  EXPECT_FALSE(cell.HasHandCursor());
  EXPECT_TRUE(cell.GetPicture().isNull());
  EXPECT_TRUE(cell.GetButtonBitmap().isNull());
  EXPECT_EQ(cell.GetTipText(), u"");
  EXPECT_FALSE(cell.HasToggleFrames());
  EXPECT_EQ(cell.GetToggleTag(), 0);
  EXPECT_TRUE(cell.IsToggleStripVertical());
  EXPECT_EQ(cell.GetSplitSeparator(), u"");
  // Both start at 0, so the values checked below must have been written by the call.
  UINT f1 = 0, f2 = 0;
  cell.GetSplitFormats(f1, f2);
  EXPECT_EQ(f1, 0x8024u);
  EXPECT_EQ(f2, 0x8024u);
  EXPECT_FALSE(cell.IsSortDisabled());
  EXPECT_FALSE(cell.IsEditable());
}

// The inner block destroys the CBitmap, and the GDI bitmap with it, before the sizes are read. The
// cell must therefore keep an image of its own and not the caller's handle.
TEST_F(GridCellTest, PicturesOutliveTheCallersBitmap) {
  GridCellProbe cell;
  {
    CBitmap picture;
    picture.CreateBitmap(5, 3, 1, 32, nullptr);
    cell.SetPicture(picture, FALSE);
    cell.SetButtonBitmap(picture, 0, FALSE);
  }
  EXPECT_EQ(cell.GetPicture().size(), QSize(5, 3));
  EXPECT_EQ(cell.GetButtonBitmap().size(), QSize(5, 3));
  EXPECT_FALSE(cell.IsFourStateBitmap());
}

// The steps run in order on one cell, and the number of invalidations is a running total. Entering
// and leaving repaint, which gives 1, 2 and 3. Press and release change the phase but repaint
// nothing while the cell has no bitmap background, and entering without a rectangle leaves nothing
// to invalidate.
TEST_F(GridCellTest, ButtonPhasesFollowHoverAndPress) {
  TestGrid g;
  GridCellProbe cell;
  cell.SetGrid(&g);
  const RECT rc{1, 2, 30, 20};
  // Starting at -1 makes the 0 expected after the first step show that IsPressed writes to its
  // argument.
  int value = -1;
  struct Step {
    const char* what;
    std::function<void()> act;
    int phase;
    bool pressed;
    std::size_t invalidations;
  };
  const POINT pt{5, 5};
  const Step steps[] = {
      {"enter", [&] { cell.OnMouseEnter(&g, &rc); }, GRID_PHASE_HOVER, false, 1},
      {"press", [&] { cell.OnClickDown(pt, &g, &rc); }, GRID_PHASE_PRESSED, true, 1},
      {"release", [&] { cell.OnClick(pt, &g, &rc); }, GRID_PHASE_NORMAL, false, 1},
      {"enter again", [&] { cell.OnMouseEnter(&g, &rc); }, GRID_PHASE_HOVER, false, 2},
      {"leave", [&] { cell.OnMouseLeave(&g, &rc); }, GRID_PHASE_NORMAL, false, 3},
      {"enter without a rectangle", [&] { cell.OnMouseEnter(&g, nullptr); }, GRID_PHASE_HOVER, false, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(cell.Phase(), s.phase);
    EXPECT_EQ(cell.IsPressed(value), s.pressed);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(g.invalidated.size(), s.invalidations);
  }
  EXPECT_EQ(CRect(g.invalidated[0].rect), CRect(rc));
  EXPECT_TRUE(g.invalidated[0].erase);

  // The same call that left the count alone in the release step now adds one, from 3 to 4.
  cell.SetBitmapBackground(TRUE);
  cell.OnClick(pt, &g, &rc);
  EXPECT_EQ(g.invalidated.size(), 4u) << "a click repaints a bitmap-background cell";
}

// The notification carries the state after the flip: 1 for the first click and 0 for the second.
TEST_F(GridCellTest, ClickingAToggleFlipsItAndTellsTheOwner) {
  RecordingWindow owner;
  std::vector<GridNotify> notes;
  owner.onMessage = [&](UINT m, WPARAM, LPARAM lParam) -> LRESULT {
    // The structure is copied at once, because the pointer in lParam is good only while the
    // message is being handled.
    if (m == WM_NOTIFY) notes.push_back(*reinterpret_cast<GridNotify*>(lParam));
    return 0;
  };
  TestGrid g;
  g.owner = owner.hwnd;
  g.SetColumnCount(3);
  g.SetRowCount(3);
  // The cell was given no coordinates, so row 2 and column 1 in the notification must come from
  // the grid's focus cell. Three rows and three columns are set first so that this position
  // exists.
  g.SetFocusCell(2, 1);
  CBitmap strip;
  strip.CreateBitmap(8, 16, 1, 32, nullptr);
  GridCellProbe cell;
  cell.SetGrid(&g);
  cell.SetToggleIcon(5, strip, 2, TRUE);
  const RECT rc{0, 0, 10, 10};

  cell.OnClick(POINT{1, 1}, &g, &rc);
  cell.OnClick(POINT{1, 1}, &g, &rc);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].hdr.code, UINT(GVN_TOGGLECLICK));
  EXPECT_EQ(notes[0].hdr.idFrom, 77u);
  EXPECT_EQ(notes[0].row, 2);
  EXPECT_EQ(notes[0].column, 1);
  EXPECT_EQ(notes[0].value, 1);
  EXPECT_EQ(notes[1].value, 0);
  EXPECT_EQ(cell.GetToggleTag(), 5);
  EXPECT_EQ(cell.GetToggleFrameCount(), 2);

  // The first two clicks brought the toggle back to FALSE. With a bitmap background the third
  // neither flips it nor notifies the owner.
  cell.SetBitmapBackground(TRUE);
  cell.OnClick(POINT{1, 1}, &g, &rc);
  EXPECT_EQ(notes.size(), 2u) << "a bitmap-background cell only repaints";
  EXPECT_FALSE(cell.Toggle());
}

// The text measures 32 x 16 and the margin is 3. The width takes two margins, 38; the height takes
// one in an ordinary cell, 19, and two in a fixed row, 22.
TEST_F(GridCellTest, TextExtentAddsTheMarginsAndSwapsForVerticalFonts) {
  TestGrid g;
  g.defaultCell.SetMargin(3);
  g.fixedRowDefault.SetMargin(3);
  CGridCell cell;
  cell.SetGrid(&g);
  EXPECT_EQ(cell.GetTextExtent(u"abcd"), CSize(32 + 6, 16 + 3));
  cell.SetState(GVIS_FIXED | GVIS_FIXEDROW);
  EXPECT_EQ(cell.GetTextExtent(u"abcd"), CSize(32 + 6, 16 + 6)) << "a fixed row: twice the margin";
  // A null text is not measured as an empty one: it gives the default width and height of the
  // default cell that the state selects.
  EXPECT_EQ(cell.GetTextExtent(nullptr), CSize(g.fixedRowDefault.GetDefaultWidth(), g.fixedRowDefault.GetDefaultHeight()));
  LOGFONTW vertical = Face(u"V");
  vertical.lfEscapement = 900;
  cell.SetFont(&vertical);
  // The cell is still in a fixed row, so the swap starts from 38 x 22 including margins. It
  // becomes 22 wide and 38 high, and four more margins of 3 make the height 50.
  EXPECT_EQ(cell.GetTextExtent(u"abcd"), CSize(16 + 6, 32 + 6 + 12));
}

// The in-place editor as the cell sees it.
struct FakeSpin : INumericSpin {
  void SetRange(double lo, double hi) override { minValue = lo, maxValue = hi; }
  void SetDelta(double s) override { step = s; }
  void SetDecimalsFromStep(double s) override { decimalsFrom = s; }
  void SetPos(double v) override { pos = v; }
  // NAN marks a value that was not set, so a test can tell an untouched spin from one set to 0.
  double minValue = NAN, maxValue = NAN, step = NAN, pos = NAN;
  std::optional<double> decimalsFrom;
};

// Records what the cell passes to its editor. The optional members stay empty until their setter
// is called, which separates "not called" from "called with false".
struct FakeEditor : IInPlaceEditor {
  bool IsWindow() const override { return window; }
  void SendChar(UINT ch) override { chars.push_back(ch); }
  void SetEditOptions(const GridEditOptions& o) override { options = o; }
  void SetDigitsOnly(bool on) override { digitsOnly = on; }
  INumericSpin* GetSpin() override { return hasSpin ? &spin : nullptr; }
  // Counts the request and does nothing else. It does not report back to the cell, so tests call
  // OnEndEdit themselves to play the part of a closing editor.
  void EndEdit() override { ++ended; }
  InPlaceEditorParams params;
  bool window = true;
  bool hasSpin = true;
  std::vector<UINT> chars;
  std::optional<GridEditOptions> options;
  std::optional<bool> digitsOnly;
  FakeSpin spin;
  int ended = 0;
};

// Edit asks the factory for an editor, and the fixture owns what the factory makes while the cell
// gets a bare pointer. The factory refers to the fixture, so TearDown must remove it before the
// fixture goes. Holding the editors by unique_ptr keeps their addresses valid when the vector
// grows.
class GridCellEditTest : public GridCellTest {
 protected:
  void SetUp() override {
    GridCellTest::SetUp();
    SetInPlaceEditorFactory([this](const InPlaceEditorParams& p) {
      editors.push_back(std::make_unique<FakeEditor>());
      editors.back()->params = p;
      return editors.back().get();
    });
    cell.SetGrid(&g);
    cell.SetText(u"12.5");
  }
  void TearDown() override {
    SetInPlaceEditorFactory(nullptr);
    GridCellTest::TearDown();
  }
  // The arguments are row, column, rectangle, click point, control id, first character and the
  // spin's control id, as the checks on the recorded parameters show.
  BOOL Edit(UINT ch = 'a') { return cell.Edit(3, 4, RECT{10, 20, 60, 40}, POINT{-1, -1}, 8, ch, 7); }

  TestGrid g;
  CGridCell cell;
  std::vector<std::unique_ptr<FakeEditor>> editors;
};

// DT_RIGHT is looked at before DT_CENTER, so a format with both bits gives a right-aligned editor.
TEST_F(GridCellEditTest, TheEditorIsAlignedLikeTheText) {
  struct Case {
    DWORD format;
    DWORD style;
  };
  for (const Case& c : {Case{DT_LEFT, ES_LEFT}, Case{DT_CENTER, ES_CENTER}, Case{DT_RIGHT, ES_RIGHT},
                        Case{DT_RIGHT | DT_CENTER, ES_RIGHT}}) {
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    cell.SetFormat(c.format | DT_SINGLELINE);
    // A cell that still has an editor would only forward the character to it. Forgetting the old
    // one first makes each pass open a new editor; on the first pass there is none to forget.
    cell.OnEndEdit();
    EXPECT_TRUE(Edit());
    EXPECT_EQ(editors.back()->params.style, c.style);
  }
  const InPlaceEditorParams& p = editors.back()->params;
  EXPECT_EQ(p.grid, &g);
  EXPECT_EQ(CRect(p.rect), CRect(10, 20, 60, 40));
  EXPECT_EQ(p.controlId, 8u);
  EXPECT_EQ(p.row, 3);
  EXPECT_EQ(p.column, 4);
  EXPECT_EQ(p.text, u"12.5");
  EXPECT_EQ(p.firstChar, UINT('a'));
  EXPECT_FALSE(p.spinWanted);
  EXPECT_EQ(p.spinControlId, 7u);
}

TEST_F(GridCellEditTest, OptionsAreCopiedAndTheDigitsOnlyByteSetsTheStyle) {
  GridEditOptions options;
  options.numericOnly = 1;
  options.decimals = 2;
  options.maxValue = 500;
  options.minValue = 1;
  // Running 1 and then 0 shows that the digits-only setting is passed on in both cases, not just
  // when it is on.
  for (BYTE digits : {BYTE(1), BYTE(0)}) {
    SCOPED_TRACE(testing::Message() << "digits only " << int(digits));
    options.digitsOnly = digits;
    cell.SetEditOptions(TRUE, &options, FALSE, nullptr);
    cell.OnEndEdit();
    Edit();
    FakeEditor& e = *editors.back();
    ASSERT_TRUE(e.options);
    EXPECT_EQ(e.options->numericOnly, 1);
    EXPECT_EQ(e.options->decimals, 2);
    EXPECT_EQ(e.options->maxValue, 500);
    EXPECT_EQ(e.options->minValue, 1);
    ASSERT_TRUE(e.digitsOnly);
    EXPECT_EQ(*e.digitsOnly, digits != 0);
  }
  CGridCell plain;
  // This cell has no grid and no options. The factory is still called, so the last editor in the
  // list is a new one and its empty fields belong to this call.
  plain.Edit(0, 0, RECT{}, POINT{}, 8, 'x', 7);
  EXPECT_FALSE(editors.back()->options) << "no record, nothing copied";
  EXPECT_FALSE(editors.back()->digitsOnly);
}

// A position outside the range goes to the minimum, not to the nearer end: with a range of 2 to
// 10, both 10.01 and 1 give 2. The limits themselves are inside, so 10 stays 10.
TEST_F(GridCellEditTest, TheSpinGetsTheRangeAndAPositionWithinIt) {
  struct Case {
    const char16_t* text;
    double step;
    double pos;
    bool decimals;
  };
  const Case cases[] = {
      {u"7.5", 0.5, 7.5, true},
      {u"10", 1, 10, true},  // the maximum is inside
      {u"10.01", 1, 2, true},  // above: the minimum
      {u"1", 1, 2, true},  // below: the minimum
      {u"abc", 0, 2, false},  // no number reads as 0; a step of 0 leaves the decimals alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << CString(c.text).ToUtf8());
    GridSpinRange range;
    range.minValue = 2;
    range.maxValue = 10;
    range.step = c.step;
    cell.SetEditOptions(TRUE, nullptr, TRUE, &range);
    cell.SetText(c.text);
    cell.OnEndEdit();
    Edit();
    FakeEditor& e = *editors.back();
    EXPECT_TRUE(e.params.spinWanted);
    EXPECT_EQ(e.spin.minValue, 2);
    EXPECT_EQ(e.spin.maxValue, 10);
    EXPECT_EQ(e.spin.step, c.step);
    EXPECT_EQ(e.spin.pos, c.pos);
    EXPECT_EQ(e.spin.decimalsFrom.has_value(), c.decimals);
  }
  // The fake editor still offers a spin here, so a position left at NAN shows that the cell did
  // not touch it.
  cell.SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  cell.OnEndEdit();
  Edit();
  EXPECT_TRUE(std::isnan(editors.back()->spin.pos)) << "no numeric spin: the spin is left alone";
}

// The first character travels in the parameters given to the factory, so the editor's own list
// holds just the 'b' of the second call.
TEST_F(GridCellEditTest, ASecondEditOnlyForwardsTheCharacterAndEndingForgetsTheEditor) {
  EXPECT_TRUE(Edit('a'));
  EXPECT_TRUE(cell.IsEditing());
  EXPECT_TRUE(Edit('b'));
  ASSERT_EQ(editors.size(), 1u);
  EXPECT_EQ(editors[0]->chars, (std::vector<UINT>{'b'}));
  EXPECT_EQ(cell.GetEditWnd(), editors[0].get());
  // EndEdit only asks the editor to close; the cell keeps its pointer until OnEndEdit arrives.
  // After that another EndEdit has no editor to reach, and the count stays at 1.
  cell.EndEdit();
  EXPECT_EQ(editors[0]->ended, 1);
  cell.OnEndEdit();
  EXPECT_FALSE(cell.IsEditing());
  EXPECT_EQ(cell.GetEditWnd(), nullptr);
  cell.EndEdit();
  EXPECT_EQ(editors[0]->ended, 1) << "nothing to end";

  // The qualified name bypasses the virtual call, so this runs the base version although the
  // object is a CGridCell.
  CGridCellBase* base = &cell;
  EXPECT_FALSE(base->CGridCellBase::Edit(0, 0, RECT{}, POINT{}, 8, 'x', 7)) << "the base opens nothing";
}

}  // namespace
