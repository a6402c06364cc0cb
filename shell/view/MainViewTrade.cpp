// The main view's answers to the trading side: order lines of the K-line views, the refreshes
// after product names or the account changed.
#include "chartview/KLineView.h"
#include "intraday/FenbiView.h"
#include "kline/KLineOrderLines.h"
#include "shell/view/MainView.h"

namespace {

// The kind of refresh travels in wParam of this message; lParam is 0 in each post made here.
constexpr UINT kMainViewTradeDataChange = WM_USER + 1;
constexpr WPARAM kMainViewTradeNamesKind = 38;
constexpr WPARAM kMainViewTradeBoardKind = 1;
constexpr WPARAM kMainViewTradeColumnsKind = 17;
constexpr UINT kMainViewTradeRefreshWindows = 33235;

}  // namespace

// Goes through all K-line windows under the root, so two views showing the same product both hear
// of the change. WORD() keeps only the low 16 bits of kind and action, so values above 65535 would
// not arrive whole.
void CMainView::NotifyKLineViewsOfCode(int code, DWORD id, int kind, int action) {
  std::vector<IBusinessWnd*> charts;
  CollectBusinessWnds(m_pRoot, kBusinessKindKLine, charts);
  for (IBusinessWnd* wnd : charts) {
    auto* view = dynamic_cast<CKLineView*>(wnd);
    // The cast yields null for a window that is no CKLineView, so it has to be tested before the
    // product is compared.
    if (!view || view->GetProductId() != code) continue;
    if (CKLineOrderLines* lines = view->GetOrderLines()) lines->OnTradeChange(id, WORD(kind), WORD(action), code);
  }
}

// Takes no product: each view reloads the lines of the product it shows itself.
void CMainView::RefreshKLineOrderLines() {
  std::vector<IBusinessWnd*> charts;
  CollectBusinessWnds(m_pRoot, kBusinessKindKLine, charts);
  for (IBusinessWnd* wnd : charts) {
    auto* view = dynamic_cast<CKLineView*>(wnd);
    if (!view) continue;
    if (CKLineOrderLines* lines = view->GetOrderLines()) lines->ReloadAndRepaint(view->GetProductId());
  }
}

// Sets the first tick view's own product on it again, at once, while the charts and the first
// quote board are only posted a message and refresh later from the message loop.
void CMainView::RefreshTickViewsAndCharts() {
  std::vector<IBusinessWnd*> ticks, charts, boards;
  CollectBusinessWnds(m_pRoot, kBusinessKindTickView, ticks);
  if (!ticks.empty())
    if (auto* tick = dynamic_cast<CFenbiView*>(ticks.front())) tick->SetProduct(tick->m_nProductId);
  CollectBusinessWnds(m_pRoot, kBusinessKindKLine, charts);
  if (charts.empty()) return;
  for (IBusinessWnd* chart : charts) chart->PostMessage(kMainViewTradeDataChange, kMainViewTradeNamesKind, 0);
  CollectBusinessWnds(m_pRoot, kBusinessKindQuoteBoard, boards);
  if (!boards.empty()) boards.front()->PostMessage(kMainViewTradeDataChange, kMainViewTradeBoardKind, 0);
}

void CMainView::RefreshQuoteListPages() {
  std::vector<IBusinessWnd*> boards;
  CollectBusinessWnds(m_pRoot, kBusinessKindQuoteBoard, boards);
  for (IBusinessWnd* board : boards) board->PostMessage(kMainViewTradeDataChange, kMainViewTradeColumnsKind, 0);
}

// The charts are collected after LoadPageList has returned, so the list holds the windows that
// exist then. Each chart is given its own product and type again; a view whose product id is 0 has
// nothing to reload and is passed over.
void CMainView::ReloadAfterAccountSwitch() {
  RefreshQuoteListPages();
  LoadPageList();
  std::vector<IBusinessWnd*> charts;
  CollectBusinessWnds(m_pRoot, kBusinessKindKLine, charts);
  for (IBusinessWnd* wnd : charts)
    if (auto* view = dynamic_cast<CKLineView*>(wnd); view && view->GetProductId())
      view->ChangeProduct(view->GetProductId(), view->m_nProductType);
  // Sent, not posted: the command has been handled when this returns, whereas the quote boards'
  // messages from RefreshQuoteListPages wait for the message loop.
  SendMessage(WM_COMMAND, MAKEWPARAM(kMainViewTradeRefreshWindows, 0), 0);
}
