/*
 * Runs the message centre window: the user's private messages, the public notices after them, and
 * a frame with the text of the chosen one. A sign-on reply stores the web token and, when
 * m_nOpened is set, asks for the private list; that reply fills the rows, opens one and starts a
 * timer that asks for the public notices. Replies arrive as DownloadFinished, with the request id
 * in lParam. Rows are numbered from 1 through m_private and on into m_public, and the click
 * handlers and element ids depend on that numbering.
 */
#include "web/WebPageDlg1.h"

#include "core/CommonHelpers.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "core/UserUsageHabit.h"
#include "core/XmlDocument.h"
#include "marketdata/Data.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/ShellOpen.h"
#include "trading/JsonReply.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradePanelHelpers.h"
#include "web/NoticeDialogs.h"
#include "web/WebDlgResources.h"
#include "web/WebPageDlg.h"

namespace {

constexpr UINT kWebPageDlg1Caption = 61489;
// Counts the category label together with the title, see RowTitle.
constexpr int kWebPageDlg1TitleLength = 18;

DialogTemplate WebPageDlg1Template() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 849, 353};
  // Stands only until OnInitDialog sets the caption from the text library.
  t.caption = u"消息中心";
  t.fontPoints = 8;
  return t;
}

CString WebPageDlg1LocalNow() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return FormatString(u"%04d-%02d-%02d %02d:%02d:%02d", int(st.wYear), int(st.wMonth), int(st.wDay), int(st.wHour),
                      int(st.wMinute), int(st.wSecond));
}

// Serves for attribute values as well as for element text, so it is used on iframe addresses too.
CString WebPageDlg1Escape(const CString& text) { return CXmlDocument::EscapeText(text, true); }

// A message's content is the server's HTML, shown from a local file in a view that runs scripts
// and lets local pages read local files. The page's own policy turns that off for it: no script of
// its own runs (inline, handlers, javascript: addresses), it fetches and frames nothing and reads
// no local file; pictures and styles may still come from the web. The program's bridge is injected
// by the view, not by the page, and keeps working.
constexpr char kMessagePagePolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
    "img-src http: https: data:; style-src 'unsafe-inline' http: https:; font-src http: https: data:; "
    "media-src http: https:; form-action 'none'; base-uri 'none'\">";

// Puts the policy into the template's head, or at its start when it has none (the parser puts it
// in the head it makes): either way before anything the content brings. Done on the template,
// before the content is in, so no "<head>" of the content can move it.
void WebPageDlg1LockDown(std::string& page) {
  // Stays 0 when no complete head tag is found, which puts the policy at the very start of the
  // page.
  std::size_t at = 0;
  // The bound keeps page[i + 5], the character after "<head", inside the text. That character must
  // be '>' or white space, so "<header>" is passed over while "<HEAD lang=...>" matches.
  for (std::size_t i = 0; i + 5 < page.size(); ++i) {
    if (page[i] != '<') continue;
    bool head = true;
    for (int k = 0; k < 4; ++k) head = head && std::tolower(static_cast<unsigned char>(page[i + 1 + k])) == "head"[k];
    const char after = page[i + 5];
    if (!head || !(after == '>' || std::isspace(static_cast<unsigned char>(after)))) continue;
    const std::size_t end = page.find('>', i);
    if (end != std::string::npos) at = end + 1;
    break;
  }
  page.insert(at, kMessagePagePolicy);
}

// Reads a number that the service sends as text inside the "type" object: {"type":{"column":"9"}}
// gives 9 for "column". A missing object, a missing member or a value that is not a string gives
// 0, as does text that does not start with a number.
int WebPageDlg1TypeNumber(const Json::Value& element, const char* name) {
  const Json::Value& type = element.isObject() ? element["type"] : Json::Value::nullSingleton();
  if (!type.isObject()) return 0;
  const Json::Value& v = type[name];
  return v.isString() ? std::atoi(v.asCString()) : 0;
}

// The category labels' language: "zh", "tw" or "en" by the interface language.
CString WebPageDlg1LabelLanguage() {
  const int type = CTextRes::GetInstance()->GetLangType();
  return type == 2 ? u"en" : type == 1 ? u"tw" : u"zh";
}

}  // namespace

// Any language other than "en" and "tw" gets the simplified Chinese words. The default text
// doubles as the line of an empty list: EmptyRowHtml asks for subcolumn 0 to get it.
CString CategoryLabel(int subcolumn, const CString& lang) {
  if (lang == u"en") {
    switch (subcolumn) {
      case 1: return u"[Important notice]";
      case 2: return u"[Trading hours]";
      case 3: return u"[System maintenance]";
      case 4: return u"[Latest offers]";
      case 5: return u"[Deposits and withdrawals]";
      case 6: return u"[Morning news]";
      case 7: return u"[Market alert]";
      case 8: return u"[Service notice]";
      case 9: return u"[Live room news]";
      case 99: return u"[My messages]";
      default: return u"No notices or messages at present";
    }
  }
  const bool tw = lang == u"tw";
  switch (subcolumn) {
    case 1: return u"【重要公告】";
    case 2: return tw ? u"【交易時間安排】" : u"【交易时间安排】";
    case 3: return tw ? u"【系統維護公告】" : u"【系统维护公告】";
    case 4: return tw ? u"【最新優惠】" : u"【最新优惠】";
    case 5: return u"【存取款通知】";
    case 6: return tw ? u"【新聞早班車】" : u"【新闻早班车】";
    case 7: return u"【行情提醒】";
    case 8: return tw ? u"【服務提示】" : u"【服务提示】";
    case 9: return tw ? u"【直播間快訊】" : u"【直播间快讯】";
    case 99: return u"【我的消息】";
    default: return tw ? u"目前沒有公告或消息" : u"目前没有公告或消息";
  }
}

CString NewMarkHtml() {
  return FormatString(u"<img src = \"file://%s/webdlg/images/new.png\" alt=\"\">", GetModuleFolder());
}

// The bars on both sides make a plain text search exact: "|12|" is not found inside "|123|", where
// a bare 12 would be.
CString ReadKey(std::int64_t dataid) { return FormatString(u"|%lld|", static_cast<long long>(dataid)); }

// Returns the last `keep` keys of the text. With "|1||2||3|" and keep 2 the scan moves pos from 9
// to 6 to 3; the third key exceeds the limit and Mid(3) gives "|2||3|". Text with no more keys
// than that comes back whole, and so does text where the scan meets something that is not a key
// before the limit is passed.
CString KeepNewestReadKeys(const CString& text, std::size_t keep) {
  // Keys are "|id|" written one after the other; count them from the end.
  std::size_t keys = 0;
  int pos = text.GetLength();
  while (pos > 0) {
    const int close = pos - 1;
    if (text[close] != u'|') break;
    int open = close - 1;
    while (open >= 0 && text[open] != u'|') --open;
    if (open < 0) break;
    // pos still marks the start of the key accepted before this one, so the cut falls between two
    // keys.
    if (++keys > keep) return text.Mid(pos);
    pos = open;
  }
  return text;
}

// Turns UTC milliseconds into a date and time in the zone of GetTimeZoneHours; 0 in a zone of 8
// gives "1970-01-01 08:00:00". A value above the limit, or one gmtime_r cannot convert, gives an
// empty text.
CString FormatTimestamp(std::int64_t ms) {
  const std::int64_t seconds = ms / 1000;
  if (seconds > 32535244799LL) return CString();
  // The zone is added by hand, so the conversion below must stay gmtime_r; localtime_r would shift
  // the time a second time.
  const std::time_t t = static_cast<std::time_t>(seconds + std::int64_t(GetTimeZoneHours()) * 3600);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return CString();
  return FormatString(u"%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min, tm.tm_sec);
}

// The order of the tests matters: the markers are looked for anywhere in the address and before
// the web address test, so an http address that carries one is cancelled or hides the window
// instead of opening in the browser.
WebLinkAction CentreLinkPolicy(const CString& url) {
  if (url.Find(kWebCommandMarker) >= 0) return WebLinkAction::kCancel;
  if (url.Find(kWebCloseMarker) >= 0) return WebLinkAction::kHide;
  if (url.Find(kWebTypeMarker) >= 0) return WebLinkAction::kCancel;
  if (url.Find(kWebShareService) >= 0) return WebLinkAction::kCancel;
  // Only an address that is itself a web address leaves the program.
  if (IsHttpAddress(url)) return WebLinkAction::kOpenOutside;
  return WebLinkAction::kProceed;
}

CWebPageDlg1::CWebPageDlg1()
    : CDHtmlDialog(kTemplateId, LoadHtmlResource(kMessageCentrePageResource),
                   u"file://" + GetModuleFolder() + u"/webdlg/") {
  RegisterDialogTemplate(kTemplateId, &WebPageDlg1Template);
}

CWebPageDlg1::~CWebPageDlg1() = default;

// The base call comes first because the steps after it need the window and its page: the sign-on
// helper and the AddWnd calls take m_hWnd, and the clicks are bound to page elements.
BOOL CWebPageDlg1::OnInitDialog() {
  CDHtmlDialog::OnInitDialog();
  // A task given through SetDownloadTask before the window was created is kept.
  if (!m_pTask) m_pTask = std::make_unique<CHttpDownloadTask>();
  // Needed even when SetDownloadTask has already made a sign-on helper: that one may hold the
  // window handle from before creation.
  MakeSignOn();
  if (IWebView* view = GetWebView()) view->SetSilent(true);
  // The labels follow the interface language from the start, not only after a change.
  m_strLang = WebPageDlg1LabelLanguage();
  SetWindowText(CTextRes::GetInstance()->LoadStringW(kWebPageDlg1Caption, 1));
  CData::GetInstance()->AddWnd(m_hWnd);
  CUserUsageHabit::GetInstance()->AddWnd(m_hWnd);
  CConfig::GetInstance()->AddWnd(m_hWnd);
  BindClick(u"ButtonOK", [this] { CDialog::OnOK(); });
  BindClick(u"ButtonCancel", [this] { OnClose(); });
  BindClick(u"ButtonType1", [this] { OnButtonType1(); });
  BindClick(u"ButtonType2", [] {});
  BindClick(u"ButtonType3", [] {});
  // Handlers go by element id, and RowHtml gives each row the id ButtonList<n> with the same n, so
  // the id format here, in the row HTML and in MarkRowRead has to stay the same.
  for (int n = 1; n <= kMaxRows; ++n)
    BindClick(FormatString(u"ButtonList%d", n), [this, n] { OnListButtonN(n); });
  // Must come before a list reply is parsed: it loads the keys that decide which rows are new and
  // sets m_strAccount, the section StoreNewKeys writes to.
  LoadReadIds();
  ShowInitialList();
  return TRUE;
}

// WM_CLOSE and the data notification end here, while finished downloads and timers are handled and
// then still passed to the base class.
LRESULT CWebPageDlg1::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      // Returning without the base class keeps WM_CLOSE from destroying the window; it is only
      // hidden and can be shown again with its state.
      OnClose();
      return 0;
    case WM_USER + 1:
      OnDataChanged(wParam);
      return 0;
    case DownloadFinished:
      LoginWeb(wParam, lParam);
      break;
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      break;
    default:
      break;
  }
  return CDHtmlDialog::WindowProc(msg, wParam, lParam);
}

// Also forgets the row waiting to be opened, so a list reply that comes later falls back to row 1.
void CWebPageDlg1::OnClose() {
  m_nPendingPos = -1;
  HideToParent();
}

bool CWebPageDlg1::NoticeDialogsExist() { return GetLatestNoticePage() && GetMessageCentre(); }

void CWebPageDlg1::OnDataChanged(WPARAM kind) {
  switch (kind) {
    case 23:
    case 40:
      if (IsWindowVisible() && NoticeDialogsExist()) {
        CCurrentUser::GetInstance();
        ShowWebNoticePage(0, CString());
      }
      break;
    case 181:
      ReloadPage();
      break;
    default:
      break;
  }
}

// Picks the page file by the current theme. Loading it replaces the document, and with it the rows
// and the detail frame written into the old one, so a visible window asks for its content again.
void CWebPageDlg1::ReloadPage() {
  const bool light = CUserUsageHabit::GetInstance()->m_nTheme == 1;
  LoadFromFile(u"file://" + GetModuleFolder() + (light ? u"/webdlg/WebPageDlg1_white.htm" : u"/webdlg/WebPageDlg1.htm"));
  if (IsWindowVisible() && NoticeDialogsExist()) {
    CCurrentUser::GetInstance();
    ShowWebNoticePage(0, CString());
  }
}

// m_strLang has to change before the notices are shown again, because RowTitle takes the category
// label from it.
void CWebPageDlg1::RefreshLanguage() {
  m_strLang = WebPageDlg1LabelLanguage();
  SetWindowText(CTextRes::GetInstance()->LoadStringW(kWebPageDlg1Caption, 1));
  if (IsWindowVisible()) {
    CCurrentUser::GetInstance();
    ShowTradeNotice(0);
  }
}

void CWebPageDlg1::OnListButtonN(int position) {
  // Public notices count too: a user without private messages can still open them.
  if (!m_private.empty() || !m_public.empty()) {
    // Goes first because OnListButton may return early to renew the sign-on; the row loses its new
    // mark either way.
    MarkRowRead(position);
    OnListButton(position);
  } else {
    WriteDetailPage(nullptr, 1);
  }
}

// Opens a row by its number without touching its new mark; clicks come through OnListButtonN, and
// OnListReply calls it directly for the first row or the awaited one.
void CWebPageDlg1::OnListButton(int position) {
  WriteLog(2, u"[msgcentre] row %d", position);
  CString sid;
  std::int64_t signOnTime = 0;
  CConfig* config = CConfig::GetInstance();
  config->GetWebToken(sid, signOnTime);
  // One second of margin: a sign-on about to run out is renewed, and the user clicks again.
  if (m_nSignOnExpiry / 1000 - 1 <= vclock::NowUtcMs() / 1000) {
    // The expiry is in milliseconds and compared in whole seconds: with 100500 the left side is
    // 99, so the renewal starts once the clock reaches 99000. RequestWebLogin also puts the busy
    // page into the frame.
    RequestWebLogin(0);
    return;
  }
  const int privateCount = int(m_private.size());
  const MessageRecord* record = nullptr;
  // With two private messages, rows 1 and 2 are m_private[0] and [1], and row 3 is m_public[3 - 2
  // - 1], the first public notice. A number below 1 counts as row 1, and a number past both lists
  // finds no record and ends the call.
  if (position <= privateCount) {
    const int index = std::max(position, 1) - 1;
    if (index < privateCount) record = &m_private[std::size_t(index)];
  } else if (position - privateCount - 1 < int(m_public.size())) {
    record = &m_public[std::size_t(position - privateCount - 1)];
  }
  if (!record) return;
  const CString base = config->GetNewsRedirectUrl();
  const long long dataid = static_cast<long long>(record->dataid);
  CString url;
  // The message's own column chooses the service, not the list it stands in. The private service
  // takes the id as a parameter; the other one takes a JSON filter, which must be encoded because
  // of its braces and quotes.
  if (record->column == 9) {
    url = FormatString(u"%s/queryPrivateMsg/queryById?_sid=%s&dataid=%lld", base, EncodeQueryValue(sid), dataid);
  } else {
    url = FormatString(u"%s/queryMsg/query?_sid=%s&_limit=10&_skip=0&_doc=%s&_sort=%s", base, EncodeQueryValue(sid),
                       EncodeQueryValue(FormatString(u"{\"dataid\":%lld}", dataid)),
                       EncodeQueryValue(u"{\"updatetime\":-1}"));
  }
  Fetch(url, true, kDetailId);
}

// Fills the frame in one of four ways: a record with a positive dataid shows its web address or
// its HTML put into the template; any other record, or a flag other than 0, shows the "no news"
// page; no record and flag 0 shows the busy page that covers a wait.
void CWebPageDlg1::WriteDetailPage(const MessageRecord* record, int flag) {
  const bool light = CUserUsageHabit::GetInstance()->m_nTheme == 1;
  const CString folder = GetModuleFolder() + u"/webdlg/";
  const auto filePattern = [](const CString& path) {
    return FormatString(u"<iframe id=\"mainiframe\" name=\"mainiframe\" width=\"100%%\" height=\"540\" "
                        u"frameborder=\"0\" marginheight=\"0\" marginwidth=\"0\" src=\"file://%s\"></iframe>",
                        WebPageDlg1Escape(path));
  };
  const auto addressPattern = [](const CString& address) {
    // An address from a server is an attribute value: a quote cannot end it.
    return FormatString(u"<iframe id=\"mainiframe\" name=\"mainiframe\" width=\"100%%\" height=\"540\" "
                        u"frameborder=\"0\" marginheight=\"0\" marginwidth=\"0\" src=\"%s\"></iframe>",
                        WebPageDlg1Escape(address));
  };
  CString frame;
  CString source;
  if (record && record->dataid > 0) {
    const CString content = Utf8ToCString(record->content.c_str());
    if (content.Left(7) == u"http://") {
      frame = addressPattern(content);
      source = content;
    } else {
      std::string page;
      // A template that cannot be read, like a page that cannot be written further down, leaves
      // the frame and m_strFrameSource as they were.
      if (!ReadWholeFile(folder + (light ? u"right_template_white.html" : u"right_template.html"), page)) return;
      WebPageDlg1LockDown(page);
      // Title and time are server text: escaped. The content is the message's HTML.
      const auto replaceAll = [&page](const std::string& from, const std::string& to) {
        // The search goes on after the inserted text, so a value that contains its own marker
        // cannot make the loop endless.
        for (std::size_t at = page.find(from); at != std::string::npos; at = page.find(from, at + to.size()))
          page.replace(at, from.size(), to);
      };
      replaceAll("<!--ZK_TITLE-->", WebPageDlg1Escape(Utf8ToCString(record->title.c_str())).ToUtf8());
      replaceAll("<!--ZK_DATETIME-->", WebPageDlg1Escape(CString::FromUtf8(record->timeText)).ToUtf8());
      // Replaced last, so that title or time markers inside the message's HTML are not filled in.
      replaceAll("<!--ZK_CONTENT-->", record->content);
      const CString written = folder + (light ? u"right_white.html" : u"right.html");
      if (!AtomicWriteFile(written, page)) return;
      frame = filePattern(written);
      source = u"file://" + written;
    }
  } else if (flag != 0 || record) {
    const CString page = folder + (light ? u"right_noNews_white.html" : u"right_noNews.html");
    frame = filePattern(page);
    source = u"file://" + page;
  } else {
    source = u"file://" + GetAppDirectory() + LanguagePageName(u"busy", light);
    frame = addressPattern(source);
  }
  // Set before the frame is written, because OnBeforeNavigate compares the frame's navigation with
  // it. Otherwise a message that is a web address would go through CentreLinkPolicy and open in
  // the browser instead of the frame.
  m_strFrameSource = source;
  SetElementHtml(u"zk_right", frame);
  // The written page has the same path for every message of a theme, so the address alone does not
  // show that the content changed.
  Document().ReloadFrame(u"mainiframe");
}

// The sign-on helper holds a plain pointer to the task, so it has to be made again at once when
// the task is replaced.
void CWebPageDlg1::SetDownloadTask(std::unique_ptr<CHttpDownloadTask> task) {
  m_pTask = std::move(task);
  MakeSignOn();
}

// Copies the current window handle and task pointer into a new helper, so it must run again
// whenever either changes. The helper does not own the task; m_pTask does.
void CWebPageDlg1::MakeSignOn() {
  WebSignOnOptions options;
  options.clearAll = false;
  options.langFromTextLibrary = true;
  options.firstReplyLimit = 1023;
  options.window = m_hWnd;
  options.task = m_pTask.get();
  m_pSignOn = std::make_unique<WebSignOn>(options);
}

void CWebPageDlg1::Fetch(const CString& url, bool detail, int id) {
  if (!m_pTask) return;
  // OnListReply and OnDetailReply build this path again from the same window, kind and id; a
  // change on one side alone would leave the reply unread.
  const CString file = MessageRequestReplyPath(m_hWnd, detail, id);
  DeleteFileW(file.GetString());  // an unread reply of this id is never taken for the new one
  if (url.Left(7) != u"http://") m_pTask->StartPost(url, file, m_hWnd, 0, id);
  else m_pTask->StartGet(url, file, m_hWnd, id);
}

// Starts a sign-on while the frame shows the busy page. A messageId other than 0 names the private
// message to open: ParseList looks for it and turns it into a row number in m_nPendingPos. The
// returned text is empty.
CString CWebPageDlg1::RequestWebLogin(std::int64_t messageId) {
  m_nPendingPos = 0;
  m_nPendingId = messageId;
  WriteDetailPage(nullptr, 0);
  if (m_pSignOn) m_pSignOn->RequestWebLogin(0);
  return CString();
}

// Sends each finished download to its reader by request id. Sign-on ids are tested first, so they
// cannot be taken for details; after that 101 counts as a detail and 200 is ignored. A failed
// download changes nothing, and a standard exception from a reader is logged here instead of
// leaving the window procedure.
void CWebPageDlg1::LoginWeb(WPARAM wParam, LPARAM id) {
  if (wParam == 0) return;
  std::printf("CWebPageDlg1 recv %d\n", int(id));
  std::fflush(stdout);
  try {
    if (IsFirstSignOnId(id)) OnSignOnReply(int(id));
    else if (id == kPrivateListId || id == kPublicListId) OnListReply(int(id));
    else if (id == kDetailId || (id > 100 && id % 100 != 0)) OnDetailReply(int(id));
  } catch (const std::exception&) {
    WriteLog(1, u"CWebPageDlg1::LoginWeb ShowNotice2 type(%d) error ！", int(id));
  }
}

// Stores the expiry that OnListButton checks and the token and sid that later requests use. A
// reply without success changes nothing, and one without a token or sid leaves the stored pair
// alone.
void CWebPageDlg1::OnSignOnReply(int id) {
  if (!m_pSignOn) return;
  const SignOnReply reply = m_pSignOn->ReadFirstReply(id);
  if (!reply.success) return;
  if (reply.hasExpireTime) m_nSignOnExpiry = reply.expireTime;
  if (reply.token.empty() || reply.sid.empty()) return;
  CConfig* config = CConfig::GetInstance();
  config->SetWebToken(CString::FromUtf8(reply.sid), vclock::NowUtcMs() / 1000);
  config->SetWebTokenValue(CString::FromUtf8(reply.token));
  // Works once per opening: the flag is cleared before the query, so a sign-on renewed later by a
  // row click refreshes the token without loading the lists again.
  if (m_nOpened) {
    m_nOpened = 0;
    QueryPrivateList();
  }
}

void CWebPageDlg1::QueryPrivateList() {
  CString sid;
  std::int64_t signOnTime = 0;
  CConfig::GetInstance()->GetWebToken(sid, signOnTime);
  // The channel and platform parts go as they are: the service reads them so.
  Fetch(FormatString(u"%s/queryPrivateMsg/queryAll?_sid=%s&_trunc=-1&_limit=20&_skip=0&timeField=updatetime&sort=-1"
                     u"&orderByWeight=false&channel={\"PLOQ\":1}&platform={\"VRM2\":1}",
                     CConfig::GetInstance()->GetNewsRedirectUrl(), EncodeQueryValue(sid)),
        false, kPrivateListId);
}

// The company id goes into the filter without quotes, so it has to be a valid JSON value by
// itself, such as a number; the language code is quoted. The filter is encoded as a whole after it
// is put together.
CString CWebPageDlg1::QueryPublicList(int skip) {
  CConfig* config = CConfig::GetInstance();
  const CString query = EncodeQueryValue(
      FormatString(u"{\"companyId\":%s,\"lang\":\"%s\",\"channel.PLOQ\":{\"$exists\":true}}",
                   config->GetLoginCompanyId(), QueryLanguageCode()));
  Fetch(FormatString(u"%s/queryMsg/query?_limit=100&_skip=%d&_doc=%s&_sort=%s", config->GetNewsRedirectUrl(), skip,
                     query, EncodeQueryValue(u"{\"updatetime\":-1}")),
        false, kPublicListId);
  return CString();
}

// A private reply drives the next steps: it fills the rows, opens one and starts the timer for the
// public query. A public reply only adds its rows. A reply without success is logged and leaves
// rows, frame and timer alone.
void CWebPageDlg1::OnListReply(int id) {
  const std::string text = TakeMessageReply(MessageRequestReplyPath(m_hWnd, false, id));
  if (!IsSuccessReply(text)) {
    WriteLog(1, u"CWebPageDlg1::LoginWeb ShowNotice2 type(%d) fail ！", id);
    return;
  }
  if (id == kPublicListId) {
    ParsePublicList(text.c_str());
    return;
  }
  m_nPublicSkip = ParsePrivateList(text.c_str());
  if (!m_private.empty()) {
    // m_nPendingPos is 1 or more only when ParseList found the awaited message; otherwise the
    // first row opens. The public notices are not in yet, but they are numbered after the private
    // ones, so the number stays right.
    OnListButton(m_nPendingPos < 1 ? 1 : m_nPendingPos);
    m_nPendingPos = -1;
  } else {
    WriteDetailPage(nullptr, 1);
  }
  // The public notices follow every private list, also an empty one: they are the user's too.
  SetTimer(kPublicListTimer, kPublicListDelay, nullptr);
}

void CWebPageDlg1::OnDetailReply(int id) {
  const std::string text = TakeMessageReply(MessageRequestReplyPath(m_hWnd, true, id));
  if (!IsSuccessReply(text)) {
    WriteLog(1, u"CWebPageDlg1::LoginWeb ShowDetail type(%d) fail ！", id);
    return;
  }
  ShowDetail(text.c_str());
}

// Shows the first element of "data" and ignores the rest. FALSE means the reply was not a JSON
// object or reading it threw an exception, and then this method has reported nothing to the frame
// unless the exception came from writing it.
BOOL CWebPageDlg1::ShowDetail(const char* reply) {
  try {
    Json::Value root;
    if (!reply || !ParseJsonReply(reply, reply + std::strlen(reply), &root) || !root.isObject()) return FALSE;
    const Json::Value& data = root["data"];
    MessageRecord r;
    if (data.isArray() && data.size() > 0 && data[0].isObject()) {
      const Json::Value& first = data[0];
      r.dataid = JsonMemberInt64(first, "dataid");
      r.content = DupString(JsonMemberText(first, "content").c_str());
      r.url = DupString(JsonMemberText(first, "url").c_str());
      r.title = DupString(JsonMemberText(first, "title").c_str());
      r.timeText = FormatTimestamp(JsonMemberInt64(first, "updatetimestamp")).ToUtf8();
    }
    WriteDetailPage(&r, 0);
    return TRUE;
  } catch (const std::exception&) {
    WriteLog(1, u"CWebPageDlg1::ShowDetail error ！");
    return FALSE;
  }
}

void CWebPageDlg1::OnTimer(UINT_PTR id) {
  if (id != kPublicListTimer) return;
  // Windows timers repeat until they are killed, so this makes one private list lead to one public
  // query.
  KillTimer(kPublicListTimer);
  QueryPublicList(m_nPublicSkip);
}

// The owner's handle may outlive its window, hence the IsWindow test. SendMessageW returns only
// after the owner has handled the message.
void CWebPageDlg1::OnButtonType1() {
  if (m_hNotifyWnd && ::IsWindow(m_hNotifyWnd)) ::SendMessageW(m_hNotifyWnd, kNotifyMessage, 0, 0);
}

// Reads the store only while m_strReadIds is empty, so keys added in this session are not replaced
// by a second call.
void CWebPageDlg1::LoadReadIds() {
  if (!m_strReadIds.IsEmpty()) return;
  m_strAccount = CConfig::GetInstance()->GetAccountName();
  // Read whole: the stored text is kept to the newest keys when it is written.
  m_strReadIds = ReadLastReadIds(m_strAccount);
}

BOOL CWebPageDlg1::OnBeforeNavigate(const CString& url) {
  // The frame load the detail pane set up is ours, not a link the page followed.
  if (!m_strFrameSource.IsEmpty() && url == m_strFrameSource) return FALSE;
  return ApplyLinkAction(CentreLinkPolicy(url), url);
}

// Fills `list` with the valid messages and collects the keys not seen before in newKeys. Returns
// -1 for an unreadable reply, 0 when "data" is not an array, and otherwise the number of elements
// received, including those left out; three elements with one invalid give 3 and two records.
int CWebPageDlg1::ParseList(const char* reply, std::vector<MessageRecord>& list, bool privateList,
                            std::vector<CString>& newKeys) {
  Json::Value root;
  if (!reply || !ParseJsonReply(reply, reply + std::strlen(reply), &root) || !root.isObject()) return -1;
  const Json::Value& data = root["data"];
  // Comes after the parse check, so an unreadable reply keeps the records already shown.
  FreeMessageRecords(list);
  if (!data.isArray()) return 0;
  for (const Json::Value& element : data) {
    if (!element.isObject() || !JsonMemberTrue(element, "isvalid")) continue;
    if (privateList && JsonMemberTrue(element, "deleted")) continue;
    MessageRecord r;
    r.timeText = FormatTimestamp(JsonMemberInt64(element, "updatetimestamp")).ToUtf8();
    r.dataid = JsonMemberInt64(element, "dataid");
    r.content = DupString(JsonMemberText(element, "content").c_str());
    r.url = DupString(JsonMemberText(element, "url").c_str());
    r.title = DupString(JsonMemberText(element, "title").c_str());
    r.column = WebPageDlg1TypeNumber(element, "column");
    r.subcolumn = WebPageDlg1TypeNumber(element, "subcolumn");
    // Only looked up here; StoreNewKeys adds it to m_strReadIds later. A message therefore counts
    // as new in the first list that brings it and as known in later ones, whether or not its row
    // was opened.
    const CString key = ReadKey(r.dataid);
    if (m_strReadIds.Find(key) < 0) {
      r.unread = 1;
      newKeys.push_back(key);
    }
    list.push_back(std::move(r));
    // The whole id decides: message ids are 64-bit.
    if (privateList && m_nPendingId != 0 && list.back().dataid == m_nPendingId) m_nPendingPos = int(list.size());
  }
  return int(data.size());
}

// Appends the new keys at the end, which is the end KeepNewestReadKeys preserves, then writes the
// trimmed text to the account's section. Nothing is written when the result is 0 or no key is new.
void CWebPageDlg1::StoreNewKeys(int result, const std::vector<CString>& newKeys) {
  if (result <= 0 || newKeys.empty()) return;
  for (const CString& key : newKeys) m_strReadIds += key;
  m_strReadIds = KeepNewestReadKeys(m_strReadIds, kMaxReadKeys);
  WritePrivateProfileStringW(m_strAccount, u"LastReadId1", m_strReadIds, NoticeSettingsPath());
}

// Draws the private rows alone, as the public query has not been sent for this round yet. An
// unreadable reply counts as 0, so it stores no keys.
int CWebPageDlg1::ParsePrivateList(const char* reply) {
  std::vector<CString> newKeys;
  const int elements = ParseList(reply, m_private, true, newKeys);
  BuildPrivateListHtml();
  const int result = elements < 0 ? 0 : elements;
  StoreNewKeys(result, newKeys);
  return result;
}

// Redraws both lists, because the public rows continue the private numbering inside the same
// element. The result is the number of rows, not of elements received.
int CWebPageDlg1::ParsePublicList(const char* reply) {
  std::vector<CString> newKeys;
  ParseList(reply, m_public, false, newKeys);
  const int result = BuildMessageListHtml();
  StoreNewKeys(result, newKeys);
  return result;
}

// The label uses up part of the 18 characters: "【重要公告】" takes 6 and leaves 12 for the title. The
// text is cut before RowHtml escapes it, so an escape sequence is never split; the three dots come
// on top.
CString CWebPageDlg1::RowTitle(const MessageRecord& record) const {
  CString title = CategoryLabel(record.subcolumn, m_strLang) + Utf8ToCString(record.title.c_str());
  if (title.GetLength() > kWebPageDlg1TitleLength) title = title.Left(kWebPageDlg1TitleLength) + u"...";
  return title;
}

// The number in ButtonList<n> ties the row to its click handler. Only a new message gets the
// picture from NewMarkHtml, which MarkRowRead later removes.
CString CWebPageDlg1::RowHtml(int position, const MessageRecord& record) const {
  // Server text goes into rows escaped; the content never does.
  const CString title = WebPageDlg1Escape(RowTitle(record));
  const CString time = WebPageDlg1Escape(CString::FromUtf8(record.timeText));
  if (record.unread)
    return FormatString(u"<li><a href=\"#\" style=\"padding-left:0\" class=\"clearfix\"><div class=\"n-con\"><p><div "
                        u"id=ButtonList%d class=\"biaot\">%s<i>%s</i><span class=\"time\">%s</span></div></p></div></a>"
                        u"</li>",
                        position, title, NewMarkHtml(), time);
  return FormatString(u"<li><a href=\"#\" style=\"padding-left:0\"><div class=\"n-con\"><p><div id=ButtonList%d "
                      u"class=\"biaot\">%s<span class=\"time\">%s</span></div></p></div></a></li>",
                      position, title, time);
}

// Uses the id of row 1, so a click on it reaches OnListButtonN, which finds both lists empty and
// shows the "no news" page.
CString CWebPageDlg1::EmptyRowHtml() const {
  return FormatString(u"<li><a href=\"#\" ><div class=\"n-con\"><p><div id=ButtonList%d class=\"biaot\">%s<span "
                      u"class=\"time\">%s</span></div></p></div></a></li>",
                      1, CategoryLabel(0, m_strLang), WebPageDlg1LocalNow());
}

BOOL CWebPageDlg1::BuildPrivateListHtml() {
  CString html = u"<ul>";
  int position = 0;
  for (const MessageRecord& r : m_private) html += RowHtml(++position, r);
  if (m_private.empty()) html += EmptyRowHtml();
  html += u"</ul>";
  SetElementHtml(u"content-i3", html);
  return TRUE;
}

int CWebPageDlg1::BuildMessageListHtml() {
  CString html = u"<ul>";
  int position = 0;
  for (const MessageRecord& r : m_private) html += RowHtml(++position, r);
  for (const MessageRecord& r : m_public) html += RowHtml(++position, r);
  if (m_private.empty() && m_public.empty()) html += EmptyRowHtml();
  html += u"</ul>";
  SetElementHtml(u"content-i3", html);
  return int(m_private.size() + m_public.size());
}

// Gives the page one placeholder row, the label of subcolumn 6 with the current time, until a list
// reply replaces it. The frame is written only if the window is visible.
void CWebPageDlg1::ShowInitialList() {
  FreeMessageRecords(m_private);
  SetElementHtml(u"content-i3",
                 u"<ul>" +
                     FormatString(u"<li><a href=\"#\" ><div class=\"n-con\"><p align=\"left\"><div id=ButtonList%d "
                                  u"class=\"biaot\">%s<span class=\"time\">%s</span></div></p></div></a></li>",
                                  1, CategoryLabel(6, m_strLang), WebPageDlg1LocalNow()) +
                     u"</ul>");
  if (IsWindowVisible()) WriteDetailPage(nullptr, 1);
}

// Clears the mark in memory and on the page; the stored keys need no change, since StoreNewKeys
// handles them when the list arrives. FALSE means there is no such row or it was already read.
BOOL CWebPageDlg1::MarkRowRead(int position) {
  if (position <= 0) return FALSE;
  const int privateCount = int(m_private.size());
  MessageRecord* record = nullptr;
  if (position > privateCount) {
    const int index = position - privateCount - 1;
    if (index < int(m_public.size())) record = &m_public[std::size_t(index)];
  } else {
    record = &m_private[std::size_t(position - 1)];
  }
  if (!record || !record->unread) return FALSE;
  record->unread = 0;
  // Replaces only what is inside the row's element, without the new mark, so the element keeps its
  // id and the row number stays valid.
  SetElementHtml(FormatString(u"ButtonList%d", position),
                 FormatString(u"%s<span class=\"time\">%s</span>", WebPageDlg1Escape(RowTitle(*record)),
                              WebPageDlg1Escape(CString::FromUtf8(record->timeText))));
  return TRUE;
}
