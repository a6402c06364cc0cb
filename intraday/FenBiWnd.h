// CFenBiWnd: the tick list panel: the newest ticks of one product, one row per tick (time, price
// with its move's colour and arrow, volume), under a header. The tick-detail view shows it beside
// the one-click panel, and the chart-side trade column holds one; both drive it through the chart
// window contract.
#pragma once

#include "chartwnd/VirtualWnd.h"
#include "intraday/TickArrows.h"
#include "marketdata/DetailData.h"

class CVirtualScreen;

class CFenBiWnd : public CVirtualWnd {
 public:
  static constexpr int kHeaderHeight = 25;
  static constexpr int kRowHeight = 24;
  static constexpr UINT kReloadTimer = 0;
  static constexpr UINT kReloadPeriodMs = 500;

  // The buffer starts with room for 2048 ticks.
  CFenBiWnd();
  // Drops the product's live-quote watch (resending the subscription when it changed) and cancels
  // the tick request of a set product.
  ~CFenBiWnd() override;

  // --- the chart window contract
  // An active window with a product loads the newest ticks and redraws; an inactive one cancels
  // its tick request.
  virtual void SetActive(BOOL active);
  // Shows the product's ticks; a new product moves the live-quote watch to it.
  virtual void SetProduct(int productId);
  // Reloads when the window has a product and nID is -1 or that product; bActive asks the store
  // for a new request.
  virtual void UpdateData(int nID, BOOL bActive);

  // Reads the newest rows + 1 ticks (the oldest only to compare with); FALSE, nothing shown, when
  // inactive or when the ticks or the quote cannot be read.
  BOOL LoadTicks(BOOL newRequest);
  // The rows the height holds (at least one).
  int GetRowCount() const;

  // --- CVirtualWnd
  void Create(CVirtualScreen* screen, int width, int height) override;
  // A new height reloads at the next timer tick (the row count depends on it).
  void SetSize(int width, int height) override;
  // Layer 0: background, header and rows.
  void Draw(int layer, CDC* dc) override;
  // In a tick-detail view: switches the view's display state.
  void OnLButtonDblClk(int x, int y) override;
  void OnTimer(UINT id) override;

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bData = FALSE;  // a product is set
  int m_nId = 0;
  int m_nDecimals = 0;
  TickResult m_buffer;   // count -1: nothing to show
  BOOL m_bHasEarlier = FALSE;  // the buffer holds one tick before the first shown
  int m_nRequestId = 0;
  float m_fReference = 0;  // the quote's first value (previous close)
  BOOL m_bPendingReload = FALSE;
  CTickArrows m_arrows;

 private:
  void Invalidate();
  void CancelTickRequest();
};
