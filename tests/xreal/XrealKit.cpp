/*
 * Runs the terminal program on a virtual X display and works it as a user would, with synthetic
 * pointer and key events, reading its state back through question and answer files. The fixture
 * brings up the display, then a broker, in this process or as a program of its own, then the
 * terminal with that broker's ports; teardown goes the other way and ends with the display. Input
 * leaves through XServer and its effect is judged from a UiLayout, whose rectangles become screen
 * points by adding a window's X origin. WaitForLoginWindow must come before the login and main
 * frame helpers, which use the window handles it records.
 */
#include "XrealKit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include <httplib.h>

#include "demoserver/Broker.h"
#include "demoserver/BrokerSetup.h"
#include "demoserver/ClientHome.h"
#include "support/DesktopFakes.h"

// Last: the X headers define short macros (None, Bool, Status) that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// POSIX leaves it to the program to declare environ. EnvironmentWithout walks it up to its closing
// null entry.
extern char** environ;

namespace xreal {

namespace fs = std::filesystem;

namespace {

// The macro comes from the build. The programs under test are started from the bin folder below
// it, and the tests write their output below it too.
std::string BuildDir() { return VRM2_BUILD_DIR; }

// The pointers lead into the strings of `v` and are good only while `v` lives unchanged. The
// closing null is what execve takes as the end of a list.
std::vector<char*> CStrings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  // execve wants pointers to non-const characters although it does not write through them, hence
  // the cast.
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Looks through PATH as a shell does, with the system folders as the list when PATH is unset.
// Nothing is run: callers use it to skip a test for a program that is not installed.
bool ExecutableOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  // `start` may equal the size: a list that ends in ':' has an empty last entry, which the next
  // turn passes over before it breaks off.
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty entry stands for the current folder in a shell; here it is passed over. "/a::/b"
    // looks in /a and /b.
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Waits until `fd` is readable, at most `bound`; false on time-out.
bool WaitReadable(int fd, std::chrono::milliseconds bound) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int r = ::poll(&p, 1, int(bound.count()));
    // A signal can interrupt poll without saying anything about `fd`, so the wait starts anew with
    // the whole bound.
    if (r < 0 && errno == EINTR) continue;
    // Positive also when poll reports just a hang-up: the caller's read then returns 0, which is
    // how the end of a program behind a pipe is noticed.
    return r > 0;
  }
}

// The environment of the process without the entries named in `drop`.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& drop) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    // The name is compared whole, so dropping DISPLAY leaves WAYLAND_DISPLAY in place. An entry
    // without '=' counts as a name in full, since substr then takes all of it.
    const std::string name = entry.substr(0, entry.find('='));
    if (std::find(drop.begin(), drop.end(), name) == drop.end()) env.push_back(entry);
  }
  return env;
}

}  // namespace

// The condition is tried before the clock is looked at, so it runs at least once even with a bound
// of zero, and once more after the last pause.
bool WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds bound) {
  for (const auto until = std::chrono::steady_clock::now() + testwait::Budget(bound);;) {
    if (holds()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    // 20 ms between two tries, so that waiting leaves the processor to the programs being waited
    // for.
    struct timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

// Creates the folder on every call, which does nothing when it exists, so callers may write into
// it at once.
std::string ShotFolder() {
  const std::string dir = BuildDir() + "/test-output/xreal";
  fs::create_directories(dir);
  return dir;
}

// ---------------------------------------------------------------- MachineDesktop

MachineDesktop::MachineDesktop() : folder_(ShotFolder() + "/machine-" + std::to_string(::getpid())) {
  // The process id in the name keeps test processes that run side by side from writing into one
  // folder.
  fs::create_directories(folder_);
  desktopfakes::ForEachName([&](const std::string& name) {
    const std::string path = folder_ + "/" + name;
    // Each name becomes a shell script that first notes its call and then turns into the machine
    // program. Called as "name a b" it appends the line "name a b" to the runs file; the machine
    // program is given the name but not the arguments.
    std::ofstream(path) << "#!/bin/sh\nprintf '%s %s\\n' '" << name << "' \"$*\" >> '" << folder_
                        << "/runs'\nexec '" VRM2_MACHINE_PROGRAM "' '" << name << "'\n";
    // Without the execute right a search along PATH would pass the script over and find the
    // machine's own program.
    fs::permissions(path, fs::perms::owner_all);
  });
  const char* path = std::getenv("PATH");
  // Kept for the destructor to put back. When it is empty no ':' is added behind the folder,
  // because an empty entry would bring the current folder onto the PATH.
  path_ = path ? path : "";
  ::setenv("PATH", (folder_ + (path_.empty() ? "" : ":" + path_)).c_str(), 1);
}

// Puts the old PATH back and removes the scripts, unless the test failed: then scripts and runs
// stay for a look.
MachineDesktop::~MachineDesktop() {
  ::setenv("PATH", path_.c_str(), 1);
  // The overload with an error code does not throw, as a destructor must not.
  std::error_code ignored;
  if (!::testing::Test::HasFailure()) fs::remove_all(folder_, ignored);
}

// One line for each call in the order the calls came, the name first and then its arguments. Empty
// when nothing was called, as the file does not exist then.
std::vector<std::string> MachineDesktop::Runs() const {
  std::vector<std::string> out;
  std::ifstream in(folder_ + "/runs");
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// ---------------------------------------------------------------- Child

bool Child::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
                  const std::vector<int>& keep, int in, int stdOut) {
  // Built before the fork: in the child of a threaded process an allocation could wait for ever on
  // a lock that another thread held at the fork.
  std::vector<char*> args = CStrings(argv), envp = CStrings(env);
  // The descriptor closes itself at exec, but its dup2 copies at 1 and 2 stay open, since dup2
  // does not carry the flag over.
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out);
    return false;
  }
  if (pid == 0) {
    // Only calls that are safe after fork in a threaded process.
    ::dup2(stdOut >= 0 ? stdOut : out, 1);
    ::dup2(out, 2);
    // Without an input of the caller's, the program reads from /dev/null and sees the end of input
    // at once, instead of sharing the test's own.
    const int null = in >= 0 ? in : ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    // Clears close-on-exec in the child alone. The parent's descriptors keep the flag, so a
    // process started later does not inherit them by accident.
    for (int fd : keep) ::fcntl(fd, F_SETFD, 0);
    ::setpgid(0, 0);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(out);
  // A failed execve is not seen here: Start returns true and the child ends with code 127, which
  // WaitExit then gives.
  pid_ = pid;
  // Negative on a kernel without this call; WaitExit then makes do with a look through waitpid.
  pidfd_ = int(::syscall(SYS_pidfd_open, pid, 0));
  // A Child can be started again, so the exit code of the process before must not answer for the
  // new one.
  exit_.reset();
  return true;
}

// Asks WaitExit with a bound of zero. A process found to have ended is reaped on the way and its
// code is kept, so the answer stays false from then on.
bool Child::Running() {
  if (pid_ < 0 || exit_) return false;
  return !WaitExit(0ms).has_value();
}

// Gives the exit code, or nothing when the process still runs or was never started. The code is
// kept in exit_, so later calls return it without asking the system, which has forgotten the
// process once it is reaped.
std::optional<int> Child::WaitExit(std::chrono::milliseconds bound) {
  if (exit_) return exit_;
  if (pid_ < 0) return std::nullopt;
  // The process descriptor becomes readable when the process ends: no polling on time.
  if (pidfd_ >= 0 && !WaitReadable(pidfd_, testwait::Budget(bound))) return std::nullopt;
  int status = 0;
  // A readable descriptor means the process has ended, so the blocking form returns at once.
  // Without a descriptor WNOHANG turns this into a single look.
  const pid_t r = ::waitpid(pid_, &status, pidfd_ >= 0 ? 0 : WNOHANG);
  if (r != pid_) return std::nullopt;
  // As shells count it: an exit with 3 gives 3, an end by SIGKILL (9) gives 128 + 9 = 137.
  exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (pidfd_ >= 0) ::close(pidfd_);
  // Marks the descriptor as closed, or Stop would close the same number again when it may already
  // belong to something else.
  pidfd_ = -1;
  return exit_;
}

// Sends nothing once the exit is known: the system may have given the number of a reaped process
// to another one.
void Child::Signal(int signal) {
  if (pid_ < 0 || exit_) return;
  ::kill(pid_, signal);
  // SIGKILL cannot be caught, so its end is waited for here. The caller can then count on the
  // process having let go of its ports and files.
  if (signal == SIGKILL) WaitExit(10s);
}

// Asks with SIGTERM, gives five seconds, then kills. Afterwards pid_ is negative, so a second Stop
// does nothing, while the exit code stays readable through WaitExit.
void Child::Stop() {
  if (pid_ < 0) return;
  if (!exit_) {
    ::kill(pid_, SIGTERM);
    if (!WaitExit(5s)) {
      ::kill(pid_, SIGKILL);
      WaitExit(5s);
    }
  }
  // Still open when even the kill was not seen to take effect in time; otherwise WaitExit has
  // closed it.
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
}

// For a process that starts others, such as a window manager run under a session bus of its own:
// Stop alone would reach the leader and leave the rest running.
void Child::StopGroup() {
  if (pid_ < 0) return;
  // The process leads a group of its own (Start makes it so): the group goes with it.
  const pid_t group = pid_;
  ::kill(-group, SIGTERM);
  // The group gets SIGKILL below even when the leader ended in time, for members that outlived it.
  // A group id stays valid as long as one member lives.
  if (!exit_ && !WaitExit(5s)) ::kill(-group, SIGKILL);
  ::kill(-group, SIGKILL);
  Stop();
}

// ---------------------------------------------------------------- XServer

XServer::~XServer() {
  // The connection closes while the server still runs: Xlib ends the whole process when it finds
  // its server gone.
  if (dpy_) XCloseDisplay(dpy_);
  xvfb_.Stop();
}

// Starts Xvfb, learns its display number through a pipe, connects and checks for the XTEST
// extension that the input methods need. `why` is filled in when the result is false.
bool XServer::Start(int width, int height, std::string* why) {
  if (!ExecutableOnPath("Xvfb")) {
    *why = "Xvfb is not installed (scripts/install-deps installs it)";
    return false;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *why = "no pipe";
    return false;
  }
  // Width, height and colour depth in one word: 1280 by 800 becomes "1280x800x24".
  const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string xvfb = "/usr/bin/Xvfb";
  if (::access(xvfb.c_str(), X_OK) != 0) xvfb = "Xvfb";
  // With -displayfd the server picks a free display number itself and writes it to the descriptor,
  // so several runs do not compete for one. -noreset keeps the server's state when its last client
  // leaves.
  const std::vector<std::string> argv{xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", geometry,
                                      "-nolisten", "tcp", "-noreset"};
  const std::string log = ShotFolder() + "/xvfb-" + std::to_string(::getpid()) + ".log";
  // The write end must survive exec under the number given on the command line, so it is handed
  // over as a descriptor to keep.
  if (!xvfb_.Start(argv, EnvironmentWithout({}), log, {fds[1]})) {
    ::close(fds[0]);
    ::close(fds[1]);
    *why = "Xvfb did not start";
    return false;
  }
  ::close(fds[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  // The number ends with a newline. The write end is already closed on this side, so an Xvfb that
  // dies early shows as the end of the file and not as a time-out.
  while (WaitReadable(fds[0], testwait::Budget(20s))) {
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    *why = "Xvfb did not come up (see " + log + ")";
    xvfb_.Stop();
    return false;
  }
  number_ = std::atoi(number.c_str());
  // The program's windows come and go under the queries (a frame whose native window is made
  // again for a style change): a query of a window gone meanwhile fails that query, not the suite.
  XSetErrorHandler([](Display*, XErrorEvent* e) {
    if (e->error_code != BadWindow && e->error_code != BadMatch)
      std::fprintf(stderr, "X error %d (request %d)\n", int(e->error_code), int(e->request_code));
    // Returning lets the process go on; the handler Xlib installs by default would end it.
    return 0;
  });
  dpy_ = XOpenDisplay(Name().c_str());
  if (!dpy_) {
    *why = "cannot open display " + Name();
    return false;
  }
  int ev, err, major, minor;
  if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) {
    *why = "the X server has no XTEST extension";
    return false;
  }
  // Noted last, once everything else has worked. Screen takes the size of its picture from here.
  width_ = width, height_ = height;
  return true;
}

void XServer::MoveTo(QPoint p) {
  XTestFakeMotionEvent(dpy_, -1, p.x(), p.y(), CurrentTime);
  // XSync returns once the server has handled the request, not once the program has handled the
  // event. A test that needs the latter asks for a layout afterwards.
  XSync(dpy_, False);
}

// Takes X button numbers: 1 left, 2 middle, 3 right. The button stays down, wherever the pointer
// goes, until Release.
void XServer::Press(int button) {
  XTestFakeButtonEvent(dpy_, unsigned(button), True, CurrentTime);
  XSync(dpy_, False);
}

void XServer::Release(int button) {
  XTestFakeButtonEvent(dpy_, unsigned(button), False, CurrentTime);
  XSync(dpy_, False);
}

// Every step waits for the server, so a round trip lies between press and release, unlike in Tap.
void XServer::Click(QPoint p, int button) {
  MoveTo(p);
  Press(button);
  Release(button);
}

// Both clicks are queued before the one XSync, so the time between them is far below a
// double-click interval however slow the test runs.
void XServer::DoubleClick(QPoint p, int button) {
  MoveTo(p);
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(dpy_, unsigned(button), True, CurrentTime);
    XTestFakeButtonEvent(dpy_, unsigned(button), False, CurrentTime);
  }
  XSync(dpy_, False);
}

// Press and release go out together with one XSync, so the program may find both waiting when it
// next reads its events.
void XServer::Tap(QPoint p, int button) {
  MoveTo(p);
  XTestFakeButtonEvent(dpy_, unsigned(button), True, CurrentTime);
  XTestFakeButtonEvent(dpy_, unsigned(button), False, CurrentTime);
  XSync(dpy_, False);
}

// Clicks once, then holds the second click back until `ready` is true, to place it at a given
// moment within the double-click interval. Gives the gap between the clicks, or nothing when the
// second one was not sent.
std::optional<std::chrono::milliseconds> XServer::DoubleClickWhen(QPoint p, const std::function<bool()>& ready,
                                                                    std::chrono::milliseconds interval) {
  MoveTo(p);
  const auto first = std::chrono::steady_clock::now();
  XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
  XSync(dpy_, False);
  bool held = false;
  // Turns without a pause, as any sleep would add to the gap between the two clicks.
  while (!(held = ready()) && std::chrono::steady_clock::now() - first < interval) {
  }
  const auto second = std::chrono::steady_clock::now();
  // `ready` may itself take long, so the clock is read again. With an interval of 400 ms, ready
  // after 150 ms sends the click and gives 150; ready after 450 ms sends none.
  if (!held || second - first >= interval) return std::nullopt;
  XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
  XSync(dpy_, False);
  return std::chrono::duration_cast<std::chrono::milliseconds>(second - first);
}

// Takes the name of the unshifted key, since a key code stands for the key and Shift decides the
// sign: "9" with `shift` gives "(" on a US layout. Shift goes down first and up last, so that it
// covers the key.
void XServer::Key(const char* keysym, bool shift) {
  const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
  const KeyCode shiftCode = XKeysymToKeycode(dpy_, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(dpy_, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(dpy_, shiftCode, False, CurrentTime);
  XSync(dpy_, False);
}

// The modifier goes down before the key and up after it; in another order the program would see
// the bare key.
void XServer::Chord(const char* modifier, const char* keysym) {
  const KeyCode held = XKeysymToKeycode(dpy_, XStringToKeysym(modifier));
  const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
  XTestFakeKeyEvent(dpy_, held, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  XTestFakeKeyEvent(dpy_, held, False, CurrentTime);
  XSync(dpy_, False);
}

// The key stays down until KeyUp, and auto-repeat is switched on so that the server repeats it
// meanwhile as a real keyboard does.
void XServer::KeyDown(const char* keysym) {
  XAutoRepeatOn(dpy_);
  XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XStringToKeysym(keysym)), True, CurrentTime);
  XSync(dpy_, False);
}

void XServer::KeyUp(const char* keysym) {
  XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XStringToKeysym(keysym)), False, CurrentTime);
  XSync(dpy_, False);
}

// Types through Key, one character after the other: table entries by their key's name, letters and
// digits by the character itself.
void XServer::Type(const std::string& text) {
  // The keys of a US layout: the shifted ones with Shift.
  static const struct {
    char c;
    const char* keysym;
    bool shift;
  } kPunctuation[] = {{' ', "space", false},  {'.', "period", false},    {',', "comma", false},  {':', "semicolon", true},
                      {';', "semicolon", false}, {'-', "minus", false},   {'_', "minus", true},   {'(', "9", true},
                      {')', "0", true},         {'=', "equal", false},    {'+', "equal", true},   {'/', "slash", false}};
  for (char c : text) {
    bool done = false;
    for (const auto& p : kPunctuation)
      if (p.c == c) {
        Key(p.keysym, p.shift);
        done = true;
      }
    if (done) continue;
    // A letter or digit is its own keysym name: 'G' becomes "g" with Shift, '7' becomes "7"
    // without. Other signs have names of their own ("comma") and need an entry in the table.
    const char name[2] = {char(std::tolower(static_cast<unsigned char>(c))), 0};
    Key(name, std::isupper(static_cast<unsigned char>(c)) != 0);
  }
}

// Presses the keys in the given order and lets them go in reverse, as a hand does: Control, Shift,
// T go down so and come up T, Shift, Control. Modifiers therefore belong first in the list.
void XServer::Chord(const std::vector<std::string>& keysyms) {
  std::vector<KeyCode> codes;
  for (const std::string& k : keysyms) codes.push_back(XKeysymToKeycode(dpy_, XStringToKeysym(k.c_str())));
  for (KeyCode c : codes) XTestFakeKeyEvent(dpy_, c, True, CurrentTime);
  for (auto c = codes.rbegin(); c != codes.rend(); ++c) XTestFakeKeyEvent(dpy_, *c, False, CurrentTime);
  XSync(dpy_, False);
}

// Where the window's own corner lies on the screen, inside any frame of the window manager.
// Nothing for 0 or for a window that has gone, which the error handler set in Start makes
// survivable.
std::optional<QPoint> XServer::Origin(unsigned long xid) {
  if (!xid) return std::nullopt;
  int x = 0, y = 0;
  ::Window child = 0;
  if (!XTranslateCoordinates(dpy_, xid, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child)) return std::nullopt;
  return QPoint(x, y);
}

// The manager draws the button, so there is no window to ask for: its place is worked out from the
// frame's extents. Nothing when the window has no frame or a frame without a title bar.
std::optional<QPoint> XServer::CloseButton(unsigned long xid) {
  std::optional<QPoint> origin = Origin(xid);
  if (!origin) return std::nullopt;
  const Atom extents = XInternAtom(dpy_, "_NET_FRAME_EXTENTS", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy_, xid, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
      !data || count != 4 || format != 32) {
    if (data) XFree(data);
    return std::nullopt;
  }
  // Xlib hands out values of format 32 as C longs, which are 64 bits wide on 64-bit Linux, so they
  // must not be read as 32-bit integers.
  const long* e = reinterpret_cast<const long*>(data);  // left, right, top, bottom
  // Copied out before XFree, as `e` points into the freed data.
  const long right = e[1], top = e[2];
  XFree(data);
  if (top <= 0) return std::nullopt;
  // Example: origin (100, 60), width 800, right border 1, title bar 20. The point is 100 + 800 + 1
  // - 10 - 2 = 889 across and 60 - 10 = 50 down.
  XWindowAttributes a{};
  if (!XGetWindowAttributes(dpy_, xid, &a)) return std::nullopt;
  // The close button is the last one at the title bar's right end, about as wide as the bar is high.
  return QPoint(origin->x() + a.width + int(right) - int(top) / 2 - 2, origin->y() - int(top) / 2);
}

// Finds out by trying: the server refuses with AlreadyGrabbed when another client holds the
// pointer. A try that succeeds is undone at once, yet for that moment the grab is the test's, so
// this must not run while a pop-up is about to take its own.
bool XServer::PointerGrabbed() {
  const int r = XGrabPointer(dpy_, DefaultRootWindow(dpy_), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                             None, CurrentTime);
  if (r == GrabSuccess) XUngrabPointer(dpy_, CurrentTime);
  XSync(dpy_, False);
  return r == AlreadyGrabbed;
}

unsigned long XServer::KeyboardFocusWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy_, &focus, &revert);
  // PointerRoot means that the keys follow the pointer and no window has them. It becomes 0 like
  // None, so callers have one value for no window.
  return focus == PointerRoot ? 0 : focus;
}

// The keys typed go to the focus window or, when the pointer is in one of its inferiors, there: the
// window takes them when it holds the focus, when a native child of it does, or when its window
// manager frame does (the pointer is over the window the test just clicked).
bool XServer::KeyboardFocusRelated(unsigned long xid) {
  const unsigned long focus = KeyboardFocusWindow();
  if (focus == 0 || focus == 1) return false;  // None or PointerRoot
  // Climbs from `lower` to the root, parent by parent. A window counts as its own ancestor, so
  // equal windows are related; a window that goes away during the climb ends it with false.
  const auto ancestorOf = [&](unsigned long upper, unsigned long lower) {
    for (Window w = lower; w != 0;) {
      if (w == upper) return true;
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) return false;
      if (children) XFree(children);
      if (w == root) return false;
      w = parent;
    }
    return false;
  };
  return ancestorOf(xid, focus) || ancestorOf(focus, xid);
}

// IsViewable means that the window and its ancestors are all mapped. With `managed` the window
// manager must also have taken the window over, which shows in the WM_STATE property it sets;
// without a manager nobody sets it, so the caller passes false there.
bool XServer::Viewable(unsigned long xid, bool managed) {
  XWindowAttributes a;
  if (xid == 0 || !XGetWindowAttributes(dpy_, xid, &a) || a.map_state != IsViewable) return false;
  if (!managed) return true;
  const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool has = XGetWindowProperty(dpy_, xid, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) == Success &&
                   type == wmState && count > 0;
  if (data) XFree(data);
  return has;
}

// The state the window manager keeps: 0 withdrawn, 1 normal, 3 iconic. Nothing when the property
// is not there, as without a manager.
std::optional<long> XServer::WmState(unsigned long xid) {
  const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<long> state;
  if (xid && XGetWindowProperty(dpy_, xid, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) == Success &&
      type == wmState && format == 32 && count > 0)
    state = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  return state;
}

QImage XServer::Screen() {
  // Taken from the root window, so it holds whatever is on the display at that moment: frames,
  // pop-ups and other programs' windows included.
  XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), 0, 0, unsigned(width_), unsigned(height_), AllPlanes, ZPixmap);
  if (!img) return QImage();
  QImage out(width_, height_, QImage::Format_RGB32);
  for (int y = 0; y < height_; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    // XGetPixel hides how the server lays out its bytes. The alpha bits are set, as the image
    // would otherwise carry whatever the unused byte held.
    for (int x = 0; x < width_; ++x) line[x] = QRgb(XGetPixel(img, x, y)) | 0xFF000000u;
  }
  XDestroyImage(img);
  return out;
}

std::optional<QRect> XServer::Geometry(unsigned long xid) {
  XWindowAttributes a;
  if (xid == 0 || !XGetWindowAttributes(dpy_, xid, &a)) return std::nullopt;
  // The attributes give a position relative to the parent, which is the manager's frame for a
  // managed window. The screen position has to come from Origin.
  std::optional<QPoint> origin = Origin(xid);
  if (!origin) return std::nullopt;
  return QRect(*origin, QSize(a.width, a.height));
}

QString XServer::Title(unsigned long xid) {
  const Atom name = XInternAtom(dpy_, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts units of four bytes, so 1024 reads titles of up to 4096 bytes. A window
  // without the property gives no data and ends up as an empty title.
  if (xid == 0 || XGetWindowProperty(dpy_, xid, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) != Success ||
      !data || format != 8) {
    if (data) XFree(data);
    return QString();
  }
  const QString title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
  XFree(data);
  return title;
}

// The window this one names as its owner, as a dialog does. 0 when it names none.
unsigned long XServer::TransientFor(unsigned long xid) {
  Window owner = 0;
  if (xid == 0 || !XGetTransientForHint(dpy_, xid, &owner)) return 0;
  return owner;
}

// Stacking is an order among siblings, so both windows are first traced up to the child of the
// root that holds them, and these two are compared in the root's list.
bool XServer::StackedAbove(unsigned long upper, unsigned long lower) {
  // The child of the root that holds a window: the window itself or its window manager frame.
  const auto topOf = [&](Window w) -> Window {
    for (;;) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) return 0;
      if (children) XFree(children);
      if (parent == root || parent == 0) return w;
      w = parent;
    }
  };
  const Window a = topOf(upper), b = topOf(lower);
  // Two windows within one frame have no order here and give false, as does a window that has
  // gone.
  if (a == 0 || b == 0 || a == b) return false;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) return false;
  // The root lists its children from the bottom of the stack to the top.
  int ia = -1, ib = -1;
  for (unsigned int i = 0; i < count; ++i) {
    if (children[i] == a) ia = int(i);
    if (children[i] == b) ib = int(i);
  }
  if (children) XFree(children);
  // An index stays -1 when the window left between the queries. With children {A, B, C}, C over A
  // is 2 > 0 and true.
  return ia >= 0 && ib >= 0 && ia > ib;
}

// The program windows a user sees, from the bottom of the stack to the top. Under a window manager
// the client is given and not its frame; without one the child of the root is the window itself.
std::vector<unsigned long> XServer::ShownTopLevels() {
  const Atom wmState = XInternAtom(dpy_, "WM_STATE", False);
  const auto hasState = [&](Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 fetches no value, only the type, which is None when the property does not
    // exist.
    const bool has = XGetWindowProperty(dpy_, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
                     type != None;
    if (data) XFree(data);
    return has;
  };
  // The client window inside a window manager's frame: the first descendant with WM_STATE.
  std::function<Window(Window)> client = [&](Window w) -> Window {
    if (hasState(w)) return w;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    // Goes depth first and stops at the first hit, so each frame gives at most one window.
    for (unsigned int i = 0; i < count && !found; ++i) found = client(children[i]);
    if (children) XFree(children);
    return found;
  };
  std::vector<unsigned long> out;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) return out;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    // Override-redirect windows, such as menus and tool tips, bypass the window manager and are
    // not counted as top levels.
    if (!XGetWindowAttributes(dpy_, children[i], &a) || a.map_state != IsViewable || a.override_redirect) continue;
    // No WM_STATE below means that no manager looks after the window, and it is listed as it is.
    // InputOnly windows show nothing and are left out.
    if (const Window c = client(children[i])) out.push_back(c);
    else if (a.c_class == InputOutput) out.push_back(children[i]);
  }
  if (children) XFree(children);
  return out;
}

// Sends what a window manager sends when its close button is clicked. It is a request: the program
// decides what happens, so the caller has to wait for the effect.
void XServer::CloseWindow(unsigned long xid) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // An event sent with an empty mask goes to the client that created the window, whatever that
  // client has selected.
  XSendEvent(dpy_, xid, False, NoEventMask, &e);
  XSync(dpy_, False);
}

// Puts a plain white window over the others to stand for another program's. Gives 0 when it does
// not show in time; otherwise the caller takes it away with DestroyWindow.
unsigned long XServer::ShowOtherProgramWindow(QRect area) {
  XSetWindowAttributes a{};
  // Keeps the window manager out: it neither frames nor moves the window, so the window lies
  // exactly on `area`.
  a.override_redirect = True;
  a.background_pixel = WhitePixel(dpy_, DefaultScreen(dpy_));
  const Window w = XCreateWindow(dpy_, DefaultRootWindow(dpy_), area.x(), area.y(), unsigned(area.width()),
                                 unsigned(area.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(dpy_, w);
  XSync(dpy_, False);
  if (WaitUntil([&] { return Viewable(w, false); }, 10s)) return w;
  DestroyWindow(w);
  return 0;
}

void XServer::DestroyWindow(unsigned long xid) {
  if (!xid) return;
  XDestroyWindow(dpy_, xid);
  XSync(dpy_, False);
}

// The states by name, so tests can compare text instead of atoms. Empty when the window has none
// or has gone.
std::set<std::string> XServer::NetWmState(unsigned long xid) {
  std::set<std::string> out;
  const Atom state = XInternAtom(dpy_, "_NET_WM_STATE", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (xid && XGetWindowProperty(dpy_, xid, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      type == XA_ATOM && format == 32)
    for (unsigned long i = 0; i < count; ++i)
      if (char* name = XGetAtomName(dpy_, Atom(reinterpret_cast<long*>(data)[i]))) {
        out.insert(name);
        XFree(name);
      }
  if (data) XFree(data);
  return out;
}

bool XServer::NetMaximised(unsigned long xid) {
  const std::set<std::string> s = NetWmState(xid);
  // Both directions are needed: a window that is maximised in height alone has just the first.
  return s.count("_NET_WM_STATE_MAXIMIZED_VERT") && s.count("_NET_WM_STATE_MAXIMIZED_HORZ");
}

namespace {
// A client message to the window manager about window `xid`, as a taskbar sends it.
void SendToManager(Display* dpy, unsigned long xid, const char* message, std::initializer_list<long> data) {
  // The message goes to the root window with both substructure masks, because that is where a
  // window manager listens. The window it is about travels inside the event. `data` may hold up to
  // five values; the others stay 0.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = XInternAtom(dpy, message, False);
  e.xclient.format = 32;
  int i = 0;
  for (long v : data) e.xclient.data.l[i++] = v;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XSync(dpy, False);
}
}  // namespace

void XServer::ActivateAsTaskbar(unsigned long xid) {
  // Source 2: a pager, which speaks for the user (a manager never refuses it for its time).
  SendToManager(dpy_, xid, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
}

// The message by which ICCCM lets a client ask for a window to be minimised. Whether the manager
// did it can be read from WmState.
void XServer::IconifyAsTaskbar(unsigned long xid) { SendToManager(dpy_, xid, "WM_CHANGE_STATE", {IconicState}); }

// One message changes both directions together: 1 adds the states and 0 removes them. The last
// value, 2, names a pager as the source.
void XServer::MaximiseAsTaskbar(unsigned long xid, bool maximised) {
  SendToManager(dpy_, xid, "_NET_WM_STATE",
                {maximised ? 1 : 0, long(XInternAtom(dpy_, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                 long(XInternAtom(dpy_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), 2});
}

// Sets the focus past the window manager. The server refuses a window that is not viewable with
// BadMatch, which the error handler passes over, so the caller should check where the focus went.
void XServer::SetKeyboardFocus(unsigned long xid) {
  XSetInputFocus(dpy_, xid, RevertToParent, CurrentTime);
  XSync(dpy_, False);
}

// ---------------------------------------------------------------- layout

QRect UiWindow::Rect() const {
  // A missing field reads as 0, so a window listed without a rectangle gives an empty one. The
  // position is relative to the X window that Xid names.
  const QJsonObject r = o["rect"].toObject();
  return QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
}

// The first spot of that name, as a copy that does not depend on the layout's life.
std::optional<QJsonObject> UiWindow::Spot(const QString& name) const {
  for (const QJsonValue& s : o["spots"].toArray())
    if (s.toObject()["name"].toString() == name) return s.toObject();
  return std::nullopt;
}

const UiWindow* UiLayout::ByHwnd(const QString& h) const {
  return Find([&](const UiWindow& w) { return w.Hwnd() == h; });
}

// Gives the first match in the order the program lists its windows. The pointer leads into this
// layout, so it dies with it or when the layout variable is assigned again.
const UiWindow* UiLayout::Find(const std::function<bool(const UiWindow&)>& match) const {
  for (const UiWindow& w : windows)
    if (match(w)) return &w;
  return nullptr;
}

// Looks among the visible direct children of `parent`, because control ids are unique within a
// dialog at best, not across the program.
const UiWindow* UiLayout::Control(const QString& parent, int id) const {
  return Find([&](const UiWindow& w) { return w.Parent() == parent && w.Id() == id && w.Visible(); });
}

// ---------------------------------------------------------------- Broker

ShiftedClock::ShiftedClock() {
  // Lets a run begin at a chosen time: shift_ is the distance from now to the time in the
  // variable, so 1000 given at 400 makes it 600. An unset or empty variable leaves shift_ alone.
  if (const char* at = std::getenv("VRM2_E2E_BROKER_START"); at && *at)
    shift_ = std::strtoll(at, nullptr, 10) - program_.Now();
}

Broker::Broker() {
  demo::BrokerSetup setup;
  // A fixed seed and band, so that each test meets a broker set up alike.
  setup.seed = 11;
  setup.marketBand = kScenarioMarketBand;
  server_ = std::make_unique<demo::DemoServer>(setup, clock_);
  // No port is fixed here; Ports asks the server for the ones it got.
  started_ = server_->Start("127.0.0.1", 0);
  if (started_) server_->StartTicker(std::chrono::milliseconds(250));
}

Broker::~Broker() { server_->Stop(); }

demo::BrokerPorts Broker::Ports() const {
  // Filled by position: trade, message, market, HTTP, the same order in which BrokerProgram::Start
  // fills ports_.
  return {server_->TradePort(), server_->MessagePort(), server_->MarketPort(), server_->HttpPort()};
}

// ---------------------------------------------------------------- BrokerProgram

namespace {
// Whether nothing listens on 127.0.0.1 `port` (a listener of this test may take it).
bool PortFree(int port) {
  // Tries to bind the port and lets it go again. This tells about one moment only: another process
  // may take the port right after, which is why BrokerProgram::Start still checks the ports line
  // and tries again.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // With SO_REUSEADDR old connections that are still winding down do not make a port look taken,
  // while a listener still does.
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(std::uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return free;
}
}  // namespace

BrokerProgram::BrokerProgram(std::vector<std::string> args, std::string log) : args_(std::move(args)), log_(std::move(log)) {}

BrokerProgram::~BrokerProgram() {
  // A stopped program takes no SIGTERM: it goes on first.
  child_.Signal(SIGCONT);
  child_.Stop();
  ClosePipes();
}

// Also drops what was read but not yet used, or half a line of the old process would be joined to
// the first line of the next one.
void BrokerProgram::ClosePipes() {
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
  in_ = out_ = -1;
  read_.clear();
}

demo::BrokerPorts BrokerProgram::Ports() const { return ports_; }

// A stopped process keeps its sockets open but answers nothing, so to the terminal the broker
// seems to hang rather than to be gone.
void BrokerProgram::Pause() { child_.Signal(SIGSTOP); }
void BrokerProgram::Continue() { child_.Signal(SIGCONT); }
// Ends the program with no chance to say goodbye to its clients. Signal waits for the end, and a
// later Start brings it back on the same ports.
void BrokerProgram::Kill() {
  child_.Signal(SIGKILL);
  ClosePipes();
}

// Gives one line without its newline, or nothing on a time-out or when the program has ended. What
// came after the newline waits in read_: from "a\nb" the call returns "a", and "b" stays until its
// own newline arrives.
std::optional<std::string> BrokerProgram::ReadLine(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + testwait::Budget(bound);
  for (;;) {
    const std::size_t end = read_.find('\n');
    if (end != std::string::npos) {
      std::string line = read_.substr(0, end);
      read_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The time left shrinks with each turn, so a program that trickles out bytes without a newline
    // cannot stretch the wait beyond the deadline.
    if (left <= 0ms || out_ < 0 || !WaitReadable(out_, left)) return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;  // the program ended
    read_.append(buffer, std::size_t(n));
  }
}

// Starts the program and waits for the line that proves it listens. Up to 20 attempts, since a
// port can be taken between the check and the start.
bool BrokerProgram::Start(std::string* why) {
  const std::string program = BuildDir() + "/bin/vrm2-demo-server";
  // The first start looks for four free ports in a row; later starts take the same ones again.
  const bool first = port_ == 0;
  std::mt19937 pick(std::random_device{}());
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (first) {
      // A multiple of four keeps the port groups of two runs from overlapping partly. A pick of
      // 2500 gives 30000 to 30003; the highest group ends at 59999, within 16 bits.
      port_ = WORD(20000 + 4 * (pick() % 10000));
      if (!PortFree(port_) || !PortFree(port_ + 1) || !PortFree(port_ + 2) || !PortFree(port_ + 3)) continue;
    }
    // The attempt before may have left its pipes open.
    ClosePipes();
    // in[0] and out[1] are the program's ends, in[1] and out[0] the test's. Close-on-exec keeps
    // them out of other children, where a copy of the write end would hide that the program has
    // ended.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return *why = "no pipe", false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return *why = "no pipe", false;
    }
    std::vector<std::string> argv{program, "--port", std::to_string(port_), "--market-band",
                                  std::to_string(kScenarioMarketBand)};
    argv.insert(argv.end(), args_.begin(), args_.end());
    // The log of every start is kept, one after the other.
    const std::string log = log_ + "." + std::to_string(attempt) + (first ? ".first" : ".again");
    const bool started = child_.Start(argv, EnvironmentWithout({}), log, {}, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    // The program's ends are closed on this side by now, so ReadLine sees the end of the output
    // when the program goes.
    in_ = in[1];
    out_ = out[0];
    if (!started) return *why = "cannot start " + program, false;
    // Its first line names its ports; a port taken meanwhile (or not yet free after a kill) ends it.
    const std::optional<std::string> line = ReadLine(30s);
    const QJsonObject ports = line ? QJsonDocument::fromJson(QByteArray::fromStdString(*line)).object() : QJsonObject();
    // No line or one that is not JSON gives an empty object, whose "trade" reads as 0 and cannot
    // equal port_. So this one test covers time-out, early end and wrong output.
    if (ports["trade"].toInt() == port_) {
      ports_ = {WORD(ports["trade"].toInt()), WORD(ports["message"].toInt()), WORD(ports["market"].toInt()),
                WORD(ports["http"].toInt())};
      return true;
    }
    child_.Stop();
    *why = "no ports line from " + program + " (see " + log + ")";
    // A first start just picks other ports on the next turn. A later one has to wait for its old
    // ports, because the terminal already has them in its settings.
    if (!first) {
      // The ports a killed program held come free within moments.
      struct timespec pause{0, 250 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
  }
  return false;
}

// Sends one command and takes the next line of output as its answer. Nothing but the order ties
// the two together, so commands go one at a time and each must answer with one line.
std::optional<std::string> BrokerProgram::Admin(const std::string& line, std::chrono::milliseconds bound) {
  if (in_ < 0) return std::nullopt;
  const std::string command = line + "\n";
  if (::write(in_, command.data(), command.size()) != ssize_t(command.size())) return std::nullopt;
  return ReadLine(bound);
}

// ---------------------------------------------------------------- Terminal

Terminal::Terminal(XServer& x, Broker& broker, const std::string& name)
    : Terminal(x, name, [&broker] { return broker.Ports(); }) {}

// The broker is captured by reference and asked for its ports at each Terminal::Start, so it has
// to be started by then and has to outlive the terminal.
Terminal::Terminal(XServer& x, BrokerProgram& broker, const std::string& name)
    : Terminal(x, name, [&broker] { return broker.Ports(); }) {}

Terminal::Terminal(XServer& x, const std::string& name, std::function<demo::BrokerPorts()> ports)
    : x_(x), ports_(std::move(ports)), name_(name) {
  // A '/' in the name would split the home folder's path into a folder more.
  std::replace(name_.begin(), name_.end(), '/', '_');  // parameterised tests' names
  home_ = BuildDir() + "/test-output/xreal/home-" + name_ + "-" + std::to_string(::getpid());
  // Beside the home folder and not in it, so that what the fake programs write does not mix with
  // the terminal's own files.
  programs_ = home_ + "-programs";
  std::error_code ignored;
  // Process ids come round again: a folder left by a failed run of the same number must not lend
  // its settings to this one.
  fs::remove_all(home_, ignored);
  fs::remove_all(programs_, ignored);
  fs::create_directories(home_);
  probe_ = home_ + "/probe";
  fs::create_directories(probe_);
  // The runtime folder holds the single-instance socket, whose address may be at most 107 bytes:
  // a short private folder of its own, not one below the run's long folder.
  char runtime[] = "/tmp/vrm2-xreal-XXXXXX";
  // mkdtemp replaces the X's and creates the folder for the owner alone. Should it fail, runtime_
  // stays empty and ProgramEnvironment takes a folder below the home instead.
  if (::mkdtemp(runtime)) runtime_ = runtime;
}

// The process ends first, as it may still write into the folders. The runtime folder goes in any
// case; home and programs stay after a failure.
Terminal::~Terminal() {
  process_.Stop();
  std::error_code ignored;
  if (!runtime_.empty()) fs::remove_all(runtime_, ignored);
  if (!::testing::Test::HasFailure()) {
    fs::remove_all(home_, ignored);
    fs::remove_all(programs_, ignored);
  }
}

// Lays out the home folder, writes the broker's ports into it, then the language and the fake
// desktop programs, and starts the terminal last because it reads these as it comes up. Changes to
// language or programs therefore belong before this call.
bool Terminal::Start() {
  const std::string bin = BuildDir() + "/bin";
  // The paths stand in single quotes for the shell, so they may hold spaces but no single quote.
  const std::string layout = "'" VRM2_SOURCE_DIR "/scripts/demo-home' '" + bin + "' '" + home_ + "' > /dev/null";
  if (std::system(layout.c_str()) != 0) return false;
  std::string error;
  if (!demo::WriteClientHome(home_, ports_(), &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  // A negative language_ means that the test has no wish: no User.ini is written here.
  if (language_ >= 0) {
    fs::create_directories(home_ + "/UserData");
    std::ofstream(home_ + "/UserData/User.ini") << "[INFO]\nnLang=" << language_ << "\n";
  }
  // The predicate is true for names that RemoveProgram took away or AddDescriptorReporter
  // replaced, so that the test's earlier choice is known when the set is written.
  desktopfakes::WriteAll(programs_,
                         [&](const std::string& name) { return removed_.count(name) > 0 || reporters_.count(name) > 0; });
  // Both output streams go into terminal.out, where SanitizerReport looks for its reports.
  return process_.Start({bin + "/vrm2"}, ProgramEnvironment(), home_ + "/terminal.out");
}

// Starts a second terminal with the same home and runtime folder as the first, so it can find the
// first one's socket. True when the second process has ended within the bound.
bool Terminal::StartAgain(std::chrono::milliseconds bound) {
  // Its own layout folder: the test asks the running program only.
  std::vector<std::string> env = ProgramEnvironment();
  fs::create_directories(home_ + "/probe-again");
  // Replaces the probe folder in the copied environment. With a shared folder both processes would
  // see the questions of Ask.
  for (std::string& e : env)
    if (e.rfind("VRM2_UI_PROBE=", 0) == 0) e = "VRM2_UI_PROBE=" + home_ + "/probe-again";
  Child second;
  if (!second.Start({BuildDir() + "/bin/vrm2"}, env, home_ + "/terminal-again.out")) return false;
  return second.WaitExit(bound).has_value();
}

std::vector<std::string> Terminal::ProgramEnvironment() {
  // Dropped first and added again below where needed: with a name twice in the environment it
  // would be open which entry a program reads.
  std::vector<std::string> env = EnvironmentWithout({"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "VRM2_HOME",
                                                     "VRM2_DEMO_RUN", "VRM2_UI_PROBE", "XDG_DATA_HOME",
                                                     "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS", "PATH",
                                                     "DEFAULT_BROWSER", "BROWSER"});
  // The test's own programs come first, so the desktop's programs the terminal starts are the
  // test's; where a scenario took one away, the machine's folders are left off the PATH too.
  const char* path = std::getenv("PATH");
  // The result is "PATH=<programs>:<old PATH>" as a rule, and the programs folder alone once
  // something was removed.
  env.push_back("PATH=" + programs_ + (removed_.empty() ? ":" + std::string(path ? path : "/usr/bin:/bin") : ""));
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("DISPLAY=" + x_.Name());
  env.push_back("VRM2_HOME=" + home_ + "/");
  env.push_back("VRM2_UI_PROBE=" + probe_);
  // Chromium's sandbox needs rights that a container or a root user often lacks, and the web
  // engine would then not start.
  env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
  // The desktop entries and the single-instance socket stay inside folders of the run's own.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"}) {
    const bool runtime = std::string(name) == "XDG_RUNTIME_DIR" && !runtime_.empty();
    const std::string folder = runtime ? runtime_ : home_ + "/xdg/" + name;
    fs::create_directories(folder);
    // The XDG rules ask for a runtime folder that only its owner can enter, and Qt complains about
    // a wider one.
    fs::permissions(folder, fs::perms::owner_all);
    env.push_back(std::string(name) + "=" + folder);
  }
  return env;
}

std::optional<UiLayout> Terminal::Layout(std::chrono::milliseconds bound) {
  return Ask(std::chrono::steady_clock::now() + testwait::Budget(bound));
}

// Puts a question to the program by creating the file ask-N and reads layout-N.json, which the
// program puts beside it. Nothing when the deadline passes or the process ends without an answer.
std::optional<UiLayout> Terminal::Ask(std::chrono::steady_clock::time_point deadline) {
  // A new number for each question, so that a late answer to an earlier one is not taken for this
  // one.
  const std::string answer = probe_ + "/layout-" + std::to_string(++asked_) + ".json";
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0) return std::nullopt;
  ::inotify_add_watch(watch, probe_.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  // Asked only after the watch is set, or an answer could arrive unseen in between. The closing of
  // this very file wakes the watch too; the loop then just looks again.
  std::ofstream(probe_ + "/ask-" + std::to_string(asked_)).put('\n');
  while (!fs::exists(answer)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms || !process_.Running()) break;
    // Wakes on the answer's rename into the folder (or at most every half second to look at the process).
    if (WaitReadable(watch, std::min(left, std::chrono::milliseconds(500)))) {
      char events[4096];
      // Empties the queue, which is non-blocking for this reason. Events left in it would make the
      // next wait return at once and the loop spin.
      while (::read(watch, events, sizeof events) > 0) {
      }
    }
  }
  ::close(watch);
  // Tried after a time-out too, so an answer that came at the last moment still counts.
  QFile file(QString::fromStdString(answer));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
  file.close();
  // Read once and removed, or a long test would fill the folder with answers.
  file.remove();
  UiLayout out;
  for (const QJsonValue& w : root["windows"].toArray()) out.windows.push_back(UiWindow{w.toObject()});
  out.popups = root["popups"].toArray();
  out.toolkitWindows = root["toolkitWindows"].toArray();
  out.posted = root["posted"].toArray();
  out.focus = root["focus"].toString();
  out.active = root["active"].toString();
  out.capture = root["capture"].toString();
  out.buttons = root["buttons"].toInt();
  return out;
}

std::optional<UiLayout> Terminal::WaitFor(const std::function<bool(const UiLayout&)>& done,
                                          std::chrono::milliseconds bound) {
  return WaitUntil(done, std::chrono::steady_clock::now() + testwait::Budget(bound));
}

// Asks for layouts until `done` accepts one, and returns that very layout. `done` runs once for
// each answer and in order, so it may keep notes from one to the next, as WaitDrawn does.
std::optional<UiLayout> Terminal::WaitUntil(const std::function<bool(const UiLayout&)>& done,
                                            std::chrono::steady_clock::time_point deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    // A program starved of the processor answers late: a late answer is no end of the wait while
    // the program runs.
    std::optional<UiLayout> l = Ask(std::max(deadline, std::chrono::steady_clock::now() + 1ms));
    if (!l) {
      // Without a running process no answer can come any more, so the wait ends before its
      // deadline.
      if (!process_.Running()) return std::nullopt;
      continue;
    }
    if (done(*l)) return l;
    // The next answer comes after the program has handled what arrived meanwhile; the broker's
    // and the window system's events keep coming, so a short pause keeps this from spinning.
    struct timespec pause{0, 50 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  return std::nullopt;
}

// The window's rectangle is relative to its X window. With the origin at (50, 40) and a rectangle
// of 80 by 24 at (10, 20), whose centre Qt rounds to (49, 31), the point is (99, 71).
std::optional<QPoint> Terminal::Centre(const UiWindow& w) {
  std::optional<QPoint> origin = x_.Origin(w.Xid());
  if (!origin) return std::nullopt;
  return *origin + w.Rect().center();
}

std::optional<QPoint> Terminal::SpotCentre(const UiWindow& w, const QString& name) {
  std::optional<QJsonObject> spot = w.Spot(name);
  std::optional<QPoint> origin = x_.Origin(w.Xid());
  if (!spot || !origin) return std::nullopt;
  const QJsonObject r = (*spot)["rect"].toObject();
  const QRect rect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
  // Three steps add up: the X window on the screen, the program's window within it, and the spot
  // within that window.
  return *origin + w.Rect().topLeft() + rect.center();
}

std::string Terminal::Shot(const std::string& step) {
  const std::string path = ShotFolder() + "/" + name_ + "-" + step + ".png";
  const QImage screen = x_.Screen();
  // A missing picture fails the test but does not end it; the path is returned either way.
  EXPECT_FALSE(screen.isNull()) << "no picture of the screen for " << step;
  if (!screen.isNull()) screen.save(QString::fromStdString(path), "PNG");
  return path;
}

void Terminal::AddProgram(const std::string& name) { desktopfakes::WriteProgram(programs_, name); }

void Terminal::AddDescriptorReporter(const std::string& name) {
  reporters_.insert(name);
  desktopfakes::WriteDescriptorReporter(programs_, name);
}

std::vector<std::string> Terminal::ProgramDescriptors(const std::string& name) const {
  std::vector<std::string> out;
  std::ifstream in(programs_ + "/" + name + ".fds");
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The file goes at once. The entry in removed_ takes effect at the next start, where it also cuts
// the machine's folders off the PATH, so that no real program of that name steps in.
void Terminal::RemoveProgram(const std::string& name) {
  removed_.insert(name);
  std::error_code ignored;
  fs::remove(programs_ + "/" + name, ignored);
}

// The lines of the file <name>.calls in the programs folder. Empty when the file is not there.
std::vector<std::string> Terminal::ProgramCalls(const std::string& name) const {
  std::vector<std::string> out;
  std::ifstream in(programs_ + "/" + name + ".calls");
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The texts of the program's log without their prefix, file after file. Lines of another shape are
// left out.
std::vector<std::string> Terminal::LogLines() const {
  std::vector<std::string> out;
  std::vector<fs::path> files;
  std::error_code ec;
  // The error code keeps a missing log folder from throwing: the result is just empty.
  for (const auto& entry : fs::directory_iterator(home_ + "/log", ec))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  // A folder is listed in no particular order, so the files are sorted by name.
  std::sort(files.begin(), files.end());
  // Three bracketed fields, the first a number, then the text: "[7] [a] [b] ready" gives "ready".
  static const std::regex prefix(R"(^\[\d+\] \[[^\]]*\] \[[^\]]*\] (.*)$)");
  for (const fs::path& file : files) {
    std::ifstream in(file);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      // In this regex grammar '.' does not match a carriage return, so a line with Windows ending
      // would not match at all.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (std::regex_match(line, m, prefix)) out.push_back(m[1]);
    }
  }
  return out;
}

// The first sanitizer report in the terminal's output, or an empty string when there is none.
std::string Terminal::SanitizerReport() const {
  // "==4711==ERROR: AddressSanitizer: heap-use-after-free ...", "==4711==ERROR: LeakSanitizer: ...",
  // "PaneDrag.cpp:304:5: runtime error: member access within ..."
  static const std::regex start(R"(==\d+==(ERROR|WARNING): \w+Sanitizer|: runtime error: )");
  // Up to its summary (what follows is the shadow memory's map); a leak report lists a stack for
  // each leak before it, the first ones are enough to tell.
  constexpr int kMostLines = 200;
  std::ifstream in(home_ + "/terminal.out");
  std::string report;
  int lines = 0;
  for (std::string line; std::getline(in, line) && lines < kMostLines;) {
    // Skips what the program printed before the report. Once the first line is in, all that
    // follows is taken up to the summary or the limit.
    if (report.empty() && !std::regex_search(line, start)) continue;
    report += line + "\n";
    ++lines;
    if (line.rfind("SUMMARY: ", 0) == 0) break;
  }
  return report;
}

// ---------------------------------------------------------------- XrealTest

void XrealTest::SetUp() {
  x_ = std::make_unique<XServer>();
  std::string why;
  // A machine without Xvfb skips the suite instead of failing it.
  if (!x_->Start(ScreenSize().width(), ScreenSize().height(), &why)) GTEST_SKIP() << "no X server for the real-display suite: " << why;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // A test that names arguments gets the broker as a process of its own, which can be paused,
  // killed and started again; otherwise it runs inside the test, where its book can be reached
  // directly.
  if (const std::optional<std::vector<std::string>> args = BrokerProgramArgs()) {
    std::string file = name;
    std::replace(file.begin(), file.end(), '/', '_');  // parameterised tests' names
    brokerProgram_ = std::make_unique<BrokerProgram>(*args, ShotFolder() + "/broker-" + file + "-" + std::to_string(::getpid()) + ".log");
    ASSERT_TRUE(brokerProgram_->Start(&why)) << why;
    terminal_ = std::make_unique<Terminal>(*x_, *brokerProgram_, name);
    return;
  }
  broker_ = std::make_unique<Broker>();
  ASSERT_TRUE(broker_->Started());
  terminal_ = std::make_unique<Terminal>(*x_, *broker_, name);
}

void XrealTest::TearDown() {
  // Taken first, while the program and the display are still there to be seen.
  if (terminal_ && ::testing::Test::HasFailure()) terminal_->Shot("failure");
  terminal_.reset();  // the terminal goes before the broker it is connected to
  // The manager is a client of the display, so it goes before x_ does. The whole group is stopped
  // because it may have a session bus around it.
  wm_.StopGroup();
  broker_.reset();
  brokerProgram_.reset();
  x_.reset();
}

// Asks both sides: the program must believe that the focus is on `hwnd`, and the X server must
// send keys to that window. Either alone can be true while typed keys go elsewhere.
bool XrealTest::TakesKeys(const UiLayout& now, const QString& hwnd) {
  if (now.focus != hwnd) return false;
  const UiWindow* w = now.ByHwnd(hwnd);
  return w && w->Xid() != 0 && X().KeyboardFocusRelated(w->Xid());
}

// Gathers both views of the focus for the message of a failed check.
std::string XrealTest::WhereTheKeysAre() {
  const std::optional<UiLayout> now = Term().Layout();
  if (!now) return "the program gives no layout";
  const auto name = [&](const UiWindow* w) {
    return w ? w->Class().toStdString() + " #" + std::to_string(w->Id()) + " \"" + w->Text().toStdString() + "\"" : std::string("none");
  };
  const unsigned long x = X().KeyboardFocusWindow();
  const UiWindow* xHolder = now->Find([&](const UiWindow& w) { return w.Xid() != 0 && w.Xid() == x; });
  return "the program's keys are at " + name(now->ByHwnd(now->focus)) + ", its active window " + name(now->ByHwnd(now->active)) +
         ", the X keyboard at " + std::to_string(x) + (xHolder ? " (" + name(xHolder) + ")" : std::string(" (no window of the program)"));
}

bool XrealTest::KeysOn(const UiLayout& l, int id) {
  const UiWindow* f = l.ByHwnd(l.focus);
  return f && f->Id() == id && f->Visible() && TakesKeys(l, l.focus);
}

// Presses Tab as a user would until the control with `id` has the keys, at most `most` times. No
// key is sent when it has them already, and a Tab that moves nothing within its wait ends the
// search.
std::optional<UiLayout> XrealTest::TabUntil(bool shift, int id, int most) {
  std::optional<UiLayout> l = Term().Layout();
  for (int i = 0; i < most && !(l && KeysOn(*l, id)); ++i) {
    const QString before = l ? l->focus : QString();
    X().Key("Tab", shift);
    // The next key waits until the focus has moved, or several Tabs would pile up and run past the
    // target.
    l = Term().WaitFor([&](const UiLayout& now) { return now.focus != before; }, 10s);
    if (!l) return std::nullopt;
  }
  // Looked at once more, since the loop may have ended by its count right after the Tab that
  // reached the control.
  if (l && KeysOn(*l, id)) return l;
  return std::nullopt;
}

// Waits until `area` has been painted anew and has come to rest. `before` is a picture of the
// whole screen from before the change, and `share` the part of the pixels that must differ.
bool XrealTest::WaitDrawn(const QRect& area, const QImage& before, double share, std::chrono::milliseconds bound) {
  // Cut to the screen and to the older picture, as pixels outside them cannot be compared.
  const QRect r = area.intersected(QRect(0, 0, X().Width(), X().Height())).intersected(before.rect());
  if (r.isEmpty()) return false;
  // Most of the area is no longer what was there before.
  const auto drawn = [&](const QImage& now) {
    long changed = 0;
    // `now` is already cut to the area and counts from 0, while `before` is the full screen, hence
    // the offset. For 100 by 50 pixels and a share of 0.6, more than 3000 must differ.
    for (int y = 0; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x)
        changed += (now.pixel(x, y) | 0xFF000000u) != (before.pixel(r.left() + x, r.top() + y) | 0xFF000000u);
    return double(changed) > share * double(r.width()) * double(r.height());
  };
  std::optional<QImage> last;
  return Term().WaitFor([&](const UiLayout&) {
    const QImage now = X().Screen().copy(r);
    // Two equal pictures in a row, so a window that is half painted does not count as drawn.
    const bool steady = last && *last == now;
    last = now;
    return steady && drawn(now);
  }, bound).has_value();
}

// Uses the middle button as a marker. Events reach the program in order, so once it reports the
// button down it has also taken the input sent before.
bool XrealTest::WaitInputTaken(std::chrono::milliseconds bound) {
  constexpr int kMiddle = 0x4;  // Qt::MiddleButton
  X().Press(2);
  const bool held = Term().WaitFor([](const UiLayout& now) { return (now.buttons & kMiddle) != 0; }, bound).has_value();
  // Let go whether or not the press was seen, or the button would stay down for the rest of the
  // test.
  X().Release(2);
  return held && Term().WaitFor([](const UiLayout& now) { return (now.buttons & kMiddle) == 0; }, bound).has_value();
}

bool XrealTest::WaitManagerSettled(std::chrono::milliseconds bound) {
  // Without a manager there is nobody to wait for.
  if (!wm_.Running()) return true;
  Display* dpy = X().Dpy();
  // A window of the test's own, never mapped: the manager sets its frame extents when asked, after
  // whatever it had to do before.
  XSetWindowAttributes attributes{};
  // Without this mask the server would not report the change of the property, and the loop below
  // would notice it only when its poll times out.
  attributes.event_mask = PropertyChangeMask;
  const Window probe = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWEventMask, &attributes);
  const Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = probe;
  e.xclient.message_type = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
  e.xclient.format = 32;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XSync(dpy, False);
  const auto hasExtents = [&] {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(dpy, probe, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
                     type == XA_CARDINAL && count == 4;
    if (data) XFree(data);
    return has;
  };
  bool answered = false;
  // Looks at the property first and then waits for news, 50 ms at a time. The events are read off
  // the connection so that the next poll does not wake for old ones.
  for (const auto until = std::chrono::steady_clock::now() + testwait::Budget(bound); !(answered = hasExtents()) && std::chrono::steady_clock::now() < until;) {
    // The answer comes as a property change of the window: wait for the connection to have news.
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    ::poll(&p, 1, 50);
    while (XPending(dpy)) XNextEvent(dpy, &e);
  }
  XDestroyWindow(dpy, probe);
  XSync(dpy, False);
  return answered;
}

// Starts another program from the build on the test's display. The rest of its environment is that
// of the test, and its output goes into a file named after it.
bool XrealTest::StartBuiltProgram(Child& child, const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv{BuildDir() + "/bin/" + name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = EnvironmentWithout({"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("DISPLAY=" + X().Name());
  return child.Start(argv, env, ShotFolder() + "/" + name + "-" + std::to_string(::getpid()) + ".out");
}

bool IsPushedNotice(const UiWindow& w) {
  // The notice has no name to go by here, so it is known by its look: a visible top level of
  // exactly 300 by 165.
  return w.Visible() && !w.Child() && w.Rect().width() == 300 && w.Rect().height() == 165;
}

const UiWindow* OrderPanelWindow(const UiLayout& l) {
  return l.Find([](const UiWindow& w) { return w.Visible() && w.Spot("account-value:0").has_value(); });
}

// Follows the parents up to the first window that is not a child. Null when the handle or a parent
// on the way is not in the layout.
const UiWindow* TopLevelOf(const UiLayout& l, QString hwnd) {
  // The limit ends the climb should the parents ever form a ring.
  for (int depth = 0; depth < 64; ++depth) {
    const UiWindow* w = l.ByHwnd(hwnd);
    if (!w || !w->Child()) return w;
    hwnd = w->Parent();
  }
  return nullptr;
}

QString FrameState(const UiLayout& l) {
  const UiWindow* top = l.Find([](const UiWindow& w) { return w.Spot("toplogo-frame").has_value(); });
  return top ? top->Spot("toplogo-frame")->value("text").toString() : QString();
}

// Each layout is answered after the program has handled what came before, so it has seen the move
// before the press and the press before the release. A fast click could skip the states in between
// that some controls need.
void XrealTest::HumanClick(QPoint at) {
  X().MoveTo(at);
  Term().Layout();
  X().Press(1);
  Term().Layout();
  X().Release(1);
}

void XrealBareOrOpenboxTest::SetUp() {
  XrealTest::SetUp();
  // A skip or a fatal failure returns from the base method alone, so it has to be looked for here
  // before going on.
  if (IsSkipped() || HasFatalFailure()) return;
  if (GetParam() && !StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
}

void XrealTest::CloseNotice() {
  std::optional<UiLayout> notice = Term().WaitFor([](const UiLayout& now) { return now.Find(IsPushedNotice) != nullptr; }, 30s);
  // No notice within the wait is fine: there is nothing to close.
  if (!notice) return;
  // Copied, because the window has to be found again by its handle in later layouts.
  const QString hwnd = notice->Find(IsPushedNotice)->Hwnd();
  X().CloseWindow(notice->Find(IsPushedNotice)->Xid());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = now.ByHwnd(hwnd);
    return !w || !w->Visible();
  }, 20s)) << "the notice stayed";
}

// Asks for the manager's mark on the window only while one runs; on bare X being mapped is enough.
bool XrealTest::OnScreen(unsigned long xid) { return X().Viewable(xid, wm_.Running()); }

// Writes the position straight into the book of the broker inside the test, with no order placed.
// It belongs to the account that LogInToMainFrame uses, and the id returned is the one to look for
// on screen.
unsigned long XrealTest::SeedGoldPosition(double lots) {
  return Brk().Server().WithBroker([lots](demo::Broker& b) {
    demo::BrokerBook& book = b.Book();
    _st_Data2_Pos p;
    p.PositionId = book.NextPositionId();
    p.Login = 80001;
    p.direction = 1;
    p.UpdateAction = 1;
    p.volume = lots;
    p.symbol = CString(u"XAUUSD");
    p.openPrice = 2300.00;
    p.openTime = p.PositionTime = book.Now();
    book.positions[p.PositionId] = p;
    return static_cast<unsigned long>(p.PositionId);
  });
}

// As SeedGoldPosition, for a pending order at `price`. The symbol and the account must already be
// in the book, as both are looked up and used at once.
unsigned long XrealTest::SeedGoldLimit(double price, double lots) {
  return Brk().Server().WithBroker([price, lots](demo::Broker& b) {
    demo::BrokerBook& book = b.Book();
    VRM2_DATA_ORDER order;
    order.id = book.NextOrderId();
    order.groupId = demo::BrokerBook::kGroupId;
    order.accountId = 80001;
    order.direction = 1;
    order.type = 2;
    order.status = 1;
    order.symbol = book.FindSymbolByName(u"XAUUSD")->Name;
    order.volume = lots;
    order.price = price;
    order.time = book.Now();
    order.userId = book.FindAccount(80001)->userId;
    order.validity = 2;
    book.orders[order.id] = order;
    return static_cast<unsigned long>(order.id);
  });
}

// Gives the area once two pictures in a row are equal. If it keeps changing for the whole wait,
// the last picture is returned all the same.
QImage XrealTest::SettledScreen(const QRect& area) {
  std::optional<QImage> last;
  QImage now;
  Term().WaitFor([&](const UiLayout&) {
    now = X().Screen().copy(area);
    const bool steady = last && *last == now;
    last = now;
    return steady;
  }, 10s);
  return now;
}

// Known by a control inside it, so it is found in whatever language its title is.
const UiWindow* XrealTest::DialogWith(const UiLayout& l, int id) {
  return l.Find([&](const UiWindow& w) { return !w.Child() && w.Visible() && l.Control(w.Hwnd(), id); });
}

// Goes the user's way: clicks the first position, waits for the batch close button, clicks it and
// waits for its dialog. Needs a position on the order panel, for instance from SeedGoldPosition.
std::optional<UiLayout> XrealTest::OpenBatchClose() {
  constexpr int kPositionsGridId = 1370;  // the order panel's positions list
  constexpr int kBatchButtonId = 5002;    // the positions page's batch close
  constexpr int kBatchProductId = 2101;   // the batch close's product list
  const auto positionCell = [](const UiWindow& w, const QJsonObject& s) {
    // The grid can be there before its data, so the cell must also show a text.
    return w.Id() == kPositionsGridId && w.Xid() != 0 && s["name"].toString() == "cell:1,0" && !s["text"].toString().isEmpty();
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, positionCell).has_value(); }, 30s);
  EXPECT_TRUE(l) << "no position row on the order panel";
  if (!l) return std::nullopt;
  std::optional<QPoint> at = SpotPoint(*FindSpot(*l, positionCell));
  if (!at) return std::nullopt;
  HumanClick(*at);
  const auto button = [](const UiWindow& w) { return w.Id() == kBatchButtonId && w.Visible(); };
  l = Term().WaitFor([&](const UiLayout& now) { return now.Find(button) != nullptr; }, 20s);
  EXPECT_TRUE(l) << "the positions page shows no batch close";
  if (!l) return std::nullopt;
  at = Term().Centre(*l->Find(button));
  if (!at) return std::nullopt;
  HumanClick(*at);
  // Listed by the program is not enough: the X window must be on the screen before a test may
  // click into it.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = DialogWith(now, kBatchProductId);
    return d && d->Xid() && OnScreen(d->Xid());
  }, 20s);
  EXPECT_TRUE(l) << "no batch close";
  return l;
}

// Double-clicks the row that `row` finds and waits for the position's close dialog. Returns that
// dialog's handle.
std::optional<QString> XrealTest::OpenCloseByRow(const std::function<std::optional<FoundSpot>(const UiLayout&)>& row,
                                                 unsigned long id, const QString& lots, const QString& closeWord) {
  constexpr int kCloseLotsId = 1338;  // the close dialog's lots box (手數)
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return row(now).has_value(); }, 30s);
  EXPECT_TRUE(l) << "no row of position " << id << " on the order panel";
  if (!l) return std::nullopt;
  std::optional<QPoint> at = SpotPoint(*row(*l));
  if (!at) return std::nullopt;
  X().MoveTo(*at);
  // Makes sure that the program has seen the pointer arrive before the two clicks come.
  Term().Layout();
  X().DoubleClick(*at);
  // The caption carries the position's id: the word "Close" and id 12 make "Close #12", which
  // tells the dialog from that of another position.
  const QString caption = QString("%1 #%2").arg(closeWord).arg(id);
  QString box;
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.Find([&](const UiWindow& w) { return !w.Child() && w.Visible() && w.Text() == caption; });
    const UiWindow* b = d ? now.Control(d->Hwnd(), kCloseLotsId) : nullptr;
    if (!b || !OnScreen(d->Xid())) return false;
    box = b->Hwnd();
    // The dialog is ready when the lots stand in the box and the keys go there; keys typed earlier
    // could get lost.
    return b->Text() == lots && TakesKeys(now, box);
  }, 20s);
  EXPECT_TRUE(l) << "the close dialog of " << id << " has not the keys in its lots " << lots.toStdString() << " (focus "
                 << Term().Layout()->focus.toStdString() << ")";
  if (!l) return std::nullopt;
  return l->ByHwnd(box)->Parent();
}

// Also used as the name of a test parameter, where GoogleTest takes letters, digits and
// underscores only.
std::string DesktopName(Desktop d) {
  switch (d) {
    case Desktop::kBareX: return "BareX";
    case Desktop::kOpenbox: return "Openbox";
    case Desktop::kXfwm4: return "Xfwm4";
    case Desktop::kMetacity: return "Metacity";
  }
  return "?";
}

std::string DesktopParamName(const ::testing::TestParamInfo<Desktop>& info) { return DesktopName(info.param); }

void XrealEveryDesktopTest::SetUp() {
  XrealTest::SetUp();
  // Bare X is a case of its own and not a failure: the test simply runs without a manager.
  if (IsSkipped() || HasFatalFailure() || GetParam() == Desktop::kBareX) return;
  if (!StartWindowManager(GetParam()))
    GTEST_SKIP() << DesktopName(GetParam()) << "'s window manager is not installed or did not start (scripts/install-deps installs it)";
}

// True for bare X and once the manager runs; false when it is not installed, ends early or does
// not take over the screen in time. Callers turn false into a skip.
bool XrealTest::StartWindowManager(Desktop d) {
  if (d == Desktop::kBareX) return true;
  const std::string name = d == Desktop::kOpenbox ? "openbox" : d == Desktop::kXfwm4 ? "xfwm4" : "metacity";
  if (!ExecutableOnPath(name)) return false;
  // The manager's own settings (xfwm4 and metacity keep theirs through a settings service on the
  // session bus) start from the system's defaults in a folder of the test's, and stay there.
  const std::string home = ShotFolder() + "/wm-" + name + "-" + std::to_string(::getpid());
  fs::remove_all(home);
  fs::create_directories(home + "/config");
  // Without the address of the user's session bus the manager cannot read or change the settings
  // of the desktop the tests are run from.
  std::vector<std::string> env = EnvironmentWithout({"DISPLAY", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                                     "XDG_DATA_HOME", "DBUS_SESSION_BUS_ADDRESS", "GSETTINGS_BACKEND"});
  env.push_back("DISPLAY=" + x_->Name());
  env.push_back("HOME=" + home);
  env.push_back("XDG_CONFIG_HOME=" + home + "/config");
  env.push_back("XDG_CACHE_HOME=" + home + "/cache");
  env.push_back("XDG_DATA_HOME=" + home + "/data");
  env.push_back("NO_AT_BRIDGE=1");  // no accessibility bus to start
  std::vector<std::string> argv;
  if (d == Desktop::kOpenbox) {
    argv = {"/usr/bin/openbox", "--sm-disable"};
  } else if (d == Desktop::kXfwm4) {
    // xfwm4 reads its settings (its keys among them: Alt+Tab) from the settings daemon it reaches on
    // the session bus: a bus of its own, which starts the daemon when asked.
    if (!ExecutableOnPath("dbus-run-session")) return false;
    // The process started is the bus runner, with xfwm4 below it, so wm_ has to be ended as a
    // group.
    argv = {"/usr/bin/dbus-run-session", "--", "/usr/bin/xfwm4", "--compositor=off"};
  } else {
    env.push_back("GSETTINGS_BACKEND=memory");  // the defaults, nothing written
    argv = {"/usr/bin/metacity", "--sm-disable", "--no-composite"};
  }
  if (!wm_.Start(argv, env, ShotFolder() + "/" + name + "-" + std::to_string(::getpid()) + ".log")) return false;
  // The manager is up once it owns the screen's manager selection.
  const Atom selection = XInternAtom(x_->Dpy(), "WM_S0", False);
  const auto deadline = std::chrono::steady_clock::now() + testwait::Budget(20s);
  // ICCCM has the manager of screen 0 own the selection WM_S0. A process that ends first, or one
  // that never takes it, gives false.
  while (XGetSelectionOwner(x_->Dpy(), selection) == None) {
    if (std::chrono::steady_clock::now() > deadline || !wm_.Running()) return false;
    struct timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  return true;
}

// Waits until the login button can be clicked and its dialog is on the screen, then records the
// handles of the dialog and of its parent, the main frame.
std::optional<UiLayout> XrealTest::WaitForLoginWindow() {
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& l) {
    const UiWindow* button = l.Find([](const UiWindow& w) { return w.Id() == kLoginButtonId && w.Class() == "Button"; });
    if (!button || !button->Visible() || !button->Enabled()) return false;
    const UiWindow* dialog = l.ByHwnd(button->Parent());
    return dialog && dialog->Visible() && dialog->Xid() != 0 && OnScreen(dialog->Xid());
  });
  if (l) {
    // Found again in the layout that is returned; the pointers inside the condition were its own.
    // Dialog and button are sure to be there, as the condition accepted this very layout.
    const UiWindow* button = l->Find([](const UiWindow& w) { return w.Id() == kLoginButtonId && w.Class() == "Button"; });
    loginHwnd_ = button->Parent();
    frameHwnd_ = l->ByHwnd(loginHwnd_)->Parent();
  }
  return l;
}

void XrealTest::FillLogin(const std::string& account, const std::string& password) {
  // `box`, `boxEdit` and `pass` point into this layout, so `l` must not be assigned again before
  // the end.
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* box = l->Control(loginHwnd_, kAccountBoxId);
  ASSERT_NE(box, nullptr);
  // The combo box may have an edit part of its own, which then gets the click; otherwise the box
  // itself does.
  const UiWindow* boxEdit = l->Control(box->Hwnd(), 1001);
  const UiWindow* pass = l->Control(loginHwnd_, kPasswordId);
  ASSERT_NE(pass, nullptr);
  std::optional<QPoint> at = Term().Centre(boxEdit ? *boxEdit : *box);
  ASSERT_TRUE(at);
  X().Click(*at);
  // The account box takes the keys once it has the focus.
  // The box or its edit part holds the focus, as the combo box has it.
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, box->Hwnd()) || (boxEdit && TakesKeys(now, boxEdit->Hwnd())); }, 10s))
      << "a click into the account box did not give it the focus: " << WhereTheKeysAre();
  X().Type(account);
  at = Term().Centre(*pass);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, pass->Hwnd()); }, 10s))
      << "a click into the password box did not give it the focus: " << WhereTheKeysAre();
  X().Type(password);
  // Only the account is read back. It shows that the typed keys were handled and that none went
  // astray.
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* a = now.Control(loginHwnd_, kAccountBoxId);
    return a && a->Text() == QString::fromStdString(account);
  }, 10s)) << "the account box does not show the typed account";
}

// For another try at the login: types a password in place of what the box holds and leaves the
// account as it is.
void XrealTest::TypePassword(const std::string& password) {
  const std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* pass = l->Control(loginHwnd_, kPasswordId);
  ASSERT_NE(pass, nullptr);
  const QString hwnd = pass->Hwnd();
  const std::optional<QPoint> at = Term().Centre(*pass);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, hwnd); }, 10s))
      << "a click into the password box did not give it the focus: " << WhereTheKeysAre();
  // What the box still holds goes first.
  X().Key("End");
  // BackSpace removes what is left of the caret, which End has put last. Twenty presses clear up
  // to twenty characters, and more than needed do nothing.
  for (int i = 0; i < 20; ++i) X().Key("BackSpace");
  X().Type(password);
}

// Fetches a page over plain HTTP and picks out its title. The result keeps its initial values when
// the address has another form or the server does not answer.
FetchedPage FetchPage(const std::string& url) {
  FetchedPage out;
  // The first group is scheme, host and port, which the client takes; the second is the path from
  // its first slash on. Without a path "/" is asked for.
  static const std::regex address(R"(^(http://[^/]+)(/.*)?$)");
  std::smatch m;
  if (!std::regex_match(url, m, address)) return out;
  httplib::Client client(m[1].str());
  client.set_follow_location(true);
  client.set_connection_timeout(testwait::Budget(10s));
  client.set_read_timeout(testwait::Budget(10s));
  const httplib::Result r = client.Get(m[2].matched ? m[2].str() : std::string("/"));
  if (!r) return out;
  out.status = r->status;
  out.body = r->body;
  static const std::regex title("<title>([^<]*)</title>");
  if (std::regex_search(out.body, m, title)) out.title = m[1].str();
  return out;
}

// The first match in visible windows, in the order of the layout. The result holds a copy of the
// spot but a pointer to the window, so `l` has to outlive it.
std::optional<FoundSpot> FindSpot(const UiLayout& l, const std::function<bool(const UiWindow&, const QJsonObject&)>& match) {
  for (const UiWindow& w : l.windows) {
    if (!w.Visible()) continue;
    for (const QJsonValue& s : w.o["spots"].toArray())
      if (match(w, s.toObject())) return FoundSpot{&w, s.toObject()};
  }
  return std::nullopt;
}

// The name depends on the language of the interface: Chinese in both scripts, English, or the bare
// symbol.
bool IsGoldName(const QString& s) {
  return s == QStringLiteral("现货黄金") || s == QStringLiteral("現貨黃金") || s == QStringLiteral("Spot Gold") ||
         s == QStringLiteral("XAUUSD");
}

// "cell:3,5" gives {3, 5}. A spot of another kind or form gives {-1, -1}, which is no cell.
std::pair<int, int> CellOf(const QJsonObject& spot) {
  const QString name = spot["name"].toString();
  if (!name.startsWith("cell:")) return {-1, -1};
  const QStringList parts = name.mid(5).split(',');
  return parts.size() == 2 ? std::pair{parts[0].toInt(), parts[1].toInt()} : std::pair{-1, -1};
}

std::optional<FoundSpot> FindGoldBuyPriceCell(const UiLayout& l) { return FindBuyPriceCell(l, IsGoldName); }

std::optional<FoundSpot> FindBuyPriceCell(const UiLayout& l, const std::function<bool(const QString&)>& named) {
  constexpr int kBuyPriceData = 2;  // the data kind of the board's column of the price a buy pays
  // The board is the grid with gold in a row and a column of that price (the orders and positions
  // lists name gold too).
  for (const UiWindow& w : l.windows) {
    if (w.Class() != "MFCGridCtrl" || !w.Visible()) continue;
    // Both stay negative until found. A cell "cell:7,0" with a matching text gives row 7, and a
    // header "head:4:2" gives column 4, since its last part is the wanted data kind; the result is
    // then "cell:7,4".
    int row = -1, column = -1;
    for (const QJsonValue& v : w.o["spots"].toArray()) {
      const QJsonObject s = v.toObject();
      const QString name = s["name"].toString();
      if (row < 0 && name.startsWith("cell:") && named(s["text"].toString())) row = CellOf(s).first;
      if (name.startsWith("head:") && name.section(':', 2).toInt() == kBuyPriceData) column = name.section(':', 1, 1).toInt();
    }
    // A grid with just one of the two is another list, and the search goes on.
    if (row < 0 || column < 0) continue;
    const QString board = w.Hwnd();
    return FindSpot(l, [&](const UiWindow& g, const QJsonObject& s) {
      return g.Hwnd() == board && s["name"].toString() == QString("cell:%1,%2").arg(row).arg(column);
    });
  }
  return std::nullopt;
}

// The same sum as in Terminal::SpotCentre, for a spot already found. The layout it came from must
// still live.
std::optional<QPoint> XrealTest::SpotPoint(const FoundSpot& f) {
  std::optional<QPoint> origin = X().Origin(f.window->Xid());
  if (!origin) return std::nullopt;
  const QJsonObject r = f.spot["rect"].toObject();
  return *origin + f.window->Rect().topLeft() + QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt()).center();
}

// Waits for a pop-up with an enabled item that `match` accepts and clicks it. True means that the
// click was sent, not that the program has acted on it.
bool XrealTest::ChooseFromPopup(const std::function<bool(const QString&)>& match, std::chrono::milliseconds bound) {
  std::optional<QJsonObject> menu;
  QRect item;
  // The pointer is probed only once the pop-up is listed: the probe grabs the pointer for a moment,
  // and a pop-up opening in that moment would lose its own grab to it.
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    for (const QJsonValue& p : now.popups)
      for (const QJsonValue& v : p.toObject()["items"].toArray()) {
        const QJsonObject o = v.toObject();
        if (!o["enabled"].toBool() || !match(o["text"].toString())) continue;
        const QJsonObject r = o["rect"].toObject();
        // Noted inside the condition, so the rectangle belongs to the layout in which the item was
        // seen.
        item = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
        menu = p.toObject();
        return true;
      }
    return false;
  }, bound);
  if (!l || !menu) return false;
  // A pop-up holds the pointer once it is up; a user clicks the item he sees all the same, so a
  // grab that never comes is reported, not waited out.
  bool grabbed = false;
  for (const auto until = std::chrono::steady_clock::now() + testwait::Budget(2s);
       !(grabbed = X().PointerGrabbed()) && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(50ms);
  if (!grabbed) std::cerr << "menu: the pop-up holds no pointer grab; clicking its item" << std::endl;
  std::optional<QPoint> origin = X().Origin((*menu)["xid"].toString().toULong());
  if (!origin) return false;
  X().Click(*origin + item.center());
  return true;
}

namespace {

// A menu text as a user reads it: without the accelerator, the mnemonic in brackets and "&".
QString XrealMenuText(QString text) {
  // "Open(&O)\tCtrl+O" becomes "Open". The accelerator goes first, as the bracket is looked for at
  // the end of the text, and a plain "&File" loses its sign last.
  text = text.section('\t', 0, 0);
  text.remove(QRegularExpression(QStringLiteral("\\(&?[A-Za-z]\\)$")));
  text.remove('&');
  return text.trimmed();
}

}  // namespace

// Opens a menu bar entry and goes down `path`, one item for each level. Each level lists the texts
// it may have, so one call serves all languages of the interface.
bool XrealTest::ChooseMenu(const QStringList& entry, const std::vector<QStringList>& path) {
  const auto isEntry = [&](const UiWindow&, const QJsonObject& s) {
    return s["name"].toString().startsWith("menubar:") && entry.contains(XrealMenuText(s["text"].toString()));
  };
  // A pop-up that opened while another window still held the pointer did not take it: the user
  // closes it and opens the entry again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, isEntry).has_value(); }, 20s);
    if (!l) return false;
    std::optional<QPoint> at = SpotPoint(*FindSpot(*l, isEntry));
    if (!at) return false;
    X().MoveTo(*at);
    X().Click(*at);
    bool chosen = true;
    for (const QStringList& item : path) {
      if (ChooseFromPopup([&](const QString& text) { return item.contains(XrealMenuText(text)); })) continue;
      // What the open pop-ups offered, for the failure's message.
      std::string seen;
      if (std::optional<UiLayout> now = Term().Layout())
        for (const QJsonValue& p : now->popups)
          for (const QJsonValue& v : p.toObject()["items"].toArray())
            seen += " [" + v.toObject()["text"].toString().toStdString() + (v.toObject()["enabled"].toBool() ? "]" : " (off)]");
      std::cerr << "menu: no item " << item.join('/').toStdString() << " among" << seen
                << (X().PointerGrabbed() ? "" : " (no pointer grab)") << std::endl;
      chosen = false;
      break;
    }
    if (chosen) return true;
    // Pressed twice, so that an open submenu and the menu under it can both close.
    X().Key("Escape");
    X().Key("Escape");
    // The second attempt must not start over a menu that is still open, as its click would just
    // close that one.
    Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 5s);
  }
  return false;
}

std::optional<UiLayout> XrealTest::WaitForMainFrame(std::chrono::milliseconds bound) {
  // The login statement shows first unless the user declined it: the user clicks Agree ("同意" in
  // both Chinese interfaces) (again
  // after a while when a window manager still placed the window as the first click came). A new
  // user's first login may then offer the appearance choice: the user takes it as offered with
  // its confirm button.
  constexpr int kFirstRunConfirmId = 4100;
  const auto confirm = [](const UiLayout& l) {
    return l.Find([](const UiWindow& w) { return w.Id() == kFirstRunConfirmId && w.Visible(); });
  };
  const auto agree = [](const UiLayout& l) {
    return l.Find([](const UiWindow& w) {
      return w.Child() && w.Visible() && w.Enabled() &&
             (w.Text() == QString::fromUtf8("同意") || w.Text() == QStringLiteral("Agree"));
    });
  };
  const auto up = [&](const UiLayout& l) {
    const UiWindow* frame = l.ByHwnd(frameHwnd_);
    const UiWindow* login = l.ByHwnd(loginHwnd_);
    // The frame counts as up when it shows and the login dialog is hidden or gone; the frame alone
    // may already be visible behind the dialog.
    return frame && frame->Visible() && (!login || !login->Visible());
  };
  const auto deadline = std::chrono::steady_clock::now() + testwait::Budget(bound);
  // Each turn waits for the main frame or a question, answers the question and looks again, so
  // either question may come, or neither. The one deadline holds for all turns together.
  for (;;) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::optional<UiLayout> l =
        Term().WaitUntil([&](const UiLayout& now) { return up(now) || confirm(now) || agree(now); }, deadline);
    if (!l || up(*l)) return l;
    if (const UiWindow* ok = confirm(*l)) {
      if (std::optional<QPoint> at = Term().Centre(*ok)) X().Click(*at);
      // Until the choice has gone the same window keeps answering: wait for it to close.
      Term().WaitFor([&](const UiLayout& now) { return !confirm(now); }, 10s);
    } else if (const UiWindow* yes = agree(*l)) {
      if (std::optional<QPoint> at = Term().Centre(*yes)) X().Click(*at);
      // A short wait on purpose: when the click was lost, the next turn finds the button still
      // there and clicks it again.
      Term().WaitFor([&](const UiLayout& now) { return !agree(now) || up(now); }, 2s);
    }
  }
}

void XrealTest::ExitWithThePointer() {
  constexpr int kCloseId = 10003;        // the title bar's close button
  constexpr int kOk = 1, kCancel = 2;    // the exit question's buttons
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* close = l->Find([](const UiWindow& w) { return w.Id() == kCloseId && w.Visible(); });
  ASSERT_NE(close, nullptr);
  std::optional<QPoint> at = Term().Centre(*close);
  ASSERT_TRUE(at);
  X().Click(*at);
  // The question's confirm button: OK beside Cancel in a window of its own.
  const unsigned long frameXid = l->ByHwnd(frameHwnd_) ? l->ByHwnd(frameHwnd_)->Xid() : 0;
  const auto confirm = [frameXid](const UiLayout& now) -> const UiWindow* {
    return now.Find([&](const UiWindow& w) {
      return w.Id() == kOk && w.Visible() && w.Child() && w.Xid() != 0 && w.Xid() != frameXid &&
             now.Control(w.Parent(), kCancel) != nullptr;
    });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return confirm(now) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "the close button asked nothing";
  // A person clicks the button once the box stands where the window manager put it.
  ASSERT_TRUE(WaitManagerSettled());
  // Asked for anew: the manager may have moved the box meanwhile, and the earlier layout cannot
  // tell whether it is still open.
  l = Term().WaitFor([&](const UiLayout& now) { return confirm(now) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "the exit question went before its OK was clicked";
  at = Term().Centre(*confirm(*l));
  ASSERT_TRUE(at);
  X().Click(*at);
  // Any end of the process will do here; a test that cares about the exit code can ask WaitExit
  // again, which keeps it.
  ASSERT_TRUE(Term().Process().WaitExit(60s).has_value()) << "the program still runs after the exit";
}

// The common start of a test: from a fresh home folder to the open main frame, with the account
// the seeding helpers write to.
void XrealTest::LogInToMainFrame() {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow());
  // A failed ASSERT inside FillLogin returns from FillLogin only. The macro passes it on, or
  // Return would be pressed on a half-filled form.
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  X().Key("Return");
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";
}

}  // namespace xreal
