// What the desktop does with the pointer on its own, which windows written for it rely on: the
// sizing border of a window with a sizing frame, a double click only where both presses went, and a
// tip that goes when the pointer leaves its tool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimer>

#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "support/WndTestKit.h"

namespace {

// A press at screen point `at` on the top-level window that holds `h`.
void PressAtScreen(HWND h, QPoint at) {
  QWidget* top = input::Widget(h)->window();
  QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, at - top->geometry().topLeft());
}
void ReleaseAtScreen(HWND h, QPoint at) {
  QWidget* top = input::Widget(h)->window();
  QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, at - top->geometry().topLeft());
}
// A pointer move to screen point `at`, as the window system reports it to the window that holds `h`.
void MoveAtScreen(HWND h, QPoint at) {
  QWidget* top = input::Widget(h)->window();
  QTest::mouseMove(top->windowHandle(), at - top->geometry().topLeft());
}

class DesktopMouseWaysTest : public WndTest {};

// A box with a text box and its cancel button, as a settings box a press opens.
constexpr UINT kMouseWaysBoxId = 9031;
DialogTemplate MouseWaysBoxTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 200, 100};
  t.caption = u"box";
  t.Add(u"Edit", u"", 1000, 10, 10, 100, 14, WS_TABSTOP | WS_BORDER)
      .Add(u"Button", u"取消", IDCANCEL, 160, 70, 35, 14, WS_TABSTOP);
  return t;
}
const bool mouseWaysBoxRegistered = (RegisterDialogTemplate(kMouseWaysBoxId, &MouseWaysBoxTemplate), true);

// A frame of 300 x 200 at (100, 100) whose child covers everything below its 30-pixel title strip,
// as a floating panel's window carries the panel, with a 29 x 25 child at the top right that stops a
// pixel short of the right edge, as the main frame's close button does. The frame answers HTCAPTION
// in its strip where the default answers the client area. A press at each point: which code the
// frame's non-client press carries, or the child that gets a client press.
TEST_F(DesktopMouseWaysTest, TheSizingBorderOfAWindowWithASizingFrameIsTheFramesButNeverOverAButton) {
  constexpr int kPanel = 0;   // the press is the panel's, in its client area
  constexpr int kCorner = 1;  // the press is the top-right child's
  constexpr DWORD kSizing = WS_POPUP | WS_VISIBLE | WS_THICKFRAME;
  const QPoint cornerAt(270, 0);
  struct Row {
    const char* name;
    DWORD style;
    QPoint at;     // in the frame
    int expected;  // the frame's non-client code, or kPanel / kCorner
    bool cornerIsButton = true;  // the top-right child says it is a button (its dialog code)
  };
  const Row rows[] = {
      {"bottom edge", kSizing, {150, 199}, HTBOTTOM},
      {"three pixels inside the bottom edge", kSizing, {150, 196}, HTBOTTOM},
      {"four pixels inside the bottom edge", kSizing, {150, 195}, kPanel},
      {"left edge", kSizing, {0, 100}, HTLEFT},
      {"right edge", kSizing, {299, 100}, HTRIGHT},
      {"two pixels inside the right edge, over the panel", kSizing, {297, 100}, HTRIGHT},
      {"top edge, above the title strip", kSizing, {150, 0}, HTTOP},
      {"top left corner", kSizing, {1, 1}, HTTOPLEFT},
      {"top right corner, beside the button", kSizing, {299, 1}, HTTOPRIGHT},
      {"bottom left corner", kSizing, {2, 198}, HTBOTTOMLEFT},
      {"bottom right corner", kSizing, {299, 199}, HTBOTTOMRIGHT},
      {"bottom edge near its left end", kSizing, {10, 199}, HTBOTTOMLEFT},
      {"inside", kSizing, {150, 100}, kPanel},
      {"title strip, below the top edge", kSizing, {150, 10}, HTCAPTION},
      {"a frameless window without a sizing frame", WS_POPUP | WS_VISIBLE, {150, 199}, kPanel},
      {"a button, a pixel inside the right edge", kSizing, {298, 12}, kCorner},
      {"a button's top, on the top edge", kSizing, {285, 0}, kCorner},
      {"a button's top right pixel, in the corner", kSizing, {297, 0}, kCorner},
      {"a child that is no button, a pixel inside the right edge", kSizing, {298, 12}, HTTOPRIGHT, false},
      {"a child that is no button, on the top edge", kSizing, {285, 0}, HTTOPRIGHT, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd frame, child, corner;
    frame.handler = [&frame](UINT m, WPARAM w, LPARAM l, LRESULT* r) {
      if (m != WM_NCHITTEST) return false;
      *r = frame.DefWindowProc(m, w, l);
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      frame.ScreenToClient(&p);
      if (*r == HTCLIENT && p.y < 30) *r = HTCAPTION;
      return true;
    };
    corner.handler = [&row](UINT m, WPARAM, LPARAM, LRESULT* r) {
      if (m != WM_GETDLGCODE || !row.cornerIsButton) return false;
      *r = DLGC_BUTTON;
      return true;
    };
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", row.style, 100, 100, 300, 200, nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, u"panel", WS_CHILD | WS_VISIBLE, CRect(0, 30, 300, 200), &frame, 1));
    const CRect cornerRect(cornerAt.x(), cornerAt.y(), cornerAt.x() + 29, cornerAt.y() + 25);
    ASSERT_TRUE(corner.Create(nullptr, u"x", WS_CHILD | WS_VISIBLE, cornerRect, &frame, 2));
    const QPoint at = row.at + QPoint(100, 100);
    PressAtScreen(frame.m_hWnd, at);
    ReleaseAtScreen(frame.m_hWnd, at);
    const auto nonClient = frame.Of(WM_NCLBUTTONDOWN);
    const auto client = child.Of(WM_LBUTTONDOWN);
    const auto onCorner = corner.Of(WM_LBUTTONDOWN);
    EXPECT_EQ(nonClient.size() + client.size() + onCorner.size(), 1u);
    const int got = !nonClient.empty() ? int(nonClient[0].wParam) : !client.empty() ? kPanel : !onCorner.empty() ? kCorner : -1;
    EXPECT_EQ(got, row.expected);
    if (!client.empty()) {
      EXPECT_EQ(GET_X_LPARAM(client[0].lParam), row.at.x());
      EXPECT_EQ(GET_Y_LPARAM(client[0].lParam), row.at.y() - 30);
    }
    if (!onCorner.empty()) {
      EXPECT_EQ(GET_X_LPARAM(onCorner[0].lParam), row.at.x() - cornerAt.x());
      EXPECT_EQ(GET_Y_LPARAM(onCorner[0].lParam), row.at.y() - cornerAt.y());
    }
  }
}

// The bottom edge of a 300 x 200 frame pressed and dragged: the window follows the pointer, asks
// for its tracking sizes, hears the edge being dragged, and never gets smaller than it allows; the
// pointer shows the sizing shape over the edge.
TEST_F(DesktopMouseWaysTest, DraggingTheBottomEdgeSizesTheWindowWithinItsTrackingSize) {
  RecordingWnd desk, frame, panel;
  frame.handler = [](UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m != WM_GETMINMAXINFO) return false;
    reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{300, 150};
    *r = 0;
    return true;
  };
  ASSERT_TRUE(desk.CreatePopup({0, 0, 1000, 800}));
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 100, 100, 300, 200, nullptr, 0));
  ASSERT_TRUE(panel.Create(nullptr, u"panel", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 1));
  // Where the window lies on the screen, "left,top right,bottom".
  const auto place = [&frame] {
    CRect r;
    frame.GetWindowRect(&r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," + std::to_string(r.bottom);
  };
  // Over the edge the sizing shape shows (on the panel that lies under the border here), inside the
  // panel its own again.
  MoveAtScreen(frame.m_hWnd, {250, 290});
  EXPECT_EQ(input::Widget(panel.m_hWnd)->cursor().shape(), Qt::ArrowCursor);
  MoveAtScreen(frame.m_hWnd, {250, 298});
  EXPECT_EQ(input::Widget(panel.m_hWnd)->cursor().shape(), Qt::SizeVerCursor);
  MoveAtScreen(frame.m_hWnd, {250, 290});
  EXPECT_EQ(input::Widget(panel.m_hWnd)->cursor().shape(), Qt::ArrowCursor);
  MoveAtScreen(frame.m_hWnd, {250, 298});
  PressAtScreen(frame.m_hWnd, {250, 298});
  MoveAtScreen(desk.m_hWnd, {250, 398});  // 100 pixels down, over the window below
  EXPECT_EQ(place(), "100,100 400,400");
  MoveAtScreen(frame.m_hWnd, {250, 150});  // far up: the smallest height it allows
  EXPECT_EQ(place(), "100,100 400,250");
  MoveAtScreen(desk.m_hWnd, {260, 418});
  ReleaseAtScreen(desk.m_hWnd, {260, 418});
  EXPECT_EQ(place(), "100,100 400,420");
  const auto sizing = frame.Of(WM_SIZING);
  ASSERT_FALSE(sizing.empty());
  EXPECT_EQ(sizing.front().wParam, WPARAM(WMSZ_BOTTOM));
  // Released: the pointer moves on and the window stays.
  MoveAtScreen(desk.m_hWnd, {260, 500});
  EXPECT_EQ(place(), "100,100 400,420");
  EXPECT_TRUE(panel.Of(WM_LBUTTONDOWN).empty());
}

// A click on window A, then the second press of a double click (as the window system reports it)
// on a window: a double click only where the first press went, of a class that takes them; on any
// other window, a press.
TEST_F(DesktopMouseWaysTest, ASecondPressIsADoubleClickOnlyOnTheWindowTheFirstWentTo) {
  struct Row {
    const char* name;
    const WCHAR* (*cls)();  // the class of both windows
    bool onFirst;           // the second press lands on A itself
    bool closeFirst;        // A closes on its first click (B lies under it)
    UINT expected;          // what the window under the second press gets
    bool menuBetween = false;  // a click on a menu (no window of the program's) comes between
  };
  const Row rows[] = {
      {"same window", [] { return AfxRegisterWndClass(CS_DBLCLKS); }, true, false, WM_LBUTTONDBLCLK},
      {"same window of a class without double clicks", [] { return AfxRegisterWndClass(0); }, true, false,
       WM_LBUTTONDOWN},
      {"another window", [] { return AfxRegisterWndClass(CS_DBLCLKS); }, false, false, WM_LBUTTONDOWN},
      {"the window under the one the first click closed", [] { return AfxRegisterWndClass(CS_DBLCLKS); }, false, true,
       WM_LBUTTONDOWN},
      {"same window, a click on a menu between", [] { return AfxRegisterWndClass(CS_DBLCLKS); }, true, false,
       WM_LBUTTONDOWN, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd a, b;
    a.handler = [&a, &row](UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == WM_LBUTTONUP && row.closeFirst) a.DestroyWindow();
      return false;
    };
    // B beside A, or under it.
    ASSERT_TRUE(b.CreatePopup(row.closeFirst ? RECT{100, 100, 300, 200} : RECT{300, 100, 500, 200}, row.cls()));
    ASSERT_TRUE(a.CreatePopup({100, 100, 300, 200}, row.cls()));
    input::Click(a.m_hWnd, 50, 50);
    QWidget menu(nullptr, Qt::Popup);
    if (row.menuBetween) {
      menu.setGeometry(400, 400, 100, 100);
      menu.show();
      QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
      menu.hide();
    }
    RecordingWnd& second = row.onFirst ? a : b;
    QWidget* widget = input::Widget(second.m_hWnd);
    const QPoint local(row.onFirst || row.closeFirst ? 50 : 20, 50);
    const size_t from = second.log.size();
    QMouseEvent press(QEvent::MouseButtonDblClick, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
    std::vector<UINT> got;
    for (size_t i = from; i < second.log.size(); ++i)
      if (UINT m = second.log[i].message; m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_LBUTTONUP) got.push_back(m);
    EXPECT_EQ(got, (std::vector<UINT>{row.expected, WM_LBUTTONUP}));
  }
}

// A window whose press opens a modal box or a menu (its handler returns once it has closed); the
// button comes up while the box is up, or only after it closed; the box closes by Escape, by a click
// on its cancel button or by the program, the menu by Escape. Once the handler has returned, the window whose release went
// elsewhere hears that its press is over (WM_CANCELMODE), and the capture it took for the press is
// gone; a window whose release comes to it hears nothing of the kind. A press soon after, in the
// same place, is a press of its own, not the second of a double click: the first click did its work.
TEST_F(DesktopMouseWaysTest, APressWhoseReleaseABoxTookEndsWhenTheBoxCloses) {
  enum Release { kOverTheBox, kOverTheWindow, kAfterTheBox };
  enum Close { kEscape, kCancelClick, kByTheProgram };
  struct Row {
    const char* name;
    Release release;
    Close close;
    bool captures;  // the window takes the capture in its press
    bool ended;
    bool menu = false;  // the press opens a menu instead of a box
  };
  const Row rows[] = {
      {"released over the box, closed by Escape", kOverTheBox, kEscape, false, true},
      {"released over the window under the box, closed by Escape", kOverTheWindow, kEscape, false, true},
      {"released over the box, closed by its cancel button", kOverTheBox, kCancelClick, false, true},
      {"released over the box, closed by the program, the window holding the capture", kOverTheBox, kByTheProgram, true,
       true},
      {"held while Escape closes the box, released after it", kAfterTheBox, kEscape, false, false},
      {"held with the capture while the box closes, released after it", kAfterTheBox, kByTheProgram, true, false},
      {"a menu, released over it, closed by Escape", kOverTheBox, kEscape, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd window;
    ASSERT_TRUE(window.CreatePopup({100, 100, 500, 400}, AfxRegisterWndClass(CS_DBLCLKS)));
    std::vector<UINT> order;  // the window's press, its box's end and what it hears after
    bool boxClosed = false;
    window.handler = [&](UINT m, WPARAM, LPARAM, LRESULT*) {
      if (m == WM_CANCELMODE || m == WM_LBUTTONUP) order.push_back(m);
      if (m != WM_LBUTTONDOWN || boxClosed) return false;
      order.push_back(m);
      if (row.captures) window.SetCapture();
      if (row.menu) {
        HMENU menu = ::CreatePopupMenu();
        ::AppendMenuW(menu, MF_STRING, 1, u"one");
        QTimer::singleShot(0, [&] {
          QWidget* popup = QApplication::activePopupWidget();
          if (!popup) return;
          // Over the menu, beside its entry (a release on the entry would choose it).
          QTest::mouseRelease(popup->windowHandle(), Qt::LeftButton, {}, QPoint(popup->width() + 5, 5));
          QTest::keyClick(popup, Qt::Key_Escape);
        });
        QObject failSafe;  // only a failure gets this far: the menu never stays open
        QTimer::singleShot(10000, &failSafe, [] {
          if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
        });
        EXPECT_EQ(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 150, 150, 0, window.m_hWnd, nullptr), 0);
        ::DestroyMenu(menu);
        boxClosed = true;
        order.push_back(0);
        return false;
      }
      CDialog box(kMouseWaysBoxId, &window);
      QTimer::singleShot(0, [&] {
        if (row.release == kOverTheBox) input::Release(box.m_hWnd, 20, 20);
        if (row.release == kOverTheWindow) input::Release(window.m_hWnd, 50, 50);
        HWND cancel = ::GetDlgItem(box.m_hWnd, IDCANCEL);
        if (row.close == kEscape) input::Key(::GetDlgItem(box.m_hWnd, 1000), Qt::Key_Escape);
        if (row.close == kCancelClick) input::Click(cancel, 5, 5);
        if (row.close == kByTheProgram) box.EndDialog(IDCANCEL);
      });
      QTimer guard;
      guard.setSingleShot(true);
      QObject::connect(&guard, &QTimer::timeout, [&] { box.EndDialog(-99); });
      guard.start(10000);
      EXPECT_EQ(box.DoModal(), IDCANCEL);
      boxClosed = true;
      order.push_back(0);
      return false;
    };
    input::Move(window.m_hWnd, 50, 50);
    input::Press(window.m_hWnd, 50, 50);
    if (row.release == kAfterTheBox) input::Release(window.m_hWnd, 50, 50);
    EXPECT_EQ(order, row.ended ? (std::vector<UINT>{WM_LBUTTONDOWN, 0, WM_CANCELMODE})
                               : (std::vector<UINT>{WM_LBUTTONDOWN, 0, WM_LBUTTONUP}));
    EXPECT_EQ(::GetCapture(), row.captures && !row.ended ? window.m_hWnd : nullptr);
    if (::GetCapture()) ::ReleaseCapture();
    // The next press, reported by the window system as a double click's second, and its release.
    order.clear();
    QWidget* widget = input::Widget(window.m_hWnd);
    const QPoint local(50, 50);
    QMouseEvent again(QEvent::MouseButtonDblClick, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &again);
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
    EXPECT_EQ(window.Numbers({WM_LBUTTONDBLCLK}).size(), row.ended ? 0u : 1u);
    EXPECT_EQ(order, (std::vector<UINT>{WM_LBUTTONUP}));
  }
}

// A tap (the window system's press and release handed over together): the mouse messages the
// program posted before it (a tip hands its press to the window below by posting it) are handled
// ahead of it, as the desktop hands them out; the program's own messages and its due timers wait
// for the loop's turn, after the tap, as they would after any input.
TEST_F(DesktopMouseWaysTest, OnlyPostedMouseMessagesGoAheadOfTheWindowSystemsButtons) {
  constexpr UINT kOwn = WM_USER + 7;
  constexpr UINT_PTR kTimerId = 5;
  struct Row {
    const char* name;
    std::vector<UINT> posted;   // what the program posted before the tap, in order
    bool timerDue;              // a timer of the window due before the tap
    std::vector<UINT> handled;  // what the window handled, in order
  };
  const Row rows[] = {
      {"a posted move goes ahead", {WM_MOUSEMOVE}, false, {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"the program's own message waits for the loop", {kOwn}, false, {WM_LBUTTONDOWN, WM_LBUTTONUP, kOwn}},
      {"a due timer waits for the loop", {}, true, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_TIMER}},
      {"the posted move goes ahead of the own message posted before it", {kOwn, WM_MOUSEMOVE}, false,
       {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, kOwn}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd window;
    ASSERT_TRUE(window.CreatePopup({100, 100, 300, 300}));
    // The posted move is told from the moves the window system's buttons bring by its point.
    const LPARAM postedAt = MAKELPARAM(41, 41);
    std::vector<UINT> order;
    window.handler = [&](UINT m, WPARAM, LPARAM l, LRESULT*) {
      if ((m == WM_MOUSEMOVE && l == postedAt) || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == kOwn || m == WM_TIMER)
        order.push_back(m);
      if (m == WM_TIMER) window.KillTimer(kTimerId);
      return false;
    };
    input::Move(window.m_hWnd, 40, 40);
    PumpMessages();
    order.clear();
    for (UINT m : row.posted) window.PostMessage(m, 0, postedAt);
    if (row.timerDue) {
      window.SetTimer(kTimerId, 10, nullptr);
      vclock::Advance(20);
    }
    QWindow* top = input::TopWindow(window.m_hWnd);
    const QPointF at = input::InWindow(window.m_hWnd, 40, 40);
    const QPointF global = top->mapToGlobal(at);
    static ulong timestamp = 1;
    qt_handleMouseEvent(top, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {}, ++timestamp);
    qt_handleMouseEvent(top, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, {}, ++timestamp);
    QApplication::processEvents();
    PumpMessages();
    EXPECT_EQ(order, row.handled);
  }
}

// The tip of a list (a whole-window tool that sees its window's moves itself, shown 100 ms after
// the pointer rests in it) under a pointer that rests in the list; then what the pointer or the
// windows do: the tip stays only while the pointer is on the list and nothing covers it.
TEST_F(DesktopMouseWaysTest, ATipGoesWhenThePointerLeavesItsToolOrAWindowCoversIt) {
  const QPoint pointer(130, 130);  // (20, 20) in the list
  struct Scene {
    RecordingWnd dialog, list, sibling, other;
    CToolTipCtrl tip;
  };
  // What the window system tells a window of the program when the pointer leaves it or comes in.
  const auto leave = [](HWND h) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(input::Widget(h)->window(), &e);
  };
  const auto enter = [pointer](HWND h) {
    QWidget* widget = input::Widget(h);
    QEnterEvent e(widget->mapFromGlobal(pointer), widget->mapFromGlobal(pointer), pointer);
    QApplication::sendEvent(widget, &e);
  };
  struct Row {
    const char* name;
    std::function<void(Scene&)> then;
    bool shown;
  };
  const std::vector<Row> rows = {
      {"the pointer rests", [](Scene&) {}, true},
      {"the pointer moves within the list", [](Scene& s) { input::Move(s.list.m_hWnd, 50, 30); }, true},
      {"a window comes over the list under the still pointer",
       [&](Scene& s) {
         s.other.MoveWindow(100, 100, 200, 200);
         enter(s.other.m_hWnd);
       },
       false},
      {"the pointer goes to another window", [](Scene& s) { input::Move(s.other.m_hWnd, 10, 10); }, false},
      {"the pointer goes to a disabled window",
       [](Scene& s) {
         s.other.EnableWindow(FALSE);
         input::Move(s.other.m_hWnd, 10, 10);
       },
       false},
      {"the pointer goes to another window of the list's dialog",
       [](Scene& s) { input::Move(s.sibling.m_hWnd, 10, 10); }, false},
      // The program hears of no move there: only that the pointer left its dialog.
      {"the pointer goes to another program's window", [&](Scene& s) { leave(s.dialog.m_hWnd); }, false},
      {"the pointer leaves the dialog for the tip over it", [&](Scene& s) {
         leave(s.dialog.m_hWnd);
         enter(s.tip.m_hWnd);
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s;
    ASSERT_TRUE(s.dialog.CreatePopup({100, 100, 500, 300}));
    ASSERT_TRUE(s.list.Create(nullptr, u"list", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &s.dialog, 1370));
    ASSERT_TRUE(s.sibling.Create(nullptr, u"other list", WS_CHILD | WS_VISIBLE, CRect(220, 10, 390, 110), &s.dialog, 1371));
    ASSERT_TRUE(s.other.CreatePopup({600, 100, 800, 300}));
    ASSERT_TRUE(s.tip.Create(&s.dialog, TTS_ALWAYSTIP));
    TOOLINFOW info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = s.dialog.m_hWnd;
    info.uId = UINT_PTR(s.list.m_hWnd);
    info.lpszText = const_cast<WCHAR*>(u"平倉確認");
    ASSERT_TRUE(s.tip.AddTool(&info));
    s.tip.SetDelayTime(TTDT_INITIAL, 100);
    s.tip.SetDelayTime(TTDT_AUTOPOP, 0xFFFE);
    // The hand comes to rest in the list (a move to where the pointer already is reports nothing).
    MoveAtScreen(s.list.m_hWnd, pointer - QPoint(10, 10));
    MoveAtScreen(s.list.m_hWnd, pointer);
    vclock::Advance(100);
    PumpMessages();
    ASSERT_TRUE(s.tip.IsWindowVisible());
    row.then(s);
    PumpMessages();
    vclock::Advance(500);
    PumpMessages();
    EXPECT_EQ(s.tip.IsWindowVisible() != FALSE, row.shown);
  }
}

}  // namespace
