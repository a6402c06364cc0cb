/*
 * Runs a board window that shows the products of the current tab either as a grid (m_nGridMode 1)
 * or as tiles (0). Showing a tab goes from OnShowTypeInner through ShowTabRows, which sets the
 * sort, to RefreshRows, which asks the shown body for data, and on to UpdateSubscription, which
 * swaps the board's codes in the shared registry. Window messages enter through OnWndMsg and lead
 * into the same calls. While m_bKeepsLinkedProducts is set, a restored page leaves its linked
 * windows alone. Many of these methods do nothing until CreateChildWindows has made the tab strip.
 */
#include "quoteboard/ReportView.h"

#include <algorithm>

#include "chartview/KLineView.h"
#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/MarketData.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/State.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/WindowDC.h"
#include "quoteboard/QuoteBoardShell.h"
#include "quoteboard/QuoteBoardTrading.h"
#include "shell/view/MainView.h"
#include "trading/TradeData.h"

namespace {

// Raised in the constructor and lowered in the destructor, so LiveCount tells how many boards
// exist right now.
int g_reportViewLive = 0;
// The three key bytes of the current tab of the last board destroyed, and a zero byte.
DWORD g_lastTabKey = 0;

constexpr int kReportViewWatchListKey = WATCHLIST_PAGE_ID;
constexpr UINT kMainViewKind30 = 30;
constexpr int kCaptionButtonGap = 3;  // between the title row's texts and the caption button

CData* ReportViewHub() { return CData::GetInstance(); }

}  // namespace

DWORD CReportView::GetLastTabKey() { return g_lastTabKey; }
void CReportView::SetLastTabKey(DWORD key) { g_lastTabKey = key; }
int CReportView::LiveCount() { return g_reportViewLive; }

// ---------------------------------------------------------------------------------------------
// Construction and creation

CReportView::CReportView() {
  ++g_reportViewLive;
  m_bmpRow.LoadBitmap(187);
  // Starting the clock here makes a Tab key within the first 300 ms count as a repeat, which
  // OnKeyDown ignores.
  m_dwLastTabTick = GetTickCount();
  // The board owns this cursor and destroys it in the destructor. A file that cannot be loaded
  // gives a null handle, which is skipped there.
  m_hDragCursor = LoadCursorFromFile((GetAppDirectory() + u"cursor/hGridMove.cur").GetString());
}

CReportView::~CReportView() {
  // The codes this board asked for go back; the subscription is sent only when it changed.
  CDataInterface* data = CDataInterface::GetInstance();
  data->GetRegistry().Remove(false, m_subscribed);
  m_subscribed.clear();
  data->SubscribeMarket(true);
  if (m_pTabBar) {
    // The tab has to be read before the strip is released below. An id of -1 means there is no
    // current tab and leaves the key of an earlier board in place for InitZiXuanTab.
    const PageInfo tab = m_pTabBar->GetCurPage();
    if (tab.id != -1) g_lastTabKey = DWORD(tab.id) & 0xFFFFFF;
  }
  m_pTabBar.reset();
  m_pScrollBar.reset();
  if (m_dragWnd.m_hWnd) m_dragWnd.DestroyWindow();
  if (m_hDragCursor) DestroyCursor(m_hDragCursor);
  m_hDragCursor = nullptr;
  --g_reportViewLive;
}

// The grid and the tile board are created before CreateChildWindows, whose RecalcLayout places the
// bodies that exist by then. When the base creation fails, -1 is returned before anything has been
// registered.
int CReportView::OnCreate() {
  if (IBusinessWnd::OnCreate() == -1) return -1;

  if (m_gridManager.Create(this)) {
    CGridCtrl& grid = *m_gridManager.m_pGrid;
    // The grid gets only the address of the bitmap, which stays a member of the board, so the
    // bitmap must live as long as the grid paints with it.
    grid.cellBkBitmap = &m_bmpRow;
    grid.dragHandler = this;
  }

  m_btnSide.Create(u"", CRect(), this, kSideButtonId, kSideButtonMessage);
  m_btnSide.m_image.SetImage(CConfig::GetInstance()->GetImageDir() + u"Size_left.png", 4,
                             CImageObj::kSideBySide, u"png");

  m_dragWnd.Create(this);
  m_dragWnd.SetHandler(this);
  // The chart view is the one class named here as a drop target, which matches the cast in
  // DropOnWindow.
  m_dragWnd.AddDropTarget<CKLineView>();

  m_tileBoard.Create(CRect(), this, 0);
  m_tileBoard.m_host.m_pDragHandler = this;
  m_tileBoard.m_host.m_bScrollNotify = 1;

  CData* hub = ReportViewHub();
  // The sources get the window handle so that they can notify the board; data messages arrive as
  // WM_USER + 1 and end in OnDataUpdate.
  hub->AddWnd(m_hWnd);
  hub->GetMarketData()->AddWnd(m_hWnd);
  hub->GetZiXuan()->AddWnd(m_hWnd);
  hub->GetBuySellData()->AddWnd(m_hWnd);
  CConfig::GetInstance()->AddWnd(m_hWnd);
  CState::GetInstance()->AddWnd(m_hWnd);
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  hub->GetDict()->AddWnd(m_hWnd);
  CDeepReportData::GetInstance()->AddWnd(m_hWnd);

  m_gridManager.ApplyColours();
  CreateChildWindows();
  m_btnMax.ShowWindow(SW_HIDE);

  // Timer and flag are reset together. A flag left true without a running timer would keep
  // MarkRefreshPending from starting one again.
  KillTimer(kRefreshTimer);
  m_bRefreshTimer = false;
  return 0;
}

void CReportView::CreateChildWindows() {
  m_pScrollBar = std::make_unique<CScrollBar>();
  if (m_pScrollBar->Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(), this, kScrollBarId)) {
    m_pScrollBar->SetScrollRange(0, 500);
    m_pScrollBar->ShowWindow(SW_HIDE);
  }
  // The strip is built in a local pointer and moved into m_pTabBar only once its window exists, so
  // the null tests in the other methods also cover a failed creation.
  auto bar = std::make_unique<CPageWnd>();
  if (!bar->Create(u" ", WS_CHILD | WS_VISIBLE, CRect(), this)) {
    WriteLog(2, u"ERR: quote board: the tab strip cannot be created");
    return;
  }
  m_pTabBar = std::move(bar);
  RecalcLayout();
  LoadBlockTabs();
}

void CReportView::OnSize() {
  IBusinessWnd::OnSize();
  RecalcLayout();
}

// Divides the client area from the bottom up: a border of one pixel, the tab strip, in grid mode
// the scroll bar if it is visible, and the rest for the body. Grid and tile board get the same
// rectangle, and m_nGridMode decides which of the two is shown.
void CReportView::RecalcLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(1, 1);
  CRect strip(client.left, client.bottom - kTabStripHeight, client.right, client.bottom);
  if (m_pTabBar && m_pTabBar->m_hWnd) m_pTabBar->MoveWindow(&strip, TRUE);
  CRect body(client.left, client.top + (m_bTopGap ? kTopGap : 0), client.right, strip.top);
  if (m_pScrollBar && m_pScrollBar->m_hWnd && (m_pScrollBar->GetStyle() & WS_VISIBLE) && m_nGridMode == 1) {
    CRect bar(body.left, body.bottom - kScrollBarHeight, body.right, body.bottom);
    m_pScrollBar->MoveWindow(&bar, TRUE);
    body.bottom = bar.top;
  }
  if (CGridCtrl* grid = m_gridManager.m_pGrid; grid && grid->m_hWnd) {
    grid->MoveWindow(&body, TRUE);
    grid->ShowWindow(m_nGridMode == 1 ? SW_SHOW : SW_HIDE);
    // The caption button stands over the title row's right end: the titles keep clear of it.
    const bool button = m_btnMax.m_hWnd && (m_btnMax.GetStyle() & WS_VISIBLE) && !m_rcCaption[0].IsRectEmpty();
    // With a body ending at 800 and a caption button starting at 770, the titles keep 30 + 3 = 33
    // pixels free. The max keeps the reserve from going negative when the button lies well beyond
    // the body's right edge.
    grid->fixedRowRightReserve = button ? std::max(0, int(body.right - m_rcCaption[0].left) + kCaptionButtonGap) : 0;
  }
  if (m_tileBoard.m_hWnd) {
    m_tileBoard.MoveWindow(&body, TRUE);
    m_tileBoard.ShowWindow(m_nGridMode == 1 ? SW_HIDE : SW_SHOW);
  }
  FitColumns();
}

// ---------------------------------------------------------------------------------------------
// Tabs

void CReportView::LoadBlockTabs() {
  if (!m_pTabBar) return;
  m_pTabBar->RemoveAllPages();
  CClientConfig* config = CClientConfig::GetInstance();
  const int mode = CConfig::GetInstance()->Parked().productType;
  std::vector<int> shown;
  std::vector<std::pair<DWORD, CString>> names;
  CFenLei* categories = ReportViewHub()->GetFenLei();
  for (int i = 1;; ++i) {
    const int key = ReadClientIniInt(u"BLOCK", FormatString(u"blockid%d", i), 0);
    if (key == 0) break;
    // The watch list skips both tests and is shown even when it is empty. A category must be
    // allowed for the product type and hold at least one tradable code.
    if (key != kReportViewWatchListKey) {
      bool allowed = false;
      // Type 2 leaves out 0x080302 and 0x080306, type 4 leaves out 0x080306, and types other than
      // 1, 2 and 4 show no category.
      switch (mode) {
        case 1: allowed = true; break;
        case 2: allowed = key != 0x080302 && key != 0x080306; break;
        case 4: allowed = key != 0x080306; break;
        default: allowed = false; break;
      }
      if (!allowed || categories->CountTradableCodes(std::uint32_t(key)) <= 0) continue;
    }
    // The name is read with the same index as the key, so skipped blocks do not shift the names of
    // those after them.
    const CString name = config->GetBlockName(i);
    m_pTabBar->AddPage(-1, name, key);
    shown.push_back(key);
    names.push_back({DWORD(key), name});
  }
  ReportViewHub()->SetShownBlocks(shown);
  CTradeData::GetInstance()->SetBlockMap(names);
  if (ReportViewHub()->GetZiXuan()->GetCodeCount(kCustomBlockName) == 0) FillDefaultWatchList();
  if (m_pTabBar->m_hWnd) m_pTabBar->Invalidate(FALSE);
}

void CReportView::FillDefaultWatchList() {
  std::vector<int> codes;
  CClientConfig::GetInstance()->GetDefaultWatchCodes(codes);
  CZiXuan* watch = ReportViewHub()->GetZiXuan();
  bool added = false;
  for (int code : codes) {
    if (code == 0) continue;
    // AddCode stands on the left of the || on purpose of order: with `added` first, the short
    // circuit would skip the remaining codes after the first success.
    added = watch->AddCode(kCustomBlockName, code) == 0 || added;
  }
  // One write covers the whole batch, and there is none when nothing was added.
  if (added) watch->WriteBlob();
}

// Watch lists are looked up by the tab's name and categories by its id, here as in
// TabTradableCount. A watch-list tab must therefore carry the name its block is stored under.
BOOL CReportView::TabHoldsCode(const PageInfo& tab, int code) const {
  if (tab.id == kReportViewWatchListKey) {
    std::vector<int> codes;
    ReportViewHub()->GetZiXuan()->GetCodes(tab.name, &codes);
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  return ReportViewHub()->GetFenLei()->Contains(std::uint32_t(tab.id), code);
}

int CReportView::TabTradableCount(const PageInfo& tab) const {
  if (tab.id == kReportViewWatchListKey) return ReportViewHub()->GetZiXuan()->CountTradableCodes(tab.name);
  return ReportViewHub()->GetFenLei()->CountTradableCodes(std::uint32_t(tab.id));
}

// Picks the tab to start on when no saved record names one, then fills the board for it. With
// kAddZiXuan at 0 the choice comes from the last board's tab key, otherwise from the state of the
// custom watch list.
void CReportView::InitZiXuanTab() {
  if (!m_pTabBar) return;
  int position = 0;
  if (ReadClientIniInt(clientini::kAddZiXuan) == 0) {
    const DWORD key = g_lastTabKey;
    // The low byte of the key chooses the position, provided the second byte is not 0: 1 gives
    // position 1, 3 gives position 2, other values give 0. The key 0x030301 therefore leads to
    // position 1.
    if (key != 0 && ((key >> 8) & 0xFF) != 0) {
      const int first = int(key & 0xFF);
      position = first == 1 ? 1 : first == 3 ? 2 : 0;
    }
  } else {
    CZiXuan* watch = ReportViewHub()->GetZiXuan();
    if (watch->GetCodeCount(kCustomBlockName) == 0 && CUserUsageHabit::GetInstance()->m_nFirstUse) {
      // The company mode is sign-extended, as the dictionary compares it.
      const std::uint64_t mode = std::uint64_t(std::int64_t(CClientConfig::GetInstance()->GetConfigInt(1)));
      for (const CodeDictItem& item : ReportViewHub()->GetDict()->CopyEntries()) {
        // The two halves form one 64-bit mask, and an entry is taken when it shares at least one
        // bit with the mode. High 1 and low 0 make 0x100000000, which a mode of 1 does not match.
        if ((mode & (std::uint64_t(item.uMaskHigh) << 32 | item.uMaskLow)) == 0) continue;
        watch->AddCode(kCustomBlockName, int(item.nCodeId));
        watch->WriteBlob();
      }
    }
    const bool known = watch->CountTradableCodes(kCustomBlockName) > 0;
    // The last tab is chosen when the custom block has tradable codes. For an empty strip the
    // count minus one would be -1, which the max turns into 0.
    position = known ? std::max(0, m_pTabBar->m_nPageCount - 1) : 0;
  }
  m_pTabBar->SetCurPage(position);
  FitColumns();
  const PageInfo tab = m_pTabBar->GetCurPage();
  if (m_nGridMode == 1) {
    m_gridManager.ResetGridTitle(GetColumnList());
    ShowTabRows(nullptr, 1);
  } else {
    if (tab.id != -1) {
      m_tileBoard.SetBlock(TabTradableCount(tab), 0, &tab);
      RefreshRows(TRUE);
      m_tileBoard.m_host.RecalcLayout();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Data messages and refresh

LRESULT CReportView::OnDataUpdate(WPARAM kind, LPARAM code) {
  if (!m_pTabBar) return 0;
  const PageInfo tab = m_pTabBar->GetCurPage();
  switch (int(kind)) {
    case 1:
    case 3:
    case 30:
    case 40: RefreshRows(FALSE); break;
    // These kinds are only marked here; OnTimer does the refresh, so many messages between two
    // beats cost one refresh.
    case 4:
    case 12: MarkRefreshPending(); break;
    case 13:
    case 14: {
      const bool watchTab = tab.id == kReportViewWatchListKey;
      if (watchTab && m_gridManager.m_pGrid) {
        CGridCtrl& grid = *m_gridManager.m_pGrid;
        CZiXuan* watch = ReportViewHub()->GetZiXuan();
        // Kind 13 sizes the grid by the tradable codes of the watch list, kind 14 by the codes
        // stored in it.
        grid.virtualRowTotal = kind == 13 ? watch->CountTradableCodes(tab.name) : watch->GetCodeCount(tab.name);
        m_gridManager.SyncRowCount();
        if (kind == 13) {
          int row = grid.GetFocusCell().row;
          // The list may have become shorter than the focused row, so the focus is pulled back to
          // the last row. A grid left with nothing but its title rows gets no selection.
          row = std::min(row, grid.GetRowCount() - 1);
          if (row >= grid.GetFixedRowCount()) grid.SelectRow(row);
        }
      }
      if (m_pTabBar->m_hWnd) m_pTabBar->Invalidate(FALSE);
      if (m_nGridMode == 0 && tab.id != -1) {
        m_tileBoard.SetBlock(TabTradableCount(tab), 0, &tab);
        m_tileBoard.SendMessage(WM_USER + 1, 16, 0);
        m_tileBoard.UpdateRptMarketData(&tab, 0, TRUE);
      }
      PageSortState state;
      // The tab's stored sort is applied before the refresh, so that the rows are asked for in
      // that order.
      m_pTabBar->GetPageState(state, tab.id);
      ApplyTabSort(state.sortColumn, state.sortOrder);
      // Kind 14 on a category tab leaves the rows as they are, since it did not touch the list
      // shown.
      if (kind == 13 || watchTab) RefreshRows(TRUE);
      UpdateSubscription();
      break;
    }
    case 15: {
      const int position = m_pTabBar->m_nCurPage;
      // The name is copied before the tabs are rebuilt. If a different tab stands at the kept
      // position afterwards, kTabChanged is posted so that its rows are shown; a position past the
      // new end falls back to 0.
      const CString name = tab.name;
      LoadBlockTabs();
      const int kept = position < m_pTabBar->m_nPageCount ? position : 0;
      m_pTabBar->SetCurPage(kept);
      if (m_pTabBar->GetCurPage().name != name) PostMessage(kTabChanged, WPARAM(kept), 0);
      break;
    }
    case 16:
      // A style change: the rows, the empty grid below them and the tab strip take the style's colours.
      m_gridManager.ApplyColours();
      if (m_pTabBar && m_pTabBar->m_hWnd) {
        m_pTabBar->LoadBitmaps();
        m_pTabBar->Invalidate(FALSE);
      }
      return 0;
    case 17: PostMessage(kTabChanged, WPARAM(m_pTabBar->m_nCurPage), 0); break;
    case 21:
    case 152:
      // The tile board gets 152 for both kinds, so it need not know 21.
      if (m_nGridMode == 1) RefreshRows(FALSE);
      else m_tileBoard.PostMessage(WM_USER + 1, 152, 0);
      WriteLog(3, u"CReportView::OnDataUpdate Update Symbol-------wParam = %d", int(kind));
      break;
    case 23: {
      // The tab is found again by position and not by name, because the names change with the
      // language.
      const int position = m_pTabBar->m_nCurPage;
      LoadBlockTabs();
      // The titles of the new language, whether or not the frame has heard of the change yet
      // (the windows hear it in the order they registered).
      CStockPublic::GetInstance()->LoadTexts();
      m_gridManager.RefreshTitles();
      m_pTabBar->SetCurPage(position < m_pTabBar->m_nPageCount ? position : 0);
      if (m_pTabBar->m_hWnd) m_pTabBar->Invalidate(FALSE);
      RefreshRows(FALSE);
      break;
    }
    case 25: ShowTabRows(nullptr, 1); break;
    case 26: {
      // The tabs load again at a later login of the account: the linked windows keep the product
      // they show (the user may have chosen it) until the user works in the board, and the board
      // selects it once its rows are back.
      const int linked = QuoteBoardShell().LinkedProduct();
      if (linked > 0) m_bKeepsLinkedProducts = TRUE;
      LoadBlockTabs();
      // A saved page's board takes the tab it was left on once the tab is there again.
      if (m_nPendingTab >= 0 && m_nPendingTab < m_pTabBar->m_nPageCount) {
        m_pTabBar->SetCurPage(m_nPendingTab);
        if (m_pTabBar->m_hWnd) m_pTabBar->Invalidate(FALSE);
        OnShowTypeInner();
      }
      // Cleared even when the strip is still too short, so a saved position gets one attempt.
      m_nPendingTab = -1;
      MarkRefreshPending();
      RefreshRows(FALSE);
      if (CGridCtrl* grid = m_gridManager.m_pGrid; grid && grid->GetRowCount() > 1) {
        // Row 1 is the first row below the titles, and its first cell carries the product code as
        // cell data. The value 0 means there is nothing to hand on.
        const CGridCellBase* cell = grid->GetCell(1, 0);
        // The linked windows of a saved page keep the products they were left with.
        const int first = cell && !m_bKeepsLinkedProducts ? int(cell->GetData()) : 0;
        if (first > 0) {
          QuoteBoardShell().ShowCodeInLinkedWindows(first);
          if (CWnd* view = GetMainViewInstance()) view->PostMessage(WM_USER + 1, kMainViewKind30, 0);
        }
      }
      if (linked > 0) ShowCode(linked);
      // A single delayed beat: OnTimer stops this timer and then repeats the scroll restore and
      // the subscription, by which time more rows may have arrived.
      SetTimer(kRestoreTimer, kRestoreMs);
      UpdateSubscription();
      break;
    }
    case 29: RefreshRows(TRUE); break;
    case 36:
      OnShowTypeInner();
      m_gridManager.Redraw();
      break;
    default: break;
  }
  // Subscribes again when the last collection answered -1 or when the number of rows no longer
  // matches the number of subscribed codes.
  if (m_bRowsChanged || IsSubscriptionStale()) UpdateSubscription();
  (void)code;
  return 1;
}

// Asks the shown body for data and first cancels a request the hidden one may have open, so that
// two bodies do not wait for answers at once. `request` selects and sorts rows for the grid; the
// tile board does not use it.
void CReportView::RefreshRows(BOOL force, const GridRowRequest* request) {
  if (!m_pTabBar) return;
  const PageInfo tab = m_pTabBar->GetCurPage();
  if (tab.id == -1) return;
  if (m_nGridMode == 1) {
    if (m_tileBoard.HasOpenRequest()) m_tileBoard.CancelTileRequest();
    m_gridManager.UpdateMarketDataEx(tab, request, force);
  } else {
    m_gridManager.CancelRequest();
    m_tileBoard.UpdateRptMarketData(&tab, 0, force);
  }
}

BOOL CReportView::KeepsKeys(HWND target) {
  HWND grid = m_hWnd ? ::GetDlgItem(m_hWnd, int(CGridManager::kGridId)) : nullptr;
  // The target counts when its grandparent is the grid, as for a control nested inside one of the
  // grid's child controls. A direct child of the grid does not pass.
  return grid && target && ::GetParent(::GetParent(target)) == grid;
}

BOOL CReportView::OnPeriodicQuery() {
  if (!IBusinessWnd::OnPeriodicQuery()) return FALSE;
  RefreshRows(TRUE);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Showing a tab

void CReportView::OnShowTypeInner(BOOL handOn) {
  if (!m_pTabBar) return;
  const PageInfo tab = m_pTabBar->GetCurPage();
  if (tab.id == -1) return;
  WriteLog(4, u"--OnShowTypeInner:%d", tab.id);
  if (m_nGridMode == 1) {
    const ColumnSet columns = GetColumnList();
    for (int i = 0; i < 6; ++i) {
      const int key = kOptionalColumns[i].key;
      // An optional column counts as on when the tab's column set holds its key, so the flags
      // follow the tab at each showing.
      m_optionalColumns[i] = std::any_of(columns.begin(), columns.end(), [&](const ColumnEntry& e) {
        return e.nColumnId == key;
      }) ? 1 : 0;
    }
    m_gridManager.ResetGridTitle(columns);
  } else {
    m_tileBoard.SetBlock(TabTradableCount(tab), 0, &tab);
  }
  ShowTabRows(nullptr, 1);
  FitColumns();
  RestoreTabScroll(handOn);
}

LRESULT CReportView::OnTabChanged(WPARAM position) {
  if (!m_pTabBar) return 0;
  const int pos = int(position);
  // The tab strip, the menus and the keys mark the tab before they tell the board; a request for
  // another tab than the one marked (the start's "quote list shown", 0) would take a saved page's
  // board off the tab it was left on.
  if (m_bKeepsLinkedProducts && pos != m_pTabBar->m_nCurPage) return 0;
  // A position outside the strip changes nothing in it, and the tab already marked is shown again.
  if (pos >= 0 && pos < m_pTabBar->m_nPageCount && pos != m_pTabBar->m_nCurPage) m_pTabBar->SetCurPage(pos);
  OnShowTypeInner();
  const PageInfo tab = m_pTabBar->GetCurPage();
  const int cur = m_pTabBar->m_nCurPage;
  if (tab.id != -1 && cur >= 0 && cur < CPageWnd::kMaxPages) {
    // The selection is stored only if the tab already had a saved view. The first visit just sets
    // the flag and leaves m_nPageViewSel as it was.
    if (m_pTabBar->m_bPageViewSaved[cur]) m_pTabBar->m_nPageViewSel[cur] = GetSelectedProduct();
    m_pTabBar->m_bPageViewSaved[cur] = TRUE;
  }
  return 0;
}

void CReportView::SetupGridForTab() {
  if (!m_pTabBar || m_nGridMode != 1) return;
  const PageInfo tab = m_pTabBar->GetCurPage();
  m_bWatchListTab = tab.id == kReportViewWatchListKey;
  m_bHeldProductsTab = tab.id == kReportViewWatchListKey && tab.name == u"持有品种";
  // Tab 0x030301 alone has a gap above the body. The layout is redone only when the gap appears or
  // goes, because RecalcLayout moves the child windows.
  const int gap = tab.id == 0x030301 ? 1 : 0;
  if (gap != m_bTopGap) {
    m_bTopGap = gap;
    RecalcLayout();
  }
  m_bQuoteSourceTab = tab.id == 0x020301 || tab.id == 0x020302 || tab.id == 0x030301;
}

// Prepares the shown body before it asks for data: the row count and the sort must be in place
// when RefreshRows builds its request. The subscription follows last, since it collects the codes
// from the body.
void CReportView::ShowTabRows(const GridRowRequest* request, int firstRow) {
  if (!m_pTabBar) return;
  const PageInfo tab = m_pTabBar->GetCurPage();
  if (tab.id == -1) return;
  if (m_nGridMode == 1 && m_gridManager.m_pGrid) {
    SetupGridForTab();
    CGridCtrl& grid = *m_gridManager.m_pGrid;
    grid.ResortByHeader();
    const int count = TabTradableCount(tab);
    m_gridManager.PrepareRows(count);
    // Rows count from 1 here. With 20 products a first row of 5 is kept, while 0 or 21 falls back
    // to 1.
    grid.firstDataRow = firstRow > 0 && firstRow <= count ? firstRow : 1;
  }
  PageSortState state;
  m_pTabBar->GetPageState(state, tab.id);
  ApplyTabSort(state.sortColumn, state.sortOrder);
  RefreshRows(TRUE, request);
  UpdateSubscription();
  m_gridManager.Redraw();
}

// Stores the sort for the tab as well as giving it to the shown body, so that GetPageState returns
// it at the next visit. With the kReportViewSort setting at 0 neither happens.
void CReportView::ApplyTabSort(int sortKey, int ascending) {
  if (!m_pTabBar || ReadClientIniInt(clientini::kReportViewSort) == 0) return;
  const PageInfo tab = m_pTabBar->GetCurPage();
  m_pTabBar->SetPageState(tab.id, PageSortState{tab.id, sortKey, ascending});
  if (m_nGridMode == 1) {
    if (CGridCtrl* grid = m_gridManager.m_pGrid) {
      grid->sortAscending = ascending != 0;
      grid->SetSortKey(sortKey);
    }
  } else {
    m_tileBoard.SetSort(sortKey, ascending);
  }
}

void CReportView::RestoreTabScroll(BOOL handOn) {
  if (!m_pTabBar || !m_gridManager.m_pGrid) return;
  const int cur = m_pTabBar->m_nCurPage;
  if (cur >= 0 && cur < CPageWnd::kMaxPages && m_pTabBar->m_bPageViewSaved[cur]) {
    const int row = m_pTabBar->m_nPageViewPos[cur];
    // Row 0 and rows past the present end are not restored, so a tab that came back shorter keeps
    // the scroll position it has.
    if (row > 0 && row < m_gridManager.m_pGrid->GetRowCount()) m_gridManager.m_pGrid->ScrollRowIntoView(row);
  }
  // Until the user works in a saved page's board, its windows keep the products they were left with.
  const int code = m_bKeepsLinkedProducts || !handOn ? 0 : GetSelectedProduct();
  if (code > 0) QuoteBoardShell().ShowCodeInLinkedWindows(code);
}

// ---------------------------------------------------------------------------------------------
// Subscription

void CReportView::UpdateSubscription() {
  CDataInterface* data = CDataInterface::GetInstance();
  data->GetRegistry().Remove(false, m_subscribed);
  std::vector<int> codes;
  const int result =
      m_nGridMode == 1 ? m_gridManager.CollectTradableCodes(&codes) : m_tileBoard.CollectTradableCodes(&codes);
  // An answer of -1 sets the flag that makes OnDataUpdate call this method again with a later
  // message.
  m_bRowsChanged = result == -1 ? 1 : 0;
  m_subscribed = codes;
  data->GetRegistry().Add(false, m_subscribed);
  data->SubscribeMarket(true);
}

// Compares numbers and not the codes themselves: 20 data rows against 18 subscribed codes are
// stale, 20 against 20 are not. Title rows are subtracted, as they carry no product.
BOOL CReportView::IsSubscriptionStale() {
  if (m_nGridMode == 1) {
    CGridCtrl* grid = m_gridManager.m_pGrid;
    const int rows = grid ? grid->GetRowCount() - grid->GetFixedRowCount() : 0;
    return rows != int(m_subscribed.size());
  }
  return int(m_tileBoard.m_activeTiles.size()) != int(m_subscribed.size());
}

// ---------------------------------------------------------------------------------------------
// Selection

int CReportView::GetSelectedProduct() {
  if (m_nGridMode == 1) {
    const MarketItem* item = m_gridManager.GetSelectedItem();
    return item ? item->codeId : 0;
  }
  const CTradeVirtualWnd& host = m_tileBoard.m_host;
  if (host.m_nSelected < 0 || host.m_nSelected >= int(host.m_tiles.size())) return 0;
  return host.m_tiles[std::size_t(host.m_nSelected)]->m_quote.code;
}

int CReportView::GetSelectedTypeBytes() {
  const int code = GetSelectedProduct();
  if (code == 0) return 0;
  CodeDictItem item;
  if (!ReportViewHub()->GetDict()->GetOneDict(code, &item)) return 0;
  // Packs the type bytes with the lowest first: 0x01, 0x03 and 0x03 give 0x030301, the same form
  // as the tab ids.
  return int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
}

void CReportView::GetCurrentTab(PageInfo* tab) const {
  if (!tab) return;
  *tab = m_pTabBar ? m_pTabBar->GetCurPage() : PageInfo{CString(), -1};
}

void CReportView::GetCurrentTabKey(BYTE key[4]) const {
  const int id = m_pTabBar ? m_pTabBar->GetCurPage().id : 0;
  // The id 0x030301 yields the bytes 01, 03, 03 and 00. An id of -1 is turned into 0 first, as the
  // mask would otherwise make it 0xFFFFFF.
  const DWORD bytes = id == -1 ? 0 : DWORD(id) & 0xFFFFFF;
  for (int i = 0; i < 4; ++i) key[i] = BYTE((bytes >> (8 * i)) & 0xFF);
}

// Saves row and product for the current tab, from where RestoreTabScroll takes the row again. The
// arrays have kMaxPages places, so tabs beyond that are not remembered.
void CReportView::RememberRow(int row, int code) {
  if (!m_pTabBar) return;
  const int cur = m_pTabBar->m_nCurPage;
  if (cur < 0 || cur >= CPageWnd::kMaxPages) return;
  m_pTabBar->m_nPageViewPos[cur] = row;
  m_pTabBar->m_nPageViewSel[cur] = code;
  m_pTabBar->m_bPageViewSaved[cur] = TRUE;
}

void CReportView::OnGridSelChanged() {
  if (!m_pTabBar || !m_gridManager.m_pGrid) return;
  const PageInfo tab = m_pTabBar->GetCurPage();
  const MarketItem* item = m_gridManager.GetSelectedItem();
  // A saved page's board hands on a row the user picks, not one it selects itself as it fills.
  if (!m_bKeepsLinkedProducts && tab.id != -1 && item && item->valid)
    QuoteBoardShell().ShowCodeInLinkedWindows(item->codeId);
  // The row is remembered even while nothing is handed on, so a return to the tab finds it again.
  // Without an item the product is stored as 0.
  RememberRow(m_gridManager.m_pGrid->GetFocusCell().row, item ? item->codeId : 0);
}

// Wraps SelectCode for the case where it moves to another tab whose rows do not hold the product
// yet. The code then becomes that tab's saved selection, although no row can be marked so far.
void CReportView::ShowCode(int code) {
  bool heldBefore = true;
  // Asked before SelectCode, which may change the current tab. Without a strip the flag stays true
  // and the method ends after the selection.
  if (m_pTabBar) heldBefore = TabHoldsCode(m_pTabBar->GetCurPage(), code);
  SelectCode(code);
  if (!m_pTabBar || heldBefore) return;
  if (TabHoldsCode(m_pTabBar->GetCurPage(), code) && m_gridManager.FindRowByCode(code, FALSE) < 0) {
    const int cur = m_pTabBar->m_nCurPage;
    if (cur >= 0 && cur < CPageWnd::kMaxPages) {
      m_pTabBar->m_nPageViewSel[cur] = code;
      m_pTabBar->m_bPageViewSaved[cur] = TRUE;
    }
  }
}

void CReportView::SelectCode(int code) {
  // A product the page's linked windows take while they keep their own: the board keeps it selected.
  if (m_bKeepsLinkedProducts && code > 0) m_gridManager.m_nKeptPick = code;
  if (!m_pTabBar || GetSelectedProduct() == code) return;
  const int mode = CConfig::GetInstance()->Parked().productType;
  const PageInfo tab = m_pTabBar->GetCurPage();
  // Under product types 3 and 5 the search stays in the current tab, whether or not the tab holds
  // the code.
  if (mode == 3 || mode == 5 || TabHoldsCode(tab, code)) {
    const int row = m_gridManager.FindRowByCode(code, TRUE);
    if (row > 0) RememberRow(row, code);
    return;
  }
  // The first other tab in map order that holds the code wins. Tabs with the current tab's id are
  // passed over.
  for (const auto& [position, page] : m_pTabBar->m_mapPages) {
    if (page.id == tab.id || !TabHoldsCode(page, code)) continue;
    m_pTabBar->SelectPageByKey(page.name, page.id);
    // The new tab has to be shown first, because FindRowByCode searches the grid, which still
    // belongs to the old tab until then.
    OnShowTypeInner();
    const int row = m_gridManager.FindRowByCode(code, TRUE);
    // Comes before RestoreTabScroll, which scrolls to the row stored here.
    if (row > 0) RememberRow(row, code);
    RestoreTabScroll();
    return;
  }
}

// ---------------------------------------------------------------------------------------------
// Input

void CReportView::MoveWheel(short delta) {
  CGridCtrl* grid = m_gridManager.m_pGrid;
  if (!grid) return;
  const int first = grid->GetFixedRowCount();
  const int last = grid->GetRowCount() - 1;
  // A grid with nothing but title rows has no row to select.
  if (last < first) return;
  int row = grid->GetFocusCell().row;
  // A notch towards the user (negative delta) moves down, as a list scrolls.
  if (delta < 0) row = row < first || row >= last ? first : row + 1;
  else row = row <= first || row > last ? last : row - 1;
  grid->SelectRow(row);
  OnGridSelChanged();
}

BOOL CReportView::PreTranslateMessage(MSG* msg) {
  // The user's first press or key in the board: from now on its picks reach the linked windows, and
  // the board's selection is the user's.
  if (msg->message == WM_LBUTTONDOWN || msg->message == WM_KEYDOWN) {
    m_bKeepsLinkedProducts = FALSE;
    m_gridManager.m_nKeptPick = 0;
  }
  // The cast to short keeps the sign: a high word of 0xFF88 becomes -120. The message still goes
  // on to the base class afterwards.
  if (msg->message == WM_MOUSEWHEEL && m_nGridMode == 1) MoveWheel(short(HIWORD(msg->wParam)));
  return IBusinessWnd::PreTranslateMessage(msg);
}

void CReportView::OnKeyDown(UINT key) {
  CGridCtrl* grid = m_gridManager.m_pGrid;
  // The key is posted to the grid while the focus is elsewhere, so the grid handles it after this
  // call has returned. A grid that has the focus is left out.
  if (grid && grid->m_hWnd && ::GetFocus() != grid->m_hWnd) grid->PostMessage(WM_KEYDOWN, key, 1);
  if (key == VK_RETURN && m_pTabBar && m_pTabBar->GetCurPage().id != -1 && GetSelectedProduct() != 0) {
    OpenChart(0, 1);
  } else if (key == VK_TAB && m_pTabBar && m_pTabBar->m_nPageCount > 0) {
    const DWORD now = GetTickCount();
    // Repeats within 300 ms are dropped. The unsigned difference stays right when the tick count
    // wraps: 0x00000010 minus 0xFFFFFFF0 is 32.
    if (DWORD(now - m_dwLastTabTick) >= 300) {
      m_dwLastTabTick = now;
      // The position after the last tab is 0. The strip is marked before the message is posted,
      // which OnTabChanged relies on: on a saved page it refuses a position that is not the marked
      // one.
      const int next = (m_pTabBar->m_nCurPage + 1) % m_pTabBar->m_nPageCount;
      m_pTabBar->SetCurPage(next);
      PostMessage(kTabChanged, WPARAM(next), 0);
    }
  }
}

// Opens a chart for the selected product or, without a selection, for the first one the board
// shows. The product and the tab travel in a layout record, which with `link` 1 is offered to the
// linked charts before it is posted to the parent.
void CReportView::OpenChart(int kind, int link) {
  int code = GetSelectedProduct();
  if (code == 0) {
    if (m_nGridMode == 1) {
      const MarketItemPage& rows = *m_gridManager.m_pRows;
      if (rows.count > 0) code = rows.items[0].codeId;
    } else if (!m_tileBoard.m_host.m_tiles.empty()) {
      code = m_tileBoard.m_host.m_tiles[0]->m_quote.code;
    }
  }
  if (code == 0) return;
  PageInfo tab;
  GetCurrentTab(&tab);
  BYTE key[4];
  GetCurrentTabKey(key);

  auto* record = new BusinessWndLayoutRecord;
  // Zeroed first, so that the fields not set below read as 0.
  record->bytes.assign(kChartRecordSize, 0);
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindKLine);
  record->Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
  record->Set(BusinessWndLayoutRecord::kMaximized, m_bMaximized);
  record->Set(BusinessWndLayoutRecord::kLinkage, m_bLinkage);
  record->Set(24, kChartRecordSize);
  PatchTickViewRecord(*record, code, key, tab.name, tab.id);
  record->Set(36, kind);
  record->Set(40, -1);
  record->Set(44, -1);
  record->Set(116, -1);
  record->Set(120, -1);
  // TRUE means the shell has taken and freed the record, so it must not be touched any more. On
  // FALSE it still belongs to this method.
  if (link == 1 && QuoteBoardShell().ApplyRecordToAll(record)) return;
  // The parent owns a delivered record; a post that never arrives frees it.
  const HWND parent = ::GetParent(m_hWnd);
  if (!parent || !::PostMessageW(parent, kTabChanged, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(record),
                                 DeleteLParam<BusinessWndLayoutRecord>))
    WriteLog(2, u"ERR: quote board: the chart record could not be posted");
}

// ---------------------------------------------------------------------------------------------
// Timers, focus, destruction

void CReportView::MarkRefreshPending() {
  m_bRefreshPending = 1;
  // One running timer is enough for many marks, and a refresh setting of 0 starts none. The flag
  // becomes true only if SetTimer succeeded, so after a failure the next mark tries again.
  if (!m_bRefreshTimer && CConfig::GetInstance()->GetQuoteRefresh() > 0)
    m_bRefreshTimer = SetTimer(kRefreshTimer, kRefreshMs) != 0;
}

void CReportView::OnTimer(UINT_PTR id) {
  if (id == kRefreshTimer) {
    if (m_bRefreshPending) {
      // The beat goes on for one more period: quotes in a burst are taken together.
      RefreshRows(FALSE);
      m_bRefreshPending = 0;
    } else {
      // A whole beat passed without a new mark, so the timer stops and an idle board causes no
      // more timer messages.
      KillTimer(kRefreshTimer);
      m_bRefreshTimer = false;
    }
  } else if (id == kRestoreTimer) {
    KillTimer(kRestoreTimer);
    RestoreTabScroll();
    if (CWnd* view = GetMainViewInstance()) view->PostMessage(WM_USER + 1, kMainViewKind30, 0);
    UpdateSubscription();
  }
}

void CReportView::OnDestroy() {
  // The shared pointer to the active window must not outlive the board it points to.
  if (GetActiveBusinessWnd() == this) SetActiveBusinessWnd(nullptr);
  if (!m_pTabBar) return;
  if (m_gridManager.HasOpenRequest()) {
    const int key = m_pTabBar->GetCurPage().id;
    // Comes before CancelRequest, because it needs the request id the manager still holds. The key
    // is built from the tab id as in GetCurrentTabKey.
    CDataInterface::GetInstance()->CancelMarketRequest(m_gridManager.m_nRequestId,
                                                       key == -1 ? 0 : DWORD(key) & 0xFFFFFF, 0);
  }
  m_gridManager.CancelRequest();
  if (m_tileBoard.HasOpenRequest()) m_tileBoard.CancelTileRequest();
}

BOOL CReportView::IsTileBoardChild(HWND wnd) const {
  if (!wnd || !m_tileBoard.m_host.m_hWnd) return FALSE;
  const HWND parent = ::GetParent(wnd);
  // Looks two levels up: the window must sit inside a direct child of the tile host.
  return parent && ::GetParent(parent) == m_tileBoard.m_host.m_hWnd;
}

// ---------------------------------------------------------------------------------------------
// Layout record

BusinessWndLayoutRecord* CReportView::GetLayoutRecord() {
  auto* record = new BusinessWndLayoutRecord;
  record->bytes.assign(kRecordSize, 0);
  record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindQuoteBoard);
  record->Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
  record->Set(BusinessWndLayoutRecord::kTotalSize, kRecordSize);
  record->Set(BusinessWndLayoutRecord::kMaximized, m_bMaximized);
  record->Set(BusinessWndLayoutRecord::kLinkage, m_bLinkage);
  record->Set(24, m_pTabBar ? m_pTabBar->m_nCurPage : 0);
  if (CGridCtrl* grid = m_gridManager.m_pGrid) {
    // In tile mode offset 36 stays 0, and the selected tile goes to offset 100 as an index.
    const MarketItem* item = m_nGridMode == 1 ? m_gridManager.GetSelectedItem() : nullptr;
    record->Set(36, item ? item->codeId : 0);
    const GridRowRequest* request = grid->rowRequest.get();
    // Without an open row request, the values of a default-built one are written.
    const GridRowRequest asked = request ? *request : GridRowRequest{};
    record->Set(40, asked.firstRow);
    record->Set(44, asked.rowCount);
    record->Set(48, asked.sortKey);
    record->Set(52, asked.sortOrder);
    record->Set(56, grid->GetFocusCell().row);
    record->Set(60, grid->firstDataRow);
  }
  record->Set(92, m_nGridMode);
  record->Set(100, m_tileBoard.m_host.m_nSelected);
  return record;
}

void CReportView::SetLayoutRecord(const BusinessWndLayoutRecord* record) {
  if (!record) return;
  const int kind = record->Get(BusinessWndLayoutRecord::kKind);
  // A board of a saved page: the page's windows already have their products.
  if (kind == kBusinessKindQuoteBoard) m_bKeepsLinkedProducts = TRUE;
  IBusinessWnd::SetLayoutRecord(record);
  // A record of kind 0 carries no saved board, so the starting tab is chosen as for a new one.
  if (kind == 0) {
    InitZiXuanTab();
    return;
  }
  // Only a record of the shape this board writes is taken; anything else could make the copy
  // read past the stored bytes.
  const int header = record->Get(BusinessWndLayoutRecord::kHeaderSizeAt);
  const int total = record->Get(BusinessWndLayoutRecord::kTotalSize);
  const int payload = total - header;
  // The record may hold more bytes than its stated total but not fewer. A refused record is logged
  // and the board starts like a new one.
  if (kind != kBusinessKindQuoteBoard || header != BusinessWndLayoutRecord::kHeaderSize || payload < 0 ||
      payload > kMaxRecordPayload || int(record->bytes.size()) < total) {
    WriteLog(2, u"ERR: quote board: layout record refused (kind %d, header %d, total %d, %d bytes)", kind, header,
             total, int(record->bytes.size()));
    InitZiXuanTab();
    return;
  }
  BusinessWndLayoutRecord copy;
  // The copy is zero-filled to the full record size, so a shorter record reads as 0 in the fields
  // it does not have.
  copy.bytes.assign(kRecordSize, 0);
  std::copy(record->bytes.begin(), record->bytes.begin() + total, copy.bytes.begin());
  ApplyLayoutRecord(copy);
}

// Restores the tab first, then sort and rows, then the display mode, and the scroll position or
// the selected tile last, since the steps before it rebuild the rows.
void CReportView::ApplyLayoutRecord(const BusinessWndLayoutRecord& record) {
  if (!m_pTabBar) return;
  const int position = record.Get(24);
  if (position >= 0 && position < m_pTabBar->m_nPageCount) {
    m_pTabBar->SetCurPage(position);
    // After any tab change a creation left in the queue: the page's tab is the last word.
    if (m_hWnd) PostMessage(kTabChanged, WPARAM(position), 0);
  } else if (position > 0) {
    m_nPendingTab = position;  // the tab comes with the dictionary
  }
  if (m_pTabBar->m_hWnd) m_pTabBar->Invalidate(FALSE);
  FitColumns();
  m_gridManager.ResetGridTitle(GetColumnList());
  const PageInfo tab = m_pTabBar->GetCurPage();
  const int topItem = record.Get(60);
  GridRowRequest request;
  request.sortKey = record.Get(48);
  request.sortOrder = record.Get(52);
  CGridCtrl* grid = m_gridManager.m_pGrid;
  // With a saved first row, as many rows are asked for as the grid has now. Otherwise the request
  // starts at row 1 and is limited to what one page buffer can hold.
  if (topItem > 0) {
    request.firstRow = topItem;
    request.rowCount = grid ? grid->GetRowCount() - grid->GetFixedRowCount() : 0;
  } else {
    request.firstRow = 1;
    request.rowCount = std::min(tab.id == -1 ? 0 : TabTradableCount(tab), MarketItemPage::kCapacity);
  }
  ShowTabRows(&request, topItem);
  m_gridManager.ApplySortRequest(request);
  // Values other than 0 are read as grid mode.
  const int mode = record.Get(92) == 0 ? 0 : 1;
  // The product selected when the page was saved: the user's pick, which the page's linked windows
  // show again. The board keeps it selected (its rows come and are made again after the start's
  // login) until the user works in the board.
  if (mode == 1 && record.Get(36) > 0) m_gridManager.m_nKeptPick = record.Get(36);
  ShowTileBoard(mode);
  if (mode == 1 && grid) {
    const int count = grid->virtualRowTotal;
    // ShowTileBoard has just put the first row back to 1 through ShowTabRows, so the saved one is
    // set again if it still lies within the rows.
    grid->firstDataRow = topItem > 0 && topItem <= count ? topItem : 1;
    const int focus = record.Get(56);
    if (focus > 0 && focus < grid->GetRowCount()) grid->ScrollRowIntoView(focus);
  } else if (mode == 0 && record.Get(100) >= 0) {
    m_tileBoard.m_host.SetSelected(record.Get(100));
  }
}

// ---------------------------------------------------------------------------------------------
// Display mode

void CReportView::ShowTileBoard(int mode) {
  if (!m_pTabBar) return;
  const PageInfo tab = m_pTabBar->GetCurPage();
  if (tab.id == -1) return;
  m_nGridMode = mode == 1 ? 1 : 0;
  RecalcLayout();
  if (m_nGridMode == 1) {
    m_tileBoard.CancelTileRequest();
    m_gridManager.ResetGridTitle(GetColumnList());
  } else {
    m_gridManager.CancelRequest();
    m_tileBoard.SetTileCount(TabTradableCount(tab));
  }
  ShowTabRows(nullptr, 1);
  // Keys left in the body just hidden would reach no window (and Escape would not go back).
  const HWND focus = ::GetFocus();
  if (focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus)) && !::IsWindowVisible(focus)) HandKeysToShownBody();
}

void CReportView::HandKeysToShownBody() {
  // Grid and tile host have different types, hence the cast to their common base. A body that is
  // not visible does not get the focus.
  CWnd* body = m_nGridMode == 1 ? static_cast<CWnd*>(m_gridManager.m_pGrid) : &m_tileBoard.m_host;
  if (body && body->m_hWnd && body->IsWindowVisible()) body->SetFocus();
}

// ---------------------------------------------------------------------------------------------
// Dragging

int CReportView::BeginDrag(int x, int y, int offsetX, int offsetY) {
  m_dragWnd.Arm(x, y, offsetX, offsetY);
  return 1;
}

// Draws the dragged item into a memory DC of the item's size and gives it to the drag window as
// its picture: the grid in grid mode, the selected tile in tile mode.
int CReportView::DragMove(int x, int y, RECT itemRect) {
  if (!m_dragWnd.m_hWnd) return FALSE;
  m_dragWnd.SetImageRect(itemRect);
  const CRect size(0, 0, itemRect.right - itemRect.left, itemRect.bottom - itemRect.top);
  // An empty item rectangle skips the drawing, but the drag window still follows the pointer.
  if (size.Width() > 0 && size.Height() > 0) {
    CClientDC dc(this);
    CMemDCLy mem(&dc, &size);
    if (m_nGridMode == 1) {
      if (m_gridManager.m_pGrid) m_gridManager.m_pGrid->PaintToDC(&mem);
    } else {
      const CTradeVirtualWnd& host = m_tileBoard.m_host;
      if (host.m_nSelected >= 0 && host.m_nSelected < int(host.m_tiles.size()))
        host.m_tiles[std::size_t(host.m_nSelected)]->OnPaint(&mem);
    }
    m_dragWnd.SetImage(&mem, size);
    mem.m_pDC = nullptr;  // only the image is wanted
  }
  return m_dragWnd.DragMove(x, y);
}

int CReportView::EndDrag(int x, int y, int cancel) {
  m_dragWnd.EndDrag(cancel, x, y);
  return 1;
}

int CReportView::IsDragging() { return m_dragWnd.armed; }

int CReportView::DropOnWindow(HWND target) {
  if (!::IsWindow(target)) return 0;
  // The cast gives null when the target is not a chart view; such a drop is answered with 1 and
  // changes nothing.
  auto* chart = dynamic_cast<CKLineView*>(CWnd::FromHandlePermanent(target));
  if (!chart) return 1;
  // Starts from the chart's own record and patches in the board's product and tab, where OpenChart
  // has to build a record from zeros.
  BusinessWndLayoutRecord* record = chart->GetLayoutRecord();
  if (!record) return 1;
  PageInfo tab;
  GetCurrentTab(&tab);
  BYTE key[4];
  GetCurrentTabKey(key);
  PatchTickViewRecord(*record, GetSelectedProduct(), key, tab.name, tab.id);
  chart->SetLayoutRecord(record);
  // The record was handed to this method by the chart, so it is freed here once the chart has
  // applied it.
  FreeLayoutRecord(record);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Messages

BOOL CReportView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_SETFOCUS:
      Invalidate(FALSE);
      HandKeysToShownBody();
      break;
    case WM_KEYDOWN:
      OnKeyDown(UINT(wParam));
      Default();
      break;
    case WM_DESTROY:
      Default();
      OnDestroy();
      break;
    case WM_TIMER: OnTimer(UINT_PTR(wParam)); break;
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), int(short(HIWORD(wParam)))); break;
    case WM_USER + 1: answer = OnDataUpdate(wParam, lParam); break;
    case kTabChanged: answer = OnTabChanged(wParam); break;
    case kSideButtonMessage: OnSideButton(); break;
    case WM_GRID_ROWREQUEST:
      // wParam is read as a pointer during this call, so the sender's request must live until the
      // message has been handled.
      if (wParam) RefreshRows(TRUE, reinterpret_cast<const GridRowRequest*>(wParam));
      break;
    case WM_GRID_COLUMNSIZED: OnColumnResized(int(wParam)); break;
    case WM_GRID_COLUMNSREORDERED: OnColumnsReordered(); break;
    case WM_GRID_ROWMOVED: OnRowDragMoved(int(wParam), int(lParam)); break;
    case WM_GRID_HSCROLLINFO: OnScrollInfo(reinterpret_cast<const SCROLLINFO*>(wParam)); break;
    case WM_GRID_RESIZING:
      if (wParam == CGridManager::kGridId) m_gridManager.SyncRowCount();
      break;
    case kHasTabBar: answer = m_pTabBar ? 1 : 0; break;
    case CGridManager::kSelectionMovedMessage:
      if (wParam == 1) OnShowTypeInner();
      break;
    case CTradeVirtualWnd::kBoardNotify: answer = OnTileNotify(wParam, lParam); break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header) return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
      const auto* notify = reinterpret_cast<const GridNotify*>(lParam);
      // `notify` is used as a GridNotify only for the grid's own id, because other controls may
      // send a different structure behind the common header.
      if (header->idFrom == CGridManager::kGridId) {
        const UINT code = UINT(header->code);
        if (code == UINT(NM_RCLICK)) OnGridRightClick();
        else if (code == UINT(NM_CLICK)) OnGridClick(notify);
        else if (code == UINT(GVN_SELCHANGED)) OnGridSelChanged();
        else if (code == UINT(GVN_BEGINLABELEDIT)) answer = OnComboDropDown();
        else if (code == UINT(GVN_ENDLABELEDIT)) answer = OnComboEndEdit(notify);
      } else if (header->idFrom == CDeepReportWnd::kControlId && UINT(header->code) == UINT(NM_RCLICK)) {
        OnTileRightClick();
      } else {
        return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
      }
      break;
    }
    default: return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}
