/*
 * Runs a minimal system tray manager over its own X connection. Start claims the tray selection,
 * creates the windows, announces the manager and only then launches the thread that runs the event
 * loop in Run. That loop docks the first icon that asks and sets docked_, the one field both
 * threads touch after the start, which IconArea reads under the same mutex. The destructor ends
 * the loop through a pipe, because the loop otherwise sleeps in poll without a timeout.
 */
#include "TrayHost.h"

#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <utility>

namespace xreal {
namespace {

constexpr long kRequestDock = 0;  // the tray protocol's opcode asking to dock a window

Display* Dpy(void* d) { return static_cast<Display*>(d); }

}  // namespace

TrayHost::TrayHost(std::string display, QRect area) : display_(std::move(display)), area_(area) {}

TrayHost::~TrayHost() {
  if (thread_.joinable()) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &stop, 1);
    // Join before closing anything: Run still uses the pipe and the display until it returns.
    thread_.join();
  }
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
  if (dpy_) XCloseDisplay(Dpy(dpy_));
}

bool TrayHost::Start(std::string* why) {
  Display* dpy = XOpenDisplay(display_.c_str());
  if (!dpy) {
    *why = "cannot open display " + display_;
    return false;
  }
  dpy_ = dpy;
  const int screen = DefaultScreen(dpy);
  const Window root = RootWindow(dpy, screen);
  // Each screen has its own tray selection, so screen 0 gives "_NET_SYSTEM_TRAY_S0".
  const std::string selectionName = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  const Atom selection = XInternAtom(dpy, selectionName.c_str(), False);
  opcode_ = XInternAtom(dpy, "_NET_SYSTEM_TRAY_OPCODE", False);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(dpy, screen);
  // The mask leaves out the background pixel, since an InputOnly window cannot have one and the
  // server would reject the request.
  owner_ = XCreateWindow(dpy, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWOverrideRedirect,
                         &attributes);
  // The icons' place: a window the window manager leaves where it is, as a panel's would be.
  dock_ = XCreateWindow(dpy, root, area_.x(), area_.y(), unsigned(area_.width()), unsigned(area_.height()), 0,
                        CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  // Xlib reads format 32 property data as an array of long, even where long has 64 bits, so a
  // 32-bit int would not do here.
  long horizontal = 0;
  XChangeProperty(dpy, owner_, XInternAtom(dpy, "_NET_SYSTEM_TRAY_ORIENTATION", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&horizontal), 1);
  XSetSelectionOwner(dpy, selection, owner_, CurrentTime);
  if (XGetSelectionOwner(dpy, selection) != owner_) {
    *why = "another client holds " + selectionName;
    return false;
  }
  // Clients that started before the tray learn of it from the manager announcement.
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = root;
  manager.xclient.message_type = XInternAtom(dpy, "MANAGER", False);
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = CurrentTime;
  manager.xclient.data.l[1] = long(selection);
  manager.xclient.data.l[2] = long(owner_);
  XSendEvent(dpy, root, False, StructureNotifyMask, &manager);
  XSync(dpy, False);
  if (::pipe(wake_) != 0) {
    *why = "no pipe";
    return false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

std::optional<QRect> TrayHost::IconArea() const {
  std::lock_guard guard(lock_);
  if (!docked_) return std::nullopt;
  return area_;
}

void TrayHost::Run() {
  Display* dpy = Dpy(dpy_);
  pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wake_[0], POLLIN, 0}};
  for (;;) {
    // Drain Xlib's queue before polling: events it has already read from the socket no longer make
    // the descriptor readable, and poll would sleep over them.
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type != ClientMessage || e.xclient.message_type != opcode_ || e.xclient.data.l[1] != kRequestDock) continue;
      const Window icon = Window(e.xclient.data.l[2]);
      bool first = false;
      {
        std::lock_guard guard(lock_);
        first = !docked_;
        docked_ = true;
      }
      if (!first) continue;  // one place: a second icon is not the scenario's
      XReparentWindow(dpy, icon, dock_, 0, 0);
      XResizeWindow(dpy, icon, unsigned(area_.width()), unsigned(area_.height()));
      XMapWindow(dpy, icon);
      // The dock window stays unmapped until now, so nothing shows at the area before an icon has
      // docked.
      XMapRaised(dpy, dock_);
      XSync(dpy, False);
    }
    fds[0].revents = fds[1].revents = 0;
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) return;
  }
}

}  // namespace xreal
