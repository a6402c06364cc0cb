// CTickWnd: the tick chart of a K-line view (display mode 2): one product's ticks as a price line
// with indicator sub-panes. So far the calls its view and the chart chrome make, kept as plain
// state and a blank chart; the chart itself comes with its own work.
#pragma once

#include <cstdint>
#include <vector>

#include "chartwnd/ChartWindows.h"
#include "chartwnd/VirtualSplitterWnd.h"
#include "chartwnd/VirtualWnd.h"
#include "platform/win/String.h"

class CTickDrawLineMgr;
class CTitleWnd;
class CVirtualScreen;
class CZhiBiaoSwitchWnd;

class CTickWnd : public CVirtualWnd, public CVirtualSplitterWndEventHandler, public ITickChart {
 public:
  static constexpr int kPaneCount = 5;

  // --- the chart contract the view drives
  // An active window with a product loads its ticks and redraws; an inactive one stops loading.
  virtual void SetActive(BOOL active);
  // Shows a product; keepState keeps the drawn lines (the view restores its state).
  virtual void SetProduct(int productId, BOOL keepState);
  // Data arrived: reloads when nID is -1 or the window's product; other ids are ignored.
  virtual void UpdateData(int nID, BOOL bActive);
  // Rebuilds the cross-cursor box (also after a language change).
  virtual void BuildCursorInfo();

  // --- the saved state: no fields of its own yet; the calls are kept so the view's restore can be
  // followed (the size of each stream applied, the snapshots taken).
  void ApplyState(const std::uint8_t*, int size) { m_appliedStateSizes.push_back(size); }
  int GetStateSize(BOOL) const { return 0; }
  void SaveState(std::uint8_t* buffer) {
    if (!buffer) ++m_nStateSnapshots;
  }
  std::vector<int> m_appliedStateSizes;
  int m_nStateSnapshots = 0;

  // --- panes and indicators
  int GetVisiblePaneCount() const override;
  // 1..5 panes shown.
  virtual void SetPaneCount(int n);
  // The sub-pane names of [tickChart] for the view's chart slot.
  virtual void LoadSubIndicators();
  void SetSubChartIndicator(const CString& name) override;
  CString GetSelectedIndicatorName() const override;
  // The selected result set's formula name ("" without a selection); the selection deleted, or
  // computed again.
  virtual CString GetCurrentFormulaName() const { return m_strSelectedFormula; }
  virtual void DeleteSelectedIndicator() { m_strSelectedFormula.Empty(); }
  virtual void RecalcCurrentIndicator() {}
  // Display settings (kind 16) and formula edits (kind 24).
  virtual void OnColoursChanged();
  virtual void OnFormulasChanged();

  // --- the chrome's paging and zoom
  void ScrollPageLeft() override {}
  void ScrollPageRight() override {}
  void ZoomIn() override {}
  void ZoomOut() override {}

  // --- CVirtualWnd
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0: the chart background.
  void Draw(int layer, CDC* dc) override;
  void OnSplitterMoved(int id) override {}

  // --- links set by the view (null: that call is skipped)
  CVirtualScreen* m_pScreen = nullptr;
  CTitleWnd* m_pTitleWnd = nullptr;
  CZhiBiaoSwitchWnd* m_pSwitchWnd = nullptr;
  CTickDrawLineMgr** m_ppDrawLineMgrs = nullptr;  // five, index = pane
  int m_nChartSlot = 1;

  BOOL m_bShowBidLine = TRUE;
  BOOL m_bShowAskLine = TRUE;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bData = FALSE;
  int m_nId = 0;
  int m_nShownPanes = 1;
  BOOL m_bCrossCursor = FALSE;
  CString m_strSelectedFormula;
  CString m_subIndicators[kPaneCount - 1];
};
