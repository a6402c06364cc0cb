// CFullFenBiWnd: the tick list that fills a whole chart area (the K-line view's display mode 4 and
// the tick-detail view's full-list state): the ticks of one product in as many column blocks as
// the width allows, a tool bar to page through the tick history and to filter ticks by volume.
// The K-line view and the tick-detail view own one each and drive it through the chart window
// contract.
#pragma once

#include <memory>

#include "chartwnd/VirtualButton.h"
#include "chartwnd/VirtualWnd.h"
#include "intraday/TickArrows.h"
#include "marketdata/DetailData.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/GdiPlus.h"

class CVirtualScreen;

// The columns of one block and how many blocks and rows the window holds.
struct FullTickLayout {
  int timeWidth = 71, priceWidth = 71, volumeWidth = 100;
  int timeX = 6, priceX = 77, volumeX = 148;
  int blockWidth = 248;  // without the 12 pixels between blocks
  int blocks = 1;
  int rowsPerBlock = 1;
  bool operator==(const FullTickLayout&) const = default;
};

// The layout of a window of that size for a product of that type (4 and 8: no volume column):
// spare pixels of a row of blocks go to the time, price and volume columns in that order.
FullTickLayout LayoutTickColumns(int width, int height, int productType);

// A volume bound typed into the filter: digits, "K" (thousand) and "M" (million) only; empty is 0.
// False for any other text and for a value beyond the int range.
bool ParseVolumeBound(const CString& text, int* value);

class CFullFenBiWnd : public CVirtualWnd, public CVirtualButtonEventHandler {
 public:
  static constexpr int kToolBarHeight = 40;
  static constexpr int kHeaderBottom = 60;
  static constexpr int kRowHeight = 20;
  static constexpr int kBlockGap = 12;
  static constexpr int kMinCaptionWidth = 230;
  static constexpr UINT kFilterCheckId = 33685;
  static constexpr UINT kLowerEditId = 33682;
  static constexpr UINT kUpperEditId = 33683;
  static constexpr UINT kReloadTimer = 0;
  static constexpr UINT kReloadPeriodMs = 500;

  // The buffer starts with room for 2048 ticks.
  CFullFenBiWnd();
  // Cancels the tick request of a set product and destroys the real controls.
  ~CFullFenBiWnd() override;

  // --- the chart window contract
  // An active window with a product loads its page and redraws; an inactive one cancels its
  // tick request.
  virtual void SetActive(BOOL active);
  // Shows the product's newest ticks with no volume filter (the filter controls keep their state).
  virtual void SetProduct(int productId);
  // Reloads the page when the window has a product and nID is -1 or that product.
  virtual void UpdateData(int nID, BOOL bActive);
  // Follows the newest tick again, drops the volume filter and clears and disables its controls
  // (the views call it when their display changes).
  virtual void ResetFilter();
  // Takes the button texts of the current language again.
  virtual void OnLanguageChanged();

  // --- paging and filter (keys, buttons, the check box)
  // A page of newer ticks; nothing while the list follows the newest.
  void PageNewer();
  // A page of older ticks.
  void PageOlder();
  // Applies the typed volume bounds when the check box is ticked (none when it is not); a text
  // that is not a valid bound, a lower bound above the upper one, or an upper text worth 0
  // changes nothing.
  void ApplyFilter();
  // The bound edits are enabled exactly while the check box is ticked.
  void OnFilterCheck();
  // Reads the page of the paging state (mode 1: the refill from the other side); FALSE, nothing
  // shown, when inactive or when the ticks or the quote cannot be read.
  BOOL LoadTicks(int mode, BOOL newRequest);
  // Places the columns and blocks for the window's size and the product's type.
  void LayoutColumns();
  // The ticks one page holds.
  int GetCapacity() const { return m_layout.rowsPerBlock * m_layout.blocks; }

  // --- CVirtualWnd and the button handler
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0: background, grid, tool bar caption, headers and the page's ticks.
  void Draw(int layer, CDC* dc) override;
  // In a tick-detail view: switches the view's display state.
  void OnLButtonDblClk(int x, int y) override;
  // Page Up and Page Down page; Escape in a K-line view returns to its previous display mode.
  void OnKeyDown(UINT key) override;
  void OnTimer(UINT id) override;
  void OnClick(int id) override;

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  BOOL m_bActive = FALSE;
  BOOL m_bData = FALSE;
  int m_nId = 0;
  int m_nDecimals = 0;
  int m_nProductType = 0;    // the third type byte of the product's dictionary entry
  float m_fLowerVolume = 0;  // 0: no bound
  float m_fUpperVolume = 0;
  // Paging: the key of the tick before the page (-1 none), the anchor (-1 the newest tick), one
  // tick more than a page read (the anchor itself, dropped), and the direction (TRUE: from the
  // anchor forward; FALSE: ending at it); the saved pair of the refill.
  int m_nPrevPageKey = -1;
  int m_nAnchorKey = -1;
  BOOL m_bExtraTick = FALSE;
  BOOL m_bForward = FALSE;
  int m_nSavedAnchorKey = -1;
  BOOL m_bSavedExtraTick = FALSE;
  BOOL m_bReachedNewest = FALSE;  // the last load's page ends at the newest tick the filter keeps
  TickResult m_buffer;  // count -1: nothing to show
  BOOL m_bHasEarlier = FALSE;
  int m_nRequestId = 0;
  float m_fReference = 0;
  int m_nCaptionWidth = kMinCaptionWidth;
  int m_nCaptionShift = 0;
  CString m_strCaption;
  CVirtualButton m_buttons[3];  // newer, older, apply
  CButton m_filterCheck;
  CEdit m_lowerEdit;
  CEdit m_upperEdit;
  FullTickLayout m_layout;
  BOOL m_bPendingReload = FALSE;
  CTickArrows m_arrows;
  std::unique_ptr<Gdiplus::Image> m_applyImage;

 private:
  void Invalidate();
  void CancelTickRequest();
  void PlaceControls();
  void ClearPaging();
  const TickRecord& Tick(int i) const { return m_buffer.ticks[std::size_t(i)]; }
};
