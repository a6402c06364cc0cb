#include "platform/pingbench/Pingbench.h"

namespace {
// Measures nothing yet: the servers are tested once the speed test is built.
class CPingbench : public IPingbench {
 public:
  int Init() override { return 1; }
  void Uninit() override {}
  void SetNotifyWindow(HWND, UINT) override {}
  void SetDemo(BOOL) override {}
  void SetTestMode(int) override {}
  void SetAccountName(const CString&) override {}
  void SetOption(int) override {}
  void ServerTest(BOOL, int, std::vector<ServerTestResult>& results) override { results.clear(); }
  void StopTest() override {}
};
}  // namespace

namespace {
std::function<IPingbench*()>& Factory() {
  static std::function<IPingbench*()> factory;
  return factory;
}
}  // namespace

void SetPingbenchFactory(std::function<IPingbench*()> factory) { Factory() = std::move(factory); }

IPingbench* GetPingbenchInterface() {
  if (Factory())
    if (IPingbench* bench = Factory()()) return bench;
  return new CPingbench;
}

void ReleasePingbenchInterface(IPingbench* bench) { delete bench; }
