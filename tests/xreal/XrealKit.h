// The real-display kit: an X server of the test's own (Xvfb on a free display number), optionally
// a window manager, the demo broker in this process (or, for a scenario that stops or kills it, as
// a program of its own: BrokerProgramArgs), and the real vrm2 program started against it on that
// display. The terminal is driven only through the window system (XTest pointer moves,
// clicks and keys); where its windows and controls are comes from X (window origins) and from the
// program's own layout answer (VRM2_UI_PROBE), never from fixed pixels. Screens are saved as PNGs.
// Every bound a scenario or the kit gives a wait is the budget of a quiet machine: the kit stretches
// it by the suite's wait factor (support/WaitBudget.h).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "demoserver/BrokerClock.h"
#include "demoserver/ClientHome.h"
#include "demoserver/DemoServer.h"
#include "support/WaitBudget.h"

typedef struct _XDisplay Display;

namespace xreal {

using namespace std::chrono_literals;

// A started child process (its output goes to files); killed and reaped on destruction.
class Child {
 public:
  Child() = default;
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts `argv` with `env`, stdout and stderr to `log`; extra descriptors in `keep` stay open
  // (as themselves). `in` and `out`, when given, become its standard input and output instead of
  // /dev/null and the log. False when it could not start.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
             const std::vector<int>& keep = {}, int in = -1, int out = -1);
  // Sends `signal` to the process (SIGSTOP, SIGCONT, SIGKILL); a kill is reaped here.
  void Signal(int signal);
  int Pid() const { return pid_; }
  bool Running();
  // Waits for the process to end (at most `bound`); its exit code, or nullopt when it still runs.
  std::optional<int> WaitExit(std::chrono::milliseconds bound);
  std::optional<int> WaitExit(testwait::Stretched) = delete;  // the bound is a quiet one: it is stretched here
  // SIGTERM, then SIGKILL when it does not end within a few seconds.
  void Stop();
  // The same for the process and every process it started in its group (a window manager started
  // with a session bus of its own, which starts the settings daemon the manager reads).
  void StopGroup();

 private:
  int pid_ = -1;
  int pidfd_ = -1;
  std::optional<int> exit_;
};

// Xvfb on a display number of its own (chosen by the server: several suites may run at once).
class XServer {
 public:
  ~XServer();
  // False (with the reason in `why`) when Xvfb is missing or does not come up.
  bool Start(int width, int height, std::string* why);
  std::string Name() const { return ":" + std::to_string(number_); }
  Display* Dpy() const { return dpy_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Real input through the XTest extension, flushed to the server before the call returns.
  void MoveTo(QPoint p);
  void Click(QPoint p, int button = 1);
  // A double click as a hand gives it: two presses and releases at `p`, sent back to back and
  // flushed once, so that they reach the server (and the program) well within any double-click
  // interval, however loaded the machine.
  void DoubleClick(QPoint p, int button = 1);
  // A tap as a touchpad gives it: the press and the release at `p` sent back to back and flushed
  // once, so that the program gets them together.
  void Tap(QPoint p, int button = 1);
  // A slow double click at `p`: the second press and release once `ready` holds, looked at until
  // `interval` has passed since the first press. The time between the two presses; nullopt when
  // `ready` did not hold in time (the second click is then not sent).
  std::optional<std::chrono::milliseconds> DoubleClickWhen(QPoint p, const std::function<bool()>& ready,
                                                           std::chrono::milliseconds interval);
  void Press(int button);
  void Release(int button);
  // One key by its X key name ("Return", "Tab", "space", "BackSpace", "a"), with Shift when asked.
  void Key(const char* keysym, bool shift = false);
  // One key held down with a modifier key ("Alt_L", "Control_L"), as a chord.
  void Chord(const char* modifier, const char* keysym);
  // A key by its X key name taken down and left down, as a finger rests on it: the server's own
  // auto-repeat is on and repeats it as a keyboard does until KeyUp lets it go.
  void KeyDown(const char* keysym);
  void KeyUp(const char* keysym);
  // ASCII letters, digits, spaces and the punctuation of addresses and formulas (. , : ; - _ ( )
  // = / +), one key per character.
  void Type(const std::string& text);
  // Keys held together by their X key names, pressed in order and released in reverse
  // ({"Control_L", "1"}, {"Alt_L", "F4"}).
  void Chord(const std::vector<std::string>& keysyms);

  // Where the top-left of X window `xid` is on the screen, read from X.
  std::optional<QPoint> Origin(unsigned long xid);
  // True while some client holds the pointer grab (a pop-up menu or a drop-down list is open).
  bool PointerGrabbed();
  // The window that holds the X keyboard focus (typed keys go there), 0 for none.
  unsigned long KeyboardFocusWindow();
  // Whether keys typed now reach the window `xid`: it, a native child of it or its frame holds the focus.
  bool KeyboardFocusRelated(unsigned long xid);
  // Whether X window `xid` is mapped and viewable; with `managed`, also taken in by the window
  // manager (it set the window's WM_STATE): until then the manager has not placed it, and a click
  // on it neither focuses it nor reaches it where the program believes it is.
  bool Viewable(unsigned long xid, bool managed);
  // The state a window manager gave X window `xid` (WM_STATE: 1 normal, 3 iconic), as xprop reads
  // it; nullopt while none is set (no window manager, or not taken in yet).
  std::optional<long> WmState(unsigned long xid);
  // The whole screen as the user sees it.
  QImage Screen();
  // Where the window manager's close button of X window `xid` is: the right end of the title bar
  // it put above the window (from _NET_FRAME_EXTENTS); nullopt while it decorates no frame.
  std::optional<QPoint> CloseButton(unsigned long xid);
  // Where window `xid` lies on the screen (its origin and size, read from X).
  std::optional<QRect> Geometry(unsigned long xid);
  // The title window `xid` gives the window manager to show (_NET_WM_NAME), empty for none.
  QString Title(unsigned long xid);
  // The window that WM_TRANSIENT_FOR of `xid` names (the window it belongs to), 0 for none.
  unsigned long TransientFor(unsigned long xid);
  // Whether window `upper` is stacked above window `lower`: their top-level windows (or the window
  // manager's frames around them) in the root's stacking order.
  bool StackedAbove(unsigned long upper, unsigned long lower);
  // The windows the user sees as windows: the mapped client windows (those a window manager took
  // in, found inside its frames; without one, the root's mapped children), bottom of the stack first.
  std::vector<unsigned long> ShownTopLevels();
  // Asks top-level window `xid` to close, as a window manager's close button does
  // (WM_DELETE_WINDOW).
  void CloseWindow(unsigned long xid);
  // The names of the states a window manager gave X window `xid` (_NET_WM_STATE), such as
  // "_NET_WM_STATE_MAXIMIZED_VERT"; empty for none.
  std::set<std::string> NetWmState(unsigned long xid);
  // Whether the window manager keeps X window `xid` maximised (both _NET_WM_STATE maximised states).
  bool NetMaximised(unsigned long xid);
  // What a taskbar or pager asks of the window manager for top-level window `xid`, as the user's
  // click on its entry or its menu does: activate it (_NET_ACTIVE_WINDOW, which also brings an
  // icon back), make it an icon (WM_CHANGE_STATE), maximise it or take the maximised state away
  // (_NET_WM_STATE).
  void ActivateAsTaskbar(unsigned long xid);
  void IconifyAsTaskbar(unsigned long xid);
  void MaximiseAsTaskbar(unsigned long xid, bool maximised);
  // Gives X window `xid` the keyboard focus itself, as a program does where no window manager
  // hands the focus out.
  void SetKeyboardFocus(unsigned long xid);
  // A window of another program (a client of the test's own) shown on top of everything at `area`,
  // plain white; no window manager takes it in, so it stands exactly there. Its id once the server
  // shows it, 0 when it did not. DestroyWindow takes it away.
  unsigned long ShowOtherProgramWindow(QRect area);
  void DestroyWindow(unsigned long xid);

 private:
  Child xvfb_;
  int number_ = -1;
  Display* dpy_ = nullptr;
  int width_ = 0, height_ = 0;
};

// The desktops a trader runs the terminal on: a bare X server, or one of three window managers.
enum class Desktop { kBareX, kOpenbox, kXfwm4, kMetacity };
// "BareX", "Openbox", "Xfwm4", "Metacity".
std::string DesktopName(Desktop d);

// One window of the program's layout answer.
struct UiWindow {
  QJsonObject o;
  QString Hwnd() const { return o["hwnd"].toString(); }
  QString Parent() const { return o["parent"].toString(); }
  QString Class() const { return o["class"].toString(); }
  int Id() const { return o["id"].toInt(); }
  QString Text() const { return o["text"].toString(); }
  bool Visible() const { return o["visible"].toBool(); }
  bool Enabled() const { return o["enabled"].toBool(); }
  bool Child() const { return o["child"].toBool(); }
  unsigned long Xid() const { return o["xid"].toString().toULong(); }
  QRect Rect() const;  // within its top-level window
  // The web pages the window shows: their addresses and titles.
  QJsonArray Pages() const { return o["pages"].toArray(); }
  // A named spot the window offers (its rectangle in the window's client coordinates).
  std::optional<QJsonObject> Spot(const QString& name) const;
};

// The program's answer to one layout request.
struct UiLayout {
  std::vector<UiWindow> windows;
  QJsonArray popups;
  // The toolkit's own windows on the screen (a file dialog): each {rect, xid, kind, title, lists},
  // a list {rect, titles, cells}, a cell {row, column, text, rect} in the window.
  QJsonArray toolkitWindows;
  // The latest posted commands, keys and closes handed to windows (oldest first), each
  // {seq, hwnd, message, wParam, lParam}; seq grows by one per entry.
  QJsonArray posted;
  QString focus, active, capture;
  // The mouse buttons the program has seen pressed and not yet released.
  int buttons = 0;
  const UiWindow* ByHwnd(const QString& h) const;
  const UiWindow* Find(const std::function<bool(const UiWindow&)>& match) const;
  // A visible child of `parent` with control id `id`.
  const UiWindow* Control(const QString& parent, int id) const;
};

// The program clock moved by a fixed number of seconds: VRM2_E2E_BROKER_START (UTC seconds) puts
// the broker's walk at another time of the week, as for the in-process scenarios, so a scenario
// that fails at one time can be run again at that time. Unset, the broker runs on the program clock.
class ShiftedClock : public demo::IBrokerClock {
 public:
  ShiftedClock();
  std::int64_t Now() const override { return program_.Now() + shift_; }

 private:
  demo::ProgramClock program_;
  std::int64_t shift_ = 0;
};

// The market band of the scenarios' brokers, in points (five dollars on gold). The demo walk's
// gold can jump by more than the default band's dollar between the quote the terminal showed and
// the fill (about one second in five hundred), and the broker then refuses the order for its price:
// a scenario that buys or closes at the market is about the terminal, not about that refusal.
constexpr int kScenarioMarketBand = 500;

// The demo broker in this process, on free ports, ticking on its own thread.
class Broker {
 public:
  Broker();
  ~Broker();
  bool Started() const { return started_; }
  demo::DemoServer& Server() { return *server_; }
  demo::BrokerPorts Ports() const;

 private:
  ShiftedClock clock_;
  std::unique_ptr<demo::DemoServer> server_;
  bool started_ = false;
};

// The demo broker as a program of its own (bin/vrm2-demo-server), so that a scenario can stop it
// (SIGSTOP), continue it (SIGCONT), kill it (SIGKILL) and start it again on the same four ports, as
// happens to a real broker's server. It reads admin commands (demoserver/AdminCommands.h) on its
// standard input and answers each on one line of its output; its log goes to a file of the test's.
class BrokerProgram {
 public:
  // `args`: options beyond --port (--order-delay 10, --seed 11); `log`: where its log goes.
  BrokerProgram(std::vector<std::string> args, std::string log);
  ~BrokerProgram();
  // Starts the program: the first time on a free block of four ports (P to P + 3), then on the same
  // ports again. False, with the reason, when it did not print its ports line.
  bool Start(std::string* why);
  void Pause();     // SIGSTOP: every port stays open and nothing is answered
  void Continue();  // SIGCONT
  void Kill();      // SIGKILL: every connection breaks at once
  bool Running() { return child_.Running(); }
  demo::BrokerPorts Ports() const;
  // One admin command; its reply line ("ok ..." or "error: ..."), nullopt when none came in time.
  std::optional<std::string> Admin(const std::string& line, std::chrono::milliseconds bound = 20s);
  std::optional<std::string> Admin(const std::string& line, testwait::Stretched) = delete;

 private:
  // The next whole line of its output, at most `bound` from now.
  std::optional<std::string> ReadLine(std::chrono::milliseconds bound);
  std::optional<std::string> ReadLine(testwait::Stretched) = delete;
  void ClosePipes();
  std::vector<std::string> args_;
  std::string log_;
  WORD port_ = 0;
  demo::BrokerPorts ports_{};
  Child child_;
  int in_ = -1, out_ = -1;  // this side of its standard input and output
  std::string read_;        // output read and not yet taken as a line
};

// The real vrm2 program on the test's display, with a program folder of its own.
class Terminal {
 public:
  Terminal(XServer& x, Broker& broker, const std::string& name);
  // Pointed at a broker that runs as a program of its own.
  Terminal(XServer& x, BrokerProgram& broker, const std::string& name);
  ~Terminal();
  bool Start();
  // Starts the program a second time, as a user who starts it again while it runs, and waits until
  // that start has ended (it hands the running program its activation); false when it did not end
  // within `bound`.
  bool StartAgain(std::chrono::milliseconds bound = 60s);
  bool StartAgain(testwait::Stretched) = delete;
  // The interface language the next Start begins in (0, 1, 2), stored as the user's choice;
  // -1 (the default) leaves the program to choose.
  void SetStartLanguage(int language) { language_ = language; }
  Child& Process() { return process_; }
  const std::string& Home() const { return home_; }

  // Asks the running program where its windows are; nullopt when it does not answer in time
  // (it ended or hangs).
  std::optional<UiLayout> Layout(std::chrono::milliseconds bound = 30s);
  std::optional<UiLayout> Layout(testwait::Stretched) = delete;
  // Asks again until `done` holds for the answer (at most `bound`); the last answer that held.
  std::optional<UiLayout> WaitFor(const std::function<bool(const UiLayout&)>& done, std::chrono::milliseconds bound = 60s);
  std::optional<UiLayout> WaitFor(const std::function<bool(const UiLayout&)>& done, testwait::Stretched) = delete;
  // The same until `deadline`, a moment already worked out from a budget (not stretched again).
  std::optional<UiLayout> WaitUntil(const std::function<bool(const UiLayout&)>& done,
                                    std::chrono::steady_clock::time_point deadline);
  // The screen point of a window's centre (or of a spot's centre), from X and the layout.
  std::optional<QPoint> Centre(const UiWindow& w);
  std::optional<QPoint> SpotCentre(const UiWindow& w, const QString& spot);
  // Saves the screen as <test-output>/xreal/<name>-<step>.png; returns the path.
  std::string Shot(const std::string& step);
  // The program's log lines (its log folder), without their prefixes.
  std::vector<std::string> LogLines() const;
  // What a sanitizer of an instrumented build wrote to the program's output (a use after free, an
  // overflow, undefined behaviour, a leak), from its first report on; empty when it wrote none.
  std::string SanitizerReport() const;
  // A program of the test's own (a fake desktop calculator or opener), found on the terminal's
  // PATH before the system's; each run appends its arguments, one line, to its calls file.
  // Before Start. Start gives the terminal such fakes for every desktop program it may start (the
  // calculators, the opener, the browsers: platform/win/DesktopPrograms.h), so what runs never
  // depends on what the machine has installed; a scenario asks for the calls it wants to see.
  void AddProgram(const std::string& name);
  // A desktop without program `name`: neither the kit's fake nor the machine's (the PATH then
  // holds the test's own programs only). Before Start.
  void RemoveProgram(const std::string& name);
  // The argument lines of the runs of program `name` so far.
  std::vector<std::string> ProgramCalls(const std::string& name) const;
  // Program `name` as AddProgram makes it, which also reports its process id and the descriptors
  // it was given (desktopfakes::WriteDescriptorReporter). Before Start.
  void AddDescriptorReporter(const std::string& name);
  // What the runs of such a program reported so far, line by line.
  std::vector<std::string> ProgramDescriptors(const std::string& name) const;

 private:
  Terminal(XServer& x, const std::string& name, std::function<demo::BrokerPorts()> ports);
  // The program's environment on the test's display, with its own folders.
  std::vector<std::string> ProgramEnvironment();
  // One layout request, its answer awaited until `deadline`.
  std::optional<UiLayout> Ask(std::chrono::steady_clock::time_point deadline);
  XServer& x_;
  std::function<demo::BrokerPorts()> ports_;
  std::string name_;
  std::string home_;
  // The test's own programs: beside the program folder, not in it, so that what the program shows
  // of its folder (the file dialog's list) is only what it keeps there.
  std::string programs_;
  std::string probe_;
  std::string runtime_;  // the program's runtime folder (short: it holds a socket)
  int asked_ = 0;
  int language_ = -1;
  std::set<std::string> removed_;  // desktop programs the scenario took away
  std::set<std::string> reporters_;  // and those it made report their descriptors
  Child process_;
};

// The desktop programs of a machine that has them installed (its calculators, the opener, the
// browsers), each a window a window manager hands the keyboard, as a desktop's calculator takes
// it; each run is recorded. While the object lives their folder stands first on this process's
// PATH, which a terminal started meanwhile inherits behind the kit's fakes.
class MachineDesktop {
 public:
  MachineDesktop();
  ~MachineDesktop();
  MachineDesktop(const MachineDesktop&) = delete;
  MachineDesktop& operator=(const MachineDesktop&) = delete;
  // The runs of the machine's programs so far, one line each: the name, then the arguments.
  std::vector<std::string> Runs() const;

 private:
  std::string folder_;
  std::string path_;  // the PATH before
};

// The output folder of the suite's pictures.
std::string ShotFolder();

// Looks at `holds` until it is true (at most `bound`, looking again every few milliseconds), for
// what no program's answer tells; false when the bound passed first.
bool WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds bound);
bool WaitUntil(const std::function<bool()>& holds, testwait::Stretched) = delete;

// What a browser shows for `url` (an http address on this machine), following redirects: the
// final status and the page's <title>; status 0 when nothing answered.
struct FetchedPage {
  int status = 0;
  std::string title;
  std::string body;
};
FetchedPage FetchPage(const std::string& url);

// A spot of a shown window that `match` takes, with the window.
struct FoundSpot {
  const UiWindow* window = nullptr;
  QJsonObject spot;
};
std::optional<FoundSpot> FindSpot(const UiLayout& l, const std::function<bool(const UiWindow&, const QJsonObject&)>& match);
// Gold as the quote board names it in any of the three languages.
bool IsGoldName(const QString& s);
// "cell:<row>,<column>" -> {row, column}; {-1, -1} for another name.
std::pair<int, int> CellOf(const QJsonObject& spot);
// The quote board's cell of gold's buy price (the price a buy pays), when the board shows gold.
std::optional<FoundSpot> FindGoldBuyPriceCell(const UiLayout& l);
// The quote board's cell of the buy price of the product whose name `named` takes.
std::optional<FoundSpot> FindBuyPriceCell(const UiLayout& l, const std::function<bool(const QString&)>& named);
// The pop-up of the notice the broker pushes at the login (it stands at the bottom right of the
// screen by design).
bool IsPushedNotice(const UiWindow& w);
// The order panel: the shown window that draws the account line.
const UiWindow* OrderPanelWindow(const UiLayout& l);
// The top-level window that holds window `hwnd` (null when a window on the way is not in `l`).
const UiWindow* TopLevelOf(const UiLayout& l, QString hwnd);
// The main frame's state as its title bar tells it: "zoomed", "normal" or "iconic"; empty before
// the title bar shows.
QString FrameState(const UiLayout& l);

// The common frame of a real-display scenario: display, broker, terminal.
class XrealTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The size of the test's screen; a scenario overrides it to run on another screen.
  virtual QSize ScreenSize() const { return QSize(1600, 1000); }
  // A scenario that stops, kills and starts its broker again runs it as a program of its own with
  // these options (beyond the ports); nullopt, the default, keeps the broker in this process.
  virtual std::optional<std::vector<std::string>> BrokerProgramArgs() const { return std::nullopt; }
  // Starts a window manager on the display (openbox); false when none is installed.
  bool StartWindowManager() { return StartWindowManager(Desktop::kOpenbox); }
  // Starts the window manager of desktop `d` (nothing for a bare X server); false when it is not
  // installed or does not take the screen. Each runs as a user's does, with settings of its own
  // kept in the test's folder.
  bool StartWindowManager(Desktop d);
  // Whether keys typed now reach the window `hwnd`: the program gave it its focus and the X server
  // gives its top-level window the keyboard (the two are set apart, and keys typed between them
  // went to the window that had the keyboard before).
  bool TakesKeys(const UiLayout& now, const QString& hwnd);
  // Where the keys are, for a failure's message: the program's focus window, its active window and
  // the window the X server gives the keyboard to.
  std::string WhereTheKeysAre();
  // Whether the program's keys are on control `id` of a shown window and X gives that window the
  // keyboard.
  bool KeysOn(const UiLayout& l, int id);
  // Tab (Shift+Tab with `shift`) key by key, each once the last has moved the keys, until control
  // `id` holds them (at most `most` keys); the layout that shows it, nullopt when it never does.
  std::optional<UiLayout> TabUntil(bool shift, int id, int most);
  // Closes the pushed notice when it pops up within 30 s of now (it would hold the keyboard for
  // itself and cover the bottom right of the screen), as the user does with its close box.
  void CloseNotice();
  // A click at a user's pace: the hand comes to the point and rests, the button is held until the
  // program took the press.
  void HumanClick(QPoint at);
  // Whether the user can see window `xid`: viewable, and placed by the window manager when one runs.
  bool OnScreen(unsigned long xid);
  // The screen point of a spot's centre.
  std::optional<QPoint> SpotPoint(const FoundSpot& f);
  // Waits until `area` of the screen shows a window's own drawing: more than `share` of its pixels
  // differ from `before` (the screen before the window showed; a window drawn in the colours of
  // what lies behind it differs in its text and lines only) and the picture there stays the same
  // across a turn of the program's event loop (an answer to a layout request), so paints it had
  // queued are done. False when that did not happen within `bound`.
  bool WaitDrawn(const QRect& area, const QImage& before, double share = 0.5, std::chrono::milliseconds bound = 30s);
  bool WaitDrawn(const QRect& area, const QImage& before, double share, testwait::Stretched) = delete;
  // Waits until the program has taken all the input sent to it so far: the middle button pressed
  // after that input shows held in its answer (the window system hands input over in order), and
  // once it is released again the program has gone round its loop once more, so what the input
  // posted is handled too. The middle button goes where the pointer is: over a button or a
  // picture it does nothing (over a text box the toolkit may paste). False when that did not
  // happen within `bound`.
  bool WaitInputTaken(std::chrono::milliseconds bound = 30s);
  bool WaitInputTaken(testwait::Stretched) = delete;
  // Waits until the window manager has dealt with every request and event that reached it before
  // the call (it answers a frame-extents request of a window of the test's own); true at once
  // without a window manager. False when it did not answer within `bound`.
  bool WaitManagerSettled(std::chrono::milliseconds bound = 30s);
  bool WaitManagerSettled(testwait::Stretched) = delete;
  // A click on the entry of the open pop-up whose text `match` takes; false when no pop-up with
  // such an entry opened (within `bound`).
  bool ChooseFromPopup(const std::function<bool(const QString&)>& match, std::chrono::milliseconds bound = 10s);
  bool ChooseFromPopup(const std::function<bool(const QString&)>& match, testwait::Stretched) = delete;
  // Starts a built program of the suite's own (bin/<name>, the updater) on the test's display with
  // `args`, its output to a log beside the pictures. False when it could not start.
  bool StartBuiltProgram(Child& child, const std::string& name, const std::vector<std::string>& args);
  // A buy of `lots` lots of gold by the demo account 80001 at 2300.00, put into the book of the
  // broker in this process (before the login, so the terminal lists it); the position's id.
  unsigned long SeedGoldPosition(double lots);
  // A buy limit of `lots` lots of gold by 80001 at `price`, good till cancelled, put into the
  // broker's book the same way; the order's id.
  unsigned long SeedGoldLimit(double price, double lots);
  // The screen inside `area` once its drawing has settled (the same across a turn of the program).
  QImage SettledScreen(const QRect& area);
  // The shown top-level window that holds a shown control `id`.
  static const UiWindow* DialogWith(const UiLayout& l, int id);
  // The batch close opened as the user does: the first position's row on the order panel, then the
  // positions page's batch close; the answer once the dialog shows (nullopt, the test failed, when
  // it does not).
  std::optional<UiLayout> OpenBatchClose();
  // The close dialog of position `id` opened as the user does, by a double click on its row (`row`
  // finds the row's spot on the order panel): the dialog once its lots box shows `lots` and holds
  // the keys; nullopt (the test failed) when it does not. `closeWord` begins its caption in the
  // interface language.
  std::optional<QString> OpenCloseByRow(const std::function<std::optional<FoundSpot>(const UiLayout&)>& row,
                                        unsigned long id, const QString& lots,
                                        const QString& closeWord = QString::fromUtf8("平倉"));
  XServer& X() { return *x_; }
  Broker& Brk() { return *broker_; }
  BrokerProgram& BrkProgram() { return *brokerProgram_; }
  Terminal& Term() { return *terminal_; }

  // The login window's layout once it shows (and the login button is enabled).
  std::optional<UiLayout> WaitForLoginWindow();
  // Clicks the menu bar's entry that `entry` takes, then in the pop-ups that open the items that
  // `path` takes, one after the other (sub-menus open under the pointer). Texts are compared
  // without their mnemonic marks and accelerators. False when an entry or item did not show.
  bool ChooseMenu(const QStringList& entry, const std::vector<QStringList>& path);
  // Types the account and the password into the login window with the pointer and the keys.
  void FillLogin(const std::string& account, const std::string& password);
  // Clicks once into the password box of the login window that remembers the account, empties it
  // with the keys (End, BackSpace) and types `password`.
  void TypePassword(const std::string& password);
  // True once the main frame is up and the login window gone.
  std::optional<UiLayout> WaitForMainFrame(std::chrono::milliseconds bound = 90s);
  std::optional<UiLayout> WaitForMainFrame(testwait::Stretched) = delete;
  // Starts the terminal and logs 80001 in with the pointer and the keys; fails the test unless the
  // main frame comes up.
  void LogInToMainFrame();
  // The user closes the terminal with the title bar's close button and confirms the question; the
  // program has ended when this returns.
  void ExitWithThePointer();

  static constexpr int kLoginButtonId = 1101;
  static constexpr int kCancelButtonId = 1102;
  static constexpr int kAccountBoxId = 890;
  static constexpr int kPasswordId = 1076;
  QString loginHwnd_;
  QString frameHwnd_;

 private:
  std::unique_ptr<XServer> x_;
  std::unique_ptr<Broker> broker_;
  std::unique_ptr<BrokerProgram> brokerProgram_;
  std::unique_ptr<Terminal> terminal_;
  Child wm_;
};

// A scenario run on every desktop of Desktop; skipped under a window manager that is not installed.
class XrealEveryDesktopTest : public XrealTest, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override;
  bool Managed() const { return GetParam() != Desktop::kBareX; }
};
// The parameter's name in the test's name.
std::string DesktopParamName(const ::testing::TestParamInfo<Desktop>& info);

// A scenario run twice: on the bare X server (parameter false) and under openbox (true); skipped
// under openbox where it is not installed.
class XrealBareOrOpenboxTest : public XrealTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override;
};

}  // namespace xreal
