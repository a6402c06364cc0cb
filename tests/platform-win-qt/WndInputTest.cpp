#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QInputMethodEvent>
#include <QWheelEvent>

#include "platform/win/qt/Edit.h"
#include "platform/win/qt/HeldKeys.h"
#include "platform/win/qt/WinApp.h"
#include "support/WaitBudget.h"
#include "support/WndTestKit.h"

namespace {

using Action = std::function<void(HWND)>;

struct Expect {
  UINT message;
  WPARAM wParam;
  int x, y;
};

std::vector<Expect> ClientMouse(const RecordingWnd& w) {
  std::vector<Expect> out;
  for (const LoggedMsg& m : w.log)
    if (m.message > WM_MOUSEFIRST && m.message <= WM_MBUTTONDBLCLK)
      out.push_back({m.message, m.wParam, GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)});
  return out;
}

bool operator==(const Expect& a, const Expect& b) {
  return a.message == b.message && a.wParam == b.wParam && a.x == b.x && a.y == b.y;
}

void PrintTo(const Expect& e, std::ostream* os) {
  *os << "{0x" << std::hex << e.message << ", 0x" << e.wParam << std::dec << ", " << e.x << ", " << e.y << "}";
}

class WndInputTest : public WndTest {};

TEST_F(WndInputTest, ButtonsGiveClientPointsAndKeyFlags) {
  struct Row {
    const char* name;
    Action act;
    std::vector<Expect> expected;
  };
  const std::vector<Row> rows = {
      {"left click", [](HWND h) { input::Click(h, 30, 40); },
       {{WM_LBUTTONDOWN, MK_LBUTTON, 30, 40}, {WM_LBUTTONUP, 0, 30, 40}}},
      {"right click with Ctrl", [](HWND h) { input::Click(h, 5, 6, Qt::RightButton, Qt::ControlModifier); },
       {{WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 5, 6}, {WM_RBUTTONUP, MK_CONTROL, 5, 6}}},
      {"double click", [](HWND h) { input::DoubleClick(h, 50, 60); },
       {{WM_LBUTTONDOWN, MK_LBUTTON, 50, 60}, {WM_LBUTTONUP, 0, 50, 60}, {WM_LBUTTONDBLCLK, MK_LBUTTON, 50, 60},
        {WM_LBUTTONUP, 0, 50, 60}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd w;
    ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
    row.act(w.m_hWnd);
    EXPECT_EQ(ClientMouse(w), row.expected);
  }
}

TEST_F(WndInputTest, WithoutDoubleClickStyleTheSecondPressIsAnotherDown) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}, AfxRegisterWndClass(0)));
  input::DoubleClick(w.m_hWnd, 50, 60);
  EXPECT_EQ(w.Numbers({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WndInputTest, MovesCarryClientPointsAndTheHeldButton) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  input::Move(w.m_hWnd, 10, 20);
  input::Press(w.m_hWnd, 10, 20);
  input::Move(w.m_hWnd, 12, 25);
  input::Release(w.m_hWnd, 12, 25);
  auto moves = w.Of(WM_MOUSEMOVE);
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(GET_X_LPARAM(moves.front().lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(moves.front().lParam), 20);
  EXPECT_EQ(moves.front().wParam, 0u);
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 12);
  EXPECT_EQ(moves.back().wParam, MK_LBUTTON);
}

TEST_F(WndInputTest, WheelNotchesAreMultiplesOf120WithScreenPoints) {
  struct Row {
    int angle;
    Qt::KeyboardModifiers mods;
    short delta;
    WPARAM keys;
  };
  const Row rows[] = {{120, {}, 120, 0}, {-240, {}, -240, 0}, {-120, Qt::ShiftModifier, -120, MK_SHIFT}};
  for (const Row& row : rows) {
    RecordingWnd w;
    ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
    QWidget* widget = input::Widget(w.m_hWnd);
    QPoint local(20, 30), global = widget->mapToGlobal(local);
    QWheelEvent e(local, global, QPoint(), QPoint(0, row.angle), Qt::NoButton, row.mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &e);
    auto wheels = w.Of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u) << row.angle;
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), row.delta);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(wheels[0].wParam), row.keys);
    EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), global.x());
    EXPECT_EQ(GET_Y_LPARAM(wheels[0].lParam), global.y());
  }
}

TEST_F(WndInputTest, SetCursorComesBeforeEachMoveAndAHandlerKeepsItsCursor) {
  RecordingWnd w;
  w.handler = [](UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_SETCURSOR) return false;
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    *r = TRUE;
    return true;
  };
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  input::Move(w.m_hWnd, 10, 10);
  input::Move(w.m_hWnd, 20, 10);
  EXPECT_EQ(w.Numbers({WM_SETCURSOR, WM_MOUSEMOVE}),
            (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_MOUSEMOVE}));
  auto set = w.Of(WM_SETCURSOR).front();
  EXPECT_EQ(HWND(set.wParam), w.m_hWnd);
  EXPECT_EQ(LOWORD(set.lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(set.lParam), WM_MOUSEMOVE);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
  EXPECT_EQ(input::Widget(w.m_hWnd)->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(WndInputTest, WithoutAHandlerTheClassCursorShows) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}, AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_CROSS))));
  input::Move(w.m_hWnd, 10, 10);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
  EXPECT_EQ(input::Widget(w.m_hWnd)->cursor().shape(), Qt::CrossCursor);
}

TEST_F(WndInputTest, OneMouseLeavePerArming) {
  struct Row {
    const char* name;
    POINT away;  // where the pointer goes after entering
  };
  const Row rows[] = {{"out of the window", {250, 20}}, {"onto a child control", {110, 60}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd w;
    bool arm = true;
    w.handler = [&](UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == WM_MOUSEMOVE && arm) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = w.m_hWnd;
        TrackMouseEvent(&tme);
        arm = false;
      }
      return false;
    };
    ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
    CEdit child;
    ASSERT_TRUE(child.Create(WS_CHILD | WS_VISIBLE, {100, 50, 180, 80}, &w, 7));
    input::Move(w.m_hWnd, 20, 20);
    input::Move(w.m_hWnd, row.away.x, row.away.y);
    PumpMessages();
    EXPECT_EQ(w.Of(WM_MOUSELEAVE).size(), 1u);
    // Back in and away again without arming: nothing more.
    input::Move(w.m_hWnd, 20, 20);
    input::Move(w.m_hWnd, row.away.x, row.away.y);
    PumpMessages();
    EXPECT_EQ(w.Of(WM_MOUSELEAVE).size(), 1u);
  }
}

// The client mouse messages of `w` from entry `from` on, moves included.
std::vector<Expect> MouseFrom(const RecordingWnd& w, size_t from) {
  std::vector<Expect> out;
  for (size_t i = from; i < w.log.size(); ++i)
    if (const LoggedMsg& m = w.log[i]; m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONDBLCLK)
      out.push_back({m.message, m.wParam, GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)});
  return out;
}

// A click at screen point `at` on the top-level window that holds `h`, the pointer not moved.
void ClickAtScreen(HWND h, QPoint at) {
  QWidget* top = input::Widget(h)->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at - top->geometry().topLeft());
}

// The pointer rests on a window; another window comes under it (shown, moved, shown again, or
// uncovered) and the user clicks where the hand already is. The window system reports no move
// (the pointer did not move), yet the window clicked gets one at the pointer's place before the
// press, as the desktop gives it: a button that acts only while hovered acts on that one click.
TEST_F(WndInputTest, AWindowThatCameUnderAStillPointerGetsAMoveThereBeforeThePress) {
  const QPoint pointer(110, 120);  // (10, 20) in `first`
  struct Row {
    const char* name;
    std::function<void(RecordingWnd& first, RecordingWnd& second)> comeUnder;
    bool onSecond;                 // the click lands on `second`
    std::vector<Expect> expected;  // what the clicked window gets from here on
  };
  const std::vector<Row> rows = {
      {"shown there", [](RecordingWnd&, RecordingWnd& second) { ASSERT_TRUE(second.CreatePopup({100, 100, 200, 200})); },
       true, {{WM_MOUSEMOVE, 0, 10, 20}, {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20}, {WM_LBUTTONUP, 0, 10, 20}}},
      {"moved there", [](RecordingWnd& first, RecordingWnd&) { first.MoveWindow(105, 105, 200, 150); },
       false, {{WM_MOUSEMOVE, 0, 5, 15}, {WM_LBUTTONDOWN, MK_LBUTTON, 5, 15}, {WM_LBUTTONUP, 0, 5, 15}}},
      {"hidden and shown again",
       [](RecordingWnd& first, RecordingWnd&) {
         first.ShowWindow(SW_HIDE);
         first.ShowWindow(SW_SHOW);
       },
       false, {{WM_MOUSEMOVE, 0, 10, 20}, {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20}, {WM_LBUTTONUP, 0, 10, 20}}},
      {"uncovered by the window clicked over it",
       [pointer](RecordingWnd&, RecordingWnd& second) {
         ASSERT_TRUE(second.CreatePopup({100, 100, 200, 200}));
         ClickAtScreen(second.m_hWnd, pointer);
         second.DestroyWindow();
       },
       false, {{WM_MOUSEMOVE, 0, 10, 20}, {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20}, {WM_LBUTTONUP, 0, 10, 20}}},
      // The move it had is where the pointer is: nothing is made up.
      {"nothing came under it", [](RecordingWnd&, RecordingWnd&) {},
       false, {{WM_LBUTTONDOWN, MK_LBUTTON, 10, 20}, {WM_LBUTTONUP, 0, 10, 20}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd first, second;
    ASSERT_TRUE(first.CreatePopup({100, 100, 300, 250}));
    input::Move(first.m_hWnd, 150, 100);
    input::Move(first.m_hWnd, 10, 20);
    ASSERT_EQ(MouseFrom(first, 0), (std::vector<Expect>{{WM_MOUSEMOVE, 0, 150, 100}, {WM_MOUSEMOVE, 0, 10, 20}}));
    ASSERT_NO_FATAL_FAILURE(row.comeUnder(first, second));
    RecordingWnd& clicked = row.onSecond ? second : first;
    const size_t from = clicked.log.size();
    ClickAtScreen(clicked.m_hWnd, pointer);
    EXPECT_EQ(MouseFrom(clicked, from), row.expected);
    // A second click in place: the move is had already.
    const size_t again = clicked.log.size();
    ClickAtScreen(clicked.m_hWnd, pointer);
    const int x = row.expected.back().x, y = row.expected.back().y;
    EXPECT_EQ(MouseFrom(clicked, again), (std::vector<Expect>{{WM_LBUTTONDOWN, MK_LBUTTON, x, y}, {WM_LBUTTONUP, 0, x, y}}));
  }
}

// The window system says the pointer entered a window (it was mapped, moved or raised under the
// pointer): the window under the pointer gets a move there, unless the pointer moved meanwhile
// (its own move tells) or the window had that move already.
TEST_F(WndInputTest, AWindowThePointerEnteredWithoutMovingGetsAMoveThere) {
  struct Row {
    const char* name;
    std::function<void(RecordingWnd& w)> after;  // between the enter and the next turn of the loop
    bool child;                                   // the pointer is over a child window of `w`
    std::vector<Expect> expected;                 // what the window under the pointer gets
    POINT lastSeen{110, 120};                     // where the program last saw the pointer
  };
  const std::vector<Row> rows = {
      {"the pointer rests", [](RecordingWnd&) {}, false, {{WM_MOUSEMOVE, 0, 10, 20}}},
      {"the pointer moves on", [](RecordingWnd& w) { input::Move(w.m_hWnd, 30, 40); }, false, {{WM_MOUSEMOVE, 0, 30, 40}}},
      {"over a child window", [](RecordingWnd&) {}, true, {{WM_MOUSEMOVE, 0, 5, 15}}},
      // The pointer went where the program could not follow it (or the window system names a
      // place nobody pointed at): nothing is made up, the next real move tells.
      {"entered away from where the pointer was seen", [](RecordingWnd&) {}, false, {}, {400, 300}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd w, child;
    ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
    if (row.child) { ASSERT_TRUE(child.Create(nullptr, u"child", WS_CHILD | WS_VISIBLE, CRect(5, 5, 60, 60), &w, 7)); }
    CCursorService::Instance().SetPosition(row.lastSeen);
    const QPoint global(110, 120);
    QWidget* widget = input::Widget(w.m_hWnd);
    QEnterEvent enter(widget->mapFromGlobal(global), widget->mapFromGlobal(global), global);
    QApplication::sendEvent(widget, &enter);
    row.after(w);
    PumpMessages();
    EXPECT_EQ(MouseFrom(row.child ? child : w, 0), row.expected);
    if (row.child) { EXPECT_TRUE(MouseFrom(w, 0).empty()); }
    // The same enter again: the window has had its move there.
    const size_t from = (row.child ? child : w).log.size();
    QApplication::sendEvent(widget, &enter);
    PumpMessages();
    EXPECT_TRUE(MouseFrom(row.child ? child : w, from).empty());
  }
}

TEST_F(WndInputTest, CaptureKeepsTheReleaseOutsideTheWindow) {
  RecordingWnd w;
  w.handler = [&](UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m == WM_LBUTTONDOWN) SetCapture(w.m_hWnd);
    return false;
  };
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  input::Press(w.m_hWnd, 10, 10);
  EXPECT_EQ(GetCapture(), w.m_hWnd);
  input::Move(w.m_hWnd, -30, -20);
  input::Release(w.m_hWnd, -30, -20);
  auto ups = w.Of(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(ups[0].lParam), -30);
  EXPECT_EQ(GET_Y_LPARAM(ups[0].lParam), -20);
  EXPECT_TRUE(w.Of(WM_CAPTURECHANGED).empty());
  ReleaseCapture();
  EXPECT_EQ(w.Of(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WndInputTest, ClipCursorClampsDeliveredPointsUntilItEnds) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  RECT screen{0, 0, 50, 50};
  MapWindowPoints(w.m_hWnd, nullptr, reinterpret_cast<POINT*>(&screen), 2);
  ClipCursor(&screen);
  RECT read{};
  GetClipCursor(&read);
  EXPECT_TRUE(EqualRect(&read, &screen));
  input::Move(w.m_hWnd, 120, 130);
  EXPECT_EQ(GET_X_LPARAM(w.Of(WM_MOUSEMOVE).back().lParam), 49);
  EXPECT_EQ(GET_Y_LPARAM(w.Of(WM_MOUSEMOVE).back().lParam), 49);
  ClipCursor(nullptr);
  input::Move(w.m_hWnd, 121, 130);
  EXPECT_EQ(GET_X_LPARAM(w.Of(WM_MOUSEMOVE).back().lParam), 121);
}

TEST_F(WndInputTest, TheCursorServiceAnswersAndRecordsPositions) {
  CCursorService& cursor = CCursorService::Instance();
  cursor.SetPosition(POINT{300, 400});
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 400);
  SetCursorPos(10, 20);
  SetCursorPos(30, 40);
  ASSERT_EQ(cursor.Moves().size(), 2u);
  EXPECT_EQ(cursor.Moves()[0].x, 10);
  EXPECT_EQ(cursor.Moves()[1].y, 40);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 30);
}

TEST_F(WndInputTest, KeysBecomeVirtualKeys) {
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int vk;
  };
  const Row rows[] = {
      {Qt::Key_Return, {}, 13},  {Qt::Key_Escape, {}, 27}, {Qt::Key_Tab, {}, 9},    {Qt::Key_Left, {}, 37},
      {Qt::Key_Up, {}, 38},      {Qt::Key_Right, {}, 39},  {Qt::Key_Down, {}, 40},  {Qt::Key_PageUp, {}, 33},
      {Qt::Key_Delete, {}, 46},  {Qt::Key_F1, {}, 112},    {Qt::Key_F12, {}, 123},  {Qt::Key_0, Qt::KeypadModifier, 96},
      {Qt::Key_A, {}, 'A'},      {Qt::Key_Z, {}, 'Z'},
  };
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  for (const Row& row : rows) {
    w.log.clear();
    input::Key(w.m_hWnd, row.key, row.mods);
    auto downs = w.Of(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 1u) << row.vk;
    EXPECT_EQ(int(downs[0].wParam), row.vk);
    EXPECT_EQ(w.Of(WM_KEYUP).size(), 1u) << row.vk;
  }
}

// A held key as the window system reports it: the toolkit's marked repeats, or (an X server's way)
// a release and a press stamped with one time for each repeat, which the toolkit may leave unmarked.
// Every repeat is a WM_KEYDOWN with the previous-state bit set, and only the key's last release is a
// WM_KEYUP; a key released and pressed again at another time is two presses; a release held back
// while the next event is awaited comes before that event.
TEST_F(WndInputTest, AHeldKeysRepeatsCarryThePreviousStateBitAndOneRelease) {
  struct Event {
    Qt::Key key;
    bool press;
    quint64 time;
    bool marked;        // the toolkit marked it as a repeat
    bool late = false;  // it comes after the wait for a release's pair has run out (a loaded machine)
  };
  using K = Qt::Key;
  const struct Row {
    const char* name;
    bool pairs;  // the window system reports repeats as stamped pairs
    std::vector<Event> events;
    std::vector<std::pair<UINT, WPARAM>> messages;  // WM_KEYDOWN / WM_KEYUP and the key
    std::vector<bool> repeatBits;                    // of the WM_KEYDOWNs
  } rows[] = {
      {"repeats the toolkit marks", false,
       {{K::Key_Down, true, 100, false}, {K::Key_Down, true, 140, true}, {K::Key_Down, true, 180, true},
        {K::Key_Down, false, 200, false}},
       {{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYUP, VK_DOWN}},
       {false, true, true}},
      {"stamped pairs the toolkit left unmarked", true,
       {{K::Key_Left, true, 100, false}, {K::Key_Left, false, 760, false}, {K::Key_Left, true, 760, false},
        {K::Key_Left, false, 800, false}, {K::Key_Left, true, 800, false}, {K::Key_Left, false, 900, false}},
       {{WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_LEFT}},
       {false, true, true}},
      {"released and pressed again: two presses", true,
       {{K::Key_Return, true, 100, false}, {K::Key_Return, false, 180, false}, {K::Key_Return, true, 400, false},
        {K::Key_Return, false, 480, false}},
       {{WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_RETURN}, {WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_RETURN}},
       {false, false}},
      {"a pair's press that comes after the wait is a repeat all the same", true,
       {{K::Key_Down, true, 100, false}, {K::Key_Down, false, 760, false}, {K::Key_Down, true, 760, false, true},
        {K::Key_Down, false, 900, false}},
       {{WM_KEYDOWN, VK_DOWN}, {WM_KEYUP, VK_DOWN}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYUP, VK_DOWN}},
       {false, true}},
      {"a release held back comes before the next key", true,
       {{K::Key_A, true, 100, false}, {K::Key_A, false, 150, false}, {K::Key_B, true, 160, false},
        {K::Key_B, false, 220, false}},
       {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, 'B'}, {WM_KEYUP, 'B'}},
       {false, false}},
  };
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CHeldKeys::SetPairsReported(row.pairs);
    w.log.clear();
    for (const Event& ev : row.events) {
      // The release waited for its pair in vain and went on as the key's release.
      if (ev.late) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Of(WM_KEYUP).empty(); }, testwait::BudgetMs(5000)));
      }
      QKeyEvent e(ev.press ? QEvent::KeyPress : QEvent::KeyRelease, ev.key, Qt::NoModifier, QString(), ev.marked);
      e.setTimestamp(ev.time);
      QApplication::sendEvent(input::Widget(w.m_hWnd), &e);
    }
    QTest::qWait(200);  // a release held back waits for a press of its pair
    std::vector<std::pair<UINT, WPARAM>> messages;
    std::vector<bool> bits;
    for (const LoggedMsg& m : w.log) {
      if (m.message != WM_KEYDOWN && m.message != WM_KEYUP) continue;
      messages.emplace_back(m.message, m.wParam);
      if (m.message == WM_KEYDOWN) bits.push_back((m.lParam & kKeyPreviousState) != 0);
    }
    EXPECT_EQ(messages, row.messages);
    EXPECT_EQ(bits, row.repeatBits);
    EXPECT_GE(GetKeyState(int(row.messages.back().second)), 0) << "the key is still down";
  }
  CHeldKeys::SetPairsReported(false);
}

// A key held down gives the window one press and a repeat only where repeating is the key's use:
// the arrows, PageUp and PageDown, BackSpace, Delete and Tab go on with every repeat, and a box
// types the held character again; every other key (Escape, Return, Space, a hot key with Ctrl, a
// function key) acts once, so a resting finger closes, opens, starts or confirms nothing more.
TEST_F(WndInputTest, AHeldKeyActsOnceSaveWhereRepeatingIsItsUse) {
  enum class On { kWindow, kBox, kLinesBox };
  const struct Row {
    const char* name;
    On on;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    int downs;          // WM_KEYDOWNs of the key the window got (a window's rows)
    QString typed;      // what the box reads after (a box's rows)
  } rows[] = {
      {"Escape", On::kWindow, Qt::Key_Escape, {}, QString(QChar(27)), 1, {}},
      {"Return", On::kWindow, Qt::Key_Return, {}, QStringLiteral("\r"), 1, {}},
      {"Space", On::kWindow, Qt::Key_Space, {}, QStringLiteral(" "), 1, {}},
      {"Ctrl+J", On::kWindow, Qt::Key_J, Qt::ControlModifier, QString(QChar(10)), 1, {}},
      {"F5", On::kWindow, Qt::Key_F5, {}, {}, 1, {}},
      {"a letter on a window", On::kWindow, Qt::Key_A, {}, QStringLiteral("a"), 1, {}},
      {"Down", On::kWindow, Qt::Key_Down, {}, {}, 4, {}},
      {"Ctrl+Left", On::kWindow, Qt::Key_Left, Qt::ControlModifier, {}, 4, {}},
      {"PageDown", On::kWindow, Qt::Key_PageDown, {}, {}, 4, {}},
      {"Tab", On::kWindow, Qt::Key_Tab, {}, QStringLiteral("\t"), 4, {}},
      {"BackSpace", On::kWindow, Qt::Key_Backspace, {}, QString(QChar(8)), 4, {}},
      {"Delete", On::kWindow, Qt::Key_Delete, {}, {}, 4, {}},
      {"a letter in a box", On::kBox, Qt::Key_A, {}, QStringLiteral("a"), 0, QStringLiteral("aaaa")},
      {"Return in a box", On::kBox, Qt::Key_Return, {}, QStringLiteral("\r"), 0, QString()},
      {"Return in a multi-line box", On::kLinesBox, Qt::Key_Return, {}, QStringLiteral("\r"), 0,
       QStringLiteral("\n\n\n\n")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd w;
    ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
    CEdit box;
    if (row.on != On::kWindow) {
      const DWORD lines = row.on == On::kLinesBox ? DWORD(ES_MULTILINE | ES_WANTRETURN) : 0;
      ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | lines, CRect(5, 5, 150, 80), &w, 10));
      box.SetFocus();
    } else {
      w.SetFocus();
    }
    const HWND target = row.on == On::kWindow ? w.m_hWnd : box.m_hWnd;
    w.log.clear();
    // A press and three repeats the toolkit marks, then the release.
    for (int i = 0; i < 4; ++i) {
      QKeyEvent e(QEvent::KeyPress, row.key, row.mods, row.text, i > 0);
      QApplication::sendEvent(input::Widget(target), &e);
    }
    QKeyEvent up(QEvent::KeyRelease, row.key, row.mods, row.text);
    QApplication::sendEvent(input::Widget(target), &up);
    QCoreApplication::processEvents();
    if (row.on == On::kWindow) {
      int downs = 0;
      for (const LoggedMsg& m : w.log) downs += m.message == WM_KEYDOWN && int(m.wParam) == VirtualKeyOfQtKey(row.key, 0);
      EXPECT_EQ(downs, row.downs);
    } else {
      CString text;
      box.GetWindowText(text);
      EXPECT_EQ(QString::fromStdU16String(std::u16string(text.GetString())), row.typed);
    }
  }
}

// A held key the window system hands to another of the program's windows than the one with the
// program's keyboard (its activation not yet through) goes where the keyboard is, and is judged
// there as every held key is: Return acts once, Down repeats; the window it arrived in gets none.
TEST_F(WndInputTest, AHeldKeyArrivingInAnotherWindowIsJudgedWhereTheKeyboardIs) {
  const struct {
    Qt::Key key;
    QString text;
    int downs;
  } rows[] = {{Qt::Key_Return, QStringLiteral("\r"), 1}, {Qt::Key_Down, QString(), 4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.key));
    RecordingWnd arrived, focused;
    ASSERT_TRUE(arrived.CreatePopup({100, 100, 300, 250}));
    ASSERT_TRUE(focused.CreatePopup({420, 100, 620, 250}));
    focused.SetFocus();
    arrived.log.clear();
    focused.log.clear();
    for (int i = 0; i < 4; ++i) {
      QKeyEvent e(QEvent::KeyPress, row.key, Qt::NoModifier, row.text, i > 0);
      QApplication::sendEvent(input::Widget(arrived.m_hWnd), &e);
    }
    QKeyEvent up(QEvent::KeyRelease, row.key, Qt::NoModifier, row.text);
    QApplication::sendEvent(input::Widget(arrived.m_hWnd), &up);
    QCoreApplication::processEvents();
    const int vk = VirtualKeyOfQtKey(row.key, 0);
    const auto downs = [vk](const RecordingWnd& w) {
      int n = 0;
      for (const LoggedMsg& m : w.log) n += m.message == WM_KEYDOWN && int(m.wParam) == vk;
      return n;
    };
    EXPECT_EQ(downs(focused), row.downs);
    EXPECT_EQ(downs(arrived), 0);
  }
}

// Alt with a letter is a system key: a box types nothing of it (it is the menu's or a hot key's),
// and the letter alone still types.
TEST_F(WndInputTest, AltWithALetterTypesNothingIntoABox) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  CEdit box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 5, 150, 30), &w, 10));
  box.SetFocus();
  for (const auto& [key, text] : {std::pair{Qt::Key_L, "l"}, std::pair{Qt::Key_Q, "q"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::AltModifier, QString::fromLatin1(text));
    QApplication::sendEvent(input::Widget(box.m_hWnd), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::AltModifier, QString::fromLatin1(text));
    QApplication::sendEvent(input::Widget(box.m_hWnd), &release);
  }
  QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QApplication::sendEvent(input::Widget(box.m_hWnd), &altUp);
  CString text;
  box.GetWindowText(text);
  EXPECT_EQ(text, CString(u"")) << "Alt and a letter typed into the box";
  input::Key(box.m_hWnd, Qt::Key_L);
  box.GetWindowText(text);
  EXPECT_EQ(text, CString(u"l"));
}

// Escape or Return held in one of the toolkit's own dialogs over another (a file dialog's question
// over the file dialog) closes or answers the one it was pressed in: its repeats, which come to the
// dialog below once the first has gone, close or answer nothing more.
TEST_F(WndInputTest, AHeldKeyClosesOrAnswersOneOfTheToolkitsDialogs) {
  const struct {
    const char* name;
    Qt::Key key;
    QString text;
  } rows[] = {{"Escape", Qt::Key_Escape, QString(QChar(27))}, {"Return", Qt::Key_Return, QStringLiteral("\r")}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QDialog below;
    auto* belowButton = new QPushButton(QStringLiteral("OK"), &below);
    belowButton->setDefault(true);
    QObject::connect(belowButton, &QPushButton::clicked, &below, &QDialog::accept);
    below.show();
    QDialog above(&below);
    auto* aboveButton = new QPushButton(QStringLiteral("OK"), &above);
    aboveButton->setDefault(true);
    QObject::connect(aboveButton, &QPushButton::clicked, &above, &QDialog::accept);
    auto* box = new QLineEdit(&above);
    above.show();
    box->setFocus();
    QCoreApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, row.key, Qt::NoModifier, row.text);
    QApplication::sendEvent(box, &press);
    for (int i = 0; i < 3; ++i) {
      QKeyEvent repeat(QEvent::KeyPress, row.key, Qt::NoModifier, row.text, true);
      QApplication::sendEvent(&below, &repeat);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(above.isVisible()) << "the first press left the top dialog open";
    EXPECT_TRUE(below.isVisible()) << "a repeat closed or answered the dialog below";
    EXPECT_EQ(below.result(), 0);
  }
}

// A window of the toolkit's own (a file dialog) takes its keys as the toolkit hands them on: the
// Escape its text box leaves goes on to the dialog, which closes (the program's own windows keep
// the rule that a key is no parent's).
TEST_F(WndInputTest, TheToolkitsOwnDialogsTakeTheKeysTheirBoxesLeave) {
  RecordingWnd program;  // a window of the program's: its keys are routed
  ASSERT_TRUE(program.CreatePopup({100, 100, 300, 250}));
  QDialog dialog;
  auto* box = new QLineEdit(&dialog);
  dialog.show();
  box->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(dialog.isVisible());
  QTest::keyClick(box, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog.isVisible()) << "Escape in the dialog's text box left the dialog open";
  EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST_F(WndInputTest, TextArrivesAsCharactersAndAltKeysAsSystemKeys) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  input::Key(w.m_hWnd, Qt::Key_A);
  EXPECT_EQ(w.Numbers({WM_KEYDOWN, WM_CHAR, WM_KEYUP}), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  EXPECT_EQ(w.Of(WM_CHAR)[0].wParam, WPARAM(u'a'));

  w.log.clear();
  QInputMethodEvent ime;
  ime.setCommitString(QString::fromUtf8("买入"));
  QApplication::sendEvent(input::Widget(w.m_hWnd), &ime);
  auto chars = w.Of(WM_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wParam, WPARAM(u'买'));
  EXPECT_EQ(chars[1].wParam, WPARAM(u'入'));

  w.log.clear();
  input::Key(w.m_hWnd, Qt::Key_F, Qt::AltModifier);
  auto sys = w.Of(WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 2u);  // Alt itself, then F
  EXPECT_EQ(sys[0].wParam, WPARAM(VK_MENU));
  EXPECT_EQ(sys[1].wParam, WPARAM('F'));
  EXPECT_TRUE(sys[1].lParam & (1 << 29));  // Alt is down
  EXPECT_TRUE(w.Of(WM_KEYDOWN).empty());
}

TEST_F(WndInputTest, KeyStateFollowsHeldKeysAndToggles) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  QWidget* widget = input::Widget(w.m_hWnd);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  QTest::keyPress(widget, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  QTest::keyRelease(widget, Qt::Key_Control);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);

  CKeyboardState::Instance().SetToggled(VK_NUMLOCK, true);
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1);
  input::Key(w.m_hWnd, Qt::Key_NumLock);
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
}

TEST_F(WndInputTest, KeyNamesFromKeyMessages) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  struct Row {
    Qt::Key key;
    const char16_t* name;
  };
  const Row rows[] = {{Qt::Key_PageUp, u"PAGE UP"}, {Qt::Key_PageDown, u"PAGE DOWN"}, {Qt::Key_Return, u"ENTER"},
                      {Qt::Key_F5, u"F5"},          {Qt::Key_B, u"B"}};
  for (const Row& row : rows) {
    w.log.clear();
    input::Key(w.m_hWnd, row.key);
    ASSERT_EQ(w.Of(WM_KEYDOWN).size(), 1u);
    WCHAR name[32];
    GetKeyNameTextW(LONG(w.Of(WM_KEYDOWN)[0].lParam), name, 32);
    EXPECT_EQ(CString(name), CString(row.name));
  }
}

// ------------------------------------------------------------------ pre-translation

struct SwallowingApp : CWinApp {
  std::vector<std::pair<HWND, UINT>> seen;
  WPARAM swallowKey = 0;
  BOOL PreTranslateMessage(MSG* msg) override {
    seen.push_back({msg->hwnd, msg->message});
    if (msg->message == WM_KEYDOWN && msg->wParam == swallowKey) return TRUE;
    return CWinApp::PreTranslateMessage(msg);
  }
};

struct ParentWatching : RecordingWnd {
  std::vector<HWND> preTranslated;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN) preTranslated.push_back(msg->hwnd);
    return FALSE;
  }
};

class PreTranslateTest : public WndTest {};

TEST_F(PreTranslateTest, TheApplicationSeesKeysFirstAndMaySwallowThem) {
  SwallowingApp app;
  app.swallowKey = VK_F5;
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  input::Key(w.m_hWnd, Qt::Key_F5);
  EXPECT_TRUE(w.Of(WM_KEYDOWN).empty());
  input::Key(w.m_hWnd, Qt::Key_F6);
  ASSERT_EQ(w.Of(WM_KEYDOWN).size(), 1u);
  EXPECT_EQ(w.Of(WM_KEYDOWN)[0].wParam, WPARAM(VK_F6));
  auto firstF6 = std::find(app.seen.begin(), app.seen.end(), std::make_pair(w.m_hWnd, WM_KEYDOWN));
  EXPECT_NE(firstF6, app.seen.end());
}

TEST_F(PreTranslateTest, TheWindowChainRunsFromTheTargetUpThroughItsParents) {
  ParentWatching parent;
  ASSERT_TRUE(parent.CreatePopup({100, 100, 300, 250}));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, {10, 10, 100, 30}, &parent, 5));
  input::Key(edit.m_hWnd, Qt::Key_X);
  ASSERT_EQ(parent.preTranslated.size(), 1u);
  EXPECT_EQ(parent.preTranslated[0], edit.m_hWnd);
  EXPECT_EQ(GetWindowCString(edit.m_hWnd), CString(u"x"));
}

TEST_F(PreTranslateTest, ASwallowedKeyNeverReachesTheControl) {
  SwallowingApp app;
  app.swallowKey = 'X';
  RecordingWnd parent;
  ASSERT_TRUE(parent.CreatePopup({100, 100, 300, 250}));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, {10, 10, 100, 30}, &parent, 5));
  input::Key(edit.m_hWnd, Qt::Key_X);
  input::Key(edit.m_hWnd, Qt::Key_Y);
  EXPECT_EQ(GetWindowCString(edit.m_hWnd), CString(u"y"));
}

TEST_F(PreTranslateTest, PostedMessagesPassTheSameChain) {
  SwallowingApp app;
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  PostMessage(w.m_hWnd, WM_USER + 5, 0, 0);
  PumpMessages();
  EXPECT_NE(std::find(app.seen.begin(), app.seen.end(), std::make_pair(w.m_hWnd, WM_USER + 5)), app.seen.end());
  EXPECT_EQ(w.Of(WM_USER + 5).size(), 1u);
}

// ------------------------------------------------------------------ caption areas

class CaptionTest : public WndTest {
 protected:
  // A frameless window whose top 19 rows are its caption and whose right 4 columns resize it.
  void Make(RecordingWnd& w) {
    w.handler = [&w, this](UINT m, WPARAM, LPARAM l, LRESULT* r) {
      if (m == WM_NCHITTEST) {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ScreenToClient(w.m_hWnd, &p);
        RECT rc;
        GetClientRect(w.m_hWnd, &rc);
        *r = p.x >= rc.right - 4 ? HTRIGHT : p.y < 19 ? HTCAPTION : HTCLIENT;
        return true;
      }
      if (m == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize.x = minWidth;
        return true;
      }
      if (m == WM_LBUTTONDOWN && dragByBackground) {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ClientToScreen(w.m_hWnd, &p);
        w.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(WORD(p.x), WORD(p.y)));
        return true;
      }
      return false;
    };
    ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  }
  // Drags from a client point by (dx, dy) in screen terms.
  static void Drag(HWND h, int x, int y, int dx, int dy) {
    QWindow* win = input::TopWindow(h);
    QPoint start = input::InWindow(h, x, y);
    QPoint startGlobal = win->mapToGlobal(start);
    QTest::mousePress(win, Qt::LeftButton, {}, start);
    QTest::mouseMove(win, win->mapFromGlobal(startGlobal + QPoint(dx, dy)));
    QTest::mouseRelease(win, Qt::LeftButton, {}, win->mapFromGlobal(startGlobal + QPoint(dx, dy)));
  }
  int minWidth = 150;
  bool dragByBackground = false;
};

TEST_F(CaptionTest, ADragOnTheCaptionMovesTheWindowWithoutAButtonDown) {
  RecordingWnd w;
  Make(w);
  Drag(w.m_hWnd, 50, 5, 30, 20);
  RECT rc;
  GetWindowRect(w.m_hWnd, &rc);
  EXPECT_EQ(rc.left, 130);
  EXPECT_EQ(rc.top, 120);
  EXPECT_EQ(rc.right - rc.left, 200);
  EXPECT_TRUE(w.Of(WM_LBUTTONDOWN).empty());
  EXPECT_EQ(w.Of(WM_NCLBUTTONDOWN).size(), 1u);
}

TEST_F(CaptionTest, APressBelowTheCaptionIsAClientPress) {
  RecordingWnd w;
  Make(w);
  Drag(w.m_hWnd, 50, 40, 30, 20);
  RECT rc;
  GetWindowRect(w.m_hWnd, &rc);
  EXPECT_EQ(rc.left, 100);
  EXPECT_EQ(w.Of(WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(CaptionTest, ASentCaptionPressStartsTheMove) {
  RecordingWnd w;
  dragByBackground = true;
  Make(w);
  Drag(w.m_hWnd, 50, 40, -10, 15);
  RECT rc;
  GetWindowRect(w.m_hWnd, &rc);
  EXPECT_EQ(rc.left, 90);
  EXPECT_EQ(rc.top, 115);
}

TEST_F(CaptionTest, TheRightEdgeResizesWithinTheMinimumTrackSize) {
  struct Row {
    int dx;
    int width;
  };
  const Row rows[] = {{50, 250}, {-30, 170}, {-100, 150}};
  for (const Row& row : rows) {
    RecordingWnd w;
    Make(w);
    Drag(w.m_hWnd, 198, 60, row.dx, 0);
    RECT rc;
    GetWindowRect(w.m_hWnd, &rc);
    EXPECT_EQ(rc.right - rc.left, row.width) << row.dx;
    EXPECT_EQ(rc.left, 100);
    EXPECT_FALSE(w.Of(WM_SIZE).empty());
  }
}

// ------------------------------------------------------------------ shape and alpha

class ShapeTest : public WndTest {};

TEST_F(ShapeTest, LayeredAlphaSetsTheOpacity) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}, nullptr, WS_EX_LAYERED));
  EXPECT_TRUE(SetLayeredWindowAttributes(w.m_hWnd, 0, 178, LWA_ALPHA));
  EXPECT_NEAR(input::Widget(w.m_hWnd)->windowOpacity(), 178 / 255.0, 0.01);
  BYTE alpha = 0;
  DWORD flags = 0;
  GetLayeredWindowAttributes(w.m_hWnd, nullptr, &alpha, &flags);
  EXPECT_EQ(alpha, 178);
  EXPECT_EQ(flags, LWA_ALPHA);
}

TEST_F(ShapeTest, AColourKeyMasksOutTheKeyColouredPixels) {
  RecordingWnd w;
  w.handler = [&w](UINT m, WPARAM, LPARAM, LRESULT*) {
    if (m != WM_PAINT) return false;
    CPaintDC dc(&w);
    dc.FillSolidRect(0, 0, 100, 150, RGB(255, 0, 255));
    dc.FillSolidRect(100, 0, 100, 150, RGB(0, 128, 0));
    return true;
  };
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}, nullptr, WS_EX_LAYERED));
  SetLayeredWindowAttributes(w.m_hWnd, RGB(255, 0, 255), 0, LWA_COLORKEY);
  QRegion mask = input::Widget(w.m_hWnd)->mask();
  EXPECT_FALSE(mask.contains(QPoint(10, 10)));
  EXPECT_FALSE(mask.contains(QPoint(99, 149)));
  EXPECT_TRUE(mask.contains(QPoint(100, 0)));
  EXPECT_TRUE(mask.contains(QPoint(199, 149)));
}

TEST_F(ShapeTest, AWindowRegionBecomesTheMask) {
  RecordingWnd w;
  ASSERT_TRUE(w.CreatePopup({100, 100, 300, 250}));
  SetWindowRgn(w.m_hWnd, CreateRoundRectRgn(0, 0, 200, 150, 40, 40), TRUE);
  QRegion mask = input::Widget(w.m_hWnd)->mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_FALSE(mask.contains(QPoint(199, 149)));
  EXPECT_TRUE(mask.contains(QPoint(100, 75)));
  EXPECT_TRUE(mask.contains(QPoint(100, 0)));
  SetWindowRgn(w.m_hWnd, nullptr, TRUE);
  EXPECT_TRUE(input::Widget(w.m_hWnd)->mask().isEmpty());
}

}  // namespace
