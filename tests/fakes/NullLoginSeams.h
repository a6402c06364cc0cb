// Neutral fakes of the login window's seams to the frame and the trading side: every member does
// nothing and answers "none". Tests derive from them and override what they record or script.
#pragma once

#include <vector>

#include "login/window/LoginSeams.h"

class NullLoginFrame : public ILoginFrame {
 public:
  std::vector<DataSourceEntry> GetMarketServerList() override { return {}; }
  void SetCurrentServerAddress(int, const CString&) override {}
  void ClearSpeedTestRetry() override {}
  void StartSpeedTest(int) override {}
  void StartLoginSpeedTest(int) override {}
  void ResetData() override {}
  bool IsFrameVisible() override { return false; }
  void SetChoiceRunning(bool) override {}
  void ApplyDefaultSettings() override {}
  void LoadUserPages() override {}
  void ReloadViewsAfterSwitch() override {}
  void RefreshTimeZoneBox() override {}
  bool RunFirstRunDialog() override { return false; }
};

class NullLoginTrading : public ILoginTrading {
 public:
  int GetLoginInfoFlag() override { return 0; }
  void ReconnectAfterServerChoice() override {}
  void ResetAfterListRefusal() override {}
};
