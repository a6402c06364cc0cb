/*
 * Passes the quote board's requests on to the main view, the trading controller, the hot-key
 * functions or a dialog, and keeps no state of its own. View and controller are looked up again on
 * each call, so a request that comes while one is absent does nothing or answers 0 or FALSE.
 */
#include "shell/app/ProgramQuoteBoardShell.h"

#include "chartwnd/MainViewServices.h"
#include "platform/win/qt/WinApp.h"
#include "shell/app/HotKeys.h"
#include "shell/view/MainView.h"
#include "tradepanels/DlgMiniProduct.h"
#include "trading/PellantDlg.h"
#include "trading/TradePanelHelpers.h"

bool CProgramQuoteBoardShell::HasTradeController() { return g_pPellantDlg != nullptr; }

void CProgramQuoteBoardShell::ShowCodeInLinkedWindows(int codeId) {
  if (!HasTradeController() || !GetMainViewInstance()) return;
  if (IMainViewServices* view = GetMainViewServices()) view->ShowCode(codeId, 1);
}

// A product counts as linked only while the page still shows it: last product 1200 with page
// product 1200 gives 1200, but page product 1300, or a last product of 0, gives 0.
int CProgramQuoteBoardShell::LinkedProduct() {
  const CMainView* view = GetMainView();
  return view && view->m_nLastProduct && view->PageProduct() == view->m_nLastProduct ? view->m_nLastProduct : 0;
}

// The board that asks is the active window (its Enter or double click made it so).
BOOL CProgramQuoteBoardShell::ApplyRecordToAll(BusinessWndLayoutRecord* record) {
  CMainView* view = GetMainView();
  return view ? view->ApplyRecordToAll(record, ::GetActiveBusinessWnd()) : FALSE;
}

BOOL CProgramQuoteBoardShell::ApplyPickedProduct(BusinessWndLayoutRecord* record) {
  CMainView* view = GetMainView();
  return view ? view->ApplyPickedProduct(record, ::GetActiveBusinessWnd()) : FALSE;
}

// The leading :: picks the free function; without it the method would call itself without end.
void CProgramQuoteBoardShell::DispatchHotKey(int id) { ::DispatchHotKey(id); }

void CProgramQuoteBoardShell::ApplyHotKeyTexts(CMenu* menu) {
  if (CMainView* view = GetMainView()) view->ApplyHotKeyTexts(menu);
}

void CProgramQuoteBoardShell::OpenWatchListDialog() {
  CDlgMiniProduct chooser(AfxGetMainWnd());
  chooser.DoModal();
}

void CProgramQuoteBoardShell::ShowProductSpecifications(int codeId) {
  if (g_pPellantDlg) g_pPellantDlg->ShowProductSpecifications(codeId);
}

void CProgramQuoteBoardShell::UpdateTradeViews() { ::UpdateTradeViews(); }

void RegisterQuoteBoardShell() {
  // Built on the first call and alive until the process exits, so the registered pointer stays
  // valid; a repeated call registers the same object.
  static CProgramQuoteBoardShell shell;
  SetQuoteBoardShell(&shell);
}
