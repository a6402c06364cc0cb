#include "trading/TradeStart.h"

#include <cstdlib>
#include <utility>

#include "core/QuoteInfo.h"

#include "core/ClientConfig.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "core/TradeStarter.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/Wnd.h"
#include "trading/LoginDlg.h"
#include "trading/PellantDlg.h"
#include "trading/TradeMessages.h"
#include "trading/TradeData.h"
#include "trading/TradePanelSeam.h"

HWND g_hTradeOwner = nullptr;
int g_nClientType = 2;
int g_nMiniMode = 0;
__int64 g_nCurrentTimeMs = 0;
std::unique_ptr<IDlgMiniMode> g_pMiniMode;

namespace {

void SetBoxText(HWND dlg, UINT id, const std::string& gbk) {
  ::SetDlgItemTextW(dlg, int(id), StdStringToCString(gbk).GetString());
}

}  // namespace

HWND StartTradingDialogs(HWND owner, const std::string& account, const std::string& password, int language,
                         BOOL connect, const CString& environment) {
  g_hTradeOwner = owner;
  CTextRes::GetInstance()->SetLangType(language);
  g_nClientType = ClientTypeOfLanguage(language);
  SetClientType(g_nClientType);
  CClientConfig::GetInstance()->SetClientType(g_nClientType);
  CPellantDlg::RegisterClassAndTemplate();
  CLoginDlg::RegisterTemplate();

  if (g_pPellantDlg) {
    SetLoginState(-1, 1, 0);
    g_pPellantDlg->Reset();
    g_pPellantDlg->KillTimer(trademsg::kTimerReconnect);
  } else {
    auto* progress = new CLoginDlg;
    progress->m_pParentWnd = CWnd::FromHandle(owner);
    if (!progress->Create(CLoginDlg::kTemplateId, CWnd::FromHandle(owner))) {
      WriteLog(1, u"ERR: the login progress window could not be created");
      delete progress;
      return nullptr;
    }
    ::SetWindowPos(progress->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    g_pLoginDlg = progress;

    auto* controller = new CPellantDlg;
    controller->m_strEnvironment = environment;
    controller->m_bConnectOnCreate = connect != FALSE;
    g_pPellantDlg = controller;  // reachable while it initialises
    if (!controller->CreateController()) {
      WriteLog(1, u"ERR: the trading controller could not be created");
      g_pPellantDlg = nullptr;
      delete controller;
      return nullptr;
    }
    ::SetWindowLongPtrW(controller->m_hWnd, GWLP_HWNDPARENT, LONG_PTR(owner));

    g_pMiniMode = GetTradePanelWindows().MakeMiniWindow();
    // A mini window still held when the process exits is let go, not destroyed: the window
    // registry it would unregister from is gone by then, and the exit never ended. (Registered
    // after the registry was made, so this runs before the registry's own clean-up.)
    static const bool exitReleaseRegistered = [] {
      std::atexit([] { (void)g_pMiniMode.release(); });
      return true;
    }();
    (void)exitReleaseRegistered;
    if (g_pMiniMode && g_pMiniMode->CreateTradeWindow(630, owner)) ShowTradeWindow(g_pMiniMode.get(), SW_HIDE);

    HWND focus = ::GetDlgItem(progress->m_hWnd, progress->HasAccountEntries() ? CLoginDlg::kPasswordBox
                                                                             : CLoginDlg::kAccountBox);
    if (focus) ::SetFocus(focus);
    controller->ChangeTradeLanguage();
  }

  if (connect) {
    SetBoxText(g_pLoginDlg->m_hWnd, CLoginDlg::kAccountBox, account);
    SetBoxText(g_pLoginDlg->m_hWnd, CLoginDlg::kPasswordBox, password);
    // A controller made just now asked the trade server while it was made; a kept one is asked now.
    if (!std::exchange(g_pPellantDlg->m_bConnectedOnCreate, false))
      ::PostMessageW(g_pPellantDlg->m_hWnd, trademsg::kStartConnect, 0, 0);
  }
  return g_pPellantDlg->m_hWnd;
}

void RegisterTradeStarter() { SetTradeStarter(&StartTradingDialogs); }

void RegisterQuoteInfoLookup() {
  SetQuoteInfoLookup([](SymbolSearchItem* item, const CodeDictItem* entry, const std::string& symbol) {
    return CTradeData::GetInstance()->GetQuoteInfo(item, entry, symbol);
  });
}

void ShutdownTrade() {
  if (g_pPellantDlg && IsWindow(g_pPellantDlg->m_hWnd)) {
    g_pPellantDlg->LogoutAndClose();
    delete g_pLoginDlg;
    g_pLoginDlg = nullptr;
    delete g_pPellantDlg;
    g_pPellantDlg = nullptr;
    CTextRes::DestroyInstance();
  }
  // The mini window goes with the trading side: left to the process exit, its window would be
  // destroyed after the program's window registry is gone, and the exit would never end.
  g_pMiniMode.reset();
}

void StopTradeSession() {
  if (!g_pPellantDlg || !IsWindow(g_pPellantDlg->m_hWnd)) return;
  SetLoginState(-1, 1, 0);
  g_pPellantDlg->Reset();
  g_pPellantDlg->KillTimer(trademsg::kTimerReconnect);
  int link = g_pPellantDlg->m_nLinkState;
  if (g_pLoginDlg && link >= 0 && link <= 3) g_pLoginDlg->SetLinkState(link);
}

// The client configuration keeps both codes once read.
CString GetXauusdCode() { return CClientConfig::GetInstance()->GetConfigString(2); }

CString GetXagusdCode() { return CClientConfig::GetInstance()->GetConfigString(3); }
