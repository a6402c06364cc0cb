// CDeepReportWnd: the tile board, the quote board's second face. It keeps a pool of quote tiles
// in its tile host, asks the quote store for the page of the view's current tab, hands tile i
// the i-th tradable record, and relays the stores' change messages to the tiles. The quote
// board view creates it once (id 50005) and switches between it and the grid.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "controls/PageWnd.h"
#include "marketdata/MarketData.h"
#include "platform/win/MenuModel.h"
#include "quoteboard/TradeVirtualWnd.h"

// The page the board asks for: always from the block's start, as many rows as tiles.
struct TilePageRequest {
  int first = 0;
  int count = 0;
  int sortKey = 0;
  int order = 1;  // 1 ascending, 2 descending
};

class CDeepReportWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 50005;
  static constexpr int kTileWidth = 198;
  static constexpr int kTileHeight = 130;
  static constexpr int kScrollBarTop = 12;
  // Posted to itself after a tile count change: shows the volume boxes of quick-trade modes.
  static constexpr UINT kShowVolumeBoxes = 0x465;
  // From the tile host: its rows changed (wParam = its control id).
  static constexpr UINT kRowsChanged = 0x369;
  static constexpr UINT_PTR kSkinTimer = 2;
  static constexpr UINT kSkinMs = 2000;
  static constexpr UINT_PTR kDeadTimer = 201;

  CDeepReportWnd();
  // Deletes every active and spare tile (and so their volume boxes) before the host goes.
  ~CDeepReportWnd() override;

  using CWnd::Create;
  // Creates the board as child 50005 of `parent` with its host, registers it with the stores
  // and starts its skin timer; FALSE when the window cannot be made.
  BOOL Create(const RECT& rect, CWnd* parent, int unused);
  // Takes the tab (name and block key), sets the tile count, restores the default sort and
  // selects the first tile.
  void SetBlock(int count, int unused, const PageInfo* block);
  // Makes exactly `count` tiles active (spare ones first); a negative count is ignored.
  void SetTileCount(int count);
  // Asks the store for the tab's page and hands the records to the tiles; 1 when a tile had to
  // be reset or the page holds more products than tiles, else 0.
  int UpdateRptMarketData(const PageInfo* block, int unused, BOOL active);
  // The codes of the page's records that the trading store knows; 0 when as many as there are
  // active tiles, else -1.
  int CollectTradableCodes(std::vector<int>* codes);
  // Cancels this board's open page request at the data interface (when bound) and forgets it.
  void CancelTileRequest();
  // Tile size again, quick-trade settings on every tile, host layout.
  void ResetTileSize();
  // Shows the volume boxes of the tiles in quick-trade modes 1 and 2, hides the others.
  void ShowVolumeBoxes();
  // The products' volume choices again (the symbol list changed), then ShowVolumeBoxes.
  void RefreshVolumeBoxes();
  // The view's sort of the tab: key and ascending flag.
  void SetSort(int sortKey, int ascending);
  TilePageRequest* GetPageRequest();
  bool HasOpenRequest() const { return m_nRequestId != 0; }

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // --- state
  CString m_strBlockName;
  int m_nBlockValue = 0;
  int m_nBlockId = 0;
  std::list<CTradeCell*> m_activeTiles;
  std::list<CTradeCell*> m_spareTiles;
  CMenu m_menu;
  int m_nTileWidth = kTileWidth;
  int m_nTileHeight = kTileHeight;
  CTradeVirtualWnd m_host;
  std::unique_ptr<MarketItemPage> m_pPage;
  std::unique_ptr<TilePageRequest> m_pRequest;
  int m_nSortKey = 0;
  int m_bAscending = 1;
  // The open page request of this board: its id and packed block bytes (0 when none).
  int m_nRequestId = 0;
  DWORD m_dwRequestBlock = 0;

 protected:
  // A new, created tile; tests make recording ones.
  virtual CTradeCell* CreateTile();

 private:
  // The reset of a tile whose position has no product: dashes, buttons, state and skins.
  void ResetTile(CTradeCell* tile);
  LRESULT OnDataUpdate(WPARAM kind, LPARAM lParam);
  void OnPaint();
};
