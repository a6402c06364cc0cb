// A stand-in for a desktop program of the machine's own (its calculator, opener or browser): a
// plain window named after the program, mapped on the display the terminal started it on, which a
// window manager hands the keyboard as it does a real calculator's. It stays until the display
// goes (or ten minutes have passed). The real-display kit puts it on the PATH behind its fakes.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

int main(int argc, char** argv) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 1;
  ::alarm(600);
  const int screen = DefaultScreen(dpy);
  const Window w = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 200, 150, 320, 240, 1, BlackPixel(dpy, screen),
                                       WhitePixel(dpy, screen));
  XStoreName(dpy, w, argc > 1 ? argv[1] : "machine program");
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(dpy, w, &hints);
  XSelectInput(dpy, w, KeyPressMask | StructureNotifyMask);
  XMapWindow(dpy, w);
  // Every event is taken and dropped, the keys too: the end of the display ends the program.
  for (XEvent e;;) XNextEvent(dpy, &e);
}
