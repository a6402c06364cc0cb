// What the desktop the program runs on offers beside its windows: whether a window manager runs
// (it places, stacks, focuses and maximises top-level windows). The window functions ask before
// doing on a bare X display what a window manager would otherwise do.
#pragma once

#include <vector>

class IWindowManager;
class QWidget;

// True when an X window manager owns the screen; false on a bare X server and off X (offscreen).
bool WindowManagerRunning();

// The X window manager that owns the screen, spoken to in the requests of ICCCM and EWMH; null when
// none runs and off X.
IWindowManager* DesktopWindowManager();

// From the first call on, the window manager's reports on the program's top-level windows (each
// change of their WM_STATE or _NET_WM_STATE) reach ReportManagedState. Harmless when called again;
// off X it does nothing.
void WatchManagedStates();

// Tells the window manager again that `owned` belongs to `owner` (both shown top-level windows). A
// manager that met the owned window before its owner was on the screen took it for a window of its
// own and would let the owner cover it; told again, it keeps the owned window above. Off X it does
// nothing.
void AnnounceOwner(QWidget* owned, QWidget* owner);

// Takes the X windows of top-level widgets that are on the screen off it (`mapped` false), or puts
// windows taken off back (`mapped` true), leaving the toolkit's idea of them alone: what a window
// manager does to a minimised window and the windows it owns, done by the program on a bare X
// server. Returns the widgets whose windows it took off or put back; off X it does nothing.
std::vector<QWidget*> MapTopLevels(const std::vector<QWidget*>& windows, bool mapped);
