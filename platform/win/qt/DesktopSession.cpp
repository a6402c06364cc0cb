#include "platform/win/qt/DesktopSession.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>

#include "platform/win/qt/WindowManager.h"

// Last: the X headers define short macros (None, Bool, Status) that clash with Qt's names; this
// file stays out of the unity batches for the same reason. The toolkit hands X events over as xcb's
// (only its event layouts are used here).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

bool WindowManagerRunning() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return false;
  // A window manager holds the screen's manager selection while it runs (ICCCM).
  const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
  const Atom selection = XInternAtom(display, name.c_str(), False);
  return XGetSelectionOwner(display, selection) != None;
}

void AnnounceOwner(QWidget* owned, QWidget* owner) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display || !owned || !owner || !owned->windowHandle() || !owner->windowHandle()) return;
  // Written again even when unchanged: the manager reads the hint anew on every change notice.
  XSetTransientForHint(display, Window(owned->winId()), Window(owner->winId()));
  XFlush(display);
}

std::vector<QWidget*> MapTopLevels(const std::vector<QWidget*>& windows, bool mapped) {
  std::vector<QWidget*> done;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return done;
  for (QWidget* w : windows) {
    if (!w || !w->isWindow() || !w->windowHandle()) continue;
    const Window xid = Window(w->winId());
    XWindowAttributes a;
    if (mapped) {
      XMapWindow(display, xid);
    } else {
      // Only what the user sees: a window the toolkit keeps unmapped (a tip of no size) stays so.
      if (!XGetWindowAttributes(display, xid, &a) || a.map_state != IsViewable) continue;
      XUnmapWindow(display, xid);
    }
    done.push_back(w);
  }
  XFlush(display);
  return done;
}

// ---------------------------------------------------------------- the window manager

namespace {

Display* X11Display() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

Atom AtomNamed(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The atoms of a window's _NET_WM_STATE, empty when it has none.
std::vector<Atom> NetWmStates(Display* display, Window xid) {
  std::vector<Atom> out;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, xid, AtomNamed(display, "_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_ATOM && format == 32 && data)
    for (unsigned long i = 0; i < count; ++i) out.push_back(Atom(reinterpret_cast<unsigned long*>(data)[i]));
  if (data) XFree(data);
  return out;
}

bool HasBothMaximized(Display* display, const std::vector<Atom>& states) {
  const Atom vert = AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_VERT"), horz = AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
  return std::find(states.begin(), states.end(), vert) != states.end() &&
         std::find(states.begin(), states.end(), horz) != states.end();
}

// A shown top-level window's X window, 0 for one the toolkit has not made.
Window XidOf(QWidget* top) { return top && top->windowHandle() ? Window(top->winId()) : 0; }

// The toolkit's own state requests ask for a new state as a difference from what it believes, and
// its belief lags behind what the window manager did: taking a maximised window to an icon, it takes
// the maximised state away, asks for the icon and asks for the maximised state again, which a
// manager carries out as "restore, iconify, maximise" (the frame stays on the screen, or comes back
// normal with a layout for the maximised size). The requests here are the single messages the
// standards give for each change of the window as it is.
class XWindowManager final : public IWindowManager {
 public:
  void Iconify(QWidget* top) override {
    Display* display = X11Display();
    if (const Window xid = XidOf(top); display && xid) {
      XIconifyWindow(display, xid, DefaultScreen(display));  // WM_CHANGE_STATE, IconicState, to the root
      XFlush(display);
    }
  }

  void Deiconify(QWidget* top) override {
    Display* display = X11Display();
    if (const Window xid = XidOf(top); display && xid) {
      XMapWindow(display, xid);
      XFlush(display);
    }
  }

  void SetMaximized(QWidget* top, bool maximized) override {
    Display* display = X11Display();
    const Window xid = XidOf(top);
    if (!display || !xid) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xid;
    e.xclient.message_type = AtomNamed(display, "_NET_WM_STATE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = maximized ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    e.xclient.data.l[1] = long(AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_VERT"));
    e.xclient.data.l[2] = long(AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    e.xclient.data.l[3] = 1;  // a normal application asks
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display);
  }

  void SetInitialState(QWidget* top, bool iconic, bool maximized) override {
    Display* display = X11Display();
    if (!display || !top) return;
    top->winId();
    QWindow* window = top->windowHandle();
    const Window xid = XidOf(top);
    if (!window || !xid) return;
    // The toolkit writes the initial state as it maps the window, from what it holds (WM_HINTS'
    // initial state, _NET_WM_STATE): it is told the state first. It maps a window it takes out of
    // its minimised state, hidden or not, so one it still holds minimised is shown as an icon and
    // mapped again once it is on the screen.
    const Qt::WindowStates held = window->windowStates();
    Qt::WindowStates want = maximized ? Qt::WindowMaximized : Qt::WindowNoState;
    const bool iconFirst = !iconic && (held & Qt::WindowMinimized);
    if (iconic || iconFirst) want |= Qt::WindowMinimized;
    if (held != want) window->setWindowStates(want);
    if (!maximized) {
      // The toolkit only adds its states to what the window still carries: a maximised state a
      // manager left on the hidden window goes.
      std::vector<Atom> states = NetWmStates(display, xid);
      const Atom vert = AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_VERT"), horz = AtomNamed(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
      const std::size_t before = states.size();
      std::erase_if(states, [&](Atom a) { return a == vert || a == horz; });
      if (states.size() != before) {
        if (states.empty()) XDeleteProperty(display, xid, AtomNamed(display, "_NET_WM_STATE"));
        else
          XChangeProperty(display, xid, AtomNamed(display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
      }
    }
    XFlush(display);
    if (iconFirst) {
      QPointer<QWidget> shown(top);
      QMetaObject::invokeMethod(
          top, [this, shown] { if (shown && shown->isVisible()) Deiconify(shown); }, Qt::QueuedConnection);
    }
  }
};

// The reports: a property notice on a top-level window of the program about WM_STATE or
// _NET_WM_STATE, or the notice that it was mapped. The properties are read when the notice is
// handled, after the events that came with it, so the latest state is reported once the toolkit
// has taken the geometry that came with it.
class ManagedStateWatch final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != QByteArrayLiteral("xcb_generic_event_t") || !message) return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t about = 0;
    if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
      const auto* p = static_cast<const xcb_property_notify_event_t*>(message);
      Display* display = X11Display();
      if (!display || (p->atom != AtomNamed(display, "WM_STATE") && p->atom != AtomNamed(display, "_NET_WM_STATE")))
        return false;
      about = p->window;
    } else if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
      about = static_cast<const xcb_map_notify_event_t*>(message)->window;
    } else {
      return false;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->internalWinId() != WId(about)) continue;
      QPointer<QWidget> target(top);
      QMetaObject::invokeMethod(qApp, [target] { Report(target); }, Qt::QueuedConnection);
      break;
    }
    return false;
  }

 private:
  static void Report(QWidget* top) {
    Display* display = X11Display();
    const Window xid = XidOf(top);
    if (!display || !xid) return;
    if (top->isHidden()) {
      // The program withdrew the window, and it is on the screen again: a manager that showed a
      // window together with the one it belongs to, or carried out a request that came before the
      // window was hidden, mapped it. A hidden window is withdrawn (ICCCM: unmapped, and the
      // manager told so) whoever mapped it.
      XWindowAttributes a{};
      if (XGetWindowAttributes(display, xid, &a) && a.map_state != IsUnmapped) {
        XWithdrawWindow(display, xid, DefaultScreen(display));
        XFlush(display);
      }
      return;
    }
    const Atom wmState = AtomNamed(display, "WM_STATE");
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long state = 0;  // WithdrawnState
    if (XGetWindowProperty(display, xid, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) == Success &&
        type == wmState && format == 32 && count > 0 && data)
      state = reinterpret_cast<long*>(data)[0];
    if (data) XFree(data);
    ManagedState s;
    s.managed = state == NormalState || state == IconicState;
    s.iconic = state == IconicState;
    s.maximized = HasBothMaximized(display, NetWmStates(display, xid));
    ReportManagedState(top, s);
  }
};

}  // namespace

IWindowManager* DesktopWindowManager() {
  static XWindowManager manager;
  return X11Display() && WindowManagerRunning() ? &manager : nullptr;
}

void WatchManagedStates() {
  static ManagedStateWatch* watch = nullptr;
  if (watch || !X11Display() || !qApp) return;
  watch = new ManagedStateWatch;
  qApp->installNativeEventFilter(watch);
}
