// The keys table of the program's windows: one row per top-level window (per opening of it), and
// for each row what the keyboard does there, checked the same way for every window; a window
// embedded in another with a walk of its own has an EmbeddedRow (below) for each place it lies. The window
// opens as the program opens it; then: where the keyboard is as it opens, the Tab walk once round
// (and Shift+Tab back), the keyboard's mark on every stop that is not a text box or a list, Space
// on each button (what a click by the pointer does), Return on each button and in each box, the
// arrows on a group or a tab strip, Escape, the window's close (as the window manager asks), and
// where the keyboard is once the window has gone. What a key "does" is read off the window and
// the program, never off the code's own bookkeeping: whether the window is still up, how a modal
// run ended, which windows and boxes it opened, what its controls show, the messages its controls
// posted to it. The rows live beside each library's tests; KeysTableCoverageTest requires a row
// for every window class the program declares.
#pragma once

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/ShowMessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/ListBox.h"
#include "platform/win/qt/ListCtrl.h"
#include "platform/win/qt/TabCtrl.h"
#include "platform/win/qt/TreeCtrl.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/UiProbe.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WndTestKit.h"

namespace keystable {

// What a key does, in the table's words.
enum class Does {
  kNothing,   // nothing the table can see changes, the window stays
  kConfirms,  // what a click on the row's confirm button does
  kCancels,   // what a click on the row's cancel button does (a row without one: the window goes)
  kTypes,     // the box takes it as text (a multi-line box's new line)
  kClicks,    // the focused control's click (a button's Return)
  kGoes,      // the window goes, with an answer of its own (a box closed unanswered)
};

inline const char* Name(Does d) {
  switch (d) {
    case Does::kNothing: return "nothing";
    case Does::kConfirms: return "confirms";
    case Does::kCancels: return "cancels";
    case Does::kTypes: return "types";
    case Does::kClicks: return "clicks";
    case Does::kGoes: return "goes";
  }
  return "?";
}

struct Row {
  Row(std::string window, std::string opening, std::function<CWnd*()> open, std::vector<UINT> walk)
      : window(std::move(window)), opening(std::move(opening)), open(std::move(open)), walk(std::move(walk)) {}

  std::string window;   // the window's class as the program declares it ("CDlgSysSetting")
  std::string opening;  // which opening of it, for a window with several rows
  // Opens the window as the program does and returns it; a modal window returns null and the
  // table takes it as its modal run starts.
  std::function<CWnd*()> open;
  // The controls Tab reaches, once round from the one that has the keyboard as the window opens.
  std::vector<UINT> walk;
  // Brings the opened window to the state the row is about (another page of it), before each check.
  std::function<void(CWnd&)> prepare;
  // Where the keyboard is as the window opens: the walk's first control (0), or anywhere
  // (kAnywhere) for a window the program opens again in the state it was left.
  static constexpr UINT kAnywhere = UINT(-1);
  UINT opensOn = 0;
  Does enter = Does::kConfirms;        // Return in a box (or on a check, a radio, a tab strip)
  Does buttonEnter = Does::kClicks;    // Return on a focused push button
  Does escape = Does::kCancels;
  Does close = Does::kCancels;         // the window manager's close (Alt+F4)
  UINT confirm = IDOK, cancel = IDCANCEL;
  // Boxes whose Return is a button's click (a search box's search), each with the button.
  std::vector<std::pair<UINT, UINT>> boxClicks;
  // Controls of the walk whose click shows nothing the table reads (they still must take Space
  // as a click does).
  std::vector<UINT> quiet;
  // Lists of rows (a grid) of the walk that hold no row as the window opens: they still take the
  // keyboard, but have no row to mark or to move to, so the arrows must move nothing.
  std::vector<UINT> empty;
  // Puts a window away that a check left up (default: it is destroyed, or ended when modal).
  std::function<void(CWnd&)> dismiss;
  // Waits, after each key or click, until what it started away from the window's thread (a
  // worker's job) has come to where it rests, so that the outcome is read at the same point of it
  // every time and not wherever a loaded machine had got to.
  std::function<void(CWnd&)> settle;
  // The keyboard goes back where it was before the window opened once the window has gone.
  bool keysBack = true;
  // The message boxes it asks are the program's own box (CDlgMessage): the row is such a box.
  bool realBoxes = false;
  // The class the test opens in its place when that is a test's own subclass of it (empty: the
  // window's class).
  std::string shownAs;
  // A window that has no tab stop at all (its walk empty) says why here: a finding of the table,
  // which holds as long as the window keeps no control Tab reaches.
  std::string finding;
};

// How the last modal run a row opened ended: its open stores it (return Ran(d.DoModal())).
inline int& LastModal() {
  static int result = -1;
  return result;
}
inline CWnd* Ran(INT_PTR result) {
  LastModal() = int(result);
  return nullptr;
}

// A window of the user's with a box that has the keyboard, for a row's window to belong to: where
// the keyboard must come back once the row's window has gone.
struct KeysOwner {
  RecordingWnd window;
  CWnd box;
  bool Create() {
    if (!window.CreatePopup({60, 60, 700, 560}) ||
        !box.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 24, window.m_hWnd, 7))
      return false;
    window.SetForegroundWindow();
    box.SetFocus();
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      PumpMessages();
    }
    return ::GetFocus() == box.m_hWnd;
  }
  ~KeysOwner() {
    if (window.m_hWnd) window.DestroyWindow();
  }
};

// Makes `box` a box of `parent`, shows `parent` and gives `box` the keyboard: where it must come
// back once a row's window over `parent` has gone. False when the box could not be made.
inline bool KeysInABoxOf(CWnd& parent, CWnd& box) {
  if (!box.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 24, parent.m_hWnd, 7)) return false;
  parent.ShowWindow(SW_SHOW);
  parent.SetForegroundWindow();
  box.SetFocus();
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    PumpMessages();
  }
  return true;
}

// What the program shows after a key, read off the window.
struct Outcome {
  bool up = true;                         // the window still shown
  int result = -1;                        // how its modal run ended (-1: it did not)
  std::vector<std::string> opened;        // windows and boxes it opened meanwhile
  std::vector<std::string> controls;      // each control: class, text, shown, enabled, checked
  std::vector<std::string> posted;        // messages its controls posted to it: number and wParam

  // The same effect: up, result, opened and controls alike.
  bool SameEffect(const Outcome& o) const {
    return up == o.up && result == o.result && opened == o.opened && controls == o.controls;
  }
  bool operator==(const Outcome& o) const { return SameEffect(o) && posted == o.posted; }
  // The same end: both gone alike (what a gone window's controls showed last, such as where its
  // keys were, is no effect), or the same effect.
  bool SameEnd(const Outcome& o) const {
    return !up && !o.up ? result == o.result && opened == o.opened : SameEffect(o);
  }
  std::string Describe() const {
    std::string s = std::string(up ? "up" : "gone") + " result " + std::to_string(result) + "; opened:";
    for (const std::string& o : opened) s += " " + o;
    s += "; posted:";
    for (const std::string& p : posted) s += " " + p;
    return s;
  }
  // What differs in the controls from `o`'s.
  std::string ControlsBeside(const Outcome& o) const {
    std::string s;
    for (const std::string& c : controls)
      if (std::find(o.controls.begin(), o.controls.end(), c) == o.controls.end()) s += "\n  + " + c;
    for (const std::string& c : o.controls)
      if (std::find(controls.begin(), controls.end(), c) == controls.end()) s += "\n  - " + c;
    return s;
  }
};

inline std::string TypeName(const CWnd* w) {
  if (!w) return "?";
  const char* mangled = typeid(*w).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  std::free(plain);
  return name;
}

inline std::string ClassOf(HWND h) {
  WCHAR buffer[128] = {};
  ::GetClassNameW(h, buffer, 128);
  return CString(buffer).ToUtf8();
}

inline void Settle() {
  for (int i = 0; i < 6; ++i) {
    QApplication::processEvents();
    PumpMessages();
  }
}

inline UINT DlgCode(HWND h) { return UINT(::SendMessageW(h, WM_GETDLGCODE, 0, 0)); }
// A box the keyboard types into (an edit, a combo box's edit).
inline bool IsBox(HWND h) { return (DlgCode(h) & DLGC_HASSETSEL) != 0; }
inline bool IsPushButton(HWND h) { return (DlgCode(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }
inline bool IsButton(HWND h) { return IsPushButton(h) || (DlgCode(h) & DLGC_BUTTON) != 0; }
// A control that shows the keyboard by its caret or its selection, not by a mark.
inline bool ShowsSelection(HWND h) {
  static const std::set<std::string> lists = {"Edit", "ComboBox", "ListBox", "SysListView32", "SysTreeView32",
                                              "RichEdit20W", "SysMonthCal32", "SysDateTimePick32"};
  return IsBox(h) || lists.count(ClassOf(h)) > 0;
}

// The windows shown now that have no parent (top-level), and their classes.
inline std::vector<HWND> ShownTopLevels() {
  std::vector<HWND> out;
  ::EnumWindows(
      [](HWND h, LPARAM l) -> BOOL {
        if (::IsWindowVisible(h) && !(::GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
          reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      LPARAM(&out));
  return out;
}

inline std::string WindowName(HWND h) {
  const CWnd* w = CWnd::FromHandlePermanent(h);
  return w ? TypeName(w) : ClassOf(h);
}

// The table's runner: opens a row's window, acts in it, reads the outcome.
class Runner {
 public:
  // A check: `act` works in the opened window (its class matches the row's), then the outcome is
  // read; the window is put away unless it went. The keyboard's place before the opening is kept
  // for the check of where it comes back.
  Outcome Measure(const Row& row, const std::function<void(CWnd&)>& act, HWND* focusAfter = nullptr) {
    Outcome out;
    std::vector<HWND> before = ShownTopLevels();
    bool ran = false;
    int depth = 0;
    std::vector<std::string> opened;
    HWND window = nullptr;
    const auto run = [&](CWnd& w, CDialog* modal) {
      ran = true;
      window = w.m_hWnd;
      EXPECT_EQ(TypeName(&w), row.shownAs.empty() ? row.window : row.shownAs) << "the row opens another window";
      Settle();
      if (row.prepare) {
        row.prepare(w);
        Settle();
      }
      StartPosted(w.m_hWnd);
      before = ShownTopLevels();
      act(w);
      Settle();
      if (row.settle) {
        row.settle(w);
        Settle();
      }
      out = Read(w, modal, before, opened);
      StopPosted();
    };
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      if (!ran && depth == 0) {
        ++depth;
        run(d, &d);
        --depth;
        if (d.IsModalLoopRunning()) {
          if (row.dismiss) row.dismiss(d);
          else d.EndDialog(IDCANCEL);
        }
        return IDCANCEL;
      }
      opened.push_back(TypeName(&d));
      return IDCANCEL;
    });
    if (!row.realBoxes) {
      SetMessageBoxHook([&](const CString& text, UINT, HWND) {
        opened.push_back("box: " + text.ToUtf8());
        return 2;
      });
      SetMessageBoxService([&](HWND, const CString& text, const CString&, UINT) {
        opened.push_back("box: " + text.ToUtf8());
        return IDCANCEL;
      });
    }
    SetFileDialogService([&](const FileDialogRequest&, CString*) {
      opened.push_back("file dialog");
      return false;
    });
    SetColorDialogService([&](COLORREF, COLORREF*) {
      opened.push_back("colour dialog");
      return false;
    });
    SetFontDialogService([&](LOGFONTW*, COLORREF*) {
      opened.push_back("font dialog");
      return false;
    });
    const HWND focusBefore = ::GetFocus();
    LastModal() = -1;
    CWnd* modeless = row.open();
    if (!modeless && out.result == 0) out.result = LastModal();
    if (modeless && !ran) {
      run(*modeless, nullptr);
      if (::IsWindow(modeless->m_hWnd) && modeless->IsWindowVisible()) {
        if (row.dismiss) row.dismiss(*modeless);
        else modeless->DestroyWindow();
      }
    }
    Settle();
    EXPECT_TRUE(ran) << row.window << " did not open";
    if (focusAfter) *focusAfter = ::GetFocus();
    lastFocusBefore = focusBefore;
    CDialog::SetModalAnswerer(nullptr);
    SetMessageBoxHook(nullptr);
    SetMessageBoxService(nullptr);
    SetFileDialogService(nullptr);
    SetColorDialogService(nullptr);
    SetFontDialogService(nullptr);
    (void)window;
    return out;
  }

  HWND lastFocusBefore = nullptr;

 private:
  Outcome Read(CWnd& w, CDialog* modal, const std::vector<HWND>& before, std::vector<std::string>& opened) {
    Outcome out;
    const bool alive = ::IsWindow(w.m_hWnd);
    const bool ended = modal && !modal->IsModalLoopRunning();
    out.up = alive && !ended && w.IsWindowVisible();
    out.result = ended ? 0 : -1;  // the run's result itself once it has returned
    for (HWND h : ShownTopLevels())
      if (std::find(before.begin(), before.end(), h) == before.end() && h != w.m_hWnd) opened.push_back(WindowName(h));
    out.opened = opened;
    if (alive) {
      ::EnumChildWindows(
          w.m_hWnd,
          [](HWND h, LPARAM l) -> BOOL {
            CString text;
            const int length = ::GetWindowTextLengthW(h);
            text.GetBufferSetLength(length);
            ::GetWindowTextW(h, text.GetBuffer(), length + 1);
            text.ReleaseBuffer();
            std::string line = ClassOf(h) + " " + std::to_string(::GetDlgCtrlID(h)) + " '" + text.ToUtf8() + "'" +
                               (::IsWindowVisible(h) ? " shown" : "") + (::IsWindowEnabled(h) ? "" : " off");
            if (ClassOf(h) == "Button") line += " check " + std::to_string(::SendMessageW(h, BM_GETCHECK, 0, 0));
            if (ClassOf(h) == "ListBox" || ClassOf(h) == "ComboBox") {
              const bool list = ClassOf(h) == "ListBox";
              line += " items " + std::to_string(::SendMessageW(h, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0)) +
                      " pick " + std::to_string(::SendMessageW(h, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
            }
            // What a list, a tree or a tab control shows picked.
            if (CWnd* c = CWnd::FromHandlePermanent(h)) {
              if (auto* tabs = dynamic_cast<CTabCtrl*>(c)) line += " tab " + std::to_string(tabs->GetCurSel());
              if (auto* list = dynamic_cast<CListCtrl*>(c))
                line += " items " + std::to_string(list->GetItemCount()) + " pick " +
                        std::to_string(list->GetNextItem(-1, LVNI_SELECTED));
              if (auto* tree = dynamic_cast<CTreeCtrl*>(c))
                if (HTREEITEM picked = tree->GetSelectedItem()) line += " pick '" + tree->GetItemText(picked).ToUtf8() + "'";
            }
            reinterpret_cast<std::vector<std::string>*>(l)->push_back(line);
            return TRUE;
          },
          LPARAM(&out.controls));
    }
    // The named spots its controls offer (a grid's cells and the one with the keys).
    if (alive) {
      const QJsonArray windows = QJsonDocument::fromJson(CUiProbe::LayoutJson())["windows"].toArray();
      for (const QJsonValue& v : windows) {
        const QJsonObject o = v.toObject();
        const HWND h = HWND(quintptr(o["hwnd"].toString().toULongLong()));
        if (h != w.m_hWnd && !::IsChild(w.m_hWnd, h)) continue;
        for (const QJsonValue& spot : o["spots"].toArray())
          out.controls.push_back("spot " + std::to_string(::GetDlgCtrlID(h)) + " " +
                                 spot.toObject()["name"].toString().toStdString() + " '" +
                                 spot.toObject()["text"].toString().toStdString() + "'");
      }
    }
    out.posted = posted_;
    return out;
  }

  void StartPosted(HWND window) {
    posted_.clear();
    watched_ = window;
    CMessageQueue::Instance().SetDeliveryObserver([this](const MSG& m) {
      if (m.message == WM_TIMER || m.message == WM_PAINT || (m.message < WM_USER && m.message != WM_COMMAND)) return;
      if (m.hwnd != watched_ && !::IsChild(watched_, m.hwnd)) return;
      posted_.push_back(std::to_string(m.message) + "/" + std::to_string(LOWORD(m.wParam)));
    });
  }
  void StopPosted() { CMessageQueue::Instance().SetDeliveryObserver(nullptr); }

  std::vector<std::string> posted_;
  HWND watched_ = nullptr;
};

// The window's control `id` (a control of a page inside it too), a shown one first; `nth` picks
// among the shown controls that share the id (two buttons of one id), in their order.
inline HWND Control(CWnd& w, UINT id, int nth = 0) {
  struct Search {
    UINT id;
    std::vector<HWND> shown;
    HWND any = nullptr;
  } search{id, {}};
  ::EnumChildWindows(
      w.m_hWnd,
      [](HWND h, LPARAM l) -> BOOL {
        auto* s = reinterpret_cast<Search*>(l);
        if (UINT(::GetDlgCtrlID(h)) != s->id) return TRUE;
        if (!s->any) s->any = h;
        if (::IsWindowVisible(h)) s->shown.push_back(h);
        return TRUE;
      },
      LPARAM(&search));
  if (nth < int(search.shown.size())) return search.shown[std::size_t(nth)];
  return search.shown.empty() ? search.any : nullptr;
}
// The control id of where the keyboard is, relative to the window: 0 when it is on the window
// itself, -1 when it is elsewhere.
inline int FocusId(CWnd& w) {
  const HWND f = ::GetFocus();
  if (f == w.m_hWnd) return 0;
  if (!f || !::IsChild(w.m_hWnd, f)) return -1;
  // A combo box's edit stands for its combo box.
  HWND h = f;
  while (::GetParent(h) && ::GetParent(h) != w.m_hWnd && !(::GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP))
    h = ::GetParent(h);
  return ::GetDlgCtrlID(h);
}
inline void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  if (const HWND f = ::GetFocus()) input::Key(f, key, modifiers);
  Settle();
}
// A click where a hand clicks the control: a check box or a radio on its box at the left (its
// label may not reach the middle), anything else in its middle.
inline void ClickOn(HWND control) {
  CRect rc;
  ::GetClientRect(control, &rc);
  const bool box = IsButton(control) && !IsPushButton(control) && ClassOf(control) == "Button";
  input::Click(control, box ? std::min(6, rc.Width() / 2) : rc.CenterPoint().x, rc.CenterPoint().y);
  Settle();
}
inline void CloseAsTheManagerDoes(CWnd& w) {
  if (QWidget* widget = input::Widget(w.m_hWnd)) widget->window()->close();
  Settle();
}
// The window's controls found again in a fresh opening: the id's control of the window.
inline void FocusOn(CWnd& w, UINT id, int nth = 0) {
  if (const HWND h = Control(w, id, nth)) ::SetFocus(h);
  Settle();
}

// The control `h` (of id `id`) draws a mark while it has the keyboard that it does not draw
// without it.
inline void ExpectMarkWithKeys(HWND h, UINT id) {
  // The window's keyboard cues shown, as a key moving the keyboard shows them.
  ::SendMessageW(::GetAncestorWindow(h), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  ::SetFocus(nullptr);
  ::InvalidateRect(h, nullptr, FALSE);
  Settle();
  const QImage away = RenderWindow(h);
  ::SetFocus(h);
  ::InvalidateRect(h, nullptr, FALSE);
  Settle();
  EXPECT_NE(RenderWindow(h), away) << "control " << id << " (" << ClassOf(h) << ") draws no mark with the keyboard";
}

// All the table's checks of one row.
inline void CheckRow(const Row& row) {
  SCOPED_TRACE(row.window + (row.opening.empty() ? "" : " (" + row.opening + ")"));
  Runner runner;
  if (row.walk.empty()) {
    // A finding: the window has no control Tab reaches; Escape and its close still act.
    ASSERT_FALSE(row.finding.empty()) << "a window with no tab stop at all is a finding: say it in the row";
    runner.Measure(row, [&](CWnd& w) {
      const HWND before = ::GetFocus();
      Press(Qt::Key_Tab);
      EXPECT_TRUE(::GetFocus() == before || FocusId(w) <= 0) << "Tab reached control " << FocusId(w) << ": give the row its walk";
    });
  }

  // Where the keyboard is as the window opens, the walk once round and back.
  if (!row.walk.empty()) runner.Measure(row, [&](CWnd& w) {
    if (row.opensOn != Row::kAnywhere) {
      EXPECT_EQ(FocusId(w), int(row.opensOn ? row.opensOn : row.walk.front()))
          << "the keyboard is not where it belongs as the window opens";
    }
    FocusOn(w, row.walk.front());
    std::vector<UINT> walk;
    const HWND start = ::GetFocus();
    for (std::size_t i = 0; i < row.walk.size() + 40; ++i) {
      walk.push_back(UINT(FocusId(w)));
      Press(Qt::Key_Tab);
      if (::GetFocus() == start) break;
    }
    EXPECT_EQ(walk, row.walk) << "the Tab walk";
    FocusOn(w, row.walk.front());
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusId(w), int(row.walk.back())) << "Shift+Tab from the first stop";
  });

  // The mark on every stop that shows no caret or selection.
  runner.Measure(row, [&](CWnd& w) {
    for (std::size_t at = 0; at < row.walk.size(); ++at) {
      const UINT id = row.walk[at];
      const HWND h = Control(w, id, int(std::count(row.walk.begin(), row.walk.begin() + std::ptrdiff_t(at), id)));
      if (!h || ShowsSelection(h) || std::count(row.empty.begin(), row.empty.end(), id)) continue;
      ExpectMarkWithKeys(h, id);
    }
  });

  const Outcome idle = runner.Measure(row, [](CWnd&) {});
  EXPECT_TRUE(idle.up) << "the window does not stay up";
  const auto clickOutcome = [&](UINT id, int nth = 0) {
    return runner.Measure(row, [&](CWnd& w) {
      if (const HWND h = Control(w, id, nth)) ClickOn(h);
    });
  };
  const auto keyOutcome = [&](UINT id, int nth, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    return runner.Measure(row, [&](CWnd& w) {
      FocusOn(w, id, nth);
      Press(key, modifiers);
    });
  };
  const auto hasControl = [&](UINT id) {
    bool has = false;
    runner.Measure(row, [&](CWnd& w) { has = Control(w, id) && ::IsWindowVisible(Control(w, id)); });
    return has;
  };
  const bool hasConfirm = row.confirm && hasControl(row.confirm);
  const bool hasCancel = row.cancel && hasControl(row.cancel);
  const Outcome confirmed = hasConfirm ? clickOutcome(row.confirm) : Outcome{};
  const Outcome cancelled = hasCancel ? clickOutcome(row.cancel) : Outcome{};
  // What a key expected to do `d` must have done, against its outcome.
  const auto expectDoes = [&](Does d, const Outcome& got, const Outcome& clicked, const std::string& what) {
    switch (d) {
      case Does::kNothing:
        EXPECT_TRUE(got.SameEffect(idle)) << what << " did something: " << got.Describe() << got.ControlsBeside(idle);
        break;
      case Does::kConfirms:
        if (hasConfirm) {
          EXPECT_TRUE(got.SameEnd(confirmed)) << what << ": " << got.Describe() << " / confirm: " << confirmed.Describe();
        } else {
          EXPECT_FALSE(got.up) << what << " left the window up";
        }
        break;
      case Does::kCancels:
        if (hasCancel) {
          EXPECT_TRUE(got.SameEnd(cancelled)) << what << ": " << got.Describe() << " / cancel: " << cancelled.Describe()
                                                 << got.ControlsBeside(cancelled);
        } else {
          EXPECT_FALSE(got.up) << what << " left the window up";
        }
        break;
      case Does::kTypes:
        EXPECT_TRUE(got.up) << what;
        EXPECT_NE(got.controls, idle.controls) << what << " typed nothing";
        break;
      case Does::kClicks:
        // The same effect, and the same first message posted (what the control's click sends; a
        // job it starts may post more on its own time).
        EXPECT_TRUE(got.SameEffect(clicked) && got.posted.empty() == clicked.posted.empty() &&
                    (got.posted.empty() || got.posted.front() == clicked.posted.front()))
            << what << ": " << got.Describe() << " / click: " << clicked.Describe() << got.ControlsBeside(clicked);
        break;
      case Does::kGoes:
        EXPECT_FALSE(got.up) << what << " left the window up";
        EXPECT_TRUE(got.opened.empty()) << what << ": " << got.Describe();
        break;
    }
  };

  for (std::size_t at = 0; at < row.walk.size(); ++at) {
    const UINT id = row.walk[at];
    const int nth = int(std::count(row.walk.begin(), row.walk.begin() + std::ptrdiff_t(at), id));
    SCOPED_TRACE("control " + std::to_string(id) + (nth ? " #" + std::to_string(nth + 1) : ""));
    bool button = false, push = false, box = false, arrows = false, keepsReturn = false;
    runner.Measure(row, [&](CWnd& w) {
      if (const HWND h = Control(w, id, nth)) {
        button = IsButton(h), push = IsPushButton(h), box = IsBox(h);
        // A multi-line box that takes Return as a new line.
        MSG enter{};
        enter.hwnd = h, enter.message = WM_KEYDOWN, enter.wParam = VK_RETURN;
        keepsReturn = box && (::SendMessageW(h, WM_GETDLGCODE, VK_RETURN, LPARAM(&enter)) & DLGC_WANTALLKEYS);
        arrows = !box && (DlgCode(h) & DLGC_WANTARROWS) && !ShowsSelection(h);
      }
    });
    if (button) {
      const Outcome clicked = clickOutcome(id, nth);
      if (std::find(row.quiet.begin(), row.quiet.end(), id) == row.quiet.end()) {
        EXPECT_FALSE(clicked == idle) << "its click shows nothing";
      }
      expectDoes(Does::kClicks, keyOutcome(id, nth, Qt::Key_Space), clicked, "Space");
      expectDoes(push ? row.buttonEnter : row.enter, keyOutcome(id, nth, Qt::Key_Return), clicked, "Return");
    }
    const auto clickedBy = std::find_if(row.boxClicks.begin(), row.boxClicks.end(), [&](const auto& b) { return b.first == id; });
    if (box && clickedBy != row.boxClicks.end()) {
      expectDoes(Does::kClicks, keyOutcome(id, nth, Qt::Key_Return), clickOutcome(clickedBy->second), "Return in the box");
    } else if (box) {
      expectDoes(keepsReturn ? Does::kTypes : row.enter, keyOutcome(id, nth, Qt::Key_Return), idle, "Return in the box");
    }
    if (arrows) {
      // A row of choices moves sideways, a list of rows (a grid's one entry column) up and down.
      bool moves = false;
      for (Qt::Key arrow : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up})
        moves = moves || !(keyOutcome(id, nth, arrow) == idle);
      if (std::count(row.empty.begin(), row.empty.end(), id)) {
        EXPECT_FALSE(moves) << "the arrows moved in a list said to be empty: drop it from the row's empty lists";
      } else {
        EXPECT_TRUE(moves) << "the arrows move nothing";
      }
    }
  }

  // Escape and the window's close, and where the keyboard is after.
  HWND after = nullptr;
  const Outcome escaped = runner.Measure(row, [&](CWnd&) { Press(Qt::Key_Escape); }, &after);
  expectDoes(row.escape, escaped, idle, "Escape");
  if (!escaped.up && row.keysBack && runner.lastFocusBefore) {
    EXPECT_EQ(after, runner.lastFocusBefore) << "the keyboard is not back where it was after Escape";
  }
  const Outcome closed = runner.Measure(row, [&](CWnd& w) { CloseAsTheManagerDoes(w); }, &after);
  expectDoes(row.close, closed, idle, "the window's close");
  if (!closed.up && row.keysBack && runner.lastFocusBefore) {
    EXPECT_EQ(after, runner.lastFocusBefore) << "the keyboard is not back where it was after the close";
  }
}

// A window inside another (a panel docked in the main window or carried by a floating one, a strip
// or cards inside a view) whose controls make a Tab walk of its own. It is neither opened nor put
// away as a top-level row's window is: `show` brings it where the row is about (docked, floating,
// its first page) with the keyboard on the walk's first stop, before every check. The row then
// checks the walk round and back by what each stop reads, the keyboard's mark, Space and Return on
// each button against its click, Escape, and after each move of the window (a dock, an undock, a
// close) which control the keyboard is on, and that it is one that takes keys.
struct EmbeddedRow {
  // A stop of the walk: its control's id, and the words it reads (empty: a list or a strip whose
  // words the row does not name).
  struct Stop {
    UINT id;
    std::string words;
  };
  // A move of the window, and where the keys must land after it.
  struct Move {
    std::string what;                // as the user does it ("F12 on the list")
    UINT from;                       // the stop the keys are on as it is done (0: the first)
    std::function<void(CWnd&)> act;  // does it
    std::function<bool()> done;      // the window has moved (it floats, it is docked, it is gone)
    std::string landsOn;             // where the keys belong after it, in the user's words
    std::function<HWND()> expected;  // that control (or a control inside it), found after the move
  };

  EmbeddedRow(std::string window, std::string opening, std::function<CWnd*()> show, std::vector<Stop> walk)
      : window(std::move(window)), opening(std::move(opening)), show(std::move(show)), walk(std::move(walk)) {}

  std::string window;   // the window's class as the program declares it ("CDlgIndent")
  std::string opening;  // where it lies for this row ("docked", "floating")
  std::function<CWnd*()> show;
  std::vector<Stop> walk;
  // Lists of rows (a grid) of the walk that hold no row as the window shows: they take the
  // keyboard, but have no row to mark it on.
  std::vector<UINT> empty;
  // Escape leaves the window where it is and the keyboard on its stop (false: Escape is a move).
  bool escapeStays = true;
  std::vector<Move> moves;
  // Waits, after each key or click, until what it started away from the window's thread (a
  // download that ends in a page or a box) has come to where it rests.
  std::function<void(CWnd&)> settle;
  // Waits until `done` holds, within the suite's wait budget; false when it never did.
  std::function<bool(const std::function<bool()>&)> waitUntil = [](const std::function<bool()>& done) {
    Settle();
    return done();
  };
};

// The control with the keyboard, as the user reads it: its id in the window and its words.
inline std::string KeysOn(CWnd& w) {
  const int id = FocusId(w);
  if (id < 0) return "a control of another window (" + (::GetFocus() ? WindowName(::GetFocus()) : "none") + ")";
  CString text;
  if (const HWND f = ::GetFocus()) {
    const int length = ::GetWindowTextLengthW(f);
    text.GetBufferSetLength(length);
    ::GetWindowTextW(f, text.GetBuffer(), length + 1);
    text.ReleaseBuffer();
  }
  return std::to_string(id) + " '" + text.ToUtf8() + "'";
}

inline void CheckEmbeddedRow(const EmbeddedRow& row) {
  SCOPED_TRACE(row.window + " (" + row.opening + ")");
  ASSERT_FALSE(row.walk.empty()) << "an embedded window's row names its walk";
  const auto shown = [&]() -> CWnd* {
    CWnd* w = row.show();
    Settle();
    EXPECT_TRUE(w && ::IsWindow(w->m_hWnd) && w->IsWindowVisible()) << "the window is not shown";
    if (!w || !::IsWindow(w->m_hWnd)) return nullptr;
    EXPECT_EQ(TypeName(w), row.window) << "the row shows another window";
    EXPECT_EQ(FocusId(*w), int(row.walk.front().id)) << "the keyboard is not on the first stop";
    return w;
  };
  const auto expectedReads = [](const EmbeddedRow::Stop& s) {
    return std::to_string(s.id) + (s.words.empty() ? "" : " '" + s.words + "'");
  };
  // What the stop with the keys reads, in as many words as the row names for `s`.
  const auto reads = [](CWnd& w, const EmbeddedRow::Stop& s) {
    const std::string on = KeysOn(w);
    return s.words.empty() && FocusId(w) >= 0 ? on.substr(0, on.find(' ')) : on;
  };

  // Tab once round and Shift+Tab back, read stop by stop.
  for (const bool back : {false, true}) {
    CWnd* w = shown();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> got, want;
    for (std::size_t i = 0; i <= row.walk.size(); ++i) {
      const std::size_t at = back ? (row.walk.size() - i) % row.walk.size() : i % row.walk.size();
      want.push_back(expectedReads(row.walk[at]));
      got.push_back(reads(*w, row.walk[at]));
      if (i < row.walk.size()) Press(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::KeyboardModifiers());
    }
    EXPECT_EQ(got, want) << (back ? "Shift+Tab back" : "the Tab walk") << ", once round to the first stop";
  }

  // The mark on every stop that shows no caret or picked row.
  if (CWnd* w = shown()) {
    for (const EmbeddedRow::Stop& s : row.walk) {
      const HWND h = Control(*w, s.id);
      if (!h || ShowsSelection(h) || std::count(row.empty.begin(), row.empty.end(), s.id)) continue;
      ExpectMarkWithKeys(h, s.id);
    }
  }

  // Space and Return on each button do what its click does: the first message the click posts
  // to the window that the window hears nothing of while no key is pressed (its quotes go on
  // meanwhile), and the same windows and boxes opened.
  Runner runner;
  Row measured{row.window, row.opening, [&]() -> CWnd* { return shown(); }, {}};
  measured.dismiss = [](CWnd&) {};
  measured.settle = row.settle;
  const Outcome idle = runner.Measure(measured, [](CWnd&) { Settle(); });
  const auto number = [](const std::string& p) { return p.substr(0, p.find('/')); };
  const auto told = [&](const Outcome& o) {
    for (const std::string& p : o.posted)
      if (std::none_of(idle.posted.begin(), idle.posted.end(), [&](const std::string& q) { return number(q) == number(p); }))
        return p;
    return std::string();
  };
  for (const EmbeddedRow::Stop& s : row.walk) {
    bool button = false;
    runner.Measure(measured, [&](CWnd& w) { button = Control(w, s.id) && IsButton(Control(w, s.id)); });
    if (!button) continue;
    SCOPED_TRACE("control " + expectedReads(s));
    const Outcome clicked = runner.Measure(measured, [&](CWnd& w) { ClickOn(Control(w, s.id)); });
    EXPECT_FALSE(told(clicked).empty()) << "its click tells the window nothing: " << clicked.Describe();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
      const Outcome pressed = runner.Measure(measured, [&](CWnd& w) {
        FocusOn(w, s.id);
        Press(key);
      });
      EXPECT_TRUE(told(pressed) == told(clicked) && pressed.opened == clicked.opened)
          << (key == Qt::Key_Space ? "Space" : "Return") << ": " << pressed.Describe() << " / click: " << clicked.Describe();
    }
  }

  // Escape leaves the window and the keys where they are.
  if (row.escapeStays) {
    if (CWnd* w = shown()) {
      Press(Qt::Key_Escape);
      EXPECT_TRUE(::IsWindow(w->m_hWnd) && w->IsWindowVisible()) << "Escape put the window away";
      EXPECT_EQ(reads(*w, row.walk.front()), expectedReads(row.walk.front())) << "Escape moved the keys";
    }
  }

  // Each move, from its stop: the keys land where the row says, on a shown, enabled control of
  // the window that is now active.
  for (const EmbeddedRow::Move& m : row.moves) {
    SCOPED_TRACE(m.what);
    CWnd* w = shown();
    ASSERT_NE(w, nullptr);
    if (m.from) FocusOn(*w, m.from);
    m.act(*w);
    EXPECT_TRUE(row.waitUntil(m.done)) << "the window did not move";
    const bool landed = row.waitUntil([&] {
      const HWND f = ::GetFocus();
      const HWND expected = m.expected();
      return f && expected && (f == expected || ::IsChild(expected, f));
    });
    const HWND f = ::GetFocus();
    EXPECT_TRUE(landed) << "the keys are not on " << m.landsOn << " but on "
                        << (f ? WindowName(f) + " " + std::to_string(::GetDlgCtrlID(f)) : std::string("no window"));
    if (landed) {
      EXPECT_TRUE(::IsWindowVisible(f) && ::IsWindowEnabled(f)) << m.landsOn << " does not take keys";
      EXPECT_EQ(::GetActiveWindow(), ::GetAncestorWindow(f)) << "the window with the keys is not the active one";
    }
  }
}

}  // namespace keystable
