/*
 * Brings the order panel to a page, opens the message centre and refreshes names, looking up the
 * controller's windows afresh on each call. The panel functions ask PanelWindow first and return
 * when it answers null. The page is switched before visibility is tested, so a panel already in
 * view changes page without being floated or docked again. Messages to the pane manager are
 * posted, so it reacts after the caller has gone on.
 */
#include "trading/TradePanelHelpers.h"

#include "core/Config.h"
#include "core/Log.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeMessages.h"
#include "trading/TradeStart.h"

namespace {

// The static inside the function is built on first use, so a handler can be set before this file's
// other code has run.
std::function<void(std::int64_t, const CString&)>& NoticePageHandler() {
  static std::function<void(std::int64_t, const CString&)> handler;
  return handler;
}

// The order panel of the controller when it has a window, else null.
IDlgIndent* PanelWindow() {
  IDlgIndent* panel = g_pPellantDlg ? g_pPellantDlg->m_pDlgIndent.get() : nullptr;
  return HasWindow(panel) ? panel : nullptr;
}

// The message carries the panel's handle as its LPARAM; FloatForward sends mode 1, the docking
// paths mode 2.
void PostToPaneManager(WPARAM mode, IDlgIndent* panel) {
  if (HWND paneManager = GetTradeShellServices().GetPaneManager())
    ::PostMessageW(paneManager, trademsg::kPaneCommand, mode, LPARAM(panel->GetTradeHwnd()));
}

// A hidden panel floats: detached from its parent, shown, the pane manager told, on top.
void FloatForward(IDlgIndent* panel) {
  ::SetParent(panel->GetTradeHwnd(), nullptr);
  panel->ShowWindowEx(SW_SHOW);
  PostToPaneManager(1, panel);
  ::BringWindowToTop(panel->GetTradeHwnd());
}

void ShowNoticePageInCentre(std::int64_t kind, const CString& page) {
  INoticeDialogs* notices = g_pPellantDlg ? g_pPellantDlg->m_pNoticeDialogs.get() : nullptr;
  if (!notices || !notices->HasNoticeWindows()) return;
  notices->HideLatestNotice();
  notices->ShowMessageCentre();
  notices->LoadLastReadId();
  notices->SetMessageCentreOpened(1);
  // The page goes first here, the reverse of this function's own parameter order.
  notices->RequestMessageCentreLogin(page, kind);
}

}  // namespace

void ShowIndentAfterOrder() {
  IDlgIndent* panel = PanelWindow();
  if (!panel) return;
  panel->ShowPendingOrdersPage();
  // Outside mini mode a hidden panel changes page but stays hidden.
  if (g_nMiniMode && !IsTradeWindowVisible(panel)) FloatForward(panel);
}

void ShowIndentAfterClose() {
  IDlgIndent* panel = PanelWindow();
  if (!panel) return;
  panel->ShowPositionsPage();
  if (IsTradeWindowVisible(panel)) return;
  if (g_nMiniMode) FloatForward(panel);
  else PostToPaneManager(2, panel);
}

void BringIndentForward() {
  IDlgIndent* panel = PanelWindow();
  if (!panel) return;
  panel->ShowWindowEx(SW_RESTORE);
  panel->ShowWindowEx(SW_SHOW);
  PostToPaneManager(2, panel);
  ::BringWindowToTop(panel->GetTradeHwnd());
}

void ShowIndentProfitPage() {
  IDlgIndent* panel = PanelWindow();
  if (!panel) return;
  panel->ShowProfitPage();
  if (IsTradeWindowVisible(panel)) return;
  ::SetParent(panel->GetTradeHwnd(), nullptr);
  // The layout mode is not the command mode: layout 1 posts 2, layout 2 posts 1, layout 3 sizes
  // the panel first and posts 2.
  switch (GetTradeShellServices().GetPaneLayoutMode()) {
    case 1:
      panel->ShowWindowEx(SW_SHOW);
      PostToPaneManager(2, panel);
      break;
    case 2:
      panel->ShowWindowEx(SW_SHOW);
      PostToPaneManager(1, panel);
      break;
    case 3:
      panel->RestoreFloatSize();
      PostToPaneManager(2, panel);
      break;
    default:
      PostToPaneManager(1, panel);
      break;
  }
  ::BringWindowToTop(panel->GetTradeHwnd());
}

void RequestAllIndentList() {
  if (g_pPellantDlg) g_pPellantDlg->RequestAllIndentList();
}

void ShowWebNoticePage(std::int64_t kind, const CString& page) {
  // An empty std::function tests false, which selects the controller's dialogs; a set handler runs
  // even while no controller exists.
  if (NoticePageHandler()) NoticePageHandler()(kind, page);
  else ShowNoticePageInCentre(kind, page);
}

void SetWebNoticePageHandler(std::function<void(std::int64_t kind, const CString& page)> handler) {
  NoticePageHandler() = std::move(handler);
}

void NotifyMiniWindow(int kind) {
  if (HasWindow(g_pMiniMode.get())) g_pMiniMode->OnDataUpdate(kind, 0);
}

void UpdateTradeViews() {
  if (IDlgIndent* panel = PanelWindow()) {
    panel->RefreshPositionNames();
    panel->RefreshPendingOrderNames();
    panel->RefreshDealNames();
    panel->RefreshTodayProfitNames();
    panel->RefreshSecondPositionNames();
    panel->RefreshSummaryNames();
  }
  // Each window is checked by itself, so a missing panel does not keep the order entry, mini
  // window or charts from refreshing.
  IDlgOdd* entry = g_pPellantDlg ? g_pPellantDlg->m_pDlgOdd.get() : nullptr;
  if (HasWindow(entry)) entry->LoadTexts();
  if (HasWindow(g_pMiniMode.get())) {
    WriteLog(1, u"CDlgMiniMode:OnDataUpdate wParam=%d\n", 13);
    g_pMiniMode->RefreshCustomProductList();
    ::InvalidateRect(g_pMiniMode->GetTradeHwnd(), nullptr, TRUE);
  }
  TradeShellServices& shell = GetTradeShellServices();
  shell.RefreshTickViewsAndCharts();
  shell.RefreshNoticeName();
}

void EnsureConfig() { CConfig::GetInstance(); }
