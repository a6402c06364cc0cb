// CInPlaceEdit: how it is made over a cell (with and without its spin), the first character,
// the character filter and the numeric rules, the keys that end it, and its single end notice.
#include "EditorParent.h"
#include "PngButtonKit.h"
#include "controls/grid/GridCell.h"
#include "controls/grid/GridCtrl.h"
#include "controls/grid/InPlaceEdit.h"
#include "platform/panelix/InputTip.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// Opens CInPlaceEdit windows over an EditorParent that stands in for the grid and keeps the
// notices it is sent. Each test gets a new parent and font from SetUp, makes its editors through
// Open, feeds them characters, keys or focus changes, and then reads back text, selection,
// rectangle and end notices. Characters given by SendChar act at once, while the character that
// opened the editor is posted and needs PumpMessages before the text shows it. An editor is gone
// once its edit has ended, so tests keep its window handle where they still have to ask about it.
class InPlaceEditTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    CMessageQueue::Instance().Open();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"grid", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0));
    font.CreateFont(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    parent.SetFont(&font);
  }
  // The keyboard state is a singleton, so a key left down here would still be down in the next
  // test.
  void TearDown() override {
    CKeyboardState::Instance().Reset();
    parent.DestroyWindow();
    WndTest::TearDown();
  }
  // The rectangle is in the parent's client coordinates. Row 3, column 2 and spin id 7 are fixed
  // here, and the tests look for them in the end notice and on the spin. `first` tells how the
  // cell was opened: 1 stands for F2 or a click, other values are a virtual key or the typed
  // character.
  CInPlaceEdit* Open(const CString& text, UINT first, BOOL spinWanted = FALSE, DWORD style = ES_LEFT,
                     const RECT& rect = CRect(20, 30, 120, 52)) {
    return CInPlaceEdit::Open(&parent, rect, style, GRID_EDITOR_NOTIFY_ID, 3, 2, text, first, spinWanted, 7);
  }
  static CString Text(CInPlaceEdit* e) {
    CString t;
    e->GetWindowText(t);
    return t;
  }
  // Both ends start at -1, so a GetSel that wrote nothing could not pass for an empty selection at
  // 0.
  static std::pair<int, int> Sel(CInPlaceEdit* e) {
    int s = -1, t = -1;
    e->GetSel(s, t);
    return {s, t};
  }
  // Turns the window's screen rectangle into the parent's client coordinates, so that it compares
  // directly with the rectangle given to Open.
  CRect RectIn(HWND h) {
    CRect rc;
    ::GetWindowRect(h, &rc);
    parent.ScreenToClient(&rc);
    return rc;
  }
  // A numeric cell's options. With `clamp` left at 0 an out-of-range number is not replaced by the
  // minimum; NumericRules runs both settings.
  static GridEditOptions Numeric(double min, double max, int decimals, BYTE clamp = 0) {
    GridEditOptions o;
    o.numericOnly = 1;
    o.allowDecimal = 1;
    o.decimals = decimals;
    o.minValue = min;
    o.maxValue = max;
    o.clampToRange = clamp;
    return o;
  }

  // Declared before the object that takes its address, so it is still there when that one is
  // destroyed.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  EditorParent parent;
  CFont font;
};

TEST_F(InPlaceEditTest, MadeOverTheCellWithTheGridsFontAndItsSpin) {
  CInPlaceEdit* e = Open(u"12", 1, FALSE, ES_RIGHT);
  ASSERT_NE(e, nullptr);
  // WS_VISIBLE is masked on both sides, so the comparison does not depend on whether the editor is
  // already shown.
  EXPECT_EQ(e->GetStyle() & ~WS_VISIBLE, (CInPlaceEdit::kStyle | ES_RIGHT) & ~WS_VISIBLE);
  EXPECT_EQ(e->GetExStyle() & 0x204u, 0x204u);
  EXPECT_EQ(e->GetFont(), &font);
  EXPECT_EQ(RectIn(e->m_hWnd), CRect(20, 30, 120, 52));
  EXPECT_EQ(::GetFocus(), e->m_hWnd);
  EXPECT_EQ(e->GetSpin(), nullptr);
  e->FinishEdit();

  e = Open(u"12", 1, TRUE);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->spin, nullptr);
  CNumSpinCtrl& spin = *e->spin;
  EXPECT_EQ(spin.GetStyle(), CInPlaceEdit::kSpinStyle);
  EXPECT_EQ(spin.GetDlgCtrlID(), 7);
  EXPECT_EQ(spin.GetBuddy(), static_cast<CWnd*>(e));
  // Open passes no spin range, so these are the spin's defaults: 0 to 99999 in steps of 1. Its
  // position is 0 although the text says 12.
  EXPECT_EQ(spin.m_dMinVal, 0.0);
  EXPECT_EQ(spin.m_dMaxVal, 99999.0);
  EXPECT_EQ(spin.m_dDelta, 1.0);
  EXPECT_EQ(spin.GetPos32(), 0);
  // Edit and spin share the cell without gap or overlap: the edit starts at 20, ends where the
  // arrows begin, and the arrows end at the cell's right edge, 120.
  CRect edit = RectIn(e->m_hWnd), arrows = RectIn(spin.m_hWnd);
  EXPECT_EQ(edit.left, 20);
  EXPECT_EQ(edit.right, arrows.left);
  EXPECT_EQ(arrows.right, 120);
  EXPECT_EQ(arrows.top, 30);
  EXPECT_EQ(arrows.bottom, 52);
  e->FinishEdit();
}

// Checks two moments: the selection that Open sets at once, and the text after the posted first
// character has arrived. For "x" the whole "12.5" is selected first, so the character replaces it
// and leaves "x". For Backspace the caret stands at 4, so only the last digit goes and "12."
// remains.
TEST_F(InPlaceEditTest, TheFirstCharacterPlacesTheCaretOrIsTyped) {
  struct Row {
    const char* what;
    UINT first;
    std::pair<int, int> sel;  // right after opening
    const char16_t* text;      // once posted characters arrived
  };
  const Row rows[] = {
      {"F2 or a click", 1, {4, 4}, u"12.5"},     {"Return", VK_RETURN, {4, 4}, u"12.5"},
      {"Tab", VK_TAB, {0, 4}, u"12.5"},         {"space", VK_SPACE, {0, 4}, u"12.5"},
      {"Page Up", VK_PRIOR, {0, 4}, u"12.5"},   {"Down", VK_DOWN, {0, 4}, u"12.5"},
      {"Backspace", VK_BACK, {4, 4}, u"12."},   {"a letter", u'x', {0, 4}, u"x"},
      {"above 127", 0x4E2D, {0, 4}, u"中"},
  };
  for (const Row& r : rows) {
    CInPlaceEdit* e = Open(u"12.5", r.first);
    ASSERT_NE(e, nullptr) << r.what;
    EXPECT_EQ(Sel(e), r.sel) << r.what;
    // Only an editor opened with 1 keeps the arrow keys for its caret; opened any other way, an
    // arrow ends the edit, as KeysThatEndTheEdit shows.
    EXPECT_EQ(e->exitOnArrows, r.first != 1) << r.what;
    PumpMessages();
    EXPECT_EQ(Text(e), CString(r.text)) << r.what;
    e->FinishEdit();
  }
}

// A cell whose text is a number the user replaces (lots, a price), opened by a click, F2 or
// Return, has its number selected: what he types takes its place. Other texts, and numbers opened
// by other keys, keep the rules above.
TEST_F(InPlaceEditTest, ANumberOpenedByAClickIsReplacedByWhatIsTyped) {
  struct Row {
    const char* what;
    bool numeric;
    UINT first;
    const char16_t* start;
    std::pair<int, int> sel;  // once the cell's options are in
    const char16_t* typed;
    const char16_t* text;
    bool tip;  // a key was refused: the tip under the editor says why
  };
  // In the first row "0.50" is selected, so the typed 0 replaces all of it; ".", "2" and "0" make
  // "0.20", and the final 5 would be a third decimal, so it is refused and the tip appears. The
  // last row has the same start text but no numeric options: the caret stays at the end and the 1
  // is appended.
  const Row rows[] = {
      {"lots, one click, a third decimal last", true, 1, u"0.50", {0, 4}, u"0.205", u"0.20", true},
      {"a price, Return", true, VK_RETURN, u"1923.45", {0, 7}, u"1900", u"1900", false},
      {"a whole number, one click", true, 1, u"12", {0, 2}, u"7", u"7", false},
      {"an empty numeric cell", true, 1, u"", {0, 0}, u"5", u"5", false},
      {"a text cell, one click", false, 1, u"abc", {3, 3}, u"d", u"abcd", false},
      {"a number in a text cell", false, 1, u"0.50", {4, 4}, u"1", u"0.501", false},
  };
  for (const Row& r : rows) {
    // The tip is shared by the editors, so it is put away before each row and once more after the
    // last.
    CInputTip::HideFor(nullptr);
    CInPlaceEdit* e = Open(r.start, r.first);
    ASSERT_NE(e, nullptr) << r.what;
    // The number becomes selected here and not in Open, which is why the selection is read only
    // after this call.
    if (r.numeric) e->SetEditOptions(Numeric(0, 5000, 2));
    EXPECT_EQ(Sel(e), r.sel) << r.what;
    for (const char16_t* c = r.typed; *c; ++c) e->SendChar(*c);
    EXPECT_EQ(Text(e), CString(r.text)) << r.what;
    EXPECT_EQ(CInputTip::ShownBox() == e->m_hWnd, r.tip) << r.what;
    e->FinishEdit();
  }
  CInputTip::HideFor(nullptr);
}

// Asks IsCharAllowed directly instead of typing, so the rules that depend on the text already in
// the editor play no part.
TEST_F(InPlaceEditTest, CharacterFilter) {
  struct Row {
    BYTE alnum, numeric, decimal;
    int decimals;
    bool digitsStyle;
    UINT ch;
    BOOL allowed;
  };
  // The rows also fix which setting wins. The digits style refuses "." even with two decimals, and
  // lets "-" through where the alphanumeric option alone refuses it. Without that style "."
  // depends on `decimals` being above 0: it passes with `allowDecimal` 0 and two decimals, and
  // fails with `allowDecimal` 1 and none.
  const Row rows[] = {
      {1, 0, 0, 0, false, u'a', TRUE},  {1, 0, 0, 0, false, u'7', TRUE},  {1, 0, 0, 0, false, u'-', FALSE},
      {1, 0, 0, 0, false, VK_BACK, TRUE}, {1, 0, 0, 0, true, u'-', TRUE},  {0, 0, 0, 0, true, u'7', TRUE},
      {0, 1, 1, 2, true, u'.', FALSE},  {0, 0, 0, 0, true, VK_BACK, TRUE}, {0, 0, 0, 0, false, u'-', TRUE},
      {0, 1, 0, 0, false, VK_BACK, TRUE}, {0, 1, 1, 0, false, u'.', FALSE}, {0, 1, 1, 0, false, u'3', TRUE},
      {0, 1, 1, 2, false, u'.', TRUE},  {0, 1, 0, 2, false, u'.', TRUE},  {0, 1, 1, 2, false, u'x', FALSE},
  };
  for (const Row& r : rows) {
    CInPlaceEdit* e = Open(u"", 1);
    GridEditOptions o;
    o.alphaNumericOnly = r.alnum;
    o.numericOnly = r.numeric;
    o.allowDecimal = r.decimal;
    o.decimals = r.decimals;
    e->SetEditOptions(o);
    e->SetDigitsOnly(r.digitsStyle);
    // The BYTE values are cast to int because a stream would print them as characters.
    EXPECT_EQ(e->IsCharAllowed(r.ch), r.allowed)
        << "alnum " << int(r.alnum) << " numeric " << int(r.numeric) << " decimal " << int(r.decimal) << "/"
        << r.decimals << " digits " << r.digitsStyle << " char " << r.ch;
    e->FinishEdit();
  }
}

TEST_F(InPlaceEditTest, NumericRules) {
  struct Row {
    const char* what;
    GridEditOptions options;
    const char16_t* start;
    const char16_t* typed;
    const char16_t* text;
    bool selectedWhole;
  };
  // Clamping goes to the minimum from either side, written with the option's decimals: "50" and 0
  // make 500, above 100, so the text becomes "1.00"; 5 with a minimum of 10 becomes "10.00". The
  // result is selected whole, so the next character replaces it. Without clamping 500 stands, but
  // the 5 below the minimum is refused and the editor stays empty.
  const Row rows[] = {
      {"a leading zero goes", Numeric(0, 100, 2), u"0", u"5", u"5", false},
      {"a point into an empty editor", Numeric(0, 100, 2), u"", u".", u"0.", false},
      {"a third decimal digit", Numeric(0, 100, 2), u"1.23", u"4", u"1.23", false},
      {"above the maximum, clamped: the minimum", Numeric(1, 100, 2, 1), u"50", u"0", u"1.00", true},
      // Never silently another number: the size stays as typed, and the owner's check names it.
      {"above the maximum, not clamped: as typed", Numeric(1, 100, 2), u"50", u"0", u"500", false},
      {"below the minimum, clamped", Numeric(10, 100, 2, 1), u"", u"5", u"10.00", true},
      {"below the minimum, not clamped", Numeric(10, 100, 2), u"", u"5", u"", false},
      {"emptied, clamped", Numeric(10, 100, 1, 1), u"7", u"\b", u"10.0", true},
      {"two points", Numeric(0, 100, 2), u"1.2", u".", u"1.2", false},
      {"points not allowed", GridEditOptions{1, 0, 0, 0, 0, 0, 100, 0, 2}, u"12", u".", u"12", false},
      {"inside the range", Numeric(0, 100, 2), u"1", u"2", u"12", false},
  };
  for (const Row& r : rows) {
    CInPlaceEdit* e = Open(r.start, 1);
    e->SetEditOptions(r.options);
    // Typed on after the number (the caret put at its end).
    const int end = Text(e).GetLength();
    // SetEditOptions has just selected a number opened with 1; without this call "50" followed by
    // 0 would become "0" and never reach 500.
    e->SetSel(end, end);
    for (const char16_t* c = r.typed; *c; ++c) e->SendChar(*c);
    EXPECT_EQ(Text(e), CString(r.text)) << r.what;
    if (r.selectedWhole) { EXPECT_EQ(Sel(e), std::make_pair(0, Text(e).GetLength())) << r.what; }
    e->FinishEdit();
  }

  // A -199 veto puts the last valid text back; without the veto the change stands.
  CInPlaceEdit* e = Open(u"12", 1);
  // The number is selected after SetEditOptions, so the 3 first replaces "12"; the parent's -1
  // brings "12" back. The 4 is then appended to give "124", so the veto leaves the caret at the
  // end and the number no longer selected.
  GridEditOptions o = Numeric(0, 10000, 2);
  o.notifyOnChange = 1;
  e->SetEditOptions(o);
  parent.numericAnswer = -1;
  e->SendChar(u'3');
  EXPECT_EQ(Text(e), CString(u"12"));
  parent.numericAnswer = 0;
  e->SendChar(u'4');
  EXPECT_EQ(Text(e), CString(u"124"));
  // A fatal check, because back() on an empty vector is undefined.
  ASSERT_FALSE(parent.notices.empty());
  EXPECT_EQ(int(parent.notices.back().code), GVN_NUMERICEDIT);
  EXPECT_EQ(parent.notices.back().text, CString(u"124"));
  e->FinishEdit();
}

TEST_F(InPlaceEditTest, KeysThatEndTheEdit) {
  struct Row {
    const char* what;
    UINT first;
    UINT msg;
    UINT key;
    bool ctrl;
    bool ends;
    LONG data;
    const char16_t* text;
  };
  // Down ends an editor opened by typing but not one opened by F2, unless Ctrl is held, as the
  // Ctrl+Left row shows. Tab and Return arrive as WM_CHAR and end the edit even when it was opened
  // by F2.
  const Row rows[] = {
      {"Down, opened by typing", u'5', WM_KEYDOWN, VK_DOWN, false, true, VK_DOWN, u"5"},
      {"Page Up, opened by typing", u'5', WM_KEYDOWN, VK_PRIOR, false, true, VK_PRIOR, u"5"},
      {"Down, opened by F2", 1, WM_KEYDOWN, VK_DOWN, false, false, 0, nullptr},
      {"Ctrl+Left, opened by F2", 1, WM_KEYDOWN, VK_LEFT, true, true, VK_LEFT, u"7"},
      {"Tab", 1, WM_CHAR, VK_TAB, false, true, VK_TAB, u"7"},
      {"Return", 1, WM_CHAR, VK_RETURN, false, true, VK_RETURN, u"7"},
  };
  for (const Row& r : rows) {
    // The row that does not end by its key calls FinishEdit, which sends an end notice of its own;
    // clearing keeps that out of the next row's count.
    parent.notices.clear();
    CInPlaceEdit* e = Open(u"7", r.first);
    // Kept because `e` must not be used once the key has ended the edit.
    HWND h = e->m_hWnd;
    // Lets the posted "5" replace "7" before the key is sent, as the rows opened by typing expect
    // "5" in the notice.
    PumpMessages();
    // Ctrl is down only around the send, which returns after the editor has handled the key.
    CKeyboardState::Instance().SetDown(VK_CONTROL, r.ctrl);
    ::SendMessageW(h, r.msg, r.key, 0);
    CKeyboardState::Instance().SetDown(VK_CONTROL, false);
    EXPECT_EQ(!::IsWindow(h), r.ends) << r.what;
    if (r.ends) {
      ASSERT_EQ(parent.Ends().size(), 1u) << r.what;
      EXPECT_EQ(parent.Ends()[0].data, r.data) << r.what;
      EXPECT_EQ(parent.Ends()[0].text, CString(r.text)) << r.what;
    } else {
      EXPECT_TRUE(parent.Ends().empty()) << r.what;
      e->FinishEdit();
    }
  }

  // Escape restores the starting text and ends with key 27.
  parent.notices.clear();
  // There are no numeric options here, so "7" is not selected and the 8 is appended. Escape ends
  // the edit itself, so no FinishEdit follows it.
  CInPlaceEdit* e = Open(u"7", 1);
  e->SendChar(u'8');
  ASSERT_EQ(Text(e), CString(u"78"));
  e->SendChar(VK_ESCAPE);
  ASSERT_EQ(parent.Ends().size(), 1u);
  EXPECT_EQ(parent.Ends()[0].text, CString(u"7"));
  EXPECT_EQ(parent.Ends()[0].data, 27);

  // WM_SYSCHAR never reaches it.
  e = Open(u"7", 1);
  MSG sys{e->m_hWnd, WM_SYSCHAR, u'x', 0, 0, {}};
  // TRUE tells the message loop that the message is dealt with, so it is not dispatched to the
  // window.
  EXPECT_TRUE(e->PreTranslateMessage(&sys));
  e->FinishEdit();
}

TEST_F(InPlaceEditTest, OneEndNoticeThenTheWindowAndTheObjectGo) {
  CInPlaceEdit* e = Open(u"42", 1);
  HWND h = e->m_hWnd;
  // The grid opens the next editor from inside the notice; the old one losing the focus to it
  // must not end anything again.
  CInPlaceEdit* next = nullptr;
  // Opens the second editor once only: a further end notice finds `next` set and does nothing.
  parent.onEnd = [&] {
    if (!next) next = Open(u"43", 1, FALSE, ES_LEFT, CRect(20, 60, 120, 82));
  };
  parent.SetFocus();
  PumpMessages();
  // The handler refers to this test's local `next`, and the later edits should end without it.
  parent.onEnd = nullptr;
  auto ends = parent.Ends();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].id, GRID_EDITOR_NOTIFY_ID);
  EXPECT_EQ(ends[0].mask, UINT(GVIF_TEXT | GVIF_PARAM));
  EXPECT_EQ(ends[0].row, 3);
  EXPECT_EQ(ends[0].column, 2);
  EXPECT_EQ(ends[0].text, CString(u"42"));
  // No key ended this edit, only the loss of focus, so the data is 0.
  EXPECT_EQ(ends[0].data, 0);
  EXPECT_FALSE(::IsWindow(h));
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->IsWindow());
  EXPECT_EQ(::GetFocus(), next->m_hWnd);

  // Focus moving to its own spin comes back to the editor.
  parent.notices.clear();
  // Sends the single notice that the count below expects; the spin taking the focus must add none.
  next->FinishEdit();
  CInPlaceEdit* spun = Open(u"5", 1, TRUE);
  spun->spin->SetFocus();
  EXPECT_EQ(::GetFocus(), spun->m_hWnd);
  EXPECT_TRUE(parent.Ends().size() == 1u) << "only the earlier editor's end";
  spun->FinishEdit();
}

TEST_F(InPlaceEditTest, TypingWidensTheEditorUpToTheGridsEdge) {
  CInPlaceEdit* e = Open(u"", 1, FALSE, ES_LEFT, CRect(20, 30, 60, 52));
  for (char16_t c : std::u16string(u"12345")) e->SendChar(c);
  // Five characters and two blanks at 8 pixels each make 56, so the right edge moves from 60 to 76
  // while left, top and bottom stay.
  EXPECT_EQ(RectIn(e->m_hWnd), CRect(20, 30, 20 + 7 * 8, 52)) << "the text and two blanks";
  e->FinishEdit();

  e = Open(u"", 1, FALSE, ES_LEFT, CRect(250, 30, 290, 52));
  for (char16_t c : std::u16string(u"123456789")) e->SendChar(c);
  // Nine characters and two blanks would need 88 pixels and reach 338; the parent is 300 wide, so
  // the editor stops there.
  EXPECT_EQ(RectIn(e->m_hWnd), CRect(250, 30, 300, 52)) << "never past the grid's right edge";
  e->FinishEdit();
}

TEST_F(InPlaceEditTest, AGridCellOpensTheNumericEditorWithItsSpin) {
  // Installs the factory by which a cell makes its editor. It is shared state, so the test resets
  // it at its end.
  InstallInPlaceEditors();
  CGridCtrl grid;
  ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 200), &parent, 900));
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  grid.SetRowCount(4);
  grid.SetItemText(1, 1, u"2.50");
  GridEditOptions options = Numeric(0, 1000, 2);
  // The spin takes its limit and step from this range, not from the options: its maximum is 100
  // and not 1000, its step 0.5. The editor keeps the options' two decimals while the spin has one.
  GridSpinRange range{0.0, 100.0, 0.5, 1.0};
  grid.GetCell(1, 1)->SetEditOptions(TRUE, &options, TRUE, &range);
  CRect cell;
  grid.GetCellRect(1, 1, &cell);
  // The rectangle handed to Edit is one pixel wider and higher than the one GetCellRect gives, and
  // the arrows are expected to end at that moved edge.
  cell.right++, cell.bottom++;
  ASSERT_TRUE(grid.GetCell(1, 1)->Edit(1, 1, cell, CPoint(), GRID_EDITOR_NOTIFY_ID, 1, 7));
  IInPlaceEditor* editor = grid.GetCell(1, 1)->GetEditWnd();
  ASSERT_NE(editor, nullptr);
  auto* e = dynamic_cast<CInPlaceEdit*>(editor);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->spin, nullptr);
  EXPECT_EQ(e->decimals, 2);
  EXPECT_EQ(e->spin->m_dMaxVal, 100.0);
  EXPECT_EQ(e->spin->m_dDelta, 0.5);
  EXPECT_EQ(e->spin->m_nDecimals, 1);
  CRect edit, arrows;
  e->GetWindowRect(&edit);
  e->spin->GetWindowRect(&arrows);
  grid.ScreenToClient(&edit);
  grid.ScreenToClient(&arrows);
  EXPECT_EQ(edit.left, cell.left);
  EXPECT_EQ(edit.right, arrows.left);
  EXPECT_EQ(arrows.right, cell.right);
  Snapshot(grid.m_hWnd, "grid-numeric-editor");
  // Ends the edit while the grid, a local of this test, still exists.
  e->SendChar(VK_RETURN);
  SetInPlaceEditorFactory(nullptr);
}

}  // namespace
