// The demo run: with VRM2_DEMO_RUN set, the terminal logs in with the demo account by itself,
// writes a picture of the main frame once it is shown and its page has its data (ten seconds at
// most; the path then says what did not come), or of the login window when the frame does not
// come in time, prints the picture's path and ends. scripts/demo uses it without a display.
// A message box that shows meanwhile is saved as a picture beside it ("<picture>-box<n>.png"), its
// text printed on one line ("vrm2: message box: <picture>: <text>") and answered with its first
// button. With the main frame it first prints the start's figures: seconds since the process started,
// the process's CPU time and max RSS (scripts/login-timing reads them), and the number of formulas
// the charts have ("vrm2: formulas: <n>").
//   VRM2_DEMO_RUN=1          switches it on
//   VRM2_DEMO_ACCOUNT, VRM2_DEMO_PASSWORD   the login (default 80001 / demo123)
//   VRM2_DEMO_PNG            the picture's path (default <program folder>log/demo-run.png)
//   VRM2_DEMO_TIMEOUT        seconds to wait for the main frame (default 60)
// The run ends with a status of its own for each outcome, besides 0 (the main window's picture
// with its page filled) and CCorvaneApp's statuses (a terminal already running, a failed start).
#pragma once

class CCorvaneApp;

// The main window did not come within the time-out: the picture is the login window's.
constexpr int kDemoRunNoMainFrame = 4;
// The main window came, but the page's quotes, chart or ticks did not within the time-out.
constexpr int kDemoRunPageNotFilled = 5;
// No picture could be written.
constexpr int kDemoRunNoPicture = 6;

// True when the environment asks for a demo run.
bool IsDemoRunRequested();
// After a successful InitInstance: starts the login and arms the watch that ends the run.
void StartDemoRun(CCorvaneApp& app);
