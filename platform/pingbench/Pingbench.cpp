#include "platform/pingbench/Pingbench.h"

namespace {
// Measures nothing yet: the servers are tested once the speed test is built.
class CPingbench : public IPingbench {
 public:
  int Init() override { return 1; }
  void Uninit() override {}
  void SetNotifyWindow(HWND, UINT) override {}
  void SetDemo(BOOL) override {}
};
}  // namespace

IPingbench* GetPingbenchInterface() { return new CPingbench; }

void ReleasePingbenchInterface(IPingbench* bench) { delete bench; }
