// WndTestKit: what tests of windows need: a CWnd that records its messages (and lets a test
// answer them), pointer and key input synthesized at client points of a window, and a
// fixture that starts every test with the test clock and fresh cursor and key state.
// Tests link Qt6::Test; windows must be shown before they take pointer input.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/Wnd.h"
#include "support/GuiApp.h"

struct LoggedMsg {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingWnd : public CWnd {
 public:
  // Answers a message when it returns true (result in *result); otherwise default handling.
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> handler;
  std::vector<LoggedMsg> log;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    log.push_back({msg, wParam, lParam});
    if (handler && handler(msg, wParam, lParam, result)) return TRUE;
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<LoggedMsg> Of(UINT msg) const {
    std::vector<LoggedMsg> out;
    for (const LoggedMsg& m : log)
      if (m.message == msg) out.push_back(m);
    return out;
  }
  // The logged messages that are among `only`, in order.
  std::vector<UINT> Numbers(std::initializer_list<UINT> only) const {
    std::vector<UINT> out;
    for (const LoggedMsg& m : log)
      for (UINT o : only)
        if (m.message == o) out.push_back(m.message);
    return out;
  }
  // A visible frameless pop-up at a screen rectangle.
  bool CreatePopup(const RECT& rc, const WCHAR* className = nullptr, DWORD exStyle = 0) {
    return CreateEx(exStyle, className, u"test", WS_POPUP | WS_VISIBLE, rc.left, rc.top, rc.right - rc.left,
                    rc.bottom - rc.top, nullptr, 0) != FALSE;
  }
};

namespace input {

inline QWidget* Widget(HWND h) { return WidgetOfWindow(h); }
inline QWindow* TopWindow(HWND h) {
  QWidget* w = Widget(h);
  return w ? w->window()->windowHandle() : nullptr;
}
// A client point of h in its top-level window's coordinates.
inline QPoint InWindow(HWND h, int x, int y) {
  QWidget* w = Widget(h);
  return w->mapTo(w->window(), QPoint(x, y));
}
inline void Move(HWND h, int x, int y) { QTest::mouseMove(TopWindow(h), InWindow(h, x, y)); }
inline void Press(HWND h, int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
  QTest::mousePress(TopWindow(h), b, m, InWindow(h, x, y));
}
inline void Release(HWND h, int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
  QTest::mouseRelease(TopWindow(h), b, m, InWindow(h, x, y));
}
inline void Click(HWND h, int x, int y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
  QTest::mouseClick(TopWindow(h), b, m, InWindow(h, x, y));
}
inline void DoubleClick(HWND h, int x, int y) {
  QTest::mouseDClick(TopWindow(h), Qt::LeftButton, {}, InWindow(h, x, y));
}
// A point of any widget (a control's inner part) in its top-level window's coordinates.
inline void ClickWidget(QWidget* w, QPoint p) {
  QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, w->mapTo(w->window(), p));
}
inline void Key(HWND h, Qt::Key key, Qt::KeyboardModifiers m = {}) { QTest::keyClick(Widget(h), key, m); }
// A key held down where the program's keyboard is: its press, `repeats` presses the window system
// marks as the held key's repeats (`between` runs before each, as time passes: an answer that
// came meanwhile), then its release. Each goes where the keyboard is at that moment (a control
// hidden with the keyboard leaves the keys to its window, as the toolkit has them).
inline void HoldKey(Qt::Key key, int repeats, const std::function<void()>& between = {}) {
  const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Space ? QStringLiteral(" ") : QString();
  static quint64 time = 1;
  const auto send = [&](QEvent::Type type, bool repeat) {
    QKeyEvent e(type, key, Qt::NoModifier, text, repeat);
    e.setTimestamp(time += 40);  // each its own, as the window system stamps them
    QWidget* w = Widget(::GetFocus());
    if (w && !w->isVisible()) w = w->window();
    if (w) QCoreApplication::sendEvent(w, &e);
    PumpMessages();
  };
  send(QEvent::KeyPress, false);
  for (int i = 0; i < repeats; ++i) {
    if (between) between();
    send(QEvent::KeyPress, true);
  }
  send(QEvent::KeyRelease, false);
}

}  // namespace input

class WndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    vclock::SetTestClock(1709600822045LL, 100000);
    CCursorService::Instance().Reset();
    CKeyboardState::Instance().Reset();
  }
  void TearDown() override {
    PumpMessages();
    vclock::UseRealClock();
  }
};
