// What the login window's progress asks of the main frame and of the trading side: the frame's
// market speed test and server list, its reset, its appearance and the pages of the main view;
// the trading controller's reconnect and login-information flag. The frame and the trading side
// register their implementations at start-up.
// The running program binds every member; fakes live in tests/fakes.
#pragma once

#include <vector>

#include "platform/win/String.h"
#include "shell/frame/MainFrame.h"  // DataSourceEntry, the frame's market-server list entry

class ILoginFrame {
 public:
  virtual ~ILoginFrame() = default;
  // The market servers found by the last market speed test, in result order.
  virtual std::vector<DataSourceEntry> GetMarketServerList() = 0;
  // The frame's current quote (type 1) and K-line (type 2) server addresses.
  virtual void SetCurrentServerAddress(int type, const CString& address) = 0;
  // The frame's speed-test retry flag goes back to 0.
  virtual void ClearSpeedTestRetry() = 0;
  // Starts the market speed test (mode 0 first test, 1 the retry); it answers with 0x465 (2).
  virtual void StartSpeedTest(int mode) = 0;
  // Starts the speed test of the trade servers of a backup (mode 1) or per-account (0) login.
  virtual void StartLoginSpeedTest(int mode) = 0;
  // Back to the login window: timers, trading and market connections stopped, stores cleared.
  virtual void ResetData() = 0;
  // Whether the frame is visible.
  virtual bool IsFrameVisible() = 0;
  // The frame's appearance choice is running (the first-run dialog).
  virtual void SetChoiceRunning(bool running) = 0;
  // Applies the user's default appearance (theme, chart layout, colours).
  virtual void ApplyDefaultSettings() = 0;
  // The main view empties its page list and loads the user's saved pages (layout blobs of kind 1).
  virtual void LoadUserPages() = 0;
  // The main view's charts ask for their products' data again (after a login while the frame
  // stayed up, whose market-data side came back after the views had asked).
  virtual void ReloadViewsAfterSwitch() = 0;
  // The status bar's time-zone box follows the user's time zone.
  virtual void RefreshTimeZoneBox() = 0;
  // The first-run appearance dialog, modal (first-run mode on); false when none is built.
  virtual bool RunFirstRunDialog() = 0;
};

class ILoginTrading {
 public:
  virtual ~ILoginTrading() = default;
  // The trading controller's login-information flag (set once the server's login information
  // was handled).
  virtual int GetLoginInfoFlag() = 0;
  // After a trade server was chosen by hand: the controller picks its servers again and reconnects.
  virtual void ReconnectAfterServerChoice() = 0;
  // A refused backup list: the controller (when it has a window) logs "Reset.", resets its
  // session, hides its login-progress window and takes login state 4.
  virtual void ResetAfterListRefusal() = 0;
};

// The top logo and account bar of the main frame, for the login window's picture message.
class ILoginTopLogo {
 public:
  virtual ~ILoginTopLogo() = default;
  // The top logo picture is ready in the login image cache: the bar loads it (CTopLogoWnd::LoadAd).
  virtual void LoadAd() = 0;
};

// The object must outlive its registration; null unregisters it. Unregistered, the getter answers
// with a stand-in that logs each member once and refuses (no servers, nothing started, false).
void SetLoginFrame(ILoginFrame* frame);
ILoginFrame& GetLoginFrame();
void SetLoginTrading(ILoginTrading* trading);
ILoginTrading& GetLoginTrading();
void SetLoginTopLogo(ILoginTopLogo* topLogo);
ILoginTopLogo& GetLoginTopLogo();
