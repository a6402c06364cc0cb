#include "quoteboard/QuoteBoardShell.h"

#include "chartwnd/MainViewServices.h"
#include "core/Log.h"
#include "shell/app/HotKeys.h"
#include "shell/view/MainView.h"
#include "trading/PellantDlg.h"
#include "trading/TradePanelHelpers.h"

namespace {

// The shell as far as it is built: linking through the main view's services, the
// specification through the trading controller; the rest logs and does nothing.
class DefaultShell : public IQuoteBoardShell {
 public:
  bool HasTradeController() override { return g_pPellantDlg != nullptr; }
  void ShowCodeInLinkedWindows(int codeId) override {
    if (!HasTradeController() || !GetMainViewInstance()) return;
    if (IMainViewServices* view = GetMainViewServices()) view->ShowCode(codeId, 1);
  }
  int LinkedProduct() override {
    const CMainView* view = GetMainView();
    return view && view->m_nLastProduct && view->PageProduct() == view->m_nLastProduct ? view->m_nLastProduct : 0;
  }
  // The board that asks is the active window (its Enter or double click made it so).
  BOOL ApplyRecordToAll(BusinessWndLayoutRecord* record) override {
    CMainView* view = GetMainView();
    return view ? view->ApplyRecordToAll(record, ::GetActiveBusinessWnd()) : FALSE;
  }
  BOOL ApplyPickedProduct(BusinessWndLayoutRecord* record) override {
    CMainView* view = GetMainView();
    return view ? view->ApplyPickedProduct(record, ::GetActiveBusinessWnd()) : FALSE;
  }
  void DispatchHotKey(int id) override { ::DispatchHotKey(id); }
  void ApplyHotKeyTexts(CMenu* menu) override {
    if (CMainView* view = GetMainView()) view->ApplyHotKeyTexts(menu);
  }
  void OpenWatchListDialog() override { WriteLog(3, u"quote board: no watch-list dialog registered"); }
  void ShowProductSpecifications(int codeId) override {
    if (g_pPellantDlg) g_pPellantDlg->ShowProductSpecifications(codeId);
  }
  void UpdateTradeViews() override { ::UpdateTradeViews(); }
};

DefaultShell g_default;
IQuoteBoardShell* g_shell = nullptr;

}  // namespace

IQuoteBoardShell& QuoteBoardShell() { return g_shell ? *g_shell : g_default; }

void SetQuoteBoardShell(IQuoteBoardShell* shell) { g_shell = shell; }
