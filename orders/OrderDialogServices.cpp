#include "orders/OrderDialogServices.h"

#include "trading/PellantDlg.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradePanelHelpers.h"
#include "trading/TradeData.h"

namespace {

OrderDialogServices g_defaults;
OrderDialogServices* g_orderDialogServicesServices = nullptr;

}  // namespace

void OrderDialogServices::ShowIndentAfterOrder() { ::ShowIndentAfterOrder(); }
void OrderDialogServices::ShowIndentAfterClose() { ::ShowIndentAfterClose(); }
void OrderDialogServices::BringIndentForward() { ::BringIndentForward(); }
void OrderDialogServices::RequestAllIndentList() { ::RequestAllIndentList(); }
void OrderDialogServices::OpenAccountMenuPage(const CString& menuText) { ::OpenAccountMenuPage(menuText); }

CString OrderDialogServices::GetPanelItemText(int grid, int row, int column) {
  IDlgIndent* panel = g_pPellantDlg ? g_pPellantDlg->m_pDlgIndent.get() : nullptr;
  if (!panel) return CString();
  return panel->GetItemText(grid == 0 ? IDlgIndent::kPendingOrders : IDlgIndent::kLiveEvents, row, column);
}

bool OrderDialogServices::IsSummaryEnabled() { return g_pPellantDlg && g_pPellantDlg->IsSummaryEnabled(); }

void OrderDialogServices::AppendSummaryLine(const CString& line, int flag) {
  if (g_pPellantDlg) g_pPellantDlg->AppendSummaryLine(line, flag);
}

void OrderDialogServices::SetStatusText(const CString& text) {
  if (g_pPellantDlg) g_pPellantDlg->m_strStatusText = text;
}

CString OrderDialogServices::GetLoginAccount() { return CTradeData::GetInstance()->LoginAccount(); }

bool OrderDialogServices::BandFlag() { return g_pPellantDlg && g_pPellantDlg->m_byBandFlag != 0; }

bool OrderDialogServices::IsBusyPromptOpen() {
  return g_pPellantDlg && IsTradeWindowVisible(g_pPellantDlg->m_pDlgWaiting.get());
}

void OrderDialogServices::BringBusyPromptToTop() {
  if (g_pPellantDlg && HasWindow(g_pPellantDlg->m_pDlgWaiting.get()))
    ::BringWindowToTop(g_pPellantDlg->m_pDlgWaiting->GetTradeHwnd());
}

void SetOrderDialogServices(OrderDialogServices* services) { g_orderDialogServicesServices = services; }

OrderDialogServices& GetOrderDialogServices() { return g_orderDialogServicesServices ? *g_orderDialogServicesServices : g_defaults; }
