// What the desktop does with the keyboard and the activation on its own, which the program's windows
// rely on: a dialog opens with its first box's text chosen; a minimised window gives the activation
// to the window active before it; a press into a box of a window that is not active yet keeps that
// box's focus through the window's activation; a window disabled by a box it owns hands its
// activation to the box and never to a tip or a no-activate window beside it.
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
      {"a press into a box of a window not active yet keeps that box's focus through the activation",
       [] { return PressIntoAnInactiveWindow(false); }, "second box"},
      {"... whatever the window's own restore on its activation does",
       [] { return PressIntoAnInactiveWindow(true); }, "second box"},
      {"a window disabled by a box it owns hands its activation to the box (not in a modal loop, never "
       "active yet), not to a tip or a window shown without activation beside it",
       [] {
         RecordingWnd frame;
         CWnd noActivate, box, tip;
         if (!frame.CreatePopup({0, 0, 600, 400}) ||
             !noActivate.CreateEx(0, nullptr, u"notice", WS_POPUP, 20, 20, 100, 60, frame.m_hWnd, 0) ||
             !box.CreateEx(0, nullptr, u"box", WS_POPUP, 200, 150, 200, 100, frame.m_hWnd, 0) ||
             !tip.CreateEx(0, u"tooltips_class32", u"tip", WS_POPUP, 300, 20, 80, 20, frame.m_hWnd, 0))
           return std::string("not created");
         // A notice shown without activation and a tip beside the frame, which has the keyboard.
         noActivate.ShowWindow(SW_SHOWNOACTIVATE);
         tip.ShowWindow(SW_SHOWNA);
         WaysSettle();
         frame.SetForegroundWindow();
         WaysSettle();
         // The box asks for the activation and disables the frame; the window system carries out an
         // activation of the frame before the box's own.
         box.ShowWindow(SW_SHOWNORMAL);
         frame.EnableWindow(FALSE);
         QApplication::setActiveWindow(input::Widget(frame.m_hWnd));
         WaysSettle();
         const HWND active = ::GetActiveWindow();
         frame.EnableWindow(TRUE);
         return std::string(active == box.m_hWnd ? "the box" : active == tip.m_hWnd ? "the tip" : active == noActivate.m_hWnd ? "the notice" : "another window");
       },
       "the box"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.way);
    EXPECT_EQ(row.run(), row.expected);
    WaysSettle();
  }
}

}  // namespace
