// CInPlaceList, CComboEdit and CGridCellCombo: the list made over a cell, its dropped width,
// first text and focus, the keys its edit hands over, its single end notice, its bounds from the
// cell, and the combo cell's drop-down button.
#include <QAbstractItemView>
#include <QComboBox>

#include "EditorParent.h"
#include "PngButtonKit.h"
#include "controls/grid/GridCellCombo.h"
#include "controls/grid/GridCtrl.h"
#include "controls/grid/InPlaceEdit.h"
#include "controls/grid/InPlaceList.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// Tests the drop-down list that edits a grid cell, first by itself over an EditorParent and then,
// through ComboCellTest, opened by combo cells of a grid. Open makes the list and drops it down;
// keys go to the edit inside it, and the end comes back to the parent as one notice with the text
// and the key. The list closes through a posted message, so its window outlives the notice until
// PumpMessages runs.
class InPlaceListTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    CMessageQueue::Instance().Open();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"grid", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, 0));
    font.CreateFont(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    parent.SetFont(&font);
  }
  // Pumps first, so that a list with its close still waiting in the queue goes while its parent
  // exists.
  void TearDown() override {
    CKeyboardState::Instance().Reset();
    PumpMessages();
    parent.DestroyWindow();
    WndTest::TearDown();
  }
  // The cell is 100 by 20 pixels at row 4, column 1, which the end notices must repeat. `first` is
  // the opening key or character, 1 for F2 or a click.
  CInPlaceList* Open(const CString& text, UINT first, DWORD style = CBS_DROPDOWN,
                     const CStringArray& entries = {u"0.01", u"0.10", u"1.00"}) {
    return CInPlaceList::Open(&parent, CRect(20, 30, 120, 50), style, GRID_EDITOR_NOTIFY_ID, 4, 1, 0xFFFFFF, 0x2B2A2A,
                              entries, text, first);
  }
  CRect RectIn(HWND h) {
    CRect rc;
    ::GetWindowRect(h, &rc);
    parent.ScreenToClient(&rc);
    return rc;
  }
  // Finds the edit by its control id among the list's children, without going through the list's
  // own `comboEdit`, so that the two can be compared.
  static HWND EditOf(CInPlaceList* list) { return ::GetDlgItem(list->m_hWnd, kComboEditId); }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  EditorParent parent;
  CFont font;
};

TEST_F(InPlaceListTest, MadeOverTheCellDroppedDownWithItsText) {
  CInPlaceList* list = Open(u"0.10", 1);
  ASSERT_NE(list, nullptr);
  const int cell = 20;
  // The box was given the cell, a scroll bar and four rows: that is its dropped height; it shows
  // the selection field of the cell's height (with its border).
  CRect dropped;
  list->GetDroppedControlRect(&dropped);
  parent.ScreenToClient(&dropped);
  EXPECT_EQ(dropped, CRect(20, 30, 120, 30 + cell + GetSystemMetrics(SM_CYHSCROLL) + 4 * cell));
  EXPECT_EQ(RectIn(list->m_hWnd), CRect(20, 30, 120, 30 + cell + 6));
  EXPECT_EQ(list->GetStyle() & (CInPlaceList::kStyle | 3), CInPlaceList::kStyle | CBS_DROPDOWN);
  EXPECT_EQ(list->GetFont(), &font);
  EXPECT_EQ(list->GetItemHeight(-1), cell);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_TRUE(list->GetDroppedState());
  // The entries are four characters long, so the width is 4 * 8 for the text, plus the scroll bar,
  // plus 8.
  EXPECT_EQ(list->GetDroppedWidth(), 4 * 8 + GetSystemMetrics(SM_CXVSCROLL) + 8);
  // The edit is the list's own now and has the focus.
  EXPECT_EQ(CWnd::FromHandlePermanent(EditOf(list)), static_cast<CWnd*>(&list->comboEdit));
  EXPECT_EQ(::GetFocus(), EditOf(list));
  EXPECT_EQ(list->GetEditor(), static_cast<IInPlaceEditor*>(&list->comboEdit));
  Snapshot(parent.m_hWnd, "inplace-list-dropped");
  // The open list itself is a pop-up of the box.
  auto* box = qobject_cast<QComboBox*>(WidgetOfWindow(list->m_hWnd));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->view()->isVisible());
  QImage popup = box->view()->window()->grab().toImage();
  popup.save(QString(VRM2_TEST_OUTPUT_DIR) + "/controls/inplace-list-popup.png");
  EXPECT_EQ(box->view()->model()->rowCount(), 3);

  // A longer entry: the width follows on the next drop-down, never beyond 200.
  list->AddString(u"0.00000000000000000000001");
  // Sends the parent the notice of a drop-down by hand, since the list is down already.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(GRID_EDITOR_NOTIFY_ID, CBN_DROPDOWN), LPARAM(list->m_hWnd));
  EXPECT_EQ(list->GetDroppedWidth(), 200);
  list->FinishListEdit();

  // A text that is no entry goes into the edit; drop-list style focuses the list itself.
  list = Open(u"2.50", 1);
  EXPECT_EQ(list->GetCurSel(), CB_ERR);
  EXPECT_EQ(GetWindowCString(list->m_hWnd), CString(u"2.50"));
  list->FinishListEdit();
  // A drop-list box has no edit to type in, so GetEditor gives null and the list keeps the focus.
  list = Open(u"1.00", 1, CBS_DROPDOWNLIST);
  EXPECT_EQ(::GetFocus(), list->m_hWnd);
  EXPECT_EQ(list->GetEditor(), nullptr);
  list->FinishListEdit();
}

// The opening character is posted as in CInPlaceEdit, so text and selection are read after
// pumping. A 7 replaces the selected "0.10" and leaves the caret behind it at 1; Backspace removes
// the last digit and leaves it at 3. The refused letter leaves the text alone, and its {-1, -1}
// means that the selection is not checked.
TEST_F(InPlaceListTest, TheFirstCharacterInTheEdit) {
  struct Row {
    const char* what;
    UINT first;
    const char16_t* text;
    std::pair<int, int> sel;
  };
  for (Row r : {Row{"F2", 1, u"0.10", {4, 4}}, Row{"Return", VK_RETURN, u"0.10", {4, 4}},
                Row{"Down", VK_DOWN, u"0.10", {0, 4}}, Row{"Backspace", VK_BACK, u"0.1", {3, 3}},
                Row{"a digit", u'7', u"7", {1, 1}}, Row{"a letter (refused)", u'x', u"0.10", {-1, -1}}}) {
    CInPlaceList* list = Open(u"0.10", r.first);
    PumpMessages();
    EXPECT_EQ(GetWindowCString(list->m_hWnd), CString(r.text)) << r.what;
    int s = -1, e = -1;
    list->comboEdit.GetSel(s, e);
    if (r.sel.first >= 0) { EXPECT_EQ(std::make_pair(s, e), r.sel) << r.what; }
    list->FinishListEdit();
  }
}

TEST_F(InPlaceListTest, KeysTheEditHandsOverAndOneEndNotice) {
  struct Row {
    const char* what;
    UINT msg;
    UINT key;
    bool ctrl;
    LONG data;
    const char16_t* text;
  };
  // Each list is opened with 9, which replaces "0.10", so the notices carry "9"; only Escape gives
  // the starting text back. Return, Tab and Escape are sent as WM_KEYUP here, the arrow and page
  // keys as WM_KEYDOWN with Ctrl.
  for (Row r : {Row{"Ctrl+Down", WM_KEYDOWN, VK_DOWN, true, VK_DOWN, u"9"},
                Row{"Ctrl+Page Down", WM_KEYDOWN, VK_NEXT, true, VK_NEXT, u"9"},
                Row{"Return", WM_KEYUP, VK_RETURN, false, VK_RETURN, u"9"},
                Row{"Tab", WM_KEYUP, VK_TAB, false, VK_TAB, u"9"},
                Row{"Escape", WM_KEYUP, VK_ESCAPE, false, VK_ESCAPE, u"0.10"}}) {
    parent.notices.clear();
    CInPlaceList* list = Open(u"0.10", u'9');
    HWND h = list->m_hWnd;
    PumpMessages();
    ASSERT_EQ(GetWindowCString(h), CString(u"9")) << r.what;
    CKeyboardState::Instance().SetDown(VK_CONTROL, r.ctrl);
    list->comboEdit.SendMessage(r.msg, r.key, 0);
    CKeyboardState::Instance().SetDown(VK_CONTROL, false);
    // Runs the posted close before counting, so a second notice sent while closing would show up
    // too.
    PumpMessages();
    auto ends = parent.Ends();
    ASSERT_EQ(ends.size(), 1u) << r.what;
    EXPECT_EQ(ends[0].data, r.data) << r.what;
    EXPECT_EQ(ends[0].text, CString(r.text)) << r.what;
    EXPECT_EQ(ends[0].row, 4);
    EXPECT_EQ(ends[0].column, 1);
    EXPECT_EQ(ends[0].mask, UINT(GVIF_TEXT | GVIF_PARAM));
    EXPECT_FALSE(::IsWindow(h)) << r.what;
  }

  // A plain Down moves in the edit and ends nothing.
  parent.notices.clear();
  CInPlaceList* list = Open(u"0.10", 1);
  list->comboEdit.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_TRUE(parent.Ends().empty());
  // Losing the focus: one notice, and the list closes through its posted WM_CLOSE.
  HWND h = list->m_hWnd;
  parent.SetFocus();
  // The focus loss is also sent to the list itself, naming the parent as the window that takes
  // over; even so there is one notice.
  list->SendMessage(WM_KILLFOCUS, WPARAM(parent.m_hWnd));
  EXPECT_EQ(parent.Ends().size(), 1u);
  EXPECT_TRUE(::IsWindow(h));
  PumpMessages();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(parent.Ends().size(), 1u);
}

// Adds to the list fixture a grid that fills the parent, with one fixed row and editable combo
// cells in column 1 of rows 1 to 3. Each holds "0.10" and the same three entries.
class ComboCellTest : public InPlaceListTest {
 protected:
  void SetUp() override {
    InPlaceListTest::SetUp();
    ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 300), &parent, 900));
    // Set before the counts, so that the cells they create are combo cells; `combo` depends on
    // that, as its cast gives null for another class and its callers do not check.
    grid.cellClass = [] { return new CGridCellCombo; };
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetRowCount(4);
    for (int row = 1; row < 4; ++row) {
      grid.SetItemText(row, 1, u"0.10");
      combo(row)->SetOptions({u"0.01", u"0.10", u"1.00"});
      combo(row)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
    }
  }
  CGridCellCombo* combo(int row) { return dynamic_cast<CGridCellCombo*>(grid.GetCell(row, 1)); }
  CRect Cell(int row) {
    CRect rc;
    grid.GetCellRect(row, 1, &rc);
    return rc;
  }
  CGridCtrl grid;
};

TEST_F(ComboCellTest, DrawsADropDownButtonWhileEditable) {
  // Makes row 3 too low for a button; rows 1 and 2 keep their height.
  grid.SetRowHeight(3, 10);
  QImage shot = Snapshot(grid.m_hWnd, "combo-cell-button");
  const CRect cell = Cell(1);
  // The top line of an arrow 4 pixels high, centred in the cell: in a cell 20 high it lies 8 below
  // the top. The strip is sampled 14 pixels from the right edge, beside the arrow.
  const int y0 = cell.top + (cell.Height() - 4) / 2;
  EXPECT_EQ(PixelOf(shot, cell.right - 14, cell.top + 2), 0x2B2A2Au) << "the button strip";
  EXPECT_EQ(PixelOf(shot, cell.right - 8, y0), 0x9B9B9Bu) << "the arrow's frame";
  EXPECT_EQ(PixelOf(shot, cell.right - 8, y0 + 1), 0xCDCDCDu) << "the arrow";
  const CRect low = Cell(3);
  EXPECT_NE(PixelOf(shot, low.right - 14, low.top + 2), 0x2B2A2Au) << "a 10-px cell has no button";
  // Not editable: no button.
  combo(2)->SetEditOptions(FALSE, nullptr, FALSE, nullptr);
  grid.Invalidate();
  shot = Snapshot(grid.m_hWnd, "combo-cell-not-editable");
  EXPECT_NE(PixelOf(shot, Cell(2).right - 14, Cell(2).top + 2), 0x2B2A2Au);

  // The qualified call goes past the combo cell's override and gives the size without the button,
  // to which the override adds a scroll bar's width.
  CSize plain = combo(1)->CGridCell::GetCellExtent();
  CSize wide = combo(1)->GetCellExtent();
  EXPECT_EQ(wide.cx, plain.cx + GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GE(wide.cy, GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(ComboCellTest, EditOpensTheListWithTheCellsBoundsAndBlanksTheCellText) {
  GridEditOptions options;
  options.maxValue = 50;
  options.minValue = 1;
  combo(1)->SetEditOptions(TRUE, &options, FALSE, nullptr);
  CRect cell = Cell(1);
  ASSERT_TRUE(combo(1)->Edit(1, 1, cell, CPoint(), GRID_EDITOR_NOTIFY_ID, 1, 7));
  EXPECT_TRUE(combo(1)->IsEditing());
  IInPlaceEditor* edit = combo(1)->GetEditWnd();
  ASSERT_NE(edit, nullptr);
  auto* comboEdit = dynamic_cast<CComboEdit*>(edit);
  ASSERT_NE(comboEdit, nullptr);
  // The cell hands out only the inner edit; the list that holds the bounds is its parent window.
  auto* list = dynamic_cast<CInPlaceList*>(comboEdit->GetParent());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->m_dMax, 50.0);
  EXPECT_EQ(list->m_dMin, 1.0);

  // Must exist before the grid is painted by Snapshot to catch the texts drawn.
  DrawTextLog texts;
  grid.Invalidate();
  Snapshot(grid.m_hWnd, "combo-cell-editing");
  // Rows 2 and 3 draw "0.10" as well, so the top edge tells the edited cell's text from theirs.
  for (const DrawTextCall& call : texts.calls) EXPECT_FALSE(call.rect.top == cell.top && call.text == u"0.10");
  EXPECT_EQ(CString(combo(1)->GetText()), CString(u"0.10")) << "the text is put back";

  combo(1)->EndEdit();
  // The list's window closes here, before OnEndEdit makes the cell let go of its editor.
  PumpMessages();
  combo(1)->OnEndEdit();
  EXPECT_EQ(combo(1)->GetEditWnd(), nullptr);

  // Drop-list style gives no edit window; the list's own bounds stay without an options record.
  combo(2)->SetStyle(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo(2)->Edit(2, 1, Cell(2), CPoint(), GRID_EDITOR_NOTIFY_ID, 1, 7));
  EXPECT_EQ(combo(2)->GetEditWnd(), nullptr);
  combo(2)->EndEdit();
  PumpMessages();
  combo(2)->OnEndEdit();
}

}  // namespace
