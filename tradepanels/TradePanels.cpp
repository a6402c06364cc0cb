/*
 * Connects the concrete trade dialogs to the trading controller, which knows them only through
 * interfaces. RegisterTradePanelWindows hands over one maker object together with the dialog
 * templates, the disclaimer runner and the window kind tests. Each maker returns a new dialog as a
 * unique_ptr, so the caller owns it.
 */
#include "tradepanels/TradePanels.h"

#include "tradepanels/DlgAccount.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/DlgIntrest.h"
#include "tradepanels/DlgLiveRoom.h"
#include "tradepanels/DlgMiniMode.h"
#include "tradepanels/DlgTradeMZSM.h"
#include "tradepanels/DlgTradeSetting.h"
#include "tradepanels/DlgWaiting.h"
#include "trading/PellantDlg.h"
#include "trading/TradeHelperFunctions.h"

std::unique_ptr<IDlgIndent> TradePanels::MakeOrderPanel() { return std::make_unique<CDlgIndent>(); }
std::unique_ptr<IDlgIntrest> TradePanels::MakeSwapTable() { return std::make_unique<CDlgIntrest>(); }
std::unique_ptr<IDlgWaiting> TradePanels::MakeBusyDialog() { return std::make_unique<CDlgWaiting>(); }

std::unique_ptr<IDlgAccount> TradePanels::MakeAccountDialog() { return std::make_unique<CDlgAccount>(); }
std::unique_ptr<IDlgTradeSetting> TradePanels::MakeTradeSettings() { return std::make_unique<CDlgTradeSetting>(); }
std::unique_ptr<IDlgLiveRoom> TradePanels::MakeLiveRoom() { return std::make_unique<CDlgLiveRoom>(); }
std::unique_ptr<IDlgMiniMode> TradePanels::MakeMiniWindow() { return std::make_unique<CDlgMiniMode>(); }

void RegisterTradePanelWindows() {
  // Static because its address is handed out below and has to stay valid after this function
  // returns.
  static TradePanels panels;
  CDlgIndent::RegisterTemplates();
  CDlgIntrest::RegisterTemplates();
  CDlgAccount::RegisterTemplates();
  CDlgTradeMZSM::RegisterTemplates();
  CDlgWaiting::RegisterTemplates();
  CDlgMiniMode::RegisterTemplates();
  CDlgTradeSetting::RegisterTemplates();
  CDlgLiveRoom::RegisterTemplates();
  SetTradeDisclaimerRunner(&RunTradeDisclaimerDialog);
  SetTradePanelWindows(&panels);
  // The main dialog is looked up when the callback runs, not now; it does nothing while that
  // dialog is null or its window does not exist.
  CDlgIndent::SetRealAccountRegistration([] {
    if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) g_pPellantDlg->toolbarClickRegisterRealAccount();
  });
  // Each test is true for the named class or one derived from it, and false for a null object,
  // since dynamic_cast then gives null.
  SetTradeWindowKindTest(TradeWindowSlot::kOrderPanel,
                         [](const CWnd* object) { return dynamic_cast<const CDlgIndent*>(object) != nullptr; });
  SetTradeWindowKindTest(TradeWindowSlot::kAccount,
                         [](const CWnd* object) { return dynamic_cast<const CDlgAccount*>(object) != nullptr; });
  SetTradeWindowKindTest(TradeWindowSlot::kPanelTop,
                         [](const CWnd* object) { return dynamic_cast<const CDlgIndentTop*>(object) != nullptr; });
  SetTradeWindowKindTest(TradeWindowSlot::kSwap,
                         [](const CWnd* object) { return dynamic_cast<const CDlgIntrest*>(object) != nullptr; });
}
