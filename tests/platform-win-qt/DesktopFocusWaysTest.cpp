// What the desktop does with the keyboard and the activation on its own, which the program's windows
// rely on: a dialog opens with its first box's text chosen; a minimised window gives the activation
// to the window active before it; a window hidden or moved away with the keyboard gives it to no box
// nobody clicked; a press into a box of a window that is not active yet keeps that box's focus
// through the window's activation; a window disabled by a box it owns hands its activation to the
// box, never to a tip or a window shown without activation beside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <string>

#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Static.h"
#include "platform/win/qt/Wnd.h"
#include "support/WndTestKit.h"

namespace {

constexpr UINT kWaysDialogId = 9301;
constexpr int kWaysNameId = 1001;

DialogTemplate WaysTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 200, 100};
  t.caption = u"保存页面";
  t.Add(u"Static", u"页面名称：", 1000, 10, 12, 40, 10, SS_LEFT)
      .Add(u"Edit", u"", kWaysNameId, 55, 10, 100, 14, WS_TABSTOP | WS_BORDER)
      .Add(u"Button", u"保存", IDOK, 120, 70, 35, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  return t;
}
const bool waysTemplateRegistered = (RegisterDialogTemplate(kWaysDialogId, &WaysTemplate), true);

// A page dialog whose name box holds the page's name when it opens.
class WaysDialog : public CDialog {
 public:
  WaysDialog() : CDialog(kWaysDialogId) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(kWaysNameId, u"最新页面");
    return TRUE;
  }
};

void WaysSettle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    PumpMessages();
  }
}

// Two boxes in a top-level window of their own.
struct TwoBoxWindow {
  RecordingWnd top;
  CWnd first, second;
  bool Create(int x) {
    return top.CreatePopup({x, 100, x + 300, 250}) &&
           first.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 24, top.m_hWnd, 1) &&
           second.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 50, 120, 24, top.m_hWnd, 2);
  }
  std::string Named(HWND h) const { return h == first.m_hWnd ? "first box" : h == second.m_hWnd ? "second box" : "elsewhere"; }
};

// The form's boxes have the keyboard in the first; the user works in another window; then one press
// into the form's second box, which reaches the form before the window system activates it (as on
// a bare X server). `ownRestore`: the form puts the focus back in its first box itself when it is
// activated.
std::string PressIntoAnInactiveWindow(bool ownRestore) {
  TwoBoxWindow form;
  RecordingWnd other;
  if (!form.Create(100) || !other.CreatePopup({500, 100, 700, 250})) return "not created";
  form.top.SetForegroundWindow();
  form.first.SetFocus();
  WaysSettle();
  other.SetForegroundWindow();
  WaysSettle();
  if (QApplication::activeWindow() != input::Widget(other.m_hWnd)) return "the other window is not active";
  if (ownRestore)
    form.top.handler = [&](UINT msg, WPARAM w, LPARAM, LRESULT*) {
      if (msg == WM_ACTIVATE && LOWORD(w) != WA_INACTIVE) ::SetFocus(form.first.m_hWnd);
      return false;
    };
  input::Press(form.second.m_hWnd, 20, 12);
  input::Release(form.second.m_hWnd, 20, 12);
  input::Widget(form.top.m_hWnd)->activateWindow();
  WaysSettle();
  return ::GetActiveWindow() == form.top.m_hWnd ? form.Named(::GetFocus()) : "the form is not active";
}

// The frame's list has the keyboard; the panel holding it is floated into a window the frame owns,
// which takes the keyboard (its button pressed last), and docked again; the owned window is then
// hidden or destroyed. Which window of the frame has the keyboard then: a box beside the panel is
// next in the toolkit's tab chain.
std::string FloatAndDockThePanel(bool destroy) {
  RecordingWnd frame;
  CWnd box, panel, list, floating, button;
  if (!frame.CreatePopup({0, 0, 600, 400}) ||
      !panel.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 10, 100, 300, 200, frame.m_hWnd, 3) ||
      !list.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, panel.m_hWnd, 4) ||
      !box.CreateEx(0, u"Edit", u"GMT+0", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 400, 360, 120, 24, frame.m_hWnd, 2) ||
      !floating.CreateEx(0, nullptr, u"floating", WS_POPUP, 100, 100, 320, 240, frame.m_hWnd, 0) ||
      !button.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 290, 0, 30, 20, floating.m_hWnd, 5))
    return "not created";
  frame.SetForegroundWindow();
  WaysSettle();
  list.SetFocus();
  WaysSettle();
  ::SetParent(panel.m_hWnd, floating.m_hWnd);
  floating.ShowWindow(SW_SHOWNORMAL);
  WaysSettle();
  button.SetFocus();
  ::SetParent(panel.m_hWnd, frame.m_hWnd);
  if (destroy) floating.DestroyWindow();
  else floating.ShowWindow(SW_HIDE);
  WaysSettle();
  const HWND f = ::GetFocus();
  if (::GetActiveWindow() != frame.m_hWnd) return "the frame is not active";
  return f == frame.m_hWnd ? "the frame" : f == list.m_hWnd ? "the list" : f == box.m_hWnd ? "the box" : "another window";
}

// The frame has the keyboard, a tip of its own on the screen (and, with `notice`, a window of its own
// shown without activation); a box it owns asks for the activation and disables it, and the window
// system carries out an activation of the frame before the box's own. Which window is active then.
std::string ActivationOfADisabledOwner(bool notice) {
  RecordingWnd frame;
  CWnd box, shownWithoutActivation, tip;
  if (!frame.CreatePopup({0, 0, 600, 400}) ||
      !box.CreateEx(0, nullptr, u"box", WS_POPUP, 200, 150, 200, 100, frame.m_hWnd, 0) ||
      !shownWithoutActivation.CreateEx(0, nullptr, u"notice", WS_POPUP, 20, 20, 100, 60, frame.m_hWnd, 0) ||
      !tip.CreateEx(0, u"tooltips_class32", u"tip", WS_POPUP, 300, 20, 80, 20, frame.m_hWnd, 0))
    return "not created";
  if (notice) shownWithoutActivation.ShowWindow(SW_SHOWNOACTIVATE);
  tip.ShowWindow(SW_SHOWNA);
  WaysSettle();
  frame.SetForegroundWindow();
  WaysSettle();
  box.ShowWindow(SW_SHOWNORMAL);
  frame.EnableWindow(FALSE);
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(input::Widget(frame.m_hWnd));
  const HWND active = ::GetActiveWindow();
  WaysSettle();
  frame.EnableWindow(TRUE);
  return active == box.m_hWnd ? "the box" : active == tip.m_hWnd ? "the tip" : active == shownWithoutActivation.m_hWnd ? "the notice" : "another window";
}

class DesktopFocusWaysTest : public WndTest {};

TEST_F(DesktopFocusWaysTest, TheWindowsKeepTheDesktopsWaysWithTheKeyboardAndTheActivation) {
  struct Row {
    const char* way;
    std::function<std::string()> run;
    std::string expected;
  } rows[] = {
      {"a dialog opens with its first box's text chosen: what is typed replaces it",
       [] {
         WaysDialog dialog;
         if (!dialog.Create(kWaysDialogId)) return std::string("not created");
         dialog.ShowWindow(SW_SHOWNORMAL);
         WaysSettle();
         QTest::keyClicks(input::Widget(dialog.GetDlgItem(kWaysNameId)->m_hWnd), "Desk8");
         WaysSettle();
         CString typed;
         dialog.GetDlgItemText(kWaysNameId, typed);
         return typed.ToUtf8();
       },
       "Desk8"},
      {"a window minimised gives the activation to the window active before it and stays an icon",
       [] {
         RecordingWnd before, minimised;
         if (!before.CreatePopup({100, 100, 300, 250}) || !minimised.CreatePopup({400, 100, 600, 250})) return std::string("not created");
         before.SetForegroundWindow();
         WaysSettle();
         minimised.SetForegroundWindow();
         WaysSettle();
         minimised.ShowWindow(SW_MINIMIZE);
         WaysSettle();
         return std::string(::IsIconic(minimised.m_hWnd) ? "an icon, " : "not an icon, ") +
                (::GetActiveWindow() == before.m_hWnd ? "the window before active" : ::GetActiveWindow() == minimised.m_hWnd ? "itself active" : "another active");
       },
       "an icon, the window before active"},
      {"the window with the keyboard floated into an owned window and docked, the owned window hidden: the "
       "keyboard goes back to the frame, never to a box nobody clicked",
       [] { return FloatAndDockThePanel(false); }, "the frame"},
      {"... the owned window destroyed", [] { return FloatAndDockThePanel(true); }, "the frame"},
      {"a press into a box of a window not active yet keeps that box's focus through the activation",
       [] { return PressIntoAnInactiveWindow(false); }, "second box"},
      {"... whatever the window's own restore on its activation does",
       [] { return PressIntoAnInactiveWindow(true); }, "second box"},
      {"a window disabled by a box it owns hands its activation to the box (not in a modal loop, never "
       "active yet), not to a tip beside it",
       [] { return ActivationOfADisabledOwner(false); }, "the box"},
      {"... nor to a window shown without activation beside them", [] { return ActivationOfADisabledOwner(true); }, "the box"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.way);
    EXPECT_EQ(row.run(), row.expected);
    WaysSettle();
  }
}

}  // namespace
