// IWindowManager: the desktop program that keeps the top-level windows (an X window manager), as
// the window layer speaks to it. Each request is the one the desktop's standards promise a manager
// takes (ICCCM, EWMH); what the manager made of it comes back as a report (ReportManagedState), and
// the layer holds a window's state from those reports alone. ShowWindow and its kin call it; the
// running program binds the X window manager while one runs (DesktopSession), tests bind a fake.
#pragma once

class QWidget;

class IWindowManager {
 public:
  virtual ~IWindowManager() = default;
  // Asks the manager to make shown window `top` an icon as it is (ICCCM WM_CHANGE_STATE,
  // IconicState): a maximised window stays maximised behind its icon.
  virtual void Iconify(QWidget* top) = 0;
  // Asks it to bring icon `top` back as it was (ICCCM: the client maps the window again).
  virtual void Deiconify(QWidget* top) = 0;
  // Asks it to maximise shown window `top`, or to take that state away (EWMH _NET_WM_STATE).
  virtual void SetMaximized(QWidget* top, bool maximized) = 0;
  // Hidden window `top` is about to be shown: the state it asks to be taken in with (ICCCM's
  // initial state, EWMH's _NET_WM_STATE set on a window that is not mapped). The manager forgot
  // every state of a window the program hid.
  virtual void SetInitialState(QWidget* top, bool iconic, bool maximized) = 0;
};

// The state a window manager reports for a top-level window: WM_STATE (Normal or Iconic while it
// keeps the window, Withdrawn or none while it does not) and _NET_WM_STATE's maximised states.
struct ManagedState {
  bool managed = false;
  bool iconic = false;
  bool maximized = false;
};

// The manager's report of top-level window `top`. A report on a window the program has hidden, or
// one the manager does not keep, says nothing of the state the window comes back in and changes
// nothing; otherwise the window takes the state reported and is told (WM_SIZE) when it changed.
void ReportManagedState(QWidget* top, const ManagedState& state);

// The window manager the layer speaks to: a test's binding when one is set, else the desktop's
// X window manager while one runs; null without one (a bare X server, the offscreen platform),
// where the layer does the manager's work itself.
IWindowManager* CurrentWindowManager();
// Tests: binds `manager` in place of the desktop's (null gives the desktop's back).
void SetWindowManager(IWindowManager* manager);
