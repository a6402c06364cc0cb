// The periodic life of a logged-in session and the road of live quotes into trading: the
// controller's own timers (clocks, keep-alives with the silence rule, the device registration),
// the market-data stores' change notices (quotes applied to the products, positions revalued,
// the order dialogs and panel told), and the request to open the order entry (0x46F).
#include <json/json.h>

#include <memory>

#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/DataChangeKind.h"
#include "core/HttpClient.h"
#include "core/ScopedLock.h"
#include "core/Log.h"
#include "core/ServerTime.h"
#include "core/StartupConstants.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketData.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/WinThread.h"
#include "trading/PellantDlg.h"
#include "trading/PositionUpkeep.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessages.h"
#include "trading/TradeOrders.h"
#include "trading/TradeStart.h"

namespace {

CTradeData& PellantDlgTimersStore() { return *CTradeData::GetInstance(); }

// Three minutes without a keep-alive answer count as a lost session.
constexpr DWORD kKeepAliveSilenceMs = 180000;

// Callers pass the raw pointer of a dialog that may not have been created, so the HasWindow test
// has to stay ahead of GetTradeHwnd. InvalidateRect only marks the client area; the painting
// follows with the next WM_PAINT, so several calls during one update merge into one repaint.
void PellantDlgTimersRepaint(const ITradeWindow* w) {
  if (HasWindow(w)) ::InvalidateRect(w->GetTradeHwnd(), nullptr, TRUE);
}

// One device registration, on a worker of its own: the POST may take up to the client's time-out.
struct DeviceRegistration {
  // Both texts are complete UTF-8 before the thread starts, so the worker reads nothing from the
  // dialog or the store.
  std::string url;
  std::string body;
};

// Takes over the job and frees it on return. The outcome is only logged: the reply is dropped and
// a failed POST is not repeated here.
UINT RegistrationWorker(LPVOID param) {
  std::unique_ptr<DeviceRegistration> job(static_cast<DeviceRegistration*>(param));
  std::string reply;
  int length = 0;
  const int result = CHttpClient::GetInstance()->Post("", job->url.c_str(), job->body.c_str(), reply, length, true,
                                                      true, true);
  WriteLog(1, u"Login last log (%d)", result);
  return 0;
}

}  // namespace

std::string BuildDeviceRegistrationBody(const CString& phone, const CString& loginName, const std::string& version) {
  // The receiver reads the keys in this order; each value is escaped by the JSON writer.
  auto pair = [](const char* key, const std::string& value) {
    // Joined by hand because a Json::Value object would write its keys sorted by name, not in the
    // order given here. The result begins {"phone":"...","loginname":"...","appName":... without
    // spaces.
    return Json::valueToQuotedString(key) + ":" + Json::valueToQuotedString(value.c_str());
  };
  return "{" + pair("phone", phone.ToUtf8()) + "," + pair("loginname", loginName.ToUtf8()) + "," +
         pair("appName", kPackageName) + "," + pair("appVersion", version) + "," + pair("deviceType", "Ploq") + "}";
}

// ---------------------------------------------------------------- timers

void CPellantDlg::OnKeepAliveTick(int session) {
  // Sends this session's keep-alive first, then measures how long its answers have been missing.
  // The `session` value is 0 or 1 and indexes m_dwLastKeepAlive; OnTimerTick derives it from the
  // timer id.
  if (m_pSession) {
    if (session == 0) m_pSession->KeepLive(PellantDlgTimersStore().GetUserInfo().id);
    else m_pSession->Keepalive(1);
  }
  // A stamp of 0 means that there is no time to measure from, so the silence rule does not apply
  // yet. Across the wrap, a stamp of 0xFFFFFF00 and a tick count of 0x100 give 0x200, which is 512
  // ms and not a huge gap.
  const DWORD last = m_dwLastKeepAlive[session];
  // Tick counts wrap after 49 days: the difference is taken in 32 bits.
  if (last == 0 || DWORD(GetTickCount() - last) < kKeepAliveSilenceMs) return;
  // The message is posted, so its handler runs after this tick has returned. Neither the stamp nor
  // the timer is changed here: while both stay as they are, each further tick past the limit posts
  // the message again, and the handler must bear repeats.
  WriteLog(4, u"KEEPALIVE timeout DestroySocket");
  // Each session's own lost message: a silent message server must not end the trade session.
  ::PostMessageW(m_hWnd, session == 0 ? trademsg::kDisconnect0 : trademsg::kDisconnect1, WPARAM(session), 0);
}

// Collects version, user and address on the calling thread and leaves only the slow POST to
// RegistrationWorker.
void CPellantDlg::RegisterDevice() {
  const CString config = GetAppDirectory() + u"config\\zksvr.ini";
  auto version = [&config](const char16_t* key) {
    return int(GetPrivateProfileIntW(u"Version", key, 0, config.GetString()));
  };
  const LoginUserInfo user = PellantDlgTimersStore().GetUserInfo();
  auto* job = new DeviceRegistration;
  job->url = (ReadClientIniString(u"log", u"Url", u"") + u"/public/app/updateImei").ToUtf8();
  // The three version numbers are joined without separators, and a key absent from the ini file
  // counts as 0: 3, 2 and 15 give "3215".
  job->body = BuildDeviceRegistrationBody(
      user.phone, user.loginName, FormatString(u"%d%d%d", version(u"Major"), version(u"Minor"), version(u"ThirdVer")).ToUtf8());
  // Ownership passes to the worker only when the thread starts. From then on `job` must not be
  // touched, as the worker may already have deleted it when AfxBeginThread returns; on failure it
  // is still ours to delete.
  if (!AfxBeginThread(&RegistrationWorker, job)) {
    delete job;
    WriteLog(1, u"Login last log: no worker thread could be started");
  }
}

void CPellantDlg::OnTimerTick(UINT_PTR id) {
  switch (id) {
    case trademsg::kTimerQuotes:
      // Widened to 64 bits before the multiplication: a present-day time in seconds times 1000
      // does not fit in 32 bits.
      m_wndTrade.SetSvrTime(std::uint64_t(GetMarketServerTime()) * 1000);
      return;
    case trademsg::kTimerServerTimeRequest:
      if (m_pSession) m_pSession->GetServerTime(0);
      return;
    case trademsg::kTimerClock:
      g_nCurrentTimeMs = GetServerTime() * 1000;
      return;
    case trademsg::kTimerMsgSvrLogin:
      return;  // runs until the message server's login answer stops it
    case trademsg::kTimerKeepAlive0:
    case trademsg::kTimerKeepAlive1:
      // The subtraction needs the two keep-alive ids to be consecutive, with session 0 first; it
      // yields the array index 0 or 1.
      OnKeepAliveTick(int(id - trademsg::kTimerKeepAlive0));
      return;
    case trademsg::kTimerLiveRoom:
      OnLiveScheduleTimer();
      return;
    case trademsg::kTimerDeviceRegistration:
      // Killed before the work, so one start of this timer leads to one registration.
      KillTimer(id);
      RegisterDevice();
      return;
    case trademsg::kTimerLostRequests:
      TellLostRequests();
      return;
    case trademsg::kTimerSecond: {
      // Keeps ticking until the owner window is visible; with no owner, or a hidden one, the timer
      // stays alive.
      HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
      if (owner && ::IsWindowVisible(owner)) KillTimer(id);
      return;
    }
    case trademsg::kTimerLoginSettle:
      KillTimer(id);
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- quotes and data updates

void CPellantDlg::RefreshPendingRows(const std::string& symbol) {
  if (m_pDlgIndent) m_pDlgIndent->RefreshPendingOrderRows(0, symbol);
}

void CPellantDlg::RefreshPanelAccountLine() {
  if (!m_pDlgIndent) return;
  // Repaints unconditionally, unlike the quote path in ApplyQuoteToProducts, which repaints only
  // when RefreshAccountLineOnQuote returns true.
  m_pDlgIndent->RefreshAccountLine();
  PellantDlgTimersRepaint(m_pDlgIndent.get());
}

void CPellantDlg::ApplyQuote(ProductEntry* product, const MarketItem& quote, bool pendingRowsThroughHelper) {
  // The prices go into the store first, because the recalculation works from the product; the
  // dialogs are told last, when the positions already carry their new profits.
  PellantDlgTimersStore().SetProductQuote(product, quote.buyPrice, quote.sellPrice, quote.last);
  // The product's own code is passed as the pair code too, since other products may convert their
  // profit through this very product.
  RecalcProfitForQuote(product, product->codeId);
  QuoteNotice notice;
  notice.symbol = product->symbol ? WideToGbk(product->symbol->Name2.Str()) : std::string();
  notice.last = quote.last;
  // The names cross over: a customer sells at the bid and buys at the ask. A sellPrice of 1.1000
  // and a buyPrice of 1.1002 become bid 1.1000 and ask 1.1002.
  notice.bid = quote.sellPrice;
  notice.ask = quote.buyPrice;
  notice.high = quote.high;
  notice.low = quote.low;
  notice.time = quote.time;
  if (m_pDlgOdd) m_pDlgOdd->OnQuote(notice, notice.symbol);
  if (m_pDlgPingCang) m_pDlgPingCang->OnQuote(notice, notice.symbol);
  if (m_pDlgIndent) m_pDlgIndent->OnQuote(notice, int(product->codeId), product->name);
  if (pendingRowsThroughHelper) RefreshPendingRows(notice.symbol);
  else if (m_pDlgIndent) m_pDlgIndent->RefreshPendingOrderRows(0, notice.symbol);
  if (m_pDlgStopLose) m_pDlgStopLose->OnQuote(notice, notice.symbol);
}

void CPellantDlg::ApplyQuoteToProducts(int code) {
  CTradeData& store = PellantDlgTimersStore();
  CMarketData* market = CData::GetInstance()->GetMarketData();
  if (!market) return;
  MarketItem quote;
  // A non-zero code names the one product that moved; 0 goes through every product that has a
  // symbol record, using the code already stored in it.
  if (code) {
    ProductEntry* product = store.FindProductByName(UnpackCode3(DWORD(code)));
    if (!product || !market->GetOneMarket(code, &quote, &m_quoteSlot, false)) return;
    {
      // The code must be stored before ApplyQuote, which hands codeId to the pair recalculation
      // and to the panel. The lock covers this single write and is released before the dialogs are
      // called.
      CScopedLock lock(store.GetModelLock());
      product->codeId = DWORD(code);
    }
    ApplyQuote(product, quote, false);
  } else {
    for (ProductEntry* product : store.GetProducts()) {
      if (product->symbol && market->GetOneMarket(int(product->codeId), &quote, &m_quoteSlot, false))
        ApplyQuote(product, quote, false);
    }
  }
  // Done once after the loop, so a pass over many products refreshes the account a single time.
  if (m_pDlgAccount) m_pDlgAccount->RefreshAccount();
  // Without open positions a quote leaves the account line as it is: no repaint of the panel.
  if (m_pDlgIndent && m_pDlgIndent->RefreshAccountLineOnQuote()) PellantDlgTimersRepaint(m_pDlgIndent.get());
}

void CPellantDlg::RunQuotePass() {
  CData* hub = CData::GetInstance();
  CMarketData* market = hub->GetMarketData();
  CDict* dict = hub->GetDict();
  if (!market || !dict) return;
  for (ProductEntry* product : PellantDlgTimersStore().GetProducts()) {
    // This pass serves products still waiting for their first quote; quoted ones are kept current
    // by ApplyQuoteToProducts.
    if (!product->symbol || product->quoted) continue;
    const int code = int(PackCode3(product->source));
    CodeDictItem entry;
    // Only the presence of the code matters here, the entry itself is not read: a code the
    // dictionary lacks is neither quoted nor subscribed.
    if (!dict->GetOneDict(code, &entry)) continue;
    MarketItem quote;
    if (market->GetOneMarket(code, &quote, &m_quoteSlot, false)) {
      ApplyQuote(product, quote, true);
      continue;
    }
    // The pass runs again on each stored-quote notice, so the flag keeps the request from going
    // out every time. The log line below is still written on each pass that finds no quote.
    if (!product->subscribed) {
      {
        CScopedLock lock(PellantDlgTimersStore().GetModelLock());
        product->subscribed = 1;
      }
      market->CancelCodeRequest(code);
      // The subscription goes out under the code's own id, the one CancelCodeRequest cancels.
      RequestSlot slot{0, 0, code};
      market->GetOneMarket(code, &quote, &slot, true);
    }
    WriteLog(2, u"OnDataUpdate: get one market error codeid=%d", int(product->codeId));
  }
}

void CPellantDlg::OnDataUpdate(WPARAM wParam, LPARAM lParam) {
  // The low byte alone selects the kind; higher bits of wParam are ignored. For the two quote
  // kinds lParam carries the product code, or 0 for all products.
  switch (int(wParam & 0xFF)) {
    case kKindQuoteChanged:
    case kKindQuoteRefresh:
      ApplyQuoteToProducts(int(lParam));
      return;
    case kKindQuoteStored:
      RunQuotePass();
      return;
    case kKindNetStateChanged:
      RefreshPanelAccountLine();
      return;
    case kKindTradeServerState:
      if (m_pDlgIndent) m_pDlgIndent->RepaintStatusArea();
      return;
    case kKindDictSecondNotice:
      WriteLog(1, u"recv DMP_DICT.");
      FirstReqTick();
      PellantDlgTimersStore().SetDictionaryFlag(1);
      if (HasWindow(g_pMiniMode.get()))
        ::PostMessageW(g_pMiniMode->GetTradeHwnd(), kDataChangeMessage, kKindWatchCodesChanged, 0);
      if (HasWindow(m_pDlgIndent.get())) m_pDlgIndent->RefreshAllProductNames();
      return;
    case kKindTimeZoneOrTicksDropped: {
      if (m_pDlgIndent) m_pDlgIndent->RebuildTimeRows();
      // The casts give the list one common element type, as the dialogs are of different classes;
      // a null dialog stays null and is skipped by the repaint helper.
      for (const ITradeWindow* w : {static_cast<const ITradeWindow*>(m_pDlgFlashTrade.get()),
                                    static_cast<const ITradeWindow*>(m_pDlgOdd.get()),
                                    static_cast<const ITradeWindow*>(m_pDlgPingCang.get()),
                                    static_cast<const ITradeWindow*>(m_pDlgStopLose.get())})
        PellantDlgTimersRepaint(w);
      IDlgReportHtml* page = m_pDlgReport[0].get();
      if (IsTradeWindowVisible(page) && !page->IsBusy()) page->OpenPage(0);
      return;
    }
    default:
      return;
  }
}

// ---------------------------------------------------------------- order request

void CPellantDlg::OnOrderRequest(WPARAM, LPARAM lParam) {
  // The record is the receiver's: freed on every path.
  std::unique_ptr<OrderOpenRequest> request(reinterpret_cast<OrderOpenRequest*>(lParam));
  // `request` is tested for null only further down, so the checks before that must not read it.
  if (m_nSessionState[0] != sessionstate::kLoggedIn) {
    PostStatusText(TradeText(32024));
    return;
  }
  // One trade dialog at a time: the open one comes to the front and the new request is dropped,
  // not queued.
  if (!NoTradeDialogOpen()) {
    BringTradeDialogToTop();
    return;
  }
  if (!CheckTradeConnected() || !request || !m_pDlgOdd) return;
  if (!PellantDlgTimersStore().IsSymbolTradable(nullptr, request->symbol)) return;
  m_pDlgOdd->OpenOrder(*request);
  // A null parent makes the desktop the parent. This happens before the dialog is shown, so that
  // it does not first appear inside its former parent.
  if (HasWindow(m_pDlgOdd.get())) ::SetParent(m_pDlgOdd->GetTradeHwnd(), nullptr);
  ShowTradeWindow(m_pDlgOdd.get(), SW_SHOW);
}
