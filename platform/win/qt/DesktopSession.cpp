#include "platform/win/qt/DesktopSession.h"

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
