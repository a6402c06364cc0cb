// A chart page for tests that ask the active page only for its kind, display mode and period:
// the rest of the chart view answers "none" (no product, no lines shown, no indicators).
#pragma once

#include <vector>

#include "chartwnd/ChartView.h"
#include "shell/view/BusinessWnd.h"

class FakeChartView : public IBusinessWnd, public IChartView {
 public:
  int GetKind() override { return kBusinessKindKLine; }
  int GetDisplayMode() const override { return mode; }
  int GetPeriodKind() const override { return period; }
  int GetPreviousDisplayMode() const override { return -1; }
  void SwitchChartMode(int) override {}
  int GetProductId() const override { return 0; }
  int GetChartNumber() const override { return 1; }
  BOOL GetLinkage() const override { return FALSE; }
  void ChangeProduct(int, COLORREF) override {}
  void SetKlineTypeByCommand(UINT) override {}
  void ToggleChartMode() override {}
  void StepProduct(BOOL) override {}
  void ShowContextMenu() override {}
  void LeaveChartByEscape() override {}
  BOOL IsAskLineShown() const override { return FALSE; }
  BOOL IsBidLineShown() const override { return FALSE; }
  BOOL IsAveragePriceLineShown() const override { return FALSE; }
  BOOL IsTradeLineShown() const override { return FALSE; }
  std::vector<CString> GetIntradayIndicatorNames() const override { return {}; }
  std::vector<CString> GetTickIndicatorNames() const override { return {}; }

  int mode = 0;
  int period = 0;
};
