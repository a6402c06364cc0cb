/*
 * Carries order, account page, menu and reset requests from the rest of the program to the trading
 * side, starting from a quote code, page id or menu text. Both order paths run CheckQuoteCode
 * first, then part: one opens the order entry, the other also needs a trade connection and submits
 * at once. The disclaimer runner and the window kind tests sit in function-local statics filled by
 * setters; until then the disclaimer counts as declined and no window matches.
 * RegisterTradeOrderOpeners puts two thin adapters over the same order functions, so charts and
 * quote board share their checks.
 */
#include "trading/TradeHelperFunctions.h"

#include <array>

#include "chartwnd/ChartOrderOpener.h"
#include "controls/OpenWebPage.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/UnboundSeam.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/State.h"
#include "platform/win/qt/ShellOpen.h"
#include "quoteboard/QuoteBoardOrders.h"
#include "shell/TradeSymbolMapping.h"
#include "trading/LoginDlg.h"
#include "trading/PellantDlg.h"
#include "trading/ProductHelpers.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeMessages.h"
#include "trading/TradeOrders.h"
#include "trading/TradePanelHelpers.h"

namespace {

// Pointer and window are tested separately because the controller object can exist without a
// window; callers then need a single null test.
CPellantDlg* ControllerWithWindow() {
  return g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd()) ? g_pPellantDlg : nullptr;
}

// The direction of an order for a side code: 0 buy (1), 1 sell (2), anything else none (0).
int DirectionOf(int side) { return side == 0 ? 1 : side == 1 ? 2 : 0; }

// The dictionary's view of a quote code for the order openers: false for an unknown code;
// `quotesOnly` for a mapped product of kind 3, after the user was told; `symbol` the trade symbol,
// empty when the code does not map. Every opener of an order passes here, the one-click ones too,
// so a product for quotes only is refused before anything is sent.
bool CheckQuoteCode(int codeId, std::string* symbol, bool* quotesOnly) {
  CodeDictItem entry;
  CDict* dict = CData::GetInstance()->GetDict();
  if (!dict || !dict->GetOneDict(codeId, &entry)) return false;
  const bool mapped = CodeIdToTradeSymbol(codeId, *symbol);
  // Whatever a failed mapping left in the string is dropped, so callers can rely on empty meaning
  // unmapped.
  if (!mapped) symbol->clear();
  *quotesOnly = mapped && (entry.byType[2] == 3 || IsTradableQuoteCode(codeId));
  // The result is still true after this message, so a caller must test `quotesOnly` as well as the
  // return value.
  if (*quotesOnly) GetTradeShellServices().ShowMessageBox(TradeText(32030), 0, nullptr);
  return true;
}

// Web addresses go outside only as http or https.
void OpenWebAddress(const CString& address, const char16_t* what) { OpenWebPage(address, nullptr, what); }

// Returns a reference to the stored function pointer, so the setter assigns through it and the
// readers see the same slot. Being created on first use, it is ready even for a registration made
// during static initialisation.
int (*&DisclaimerRunner())() {
  static int (*run)() = nullptr;
  return run;
}

// Value-initialised, so each slot starts as null and IsTradeWindow skips it until a test is set.
std::array<TradeWindowKindTest, std::size_t(TradeWindowSlot::kCount)>& KindTests() {
  static std::array<TradeWindowKindTest, std::size_t(TradeWindowSlot::kCount)> tests{};
  return tests;
}

// The trade helpers behind the charts' order openers.
class TradeOrderOpeners : public IChartOrderOpener {
 public:
  // The leading :: is essential: without it the call would find this member again and recurse
  // without end.
  void OpenOrderDialog(int codeId, int direction, int range) override { ::OpenOrderDialog(codeId, direction, range); }
  bool OpenOrderDialogAtPrice(int codeId, int direction, int range, double volume) override {
    return ::OpenOrderDialogAtPrice(codeId, direction, range, volume) != FALSE;
  }
  // IDCANCEL is 2, not 0, so passing the dialog result on unchanged would make a refusal look like
  // consent.
  int ShowOneClickDisclaimer() override { return RunTradeDisclaimer() == IDOK ? 1 : 0; }
};

// The quote board's openers. A tile's one-click order carries the account kind's range, as the
// chart's does: a range of 0 would let the server fill it at any price.
class QuoteBoardOrderOpeners : public IQuoteBoardOrders {
 public:
  void OpenOrderDialog(int codeId, int direction, int range) override { ::OpenOrderDialog(codeId, direction, range); }
  // The caller's range is left unnamed and ignored; the one looked up from the account kind is
  // used instead.
  bool OpenOrderDialogAtPrice(int codeId, int direction, int, double volume) override {
    const int range = AccountKindRangeOfCode(DWORD(codeId));
    // A negative range means none was found, so the order is refused with a message before
    // anything is submitted.
    if (range < 0) {
      GetTradeShellServices().ShowMessageBox(TradeText(65734), 0, nullptr);
      return false;
    }
    return ::OpenOrderDialogAtPrice(codeId, direction, range, volume) != FALSE;
  }
};

}  // namespace

// A probe is passed rather than a value, so a runner registered later is still seen.
const SeamSlot kTradeDisclaimerSlot("TradeDisclaimer", [] { return DisclaimerRunner() != nullptr; });

int RunTradeDisclaimer() { return DisclaimerRunner() ? DisclaimerRunner()() : IDCANCEL; }

void SetTradeDisclaimerRunner(int (*run)()) { DisclaimerRunner() = run; }

BOOL IsTradeLoggedOut() {
  if (!g_pPellantDlg) return FALSE;
  // A controller without its window also gives FALSE, so FALSE alone does not prove a login.
  return ::IsWindow(g_pPellantDlg->GetSafeHwnd()) && g_pPellantDlg->m_nSessionState[0] != sessionstate::kLoggedIn;
}

BOOL IsConnectionLost() {
  // Net state 4: the market connection broke (the frame then goes back to the login window).
  return IsTradeLoggedOut() || CState::GetInstance()->GetNetState() == 4;
}

void ShowTradeNotice(int kind) {
  if (g_pPellantDlg && g_pPellantDlg->m_bNoticeFlag) ShowWebNoticePage(kind, CString());
}

void DiscardString(std::string) {}

void OpenOrderDialog(int codeId, int side, int range) {
  std::string symbol;
  bool quotesOnly = false;
  // An unmapped code passes this check and reaches the order entry with an empty symbol. Side 1,
  // for example, goes on as direction 2.
  if (!CheckQuoteCode(codeId, &symbol, &quotesOnly) || quotesOnly) return;
  OpenOrderEntry(DWORD(codeId), DirectionOf(side), range, symbol);
}

BOOL OpenOrderDialogAtPrice(int codeId, int side, int range, double lots) {
  std::string symbol;
  bool quotesOnly = false;
  if (!CheckQuoteCode(codeId, &symbol, &quotesOnly) || quotesOnly) return FALSE;
  // Tested after the quote code, so a quotes-only product gets its own message even while
  // disconnected. The symbol is not used further here: the submit works from the code id.
  if (!CheckTradeConnected()) return FALSE;
  return SubmitOneClickOrder(DWORD(codeId), DirectionOf(side), range, lots) ? TRUE : FALSE;
}

void OpenAccountWebPage(int pageId) {
  CConfig* config = CConfig::GetInstance();
  const CString ticket = config->GetReportTicket(nullptr);
  const CString base = config->GetReportRedirectUrl();
  // Without a ticket there is nothing to sign on with, so the bare base address is opened whatever
  // the page id.
  if (ticket.IsEmpty()) {
    OpenWebAddress(base, u"Account page");
    return;
  }
  const CString language = CClientConfig::GetInstance()->GetClientType() == 2 ? u"zh_CN" : u"zh_TW";
  CClientConfig* client = CClientConfig::GetInstance();
  CString address;
  if (pageId == 101) {
    CString service = client->GetUrlByKey(u"FrontCunkuan");
    const CString digest = GetMd5String(CTradeData::GetInstance()->GetLoginToken());
    // An empty digest adds no session parameter. Otherwise it follows "?" when the configured text
    // is empty and "&" when it is not, which presumes that text already opens a query.
    if (!digest.IsEmpty())
      service += FormatString(service.IsEmpty() ? u"?AccountSessionID=%s" : u"&AccountSessionID=%s", digest);
    // The base is used twice, for the sign-on page and for the target in `service`. The extra
    // query is URL-encoded so that its own "&" stays inside `service` instead of starting a new
    // outer parameter.
    address = FormatString(
        u"%s/rgsLogin.rgs?lang=%s&platform=VRM2&pageType=normal&token=%s&service=%s/fundDepositOnline.do%s", base,
        language, ticket, base, CString::FromUtf8(UrlEncodeUtf8(service)));
  } else {
    struct Page {
      int id;
      const char16_t* format;
      const char16_t* key;
    };
    static const Page kPages[] = {
        {201, u"%s/rgsLogin.rgs?lang=%s&platform=VRM2&pageType=normal&token=%s&service=%s/fundDrawings.do", u"FrontQukuan"},
        {301, u"%s/rgsLogin.rgs?lang=%s&platform=VRM2&pageType=normal&token=%s&service=%s/updatePassWord.do",
         u"FrontModifyPwd"},
        {401, u"%s/rgsLogin.rgs?lang=%s&platform=VRM2&pageType=normal&token=%s&service=%s/personaInfo.do",
         u"FrontModifyInfo"},
        {601, u"%s/rgsLogin.rgs?lang=%s&platform=VRM2&pageType=normal&token=%s&service=%s/recommendActivity.do",
         u"Friend"},
        // 501 and every other page: the customer centre.
        {0, u"%s/rgsLogin.rgs?lang=%s&platform=VRM2&pageType=normal&token=%s&service=%s/index.do", u"FrontIndex"},
    };
    // The search starts on the last row, so an id without a row, such as 501, keeps the customer
    // centre. That row must stay last.
    const Page* page = &kPages[std::size(kPages) - 1];
    for (const Page& p : kPages)
      if (p.id == pageId) page = &p;
    // The configured text is appended after formatting, so a percent sign in it is not read as a
    // format directive.
    address = FormatString(page->format, base, language, ticket, base) + client->GetUrlByKey(page->key);
  }
  OpenWebAddress(address, u"Account page");
}

void OpenAccountMenuPage(const CString& text) {
  // These ids go to the controller's OpenTradeWebPage and are not those of OpenAccountWebPage:
  // withdrawal is 200 here and 201 there.
  static const std::pair<const char16_t*, int> kPages[] = {{u"存款", 100},         {u"取款", 200},     {u"更改密码", 300},
                                                           {u"更改个人资料", 400}, {u"客户中心", 500}, {u"推荐好友", 600}};
  for (const auto& [menu, page] : kPages) {
    if (text != menu) continue;
    if (g_pPellantDlg) g_pPellantDlg->OpenTradeWebPage(page);
    return;
  }
  // Unlike the pages above, the online service needs no controller.
  if (text != u"在线客服") return;
  OpenWebAddress(CClientConfig::GetInstance()->GetUrl(12), u"Online service");
  GetTradeShellServices().TrackUsageEvent(u"Advisory", u"Begin", u"Live800", u"");
}

void SetTradeWindowKindTest(TradeWindowSlot slot, TradeWindowKindTest test) {
  // The bound keeps kCount from writing past the array. A later call replaces the slot's test, and
  // null empties it.
  if (slot < TradeWindowSlot::kCount) KindTests()[std::size_t(slot)] = test;
}

BOOL IsTradeWindow(const CWnd* object) {
  // Registered tests therefore never receive a null object.
  if (!object) return FALSE;
  for (TradeWindowKindTest test : KindTests())
    if (test && test(object)) return TRUE;
  return FALSE;
}

void ResetTradeSession() {
  CPellantDlg* c = ControllerWithWindow();
  if (!c) return;
  WriteLog(1, u"Reset.");
  // Keep this order: the windows close while the session data still stands, and the data is reset
  // only after the sessions are stopped.
  c->CloseTradeWindows();
  c->StopSessions();
  c->ResetSessionData();
  if (g_pLoginDlg) g_pLoginDlg->SetLinkState(0);
  // Comes last, so whatever reacts to the new login state finds the reset already done.
  SetLoginState(0, 4, 1);
}

void ShowCodeInViews(int codeId, int flag) {
  TradeShellServices& shell = GetTradeShellServices();
  if (ControllerWithWindow() && shell.HasMainView()) shell.ShowCode(codeId, flag);
}

void RegisterTradeOrderOpeners() {
  // Static because the registries receive their addresses: the objects must outlive this call, and
  // a repeated call registers the same two again.
  static TradeOrderOpeners openers;
  static QuoteBoardOrderOpeners boardOpeners;
  SetQuoteBoardOrders(&boardOpeners);
  SetChartOrderOpener(&openers);
}
