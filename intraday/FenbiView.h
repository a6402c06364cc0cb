// CFenbiView: the tick-detail page window (page kind 12) of the main view: one real child window
// hosting a window-layer screen with the one-click trade panel above the tick list, or, in display
// state 3, the full-window tick list under an empty band of the panel's height. Its caption button
// toggles the two states with the page's maximize state; its collapse button shrinks the page to a
// 1-pixel strip beside the page and back. The main view's default page creates it.
#pragma once

#include <memory>

#include "chartwnd/TradeWndEx.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/VirtualSplitterWnd.h"
#include "controls/PngButtonEx.h"
#include "intraday/DisplayStateToggle.h"
#include "intraday/FenBiWnd.h"
#include "intraday/FullFenBiWnd.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "shell/view/BusinessWnd.h"

class CFenbiView : public IBusinessWnd, public CVirtualSplitterWndEventHandler, public IDisplayStateToggle {
 public:
  static constexpr int kRecordSize = 136;
  static constexpr UINT kCollapseButtonId = 1001;
  static constexpr UINT kCollapseMessage = 0x465;
  static constexpr int kPanelHeight = 230;
  static constexpr int kExpiryPanelHeight = 250;  // with the expiry line
  static constexpr int kFullListState = 3;
  static constexpr int kTickListState = 4;

  // The argument is ignored: the page-window base always gets no parent node.
  explicit CFenbiView(ITreeNode* parentNode = nullptr);
  ~CFenbiView() override;

  // --- products
  // Shows the product in the tick list, the full list and the trade panel, with the trade
  // panel's expiry line when the trading store marks the product so.
  virtual void SetProduct(int productId);
  // As SetProduct, keeping the product's type bytes (the low three bytes of typeWord), then
  // shows the tick list.
  virtual void InitProduct(int productId, int typeWord, int unused1 = 0, int unused2 = 0);

  // --- page-window operations
  int GetKind() override { return kBusinessKindTickView; }
  // The 136-byte record: the header; the fixed size 136 at 24; the product at 28 with its three
  // type bytes at 32; the display state at 36; 1 at 40 while the view is collapsed; zeros beyond.
  // Records of the old form hold zeros after the header.
  static constexpr int kFixedSizeAt = 24, kProductAt = 28, kTypeAt = 32, kDisplayStateAt = 36, kCollapsedAt = 40;
  BusinessWndLayoutRecord* GetLayoutRecord() override;
  int GetSaveSize() override { return kRecordSize + 1; }
  // Takes the header (a record whose header claims more than 24 bytes is refused whole), then
  // shows the record's product, or the dictionary's first query product for a record without one
  // (or with one the dictionary no longer knows), and takes its display state and collapse.
  void SetLayoutRecord(const BusinessWndLayoutRecord* record) override;
  // At most once in 5000 ms: activates the panes of the display state (0 when too early, else 1).
  BOOL OnPeriodicQuery() override;
  // The skin change: the collapse button's colours and picture, the trade panel, the caption buttons.
  void UpdateCaptionButtons() override;
  // The trade panel's lots and points boxes keep every key typed into them, hot keys included.
  BOOL KeepsKeys(HWND target) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // --- display state and layout
  // The caption button's toggle: from the full list back to the tick list, else to the full list;
  // each goes with the page's maximize toggle.
  void ToggleDisplayState() override;
  void SetDisplayState(int state);
  // A saved page's display state, without the maximize toggle that goes with a user's switch: the
  // page brings its own maximized state.
  void RestoreDisplayState(int state);
  // Places the screen one pixel inside the view and the panes by the display state.
  void RecalcLayout();
  // The collapse button: the main view's tick-detail page between its kept size and 1 pixel.
  void OnToggleCollapse();
  // The view's own look while its page node is collapsed: no screen, no caption buttons.
  void ShowCollapsed(BOOL collapsed);
  // Records the trade panel's right edge and lays out again (no splitter calls it here).
  void OnSplitterMoved(int id) override;
  // The stores' change notices (0x401); returns 0.
  LRESULT OnDataUpdate(WPARAM kind, LPARAM value);

  CFenBiWnd* GetTickList() { return m_pFenBiWnd.get(); }
  CFullFenBiWnd* GetFullList() { return m_pFullFenBiWnd.get(); }
  CTradeWndEx* GetTradePanel() { return m_pTradeWnd.get(); }
  CVirtualScreen* GetScreen() { return &m_screen; }

  // The number of tick views alive (tests count the windows a page made and cleared).
  static int LiveCount();

  // The empty band above the full list in display state 3: the screen repaints only what its
  // panes cover, so the band is a pane of the background colour.
  class CBlankBand : public CVirtualWnd {
   public:
    void Create(CVirtualScreen*, int width, int height) override { m_nWidth = width, m_nHeight = height; }
    void SetSize(int width, int height) override { m_nWidth = width, m_nHeight = height; }
    void Draw(int layer, CDC* dc) override;
    BOOL WantsFocus() override { return FALSE; }
    int m_nWidth = 0;
    int m_nHeight = 0;
  };

  int m_nProductId = 0;
  int m_nExpiryFlag = 0;
  BYTE m_productType[4] = {};
  CVirtualScreen m_screen;
  CBlankBand m_blankBand;
  // The panes; tests may put others in before the window is created.
  std::unique_ptr<CFullFenBiWnd> m_pFullFenBiWnd;
  std::unique_ptr<CTradeWndEx> m_pTradeWnd;
  std::unique_ptr<CFenBiWnd> m_pFenBiWnd;
  CToolTipCtrl m_toolTip;
  int m_nPanelWidth = 0;
  int m_nDisplayState = kFullListState;
  CPngButtonEx m_btnCollapse;
  BYTE m_bCollapsed = 0;

 protected:
  int OnCreate() override;
  void OnSize() override;

 private:
  // 1 when the trading store's entry of the product has symbol type 2 (a validity window).
  static int ExpiryFlagOf(int productId);
  void ApplyCollapseColours();
  void LoadCollapseImage();
  // Posts the page's maximize or restore request, as the base's caption button does.
  void ToggleMaximize();
};
