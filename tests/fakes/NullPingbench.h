// A speed test that measures nothing: every member answers as a library with no server would
// (no result, nothing posted). Fakes derive from it and write only the members they record.
#pragma once

#include <vector>

#include "platform/pingbench/Pingbench.h"

class NullPingbench : public IPingbench {
 public:
  int Init() override { return 1; }
  void Uninit() override {}
  void SetNotifyWindow(HWND, UINT) override {}
  void Reserved() override {}
  void SetDemo(BOOL) override {}
  void SetTestMode(int) override {}
  void SetAccountName(const CString&) override {}
  void SetOption(int) override {}
  void ServerTest(BOOL, int, std::vector<ServerTestResult>& results) override { results.clear(); }
  void StopTest() override {}
};
