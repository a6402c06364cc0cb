#include "platform/win/qt/Wnd.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <map>
#include <memory>

#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DesktopSession.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/GdiPlus.h"
#include "platform/win/qt/InputRouter.h"
#include "platform/win/qt/NativeWindow.h"
#include "platform/win/qt/Rgn.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WindowManager.h"

namespace {

// The message each CWnd is processing, innermost last (for Default()).
struct CurrentMessage {
  MSG msg;
  CurrentMessage* outer;
};
CurrentMessage* g_current = nullptr;

struct MessageScope {
  CurrentMessage cur;
  MessageScope(HWND h, UINT m, WPARAM w, LPARAM l) : cur{MSG{h, m, w, l, 0, {}}, g_current} { g_current = &cur; }
  ~MessageScope() { g_current = cur.outer; }
};

NativeWindow* WndN(HWND h) { return NativeWindow::Find(h); }

// Children of `parent` that are child windows, topmost first (Qt paints the last child on top).
std::vector<NativeWindow*> ChildrenTopFirst(NativeWindow* parent) {
  std::vector<NativeWindow*> out;
  if (!parent || !parent->widget) return out;
  const QObjectList& kids = parent->widget->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    NativeWindow* c = NativeWindow::OfWidget(*it);
    if (c && c->parent == parent->hwnd && c->IsChild()) out.push_back(c);
  }
  return out;
}

std::vector<NativeWindow*> TopLevels() {
  std::vector<NativeWindow*> out;
  for (NativeWindow* n : NativeWindow::All())
    if (!n->IsChild()) out.push_back(n);
  return out;
}

// The window's rectangle in its parent's client coordinates (screen for top-level windows).
QRect PlacedRect(NativeWindow* n) {
  return n->widget->isWindow() ? n->widget->frameGeometry() : n->widget->geometry();
}

QRect ScreenRect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

// A flag change that makes Qt hide and show a top-level window again (stays-on-top, the window
// manager's frame) takes the keyboard from it: the active window is made active again.
bool WasActive(NativeWindow* n) {
  CInputRouter* r = CInputRouter::Instance();
  return (r && r->Active() == n->hwnd) || QApplication::activeWindow() == n->widget;
}

void Reactivate(NativeWindow* n) {
  n->widget->activateWindow();
  if (CInputRouter* r = CInputRouter::Instance()) r->SetActive(n->hwnd);
}

void SetTopMost(NativeWindow* n, bool on) {
  if (!n->widget->isWindow()) return;
  if (on) n->exStyle |= WS_EX_TOPMOST;
  else n->exStyle &= ~WS_EX_TOPMOST;
  if (bool(n->widget->windowFlags() & Qt::WindowStaysOnTopHint) == on) return;
  bool visible = n->widget->isVisible();
  const bool active = visible && WasActive(n);
  n->widget->setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides the window
  if (visible) {
    n->widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    n->widget->show();
    if (active) Reactivate(n);
  }
}

// A top-level window that gains or loses its caption (a frame that draws its own title bar takes
// WS_CAPTION away after creation) gains or loses the window manager's decoration with it, so a
// desktop shows one title bar, not two. The window keeps its place and its visibility.
void ApplyCaption(NativeWindow* n, DWORD oldStyle) {
  if (!n->widget || !n->widget->isWindow() || !((oldStyle ^ n->style) & WS_CAPTION)) return;
  if (n->cls.name.CompareNoCase(u"tooltips_class32") == 0) return;
  const bool frameless = (n->style & WS_CAPTION) != WS_CAPTION;
  if (bool(n->widget->windowFlags() & Qt::FramelessWindowHint) == frameless) return;
  QWidget* w = n->widget;
  const bool wasShown = !w->isHidden();
  const QRect g = PlacedRect(n);
  const Qt::WindowStates states = w->windowState();
  const bool active = wasShown && WasActive(n);
  w->setWindowFlag(Qt::FramelessWindowHint, frameless);  // hides the window
  w->move(g.topLeft());
  w->setWindowState(states);
  if (wasShown) {
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    if (active) Reactivate(n);
  }
  n->SyncGeometry();
}

// On X a window manager maximises a window; on a bare X server nobody does, so the window takes
// the work area of its screen here and goes back to its place when restored.
bool WndBareX11() {
  return QGuiApplication::platformName() == QStringLiteral("xcb") && !WindowManagerRunning();
}

// Raises a top-level window. A window manager keeps the owned windows above their owner and the
// top-most windows above the others; on a bare X server the stacking is only what the program
// asks for, so the windows the raised one owns, and then the top-most windows, are raised after it.
void WndRaise(QWidget* top) {
  // The offscreen platform keeps no stacking (and says so on every raise). A hidden window is
  // withdrawn: a window manager may take a stacking request on it for a request to take it back
  // and map it, and it would stand on the screen while the program holds it hidden. It goes to
  // the top as it is shown.
  if (QGuiApplication::platformName() == QStringLiteral("offscreen") || !top->isVisible()) return;
  top->raise();
  if (!WndBareX11()) return;
  NativeWindow* raised = NativeWindow::OfWidget(top);
  const auto ownedByRaised = [&](NativeWindow* n) {
    for (HWND o = n->parent; raised && o; o = WndN(o) ? WndN(o)->parent : nullptr)
      if (o == raised->hwnd) return true;
    return false;
  };
  const auto tops = TopLevels();
  for (NativeWindow* n : tops)
    if (n != raised && n->widget && n->widget->isVisible() && ownedByRaised(n)) n->widget->raise();
  if (top->windowFlags() & Qt::WindowStaysOnTopHint) return;
  for (NativeWindow* n : tops)
    if (n != raised && n->widget && n->widget->isVisible() && (n->widget->windowFlags() & Qt::WindowStaysOnTopHint))
      n->widget->raise();
}

// By minimised window: the windows it owns that the program took off a bare X server with it.
std::map<HWND, std::vector<QPointer<QWidget>>>& BareIconOwned() {
  static std::map<HWND, std::vector<QPointer<QWidget>>> owned;
  return owned;
}

// The shown top-level windows `owner` owns, directly or through others.
std::vector<QWidget*> ShownOwnedBy(NativeWindow* owner) {
  std::vector<QWidget*> out;
  for (NativeWindow* n : TopLevels())
    if (n->widget && n->widget->isVisible() && n->OwnedBy(owner->hwnd)) out.push_back(n->widget);
  return out;
}

// An owner that comes on the screen after the windows it owns (the floating order panel restored
// while the frame still waits for the login) must not cover them. A window manager met those
// windows while their owner was not on the screen and took them for windows of their own: each is
// announced again as owned and raised over the owner.
static void KeepOwnedAbove(NativeWindow* owner) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb") || WndBareX11()) return;
  for (NativeWindow* n : TopLevels()) {
    if (n == owner || !n->widget || !n->widget->isVisible()) continue;
    NativeWindow* direct = WndN(n->parent);
    if (!n->OwnedBy(owner->hwnd) || !direct || !direct->widget) continue;
    AnnounceOwner(n->widget, direct->widget->window());
    n->widget->raise();
  }
}

// The state of a top-level window: an icon or not, maximised or not (behind an icon too).
struct ShownState {
  bool iconic = false;
  bool maximized = false;
};

// The state ShowWindow(cmd) puts a top-level window in, from the one it is in.
ShownState TargetState(const NativeWindow& n, int cmd) {
  ShownState t{n.iconic, n.maximized};
  switch (cmd) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: t.iconic = true; break;
    case SW_SHOWMAXIMIZED: t = {false, true}; break;
    // An icon comes back as it was before (maximised if it was), a maximised window normal.
    case SW_RESTORE:
      if (t.iconic) t.iconic = false;
      else t.maximized = false;
      break;
    case SW_SHOWNORMAL: t = {false, false}; break;
    // The most recent size and position: an icon comes back as it was.
    case SW_SHOWNOACTIVATE: t.iconic = false; break;
    default: break;  // SW_SHOW, SW_SHOWNA: as it is
  }
  return t;
}

// Places top-level window `n` at `frame` (its rectangle on the screen, as GetWindowRect gives it;
// taken as a copy: the window's own rectangles change as it moves).
void PlaceTopLevel(NativeWindow* n, const QRect frame) {
  QWidget* w = n->widget;
  const QRect outer = w->frameGeometry(), inner = w->geometry();
  if (w->isVisible()) n->placedAt = std::chrono::steady_clock::now();
  // In one step: a window placed at a new point before it takes its new size stands there for a
  // moment at its old size, which is no rectangle it was put at.
  w->setGeometry(QRect(frame.topLeft() + (inner.topLeft() - outer.topLeft()),
                       QSize(std::max(frame.width() - (outer.width() - inner.width()), 0),
                             std::max(frame.height() - (outer.height() - inner.height()), 0))));
}

QRect WorkAreaOf(QWidget* w) {
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : ScreenRect();
}

// No window manager runs (a bare X server, the offscreen platform): the layer does what one would.
// A maximised window fills the work area and goes back to where it was; an icon leaves the screen
// with the windows it owns (only X has a screen to leave) and they come back with it.
void ApplyUnmanagedState(NativeWindow* n, ShownState t) {
  QWidget* w = n->widget;
  const HWND h = n->hwnd;
  const bool wasIconic = n->iconic;
  if (t.maximized != n->maximized) {
    // The state first: where a maximised window stands is not where it goes back to.
    n->maximized = t.maximized;
    if (t.maximized) {
      const QRect area = WorkAreaOf(w);
      if (w->frameGeometry() != area) PlaceTopLevel(n, area);
    } else if (n->normalRect.isValid()) {
      PlaceTopLevel(n, n->normalRect);
    }
  }
  n->iconic = t.iconic;
  if (w->isVisible() && wasIconic != t.iconic) {
    if (t.iconic) {
      std::vector<QWidget*> windows = ShownOwnedBy(n);
      windows.push_back(w);
      std::vector<QPointer<QWidget>>& off = BareIconOwned()[h];
      off.clear();
      for (QWidget* taken : MapTopLevels(windows, false))
        if (taken != w) off.emplace_back(taken);
    } else {
      std::vector<QWidget*> back{w};
      if (auto kept = BareIconOwned().find(h); kept != BareIconOwned().end()) {
        for (const QPointer<QWidget>& o : kept->second)
          if (o && o->isVisible()) back.push_back(o);
        BareIconOwned().erase(kept);
      }
      MapTopLevels(back, true);
    }
  }
  if (IsWindow(h)) n->SyncGeometry();
}

// A window manager keeps the shown window: it is asked for each change, and the window takes its
// new state when the manager reports it.
void RequestManagedState(NativeWindow* n, IWindowManager* manager, ShownState t) {
  QWidget* w = n->widget;
  if (t.iconic && !n->iconic) {
    manager->Iconify(w);  // as it is: a maximised window stays so behind its icon
    return;
  }
  if (t.maximized != n->maximized) {
    // The window goes back to its own normal rectangle, as the desktop keeps it for it: a manager
    // goes back to the place it last saw the window normal, which need not be that one (it took the
    // window in maximised, or the window was placed while it was maximised). A manager that keeps
    // the place a maximised window asks for as its restore rectangle is told it first; one that
    // does not is asked again once it reports the window normal.
    n->normalOnReport = !t.maximized && n->normalRect.isValid();
    if (n->normalOnReport) PlaceTopLevel(n, QRect(n->normalRect));
    n->maximizeAsked = t.maximized;
    manager->SetMaximized(w, t.maximized);
  }
  if (!t.iconic && n->iconic) manager->Deiconify(w);
}

// Hidden window `n` is shown in state `t`: nobody keeps it, so the layer sets its state and asks the
// manager (when one runs) to take it in so.
void ShowInState(NativeWindow* n, IWindowManager* manager, ShownState t) {
  QWidget* w = n->widget;
  if (!manager) {
    ApplyUnmanagedState(n, ShownState{false, t.maximized});
    w->show();
    if (t.iconic && IsWindow(n->hwnd)) ApplyUnmanagedState(n, t);
    return;
  }
  const bool wasMaximized = n->maximized;
  n->iconic = t.iconic;
  n->maximized = t.maximized;
  n->normalOnReport = n->maximizeAsked = false;
  n->shownMaximized = t.maximized && !t.iconic;
  if (!t.maximized && wasMaximized && n->normalRect.isValid()) PlaceTopLevel(n, n->normalRect);
  manager->SetInitialState(w, t.iconic, t.maximized);
  w->show();
}

void Rehost(NativeWindow* n) {
  QWidget* w = n->widget;
  CInputRouter* router = CInputRouter::Instance();
  // A control with the keyboard keeps it when the window holding it moves to another parent (the
  // toolkit takes its focus from a widget it moves into another window).
  const HWND focus = ::GetFocus();
  // A window of its own that has the keyboard itself, or in a control it handed it to as it was
  // activated, no control of it chosen, gives it up as it joins another window (it becomes a child,
  // or as a child it moves into another window: a floating panel docked), before it moves: the
  // user's focus is elsewhere.
  const bool handed = focus && router && focus == router->HandedByActivation() && ::IsChild(n->hwnd, focus);
  const bool becomesChild = w->isWindow() && n->IsChild();
  const NativeWindow* host = !w->isWindow() && n->IsChild() ? WndN(n->parent) : nullptr;
  const bool changesWindow = host && host->widget && host->widget->window() != w->window();
  const bool givesUp = (becomesChild && focus && (focus == n->hwnd || handed)) || (changesWindow && handed);
  const bool keepsFocus = focus && ::IsChild(n->hwnd, focus) && !givesUp;
  if (router && givesUp) {
    // Nor does an activation during the move give it back.
    router->ForgetSavedFocus(n->hwnd);
    router->ForgetSavedFocusOn(focus);
    router->SetFocusTo(nullptr, false, false);
  }
  // The window the widget leaves remembers the control of its own that last had its keyboard; when
  // that control is the widget or inside it, the toolkit leaves the record behind as it moves (it
  // clears only the new window's), and once the control is deleted the old window's own end reads
  // it: a panel floated, the keyboard taken elsewhere, and docked again crashed the exit. The
  // record is cleared while the control is still inside the window it leaves.
  if (QWidget* leaving = w->window(); leaving != w) {
    QWidget* last = leaving->focusWidget();
    if (last && last != QApplication::focusWidget() && (last == w || w->isAncestorOf(last))) last->clearFocus();
  }
  bool wasShown = !w->isHidden();
  QRect g = PlacedRect(n);
  if (n->IsChild()) {
    NativeWindow* p = WndN(n->parent);
    if (!p || !p->widget) return;
    w->setParent(p->widget, Qt::Widget);
  } else {
    w->setParent(nullptr, TopLevelFlags(*n));
  }
  if (w->isWindow() && wasShown) n->placedAt = std::chrono::steady_clock::now();
  w->move(g.topLeft());
  if (wasShown) w->show();
  n->SyncGeometry();
  if (!router) return;
  // A window that became a child keeps no focus of its own for a later activation: what the
  // keyboard had in it while it was a window of its own is no choice the user makes again.
  if (n->IsChild()) router->ForgetSavedFocus(n->hwnd);
  if (keepsFocus && ::IsWindow(focus)) router->SetFocusTo(focus);
}

}  // namespace

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// ======================================================================= classes

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || FindWindowClass(wc->lpszClassName)) return 0;
  WindowClass c;
  c.name = wc->lpszClassName;
  c.style = wc->style;
  c.cursor = wc->hCursor;
  c.background = wc->hbrBackground;
  if (wc->lpfnWndProc && wc->lpfnWndProc != &DefWindowProcW) c.proc = wc->lpfnWndProc;
  // A class with the dialog's window extra bytes is a dialog class (a copy of "#32770").
  if (wc->cbWndExtra >= DLGWINDOWEXTRA) c.make = &MakeDialogNative;
  return AddWindowClass(c);
}

const WCHAR* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON) {
  CString name;
  name.Format(u"Afx:%x:%p:%p", classStyle, static_cast<void*>(cursor), static_cast<void*>(background));
  if (const WindowClass* c = FindWindowClass(name)) return c->name.GetString();
  WindowClass c;
  c.name = name;
  c.style = classStyle;
  c.cursor = cursor;
  c.background = background;
  AddWindowClass(c);
  return FindWindowClass(name)->name.GetString();
}

BOOL GetClassInfoW(HINSTANCE, const WCHAR* className, WNDCLASSW* wc) {
  const WindowClass* c = FindWindowClass(className);
  if (!c || !wc) return FALSE;
  *wc = WNDCLASSW{};
  wc->style = c->style;
  wc->lpfnWndProc = c->proc ? c->proc : &DefWindowProcW;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszClassName = c->name.GetString();
  if (c->make == &MakeDialogNative) wc->cbWndExtra = DLGWINDOWEXTRA;
  return TRUE;
}

int GetClassNameW(HWND h, WCHAR* buffer, int size) {
  NativeWindow* n = WndN(h);
  if (!n || !buffer || size <= 0) return 0;
  int len = std::min(size - 1, n->cls.name.GetLength());
  std::copy(n->cls.name.GetString(), n->cls.name.GetString() + len, buffer);
  buffer[len] = 0;
  return len;
}

HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* text, DWORD style, int x, int y, int w,
                     int h, HWND parent, UINT_PTR id, HINSTANCE, void* param) {
  return CreateNativeWindow(exStyle, className, text, style, x, y, w, h, parent, UINT(id), param, nullptr);
}

LRESULT DefWindowProcW(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  NativeWindow* n = WndN(h);
  return n ? n->DefProc(msg, wParam, lParam) : 0;
}

QWidget* WidgetOfWindow(HWND h) {
  NativeWindow* n = WndN(h);
  return n ? n->widget.data() : nullptr;
}

// ======================================================================= geometry

BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL repaint) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return FALSE;
  QWidget* wd = n->widget;
  if (wd->isWindow()) {
    QSize frame = wd->frameGeometry().size() - wd->size();
    if (wd->isVisible()) n->placedAt = std::chrono::steady_clock::now();
    wd->move(x, y);
    wd->resize(std::max(w - frame.width(), 0), std::max(hgt - frame.height(), 0));
  } else {
    wd->setGeometry(x, y, std::max(w, 0), std::max(n->FitHeight(hgt), 0));
  }
  n->SyncGeometry();
  if (repaint && IsWindow(h)) wd->update();
  return TRUE;
}

BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return FALSE;
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
    QRect r = PlacedRect(n);
    if (!(flags & SWP_NOMOVE)) r.moveTo(x, y);
    if (!(flags & SWP_NOSIZE)) r.setSize(QSize(cx, cy));
    MoveWindow(h, r.x(), r.y(), r.width(), r.height(), !(flags & SWP_NOREDRAW));
    if (!IsWindow(h)) return TRUE;
  }
  if (!(flags & SWP_NOZORDER)) {
    if (after == HWND_TOPMOST) SetTopMost(n, true), n->widget->isWindow() ? WndRaise(n->widget) : n->widget->raise();
    else if (after == HWND_NOTOPMOST) SetTopMost(n, false);
    else if (after == HWND_TOP) n->widget->isWindow() ? WndRaise(n->widget) : n->widget->raise();
    else if (after == HWND_BOTTOM) n->widget->lower();
    else if (NativeWindow* a = WndN(after); a && a->widget && a->widget->parentWidget() == n->widget->parentWidget()) {
      n->widget->stackUnder(a->widget);
      // Placed under a sibling, the window comes next after it in its parent's Tab walk.
      if (n->IsChild()) NativeWindow::PlaceAfter(n, a);
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
  return TRUE;
}

BOOL GetClientRect(HWND h, RECT* rc) {
  NativeWindow* n = WndN(h);
  if (!n || !rc) return FALSE;
  *rc = ToRect(n->Client());
  return TRUE;
}

BOOL GetWindowRect(HWND h, RECT* rc) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget || !rc) return FALSE;
  if (n->widget->isWindow()) *rc = ToRect(n->widget->frameGeometry());
  else *rc = ToRect(QRect(n->widget->mapToGlobal(QPoint(0, 0)), n->widget->size()));
  return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* p) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget || !p) return FALSE;
  QPoint q = n->widget->mapFromGlobal(QPoint(p->x, p->y));
  p->x = q.x(), p->y = q.y();
  return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* p) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget || !p) return FALSE;
  QPoint q = n->widget->mapToGlobal(QPoint(p->x, p->y));
  p->x = q.x(), p->y = q.y();
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  QPoint origin(0, 0);
  if (from) {
    NativeWindow* n = WndN(from);
    if (!n || !n->widget) return 0;
    origin = n->widget->mapToGlobal(QPoint(0, 0));
  }
  if (to) {
    NativeWindow* n = WndN(to);
    if (!n || !n->widget) return 0;
    origin -= n->widget->mapToGlobal(QPoint(0, 0));
  }
  for (UINT i = 0; i < count; ++i) points[i].x += origin.x(), points[i].y += origin.y();
  return int(MAKELONG(WORD(origin.x()), WORD(origin.y())));
}

BOOL AdjustWindowRectEx(RECT* rc, DWORD, BOOL, DWORD) {
  // Windows of the program are frameless or framed by the window manager, whose frame the
  // client area does not include: the window rectangle is the client rectangle.
  return rc != nullptr;
}

BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget || !wp) return FALSE;
  QWidget* w = n->widget;
  wp->flags = 0;
  const bool top = w->isWindow() && !n->IsChild();
  wp->showCmd = w->isHidden() ? SW_HIDE : top && n->iconic ? SW_SHOWMINIMIZED : top && n->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  const bool away = top && (n->iconic || n->maximized) && n->normalRect.isValid();
  wp->rcNormalPosition = ToRect(away ? n->normalRect : PlacedRect(n));
  return TRUE;
}

BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* wp) {
  NativeWindow* n = WndN(h);
  if (!n || !wp) return FALSE;
  const RECT& r = wp->rcNormalPosition;
  // The normal rectangle of a window that is maximised or an icon is where it goes back to; only a
  // normal window stands there at once.
  if (n->widget && n->widget->isWindow() && !n->IsChild() && (n->iconic || n->maximized))
    n->normalRect = ToQRect(r);
  else
    MoveWindow(h, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  if (IsWindow(h)) ShowWindow(h, int(wp->showCmd));
  return TRUE;
}

// ======================================================================= showing

BOOL ShowWindow(HWND h, int cmd) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return FALSE;
  QWidget* w = n->widget;
  bool was = !w->isHidden();
  if (cmd == SW_HIDE) {
    if (was) {
      n->Send(WM_SHOWWINDOW, FALSE, 0);
      if (!IsWindow(h) || !n->widget) return was;
      w->hide();
      if (CInputRouter* r = CInputRouter::Instance(); r && w->isWindow()) r->PassActivation(h);
    }
  } else {
    const ShownState target = w->isWindow() ? TargetState(*n, cmd) : ShownState{};
    const bool restoring = n->iconic && !target.iconic;
    if (restoring && !n->Send(WM_QUERYOPEN)) return was;  // the window stays minimized
    if (!IsWindow(h) || !n->widget) return was;
    if (!was) {
      n->Send(WM_SHOWWINDOW, TRUE, 0);
      if (!IsWindow(h) || !n->widget) return was;
    }
    bool activate = true;
    if (w->isWindow()) {
      // A window that is or stays an icon is neither raised nor given the keyboard: a window manager
      // asked to activate an icon restores it.
      activate = !target.iconic && !(cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWNA) && !(n->exStyle & WS_EX_NOACTIVATE) &&
                 w->windowType() != Qt::ToolTip;
      if (!target.iconic) w->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
      if (NativeWindow* owner = WndN(n->parent); owner && owner->widget) {
        w->winId();
        QWidget* top = owner->widget->window();
        top->winId();
        if (w->windowHandle() && top->windowHandle()) w->windowHandle()->setTransientParent(top->windowHandle());
      }
    }
    if (!w->isWindow()) {
      w->show();
    } else if (!was) {
      ShowInState(n, CurrentWindowManager(), target);
    } else if (IWindowManager* manager = CurrentWindowManager()) {
      RequestManagedState(n, manager, target);
    } else {
      ApplyUnmanagedState(n, target);
    }
    if (!IsWindow(h) || !n->widget) return was;
    // The desktop gives the activation of a window it minimises to the next window.
    if (cmd == SW_MINIMIZE && w->isWindow())
      if (CInputRouter* r = CInputRouter::Instance()) r->PassActivationPastIcon(h);
    if (w->isWindow() && activate) {
      // Raised and given the keyboard, as a window shown with activation is: a window manager
      // that judged the show alone could leave it below the window the user works in.
      WndRaise(w);
      w->activateWindow();
      if (CInputRouter* r = CInputRouter::Instance()) r->SetActive(h);
    }
    if (!was && w->isWindow() && IsWindow(h)) KeepOwnedAbove(n);
  }
  if (!IsWindow(h)) return was;
  n->SyncGeometry();
  return was;
}

BOOL IsWindowVisible(HWND h) {
  NativeWindow* n = WndN(h);
  return n && n->widget && n->widget->isVisible();
}

BOOL IsIconic(HWND h) {
  NativeWindow* n = WndN(h);
  return n && n->widget && !n->IsChild() && n->iconic;
}

BOOL IsZoomed(HWND h) {
  NativeWindow* n = WndN(h);
  return n && n->widget && !n->IsChild() && n->maximized && !n->iconic;
}

namespace {
IWindowManager*& BoundWindowManager() {
  static IWindowManager* bound = nullptr;
  return bound;
}
}  // namespace

IWindowManager* CurrentWindowManager() { return BoundWindowManager() ? BoundWindowManager() : DesktopWindowManager(); }

void SetWindowManager(IWindowManager* manager) { BoundWindowManager() = manager; }

void ReportManagedState(QWidget* top, const ManagedState& state) {
  NativeWindow* n = top ? NativeWindow::OfWidget(top) : nullptr;
  if (!n || !n->widget || !top->isWindow() || n->IsChild()) return;
  // A window the program hid is withdrawn: what a manager says of it as it lets it go (a manager
  // may drop its maximised state first) is no state the window comes back in.
  if (!state.managed || top->isHidden()) return;
  n->maximizeAsked = false;
  if (std::exchange(n->shownMaximized, false) && n->maximized && !state.iconic && !state.maximized)
    if (IWindowManager* manager = CurrentWindowManager()) {
      n->maximizeAsked = true;
      manager->SetMaximized(top, true);
      return;
    }
  if (n->iconic == state.iconic && n->maximized == state.maximized) return;
  const bool wasMaximized = n->maximized;
  n->iconic = state.iconic;
  n->maximized = state.maximized;
  // Out of its maximised state, whoever asked, the window goes back to its own normal rectangle.
  const bool leftMaximized = !state.maximized && !state.iconic && (wasMaximized || n->normalOnReport);
  n->normalOnReport = false;
  if (leftMaximized && n->normalRect.isValid() && n->widget->frameGeometry() != n->normalRect)
    PlaceTopLevel(n, QRect(n->normalRect));
  n->SyncGeometry();
}

BOOL EnableWindow(HWND h, BOOL enable) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return FALSE;
  bool wasDisabled = (n->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) n->style &= ~WS_DISABLED;
  else n->style |= WS_DISABLED;
  n->widget->setEnabled(enable != FALSE);
  n->Send(WM_ENABLE, WPARAM(enable != FALSE), 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND h) {
  NativeWindow* n = WndN(h);
  return n && !(n->style & WS_DISABLED);
}

BOOL BringWindowToTop(HWND h) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return FALSE;
  if (n->widget->isWindow()) WndRaise(n->widget);
  else n->widget->raise();
  return TRUE;
}

BOOL SetForegroundWindow(HWND h) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return FALSE;
  QWidget* top = n->widget->window();
  WndRaise(top);
  top->activateWindow();
  if (CInputRouter* r = CInputRouter::Instance()) r->SetActive(GetAncestorWindow(h));
  return TRUE;
}

HWND GetForegroundWindow() {
  CInputRouter* r = CInputRouter::Instance();
  if (r && IsWindow(r->Active())) return r->Active();
  if (QWidget* w = QApplication::activeWindow())
    if (NativeWindow* n = NativeWindow::OfWidget(w)) return n->hwnd;
  return nullptr;
}

HWND SetActiveWindow(HWND h) {
  HWND old = GetForegroundWindow();
  SetForegroundWindow(h);
  return old;
}

HWND GetActiveWindow() { return GetForegroundWindow(); }

LONG_PTR GetWindowLongPtrW(HWND h, int index) {
  NativeWindow* n = WndN(h);
  if (!n) return 0;
  switch (index) {
    case GWL_STYLE: {
      DWORD s = n->style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
      if (n->widget && !n->widget->isHidden()) s |= WS_VISIBLE;
      if (IsIconic(h)) s |= WS_MINIMIZE;
      if (IsZoomed(h)) s |= WS_MAXIMIZE;
      return LONG_PTR(s);
    }
    case GWL_EXSTYLE: return LONG_PTR(n->exStyle);
    case GWL_ID: return LONG_PTR(n->id);
    case GWLP_USERDATA: return n->userData;
    case GWLP_HWNDPARENT: return n->IsChild() ? 0 : LONG_PTR(n->parent);
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtrW(HWND h, int index, LONG_PTR value) {
  NativeWindow* n = WndN(h);
  if (!n) return 0;
  LONG_PTR old = GetWindowLongPtrW(h, index);
  switch (index) {
    case GWL_STYLE: {
      DWORD oldStyle = DWORD(old), oldEx = n->exStyle, s = DWORD(value);
      n->style = s & ~WS_VISIBLE;
      if ((s ^ oldStyle) & WS_DISABLED) {
        n->style ^= WS_DISABLED;  // EnableWindow sets it again and tells the window
        EnableWindow(h, !(s & WS_DISABLED));
      }
      if ((s ^ oldStyle) & WS_VISIBLE) ShowWindow(h, (s & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
      if (IsWindow(h)) {
        ApplyCaption(n, oldStyle);
        n->StyleChanged(oldStyle, oldEx);
      }
      break;
    }
    case GWL_EXSTYLE: {
      DWORD oldEx = n->exStyle;
      n->exStyle = DWORD(value);
      if ((oldEx ^ n->exStyle) & WS_EX_TOPMOST) SetTopMost(n, (n->exStyle & WS_EX_TOPMOST) != 0);
      n->StyleChanged(n->style, oldEx);
      break;
    }
    case GWL_ID: n->id = UINT(value); break;
    case GWLP_USERDATA: n->userData = value; break;
    case GWLP_HWNDPARENT:
      // The owner of a top-level window; a child keeps its parent.
      if (!n->IsChild()) SetParent(h, reinterpret_cast<HWND>(value));
      break;
    default: return 0;
  }
  return old;
}

// ======================================================================= tree

HWND GetParent(HWND h) {
  NativeWindow* n = WndN(h);
  return n ? n->parent : nullptr;
}

HWND SetParent(HWND h, HWND parent) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget || (parent && !WndN(parent))) return nullptr;
  HWND old = n->parent;
  n->parent = parent;
  if (n->IsChild() && !parent) n->style = (n->style & ~WS_CHILD) | WS_POPUP;
  Rehost(n);
  return old;
}

BOOL IsChild(HWND parent, HWND h) {
  for (NativeWindow* c = WndN(h); c && c->IsChild(); c = WndN(c->parent))
    if (c->parent == parent) return TRUE;
  return FALSE;
}

HWND GetWindow(HWND h, UINT cmd) {
  NativeWindow* n = WndN(h);
  if (!n) return nullptr;
  if (cmd == GW_CHILD) {
    auto kids = ChildrenTopFirst(n);
    return kids.empty() ? nullptr : kids.front()->hwnd;
  }
  if (cmd == GW_OWNER) return n->IsChild() ? nullptr : n->parent;
  std::vector<NativeWindow*> siblings;
  if (n->IsChild()) {
    siblings = ChildrenTopFirst(WndN(n->parent));
  } else {
    siblings = TopLevels();
    std::reverse(siblings.begin(), siblings.end());  // the newest on top
  }
  auto it = std::find(siblings.begin(), siblings.end(), n);
  if (it == siblings.end()) return nullptr;
  switch (cmd) {
    case GW_HWNDFIRST: return siblings.front()->hwnd;
    case GW_HWNDLAST: return siblings.back()->hwnd;
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : (*(it - 1))->hwnd;
    default: return nullptr;
  }
}

HWND GetDlgItem(HWND dlg, int id) {
  for (NativeWindow* n : NativeWindow::All())
    if (n->parent == dlg && n->IsChild() && int(n->id) == id) return n->hwnd;
  return nullptr;
}

int GetDlgCtrlID(HWND h) {
  NativeWindow* n = WndN(h);
  return n ? int(n->id) : 0;
}

HWND GetAncestorWindow(HWND h) {
  NativeWindow* n = WndN(h);
  while (n && n->IsChild() && WndN(n->parent)) n = WndN(n->parent);
  return n ? n->hwnd : nullptr;
}

HWND ChildWindowFromPointEx(HWND h, POINT p, UINT flags) {
  NativeWindow* n = WndN(h);
  if (!n || !n->Client().contains(p.x, p.y)) return nullptr;
  for (NativeWindow* c : ChildrenTopFirst(n)) {
    if ((flags & CWP_SKIPINVISIBLE) && c->widget->isHidden()) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (c->widget->geometry().contains(p.x, p.y)) return c->hwnd;
  }
  return h;
}

HWND WindowFromPoint(POINT p) {
  QPoint q(p.x, p.y);
  NativeWindow* top = nullptr;
  if (QWidget* w = QApplication::topLevelAt(q)) top = NativeWindow::OfWidget(w);
  if (!top) {
    auto tops = TopLevels();
    for (auto it = tops.rbegin(); it != tops.rend() && !top; ++it)
      if ((*it)->widget && (*it)->widget->isVisible() && (*it)->widget->frameGeometry().contains(q)) top = *it;
  }
  if (!top) return nullptr;
  HWND cur = top->hwnd;
  for (;;) {
    POINT c = p;
    ScreenToClient(cur, &c);
    HWND next = ChildWindowFromPointEx(cur, c, CWP_SKIPINVISIBLE);
    if (!next || next == cur) return cur;
    cur = next;
  }
}

HWND FindWindowW(const WCHAR* className, const WCHAR* title) {
  for (NativeWindow* n : TopLevels()) {
    if (className && n->cls.name.CompareNoCase(className) != 0) continue;
    if (title && n->text != title) continue;
    return n->hwnd;
  }
  return nullptr;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lParam) {
  for (NativeWindow* n : TopLevels())
    if (IsWindow(n->hwnd) && !fn(n->hwnd, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lParam) {
  std::vector<HWND> all;
  for (NativeWindow* n : NativeWindow::All())
    if (IsChild(parent, n->hwnd)) all.push_back(n->hwnd);
  for (HWND h : all)
    if (IsWindow(h) && !fn(h, lParam)) return FALSE;
  return TRUE;
}

// ======================================================================= text

BOOL SetWindowTextW(HWND h, const WCHAR* text) {
  if (!IsWindow(h)) return FALSE;
  SendMessageW(h, WM_SETTEXT, 0, LPARAM(text ? text : u""));
  return TRUE;
}

int GetWindowTextW(HWND h, WCHAR* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  return int(SendMessageW(h, WM_GETTEXT, WPARAM(size), LPARAM(buffer)));
}

int GetWindowTextLengthW(HWND h) { return int(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0)); }

CString GetWindowCString(HWND h) {
  int len = GetWindowTextLengthW(h);
  if (len <= 0) return CString();
  std::u16string buf(std::size_t(len) + 1, u'\0');
  int got = GetWindowTextW(h, buf.data(), len + 1);
  buf.resize(std::size_t(std::max(got, 0)));
  return CString(std::move(buf));
}

BOOL SetDlgItemTextW(HWND dlg, int id, const WCHAR* text) { return SetWindowTextW(GetDlgItem(dlg, id), text); }

UINT GetDlgItemTextW(HWND dlg, int id, WCHAR* buffer, int size) {
  return UINT(GetWindowTextW(GetDlgItem(dlg, id), buffer, size));
}

// ======================================================================= painting

namespace {

// A control Qt draws repaints `area` of itself; a scrolled control (a list) draws its items in its
// viewport, a child that the control's own update leaves as it was.
void UpdateQtControl(QWidget* w, const QRegion& area) {
  w->update(area);
  if (auto* scrolled = qobject_cast<QAbstractScrollArea*>(w)) {
    QWidget* viewport = scrolled->viewport();
    viewport->update(area.translated(-viewport->mapTo(w, QPoint(0, 0))));
  }
}

}  // namespace

BOOL InvalidateRect(HWND h, const RECT* rc, BOOL erase) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return FALSE;
  QRegion area = rc ? QRegion(ToQRect(*rc)) : QRegion(n->Client());
  if (n->IsQtControl()) UpdateQtControl(n->widget, area);
  else n->Invalidate(area, erase != FALSE);
  return TRUE;
}

BOOL InvalidateRgn(HWND h, HRGN rgn, BOOL erase) {
  NativeWindow* n = WndN(h);
  if (!n) return FALSE;
  if (!rgn) return InvalidateRect(h, nullptr, erase);
  auto r = vgdi::RegionOf(rgn);
  if (!r) return FALSE;
  if (n->IsQtControl()) UpdateQtControl(n->widget, r->region);
  else n->Invalidate(r->region, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rc) {
  NativeWindow* n = WndN(h);
  if (!n) return FALSE;
  n->Validate(rc ? QRegion(ToQRect(*rc)) : QRegion(n->Client()));
  return TRUE;
}

BOOL UpdateWindow(HWND h) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return FALSE;
  n->PaintNow();
  if (IsWindow(h) && n->widget) n->widget->update();
  return TRUE;
}

BOOL RedrawWindow(HWND h, const RECT* rc, HRGN rgn, UINT flags) {
  NativeWindow* n = WndN(h);
  if (!n) return FALSE;
  if (flags & RDW_INVALIDATE) {
    if (rgn) InvalidateRgn(h, rgn, (flags & RDW_ERASE) != 0);
    else InvalidateRect(h, rc, (flags & RDW_ERASE) != 0);
  }
  if (flags & RDW_VALIDATE) ValidateRect(h, rc);
  if (flags & RDW_ALLCHILDREN) {
    for (NativeWindow* c : ChildrenTopFirst(n)) RedrawWindow(c->hwnd, nullptr, nullptr, flags);
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(h);
  return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* rc, BOOL) {
  NativeWindow* n = WndN(h);
  if (!n) return FALSE;
  if (rc) *rc = n->invalid.isEmpty() ? RECT{} : ToRect(n->invalid.boundingRect());
  return !n->invalid.isEmpty();
}

int GetUpdateRgn(HWND h, HRGN rgn, BOOL) {
  NativeWindow* n = WndN(h);
  auto r = vgdi::RegionOf(rgn);
  if (!n || !r) return ERROR;
  r->region = n->invalid;
  if (r->region.isEmpty()) return NULLREGION;
  return r->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  NativeWindow* n = WndN(h);
  if (!n || !ps) return nullptr;
  ps->rcPaint = n->BeginPaint();
  ps->fErase = FALSE;
  ps->hdc = CreateSurfaceDC(n, true);
  IntersectClipRect(ps->hdc, ps->rcPaint.left, ps->rcPaint.top, ps->rcPaint.right, ps->rcPaint.bottom);
  return ps->hdc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
  NativeWindow* n = WndN(h);
  if (ps) DeleteDC(ps->hdc);
  if (n) n->EndPaint();
  return TRUE;
}

HDC GetDC(HWND h) {
  if (!h) return GetScreenDC();
  NativeWindow* n = WndN(h);
  return n ? CreateSurfaceDC(n, false) : nullptr;
}

HDC GetWindowDC(HWND h) { return GetDC(h); }

int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

Gdiplus::Graphics::Graphics(HWND hwnd, BOOL) : dc_(GetDC(hwnd)), ownedDc_(dc_) {}

Gdiplus::Graphics::~Graphics() {
  if (ownedDc_) ReleaseDC(nullptr, ownedDc_);
}

// ======================================================================= shape and alpha

BOOL SetLayeredWindowAttributes(HWND h, COLORREF key, BYTE alpha, DWORD flags) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return FALSE;
  n->exStyle |= WS_EX_LAYERED;
  if (flags & LWA_ALPHA) {
    n->alpha = alpha;
    if (n->widget->isWindow()) n->widget->setWindowOpacity(alpha / 255.0);
  }
  n->colorKeyed = (flags & LWA_COLORKEY) != 0;
  n->colorKey = key;
  if (n->colorKeyed) {
    n->PaintNow();
    if (IsWindow(h)) n->ApplyColorKeyMask();
  } else if (n->shaped) {
    n->widget->setMask(n->shape);
  } else {
    n->widget->clearMask();
  }
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND h, COLORREF* key, BYTE* alpha, DWORD* flags) {
  NativeWindow* n = WndN(h);
  if (!n || !(n->exStyle & WS_EX_LAYERED)) return FALSE;
  if (key) *key = n->colorKey;
  if (alpha) *alpha = n->alpha;
  if (flags) *flags = (n->colorKeyed ? LWA_COLORKEY : 0) | (n->alpha != 255 ? LWA_ALPHA : 0);
  return TRUE;
}

int SetWindowRgn(HWND h, HRGN rgn, BOOL) {
  NativeWindow* n = WndN(h);
  if (!n || !n->widget) return 0;
  if (!rgn) {
    n->shaped = false;
    n->shape = QRegion();
    if (n->colorKeyed) n->ApplyColorKeyMask();
    else n->widget->clearMask();
    return 1;
  }
  auto r = vgdi::RegionOf(rgn);
  if (!r) return 0;
  n->shaped = true;
  n->shape = r->region;
  if (n->colorKeyed) n->ApplyColorKeyMask();
  else n->widget->setMask(n->shape);
  // The window owns the region now; one a C++ object owns is left to it.
  if (!vgdi::AttachedOwner(rgn)) DeleteObject(rgn);
  return 1;
}

int GetWindowRgn(HWND h, HRGN rgn) {
  NativeWindow* n = WndN(h);
  auto r = vgdi::RegionOf(rgn);
  if (!n || !r || !n->shaped) return ERROR;
  r->region = n->shape;
  return n->shape.rectCount() > 1 ? COMPLEXREGION : n->shape.isEmpty() ? NULLREGION : SIMPLEREGION;
}

// ======================================================================= input

HWND SetFocus(HWND h) {
  CInputRouter::Install();
  CInputRouter* r = CInputRouter::Instance();
  if (!r) return nullptr;
  const HWND old = r->SetFocusTo(h);
  // The focus in a window that is not the active one activates its top-level window, so the
  // keys typed next reach it (the window system gives its keyboard to one top-level window). The
  // activation is the program's own choice, named at once as SetForegroundWindow names it: when the
  // window system carries it out later it is no program brought back, to be handed on to the
  // window the top-level owns that was active last (a palette whose tool hands the chart the keys).
  NativeWindow* n = WndN(h);
  if (n && n->widget && r->Focus() == h && n->widget->isVisible()) {
    QWidget* top = n->widget->window();
    if (NativeWindow::TakesKeyboard(top) && QApplication::activeWindow() != top) {
      WndRaise(top);
      top->activateWindow();
      r->SetActive(GetAncestorWindow(h));
    }
  }
  return old;
}

HWND GetFocus() {
  CInputRouter* r = CInputRouter::Instance();
  return r ? r->Focus() : nullptr;
}

HWND SetCapture(HWND h) {
  CInputRouter::Install();
  CInputRouter* r = CInputRouter::Instance();
  return r ? r->SetCaptureTo(h) : nullptr;
}

BOOL ReleaseCapture() {
  CInputRouter* r = CInputRouter::Instance();
  return r ? r->ReleaseCaptureNow() : TRUE;
}

HWND GetCapture() {
  CInputRouter* r = CInputRouter::Instance();
  return r ? r->Capture() : nullptr;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  CInputRouter* r = CInputRouter::Instance();
  if (!tme || !r) return FALSE;
  return r->TrackLeave(*tme);
}

// ======================================================================= scroll information

int SetScrollInfo(HWND h, int bar, const SCROLLINFO* si, BOOL) {
  NativeWindow* n = WndN(h);
  SCROLLINFO* cur = n ? n->ScrollInfo(bar) : nullptr;
  if (!cur || !si) return 0;
  if (si->fMask & SIF_RANGE) cur->nMin = si->nMin, cur->nMax = si->nMax;
  if (si->fMask & SIF_PAGE) cur->nPage = si->nPage;
  if (si->fMask & SIF_POS) cur->nPos = si->nPos;
  int span = cur->nMax - cur->nMin + 1;
  cur->nPage = UINT(std::clamp<long long>(cur->nPage, 0, std::max(span, 0)));
  int maxPos = cur->nMax - std::max(int(cur->nPage) - 1, 0);
  cur->nPos = std::clamp(cur->nPos, cur->nMin, std::max(cur->nMin, maxPos));
  // A window's own bar is never dragged between two settings: its thumb stands at the position.
  if (bar != SB_CTL) cur->nTrackPos = cur->nPos;
  n->ScrollInfoChanged(bar);
  return cur->nPos;
}

BOOL GetScrollInfo(HWND h, int bar, SCROLLINFO* si) {
  NativeWindow* n = WndN(h);
  SCROLLINFO* cur = n ? n->ScrollInfo(bar) : nullptr;
  if (!cur || !si) return FALSE;
  if (si->fMask & SIF_RANGE) si->nMin = cur->nMin, si->nMax = cur->nMax;
  if (si->fMask & SIF_PAGE) si->nPage = cur->nPage;
  if (si->fMask & SIF_POS) si->nPos = cur->nPos;
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = cur->nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
  int old = GetScrollPos(h, bar);
  SCROLLINFO si;
  si.fMask = SIF_POS;
  si.nPos = pos;
  SetScrollInfo(h, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND h, int bar) {
  SCROLLINFO si;
  si.fMask = SIF_POS;
  return GetScrollInfo(h, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND h, int bar, int minPos, int maxPos, BOOL redraw) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = minPos, si.nMax = maxPos;
  NativeWindow* n = WndN(h);
  if (!n || !n->ScrollInfo(bar)) return FALSE;
  SetScrollInfo(h, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, int* minPos, int* maxPos) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  if (!GetScrollInfo(h, bar, &si)) return FALSE;
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND h, int bar, BOOL show) {
  if (bar == SB_CTL) return ShowWindow(h, show ? SW_SHOWNA : SW_HIDE), TRUE;
  return IsWindow(h);  // a window's own bars are kept without being shown
}

BOOL EnableScrollBar(HWND h, UINT bar, UINT arrows) {
  NativeWindow* n = WndN(h);
  if (!n) return FALSE;
  if (bar == UINT(SB_CTL)) return EnableWindow(h, arrows != ESB_DISABLE_BOTH), TRUE;
  if (bar == UINT(SB_HORZ) || bar == UINT(SB_BOTH)) n->ownScrollDisabled[SB_HORZ] = arrows & ESB_DISABLE_BOTH;
  if (bar == UINT(SB_VERT) || bar == UINT(SB_BOTH)) n->ownScrollDisabled[SB_VERT] = arrows & ESB_DISABLE_BOTH;
  return TRUE;
}

// ======================================================================= CWnd

CWnd::~CWnd() {
  NativeWindow* n = WndN(m_hWnd);
  if (!n || n->wnd != this) return;
  ::DestroyWindow(m_hWnd);
  // Being destroyed already (a handler deleted its own object): cut the link.
  if (NativeWindow* still = WndN(m_hWnd); still && still->wnd == this) still->wnd = nullptr;
}

CWnd* CWnd::FromHandle(HWND h) {
  if (!h) return nullptr;
  if (NativeWindow* n = WndN(h)) {
    if (n->wnd) return n->wnd;
    if (!n->temp) {
      n->temp.reset(n->MakeWrapper());
      n->temp->m_hWnd = h;
    }
    return n->temp.get();
  }
  if (!IsWindow(h)) return nullptr;
  // A window of the message layer that is no CWnd (a test recorder): a plain wrapper.
  static std::map<HWND, std::unique_ptr<CWnd>> foreign;
  std::erase_if(foreign, [](auto& kv) {
    if (IsWindow(kv.first)) return false;
    kv.second->m_hWnd = nullptr;
    return true;
  });
  auto& w = foreign[h];
  if (!w) w.reset(new CWnd), w->m_hWnd = h;
  return w.get();
}

CWnd* CWnd::FromHandlePermanent(HWND h) {
  NativeWindow* n = WndN(h);
  return n ? n->wnd : nullptr;
}

BOOL CWnd::Attach(HWND h) { return SubclassWindow(h); }

HWND CWnd::Detach() { return UnsubclassWindow(); }

BOOL CWnd::SubclassWindow(HWND h) {
  NativeWindow* n = WndN(h);
  if (!n || n->wnd || (m_hWnd && IsWindow(m_hWnd))) return FALSE;
  n->wnd = this;
  m_hWnd = h;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, int(id))) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  HWND h = m_hWnd;
  if (NativeWindow* n = WndN(h); n && n->wnd == this) n->wnd = nullptr;
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::Create(const WCHAR* className, const WCHAR* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* context) {
  return CreateEx(0, className, windowName, style, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, void* param) {
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int x, int y, int w,
                    int h, HWND parent, UINT id, void* param) {
  if (m_hWnd && IsWindow(m_hWnd)) return FALSE;
  m_hWnd = nullptr;
  HWND made = CreateNativeWindow(exStyle, className, windowName, style, x, y, w, h, parent, id, param, this);
  return made != nullptr;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

void CWnd::AfterNcDestroy() {
  m_hWnd = nullptr;
  PostNcDestroy();
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  MessageScope scope(m_hWnd, msg, wParam, lParam);
  LRESULT result = 0;
  if (!OnWndMsg(msg, wParam, lParam, &result)) result = DefWindowProc(msg, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  switch (msg) {
    case WM_COMMAND:
      if (!OnCommand(wParam, lParam)) return FALSE;
      *result = 0;
      return TRUE;
    case WM_NOTIFY:
      if (!OnNotify(wParam, lParam, &r)) return FALSE;
      *result = r;
      return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HWND ctl = HWND(lParam);
      CWnd* child = ctl != m_hWnd ? FromHandlePermanent(ctl) : nullptr;
      if (child && child->OnChildNotify(msg, wParam, lParam, &r)) {
        *result = r;
        return TRUE;
      }
      *result = LRESULT(OnCtlColor(CDC::FromHandle(HDC(wParam)), FromHandle(ctl), msg - WM_CTLCOLORMSGBOX));
      return TRUE;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
      HWND item = nullptr;
      if (msg == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (dis && dis->CtlType != ODT_MENU) item = dis->hwndItem;
      } else if (auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); mis && mis->CtlType != ODT_MENU) {
        item = ::GetDlgItem(m_hWnd, int(mis->CtlID));
      }
      CWnd* child = FromHandlePermanent(item);
      if (child && child->OnChildNotify(msg, wParam, lParam, &r)) {
        *result = TRUE;
        return TRUE;
      }
      return FALSE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      CWnd* child = lParam ? FromHandlePermanent(HWND(lParam)) : nullptr;
      if (child && child->OnChildNotify(msg, wParam, lParam, &r)) {
        *result = r;
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  NativeWindow* n = WndN(m_hWnd);
  if (!n) return 0;
  return n->cls.proc ? n->cls.proc(m_hWnd, msg, wParam, lParam) : n->DefProc(msg, wParam, lParam);
}

LRESULT CWnd::Default() {
  for (CurrentMessage* c = g_current; c; c = c->outer)
    if (c->msg.hwnd == m_hWnd) return DefWindowProc(c->msg.message, c->msg.wParam, c->msg.lParam);
  return 0;
}

const MSG* CWnd::GetCurrentMessage() const {
  for (CurrentMessage* c = g_current; c; c = c->outer)
    if (c->msg.hwnd == m_hWnd) return &c->msg;
  return nullptr;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
    if (CWnd* w = FromHandlePermanent(h)) {
      if (w->PreTranslateMessage(msg)) return TRUE;
    }
    if (h == stop) break;
  }
  return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HWND ctl = HWND(lParam)) {
    CWnd* child = FromHandlePermanent(ctl);
    LRESULT r = 0;
    if (child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, &r)) return TRUE;
  }
  return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr) return FALSE;
  CWnd* child = FromHandlePermanent(hdr->hwndFrom);
  if (child && child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, result)) return TRUE;
  return FALSE;
}

BOOL CWnd::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(msg, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  if (!OnWndMsg(WM_REFLECT_BASE + msg, wParam, lParam, &r)) return FALSE;
  if (result) *result = r;
  return TRUE;
}

HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  return HBRUSH(DefWindowProc(WM_CTLCOLORMSGBOX + ctlColor, WPARAM(dc ? dc->m_hDC : nullptr),
                              LPARAM(wnd ? wnd->m_hWnd : nullptr)));
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const DataExchangeFailure&) {
    return FALSE;
  }
  return TRUE;
}

QImage* CWnd::BackBuffer() {
  NativeWindow* n = WndN(m_hWnd);
  return n ? n->BackBuffer() : nullptr;
}

void CWnd::RequestUpdate(const RECT& rc) {
  if (NativeWindow* n = WndN(m_hWnd)) n->RequestUpdate(rc);
}

RECT CWnd::BeginPaint() {
  NativeWindow* n = WndN(m_hWnd);
  return n ? n->BeginPaint() : RECT{};
}

void CWnd::EndPaint() {
  if (NativeWindow* n = WndN(m_hWnd)) n->EndPaint();
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD old = GetStyle(), style = (old & ~remove) | add;
  if (style == old) return FALSE;
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(style));
  if (swpFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
  DWORD old = GetExStyle(), style = (old & ~remove) | add;
  if (style == old) return FALSE;
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, LONG_PTR(style));
  if (swpFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

int CWnd::SetDlgCtrlID(int id) { return int(SetWindowLongPtrW(m_hWnd, GWL_ID, id)); }

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::ScreenToClient(RECT* rc) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rc), 2); }

void CWnd::ClientToScreen(RECT* rc) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rc), 2); }

void CWnd::CenterWindow(CWnd* alternate) {
  NativeWindow* n = WndN(m_hWnd);
  if (!n || !n->widget) return;
  RECT mine{};
  ::GetWindowRect(m_hWnd, &mine);
  RECT area = ToRect(ScreenRect());
  RECT work = area;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND over = alternate ? alternate->m_hWnd : n->parent;
  // A top-level window is never centred over a hidden or minimised one (its place says nothing
  // about where the user looks): the work area serves then.
  if (over && !n->IsChild() && (!::IsWindowVisible(over) || ::IsIconic(over))) over = nullptr;
  if (over && IsWindow(over)) ::GetWindowRect(over, &area);
  else if (!n->IsChild()) area = work;
  int w = mine.right - mine.left, h = mine.bottom - mine.top;
  POINT p{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
  if (!n->IsChild()) {
    // A top-level window stays inside the work area.
    p.x = std::max(work.left, std::min(p.x, work.right - w));
    p.y = std::max(work.top, std::min(p.y, work.bottom - h));
  }
  if (n->IsChild()) ::ScreenToClient(n->parent, &p);
  ::MoveWindow(m_hWnd, p.x, p.y, w, h, TRUE);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  text = GetWindowCString(::GetDlgItem(m_hWnd, id));
  return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  CString s;
  if (isSigned) s.Format(u"%d", int(value));
  else s.Format(u"%u", value);
  SetDlgItemText(id, s);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  CString s;
  GetDlgItemText(id, s);
  s.Trim();
  long long v = 0;
  bool neg = false, ok = false;
  int i = 0;
  if (isSigned && i < s.GetLength() && s[i] == u'-') neg = true, ++i;
  for (; i < s.GetLength() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    v = v * 10 + (s[i] - u'0');
    ok = true;
    if (v > 0xFFFFFFFFLL) ok = false;
  }
  ok = ok && i == s.GetLength() && (isSigned ? v <= (neg ? 0x80000000LL : 0x7FFFFFFFLL) : true);
  if (translated) *translated = ok;
  if (!ok) return 0;
  return neg ? UINT(-v) : UINT(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND button = GetDlgItem(dlg, id);
  if (!button) return FALSE;
  SendMessageW(button, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) { return UINT(SendMessageW(GetDlgItem(dlg, id), BM_GETCHECK, 0, 0)); }

void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }

UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

void CWnd::CheckRadioButton(int first, int last, int check) {
  for (int id = first; id <= last; ++id) CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

void CWnd::SetFont(CFont* font, BOOL redraw) { SendMessage(WM_SETFONT, WPARAM(font ? font->m_hObject : nullptr), redraw); }

CFont* CWnd::GetFont() const {
  HFONT f = HFONT(SendMessage(WM_GETFONT));
  return f ? CFont::FromHandle(f) : nullptr;
}

void CWnd::InvalidateRgn(CRgn* rgn, BOOL erase) { ::InvalidateRgn(m_hWnd, rgn ? rgn->m_hObject : nullptr, erase); }

BOOL CWnd::RedrawWindow(const RECT* rc, CRgn* rgn, UINT flags) {
  return ::RedrawWindow(m_hWnd, rc, rgn ? rgn->m_hObject : nullptr, flags);
}

CDC* CWnd::GetDC() { return new CClientDC(this); }

CDC* CWnd::GetWindowDC() { return new CWindowDC(this); }

int CWnd::ReleaseDC(CDC* dc) {
  delete dc;
  return 1;
}

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* si, UINT mask) const {
  if (!si) return FALSE;
  si->fMask = mask;
  return ::GetScrollInfo(m_hWnd, bar, si);
}
