/*
 * Feeds mouse, wheel and key messages to a virtual screen and compares the calls its child windows
 * record with an expected sequence. Positions go in relative to the host and come back in the log
 * relative to the window that received them. The tests clear the log after setting up windows, so
 * that only the input under test is compared, either as the whole log or as one window's share
 * through Of. The last test shows its host and moves the pointer over it, because it depends on a
 * leave message the test does not send itself.
 */
#include "ScreenTestKit.h"
#include "platform/win/qt/Edit.h"

namespace {

struct Input {
  UINT message;
  // WM_MOUSELEAVE and WM_CANCELMODE rows give no position, so it defaults to 0,0.
  int x = 0, y = 0;
};

class VirtualScreenInputTest : public ScreenTest {
 protected:
  void Play(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) Mouse(in.message, in.x, in.y);
  }
};

TEST_F(VirtualScreenInputTest, MouseMessagesReachTheRightWindowInItsCoordinates) {
  struct Row {
    const char* name;
    std::vector<Input> inputs;
    CallLog expected;
  };
  // A starts at 10,10 and B at 200,10, so host 20,20 is 10,10 in A and host 210,20 is 10,10 in B;
  // while A holds a press, the same 210,20 reaches A as 200,10. The gap from x 110 to 200 belongs
  // to neither window, so 150,20 logs nothing. A release at -1,-1 ends a press without a real
  // position. The release after a double click is not reported, since a double click starts no
  // press.
  const std::vector<Row> rows = {
      {"press, leave the screen, release",
       {{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_MOUSELEAVE}, {WM_LBUTTONUP, 20, 20}},
       {"A Enter", "A Move 10,10", "A LDown 10,10", "A LUp -1,-1", "A Leave"}},
      {"double click",
       {{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}, {WM_LBUTTONDBLCLK, 20, 20},
        {WM_LBUTTONUP, 20, 20}},
       {"A Enter", "A Move 10,10", "A LDown 10,10", "A LUp 10,10", "A DblClk 10,10"}},
      {"right press before any move", {{WM_RBUTTONDOWN, 20, 20}, {WM_RBUTTONUP, 20, 20}}, {}},
      {"right click after a move",
       {{WM_MOUSEMOVE, 20, 20}, {WM_RBUTTONDOWN, 21, 20}, {WM_RBUTTONUP, 21, 20}},
       {"A Enter", "A Move 10,10", "A RDown 11,10", "A RUp 11,10"}},
      {"from one window to another",
       {{WM_MOUSEMOVE, 20, 20}, {WM_MOUSEMOVE, 210, 20}},
       {"A Enter", "A Move 10,10", "A Leave", "B Enter", "B Move 10,10"}},
      {"a press keeps the moves while the pointer crosses to another window",
       {{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_MOUSEMOVE, 210, 20}, {WM_LBUTTONUP, 210, 20}},
       {"A Enter", "A Move 10,10", "A LDown 10,10", "A Leave", "B Enter", "A Move 200,10", "A LUp 200,10"}},
      {"the same point twice is one move", {{WM_MOUSEMOVE, 20, 20}, {WM_MOUSEMOVE, 20, 20}},
       {"A Enter", "A Move 10,10"}},
      {"a second press while one is pending",
       {{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_RBUTTONDOWN, 210, 20}, {WM_RBUTTONUP, 210, 20}},
       {"A Enter", "A Move 10,10", "A LDown 10,10"}},
      {"leaving between windows", {{WM_MOUSEMOVE, 150, 20}, {WM_MOUSEMOVE, 20, 20}, {WM_MOUSELEAVE}},
       {"A Enter", "A Move 10,10", "A Leave"}},
      {"a press whose release a box took: cancelled, and the next press is a press",
       {{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_CANCELMODE}, {WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}},
       {"A Enter", "A Move 10,10", "A LDown 10,10", "A LUp -1,-1", "A LDown 10,10", "A LUp 10,10"}},
      {"a right press whose release a menu took: cancelled, and the next press is a press",
       {{WM_MOUSEMOVE, 20, 20}, {WM_RBUTTONDOWN, 20, 20}, {WM_CANCELMODE}, {WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}},
       {"A Enter", "A Move 10,10", "A RDown 10,10", "A RUp -1,-1", "A LDown 10,10", "A LUp 10,10"}},
      {"nothing pending: a cancel does nothing", {{WM_MOUSEMOVE, 20, 20}, {WM_CANCELMODE}, {WM_MOUSEMOVE, 21, 20}},
       {"A Enter", "A Move 10,10", "A Move 11,10"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Hover and pressed state live in the screen, so a new one per row keeps a press left pending
    // by one row out of the next.
    CVirtualScreen fresh;
    ASSERT_TRUE(fresh.CreateScreen(&host, RECT{0, 0, kWidth, kHeight}, 2));
    RecordingVirtualWnd a("A", &log), b("B", &log);
    fresh.AddChild(&a, nullptr, TRUE, RECT{10, 10, 110, 110});
    fresh.AddChild(&b, nullptr, TRUE, RECT{200, 10, 300, 110});
    log.clear();
    // SendMessage returns only after the message is handled, so the log is complete when the loop
    // ends.
    for (const Input& in : row.inputs) fresh.SendMessage(in.message, 0, MAKELPARAM(WORD(in.x), WORD(in.y)));
    EXPECT_EQ(log, row.expected);
  }
}

TEST_F(VirtualScreenInputTest, TheCursorComesFromThePressedWindowElseTheOneUnderThePointerAndItsAncestors) {
  auto parent = Add("P", {0, 0, 200, 200});
  auto child = Add("C", {50, 50, 100, 100}, parent.get());
  auto other = Add("O", {250, 0, 350, 100});
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW), hand = LoadCursor(nullptr, IDC_HAND);
  // Cursor requests are logged only for windows that ask for it, which keeps them out of the other
  // tests' sequences.
  for (auto* w : {parent.get(), child.get(), other.get()}) w->logCursor = true;
  log.clear();

  PointerAt(60, 70);
  parent->setsCursor = TRUE;
  Mouse(WM_MOUSEMOVE, 60, 70);
  // C starts at 50,50 inside P, so host 60,70 is 10,20 in C and 60,70 in P. C is asked first and
  // leaves the cursor alone, then P sets the hand.
  EXPECT_EQ(Of("C"), (CallLog{"Enter", "Move 10,20", "Cursor 10,20"}));
  EXPECT_EQ(Of("P"), (CallLog{"Cursor 60,70"}));
  EXPECT_EQ(GetCursor(), hand);

  log.clear();
  parent->setsCursor = FALSE;
  Mouse(WM_MOUSEMOVE, 60, 70);  // no move, but the cursor is asked again
  EXPECT_EQ(log, (CallLog{"C Cursor 10,20", "P Cursor 60,70"}));
  // Neither C nor its parent set a cursor this time, so the arrow takes the hand's place.
  EXPECT_EQ(GetCursor(), arrow);

  // While a button is pending the pressed window answers, wherever the pointer is.
  Mouse(WM_LBUTTONDOWN, 60, 70);
  log.clear();
  PointerAt(300, 50);
  Mouse(WM_MOUSEMOVE, 300, 50);
  // The pending press keeps C as the target: 300 - 50 = 250 and 50 - 50 = 0. C still gets Leave
  // because the pointer is outside it, while O gets Enter but neither the move nor the cursor
  // request.
  EXPECT_EQ(Of("C"), (CallLog{"Leave", "Move 250,0", "Cursor 250,0"}));
  EXPECT_EQ(Of("O"), (CallLog{"Enter"}));
}

TEST_F(VirtualScreenInputTest, WheelCharactersAndKeysGoToTheFocusWindow) {
  auto a = Add("A", {0, 0, 100, 100});
  auto b = Add("B", {100, 0, 200, 100});
  auto shy = Add("Shy", {200, 0, 300, 100});
  shy->wantsFocus = FALSE;
  log.clear();
  // The wheel delta sits in the high word. No window has the focus yet, so the message is dropped.
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
  EXPECT_TRUE(log.empty());

  screen.SetDefaultFocus(b.get());
  screen.SetDefaultFocus(a.get());  // there is one already
  // A default focus applies only while no window has the focus, so the second call does not
  // replace B. The press on A below does move it.
  EXPECT_EQ(screen.GetFocusChild(), b.get());
  Mouse(WM_MOUSEMOVE, 50, 50);
  Mouse(WM_LBUTTONDOWN, 50, 50);
  Mouse(WM_LBUTTONUP, 50, 50);
  Mouse(WM_LBUTTONDOWN, 250, 50);  // a window that does not want the focus leaves it where it is
  Mouse(WM_LBUTTONUP, 250, 50);
  log.clear();
  // The wheel position 350,150 lies outside the three windows, which shows that the focus and not
  // the position picks the receiver.
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(WORD(350), WORD(150)));
  Send(WM_CHAR, 'a', 0);
  Send(WM_KEYUP, VK_RETURN, 0);
  EXPECT_EQ(log, (CallLog{"A Wheel 120", "A Char 97", "A KeyUp 13"}));

  screen.ShowChild(a.get(), FALSE);
  // Hiding the focus window leaves the screen with no focus; it does not pass to B, though B is
  // visible and was focused earlier.
  EXPECT_EQ(screen.GetFocusChild(), nullptr);
  log.clear();
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_TRUE(log.empty());
}

// Unlike WM_CANCELMODE, which sends the pressed window a release at -1,-1, hiding a window drops
// its hover and press silently. The later release, leave and double click must then find no trace
// of A.
TEST_F(VirtualScreenInputTest, HidingTheHoverAndPressedWindowsForgetsThemWithoutCalls) {
  auto a = Add("A", {0, 0, 100, 100});
  Mouse(WM_MOUSEMOVE, 50, 50);
  Mouse(WM_LBUTTONDOWN, 50, 50);
  log.clear();
  screen.ShowChild(a.get(), FALSE);
  Mouse(WM_LBUTTONUP, 50, 50);
  Send(WM_MOUSELEAVE);
  Mouse(WM_LBUTTONDBLCLK, 50, 50);
  EXPECT_TRUE(Of("A").empty());
}

class VirtualScreenRealInputTest : public ScreenTest {
 protected:
  bool VisibleHost() const override { return true; }
};

// Qt tells the screen nothing when the pointer moves onto one of its real controls: the window
// under the mouse is left through the mouse leave the window layer makes for it.
TEST_F(VirtualScreenRealInputTest, MovingOntoARealControlLeavesTheWindowUnderTheMouse) {
  auto a = Add("A", {0, 0, 200, 200});
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &screen, 5001));
  // The edit is a real child of the screen, but its rectangle is given in A's coordinates. A sits
  // at 0,0, so the pointer at 160,160 is over the edit and still inside A's own rectangle.
  screen.AddChildControl(a.get(), &edit, 5001, TRUE, RECT{150, 150, 190, 170});
  log.clear();
  MovePointer(screen.m_hWnd, 20, 20);
  MovePointer(screen.m_hWnd, 30, 20);
  // The edit's own notifications and messages reach A too (it owns the control): look at the mouse only.
  auto mouse = [&] {
    CallLog out;
    // Of strips the window name from each entry, and rfind with position 0 tests for a prefix, so
    // moves match at any position.
    for (const std::string& s : Of("A"))
      if (s == "Enter" || s == "Leave" || s.rfind("Move ", 0) == 0) out.push_back(s);
    return out;
  };
  PumpMessages();
  EXPECT_EQ(mouse(), (CallLog{"Enter", "Move 20,20", "Move 30,20"}));
  MovePointer(screen.m_hWnd, 160, 160);
  PumpMessages();
  EXPECT_EQ(mouse().back(), "Leave");
  MovePointer(screen.m_hWnd, 40, 20);  // back over the screen: entered again
  PumpMessages();
  // The log is not cleared between the moves, so this checks the whole history: one Leave, then a
  // new Enter before the next Move.
  EXPECT_EQ(mouse(), (CallLog{"Enter", "Move 20,20", "Move 30,20", "Leave", "Enter", "Move 40,20"}));
}

}  // namespace
