// What the desktop does with the keyboard and the activation on its own, which the program's windows
// rely on: a dialog opens with its first box's text chosen; a minimised window gives the activation
// to the window active before it; a window hidden or moved away with the keyboard gives it to no box
// nobody clicked; a press into a box of a window that is not active yet keeps that box's focus
// through the window's activation; a window disabled by a box it owns hands its activation to the
// box, never to a tip or a window shown without activation beside it. A program brought back, the
// desktop activating the owner of the modeless window it had active last, gives that window the
// keyboard again (a press into the owner keeps the owner, and so does the program giving a box of the
// owner the keyboard); a window that goes gives the activation to
// the window active before it, unless the program has chosen another meanwhile. In a dialog, Return on a push
// button that holds the keyboard is that button's click, elsewhere the dialog's default action; a
// dialog activated again (a box it owned closed) gives its box the keyboard with the whole text
// selected, one activated by a press into a box keeps the caret where the press put it; a floating
// window's keyboard handed on to its panel goes back where it was when the panel docks; a refusal
// that names a box leaves the keyboard there, its text selected; Return held down acts once; a
// window's focus marks show once keys move the keyboard, not after a click. A multi-line box of a
// dialog passes Tab, Shift+Tab and Escape on (Ctrl+Tab types a tab); one that takes Return makes it
// a new line unless it is read-only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "platform/win/qt/Button.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"
#include "platform/win/qt/Wnd.h"
#include "platform/win/qt/WndHarness.h"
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
// a bare X server). Then the activation, or (`kKeysFirst`) the keys typed before it is carried out,
// or when it never is (the window system had given the form its keyboard already): they come in
// where the window system still has them, the other window. `kOwnRestore`: the form puts the focus
// back in its first box itself when it is activated.
enum class AfterThePress { kActivation, kOwnRestore, kKeysFirst };
std::string PressIntoAnInactiveWindow(AfterThePress after) {
  TwoBoxWindow form;
  RecordingWnd other;
  if (!form.Create(100) || !other.CreatePopup({500, 100, 700, 250})) return "not created";
  form.top.SetForegroundWindow();
  form.first.SetFocus();
  WaysSettle();
  other.SetForegroundWindow();
  WaysSettle();
  if (QApplication::activeWindow() != input::Widget(other.m_hWnd)) return "the other window is not active";
  if (after == AfterThePress::kOwnRestore)
    form.top.handler = [&](UINT msg, WPARAM w, LPARAM, LRESULT*) {
      if (msg == WM_ACTIVATE && LOWORD(w) != WA_INACTIVE) ::SetFocus(form.first.m_hWnd);
      return false;
    };
  input::Press(form.second.m_hWnd, 20, 12);
  input::Release(form.second.m_hWnd, 20, 12);
  if (after == AfterThePress::kKeysFirst) {
    WaysSettle();
    QTest::keyClicks(input::Widget(other.m_hWnd), "58");
    WaysSettle();
    CString typed;
    form.second.GetWindowText(typed);
    return form.Named(::GetFocus()) + ", \"" + typed.ToUtf8() + "\" in it";
  }
  input::Widget(form.top.m_hWnd)->activateWindow();
  WaysSettle();
  return ::GetActiveWindow() == form.top.m_hWnd ? form.Named(::GetFocus()) : "the form is not active";
}

// The frame's list has the keyboard; the panel holding it is floated into a window the frame owns,
// which takes the keyboard (its button pressed last, unless `buttonTakesFocus` is off), and docked
// again; the owned window is then hidden or destroyed. Which window of the frame has the keyboard
// then: a box beside the panel is next in the toolkit's tab chain.
std::string FloatAndDockThePanel(bool destroy, bool buttonTakesFocus = true) {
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
  if (buttonTakesFocus) button.SetFocus();
  ::SetParent(panel.m_hWnd, frame.m_hWnd);
  if (destroy) floating.DestroyWindow();
  else floating.ShowWindow(SW_HIDE);
  WaysSettle();
  const HWND f = ::GetFocus();
  if (::GetActiveWindow() != frame.m_hWnd) return "the frame is not active";
  return f == frame.m_hWnd ? "the frame" : f == list.m_hWnd ? "the list" : f == box.m_hWnd ? "the box" : "another window";
}

// The panel (with its list) was a window of its own once, the list had the keyboard there; now it is
// docked in the frame, whose box has the keyboard. The panel is taken out for a moment (a window of
// its own, shown and activated), then floated into an owned window that is activated, and docked
// again with the owned window hidden. Where the keyboard is then.
std::string TakenOutFloatedAndDocked() {
  RecordingWnd frame;
  CWnd box, panel, list, floating;
  if (!frame.CreatePopup({0, 0, 600, 400}) ||
      !box.CreateEx(0, u"Edit", u"GMT+0", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 400, 360, 120, 24, frame.m_hWnd, 2) ||
      !panel.CreateEx(0, nullptr, u"panel", WS_POPUP | WS_VISIBLE, 10, 100, 300, 200, nullptr, 0) ||
      !list.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, panel.m_hWnd, 4) ||
      !floating.CreateEx(0, nullptr, u"floating", WS_POPUP, 100, 100, 320, 240, frame.m_hWnd, 0))
    return "not created";
  panel.SetForegroundWindow();
  WaysSettle();
  list.SetFocus();
  WaysSettle();
  const auto host = [](CWnd& w, HWND parent) {
    const LONG style = ::GetWindowLongW(w.m_hWnd, GWL_STYLE);
    ::SetWindowLongW(w.m_hWnd, GWL_STYLE, parent ? (style & ~LONG(WS_POPUP)) | LONG(WS_CHILD) : style);
    ::SetParent(w.m_hWnd, parent);
  };
  host(panel, frame.m_hWnd);
  frame.SetForegroundWindow();
  WaysSettle();
  box.SetFocus();
  WaysSettle();
  ::SetParent(panel.m_hWnd, nullptr);
  panel.ShowWindow(SW_SHOW);
  WaysSettle();
  host(panel, floating.m_hWnd);
  floating.ShowWindow(SW_SHOWNORMAL);
  WaysSettle();
  host(panel, frame.m_hWnd);
  floating.ShowWindow(SW_HIDE);
  WaysSettle();
  const HWND f = ::GetFocus();
  if (::GetActiveWindow() != frame.m_hWnd) return "the frame is not active";
  return f == box.m_hWnd ? "the box" : f == list.m_hWnd ? "the list" : f == panel.m_hWnd ? "the panel" : f == frame.m_hWnd ? "the frame" : "another window";
}

// The frame's box has the keyboard; the panel is floated into an owned window, activated, which
// hands the keyboard on to the panel's list (its first tab stop) as the floating order panel does;
// then docked again, the owned window hidden. Where the keyboard is then.
std::string FloatedWindowHandsItsListTheKeysThenDocked() {
  RecordingWnd frame;
  CWnd box, panel, list, floating;
  if (!frame.CreatePopup({0, 0, 600, 400}) ||
      !box.CreateEx(0, u"Edit", u"GMT+0", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 400, 360, 120, 24, frame.m_hWnd, 2) ||
      !panel.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 10, 100, 300, 200, frame.m_hWnd, 3) ||
      !list.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 300, 200, panel.m_hWnd, 4) ||
      !floating.CreateEx(0, nullptr, u"floating", WS_POPUP, 100, 100, 320, 240, frame.m_hWnd, 0))
    return "not created";
  frame.SetForegroundWindow();
  WaysSettle();
  box.SetFocus();
  WaysSettle();
  ::SetParent(panel.m_hWnd, floating.m_hWnd);
  floating.ShowWindow(SW_SHOWNORMAL);
  floating.SetForegroundWindow();
  WaysSettle();
  floating.SetFocus();
  if (HandKeysToFirstTabStop(panel.m_hWnd) != list.m_hWnd || ::GetFocus() != list.m_hWnd) return "the list did not take the keys";
  ::SetParent(panel.m_hWnd, frame.m_hWnd);
  floating.ShowWindow(SW_HIDE);
  WaysSettle();
  const HWND f = ::GetFocus();
  if (::GetActiveWindow() != frame.m_hWnd) return "the frame is not active";
  return f == box.m_hWnd ? "the box" : f == list.m_hWnd ? "the list" : f == frame.m_hWnd ? "the frame" : "another window";
}

// The frame (two boxes of its own) owns a modeless window whose box has the keyboard; the user works
// in another program and comes back: the window system activates the frame (a window manager leaves
// the owned window out of its Alt+Tab list and activates its owner), or the user presses into the
// frame first, as a bare X server hands the press before the activation: into its second box, or
// into a pane of it that takes no keyboard (a chart's picture, a bar); or the press into the second
// box reaches the program only after the activation was handed on to the owned window (a window
// manager that activates a clicked window before the press, on a loaded machine). Or, without the
// user, the program gives the frame's second box the keyboard itself (a palette's tool hands the
// chart the keys) and the window system carries out the frame's activation that asks for. Which
// window is active then, and where the keyboard is.
enum class Way { kBroughtBack, kPressIntoTheBox, kPressIntoAPane, kPressAfterTheHandOn, kTheProgramFocusesTheBox };
std::string OwnerActivated(Way way) {
  TwoBoxWindow frame;
  CWnd owned, ownedBox, pane;
  if (!frame.Create(100) || !owned.CreateEx(0, nullptr, u"form", WS_POPUP, 150, 150, 200, 100, frame.top.m_hWnd, 0) ||
      !ownedBox.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 24, owned.m_hWnd, 3) ||
      !pane.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 150, 10, 120, 100, frame.top.m_hWnd, 4))
    return "not created";
  frame.top.SetForegroundWindow();
  WaysSettle();
  frame.first.SetFocus();
  owned.ShowWindow(SW_SHOWNORMAL);
  owned.SetForegroundWindow();
  WaysSettle();
  ownedBox.SetFocus();
  WaysSettle();
  if (::GetActiveWindow() != owned.m_hWnd) return "the owned window is not active";
  const auto result = [&] {
    const HWND active = ::GetActiveWindow(), f = ::GetFocus();
    return std::string(active == owned.m_hWnd ? "the owned window" : active == frame.top.m_hWnd ? "the frame" : "another window") +
           " active, keys in " + (f == ownedBox.m_hWnd ? "its box" : frame.Named(f));
  };
  if (way == Way::kTheProgramFocusesTheBox) {
    frame.second.SetFocus();
    WaysSettle();
    return result();
  }
  QApplication::setActiveWindow(nullptr);
  WaysSettle();
  if (way != Way::kBroughtBack && way != Way::kPressAfterTheHandOn) {
    const HWND pressed = way == Way::kPressIntoTheBox ? frame.second.m_hWnd : pane.m_hWnd;
    input::Press(pressed, 20, 12);
    input::Release(pressed, 20, 12);
  }
  QApplication::setActiveWindow(input::Widget(frame.top.m_hWnd));
  WaysSettle();
  if (way == Way::kPressAfterTheHandOn) {
    if (::GetActiveWindow() != owned.m_hWnd) return std::string("the activation was not handed on");
    input::Press(frame.second.m_hWnd, 20, 12);
    input::Release(frame.second.m_hWnd, 20, 12);
    WaysSettle();
  }
  return result();
}

// The frame and a floating panel it owns (its list has the keyboard); a dialog owned by a hidden
// window of the frame's (the trading side's) is opened from the panel and takes the keyboard, then
// goes (hidden or destroyed). Which window is active then, and where the keyboard is.
std::string DialogOfAHiddenOwnerGoes(bool destroy) {
  RecordingWnd frame;
  CWnd hidden, panel, list, dialog, box;
  if (!frame.CreatePopup({0, 0, 600, 400}) ||
      !hidden.CreateEx(0, nullptr, u"controller", WS_POPUP, 0, 0, 10, 10, frame.m_hWnd, 0) ||
      !panel.CreateEx(0, nullptr, u"panel", WS_POPUP, 300, 200, 300, 200, frame.m_hWnd, 0) ||
      !list.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 300, 200, panel.m_hWnd, 4) ||
      !dialog.CreateEx(0, nullptr, u"stops", WS_POPUP, 200, 150, 200, 100, hidden.m_hWnd, 0) ||
      !box.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 24, dialog.m_hWnd, 5))
    return "not created";
  frame.SetForegroundWindow();
  WaysSettle();
  panel.ShowWindow(SW_SHOWNORMAL);
  panel.SetForegroundWindow();
  WaysSettle();
  list.SetFocus();
  dialog.ShowWindow(SW_SHOWNORMAL);
  dialog.SetForegroundWindow();
  WaysSettle();
  box.SetFocus();
  WaysSettle();
  if (::GetActiveWindow() != dialog.m_hWnd) return "the dialog is not active";
  if (destroy) dialog.DestroyWindow();
  else dialog.ShowWindow(SW_HIDE);
  WaysSettle();
  const HWND active = ::GetActiveWindow(), f = ::GetFocus();
  return std::string(active == panel.m_hWnd ? "the panel" : active == frame.m_hWnd ? "the frame" : "another window") +
         " active, keys in " + (f == list.m_hWnd ? "its list" : f == frame.m_hWnd ? "the frame" : "another window");
}

// The frame, a panel it owns (active after it) and a dialog the frame owns, active last; the dialog
// goes and, before the window system has carried out the activation that hands on, the program makes
// the frame active itself. Which window is active once the window system is done.
std::string ProgramChoosesAfterADialogWent() {
  RecordingWnd frame;
  CWnd panel, dialog;
  if (!frame.CreatePopup({0, 0, 600, 400}) ||
      !panel.CreateEx(0, nullptr, u"panel", WS_POPUP, 300, 200, 300, 200, frame.m_hWnd, 0) ||
      !dialog.CreateEx(0, nullptr, u"dialog", WS_POPUP, 200, 150, 200, 100, frame.m_hWnd, 0))
    return "not created";
  frame.SetForegroundWindow();
  WaysSettle();
  panel.ShowWindow(SW_SHOWNORMAL);
  panel.SetForegroundWindow();
  WaysSettle();
  dialog.ShowWindow(SW_SHOWNORMAL);
  dialog.SetForegroundWindow();
  WaysSettle();
  dialog.ShowWindow(SW_HIDE);
  frame.SetActiveWindow();
  WaysSettle();
  const HWND active = ::GetActiveWindow();
  return active == frame.m_hWnd ? "the frame" : active == panel.m_hWnd ? "the panel" : "another window";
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

constexpr UINT kLevelsDialogId = 9302;
constexpr int kLevelsPriceId = 1001;
constexpr int kLevelsLotsId = 1002;
constexpr UINT kRefusalBoxId = 9303;

// A form of the trade windows' shape: a price box, a lots box, 確定 (the default) and 取消.
DialogTemplate LevelsTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 200, 100};
  t.caption = u"止損";
  t.Add(u"Edit", u"1.09880", kLevelsPriceId, 10, 10, 100, 14, WS_TABSTOP | WS_BORDER)
      .Add(u"Edit", u"1.3", kLevelsLotsId, 10, 30, 100, 14, WS_TABSTOP | WS_BORDER)
      .Add(u"Button", u"確定", IDOK, 80, 70, 35, 14, WS_TABSTOP | BS_DEFPUSHBUTTON)
      .Add(u"Button", u"取消", IDCANCEL, 120, 70, 35, 14, WS_TABSTOP);
  return t;
}
const bool levelsTemplateRegistered = (RegisterDialogTemplate(kLevelsDialogId, &LevelsTemplate), true);

// The refusal: a modal box with one button.
DialogTemplate RefusalTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 150, 60};
  t.caption = u"提示";
  t.Add(u"Static", u"止損價格超出範圍", 1000, 10, 10, 130, 10, SS_LEFT)
      .Add(u"Button", u"確定", IDOK, 55, 35, 40, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  return t;
}
const bool refusalTemplateRegistered = (RegisterDialogTemplate(kRefusalBoxId, &RefusalTemplate), true);

// A button the program draws itself (a plain window): it answers as a push button and clicks on
// BM_CLICK, as the skin buttons do.
class DrawnButton : public CWnd {
 public:
  int clicks = 0;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_GETDLGCODE) {
      *result = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return TRUE;
    }
    if (msg == BM_CLICK) {
      ++clicks;
      *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
};

// What the form did: "confirmed" by its default action, "cancelled", or what it refused. With
// `refusePrice` its default action refuses the price in a box the user closes with Return, and
// names the price box.
class LevelsDialog : public CDialog {
 public:
  LevelsDialog() : CDialog(kLevelsDialogId) {}
  std::string done;
  int confirms = 0, cancels = 0;
  bool refusePrice = false;
  HWND Box(int id) const { return ::GetDlgItem(m_hWnd, id); }
  CString Text(int id) const {
    CString text;
    GetDlgItemText(id, text);
    return text;
  }
  void OnOK() override {
    ++confirms;
    if (!refusePrice) {
      done = "confirmed";
      return;
    }
    CDialog box(kRefusalBoxId, this);
    QTimer::singleShot(0, [] { input::Key(::GetFocus(), Qt::Key_Return); });
    box.DoModal();
    done = "refused";
    GotoDlgCtrl(GetDlgItem(kLevelsPriceId));
  }
  void OnCancel() override {
    ++cancels;
    done = "cancelled";
  }
};

// Types `text` where the keyboard is, key by key.
void TypeWhereTheKeyboardIs(const char* text) {
  for (const char* c = text; *c; ++c) {
    QTest::keyClick(input::Widget(::GetFocus()), *c);
    WaysSettle();
  }
}

// The form shown and active, the keyboard in its price box with the caret after the text (as
// after the user typed it); nullptr when that could not be set up.
bool ShowLevels(LevelsDialog& form) {
  if (!form.Create(kLevelsDialogId)) return false;
  form.ShowWindow(SW_SHOWNORMAL);
  form.SetForegroundWindow();
  WaysSettle();
  ::SetFocus(form.Box(kLevelsPriceId));
  ::SendMessageW(form.Box(kLevelsPriceId), EM_SETSEL, 7, 7);
  WaysSettle();
  return ::GetActiveWindow() == form.m_hWnd && ::GetFocus() == form.Box(kLevelsPriceId);
}

// The form's Return after Tab walked `tabs` stops from the price box: what the form did.
std::string ReturnAfterTabs(int tabs) {
  LevelsDialog form;
  if (!ShowLevels(form)) return "not set up";
  for (int i = 0; i < tabs; ++i) input::Key(::GetFocus(), Qt::Key_Tab);
  WaysSettle();
  input::Key(::GetFocus(), Qt::Key_Return);
  WaysSettle();
  return form.done.empty() ? "nothing" : form.done;
}

// Return held down (a press and five repeats) after Tab walked `tabs` stops from the price box: how
// often the form confirmed and cancelled.
std::string ReturnHeldAfterTabs(int tabs) {
  LevelsDialog form;
  if (!ShowLevels(form)) return "not set up";
  for (int i = 0; i < tabs; ++i) input::Key(::GetFocus(), Qt::Key_Tab);
  WaysSettle();
  input::HoldKey(Qt::Key_Return, 5);
  WaysSettle();
  return std::to_string(form.confirms) + " confirmed, " + std::to_string(form.cancels) + " cancelled";
}

// A button the program draws holds the form's keyboard; Return pressed (or, `held`, held down):
// the button's clicks and the form's confirms.
std::string ReturnOnADrawnButton(bool held) {
  LevelsDialog form;
  DrawnButton drawn;
  if (!form.Create(kLevelsDialogId) ||
      !drawn.CreateEx(0, nullptr, u"平倉", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 50, 60, 20, form.m_hWnd, 1500))
    return "not created";
  form.ShowWindow(SW_SHOWNORMAL);
  WaysSettle();
  drawn.SetFocus();
  if (held) input::HoldKey(Qt::Key_Return, 5);
  else input::Key(drawn.m_hWnd, Qt::Key_Return);
  WaysSettle();
  return std::to_string(drawn.clicks) + " click, " + std::to_string(form.confirms) + " confirmed";
}

// A window of the form's own takes the activation and goes (hidden or destroyed), and the form is
// active again; or (`press`) the user presses into the price box at its left end, which brings the
// activation; or (`programFirst`) the program gives the price box the keyboard back, the caret after
// its text, before the form's activation comes. Then "1.05" typed: what the price box reads.
std::string TypedAfterTheFormIsActiveAgain(bool press, bool destroy, bool programFirst = false) {
  LevelsDialog form;
  if (!ShowLevels(form)) return "not set up";
  CWnd box;
  if (!box.CreateEx(0, nullptr, u"box", WS_POPUP, 150, 150, 100, 80, form.m_hWnd, 0)) return "not created";
  box.ShowWindow(SW_SHOWNORMAL);
  box.SetForegroundWindow();
  WaysSettle();
  if (::GetActiveWindow() != box.m_hWnd) return "the box is not active";
  if (programFirst) {
    ::SetFocus(form.Box(kLevelsPriceId));
    ::SendMessageW(form.Box(kLevelsPriceId), EM_SETSEL, 7, 7);
  }
  if (press) {
    input::Press(form.Box(kLevelsPriceId), 1, 7);
    input::Release(form.Box(kLevelsPriceId), 1, 7);
    input::Widget(form.m_hWnd)->activateWindow();
  } else if (destroy) {
    box.DestroyWindow();
  } else {
    box.ShowWindow(SW_HIDE);
  }
  WaysSettle();
  if (::GetActiveWindow() != form.m_hWnd) return "the form is not active";
  TypeWhereTheKeyboardIs("1.05");
  return form.Text(kLevelsPriceId).ToUtf8();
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
      {"the list with the keyboard floated and docked again, the keyboard left with it (a press on a title "
       "button takes none): the list keeps the keyboard through both moves",
       [] { return FloatAndDockThePanel(false, false); }, "the list"},
      {"the panel taken out of the frame for a moment (a window of its own, activated), floated and docked: the "
       "keyboard is back in the frame's box that had it, not in the list the panel had long ago nor on the panel",
       [] { return TakenOutFloatedAndDocked(); }, "the box"},
      {"a floating window hands the keyboard on to its panel's list; the panel docked again, the keyboard goes "
       "back to the frame's box that had it (the list was no choice of the user's)",
       [] { return FloatedWindowHandsItsListTheKeysThenDocked(); }, "the box"},
      {"a press into a box of a window not active yet keeps that box's focus through the activation",
       [] { return PressIntoAnInactiveWindow(AfterThePress::kActivation); }, "second box"},
      {"... whatever the window's own restore on its activation does",
       [] { return PressIntoAnInactiveWindow(AfterThePress::kOwnRestore); }, "second box"},
      {"... and the keys typed before the activation is carried out, or when it never comes, are that box's",
       [] { return PressIntoAnInactiveWindow(AfterThePress::kKeysFirst); }, "second box, \"58\" in it"},
      {"a window disabled by a box it owns hands its activation to the box (not in a modal loop, never "
       "active yet), not to a tip beside it",
       [] { return ActivationOfADisabledOwner(false); }, "the box"},
      {"... nor to a window shown without activation beside them", [] { return ActivationOfADisabledOwner(true); }, "the box"},
      {"a program brought back, the desktop activating the owner of the modeless window it had active last: "
       "that window is active again with the keyboard where it was, not the owner",
       [] { return OwnerActivated(Way::kBroughtBack); }, "the owned window active, keys in its box"},
      {"... a press into the owner that brought the activation makes the owner active, the box pressed with the keys",
       [] { return OwnerActivated(Way::kPressIntoTheBox); }, "the frame active, keys in second box"},
      {"... a press into a pane of the owner that takes no keyboard makes the owner active too, the keys back where "
       "they were in it",
       [] { return OwnerActivated(Way::kPressIntoAPane); }, "the frame active, keys in first box"},
      {"... a press into the owner's box that reaches the program after the activation was handed on: the window "
       "clicked is active with the keys in the box pressed",
       [] { return OwnerActivated(Way::kPressAfterTheHandOn); }, "the frame active, keys in second box"},
      {"the program gives a box of the owner the keyboard while a window it owns is active: the owner is active "
       "with the keys in that box, the activation this asks for is not handed back to the owned window",
       [] { return OwnerActivated(Way::kTheProgramFocusesTheBox); }, "the frame active, keys in second box"},
      {"a dialog owned by a hidden window goes (hidden): the window active before it, the floating panel it "
       "was opened from, is active again with its list's keyboard, not the frame",
       [] { return DialogOfAHiddenOwnerGoes(false); }, "the panel active, keys in its list"},
      {"... (destroyed)", [] { return DialogOfAHiddenOwnerGoes(true); }, "the panel active, keys in its list"},
      {"... the program makes the frame active itself before that activation is carried out: the program's "
       "choice stands",
       [] { return ProgramChoosesAfterADialogWent(); }, "the frame"},
      {"Return in a box is the dialog's default action", [] { return ReturnAfterTabs(0); }, "confirmed"},
      {"Return on the focused default button is its click", [] { return ReturnAfterTabs(2); }, "confirmed"},
      {"Return on a focused 取消 is its click: the dialog cancels, its default action does not run",
       [] { return ReturnAfterTabs(3); }, "cancelled"},
      {"a focused button the program draws takes Return as its click (BM_CLICK), not the default action",
       [] { return ReturnOnADrawnButton(false); }, "1 click, 0 confirmed"},
      {"a key held down acts once: Return held in a box carries out the default action once",
       [] { return ReturnHeldAfterTabs(0); }, "1 confirmed, 0 cancelled"},
      {"... held on a focused 取消, one click", [] { return ReturnHeldAfterTabs(3); }, "0 confirmed, 1 cancelled"},
      {"... held on a focused button the program draws, one click", [] { return ReturnOnADrawnButton(true); },
       "1 click, 0 confirmed"},
      {"a dialog active again after a window of its own went (hidden) gives its box the keyboard with the whole "
       "text selected: what is typed replaces it",
       [] { return TypedAfterTheFormIsActiveAgain(false, false); }, "1.05"},
      {"... (destroyed)", [] { return TypedAfterTheFormIsActiveAgain(false, true); }, "1.05"},
      {"a dialog made active by a press at the left end of its box: what is typed goes where the press put the caret",
       [] { return TypedAfterTheFormIsActiveAgain(true, false); }, "1.051.09880"},
      {"a dialog whose box the program gave the keyboard before its activation came (what was typed stays): "
       "what is typed follows the text",
       [] { return TypedAfterTheFormIsActiveAgain(false, false, true); }, "1.098801.05"},
      {"a refusal that names a box, answered with Return: that box has the keyboard with its text selected, and "
       "what is typed replaces it (the box that had the keyboard keeps its text)",
       [] {
         LevelsDialog form;
         if (!ShowLevels(form)) return std::string("not set up");
         form.refusePrice = true;
         input::Key(::GetFocus(), Qt::Key_Tab);
         input::Key(::GetFocus(), Qt::Key_End);
         WaysSettle();
         input::Key(::GetFocus(), Qt::Key_Return);
         WaysSettle();
         if (form.done != "refused") return "the form " + form.done;
         TypeWhereTheKeyboardIs("1.05");
         return "price " + form.Text(kLevelsPriceId).ToUtf8() + ", lots " + form.Text(kLevelsLotsId).ToUtf8();
       },
       "price 1.05, lots 1.3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.way);
    EXPECT_EQ(row.run(), row.expected);
    WaysSettle();
  }
}

constexpr UINT kLinesDialogId = 9305;
constexpr int kLinesNameId = 1001, kLinesBoxId = 1002, kLinesNotesId = 1003, kLinesBodyId = 1004;

// A formula's dialog: a name, the reference-line box (multi-line, takes Return), read-only notes,
// a multi-line rich-edit body, OK and Cancel.
DialogTemplate LinesTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 240, 160};
  t.caption = u"公式";
  const DWORD lines = WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  t.Add(u"Edit", u"MACD", kLinesNameId, 10, 10, 80, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL)
      .Add(u"Edit", u"0.00;", kLinesBoxId, 10, 30, 80, 40, lines)
      .Add(u"Edit", u"notes", kLinesNotesId, 100, 30, 80, 40, lines | ES_READONLY)
      .Add(u"RichEdit20W", u"X:CLOSE;", kLinesBodyId, 10, 80, 170, 40, lines)
      .Add(u"Button", u"OK", IDOK, 190, 10, 40, 14, WS_TABSTOP | BS_DEFPUSHBUTTON)
      .Add(u"Button", u"Cancel", IDCANCEL, 190, 30, 40, 14, WS_TABSTOP | BS_PUSHBUTTON);
  return t;
}
const bool linesTemplateRegistered = (RegisterDialogTemplate(kLinesDialogId, &LinesTemplate), true);

// One key in the lines dialog with the keyboard in box `at`, its caret at the end of its text: where
// the keyboard is after ("ended N" when the key ended the dialog), and the boxes' texts.
std::string KeyInALinesBox(int at, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  std::string out;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    WaysSettle();
    const HWND box = ::GetDlgItem(d.m_hWnd, at);
    ::SetFocus(box);
    ::SendMessageW(box, EM_SETSEL, 0x7FFF, 0x7FFF);
    WaysSettle();
    input::Key(box, key, modifiers);
    WaysSettle();
    const auto text = [&](int id) {
      CString t;
      d.GetDlgItemText(id, t);
      return t.ToUtf8();
    };
    out = d.IsModalLoopRunning() ? "focus " + std::to_string(::GetDlgCtrlID(::GetFocus())) : "ended";
    out += " [" + text(kLinesBoxId) + "][" + text(kLinesNotesId) + "][" + text(kLinesBodyId) + "]";
    return INT_PTR(0);
  });
  CDialog dialog(kLinesDialogId);
  const INT_PTR result = dialog.DoModal();
  CDialog::SetModalAnswerer(nullptr);
  if (out.rfind("ended", 0) == 0) out.insert(5, " " + std::to_string(result));
  return out;
}

TEST_F(DesktopFocusWaysTest, AMultiLineBoxPassesTabAndEscapeOnAndTakesReturnAndCtrlTab) {
  const struct {
    const char* what;
    int at;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string after;
  } rows[] = {
      {"Tab moves on, the lines kept", kLinesBoxId, Qt::Key_Tab, {}, "focus 1003 [0.00;][notes][X:CLOSE;]"},
      {"Shift+Tab moves back", kLinesBoxId, Qt::Key_Backtab, Qt::ShiftModifier, "focus 1001 [0.00;][notes][X:CLOSE;]"},
      {"Ctrl+Tab types a tab", kLinesBoxId, Qt::Key_Tab, Qt::ControlModifier, "focus 1002 [0.00;\t][notes][X:CLOSE;]"},
      {"Return is a new line", kLinesBoxId, Qt::Key_Return, {}, "focus 1002 [0.00;\n][notes][X:CLOSE;]"},
      {"Escape cancels the dialog", kLinesBoxId, Qt::Key_Escape, {}, "ended 2 [0.00;][notes][X:CLOSE;]"},
      {"Return in a read-only box is the dialog's", kLinesNotesId, Qt::Key_Return, {}, "ended 1 [0.00;][notes][X:CLOSE;]"},
      {"the rich-edit body passes Tab on", kLinesBodyId, Qt::Key_Tab, {}, "focus 1 [0.00;][notes][X:CLOSE;]"},
      {"and types Ctrl+Tab", kLinesBodyId, Qt::Key_Tab, Qt::ControlModifier, "focus 1004 [0.00;][notes][X:CLOSE;\t]"},
  };
  for (const auto& row : rows) EXPECT_EQ(KeyInALinesBox(row.at, row.key, row.modifiers), row.after) << row.what;
}

constexpr UINT kRememberDialogId = 9304;
constexpr int kRememberBoxId = 1001, kRememberCheckId = 1002, kRememberButtonId = 1003;

// The login window's shape: an account box, a plain check box (記住我) and a plain push button (登錄).
DialogTemplate RememberTemplate() {
  DialogTemplate t;
  t.rect = {0, 0, 200, 100};
  t.caption = u"登錄";
  t.Add(u"Edit", u"80001", kRememberBoxId, 10, 10, 100, 14, WS_TABSTOP | WS_BORDER)
      .Add(u"Button", u"記住我", kRememberCheckId, 10, 35, 60, 14, WS_TABSTOP | BS_AUTOCHECKBOX)
      .Add(u"Button", u"登錄", kRememberButtonId, 10, 60, 50, 16, WS_TABSTOP | BS_PUSHBUTTON);
  return t;
}
const bool rememberTemplateRegistered = (RegisterDialogTemplate(kRememberDialogId, &RememberTemplate), true);

// The keyboard's cues, as the desktop shows them: a window's controls draw no focus mark after a
// press by the pointer and show it again once keys move the keyboard (Tab). The window layer's own
// check box and push button follow the rule: each drawn with the keyboard reached by Tab differs
// from it drawn with the keyboard elsewhere; given the keyboard after a press, it is drawn as
// without it.
TEST_F(DesktopFocusWaysTest, TheKeyboardsCuesShowOnlyOnceKeysMoveTheKeyboard) {
  CDialog form(kRememberDialogId);
  ASSERT_TRUE(form.Create(kRememberDialogId));
  form.ShowWindow(SW_SHOWNORMAL);
  form.SetForegroundWindow();
  WaysSettle();
  const HWND box = ::GetDlgItem(form.m_hWnd, kRememberBoxId);
  const auto hidden = [&] { return (::SendMessageW(box, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0; };
  const auto press = [&] {
    input::Press(box, 5, 5);
    input::Release(box, 5, 5);
    WaysSettle();
  };
  press();
  EXPECT_TRUE(hidden()) << "cues shown after a press";
  for (int id : {kRememberCheckId, kRememberButtonId}) {
    SCOPED_TRACE(id == kRememberCheckId ? "check box" : "push button");
    const HWND control = ::GetDlgItem(form.m_hWnd, id);
    // Drawn with the keyboard elsewhere, and with it after a press (cues hidden).
    ::SetFocus(box);
    WaysSettle();
    const QImage away = RenderWindow(control);
    ::SetFocus(control);
    WaysSettle();
    ASSERT_EQ(::GetFocus(), control);
    EXPECT_EQ(RenderWindow(control), away) << "a focus mark with the cues hidden";
    // Reached by Tab: the cues show, and so does its mark.
    ::SetFocus(::GetDlgItem(form.m_hWnd, id - 1));
    input::Key(::GetFocus(), Qt::Key_Tab);
    WaysSettle();
    ASSERT_EQ(::GetFocus(), control);
    EXPECT_FALSE(hidden()) << "Tab left the cues hidden";
    const QImage marked = RenderWindow(control);
    EXPECT_NE(marked, away) << "no focus mark where Tab brought the keyboard";
    RenderWindowToPng(control, std::string(VRM2_TEST_OUTPUT_DIR) + "/platform-win-qt/" +
                                   (id == kRememberCheckId ? "remember-check-marked.png" : "remember-button-marked.png"));
    press();
    EXPECT_TRUE(hidden()) << "a press left the cues shown";
  }
}

}  // namespace
