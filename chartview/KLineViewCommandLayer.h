// CKLineViewCommandLayer: what the chart page does on a command from its context menus, the main
// menu's analysis popup, the hot keys, the title bar and the tool strip: chart kinds and intraday
// days, the custom period and the period cycle, K-line types, panes, axes, overlays, ex-rights,
// bars and cursor, linkage, the product, watch lists, price lines, trading, chart switches, the
// page layout and the title bar's forwarded buttons; and the page's skin update. The program
// registers one at start-up; the view hands it every command it does not handle itself.
#pragma once

#include <vector>

#include "chartview/KLineViewCommands.h"

class CKLineViewCommandLayer : public IKLineViewCommands {
 public:
  BOOL OnCommand(CKLineView& view, UINT id) override;
  void OnSkinChanged(CKLineView& view) override;

  // The families, each given the command id it came with.
  static void OnChartKind(CKLineView& view, UINT id);
  static void OnIntradayDaysCommand(CKLineView& view, UINT id);
  static void OnSelectIntradayDay(CKLineView& view);
  static void OnCustomPeriod(CKLineView& view);
  // 32971 previous, 33479 next over the configuration's period cycle.
  static void OnStepPeriod(CKLineView& view, bool next);
  static void OnPaneCountCommand(CKLineView& view, UINT id);
  static void OnCoordinateCommand(CKLineView& view, UINT id);
  static void OnOverlayProduct(CKLineView& view);
  static void OnBarsCommand(CKLineView& view, UINT id);
  static void OnCrossCursor(CKLineView& view);
  static void OnChangeProduct(CKLineView& view);
  static void OnAddToWatchList(CKLineView& view);
  static void OnPriceLineCommand(CKLineView& view, UINT id);
  static void OnChartSwitchCommand(UINT id);
  static void OnChartLayoutCommand(UINT id);

  // The cycle's step from `current` (kind 0 the tick chart) over entries {kind, enabled}: the
  // kind taken, or -1 when there is none.
  struct CycleEntry {
    int kind;
    int enabled;
  };
  static int StepPeriodCycle(const std::vector<CycleEntry>& cycle, int current, bool next);
  // The tool strip's code that a price-line command posts (0 for those that post none).
  static int ToolStripCodeOfPriceLine(UINT id);
};

// Registers the program's command layer with the K-line views (once; later calls do nothing).
void RegisterKLineViewCommands();
