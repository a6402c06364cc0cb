// IChartOrderOpener: what the chart side (the price ladder, the one-click panel) calls of the
// trade panels: the order dialog, the one-click order that opens no dialog, and the one-click
// disclaimer. The trade panels register theirs at start-up; without one, nothing opens and the
// disclaimer counts as declined.
#pragma once

class IChartOrderOpener {
 public:
  virtual ~IChartOrderOpener() = default;
  // Opens the order entry for the product; direction 0 buy, 1 sell, another value leaves it open.
  virtual void OpenOrderDialog(int codeId, int direction, int volumeFlag) = 0;
  // Sends a one-click order (direction 0 buy, 1 sell) with the range in points and the volume;
  // false when it was refused.
  virtual bool OpenOrderDialogAtPrice(int codeId, int direction, int range, double volume) = 0;
  // Shows the one-click trading disclaimer modally; 1 when the user accepts it.
  virtual int ShowOneClickDisclaimer() = 0;
};

// The registered opener, or one that opens nothing (and logs the request).
IChartOrderOpener& ChartOrderOpener();
// Registers `opener` (not owned; null removes it).
void SetChartOrderOpener(IChartOrderOpener* opener);
