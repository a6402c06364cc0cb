// What the desktop the program runs on offers beside its windows: whether a window manager runs
// (it places, stacks, focuses and maximises top-level windows). The window functions ask before
// doing on a bare X display what a window manager would otherwise do.
#pragma once

// True when an X window manager owns the screen; false on a bare X server and off X (offscreen).
bool WindowManagerRunning();
