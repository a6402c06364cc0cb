// The order and position panel's layout, tab captions, showing and skin.
#include <algorithm>
#include <cmath>

#include "controls/ColorManager.h"
#include "controls/SkinGridHelpers.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/SystemInfo.h"
#include "shell/panes/PaneManager.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"

namespace {

constexpr UINT kTextPositionsTab = 16003;
constexpr UINT kTextPendingTab = 16009;
constexpr UINT kTextDealsTab = 16006;
constexpr UINT kTextProfitTab = 16039;
constexpr UINT kDlgIndentLayoutTextMessagesTab = 16012;
// UpdateTabCaptions gives the messages tab this fixed width instead of measuring its text, as its
// caption carries no count.
constexpr int kMessagesTabWidth = 83;
constexpr UINT kPaneSkinChanged = 180;

// The header counts as a row, so one is taken off: 4 rows show as "(3)". A list with nothing but
// its header shows the plain text.
CString CountedCaption(UINT textId, const CtrlDll::CGridCtrl2& grid) {
  const int rows = grid.GetRowCount();
  const CString text = LoadTextRes(textId);
  return rows <= 1 ? text : FormatString(u"%s(%d)", text, rows - 1);
}

void ScrollToTop(CtrlDll::CGridCtrl2& grid) {
  if (!grid.m_hWnd) return;
  // The messages are posted, not sent, so the grid scrolls only once the message loop gets to
  // them, after the current layout work is done.
  grid.PostMessage(WM_HSCROLL, SB_TOP, 0);
  grid.PostMessage(WM_VSCROLL, SB_TOP, 0);
}

// The price digits of a trade symbol's product, 2 when the store has none.
int SymbolDigits(const std::string& symbol) {
  // Both the product and its symbol data can be missing, for instance when the name is not known
  // to the store.
  CTradeData* store = CTradeData::GetInstance();
  const ProductEntry* product = store->FindProduct(store->MapProductName(symbol));
  return product && product->symbol ? product->symbol->Digits : 2;
}

}  // namespace

// Returns the pane manager's state, or 0 when there is no manager window or it is not a
// CPaneManager. The permanent lookup makes no temporary wrapper, so the cast sees the real object
// or null.
int CDlgIndent::PanePlacement() const {
  HWND h = GetTradeShellServices().GetPaneManager();
  const auto* panes = h ? dynamic_cast<const CPaneManager*>(CWnd::FromHandlePermanent(h)) : nullptr;
  return panes ? panes->GetState() : 0;
}

// The layout is worked out anew on each call from the client area, the pane state and the column
// widths. Callers that change the columns must do so before they call this.
IndentLayout CDlgIndent::CurrentLayout() const {
  CRect client;
  GetClientRect(&client);
  return LayoutIndentPanel(client, PanePlacement(), m_bExpanded != 0, GetClientType() == 1,
                           m_gridPositions.m_hWnd != nullptr, ListNeed());
}

int CDlgIndent::ListNeed() const {
  // Through the floating profit (column 9) of a position and the profit (column 7) of a closed one,
  // with the list's vertical bar and frame.
  const auto through = [](const CtrlDll::CGridCtrl2& grid, int last) {
    // A grid without a window, or one whose columns are not all there yet, asks for no width.
    if (!grid.m_hWnd || grid.GetColumnCount() <= last) return 0;
    int width = 0;
    for (int c = 0; c <= last; ++c) width += grid.GetColumnWidth(c);
    return width + GRID_VSCROLLBAR_WIDTH + 4;
  };
  // Both lists are placed in the same rectangle, so the wider need counts.
  return std::max(through(m_gridPositions, kPositionsProfitColumn), through(m_gridProfit, kClosedProfitColumn));
}

// Gives the list of the current page a separate horizontal bar when its columns do not fit, and
// otherwise hides the bar and gives the list its full area back.
void CDlgIndent::UpdateListScrollBar() {
  // MoveWindow sends size messages at once, and the flag stops a handler that leads back here from
  // starting a second pass inside the first.
  if (!m_hWnd || !m_hbarLists.m_hWnd || m_bPlacingListBar) return;
  m_bPlacingListBar = true;
  const IndentLayout l = CurrentLayout();
  CtrlDll::CGridCtrl2& grid = ListGrid(m_nCurPage);
  // The same choice of area as in LayoutControls: pages 0 and 3 use the positions rectangle, the
  // others the wide one.
  CRect list = m_nCurPage == 0 || m_nCurPage == 3 ? l.positions : l.wideLists;
  const int barHeight = GetSystemMetrics(SM_CYHSCROLL);
  const int extent = grid.m_hWnd ? grid.GetVirtualWidth() : 0;
  // The bar is used only if the list is taller than two bars, so that more than half of the height
  // is left for rows.
  const bool wider = l.placed && grid.m_hWnd && extent > list.Width() && list.Height() > 2 * barHeight;
  if (wider) {
    CRect bar(list.left, list.bottom - barHeight, list.right, list.bottom);
    list.bottom = bar.top;
    grid.MoveWindow(&list);
    m_hbarLists.MoveWindow(&bar);
    // The grid shows from the start of the column the position falls in: the range goes one
    // column further, so the far end brings the last column whole into view.
    int widest = 0;
    for (int c = 0; c < grid.GetColumnCount(); ++c) widest = std::max(widest, grid.GetColumnWidth(c));
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // With columns of 1000 in all, the widest 150 and a list 600 wide, the range ends at 1149. A
    // page of 600 then allows positions up to 550, the same limit as the clamp below.
    si.nMax = extent + widest - 1;
    si.nPage = UINT(list.Width());
    si.nPos = std::clamp(grid.hScrollPos, 0, extent + widest - list.Width());
    m_hbarLists.SetScrollInfo(&si);
    // The old position may lie beyond a range that has shrunk, so the grid takes over the clamped
    // one.
    grid.hScrollPos = si.nPos;
    grid.GetTopLeftNonFixedCell(TRUE);
    m_hbarLists.ShowWindow(SW_SHOWNA);
  } else {
    if (l.placed && grid.m_hWnd) grid.MoveWindow(&list);
    m_hbarLists.ShowWindow(SW_HIDE);
    if (grid.m_hWnd && grid.hScrollPos != 0) {
      // With the bar hidden, the user could not scroll back, so the list returns to its first
      // column.
      grid.hScrollPos = 0;
      grid.GetTopLeftNonFixedCell(TRUE);
      grid.Invalidate(FALSE);
    }
  }
  m_bPlacingListBar = false;
}

// Turns a scroll code into a new position for the list of the current page. trackPos is used only
// for the two thumb codes.
void CDlgIndent::OnListScroll(UINT code, int trackPos) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  m_hbarLists.GetScrollInfo(&info);
  // The last reachable position is the range end less the page plus one: 1149 with a page of 600
  // gives 550. The inner max keeps a page of 0 from pushing it past the end.
  const int maxPos = std::max(info.nMin, info.nMax - std::max(int(info.nPage) - 1, 0));
  int pos = info.nPos;
  switch (code) {
    case SB_LINELEFT: pos -= 50; break;
    case SB_LINERIGHT: pos += 50; break;
    case SB_PAGELEFT: pos -= int(info.nPage); break;
    case SB_PAGERIGHT: pos += int(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = trackPos; break;
    case SB_LEFT: pos = info.nMin; break;
    case SB_RIGHT: pos = maxPos; break;
    // Other codes, such as the end of scrolling, move nothing.
    default: return;
  }
  pos = std::clamp(pos, info.nMin, maxPos);
  if (pos == info.nPos) return;
  m_hbarLists.SetScrollPos(pos);
  CtrlDll::CGridCtrl2& grid = ListGrid(m_nCurPage);
  grid.hScrollPos = pos;
  grid.GetTopLeftNonFixedCell(TRUE);  // the first column shown follows the position now
  if (grid.m_hWnd) grid.Invalidate(FALSE);
}

// Sets the column widths, computes the layout from them, places the controls, and then fits the
// scroll bar to the current list. The order matters, as each step uses the result of the one
// before.
void CDlgIndent::LayoutControls() {
  if (!m_hWnd) return;
  // The columns take their widths first: the layout leaves the lists what their columns need.
  if (m_gridPositions.m_hWnd) {
    for (CtrlDll::CGridCtrl2* grid : {&m_gridPositions, &m_gridDeals, &m_gridPending, &m_gridProfit})
      grid->AutoSizeColumns(0, 20);
    // This has to follow the automatic sizing, which would otherwise replace the fixed widths.
    // Column 7 is also part of what ListNeed adds up.
    for (int col : {7, 8, 9}) m_gridProfit.SetColumnWidth(col, 100);
  }
  const IndentLayout l = CurrentLayout();
  if (m_pTitle && m_pTitle->m_hWnd) {
    m_pTitle->MoveWindow(&l.title);
    m_pTitle->ShowWindow(l.titleHeight > 0 ? SW_SHOW : SW_HIDE);
  }
  // The tab rectangles are taken over even if the layout is not placed; the other controls then
  // stay where they are.
  std::copy(std::begin(l.tabs), std::end(l.tabs), m_rcTabs);
  PlaceTabStrip();
  if (l.placed) {
    m_rcAccountBand = l.accountBand;
    std::copy(std::begin(l.accountLabels), std::end(l.accountLabels), m_rcAccountLabels);
    std::copy(std::begin(l.accountValues), std::end(l.accountValues), m_rcAccountValues);
    m_btnAccountHide.MoveWindow(&l.accountHideButton);
    m_btnDeposit.MoveWindow(&l.depositButton);
    m_gridAccount.ShowWindow(SW_HIDE);
    m_gridPositions.MoveWindow(&l.positions);
    // The profit list lies exactly over the positions list, so only one of the two can be in view
    // at a time.
    m_gridProfit.MoveWindow(&l.positions);
    for (CtrlDll::CGridCtrl2* grid : {&m_gridDeals, &m_gridPending, &m_gridMessages}) grid->MoveWindow(&l.wideLists);
    auto place = [](CWnd& button, const CRect& rect) {
      if (button.m_hWnd) button.MoveWindow(&rect);
    };
    place(m_btnCloseOption, l.closeOptionButton);
    place(m_btnCloseMode, l.closeModeButton);
    place(m_btnClose, l.closeButton);
    place(m_btnBatch, l.batchButton);
    place(m_btnModify, l.modifyButton);
    place(m_btnCancel, l.cancelButton);
    if (m_btnCloseOption.m_hWnd) {
      m_rcCloseCaption = l.closeCaption;
    }
    place(m_btnExpand, l.expandBar);
    m_gridSummary[0].MoveWindow(&l.summaries);
    m_gridSummary[3].MoveWindow(&l.summaries);
    // A width change can fold the summary away or bring it back.
    const bool summary = m_bExpanded && !l.summaries.IsRectEmpty();
    // Only summaries 0 and 3 are handled here, and each belongs to the page with the same number.
    const int page[] = {0, 3};
    for (int index : page)
      if (m_gridSummary[index].m_hWnd) m_gridSummary[index].ShowWindow(summary && m_nCurPage == index ? SW_SHOW : SW_HIDE);
    UpdateToggleCaption();
  }
  // The grids have just been given their full rectangles, so the bar comes after that and shortens
  // the current one if needed.
  UpdateListScrollBar();
  for (CtrlDll::CGridCtrl2* grid : {&m_gridPositions, &m_gridDeals, &m_gridPending, &m_gridProfit, &m_gridMessages,
                                    &m_gridAccount})
    ScrollToTop(*grid);
  Invalidate(FALSE);
}

CString CDlgIndent::BuildPositionsTabCaption() const { return CountedCaption(kTextPositionsTab, m_gridPositions); }
CString CDlgIndent::BuildPendingTabCaption() const { return CountedCaption(kTextPendingTab, m_gridPending); }
CString CDlgIndent::BuildDealsTabCaption() const { return CountedCaption(kTextDealsTab, m_gridDeals); }
CString CDlgIndent::BuildProfitTabCaption() const { return CountedCaption(kTextProfitTab, m_gridProfit); }

void CDlgIndent::UpdateTabCaptions() {
  m_strTabCaptions[0] = BuildPositionsTabCaption();
  m_strTabCaptions[1] = BuildPendingTabCaption();
  m_strTabCaptions[2] = BuildDealsTabCaption();
  m_strTabCaptions[3] = BuildProfitTabCaption();
  m_strTabCaptions[4] = LoadTextRes(kDlgIndentLayoutTextMessagesTab);
  // The texts are stored even without a window, but measuring them needs one.
  if (!m_hWnd) return;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font13);
  // The tabs are laid edge to edge from the first one's left side: widths of 90 and 80 starting at
  // 10 give 10 to 100 and 100 to 180. Top and bottom stay as the layout set them.
  int left = m_rcTabs[0].left;
  for (int i = 0; i < kPageCount; ++i) {
    int width = kMessagesTabWidth;
    if (i < 4) {
      CRect measured(0, 0, 0, 0);
      dc.DrawText(m_strTabCaptions[i], &measured, DT_CALCRECT | DT_SINGLELINE);
      width = IndentTabWidth(measured.Width());
    }
    m_rcTabs[i].left = left;
    m_rcTabs[i].right = left + width;
    left = m_rcTabs[i].right;
  }
  // The old font goes back before the device context is released, so m_font13 is not left selected
  // in it.
  dc.SelectObject(old);
  PlaceTabStrip();
  Invalidate(FALSE);
}

void CDlgIndent::PlaceTabStrip() {
  if (!m_tabStrip.m_hWnd) return;
  CRect tabs = m_rcTabs[0];
  // The strip covers all tabs, so it has to be placed again whenever a caption changes a tab's
  // width.
  for (const CRect& tab : m_rcTabs) tabs.UnionRect(tabs, tab);
  CRect placed;
  m_tabStrip.GetWindowRect(&placed);
  // GetWindowRect gives screen coordinates, while the tabs are in the panel's own, so they can be
  // compared only after this.
  ScreenToClient(&placed);
  if (placed != tabs) m_tabStrip.MoveWindow(&tabs, FALSE);
  m_tabStrip.Invalidate(FALSE);
}

void CDlgIndent::ShowWindowEx(int cmd) {
  for (int page = 0; page < kPageCount; ++page) ScrollToTop(ListGrid(page));
  if (m_hWnd) ShowWindow(cmd);
}

// ---------------------------------------------------------------- skin

void CDlgIndent::RecolourLists() {
  // Sets the rise and fall colours again from what the cells show. Figures are read back from the
  // text, so the column numbers here must match those the lists are filled with.
  if (!m_gridPositions.m_hWnd) return;
  CTradeData* store = CTradeData::GetInstance();
  for (int row = 1; row < m_gridPositions.GetRowCount(); ++row) {
    m_gridPositions.SetItemFgColour(row, 9, SignColour(_wtof(m_gridPositions.GetItemText(row, 9))));
    m_gridPositions.RedrawCell(row, 9);
    const VRM2_CHICANG_INDENT* p = store->FindPositionEntry(m_gridPositions.GetItemText(row, 11));
    // Without the store's entry the side is unknown, so the price cell keeps its colour.
    if (!p) continue;
    const double close = _wtof(m_gridPositions.GetItemText(row, 4));
    const double open = _wtof(m_gridPositions.GetItemText(row, 3));
    // The difference is positive when the position gains: from 1900 to 1905 a buy gives 5 and a
    // sell -5.
    const double d = p->direction == 1 ? close - open : open - close;
    const int digits = SymbolDigits(p->symbol);
    // With 2 digits the limit is 0.001, below the smallest price step of 0.01. Equal prices thus
    // count as flat despite rounding noise in the doubles, and a real step never does.
    const bool flat = std::fabs(d) < std::pow(10.0, -(digits + 1));
    m_gridPositions.SetItemFgColour(row, 4, flat ? CColorManager::GetInstance()->GetColor(174) : SignColour(d));
    m_gridPositions.RedrawCell(row, 4);
  }
  for (auto [grid, column] : {std::pair{&m_gridProfit, 7}, std::pair{&m_gridSummary[3], 5}})
    for (int row = 1; row < grid->GetRowCount(); ++row) {
      grid->SetItemFgColour(row, column, SignColour(_wtof(grid->GetItemText(row, column))));
      grid->RedrawCell(row, column);
    }
}

// Applies the current theme to the lists, summaries and buttons. The general row colours go on
// first and the colours that depend on figures after them, so the second kind stays visible.
void CDlgIndent::ApplySkin() {
  CColorManager* colours = CColorManager::GetInstance();
  for (CtrlDll::CGridCtrl2* grid : {&m_gridPositions, &m_gridDeals, &m_gridPending, &m_gridProfit, &m_gridMessages})
    ApplyGridRowColors(grid, FALSE);
  for (int row = 1; row < m_gridPositions.GetRowCount(); ++row)
    for (int col : {5, 6}) m_gridPositions.SetItemMouseOnAndClickFrame(row, col, 0xFF00FF);
  for (int row = 1; row < m_gridProfit.GetRowCount(); ++row)
    m_gridProfit.SetItemFgColour(row, 7, GetProfitColor(_wtof(m_gridProfit.GetItemText(row, 7))));
  const bool light = CUserUsageHabit::GetInstance()->m_nTheme != 0;
  // The cells are given image pointers that depend on the theme, so they must be set again on each
  // change.
  for (int row = 1; row < m_gridPending.GetRowCount(); ++row)
    m_gridPending.SetCellTextLeftRightImage(row, 4, PriceLeftImage(), PriceRightImage());
  ApplyGridRowColors(&m_gridSummary[1], FALSE);
  ApplyGridRowColors(&m_gridSummary[2], FALSE);
  // The number is the profit column, 4 in the position summary and 5 in the profit summary, whose
  // colour depends on the figure.
  ApplyGridRowColorsExcept(&m_gridSummary[0], 4);
  ApplyGridRowColorsExcept(&m_gridSummary[3], 5);
  CClientConfig* config = CClientConfig::GetInstance();
  if (light) {
    CBitmap* skinHover = colours->GetBitmap(22);
    HBITMAP hover = skinHover ? HBITMAP(*skinHover) : nullptr;
    // The light theme takes its hover picture from the colour manager, which may have none, and
    // the handle is then null. The dark theme uses the panel's own bitmap.
    m_gridPositions.hoverBitmap = m_gridPending.hoverBitmap = hover;
    if (m_nAccountHide == 1) m_btnAccountHide.m_image.SetImage(UINT(662), 3, CImageObj::kStacked, u"png");
    else m_btnAccountHide.m_image.SetImage(UINT(654), 4, CImageObj::kStacked, u"png");
    m_btnDeposit.m_image.SetImage(config->GetIndentImageWhite(), 4, CImageObj::kStacked, u"png");
  } else {
    m_gridPositions.hoverBitmap = m_gridPending.hoverBitmap = m_bmpHover;
    m_btnAccountHide.m_image.SetImage(UINT(659), 4, CImageObj::kStacked, u"png");
    m_btnDeposit.m_image.SetImage(config->GetIndentImageBlack(), 4, CImageObj::kStacked, u"png");
  }
  for (CPngButtonEx* b : {&m_btnCloseMode, &m_btnCloseOption, &m_btnModify, &m_btnCancel})
    b->m_clrBackground = colours->GetColor(90);
  m_btnCloseOption.m_clrText = colours->GetColor(89);
  m_btnCloseOption.m_clrDisabledText = 0x646464;
  for (CPngButtonEx* b : {&m_btnCloseMode, &m_btnCloseOption, &m_btnModify, &m_btnCancel, &m_btnAccountHide, &m_btnDeposit})
    if (b->m_hWnd) b->Invalidate(FALSE);
  // Only a floating panel tells the pane manager about the new skin. The message is posted with
  // the panel's handle, so it is handled after this method has finished.
  if (PanePlacement() == CPaneManager::kStateFloating)
    ::PostMessageW(GetTradeShellServices().GetPaneManager(), WM_PANE_COMMAND, kPaneSkinChanged, LPARAM(m_hWnd));
  if (m_pTitle) m_pTitle->ApplySkin();
  // This runs after the row colours above, so that the sign colours are not overwritten by them.
  RecolourLists();
  if (m_hWnd) Invalidate(FALSE);
}

// The panel keeps ownership of the image; callers must not delete it, and should ask again after a
// change of theme.
Gdiplus::Image* CDlgIndent::PriceLeftImage() const {
  return (CUserUsageHabit::GetInstance()->m_nTheme != 0 ? m_imgPriceLeftLight : m_imgPriceLeftDark).get();
}

Gdiplus::Image* CDlgIndent::PriceRightImage() const {
  return (CUserUsageHabit::GetInstance()->m_nTheme != 0 ? m_imgPriceRightLight : m_imgPriceRightDark).get();
}
