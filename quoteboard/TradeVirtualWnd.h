// CTradeVirtualWnd: the tile host, the real window that fills the tile board. It lays the
// board's tiles out in rows and columns, scrolls them by whole rows with its own bar or the
// wheel, paints them through one memory DC, places their volume boxes, routes the mouse to the
// tile under it, selects the tile whose volume box takes the keyboard, reports drags to the
// view's drag handler and tells the view of scrolls and double clicks (0x17FB). Tile i always
// shows item i; scrolling only chooses the first shown row.
#pragma once

#include <vector>

#include "controls/DragMoveCellHander.h"
#include "platform/win/qt/ScrollBar.h"
#include "quoteboard/DlgTips.h"
#include "quoteboard/TradeCell.h"
#include "quoteboard/VirtualWndHost.h"

class CTradeVirtualWnd : public CWnd, public IVirtualWndHost {
 public:
  static constexpr UINT kControlId = 55000;
  static constexpr UINT kScrollBarId = 51001;
  // To the notify window: (1, 0) after a size change or a scroll, (1, 1) a second after the last
  // one when scroll notify is set, sent (0, &tile) for a double click on a tile's free spot.
  static constexpr UINT kBoardNotify = 0x17FB;
  static constexpr UINT kRefreshCombosMessage = 0x464;
  static constexpr UINT_PTR kScrollNotifyTimer = 1;
  static constexpr UINT kScrollNotifyMs = 1000;
  static constexpr UINT_PTR kCombosTimer = 2;
  static constexpr UINT kCombosMs = 20;
  static constexpr int kBarWidth = 16;
  static constexpr int kMargin = 6;

  CTradeVirtualWnd();
  ~CTradeVirtualWnd() override;

  using CWnd::Create;
  // The host as child 55000 of `parent`, with its scroll bar (51001) and tip; FALSE when the
  // window cannot be made.
  BOOL Create(const RECT& rect, CWnd* parent, int unused);
  // Columns, rows and the scroll range from the client size and the item count; places the tiles.
  void RecalcLayout();
  // Puts tile i at item i of the view from the first shown row on; the others are hidden.
  void PositionTiles();
  // Unselects the selected tile and selects the tile at `index`; FALSE past the last tile.
  BOOL SetSelected(int index);
  void ShowScrollBarCtl(BOOL show);
  // Selects and repaints the text of every shown volume box.
  virtual void RefreshCombos();

  // --- IVirtualWndHost
  bool IsVScrollBarVisible() const override;
  void ShowTips(BOOL show, const CString& text, const RECT& rc) override;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // The item index under a client point, -1 when none.
  int HitTest(int x, int y) const;

  // --- state (the board sets and reads it)
  std::vector<CTradeCell*> m_tiles;
  int m_nColumns = 0;
  int m_nRows = 0;
  int m_nScrollPos = 0;
  int m_nViewHeight = 0;
  int m_nLeftMargin = 0;
  int m_nTopMargin = 0;
  int m_nHover = -1;
  int m_nCaptured = -1;
  int m_nSelected = -1;
  int m_bTracking = 0;
  int m_nTileWidth = 242;
  int m_nTileHeight = 160;
  int m_nFirstVisible = 0;
  int m_nLastVisible = 0;
  CScrollBar* m_pScrollBar = nullptr;
  int m_nScrollBarTop = 0;
  CWnd* m_pNotifyWnd = nullptr;
  CDlgTips m_dlgTips;
  int m_bScrollNotify = 0;
  IDragMoveCellHander* m_pDragHandler = nullptr;
  int m_nItemCount = 0;

 private:
  CWnd* NotifyTarget() const;
  void NotifyScrolled();
  void ScrollTo(int position);
  void OnVScroll(UINT code, int thumb);
  void OnMouseWheel(short delta);
  void OnPaint();
  void OnMouseMove(int x, int y);
  void OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnLButtonDblClk(int x, int y);
  void OnRButtonDown(int x, int y);
  void OnRButtonUp(int x, int y);
  void OnMouseLeave();
  void OnCaptureChanged();
  POINT ToTile(int index, int x, int y) const;
  CRect ClientLessBar() const;
};
