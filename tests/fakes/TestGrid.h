// TestGrid: a CGridCtrl whose window is simulated: the test sets its client area, scroll
// positions and owner, reads its arrays and sees every rectangle it invalidates.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "controls/grid/GridCtrl.h"
#include "support/GuiApp.h"

// Grid fixtures derive from this, so the application exists before their grid members.
class GridTestBase : public ::testing::Test {
 protected:
  GridTestBase() { EnsureGuiApp(); }
};

class TestGrid : public CGridCtrl {
 public:
  using CGridCtrl::columnData;
  using CGridCtrl::columnOrder;
  using CGridCtrl::columnResizable;
  using CGridCtrl::columnWidths;
  using CGridCtrl::rowData;
  using CGridCtrl::rowHeights;
  using CGridCtrl::rowOrder;
  using CGridCtrl::cells;
  using CGridCtrl::selectedCells;
  using CGridCtrl::previousSelection;

  struct Invalidation {
    bool whole;
    RECT rect;
    BOOL erase;
  };

  void InvalidateGridRect(const RECT* rect, BOOL erase) override {
    invalidated.push_back({rect == nullptr, rect ? *rect : RECT{}, erase});
  }

  CRect client{0, 0, 0, 0};
  int vertPos = 0;
  int ownHorzPos = 0;
  HWND owner = nullptr;
  HWND self = nullptr;
  UINT ctrlId = 77;
  BOOL shown = TRUE;
  std::vector<Invalidation> invalidated;

 protected:
  CRect GetGridClientRect() const override { return client; }
  int GetVertScrollPos() const override { return vertPos; }
  int GetOwnHorzScrollPos() const override { return ownHorzPos; }
  HWND GetGridHwnd() const override { return self; }
  HWND GetOwnerHwnd() const override { return owner; }
  UINT GetGridCtrlId() const override { return ctrlId; }
  BOOL IsGridShown() const override { return shown; }
};
