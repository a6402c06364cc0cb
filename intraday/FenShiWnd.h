// CFenShiWnd: the intraday chart of a K-line view (display mode 1): one product's minute prices of
// one or more trading days with indicator sub-panes. So far the calls its view makes, kept as
// plain state and a blank chart; the chart itself comes with its own work.
#pragma once

#include "chartwnd/ChartWindows.h"
#include "chartwnd/VirtualSplitterWnd.h"
#include "chartwnd/VirtualWnd.h"
#include "platform/win/String.h"

class CFenShiDrawLineMgr;
class CVirtualScreen;
class CZhiBiaoSwitchWnd;

class CFenShiWnd : public CVirtualWnd, public CVirtualSplitterWndEventHandler, public IIntradayChart {
 public:
  static constexpr int kPaneCount = 5;

  // --- the chart contract the view drives
  // An active window with a product loads its data and redraws; an inactive one stops loading.
  virtual void SetActive(BOOL active);
  // Shows a product; keepState keeps the drawn lines (the view restores its state).
  virtual void SetProduct(int productId, BOOL keepState);
  // Data arrived: reloads when nID is -1 or the window's product; other ids are ignored.
  virtual void UpdateData(int nID, BOOL bActive);
  // Loads the minutes of the shown day(s); TRUE when data is present.
  virtual BOOL LoadData(BOOL newRequest, BOOL exactDay);
  // Rebuilds the cross-cursor box (also after a language change).
  virtual void BuildCursorInfo();

  // --- days: shown day 0 is the current trading day(s), else one past day; 1..6 days
  virtual void SetDayCount(int n);
  int m_nShownDay = 0;
  int m_nDayCount = 1;
  int m_nLoadedDays = -1;  // -1: nothing loaded

  // --- panes and indicators
  int GetVisiblePaneCount() const override;
  // 1..5 panes shown.
  virtual void SetPaneCount(int n);
  // The sub-pane names of [fenshiChart] for the view's chart slot.
  virtual void LoadSubIndicators();
  void SetSubChartIndicator(const CString& name) override;
  void RemoveMainIndicator(const CString& name) override;
  CString GetSelectedIndicatorName() const override;
  // The selected result set's formula name ("" without a selection); the selection deleted, or
  // computed again.
  virtual CString GetCurrentFormulaName() const { return m_strSelectedFormula; }
  virtual void DeleteSelectedIndicator() { m_strSelectedFormula.Empty(); }
  virtual void RecalcCurrentIndicator() {}
  // Several main-pane indicators at once.
  virtual void SetIndicatorOverlay(BOOL overlay) { m_bIndicatorOverlay = overlay; }
  // Display settings (kind 16) and formula edits (kind 24).
  virtual void OnColoursChanged();
  virtual void OnFormulasChanged();

  // --- CVirtualWnd
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0: the chart background.
  void Draw(int layer, CDC* dc) override;
  void OnSplitterMoved(int id) override {}

  // --- links set by the view (null: that call is skipped)
  CVirtualScreen* m_pScreen = nullptr;
  CZhiBiaoSwitchWnd* m_pSwitchWnd = nullptr;
  CFenShiDrawLineMgr** m_ppDrawLineMgrs = nullptr;  // five, index = pane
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
  BOOL m_bIndicatorOverlay = FALSE;
  CString m_subIndicators[kPaneCount - 1];
};
