/*
 * Hands out the registered order opener or, while there is none, a fallback that logs order
 * requests and opens nothing, so callers need no null check.
 */
#include "chartwnd/ChartOrderOpener.h"

#include "core/Log.h"
#include "core/UnboundSeam.h"

namespace {

class NoOrderOpener : public IChartOrderOpener {
 public:
  void OpenOrderDialog(int codeId, int direction, int) override {
    WriteLog(2, u"chart: no order dialog to open for code %d, direction %d", codeId, direction);
  }
  bool OpenOrderDialogAtPrice(int codeId, int direction, int, double) override {
    WriteLog(2, u"chart: no one-click order for code %d, direction %d", codeId, direction);
    return false;
  }
  // Only 1 means accepted, so 2 counts as declined.
  int ShowOneClickDisclaimer() override { return 2; }
};

NoOrderOpener g_none;
IChartOrderOpener* g_opener = nullptr;

}  // namespace

// The lambda reads g_opener when it is called, so later registrations and removals show.
const SeamSlot kChartOrderOpenerSlot("IChartOrderOpener", [] { return g_opener != nullptr; });

IChartOrderOpener& ChartOrderOpener() { return g_opener ? *g_opener : g_none; }

void SetChartOrderOpener(IChartOrderOpener* opener) { g_opener = opener; }
