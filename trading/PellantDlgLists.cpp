// The trading controller from "logged in" to "main window shown": the login information, the
// list versions and the cached lists, the symbol and trade-time list pages, every symbol into the
// registry, the store and the specification map, the main window, the end of an account switch
// and the speed test of the trading servers.
#include <algorithm>

#include "core/BehaviorStats.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/Log.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "marketdata/State.h"
#include "platform/netmoor/GroupListAckCmd.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/pingbench/Pingbench.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/CodePage.h"
#include "trading/InterfaceSymbol.h"
#include "trading/LoginDlg.h"
#include "trading/PellantDlg.h"
#include "trading/ProductHelpers.h"
#include "trading/ProductSettings.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeListCache.h"
#include "trading/TradeMessages.h"
#include "trading/TradeSettingsFiles.h"
#include "trading/TradeStart.h"
#include "trading/TradeWindow.h"

using vrm2::CGroupSymbolListAckCmd;
using vrm2::CGroupTradeTimeListAckCmd;

namespace {

// Turns GBK bytes into the wide CString the interface uses. In this code it serves the login
// token, which arrives as a byte string but is handed to the store and to the parked message login
// as wide text.
CString PellantDlgListsWide(const std::string& gbk) { return CString(GbkToWide(gbk)); }

// One format serves the cached records and the received pages: largeRatio picks the label and the
// matching field together, so both must change together. Contract is printed twice, as
// ContractSize and as Contract, and Tradable also fills the uTradeState column. The arguments
// follow the format strictly by position.
void LogSymbolRecord(int level, const char16_t* head, const VRM2_DATA_SYMBOL& s, bool largeRatio) {
  WriteLog(level,
           u"%s , CompanyId=%d, id = %u ,ContractSize =%d, Groupid = %u, Name = %s,Source = %s, Enable = %d ,"
           u"Digits = %d ,%s = %d, Tradable = %d, Contract = %u, MlVolume = %.2f, uRange_ = %u, DipName = %s, "
           u"StopLevel = %u, MaxStopL = %u, type = %d, uTradeState = %d,starttime=%lld, endtime=%lld , "
           u"strBaseCurrency_=%s, strProfitCurrency_=%s.",
           head, int(s.CompanyId), s.id, int(s.Contract), s.Groupid, s.Name, s.Source, int(s.Enable), int(s.Digits),
           largeRatio ? u"LargePipsRatio" : u"PipsRatio", largeRatio ? int(s.LargePipsRatio) : int(s.PipsRatio),
           int(s.Tradable), s.Contract, s.MlVolume, unsigned(s.uRange_), s.DipName, s.StopLevel, s.MaxStopL,
           int(s.type), int(s.Tradable), s.starttime, s.endtime, s.strBaseCurrency_, s.strProfitCurrency_);
}

}  // namespace

// ---------------------------------------------------------------- login information

void CPellantDlg::OnLoginInfoAnswer(const VRM2_USERLOGININFO& info) {
  // The flags and the static page lists outlive a login. They are reset before OnLoginInfo starts
  // the new session, because OnListVersion reads them to decide whether a list is already
  // complete, and from which offset to go on asking.
  m_bListVersionMode = FALSE;
  m_bSymbolListComplete = FALSE;
  m_bTradeTimeListComplete = FALSE;
  CGroupSymbolListAckCmd::ResetList();
  CGroupTradeTimeListAckCmd::ResetList();
  CString serverIni;
  CConfig::GetInstance()->GetServerIniPath(serverIni);
  CStorvik::GetInstance()->InitTradeInfo(serverIni);
  OnLoginInfo(info.ret, &info);
  // The token authenticates the session: it is not written to the log.
  WriteLog(1, u"CMD_USER_LOGIN_INFO , ret = %u,id=%d, AccID = %u, GroupID = %u,token=,comment=%S.", unsigned(info.ret),
           int(info.id), info.account.AccID, info.account.GroupID, info.comment.c_str());
  SetTimer(trademsg::kTimerDeviceRegistration, 10);
}

// Takes both outcomes of a login. OnLoginInfoAnswer passes the account record, while
// OnSimpleResponse passes null with the code of a refused login or list request. The two arguments
// act independently: info decides whether account data is stored, ret decides whether the session
// starts or the loss handling runs.
void CPellantDlg::OnLoginInfo(BYTE ret, const VRM2_USERLOGININFO* info) {
  CTradeData* store = CTradeData::GetInstance();
  TradeShellServices& shell = GetTradeShellServices();
  if (info) {
    // At most the first 32 characters of the token are used, and a shorter one is kept whole. The
    // behaviour statistics below take the same cut as their session id, so both stay in step.
    const CString token = PellantDlgListsWide(info->token.substr(0, 32));
    store->SetCurrentAccount(info->account);
    store->SetUserInfo(info->user);
    m_strLoginToken = token;
    store->SetLoginToken(token);
    // The message server takes the session's login token and the account as its login.
    CConfig::ParkedValues& parked = CConfig::GetInstance()->Parked();
    parked.messageLoginText = token;
    parked.messageLoginId = std::int64_t(info->account.AccID);
    CBehaviorStats::GetInstance()->sessionId = info->token.substr(0, 32);
    m_dwAccountId = info->account.AccID;
    m_dwGroupId = info->account.GroupID;
    WriteLog(1, u"logininfo : account=%u, token=", info->account.AccID);
    if (HasWindow(m_pDlgIndent.get())) m_pDlgIndent->ResetAccountSummary();
    shell.ClearStatusBarLoginTexts();
    shell.UpdateAccountLabel();
    // By now the parked login values belong to the new account, so the message server can be
    // dropped and connected again with them. The reconnect flag is 0 while OnDisconnect runs and
    // becomes 1 again at the end of a successful login.
    if (m_bAccountSwitch) {
      shell.ApplySwitchedUserSettings();
      m_nAutoReconnect = 0;
      OnDisconnect(1);
      KillTimer(trademsg::kTimerMsgSvrReconnect);
      ConnectMessageServer();
    }
    if (shell.HasMainFrame()) {
      // The frame repaints itself before its default settings are applied; nothing here waits.
      shell.RefreshFrameAppearance();
      shell.ApplyDefaultSettings();
    }
  } else {
    // The switch ends here without success. The flag is cleared before the box is shown, so that
    // nothing handled while the box is up still takes a switch to be pending.
    if (m_bAccountSwitch) {
      m_bAccountSwitch = FALSE;
      shell.ShowMessageBox(GetErrorText(ret), 0, m_hWnd);
    }
    if (m_pDlgWaiting) m_pDlgWaiting->HideAnimation();
    ShowTradeWindow(m_pDlgWaiting.get(), SW_HIDE);
  }
  // Any answer, good or bad, ends the wait for the login.
  KillTimer(trademsg::kTimerLoginTimeout);
  if (ret == 0) {
    m_nSessionState[0] = sessionstate::kLoggedIn;
    SetTimer(trademsg::kTimerKeepAlive0, 10000);
    SetLoginState(0, 6, 0);
    // Settings, registry and session lists are emptied together, since each product entry made in
    // ApplySymbol points at its registry record and is filed with settings under its display name.
    // They are refilled by the symbol list of this login.
    ProductSettingsMap::Instance().Clear();
    CInterfaceSymbol::GetInstance()->Clear();
    store->ClearSessionLists();
    store->ResetAccountFigures();
    // These flags gate ShowMainWindow. Clearing them together with m_bMainWindowShown makes the
    // window wait for this login's own lists and lets it be opened again after a reconnect.
    m_bSymbolsLoaded = m_bPositionsReceived = m_bOrdersReceived = m_bDealsReceived = FALSE;
    m_bLostFileRead = FALSE;
    m_llListsAskedAt = 0;
    m_nListsRecheck = 0;
    m_bMainWindowShown = FALSE;
    m_bPositionRowsFilled = m_bOrderRowsFilled = m_bDealRowsFilled = FALSE;
    SetTimer(trademsg::kTimerLoginSettle, 3000);
    if (m_pSession) m_pSession->KeepLive(store->GetUserInfo().id);
    m_nAutoReconnect = 1;
    return;
  }
  // The account is looked up before ResetAfterLoss, because the branch for code 36 still needs it
  // afterwards. Code 14 logs out only with a non-zero account, whereas code 36 logs out whenever
  // there is a session.
  const DWORD account = store->HasAccount(DWORD(store->GetUserInfo().accountNumber));
  if (ret == 14 && account && m_pSession) m_pSession->LogOut2(account, store->GetCompanyId());
  SetLoginState(0, 7, ret);
  ResetAfterLoss();
  if (ret == 36) {
    // Code 36 also switches automatic reconnecting off, so this path starts no countdown and shows
    // no reconnect button. The kick fields are zeroed before PassLinkState passes the state on.
    m_nAutoReconnect = 0;
    if (m_pSession) m_pSession->LogOut2(account, store->GetCompanyId());
    m_nKicked = 0;
    m_nKickKind = 0;
    PassLinkState();
  } else {
    PassLinkState();
    // With the flag left at 1 by an earlier successful login, a countdown from 10 starts on a
    // timer of 1000 ms. With 0, only the reconnect button is shown and no timer is set.
    if (m_nAutoReconnect) {
      m_nReconnectCountdown = 10;
      SetTimer(trademsg::kTimerReconnect, 1000);
      ShowReconnectButton(12021);
      SetLoginState(0, 13, 0);
    } else {
      ShowReconnectButton(12027);
    }
  }
  Invalidate();
}

// ---------------------------------------------------------------- list versions and pages

void CPellantDlg::OnListVersion(const VRM2_GROUP_LIST_VERSION_ITEM& version) {
  // Kept beyond this call: when the lists have to be fetched, SaveSymbolList and SaveTradeTimeList
  // run only after the last page, and they file the bytes under the ids and versions held here.
  m_versionItem = version;
  WriteLog(1, u"CMD_GROUP_LIST_VERSION , symbol id = %u, ver=%I64u, time id = %u, ver=%I64u.",
           unsigned(version.symbolListId), version.symbolListVersion, unsigned(version.tradeTimeListId),
           version.tradeTimeListVersion);
  // Decides who drives the paging. Pages that came before this point only noted their offset, and
  // the requests below continue from it. From now on each page handler asks for the next page
  // itself and saves the finished list.
  m_bListVersionMode = TRUE;
  CTradeData* store = CTradeData::GetInstance();
  const DWORD accountGroup = store->GetAccountGroupId();

  bool needSymbols = true;
  std::vector<BYTE> bytes;
  // The stored list is used only while the server's list has not fully arrived. It must also
  // decode and yield its records; otherwise needSymbols stays true and the server is asked.
  if (tradelist::Load(tradelist::kSymbols, m_dwGroupId, version.symbolListId, version.symbolListVersion, &bytes) &&
      !m_bSymbolListComplete) {
    CGroupSymbolListAckCmd cached;
    std::vector<VRM2_DATA_SYMBOL> symbols;
    if (cached.DecodeEx(bytes.data(), DWORD(bytes.size())) && cached.GetList(symbols)) {
      needSymbols = false;
      WriteLog(5, u"read SYMBOL_LIST list size = %d", int(symbols.size()));
      // The sizes are compared only when an earlier page has moved the offset above 0. If the list
      // then announced 300 symbols and the store gave 250, the rest of the list is requested after
      // all, but the 250 are still loaded below.
      if (symbols.size() != CGroupSymbolListAckCmd::m_s_uAllSize && CGroupSymbolListAckCmd::m_s_uOffset > 0) {
        needSymbols = true;
        WriteLog(1, u"read SYMBOL_LIST list error size all = %d !", int(CGroupSymbolListAckCmd::m_s_uAllSize));
      }
      for (const VRM2_DATA_SYMBOL& s : symbols) {
        LogSymbolRecord(1, FormatString(u"read SYMBOL_LIST(0x%x)", unsigned(wire::CMD_GROUP_SYMBOL_LIST)), s, true);
      }
      // A stored list counts as finished, so the positions and orders are requested at once
      // without waiting for a page. Should pages follow after a size mismatch, the last one runs
      // the finishing steps again, and m_bMainWindowShown keeps the window from being opened
      // twice.
      LoadAllSymbol(symbols, TRUE);
      ApplyQuoteToProducts(0);
    }
  }
  WriteLog(1, u"GroupListVer: Symbol Need request Finish = %d, offset = %d, bNeedReq = %d, uID(%d),goupid(%d)",
           int(m_bSymbolListComplete), int(CGroupSymbolListAckCmd::m_s_uOffset), int(needSymbols), int(accountGroup),
           int(m_dwGroupId));
  // Two cases remain. If every page came in before the version was known, the list only has to be
  // saved, now that its version is there to file it under. Otherwise it is requested from the
  // offset already reached, which is 0 when no page has come.
  if (needSymbols) {
    if (m_bSymbolListComplete) SaveSymbolList();
    else if (m_pSession) m_pSession->GetGroupSymbolList(0, accountGroup, CGroupSymbolListAckCmd::m_s_uOffset);
  }

  // The trade times are taken from the store only with symbols that came from it.
  bool needTimes = true;
  bytes.clear();
  if (!needSymbols &&
      tradelist::Load(tradelist::kTradeTimes, m_dwGroupId, version.tradeTimeListId, version.tradeTimeListVersion, &bytes)) {
    CGroupTradeTimeListAckCmd cached;
    std::vector<VRM2_TRADETIME_INFO> times;
    if (cached.DecodeEx(bytes.data(), DWORD(bytes.size())) && cached.GetList(times)) {
      needTimes = false;
      WriteLog(3, u"read TRADETIME list size = %d", int(times.size()));
      // The same test as for the symbols: a size mismatch matters only once a page has moved the
      // offset. The stored times are added to the store in either case, and a mismatch merely
      // requests the list as well.
      if (times.size() != CGroupTradeTimeListAckCmd::m_s_uAllSize && CGroupTradeTimeListAckCmd::m_s_uOffset > 0) {
        needTimes = true;
        WriteLog(1, u"read TRADETIME list error size all = %d !", int(CGroupTradeTimeListAckCmd::m_s_uAllSize));
      }
      for (const VRM2_TRADETIME_INFO& t : times) {
        store->AddTradeTime(t);
        WriteLog(1, u"read TRADETIME SymbolID = %u, Enable = %d, DayOfWeek = %u, StartTime = %u, EndTime = %u, Holiday = %d",
                 t.SymbolID, int(t.Enable), unsigned(t.DayOfWeek), unsigned(t.StartTime), unsigned(t.EndTime), int(t.Holiday));
      }
    }
  }
  // The trade times are requested by m_dwGroupId, with the store's group id standing in while that
  // is 0. The symbol list above is requested by the account's group id instead.
  const DWORD group = m_dwGroupId ? m_dwGroupId : store->GetGroupInfo().id;
  WriteLog(1, u"GroupListVer: tradetime Need request Finish = %d, offset = %d, bNeedReq = %d, uID(%d),goupid(%d)",
           int(m_bTradeTimeListComplete), int(CGroupTradeTimeListAckCmd::m_s_uOffset), int(needTimes),
           int(store->GetGroupInfo().id), int(group));
  if (needTimes) {
    if (m_bTradeTimeListComplete) SaveTradeTimeList();
    else if (m_pSession) m_pSession->GetGroupTradeTimeList(0, group, CGroupTradeTimeListAckCmd::m_s_uOffset);
  }
}

void CPellantDlg::OnSymbolListPage(CGroupSymbolListAckCmd& page) {
  // A page that cannot be unpacked is left before the completion flag, the noted offset or the
  // symbols are touched.
  if (!page.Depack()) return;
  const bool last = page.IsFinish() != 0;
  bool complete = false;
  if (last) {
    // Being the last page is not enough: the announced total must equal the count received over
    // all pages, which is static and so shared between them. A total of 320 with 320 received is
    // complete; with 300 received it is logged and not saved.
    complete = page.GetTotal() == CGroupSymbolListAckCmd::m_s_uRevSize;
    if (!complete) {
      WriteLog(1, u"CMD_GROUP_SYMBOL_LIST error rev Offset=%d,GetAll=%d！.", int(page.GetOffset()), int(page.GetTotal()));
    }
  }
  // Follows the latest page, so a page that is not the last sets it back to FALSE.
  m_bSymbolListComplete = complete ? TRUE : FALSE;
  // With the version known, a complete list is saved and the next page is requested from this
  // page's offset. Without it, the offset is only noted, and OnListVersion later continues from
  // there.
  if (m_bListVersionMode) {
    if (complete) SaveSymbolList();
    if (!last && m_pSession)
      m_pSession->GetGroupSymbolList(0, CTradeData::GetInstance()->GetAccountGroupId(), page.GetOffset());
  } else {
    CGroupSymbolListAckCmd::m_s_uOffset = page.GetOffset();
  }
  std::vector<VRM2_DATA_SYMBOL> symbols;
  if (page.GetList(symbols)) {
    for (const VRM2_DATA_SYMBOL& s : symbols)
      LogSymbolRecord(3, FormatString(u"CMD_GROUP_SYMBOL_LIST(0x%x)", unsigned(wire::CMD_GROUP_SYMBOL_LIST)), s, false);
    // The last page finishes the loading even when the counts did not match. A mismatch withholds
    // the saving, not the symbols already received.
    LoadAllSymbol(symbols, last ? TRUE : FALSE);
  }
  // Runs on the last page even when GetList yields nothing and LoadAllSymbol, which makes the same
  // two calls, was therefore skipped.
  if (last) {
    ApplyQuoteToProducts(0);
    if (HasWindow(m_pDlgIndent.get())) m_pDlgIndent->RefreshAllProductNames();
  }
}

void CPellantDlg::OnTradeTimeListPage(CGroupTradeTimeListAckCmd& page) {
  if (!page.Depack()) return;
  std::vector<VRM2_TRADETIME_INFO> times;
  // The result is not needed: if no records come out, the vector stays empty and the loop at the
  // end adds nothing, while the paging below still goes on.
  page.GetList(times);
  const bool last = page.IsFinish() != 0;
  WriteLog(1, u"CMD_GROUP_TRADETIME_LIST count(%d),offset=%d,finished=%d", int(times.size()), int(page.GetOffset()),
           int(page.IsFinish()));
  bool complete = false;
  if (last) {
    // Completeness is judged as in OnSymbolListPage, but with the trade-time list's own static
    // counters. The two lists finish independently of each other.
    complete = page.GetTotal() == CGroupTradeTimeListAckCmd::m_s_uRevSize;
    if (!complete) {
      WriteLog(1, u"CMD_GROUP_TRADETIME_LIST error rev Offset=%d,GetAll=%d！.", int(page.GetOffset()), int(page.GetTotal()));
    }
  }
  m_bTradeTimeListComplete = complete ? TRUE : FALSE;
  CTradeData* store = CTradeData::GetInstance();
  if (m_bListVersionMode) {
    if (complete) SaveTradeTimeList();
    if (!last) {
      WriteLog(1, u"GetGroupTradeTimeList uID(%d),goupid(%d)", int(store->GetGroupInfo().id), int(m_dwGroupId));
      if (m_pSession) m_pSession->GetGroupTradeTimeList(0, m_dwGroupId, page.GetOffset());
    }
  } else {
    CGroupTradeTimeListAckCmd::m_s_uOffset = page.GetOffset();
  }
  for (const VRM2_TRADETIME_INFO& t : times) {
    store->AddTradeTime(t);
    WriteLog(1, u"TRADETIME SymbolID = %u, Enable = %d, DayOfWeek = %u, StartTime = %u, EndTime = %u, Holiday = %d",
             t.SymbolID, int(t.Enable), unsigned(t.DayOfWeek), unsigned(t.StartTime), unsigned(t.EndTime), int(t.Holiday));
  }
}

// Stores the collected list as the bytes that OnListVersion later gives to DecodeEx. Group, list
// id and version together form the key, so m_versionItem must have been set first. Without a
// collected list nothing is written.
void CPellantDlg::SaveSymbolList() {
  const auto* list = CGroupSymbolListAckCmd::m_s_pList;
  if (!list) return;
  tradelist::Save(tradelist::kSymbols, m_dwGroupId, m_versionItem.symbolListId, m_versionItem.symbolListVersion,
                  list->GetData(), list->GetByteLength());
  WriteLog(3, u"SaveSymbolList , total = %u, count = %d.", list->GetTotal(), int(list->GetCount()));
}

void CPellantDlg::SaveTradeTimeList() {
  const auto* list = CGroupTradeTimeListAckCmd::m_s_pList;
  if (!list) return;
  tradelist::Save(tradelist::kTradeTimes, m_dwGroupId, m_versionItem.tradeTimeListId, m_versionItem.tradeTimeListVersion,
                  list->GetData(), list->GetByteLength());
  WriteLog(3, u"SaveTradeTimeList , total = %u, count = %d.", list->GetTotal(), int(list->GetCount()));
}

// ---------------------------------------------------------------- symbols

void CPellantDlg::LoadAllSymbol(const std::vector<VRM2_DATA_SYMBOL>& symbols, BOOL finished) {
  // FALSE suppresses the rebuild notice for each symbol, which would otherwise go out once per
  // record of a long list.
  for (const VRM2_DATA_SYMBOL& s : symbols) ApplySymbol(s, FALSE);
  // Pages before the last one stop here. What follows needs the whole set of products and is meant
  // to run once per finished list.
  if (!finished) return;
  CTradeData* store = CTradeData::GetInstance();
  if (m_pSession) {
    // The time is taken just before the requests, so m_llListsAskedAt is no later than the moment
    // the lists were asked for.
    m_llListsAskedAt = GetServerTime();
    m_pSession->GetPositionList(0, m_dwAccountId, 0);
    m_pSession->GetOrderList(0, m_dwAccountId, 0);
  }
  // Must be set before ShowMainWindow below, which returns early without it. On a first login the
  // window usually still waits there for the positions and orders just requested.
  m_bSymbolsLoaded = TRUE;
  if (m_pSession) m_pSession->GetDealTodayList(store->GetCurrentAccount().AccID, 0);
  store->AttachPositionProducts();
  CData::GetInstance()->Init();
  ShowMainWindow();
  if (HasWindow(m_pDlgIndent.get())) m_pDlgIndent->RefreshAllProductNames();
  ApplyQuoteToProducts(0);
  GetTradeShellServices().RefreshQuoteListPages();
  WriteLog(3, u"LoadAllSymbol Finish!");
}

// Files one symbol record in the registry, the store and the settings map. A record classed as 2
// is a withdrawal and goes to RemoveSymbol. A known id is updated in place, a new one gets a
// product entry and a name alias as well. The change is made on a copy, as the digits and names
// are adjusted.
void CPellantDlg::ApplySymbol(const VRM2_DATA_SYMBOL& given, BOOL single) {
  if (ClassifySymbolRecord(given) == 2) {
    RemoveSymbol(given.id);
    return;
  }
  CInterfaceSymbol* registry = CInterfaceSymbol::GetInstance();
  CTradeData* store = CTradeData::GetInstance();
  VRM2_DATA_SYMBOL symbol = given;
  // Every window takes the product's decimals from here on: never more than a price carries.
  symbol.Digits = BYTE(TakePriceDigits(given.Digits, given.Name));
  if (registry->Find(symbol.id)) {
    // Taken before DipName may be replaced below: Name2 keeps the display name the server has just
    // sent, while DipName goes back to the one the product is filed under.
    symbol.Name2 = symbol.DipName;
    if (!registry->Update(symbol)) registry->Add(symbol);
    store->AddProductFromSymbol(symbol);
    // The product keeps the display name it was filed under.
    if (const VRM2_DATA_SYMBOL* kept = registry->Find(symbol.id)) symbol.DipName = kept->DipName;
    // Keyed by the kept display name, so an update overwrites the existing settings instead of
    // adding a second entry under a new name.
    ProductSettingsMap::Instance().Set(WideToGbk(symbol.DipName.Str()), MakeProductSettings(symbol));
  } else {
    SaveSymbolOrderInfo(symbol);
    symbol.Name2 = symbol.DipName;
    // The record must be in the registry before the product is built, because product->symbol is
    // looked up there and would otherwise be null.
    registry->Add(symbol);
    // Handed to the store by AddProduct below; this function keeps no hold on it and does not
    // delete it.
    auto* product = new ProductEntry;
    product->name = WideToGbk(symbol.Name.Str());
    product->source = WideToGbk(symbol.Source.Str());
    product->displayName = symbol.DipName;
    product->symbol = registry->Find(symbol.id);
    // Packed from the source, not from the trade name. RemoveSymbol derives its code in the same
    // way, so the two must stay alike.
    product->codeId = PackCode3(product->source);
    // The first entry of the volume list is the default, or 1.0 when the list is empty. The value
    // passes through float, so 0.1 is held as about 0.100000001.
    product->defaultVolume = symbol.volumeList.empty() ? 1.0 : double(float(symbol.volumeList.front()));
    store->AddProduct(product);
    store->AddNameAlias(WideToGbk(symbol.Name.Str()), WideToGbk(symbol.DipName.Str()));
    ProductSettingsMap::Instance().Set(WideToGbk(symbol.DipName.Str()), MakeProductSettings(symbol));
  }
  // Only a symbol that came by itself announces the rebuild. For whole lists LoadAllSymbol
  // refreshes the views once at its end.
  if (single) CDeepReportData::GetInstance()->NotifyRebuild();
}

void CPellantDlg::RemoveSymbol(DWORD symbolId) {
  CInterfaceSymbol* registry = CInterfaceSymbol::GetInstance();
  const VRM2_DATA_SYMBOL* record = registry->Find(symbolId);
  if (!record) return;
  // The code is worked out first, while the record is untouched, since it is still needed for the
  // notice after the product and the registry entry have been dealt with.
  const DWORD code = PackCode3(WideToGbk(record->Source.Str()));
  CTradeData::GetInstance()->DeleteProduct(symbolId);
  registry->MarkWithdrawn(symbolId);
  // The symbol's trade times leave with the server's own deletions (one per trade-time id).
  CDeepReportData::GetInstance()->NotifyRebuild();
  // Sent last, so that a view reacting to it finds the product already deleted and the symbol
  // marked.
  if (CKLineData* kline = CData::GetInstance()->GetKLineData()) kline->NotifyAll(kKindSymbolRemoved, LPARAM(code));
}

// ---------------------------------------------------------------- main window

void CPellantDlg::ShowMainWindow() {
  // Opens only when symbols, positions and orders are all there, so whichever arrives last
  // completes the condition. Today's deals are not waited for. Once shown, further calls stop here
  // until the next login clears the flag.
  if (!m_bSymbolsLoaded || !m_bPositionsReceived || !m_bOrdersReceived || m_bMainWindowShown) {
    WriteLog(1, u"ShowMainWindow");
    return;
  }
  // Set before the window work starts, so that a call arriving during it returns at the test
  // above.
  m_bMainWindowShown = TRUE;
  if (m_pDlgWaiting) m_pDlgWaiting->HideAnimation();
  ShowTradeWindow(m_pDlgWaiting.get(), SW_HIDE);
  // The flag is cleared before the switch is completed. The accounts are saved only after an
  // ordinary login, not after a switch.
  if (m_bAccountSwitch) {
    m_bAccountSwitch = FALSE;
    CompleteAccountSwitch();
  } else {
    CConfig::GetInstance()->SaveAccounts();
  }
  ShowTradeWindow(m_pDlgWaiting.get(), SW_HIDE);
  GetTradeShellServices().ReloadToolBar();
  m_nLinkState = 2;
  if (g_pLoginDlg) g_pLoginDlg->SetLinkState(2);
  m_wndTrade.SortAllTradeWnd();
  if (m_wndTrade.m_hWnd) m_wndTrade.ShowWindow(SW_SHOW);
  ::PostMessageW(m_hWnd, trademsg::kShowController, 0, 0);
  ConnectMessageServer();
  // The periodic work starts only once the window is up: quotes and clock every 500 ms, the server
  // time request every 30 seconds.
  SetTimer(trademsg::kTimerQuotes, 500);
  SetTimer(trademsg::kTimerClock, 500);
  SetTimer(trademsg::kTimerServerTimeRequest, 30000);
  WriteLog(1, u"ShowMainWindow");
}

void CPellantDlg::CompleteAccountSwitch() {
  TradeShellServices& shell = GetTradeShellServices();
  shell.ReloadToolBar();
  // Posted, not sent: the main window handles it after this function has returned, and so after
  // the settings below have been reloaded.
  if (HWND main = shell.GetMainWindow()) ::PostMessageW(main, kDataChangeMessage, 23, 0);
  shell.ReloadMainViewAfterSwitch();
  CConfig::GetInstance()->LoadHotKeys();
  if (HasWindow(g_pMiniMode.get())) {
    WriteLog(1, u"CDlgMiniMode:OnDataUpdate wParam=%d\n", 13);
    g_pMiniMode->RefreshCustomProductList();
    g_pMiniMode->OnAccountSwitched();
  }
  CTradeData::GetInstance()->LoadTradeSetting();
  if (HasWindow(m_pDlgIndent.get())) m_pDlgIndent->ChangeLanguage();
  shell.SyncStatusBarTimeZone();
  if (m_hWnd) ApplyTradeDialogSkins();
  if (HasWindow(m_pDlgOdd.get())) m_pDlgOdd->ClearProductBox();
  const CState* state = CState::GetInstance();
  // States 1 and 3 count as connected, the same reading as in CheckTradeConnected; any other state
  // is logged as 0.
  auto up = [](int s) { return s == 1 || s == 3 ? 1 : 0; };
  WriteLog(1, u"switch account success. realquoteconnect=%d, klinequoteconnect=%d", up(state->GetNetState()),
           up(state->GetOtherNetState()));
  FirstReqTick();
}

// ---------------------------------------------------------------- speed test

void CPellantDlg::InitSpeedTest() {
  // The interface is fetched once and kept, while the initialisation, the notify window and the
  // demo choice are renewed at each call. Results are announced to this window by
  // kSpeedTestResult.
  if (!m_pBench) m_pBench = GetPingbenchInterface();
  m_pBench->Init();
  m_pBench->SetNotifyWindow(m_hWnd, trademsg::kSpeedTestResult);
  m_pBench->SetDemo(CConfig::GetInstance()->IsDemo() ? 1 : 0);
}

void CPellantDlg::OnSpeedTestResult(WPARAM, LPARAM kind) {
  if (!m_pBench) return;
  std::vector<ServerTestResult> results;
  // The message carries only the kind; the figures are collected here. Results of other kinds are
  // fetched too but go no further, and an empty result leaves the configured servers as they are.
  m_pBench->ServerTest(FALSE, int(kind), results);
  if (kind != kPingbenchTradeKind || results.empty()) return;
  std::vector<CConfig::TradeServerEntry> servers;
  // The braces fill the entry by position, so the order address, port, delay, lost, sent must
  // match the order of its fields. The finished vector is handed over as a whole.
  for (const ServerTestResult& r : results) servers.push_back({r.address, r.port, r.delay, r.lost, r.sent});
  CConfig::GetInstance()->SetTradeServers(servers);
}
