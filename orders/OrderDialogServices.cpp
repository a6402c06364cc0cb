#include "orders/OrderDialogServices.h"

#include "core/UnboundSeam.h"

#include "trading/PellantDlg.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradePanelHelpers.h"
#include "trading/TradeData.h"

namespace {

// Not owned. It starts as null by constant initialisation, so it can be read even while other
// files' static objects are still being built.
OrderDialogServices* g_orderDialogServicesServices = nullptr;

void OrderServicesRefuse(const char* member) { ReportUnboundSeam("OrderDialogServices", member); }

class UnboundOrderDialogServices final : public OrderDialogServices {
 public:
  void ShowIndentAfterOrder() override { OrderServicesRefuse("ShowIndentAfterOrder"); }
  void ShowIndentAfterClose() override { OrderServicesRefuse("ShowIndentAfterClose"); }
  void BringIndentForward() override { OrderServicesRefuse("BringIndentForward"); }
  void RequestAllIndentList() override { OrderServicesRefuse("RequestAllIndentList"); }
  void OpenAccountMenuPage(const CString&) override { OrderServicesRefuse("OpenAccountMenuPage"); }
  bool IsSummaryEnabled() override {
    OrderServicesRefuse("IsSummaryEnabled");
    return false;
  }
  void AppendSummaryLine(const CString&, int) override { OrderServicesRefuse("AppendSummaryLine"); }
  void SetStatusText(const CString&) override { OrderServicesRefuse("SetStatusText"); }
  CString GetLoginAccount() override {
    OrderServicesRefuse("GetLoginAccount");
    return CString();
  }
  CString GetPanelItemText(int, int, int) override {
    OrderServicesRefuse("GetPanelItemText");
    return CString();
  }
  bool BandFlag() override {
    OrderServicesRefuse("BandFlag");
    return false;
  }
  bool IsBusyPromptOpen() override {
    OrderServicesRefuse("IsBusyPromptOpen");
    return false;
  }
  void BringBusyPromptToTop() override { OrderServicesRefuse("BringBusyPromptToTop"); }
};

}  // namespace

// The leading :: matters in these five forwards: without it the name would resolve to the member
// itself and the call would recurse without end.
void ControllerOrderServices::ShowIndentAfterOrder() { ::ShowIndentAfterOrder(); }
void ControllerOrderServices::ShowIndentAfterClose() { ::ShowIndentAfterClose(); }
void ControllerOrderServices::BringIndentForward() { ::BringIndentForward(); }
void ControllerOrderServices::RequestAllIndentList() { ::RequestAllIndentList(); }
void ControllerOrderServices::OpenAccountMenuPage(const CString& menuText) { ::OpenAccountMenuPage(menuText); }

// Grid 0 reads the pending orders and any other number the live events, so grid 2 would give the
// same cell as grid 1.
CString ControllerOrderServices::GetPanelItemText(int grid, int row, int column) {
  IDlgIndent* panel = g_pPellantDlg ? g_pPellantDlg->m_pDlgIndent.get() : nullptr;
  if (!panel) return CString();
  return panel->GetItemText(grid == 0 ? IDlgIndent::kPendingOrders : IDlgIndent::kLiveEvents, row, column);
}

bool ControllerOrderServices::IsSummaryEnabled() { return g_pPellantDlg && g_pPellantDlg->IsSummaryEnabled(); }

void ControllerOrderServices::AppendSummaryLine(const CString& line, int flag) {
  if (g_pPellantDlg) g_pPellantDlg->AppendSummaryLine(line, flag);
}

// Stores the text in the controller and does nothing more; without a controller the text is
// dropped.
void ControllerOrderServices::SetStatusText(const CString& text) {
  if (g_pPellantDlg) g_pPellantDlg->m_strStatusText = text;
}

// Comes from the trading store, so it does not depend on g_pPellantDlg being set.
CString ControllerOrderServices::GetLoginAccount() { return CTradeData::GetInstance()->LoginAccount(); }

bool ControllerOrderServices::BandFlag() { return g_pPellantDlg && g_pPellantDlg->m_byBandFlag != 0; }

bool ControllerOrderServices::IsBusyPromptOpen() {
  return g_pPellantDlg && IsTradeWindowVisible(g_pPellantDlg->m_pDlgWaiting.get());
}

void ControllerOrderServices::BringBusyPromptToTop() {
  // HasWindow is asked first because the next line dereferences the prompt to get its handle.
  if (g_pPellantDlg && HasWindow(g_pPellantDlg->m_pDlgWaiting.get()))
    ::BringWindowToTop(g_pPellantDlg->m_pDlgWaiting->GetTradeHwnd());
}

// Tests the raw pointer, since the getter always returns some object and could not tell bound from
// unbound.
const SeamSlot kOrderDialogServicesSlot("OrderDialogServices",
                                        [] { return g_orderDialogServicesServices != nullptr; });

void SetOrderDialogServices(OrderDialogServices* services) { g_orderDialogServicesServices = services; }

// A reference kept by a caller does not follow a later SetOrderDialogServices, so fetch it again
// for each use.
OrderDialogServices& GetOrderDialogServices() {
  static UnboundOrderDialogServices unbound;
  return g_orderDialogServicesServices ? *g_orderDialogServicesServices : unbound;
}

void RegisterOrderDialogServices() {
  // Static, so the registered pointer stays valid after the return; a second call registers the
  // same object again.
  static ControllerOrderServices services;
  SetOrderDialogServices(&services);
}
