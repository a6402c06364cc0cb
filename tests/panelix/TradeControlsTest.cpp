// The order dialogs' numeric edit and drop-down list, and the display-name lookup: what the parent
// hears (EN_CHANGE once per set and per step, CBN_SELCHANGE only for user picks), the limits and
// typing rules, item order and data, and the two skins.
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QTest>

#include "platform/panelix/GameNameLookup.h"
#include "platform/panelix/InputTip.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/panelix/TradeComboboxEx.h"
#include "platform/panelix/TradeEdit2.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WndHarness.h"
#include "support/NumberBoxKit.h"
#include "support/WndTestKit.h"

namespace {

// The tests drive real controls on a popup parent that logs its messages, and judge them by two
// things: the text or selection the control then shows, and the WM_COMMAND notifications the
// parent got. Tests clear the log just before the act they measure, so set-up calls do not count.
// Tables of cases reuse one control, which is why limits, text and tip are set again for each row.
// The input tip and the game name lookup are shared by the whole process, so a test that sets them
// also clears them. Number rules and names are tested without a window.
constexpr UINT kEditId = 4050;
constexpr UINT kComboId = 2102;

// Holds the parent with an edit and a combo as its children, made anew for each test, so one
// test's limits, items or skin do not reach the next.
class TradeControlsTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    CMessageQueue::Instance().Open();
    ASSERT_TRUE(parent.CreatePopup({100, 100, 500, 400}));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 130, 32), &parent, kEditId));
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 50, 170, 250), &parent, kComboId));
  }
  void TearDown() override {
    // The children go with their parent, and this happens before the base class takes its own
    // set-up down.
    parent.DestroyWindow();
    WndTest::TearDown();
  }
  // The notifications of code `code` from control `id` the parent received since the last clear.
  int Count(UINT id, UINT code) const {
    int n = 0;
    // WM_COMMAND carries the control's id in the low word of wParam and the notification code in
    // the high word.
    for (const LoggedMsg& m : parent.Of(WM_COMMAND))
      if (LOWORD(m.wParam) == id && HIWORD(m.wParam) == code) ++n;
    return n;
  }
  CString Text() {
    CString s;
    edit.GetWindowText(s);
    return s;
  }

  RecordingWnd parent;
  CTradeEdit2 edit;
  CTradeComboboxEx combo;
};

// A step is held at the limit but still notifies: from 1.99 two steps of 0.01 give 2.00 and again
// 2.00, with two EN_CHANGE. So a listener cannot take EN_CHANGE as proof that the number differs.
TEST_F(TradeControlsTest, EditStepsWithinItsLimitsAndNotifiesOncePerChange) {
  struct Case {
    const char* what;
    double min, max;
    int decimals;
    const char16_t* start;
    std::function<void(CTradeEdit2&)> act;
    const char16_t* shown;
    int changes;  // EN_CHANGE after the start text was set
  } cases[] = {
      {"set", 0, 2, 2, u"1.99", [](CTradeEdit2&) {}, u"1.99", 0},
      {"up to the maximum", 0.01, 2, 2, u"1.99", [](CTradeEdit2& e) { e.AddValue(0.01); }, u"2.00", 1},
      {"past the maximum", 0.01, 2, 2, u"1.99", [](CTradeEdit2& e) { e.AddValue(0.01); e.AddValue(0.01); }, u"2.00", 2},
      {"down to the minimum", 0.01, 2, 2, u"0.02", [](CTradeEdit2& e) { e.MinusValue(0.01); e.MinusValue(0.01); }, u"0.01", 2},
      {"whole numbers", 1, 50, 0, u"50", [](CTradeEdit2& e) { e.AddValue(1); }, u"50", 1},
      {"whole numbers down", 1, 50, 0, u"50", [](CTradeEdit2& e) { e.MinusValue(5); }, u"45", 1},
  };
  for (const Case& c : cases) {
    // The limits and decimals come before the start text, so the text is set and stepped under
    // this row's rules.
    edit.m_dMinimum = c.min, edit.m_dMaximum = c.max, edit.m_nDecimals = c.decimals;
    parent.log.clear();
    edit.SetWindowTextW(c.start);
    EXPECT_EQ(Count(kEditId, EN_CHANGE), 1) << c.what << ": setting the text";
    EXPECT_EQ(Text(), CString(c.start)) << c.what;
    // Setting the start text has notified once already; clearing the log leaves only the steps to
    // be counted below.
    parent.log.clear();
    c.act(edit);
    EXPECT_EQ(Text(), CString(c.shown)) << c.what;
    EXPECT_EQ(Count(kEditId, EN_CHANGE), c.changes) << c.what;
  }
}

// Each row types one character at the end of a text. A point is refused if points are off, if
// there are no decimals, or if the text has one already. A digit is refused past the decimals, so
// 1.25 stays but 1.2 takes the 7. A minus is taken only once, and only with a minimum below zero.
TEST_F(TradeControlsTest, EditTypingRules) {
  struct Case {
    double min;
    int decimals;
    BOOL point;
    const char16_t* before;
    WCHAR ch;
    const char16_t* after;
  } cases[] = {
      {0, 2, TRUE, u"1", u'2', u"12"},       {0, 2, TRUE, u"1", u'.', u"1."},
      {0, 2, TRUE, u"1.5", u'.', u"1.5"},    {0, 2, FALSE, u"1", u'.', u"1"},
      {0, 0, TRUE, u"1", u'.', u"1"},        {0, 2, TRUE, u"1.25", u'7', u"1.25"},
      {0, 2, TRUE, u"1.2", u'7', u"1.27"},   {0, 2, TRUE, u"1", u'a', u"1"},
      {0, 2, TRUE, u"", u'-', u""},          {-5, 2, TRUE, u"", u'-', u"-"},
      {-5, 2, TRUE, u"-", u'-', u"-"},       {0, 2, TRUE, u"12", WCHAR(VK_BACK), u"1"},
  };
  for (const Case& c : cases) {
    edit.m_dMinimum = c.min, edit.m_nDecimals = c.decimals, edit.m_bAllowPoint = c.point;
    edit.SetWindowTextW(c.before);
    const int end = CString(c.before).GetLength();
    // The caret is put at the end so that the character lands there, wherever setting the text
    // left it.
    edit.SetSel(end, end);
    edit.SetFocus();
    parent.log.clear();
    // The character goes straight to the edit's WM_CHAR handling. Backspace takes the same way,
    // since VK_BACK equals the backspace character.
    edit.SendMessage(WM_CHAR, WPARAM(c.ch), 1);
    EXPECT_EQ(Text(), CString(c.after)) << CString(c.before) << " + " << int(c.ch);
    // A refused key must leave both the text and the parent alone, so the expected count follows
    // from whether the text differs.
    const bool changed = CString(c.after) != CString(c.before);
    EXPECT_EQ(Count(kEditId, EN_CHANGE), changed ? 1 : 0) << CString(c.before) << " + " << int(c.ch);
  }
}

// What the user types or pastes into a box for lots (0 to 50, two decimals): a key or a paste the
// box refuses changes nothing (no EN_CHANGE) and shows the tip under the box; a paste that is not
// a plain number in range is refused whole, never filtered into another number.
TEST_F(TradeControlsTest, RefusedKeysAndPastesChangeNothingAndShowTheTip) {
  // Typed keys are judged one at a time: in 1e3 the e is refused and the 3 still taken, giving 13,
  // and the tip stays although the last key was good. In 0.005 only the 5 is dropped. The maximum
  // is treated differently by the two ways in: a typed 60 stays, a pasted 51 is refused.
  struct Case {
    const char* what;
    const char16_t* before;   // set by the program first
    const char* typed;        // keys, one by one (null: none)
    const char16_t* pasted;   // clipboard text pasted with Ctrl+V (null: none)
    const char16_t* shown;
    bool tip;
  } cases[] = {
      {"valid lots", u"", "1.25", nullptr, u"1.25", false},
      {"a minus", u"", "-1", nullptr, u"1", true},
      {"an exponent", u"", "1e3", nullptr, u"13", true},
      {"a third decimal", u"", "0.005", nullptr, u"0.00", true},
      {"letters", u"", "abc", nullptr, u"", true},
      {"past the maximum: the confirm names it", u"", "60", nullptr, u"60", false},
      {"nothing typed", u"", nullptr, nullptr, u"", false},
      {"a pasted number", u"", nullptr, u"2.5", u"2.5", false},
      {"a pasted digit group", u"", nullptr, u"1,000", u"", true},
      {"a pasted exponent", u"0.10", nullptr, u"1e3", u"0.10", true},
      {"a pasted third decimal", u"", nullptr, u"0.005", u"", true},
      {"a pasted negative", u"", nullptr, u"-1", u"", true},
      {"a pasted number past the maximum", u"", nullptr, u"51", u"", true},
      {"a pasted space", u"", nullptr, u" 5", u"", true},
  };
  edit.m_dMinimum = 0, edit.m_dMaximum = 50, edit.m_nDecimals = 2, edit.m_bAllowPoint = TRUE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One tip serves all boxes, so the tip of the row before is hidden first; otherwise a row that
    // expects none would see it.
    CInputTip::HideFor(nullptr);
    edit.SetWindowTextW(c.before);
    edit.SetFocus();
    // With the whole text selected, an accepted paste replaces it, and a refused one must still
    // leave the 0.10 in place.
    edit.SetSel(0, -1);
    if (c.pasted) {
      numberbox::Paste(input::Widget(edit.m_hWnd), c.pasted);
    }
    if (c.typed) {
      edit.SetWindowTextW(u"");
      QTest::keyClicks(input::Widget(edit.m_hWnd), c.typed);
    }
    PumpMessages();
    EXPECT_EQ(Text(), CString(c.shown));
    EXPECT_EQ(CInputTip::ShownBox() == edit.m_hWnd, c.tip);
  }
  // A refusal raises nothing: the parent hears no change.
  edit.SetWindowTextW(u"1");
  // The caret stands after the 1, so a key that got through would show as 1e and notify the
  // parent.
  edit.SetSel(1, 1);
  parent.log.clear();
  QTest::keyClicks(input::Widget(edit.m_hWnd), "e");
  PumpMessages();
  EXPECT_EQ(Count(kEditId, EN_CHANGE), 0);
  // Deleting from a text the program set stays possible, even from one the keys could not make.
  edit.SetWindowTextW(u"1.234");
  edit.SetSel(5, 5);
  QTest::keyClick(input::Widget(edit.m_hWnd), Qt::Key_Backspace);
  EXPECT_EQ(Text(), CString(u"1.23"));
  // The tip goes with the focus.
  CInputTip::ShowFor(edit.m_hWnd, u"tip");
  combo.SetFocus();
  EXPECT_EQ(CInputTip::ShownBox(), nullptr);
}

// The tip of a box at the screen's corner stays on the screen and shows its words whole, in English
// and in traditional Chinese: it wraps its words within the screen and moves away from the edges.
TEST_F(TradeControlsTest, TheTipStaysOnTheScreenAndWhole) {
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  const char16_t* texts[] = {
      u"Only a number from 0.00 to 0.50, at most 2 decimals",
      u"只能輸入 0.00 至 0.50 的數字，最多 2 位小數",
      u"Only a number from 0.00 to 99999.99, at most 2 decimals; the level lies beyond the band's edge "
      u"of the product, so type one inside it",
  };
  // The parent is a mere 140 x 60 in the bottom right, top left and top right corners, which puts
  // the edit close to two screen edges at a time.
  const CRect corners[] = {CRect(screenW - 140, screenH - 60, screenW, screenH), CRect(0, 0, 140, 60),
                           CRect(screenW - 140, 0, screenW, 60)};
  for (const CRect& at : corners) {
    parent.MoveWindow(at);
    for (const char16_t* text : texts) {
      SCOPED_TRACE(CString(text).ToUtf8());
      std::vector<DrawTextCall> calls;
      // The hook records each text drawn with its font and rectangle, so the test can check what
      // was really painted and not just the window's size.
      SetDrawTextHook([&](HDC, const DrawTextCall& call) { calls.push_back(call); });
      CInputTip::ShowFor(edit.m_hWnd, text);
      ASSERT_NE(CInputTip::Window(), nullptr);
      // Painting is forced now, while the hook is still in place.
      CInputTip::Window()->UpdateWindow();
      PumpMessages();
      // The hook goes before the measuring below, which calls DrawText itself and would be
      // recorded too.
      SetDrawTextHook(nullptr);
      CRect tip, box;
      CInputTip::Window()->GetWindowRect(&tip);
      edit.GetWindowRect(&box);
      EXPECT_GE(tip.left, 0);
      EXPECT_GE(tip.top, 0);
      EXPECT_LE(tip.right, screenW);
      EXPECT_LE(tip.bottom, screenH);
      CRect overlap;
      // IntersectRect returns false when the two rectangles share no area.
      EXPECT_FALSE(overlap.IntersectRect(tip, box)) << "the tip covers its box";
      ASSERT_FALSE(calls.empty()) << "the tip is not drawn";
      // The window may paint more than once; the last call is what stays on the screen.
      const DrawTextCall& drawn = calls.back();
      EXPECT_EQ(drawn.text, std::u16string(text));
      // Its words, wrapped at the width they are drawn in, need no more room than they are given.
      CClientDC dc(CInputTip::Window());
      CFont font;
      font.CreateFontIndirect(&drawn.font);
      CFont* old = dc.SelectObject(&font);
      // Measuring starts from the width used for drawing and no height. DT_CALCRECT with word
      // breaks then grows the height line by line, and widens the rectangle if a single word does
      // not fit.
      CRect need(0, 0, drawn.rect.right - drawn.rect.left, 0);
      dc.DrawText(CString(text), &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      // The old font goes back into the device context before the local font is destroyed, because
      // a font in use must not be deleted.
      dc.SelectObject(old);
      EXPECT_LE(need.Width(), drawn.rect.right - drawn.rect.left);
      EXPECT_LE(need.Height(), drawn.rect.bottom - drawn.rect.top) << "the last line is cut";
      // The recorded rectangle is in client coordinates and has to be turned into screen
      // coordinates to compare with the window's.
      CRect drawnOnScreen(drawn.rect);
      CInputTip::Window()->ClientToScreen(&drawnOnScreen);
      EXPECT_LE(drawnOnScreen.right, tip.right);
      EXPECT_LE(drawnOnScreen.bottom, tip.bottom);
    }
  }
  CInputTip::HideFor(nullptr);
}

// Two answers are checked for each text: whether it is a finished number the rule takes, and
// whether it may stand while being typed. An empty text, a lone point or a lone minus is only the
// latter. The rule with both limits at 0 takes 99999.99, so equal zero limits mean no range.
TEST(InputTipRule, TakenNumbersAndTheTipsWords) {
  const NumberRule lots{0, 50, 2, true}, band{0, 30, 0, false}, open{0, 0, 2, true}, signedRule{-5, 5, 1, true};
  const struct {
    const char16_t* text;
    const NumberRule& rule;
    bool taken, inProgress;
  } rows[] = {
      {u"1.25", lots, true, true},   {u"50", lots, true, true},     {u"50.01", lots, false, false},
      {u"0.005", lots, false, false}, {u"1,000", lots, false, false}, {u"1e3", lots, false, false},
      {u"-1", lots, false, false},   {u"", lots, false, true},       {u".", lots, false, true},
      {u"12", band, true, true},     {u"1.5", band, false, false},  {u"31", band, false, false},
      {u"99999.99", open, true, true}, {u"-", signedRule, false, true}, {u"-4.5", signedRule, true, true},
      {u"-6", signedRule, false, true},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(IsTakenNumber(r.text, r.rule), r.taken) << CString(r.text);
    EXPECT_EQ(IsNumberInProgress(r.text, r.rule), r.inProgress) << CString(r.text);
  }
}

TEST_F(TradeControlsTest, EditFocusAndColourReachTheParent) {
  COLORREF asked = 0;
  parent.handler = [&](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* r) {
    if (msg != WM_CTLCOLOREDIT) return false;
    ::SetTextColor(HDC(wParam), 0x0000FF);
    // Used as a flag and not as a colour: it records that the parent was asked.
    asked = 1;
    *r = 0;
    return false;
  };
  parent.log.clear();
  edit.SetFocus();
  combo.SetFocus();
  EXPECT_EQ(Count(kEditId, EN_SETFOCUS), 1);
  EXPECT_EQ(Count(kEditId, EN_KILLFOCUS), 1);
  edit.SetWindowTextW(u"0.10");
  // Rendering makes the edit paint, and painting is what asks the parent for the colour.
  RenderWindow(edit.m_hWnd);
  EXPECT_EQ(asked, 1u) << "the parent chooses the edit's text colour";
  // The handler refers to a local variable, while the parent lives on until tear-down, so the
  // handler is removed first.
  parent.handler = nullptr;
}

TEST_F(TradeControlsTest, ComboKeepsOrderAndDataAndTellsOnlyUserPicks) {
  EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), LRESULT(CB_ERR));
  // Without sorting, CB_ADDSTRING appends, so the order shown is the order of the calls; the
  // insert at 1 then moves CLWTI to 2.
  combo.SetAutoSort(FALSE);
  combo.SetDropDown(TRUE);
  for (const char16_t* t : {u"XAUUSD", u"CLWTI", u"XAGUSD"}) combo.SendMessage(CB_ADDSTRING, 0, LPARAM(t));
  EXPECT_EQ(combo.InsertString(1, u"USDX"), 1);
  const char16_t* order[] = {u"XAUUSD", u"USDX", u"CLWTI", u"XAGUSD"};
  ASSERT_EQ(combo.SendMessage(CB_GETCOUNT), 4);
  for (int i = 0; i < 4; ++i) {
    CString t;
    combo.GetLBText(i, t);
    EXPECT_EQ(t, CString(order[i])) << i;
  }
  combo.SendMessage(CB_SETITEMDATA, 2, 7001);
  EXPECT_EQ(combo.SendMessage(CB_GETITEMDATA, 2), 7001);
  // Sorting on: CB_ADDSTRING finds its place.
  combo.SetAutoSort(TRUE);
  // AUDUSD sorts before the other four, so its place is 0.
  EXPECT_EQ(combo.SendMessage(CB_ADDSTRING, 0, LPARAM(u"AUDUSD")), 0);

  parent.log.clear();
  combo.SetCurSel(2);
  EXPECT_EQ(Count(kComboId, CBN_SELCHANGE), 0) << "SetCurSel tells nobody";
  // A user's pick in the dropped list.
  combo.ShowDropDown(TRUE);
  auto* box = static_cast<QComboBox*>(input::Widget(combo.m_hWnd));
  QAbstractItemView* view = box->view();
  // The item's rectangle is in the viewport's coordinates, so the click goes to the viewport. Item
  // 3 differs from the current 2, so the pick is a real change.
  const QRect item = view->visualRect(view->model()->index(3, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
  PumpMessages();
  EXPECT_EQ(Count(kComboId, CBN_SELCHANGE), 1);
  EXPECT_EQ(combo.GetCurSel(), 3);

  // Read-only: typing is refused.
  combo.SetReadOnly(TRUE);
  // In a drop-down list a letter normally selects an item that starts with it; A would move the
  // selection to AUDUSD.
  const int before = combo.GetCurSel();
  combo.SendMessage(WM_CHAR, u'A', 1);
  EXPECT_EQ(combo.GetCurSel(), before);
}

TEST_F(TradeControlsTest, ComboSkins) {
  combo.AddString(u"XAUUSD");
  combo.SetCurSel(0);
  struct Case {
    int skin;
    const char* picture;
  } cases[] = {{1, "tradecomboex-light"}, {0, "tradecomboex-dark"}};
  // The dark skin comes last, so the check after the loop reads its back colour.
  for (const Case& c : cases) {
    combo.SetSkin(c.skin);
    const std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/panelix/" + c.picture + ".png";
    RenderWindowToPng(combo.m_hWnd, path);
    const QImage shot = RenderWindow(combo.m_hWnd);
    // The probe is taken at half the width, two pixels below the top edge, and must show the back
    // colour the combo reports.
    const QColor probe = shot.pixelColor(shot.width() / 2, 2);
    EXPECT_EQ(RGB(probe.red(), probe.green(), probe.blue()), combo.m_clrBack) << c.skin;
  }
  // All three channels are equal, so the value reads the same in either byte order.
  EXPECT_EQ(combo.m_clrBack, 0x2B2B2Bu);
}

// Knows one symbol and answers empty for others, which lets the test see the fallback to the
// symbol itself.
CString TestNames(const CString& symbol) { return symbol == u"XAUUSD" ? CString(u"伦敦金") : CString(); }

TEST(GameName, TheRegisteredLookupNamesTheSymbol) {
  struct Case {
    bool registered;
    const char16_t* symbol;
    const char16_t* name;
  } cases[] = {{false, u"XAUUSD", u"XAUUSD"}, {true, u"XAUUSD", u"伦敦金"}, {true, u"XAGUSD", u"XAGUSD"}};
  for (const Case& c : cases) {
    // A null lookup means none is registered, and the name is then the symbol.
    SetGameNameLookup(c.registered ? &TestNames : nullptr);
    EXPECT_EQ(CRivenalWnd::GetGameName(c.symbol), CString(c.name));
  }
  // The lookup outlives the test, so it is taken out for the tests that follow.
  SetGameNameLookup(nullptr);
}

}  // namespace
