// The formula editor's text controls: the hover tip over built-in function names (which row, when,
// where, how large, how painted, what passes through it), the edit menu and its commands, the
// colouring of a selection, and the number box's character filter.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>

#include <map>

#include "FormulaUiKit.h"
#include "formula/FloatEdit.h"
#include "formula/RichEditFormular.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/SoundRecorder.h"

namespace {

// The editor with a log of the messages it receives.
class LoggedEditor : public CRichEditFormular {
 public:
  // Each message is logged before the base class handles it, so the log keeps arrival order even
  // when handling one message sends another. The base class's answer is returned unchanged, so the
  // editor behaves as it would without the log.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    log.push_back({msg, wParam, lParam});
    return CRichEditFormular::OnWndMsg(msg, wParam, lParam, result);
  }
  // Copies the matches out in arrival order, so the result stays valid after a test clears the
  // log.
  std::vector<LoggedMsg> Of(UINT msg) const {
    std::vector<LoggedMsg> out;
    for (const LoggedMsg& m : log)
      if (m.message == msg) out.push_back(m);
    return out;
  }
  // Grows from creation on. A test clears it just before the step it measures.
  std::vector<LoggedMsg> log;
};

class FormulaTextControlsTest : public FormulaUiTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the editor is created as a child of the fixture's parent
    // window.
    FormulaUiTest::SetUp();
    ASSERT_TRUE(editor.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, CRect(10, 10, 410, 110), &parent, 1200));
    editor.SetFocus();
  }
  void TearDown() override {
    // The chooser is set through a free function and would outlast the test, so it is removed
    // here.
    SetMenuChooser(nullptr);
    // TearDown also runs when SetUp failed at Create, hence the handle check. The child goes
    // before the base class tears down its own part.
    if (editor.m_hWnd) editor.DestroyWindow();
    FormulaUiTest::TearDown();
  }
  // A client point of the editor over the character at `index`.
  CPoint PointOf(int index) {
    // Finds the point by hit-testing pixel by pixel, which needs no knowledge of the font. Two
    // neighbouring pixels must both hit the character and the right one is returned, so the point
    // is never on the first pixel found. Only y 2 to 39 is searched, so the character must be near
    // the top of the text.
    for (int y = 2; y < 40; ++y)
      for (int x = 0; x < 400; ++x)
        if (editor.CharFromPos(x, y) == index && editor.CharFromPos(x + 1, y) == index) return CPoint(x + 1, y);
    // A non-fatal failure, because the ASSERT macros cannot be used in a function that returns a
    // value.
    ADD_FAILURE() << "no point for index " << index;
    return CPoint(0, 0);
  }
  void Wait(int ms) {
    // Moves the test's clock instead of sleeping, then pumps messages so that a timer now due can
    // take effect.
    vclock::Advance(ms);
    PumpMessages();
  }
  CRect TipRect() {
    CRect rc;
    editor.m_tip.GetWindowRect(&rc);
    return rc;
  }
  CPoint Screen(CPoint client) {
    editor.ClientToScreen(&client);
    return client;
  }

  LoggedEditor editor;
};

// Indexes count from 0: in "X:FINANCE(12);" index 4 is the first N of FINANCE. The two FINANCE
// cases differ only in their argument and expect different rows, so the argument takes part in the
// lookup. The lower-case text expects the row of the upper-case name.
TEST_F(FormulaTextControlsTest, HoverShowsTheRowOfTheWordUnderThePointer) {
  ASSERT_TRUE(editor.m_tip.m_hWnd) << "the tip is made with the editor";
  EXPECT_EQ(editor.m_tip.GetExStyle() & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), DWORD(WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
  WNDCLASSW wc;
  ASSERT_TRUE(GetClassInfoW(nullptr, u"ZTitleTip", &wc));
  struct Case {
    const char16_t* text;
    int index;                      // the character under the pointer
    std::vector<CString> lines;     // empty: no tip
  } cases[] = {
      {u"MA(CLOSE,5)", 1, {u"MA(X,N)", u"简单移动平均"}},
      {u"X:FINANCE(12);", 4, {u"FINANCE(12)", u"固定资产(无此数据,为0)"}},
      {u"X:FINANCE(1);", 4, {u"FINANCE(1)", u"总股本(无此数据,为0)"}},
      {u"ma(close,5)", 4, {u"CLOSE", u"收盘价"}},
      {u"DEPLOYREF(VOL,LOW,HIGH,0)", 2, {}},
      {u"ABC+1", 1, {}},
  };
  for (const Case& c : cases) {
    editor.SetWindowText(c.text);
    // Hidden first, so a tip left from the previous case cannot pass for this one's.
    editor.m_tip.Hide();
    editor.OnHover(PointOf(c.index).x, PointOf(c.index).y);
    Wait(200);
    if (c.lines.empty()) {
      EXPECT_FALSE(editor.m_tip.IsWindowVisible()) << CString(c.text);
      continue;
    }
    EXPECT_TRUE(editor.m_tip.IsWindowVisible()) << CString(c.text);
    EXPECT_EQ(editor.m_tip.m_lines, c.lines) << CString(c.text);
  }
}

TEST_F(FormulaTextControlsTest, TipWaitsForTheLastRequestAndSizesItself) {
  // With a fixed character size the expected tip rectangle can be worked out exactly, whatever
  // fonts are installed.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  editor.SetWindowText(u"MA(CLOSE,5)");
  const CPoint first = PointOf(0), second = PointOf(4);
  // The timeline: first request at 0 ms, nothing at 100; second request at 100, nothing at 200,
  // shown at 300. The delay is therefore over 100 ms and at most 200, counted from the latest
  // request.
  editor.OnHover(first.x, first.y);
  Wait(100);
  EXPECT_FALSE(editor.m_tip.IsWindowVisible());
  editor.OnHover(second.x, second.y);
  Wait(100);
  EXPECT_FALSE(editor.m_tip.IsWindowVisible()) << "the second request started the wait again";
  Wait(100);
  ASSERT_TRUE(editor.m_tip.IsWindowVisible());
  // "CLOSE" and "收盘价": 8 px a character, "上海" 16 px high.
  const CPoint at = Screen(second);
  // The wider line sets the width: CLOSE gives 5 * 8 + 5 = 45. Two lines of 18 give 36 + 5 = 41 in
  // height. The corner is 15 px right of and below the pointer.
  EXPECT_EQ(TipRect(), CRect(at.x + 15, at.y + 15, at.x + 15 + 5 * 8 + 5, at.y + 15 + 18 * 2 + 5));
  EXPECT_EQ(editor.m_tip.m_lineHeight, 18);

  std::vector<std::pair<TextRun, COLORREF>> runs;
  // The colour is read while the text is being drawn, as the device context may hold another one
  // later. The hook refers to the local list, so it must be removed before the test ends.
  SetTextRunHook([&](HDC dc, const TextRun& run) { runs.push_back({run, GetTextColor(dc)}); });
  editor.m_tip.Invalidate();
  editor.m_tip.UpdateWindow();
  const QImage shot = RenderWindow(editor.m_tip.m_hWnd);
  SetTextRunHook(nullptr);
  // In a 45 by 41 tip this is pixel (43, 39), beyond the text, which ends at x 42 and y 36, so it
  // shows the background.
  EXPECT_EQ(PixelOf(shot, shot.width() - 2, shot.height() - 2), 0x00DCFFFFu);
  // The tip may be painted more than once by now, so the last two runs are checked rather than the
  // first two.
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[runs.size() - 2].first.text, u"CLOSE");
  EXPECT_EQ(runs.back().first.text, u"收盘价");
  EXPECT_EQ(runs.back().first.y, 18 + 2);
  EXPECT_EQ(runs.back().first.x, 2);
  EXPECT_EQ(runs.back().second, 0u);

  // A point past the text hides it; without a focus window nothing shows.
  editor.OnHover(390, 90);
  // There is no wait before this check: hiding is immediate, only showing is delayed.
  EXPECT_FALSE(editor.m_tip.IsWindowVisible());
  ::SetFocus(nullptr);
  // The same point showed a tip above, so the missing focus is the only difference.
  editor.OnHover(second.x, second.y);
  Wait(200);
  EXPECT_FALSE(editor.m_tip.IsWindowVisible());
}

TEST_F(FormulaTextControlsTest, KeysAndClicksOnTheTipPassThrough) {
  editor.SetWindowText(u"MA(CLOSE,5)");
  const CPoint p = PointOf(1);
  // A failed ASSERT in here leaves only the lambda, not the test.
  auto show = [&] {
    editor.OnHover(p.x, p.y);
    Wait(200);
    ASSERT_TRUE(editor.m_tip.IsWindowVisible());
  };
  show();
  editor.log.clear();
  MSG key{editor.m_tip.m_hWnd, WM_KEYDOWN, WPARAM('A'), 0x1E0001, 0, {}};
  // TRUE means the message was taken and must not be dispatched to the tip as well.
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &key));
  EXPECT_FALSE(editor.m_tip.IsWindowVisible());
  PumpMessages();
  // Exactly one, so the key is neither lost nor delivered twice.
  ASSERT_EQ(editor.Of(WM_KEYDOWN).size(), 1u) << "the key reaches the editor";
  EXPECT_EQ(editor.Of(WM_KEYDOWN)[0].wParam, WPARAM('A'));

  show();
  editor.log.clear();
  parent.log.clear();
  input::Click(editor.m_tip.m_hWnd, 4, 4);
  PumpMessages();
  EXPECT_FALSE(editor.m_tip.IsWindowVisible());
  // The press lands on the editor (under the tip) at the same screen point.
  const CPoint screen(TipRect().left + 4, TipRect().top + 4);
  // A hidden window keeps its rectangle, so the screen point could still be worked out after the
  // tip closed. The press carries the editor's client coordinates and is converted back to the
  // screen for the comparison.
  auto presses = editor.Of(WM_LBUTTONDOWN);
  ASSERT_FALSE(presses.empty());
  CPoint client(GET_X_LPARAM(presses[0].lParam), GET_Y_LPARAM(presses[0].lParam));
  EXPECT_EQ(Screen(client), screen);
}

// The choices a tracked menu offered: id -> enabled.
std::map<UINT, bool> g_offered;
void Choose(UINT id) {
  // Stands in for the user at the menu: it notes the state of each listed command, then picks one,
  // or nothing for 0. The id is captured by value because the chooser runs after this function has
  // returned.
  SetMenuChooser([id](QMenu& menu, const QPoint&) -> QAction* {
    g_offered.clear();
    for (UINT cmd : {57643u, 57635u, 57634u, 57632u, 57637u, 57642u})
      if (QAction* a = FindMenuAction(menu, cmd)) g_offered[cmd] = a->isEnabled();
    return id ? FindMenuAction(menu, id) : nullptr;
  });
}

TEST_F(FormulaTextControlsTest, EditMenuEnablesByStateAndRunsItsCommands) {
  struct Case {
    const char* what;
    const char16_t* clipboard;  // null: empty
    int selStart, selEnd;
    bool undoable;
    UINT command;
    std::map<UINT, bool> enabled;
    const char16_t* text;       // after the command
  } cases[] = {
      {"nothing to do", nullptr, 2, 2, false, 0,
       {{57643, false}, {57635, false}, {57634, false}, {57632, false}, {57637, false}, {57642, true}}, u"abcdef"},
      {"select all", nullptr, 2, 2, false, 57642, {}, u"abcdef"},
      {"delete", nullptr, 1, 3, false, 57632,
       {{57643, false}, {57635, true}, {57634, true}, {57632, true}, {57637, false}, {57642, true}}, u"adef"},
      {"cut", nullptr, 0, 2, false, 57635, {}, u"cdef"},
      {"paste", u"XY", 6, 6, false, 57637,
       {{57643, false}, {57635, false}, {57634, false}, {57632, false}, {57637, true}, {57642, true}}, u"abcdefXY"},
      {"undo", nullptr, 0, 0, true, 57643, {{57643, true}}, u"abcdef"},
  };
  for (const Case& c : cases) {
    editor.SetWindowText(u"abcdef");
    if (c.undoable) {
      // Typing "g" at the end gives undo something to take back: "abcdefg" becomes "abcdef" again.
      editor.SetSel(6, 6);
      editor.ReplaceSel(u"g", TRUE);
    }
    // Set before the menu opens, since the paste entry is expected to follow the clipboard's
    // content.
    if (c.clipboard) QGuiApplication::clipboard()->setText(QString::fromStdU16String(c.clipboard));
    else QGuiApplication::clipboard()->clear();
    // Comes after the insertion above, which moves the caret. The end is exclusive: 1 to 3 covers
    // "bc", so delete leaves "adef".
    editor.SetSel(c.selStart, c.selEnd);
    Choose(c.command);
    editor.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 10));
    PumpMessages();
    // Only the ids a case lists are compared. An id the menu did not offer reads as false here.
    for (const auto& [id, on] : c.enabled) EXPECT_EQ(g_offered[id], on) << c.what << " " << id;
    CString text;
    editor.GetWindowText(text);
    EXPECT_EQ(text, CString(c.text)) << c.what;
    if (c.command == 57642) {
      long s = 0, e = 0;
      editor.GetSel(s, e);
      EXPECT_EQ(s, 0) << c.what;
      EXPECT_EQ(e, 6) << c.what;
    }
    if (c.command == 57635) { EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("ab")) << c.what; }
  }
  Choose(0);
}

TEST_F(FormulaTextControlsTest, SelectionColourColoursOnlyTheSelection) {
  editor.SetWindowText(u"abcdef");
  editor.SetSel(2, 4);
  editor.SetSelectionColor(0x0000FF);
  struct Case {
    int at;
    bool coloured;
  } cases[] = {{0, false}, {2, true}, {3, true}, {4, false}, {5, false}};
  for (const Case& c : cases) {
    // Selects one character at a time, so the format read back belongs to that character alone.
    // The coloured range 2 to 4 excludes its end, so 2 and 3 are coloured and 4 is not.
    editor.SetSel(c.at, c.at + 1);
    CHARFORMAT2W cf;
    editor.GetSelectionCharFormat(cf);
    if (c.coloured) {
      EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR) << c.at;
      EXPECT_EQ(cf.crTextColor, 0x0000FFu) << c.at;
    } else {
      // With the automatic colour flag set, crTextColor has no meaning and is not compared.
      EXPECT_TRUE(cf.dwEffects & CFE_AUTOCOLOR) << c.at;
    }
  }
  editor.SetWindowText(u"MA(CLOSE,5)");
  editor.SetSel(0, 2);
  editor.SetSelectionColor(0x0000FF);
  // Collapses the selection so that its highlight does not cover the coloured letters in the
  // picture.
  editor.SetSel(3, 3);
  const CPoint p = PointOf(1);
  editor.OnHover(p.x, p.y);
  Wait(200);
  // The tip is a window of its own: it is laid over the editor's window where the screen shows it.
  ASSERT_TRUE(editor.m_tip.IsWindowVisible());
  QImage picture = RenderWindow(parent.m_hWnd);
  const QImage tip = Snapshot(editor.m_tip.m_hWnd, "formula-tip");
  CRect host, shown;
  parent.GetWindowRect(&host);
  editor.m_tip.GetWindowRect(&shown);
  {
    // The difference of the two screen rectangles places the tip within the parent's image. The
    // inner block ends the painter before the image is saved.
    QPainter painter(&picture);
    painter.drawImage(QPoint(shown.left - host.left, shown.top - host.top), tip);
  }
  picture.save(QString::fromStdString(std::string(VRM2_TEST_OUTPUT_DIR) + "/formula/formula-edit-with-tip.png"));
}

TEST_F(FormulaTextControlsTest, FloatEditTakesOnlyANumber) {
  CFloatEdit a, b;
  ASSERT_TRUE(a.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 150, 110, 170), &parent, 1300));
  ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(120, 150, 220, 170), &parent, 1301));
  SoundRecorder sounds;
  struct Case {
    const char16_t* before;
    WCHAR ch;
    const char16_t* after;
    bool beep;
  } cases[] = {
      {u"12", u'3', u"123", false},
      {u"", u'-', u"-", false},
      {u"12", u'-', u"12", false},     // a minus that would not stand first is taken out
      {u"-12", u'-', u"-12", false},   // a second minus is dropped quietly
      {u"15", u'.', u"15.", false},
      {u"1.5", u'.', u"1.5", true},    // one point per number
      {u"12", u'a', u"12", true},
      {u"12", u' ', u"12", true},
      {u"12", WCHAR(VK_BACK), u"1", false},
  };
  for (const Case& c : cases) {
    sounds.calls.clear();
    a.SetWindowText(c.before);
    const int end = CString(c.before).GetLength();
    // The caret goes to the end, so the character is appended: "12" and a minus would make "12-",
    // which must come back as "12".
    a.SetSel(end, end);
    a.SetFocus();
    a.SendMessage(WM_CHAR, WPARAM(c.ch), 1);
    CString text;
    a.GetWindowText(text);
    EXPECT_EQ(text, CString(c.after)) << CString(c.before) << " + " << int(c.ch);
    // The whole list is compared, so a second beep or another sound type fails too.
    EXPECT_EQ(sounds.Beeps(), c.beep ? std::vector<UINT>{MB_ICONASTERISK} : std::vector<UINT>{})
        << CString(c.before) << " + " << int(c.ch);
  }
  // Each box judges the point by its own text: a point typed into one never opens the other.
  a.SetWindowText(u"1.5");
  b.SetWindowText(u"");
  b.SetFocus();
  // While b holds only a point, a must still refuse a second one. Later b takes a point after "2"
  // although a already has one.
  b.SendMessage(WM_CHAR, WPARAM(u'.'), 1);
  a.SetFocus();
  a.SetSel(3, 3);
  a.SendMessage(WM_CHAR, WPARAM(u'.'), 1);
  CString ta, tb;
  a.GetWindowText(ta);
  b.GetWindowText(tb);
  EXPECT_EQ(ta, CString(u"1.5"));
  EXPECT_EQ(tb, CString(u"."));
  b.SetWindowText(u"2");
  b.SetSel(1, 1);
  b.SetFocus();
  b.SendMessage(WM_CHAR, WPARAM(u'.'), 1);
  b.GetWindowText(tb);
  EXPECT_EQ(tb, CString(u"2."));
}

}  // namespace
