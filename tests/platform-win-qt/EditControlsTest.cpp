/*
 * Drives the edit, rich edit and list box controls as children of one parent window and checks
 * text, selection and notifications against Windows behaviour. Input arrives as Qt key or mouse
 * events on the widget behind a window handle, or as window messages and calls on the control.
 * Results are read back through the control's own calls, in places from the Qt widget.
 * Notifications reach the parent, where a test either counts them in a handler or looks them up in
 * the recorded messages. The fixture has to create the parent before a test body creates a
 * control.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "platform/win/qt/Edit.h"
#include "platform/win/qt/ListBox.h"
#include "platform/win/qt/RichEdit.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WndTestKit.h"

namespace {

// An edit subclass that refuses minus signs, as the program's amount boxes do.
class NoMinusEdit : public CEdit {
 public:
  // Returning TRUE with a zero result ends the handling here, so the base class never sees the
  // minus and inserts nothing. Other messages must go on to the base class, or the control would
  // stop working as an edit.
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override {
    if (msg == WM_CHAR && w == u'-') {
      *r = 0;
      return TRUE;
    }
    return CEdit::OnWndMsg(msg, w, l, r);
  }
};

class EditControlsTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(parent.CreatePopup({100, 100, 400, 300}));
  }
  // A fixture member outlives the locals of a test body, so the controls are destroyed before
  // their parent.
  RecordingWnd parent;
};

TEST_F(EditControlsTest, StylesAndFiltersShapeWhatTypingLeaves) {
  struct Row {
    const char* name;
    DWORD style;
    std::function<void(CEdit&)> setup;
    const char* typed;
    const char16_t* text;
  };
  const std::vector<Row> rows = {
      {"plain", 0, nullptr, "1a-2", u"1a-2"},
      {"digits only", ES_NUMBER, nullptr, "1a2", u"12"},
      {"upper case", ES_UPPERCASE, nullptr, "ab1", u"AB1"},
      {"read-only", 0, [](CEdit& e) { e.SetReadOnly(TRUE); }, "ab", u""},
      {"limited to 3", 0, [](CEdit& e) { e.LimitText(3); }, "abcd", u"abc"},
      {"digits only set at run time", 0, [](CEdit& e) { e.ModifyStyle(0, ES_NUMBER); }, "x7", u"7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | row.style, {10, 10, 200, 30}, &parent, 1));
    // Most rows have no setup, and calling an empty std::function would throw.
    if (row.setup) row.setup(edit);
    QTest::keyClicks(input::Widget(edit.m_hWnd), row.typed);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(row.text));
  }
  NoMinusEdit filtered;
  ASSERT_TRUE(filtered.Create(WS_CHILD | WS_VISIBLE, {10, 40, 200, 60}, &parent, 2));
  // The minus is swallowed on its way in, so "1-2" leaves "12".
  QTest::keyClicks(input::Widget(filtered.m_hWnd), "1-2");
  CString text;
  filtered.GetWindowText(text);
  EXPECT_EQ(text, CString(u"12"));
}

TEST_F(EditControlsTest, CharactersTheProgramSendsOrPostsAreTyped) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, {10, 10, 200, 30}, &parent, 1));
  int changes = 0;
  parent.handler = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) ++changes;
    return false;
  };
  edit.SetWindowText(u"1234");
  // Counting starts after the initial text is set, so only the characters below are counted.
  changes = 0;
  edit.SetSel(0, -1);
  edit.SendMessage(WM_CHAR, u'7');  // replaces the selection
  ::PostMessageW(edit.m_hWnd, WM_CHAR, u'8', 0);
  // The posted 8 waits in the queue until pumped. It must land before the backspace: the text goes
  // "7", "78", "7", "79", which makes the four changes expected below.
  PumpMessages();
  edit.SendMessage(WM_CHAR, VK_BACK);
  edit.SendMessage(WM_CHAR, u'9');
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(u"79"));
  EXPECT_EQ(changes, 4);
  // The handler holds a reference to the local count, while the parent lives on after this body
  // returns.
  parent.handler = nullptr;
}

TEST_F(EditControlsTest, CaseStylesHoldForSetAndReplacedText) {
  const struct {
    DWORD style;
    const char16_t* set;
    const char16_t* replaced;
    const char16_t* text;
  } rows[] = {
      {ES_UPPERCASE, u"xau", u"usd", u"XAUUSD"},
      {ES_LOWERCASE, u"XAU", u"Usd", u"xauusd"},
      {0, u"Xau", u"Usd", u"XauUsd"},
  };
  for (const auto& row : rows) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | row.style, {10, 10, 200, 30}, &parent, 1));
    edit.SetWindowText(row.set);
    edit.SetSel(-1, -1);
    // Puts the caret after the three letters with nothing selected, so the replacement is
    // appended: "xau" and "usd" give "XAUUSD" under the upper case style.
    edit.SetSel(3, 3);
    edit.ReplaceSel(row.replaced);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(row.text));
  }
}

TEST_F(EditControlsTest, PasswordStyleComesAndGoesAtRunTimeAndSelectionsFollowWindows) {
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, {10, 10, 200, 30}, &parent, 1));
  auto* line = static_cast<QLineEdit*>(input::Widget(edit.m_hWnd));
  edit.ModifyStyle(0, ES_PASSWORD);
  EXPECT_EQ(line->echoMode(), QLineEdit::Password);
  edit.ModifyStyle(ES_PASSWORD, 0);
  EXPECT_EQ(line->echoMode(), QLineEdit::Normal);

  edit.SetWindowText(u"1234.50");
  edit.SetSel(0, -1);
  int start = -1, end = -1;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7);
  // Characters 4 up to 7 of "1234.50" are ".50", so only the decimals are replaced.
  edit.SetSel(4, 7);
  edit.ReplaceSel(u".75");
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString(u"1234.75"));
  // A start of -1 drops the selection, whatever the end is.
  edit.SetSel(-1, 0);
  EXPECT_FALSE(line->hasSelectedText());
}

TEST_F(EditControlsTest, RichEditNotifiesChangesOnlyWhenAsked) {
  CRichEditCtrl rich;
  ASSERT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, {10, 10, 300, 150}, &parent, 3));
  rich.SetWindowText(u"第一行");
  EXPECT_TRUE(parent.Of(WM_COMMAND).empty());
  EXPECT_EQ(rich.SetEventMask(ENM_CHANGE), ENM_NONE);
  rich.SetWindowText(u"第二行");
  // Must stop the test on failure, as the next line indexes the first entry.
  ASSERT_EQ(parent.Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(HIWORD(parent.Of(WM_COMMAND)[0].wParam), EN_CHANGE);
}

TEST_F(EditControlsTest, RichEditFormatsTheSelectionAndFindsCharactersUnderPoints) {
  CRichEditCtrl rich;
  ASSERT_TRUE(rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, {10, 10, 300, 150}, &parent, 3));
  rich.SetWindowText(u"成交价 1.2345");
  rich.SetSel(0, 3);
  CHARFORMAT2 cf;
  // The mask names the fields that count; the size of 240 is in twips, twentieths of a point, so
  // 12 points.
  cf.dwMask = CFM_BOLD | CFM_COLOR | CFM_SIZE;
  cf.dwEffects = CFE_BOLD;
  cf.crTextColor = RGB(255, 0, 0);
  cf.yHeight = 240;
  ASSERT_TRUE(rich.SetSelectionCharFormat(cf));
  rich.SetSel(1, 2);
  CHARFORMAT2 read;
  rich.GetSelectionCharFormat(read);
  EXPECT_TRUE(read.dwEffects & CFE_BOLD);
  EXPECT_EQ(read.crTextColor, RGB(255, 0, 0));
  EXPECT_EQ(read.yHeight, 240);
  // Character 5 is the decimal point, outside the three characters made bold.
  rich.SetSel(5, 6);
  rich.GetSelectionCharFormat(read);
  EXPECT_FALSE(read.dwEffects & CFE_BOLD);

  RenderWindow(rich.m_hWnd);  // lays the text out
  EXPECT_EQ(rich.CharFromPos(CPoint(5, 140)), -1);
  EXPECT_GE(rich.CharFromPos(CPoint(6, 8)), 0);
  long s = 0, e = 0;
  // The selection set before the hit tests must still be 5 to 6, so looking up a point does not
  // move it.
  rich.GetSel(s, e);
  EXPECT_EQ(s, 5);
  EXPECT_EQ(e, 6);
}

TEST_F(EditControlsTest, ListBoxNotifiesUserChoicesOnlyAndKeepsItemData) {
  CListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, {10, 10, 200, 150}, &parent, 4));
  for (const char16_t* s : {u"沪铜", u"沪金", u"沪银"}) list.AddString(s);
  list.SetItemData(2, 77);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  list.SetCurSel(1);
  EXPECT_TRUE(parent.Of(WM_COMMAND).empty());
  auto* widget = static_cast<QListWidget*>(input::Widget(list.m_hWnd));
  // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
  // list widget itself.
  input::ClickWidget(widget->viewport(), widget->visualItemRect(widget->item(2)).center());
  int changes = 0;
  // Counts selection changes alone, since a click may bring other notifications too.
  for (const LoggedMsg& m : parent.Of(WM_COMMAND)) changes += HIWORD(m.wParam) == LBN_SELCHANGE;
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.GetCurSel(), 2);
  EXPECT_EQ(list.GetItemData(list.GetCurSel()), 77u);
  CString text;
  list.GetText(2, text);
  EXPECT_EQ(text, CString(u"沪银"));
  // A start of -1 searches from the first item.
  EXPECT_EQ(list.FindStringExact(-1, u"沪金"), 1);
}

}  // namespace
