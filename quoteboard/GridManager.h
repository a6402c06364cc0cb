// CGridManager: the grid half of the quote board. It owns the grid control (id 12348) the view
// shows, builds its columns from a column set, asks the quote store for the current tab's page,
// keeps the current and the previous page, writes the rows of the products the trading store
// offers, keeps the selected product selected when its row moves, and answers the view's
// questions about the rows. The quote board view owns one; UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "controls/PageWnd.h"
#include "controls/grid/GridCtrl.h"
#include "core/StockPublic.h"
#include "marketdata/MarketData.h"

class CGridManager {
 public:
  static constexpr UINT kGridId = 12348;
  // Posted to the owner when the product under the selection changed: wParam 1 (the first row
  // took another code) or 2 (an empty row took a code), lParam 0.
  static constexpr UINT kSelectionMovedMessage = 0x54D;
  static constexpr int kMarkCount = 100;
  // Rows asked of a category page.
  static constexpr WORD kCategoryRows = 100;

  // The last bid/ask move of a code: mark 1 up, 2 down, 0 none; code 0 is a free entry.
  struct MarkEntry {
    int code = 0;
    int mark = 0;
  };

  CGridManager();
  // Deletes the grid object (and so its window).
  virtual ~CGridManager();
  CGridManager(const CGridManager&) = delete;
  CGridManager& operator=(const CGridManager&) = delete;

  // Creates the grid window 12348 in `parent`, which becomes the owner; FALSE (and no grid) when
  // it cannot be made.
  BOOL Create(CWnd* parent);
  // Grid settings and columns from the set; 0 without a grid window or at a key without a title
  // (the columns before it stay), else 1.
  BOOL InitGridList(const ColumnSet& columns);
  // Empties the grid and builds its columns again.
  void ResetGridTitle(const ColumnSet& columns);
  // The header titles and the bid/ask tips again in the current language.
  void RefreshTitles();
  // Each column takes the width the set gives its key.
  void ApplyColumnWidths(const ColumnSet& columns);
  // `n` rows of "---" set up by InitRow; the grid's item count becomes n.
  void PrepareRows(int n);
  // Fonts and colours of one row by its columns' keys.
  void InitRow(int row);
  // Adds or removes rows so the data rows equal the grid's item count.
  void SyncRowCount();
  // Colour words, fonts and grid colours from the configuration and the palette.
  void ApplyColours();
  // Asks the store for the tab's page (a new request when forced) and writes the rows; the kept
  // pick's row, else the selected product's, is selected again.
  void UpdateMarketDataEx(const PageInfo& tab, const GridRowRequest* request, BOOL force);
  // Turns item `itemIndex` of the current rows into grid row `row` by the item's family (1, 2, 3,
  // or the common writer for 4 and 8; any other family writes nothing), then redraws the row.
  virtual void WriteRow(int row, int itemIndex, int family);
  // --- the cell writers (GridManagerWriters.cpp)
  void WriteRowFamily1(int row, int itemIndex);
  void WriteRowFamily2(int row, int itemIndex);
  void WriteRowFamily3(int row, int itemIndex);
  void WriteRowGeneric(int row, int itemIndex);
  // Records the direction of a bid/ask move of the code (a full table records nothing new).
  void UpdateMark(int code, int digits, float value, float reference);
  // The code's mark, 0 when none.
  int GetMark(int code) const;
  // 1 the rise colour, 2 the fall colour, anything else grey.
  COLORREF GetMarkColour(int mark) const;
  // Tests: forget the process-wide last-written volumes and the common cell font, which every
  // quote board of the process shares.
  static void ResetSharedWriterState();
  // Shows the request's sort in the header; nothing when no column has its key.
  void ApplySortRequest(const GridRowRequest& request);
  // Cancels the open request at the data interface and forgets it.
  void CancelRequest();
  // The quote of the selected row (hands its product's lot limits to the grid), or null.
  MarketItem* GetSelectedItem();
  // The filled codes of the current rows that the trading store knows; 0, or -1 when their
  // number differs from the grid's data rows.
  int CollectTradableCodes(std::vector<int>* codes);
  // The first data row whose column 0 holds the code (selected when asked), or -1.
  int FindRowByCode(int code, BOOL select);
  static void CopyRowBuffer(MarketItemPage& to, const MarketItemPage& from);
  // Scroll bars again and a repaint while drawing is on.
  void Redraw();

  // The title of a column key (language string or text library by the key's table); false
  // for a key without a title.
  static bool GetKeyTitle(int key, CString* title);
  // The order of the 0x080306 products: a table of code id -> 1-based position.
  static std::vector<std::pair<int, int>> OrderOfCryptoCodes(const MarketItemPage& rows);
  bool HasOpenRequest() const { return m_nRequestId != 0; }

  // --- state (the view and the writers read it)
  std::unique_ptr<MarketItemPage> m_pRows;
  std::unique_ptr<MarketItemPage> m_pPrevRows;
  MarkEntry m_marks[kMarkCount];
  LOGFONTW m_fontData{};
  LOGFONTW m_fontName{};
  LOGFONTW m_fontPrice{};
  COLORREF m_clrName = 0;
  COLORREF m_clrTime = 0;
  COLORREF m_clrVolume = 0;
  COLORREF m_clrVolumeChanged = 0;
  COLORREF m_clrText = 0;
  COLORREF m_clrText2 = 0;
  COLORREF m_clrGridLine = 0;
  CGridCtrl* m_pGrid = nullptr;
  // A product whose row the rows select whenever they are written, whatever was selected before
  // (rows made again lose their selection, and the first row would take it); 0 for none.
  int m_nKeptPick = 0;
  int m_nRequestId = 0;
  int m_nRequestKey = 0;
  CWnd* m_pOwner = nullptr;

 protected:
  void WriteRowFamily23(int row, int itemIndex, int family);
  int ColumnKey(int col) const;
  bool IsOffered(int codeId) const;
};
