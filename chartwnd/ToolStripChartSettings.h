// IToolStripChartSettings: what the chart tool strip asks of one chart view when its process-wide
// price-line and right-edge switches change. Each chart view holds one (its own calls); tests put
// a recorder in its place.
#pragma once

#include "platform/win/WinTypes.h"

class IToolStripChartSettings {
 public:
  virtual ~IToolStripChartSettings() = default;
  // Room right of the newest bar (20 positions) or none.
  virtual void SetRightBlankSpace(BOOL on) = 0;
  // The pending-order and average-price switches taken into the chart.
  virtual void ApplyConsignLineSetting() = 0;
  virtual void ApplyDealAverageLineSetting() = 0;
};
