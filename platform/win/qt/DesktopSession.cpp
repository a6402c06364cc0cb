#include "platform/win/qt/DesktopSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <string>

// Last: the X headers define short macros (None, Bool, Status) that clash with Qt's names; this
// file stays out of the unity batches for the same reason.
#include <X11/Xlib.h>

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

bool HandKeyboardFocusTo(QWidget* top) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display || !top || !top->isWindow() || !top->isVisible() || !top->windowHandle()) return false;
  const Window xid = Window(top->winId());
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, xid, &a) || a.map_state != IsViewable) return false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // Only a focus the program holds is handed on: one of its top-level windows or a window in one.
  bool ours = false;
  for (Window w = focus; w != None && w != PointerRoot && !ours;) {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->windowHandle() && t->isVisible() && Window(t->winId()) == w) ours = true;
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (ours || !XQueryTree(display, w, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    w = parent == root ? None : parent;
  }
  if (!ours) return false;
  // CurrentTime: the program has no timestamp of the input the manager acted on, and the server
  // takes the request as coming after the focus change it made.
  XSetInputFocus(display, xid, RevertToParent, CurrentTime);
  XFlush(display);
  return true;
}
