/*
 * Shows report and news pages in a web view that fills the dialog, one page type at a time.
 * OpenPage stores the type in m_nPageType and navigates the view, or for type 0 starts a web
 * sign-on and hides the window. The sign-on's reply arrives through WindowProc in
 * OnDownloadFinished, which posts a message back to the dialog, and that message opens the trade
 * record in a separate modal window. ReloadPage, OnOK and OnCancel also go by m_nPageType. Closing
 * hides the window and keeps it for the next page.
 */
#include "web/DlgReportHtml.h"

#include <algorithm>
#include <cstdio>

#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Resources.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/SystemInfo.h"
#include "shell/app/CorvaneApp.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "web/DlgWkeReport.h"
#include "web/WorkAreaFit.h"

namespace dlgreporthtml {

// The account report of the session now logged in.
CString CurrentAccountReportUrl() {
  // Language, time zone and login token are read at each call, so a reload after a language change
  // gets an address with the new locale.
  return CDlgReportHtml::AccountReportUrl(CConfig::GetInstance()->GetReportRedirectUrl(), GetCurrentLanguage(),
                                          GetUserTimeZone(), CTradeData::GetInstance()->GetLoginToken());
}

// Texts of the text library.
constexpr UINT kTextTradeRecord = 15003;
constexpr UINT kTextCaption = 33348;
constexpr UINT kTextInstantNews = 46234;
constexpr UINT kTextNews = 46282;
constexpr UINT kTextComment = 46285;
constexpr UINT kTextVideo = 46288;
constexpr UINT kTextCalendar = 62100;
constexpr UINT kTextAccountReport = 64700;

// The address keys of the client file's [URL] sections, by CClientConfig::GetUrl kind.
constexpr int kUrlNewsInstant = 5;
constexpr int kUrlNewsSsjp = 6;
constexpr int kUrlNewsCjrl = 7;
constexpr int kUrlNewsComment = 8;
constexpr int kUrlNewsVideo = 9;
// Picture kinds and feature switches.
constexpr int kPicMainIcon = 13;
constexpr int kPicNewsIcon = 14;
constexpr int kPicCalendarIcon = 15;
constexpr int kFeatureVideo = 1;
constexpr int kFeatureInstantBusy = 2;
constexpr int kTextRealtimeTitle = 5;

constexpr int kWideWidth = 1210;
constexpr int kCalendarWidth = 770;
constexpr int kPageHeight = 628;
constexpr int kPlainWidth = 900;
constexpr int kPlainHeight = 320;

DialogTemplate ReportHtmlTemplate() {
  DialogTemplate t;
  // Captioned: the window manager's title bar shows the page's title and a close button (the
  // page covers the whole client, where a drawn strip would not show).
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_THICKFRAME;
  // Templates are measured in dialog units, 4 to a base width and 8 to a base height. Multiplying
  // before the integer division keeps the rounding loss below one unit.
  t.rect = {0, 0, kPlainWidth * 4 / kDialogBaseUnitX, kPlainHeight * 8 / kDialogBaseUnitY};
  t.caption = u"";
  t.Add(u"Static", u"", CDlgReportHtml::kViewId, 0, 0, kPlainWidth * 4 / kDialogBaseUnitX,
        kPlainHeight * 8 / kDialogBaseUnitY, 0);
  return t;
}

// Returns null for an empty path or a failed load. The icon is loaded without LR_SHARED, so the
// caller owns it and has to destroy it.
HICON LoadIconFile(const CString& path) {
  if (path.IsEmpty()) return nullptr;
  return static_cast<HICON>(LoadImageW(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

bool LightTheme() { return CUserUsageHabit::GetInstance()->m_nTheme == 1; }

// The address with the ticket's value masked, for the log (which may be uploaded).
CString MaskTicket(const CString& url) {
  // "x?token=AB&lang=en" becomes "x?token=***&lang=en": 6 is the length of "token=", and the value
  // runs to the next '&' or, without one, to the end. An address without "token=" comes back
  // unchanged.
  const int at = url.Find(u"token=");
  if (at < 0) return url;
  const int start = at + 6;
  int end = url.Find(u'&', start);
  if (end < 0) end = url.GetLength();
  return url.Left(start) + u"***" + url.Mid(end);
}

}  // namespace dlgreporthtml

using namespace dlgreporthtml;

CDlgReportHtml::CDlgReportHtml() : IBaseSkinDialog(kTemplateId, nullptr) {
  CClientConfig* client = CClientConfig::GetInstance();
  m_strIconPath = client->GetPicturePath(kPicMainIcon);
  if (m_strIconPath.IsEmpty()) m_strIconPath = GetAppDirectory() + u"img\\html-logo.ico";
  m_hIconMain = LoadIconFile(m_strIconPath);
  m_hIconNews = LoadIconFile(client->GetPicturePath(kPicNewsIcon));
  m_hIconCalendar = LoadIconFile(client->GetPicturePath(kPicCalendarIcon));
  // Refers to one of the three icons above and owns nothing, so the destructor must not destroy it
  // as well.
  m_hIconShown = m_hIconMain;
}

CDlgReportHtml::~CDlgReportHtml() {
  // The window goes while this class's overrides and members still exist, because destroying it
  // sends messages that reach them.
  if (m_hWnd) DestroyWindow();
  for (HICON icon : {m_hIconMain, m_hIconNews, m_hIconCalendar})
    if (icon) DestroyIcon(icon);
}

void CDlgReportHtml::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &ReportHtmlTemplate); }

BOOL CDlgReportHtml::CreateTradeWindow(UINT templateId, HWND parent) {
  RegisterTemplates();
  // Another id gets the same layout, so Create finds a template whichever id the caller passes.
  if (templateId != kTemplateId) RegisterDialogTemplate(templateId, &ReportHtmlTemplate);
  return Create(templateId, CWnd::FromHandle(parent));
}

CString CDlgReportHtml::BusyPageUrl(bool light) {
  return u"file://" + GetAppDirectory() + LanguagePageName(u"busy", light);
}

BOOL CDlgReportHtml::OnInitDialog() {
  IBaseSkinDialog::OnInitDialog();
  if (m_view.CreateFromControl(kViewId, this)) m_view.m_strCaption = LoadTextRes(kTextCaption);
  SetWindowText(LoadTextRes(kTextCaption));
  m_hIconShown = m_hIconMain;
  SizeAndCentre(kPlainWidth, kPlainHeight);
  m_view.NavigateNoCache(BusyPageUrl(LightTheme()));
  return TRUE;
}

void CDlgReportHtml::SizeAndCentre(int width, int height) { FitToWorkArea(*this, width, height); }

void CDlgReportHtml::NavigatePage(const CString& url, bool busyFirst) {
  // Without the view's window, nothing is loaded and the call is harmless, for example before the
  // dialog has been created.
  if (!m_view.m_hWnd) return;
  if (busyFirst) m_view.Navigate2(BusyPageUrl(LightTheme()));
  m_view.Navigate2(url);
}

void CDlgReportHtml::OpenPage(int pageType) {
  // Stored before the switch because the sign-on reply for type 0 is acted on only while
  // m_nPageType is still 0.
  m_nPageType = pageType;
  CClientConfig* client = CClientConfig::GetInstance();
  int width = kWideWidth;
  switch (pageType) {
    case 0:
      // Type 0 shows nothing in this dialog: it starts the sign-on and hides the window, and the
      // reply opens the page later. Guests get no sign-on.
      if (GuestMode() != 0) return;
      SetWindowText(LoadTextRes(kTextTradeRecord));
      RequestWebLogin(0);
      GetTradeShellServices().TrackUsageEvent(u"RiskControl", u"ClickTradeReport", u"1", u"");
      ShowWindow(SW_HIDE);
      return;
    case kAccountReportPage:
      if (GuestMode() != 0) return;
      SetWindowText(LoadTextRes(kTextAccountReport));
      NavigatePage(CurrentAccountReportUrl(), true);
      break;
    case 2: {
      SetWindowText(client->GetText(kTextRealtimeTitle));
      m_hIconShown = m_hIconNews;
      NavigatePage(client->GetUrl(kUrlNewsInstant), client->IsFeatureOn(kFeatureInstantBusy));
      break;
    }
    case 3: {
      if (!client->IsFeatureOn(kFeatureVideo)) return;
      SetWindowText(LoadTextRes(kTextNews));
      const CString url = client->GetUrl(kUrlNewsSsjp);
      if (!url.IsEmpty()) NavigatePage(url, true);
      break;
    }
    case 4: {
      const CString url = client->GetUrl(kUrlNewsCjrl);
      // 0 hands the address to the desktop's browser and leaves this dialog as it is; 1 loads it
      // in the view. Other values set title, icon and size and show the window without navigating.
      const int shellOpen = ReadClientIniInt(clientini::kCalendarShellOpen);
      if (shellOpen == 0) {
        ShellExecuteW(nullptr, u"open", url, nullptr, nullptr, SW_SHOW);
        return;
      }
      SetWindowText(LoadTextRes(kTextCalendar));
      m_hIconShown = m_hIconCalendar;
      if (shellOpen == 1) NavigatePage(url, true);
      width = kCalendarWidth;
      break;
    }
    case 5:
      SetWindowText(LoadTextRes(kTextComment));
      NavigatePage(client->GetUrl(kUrlNewsComment), false);
      break;
    case 6:
      if (!client->IsFeatureOn(kFeatureVideo)) return;
      SetWindowText(LoadTextRes(kTextVideo));
      NavigatePage(client->GetUrl(kUrlNewsVideo), true);
      break;
    default:
      // An unknown type keeps the title and page already there and shows the window at the plain
      // size.
      width = kPlainWidth;
      break;
  }
  // The width also selects the height: 900 goes with 320, while 1210 and 770 go with 628.
  SizeAndCentre(width, width == kPlainWidth ? kPlainHeight : kPageHeight);
  ShowWindow(SW_SHOW);
  BringWindowToTop();
}

// Unlike OpenPage, this neither resizes nor shows the window, and loads the address without the
// busy page first. Type 0 starts a new sign-on instead, and type -1 only repaints.
void CDlgReportHtml::ReloadPage() {
  CClientConfig* client = CClientConfig::GetInstance();
  CString url;
  switch (m_nPageType) {
    case 0:
      SetWindowText(LoadTextRes(kTextTradeRecord));
      RequestWebLogin(0);
      break;
    case kAccountReportPage:
      SetWindowText(LoadTextRes(kTextAccountReport));
      url = CurrentAccountReportUrl();
      break;
    case 2:
      SetWindowText(LoadTextRes(kTextInstantNews));
      url = client->GetUrl(kUrlNewsInstant);
      break;
    case 3:
      if (!client->IsFeatureOn(kFeatureVideo)) break;
      SetWindowText(LoadTextRes(kTextNews));
      url = client->GetUrl(kUrlNewsSsjp);
      break;
    case 4:
      SetWindowText(LoadTextRes(kTextCalendar));
      url = client->GetUrl(kUrlNewsCjrl);
      break;
    case 5:
      SetWindowText(LoadTextRes(kTextComment));
      url = client->GetUrl(kUrlNewsComment);
      break;
    case 6:
      if (!client->IsFeatureOn(kFeatureVideo)) break;
      SetWindowText(LoadTextRes(kTextVideo));
      url = client->GetUrl(kUrlNewsVideo);
      break;
    default:
      break;
  }
  // Empty when the type has no address, its feature is off or the client file names none; the view
  // then keeps its page.
  if (!url.IsEmpty()) NavigatePage(url, false);
  if (m_hWnd) Invalidate(FALSE);
}

void CDlgReportHtml::MakeSignOn() {
  WebSignOnOptions options;  // clears the whole sign-on state; the interface language; 2047 bytes
  options.window = m_hWnd;
  // A plain pointer: m_pTask keeps ownership. It is declared before m_pSignOn, so on destruction
  // the sign-on goes first and the task outlives it.
  options.task = m_pTask.get();
  m_pSignOn = std::make_unique<WebSignOn>(options);
}

void CDlgReportHtml::SetDownloadTask(std::unique_ptr<CHttpDownloadTask> task) {
  m_pTask = std::move(task);
  // The previous sign-on was given the replaced task's address, so a new one is made for the new
  // task.
  MakeSignOn();
}

void CDlgReportHtml::RequestWebLogin(int requestId) {
  // Task and sign-on are made at the first request and then reused by later ones.
  if (!m_pTask) m_pTask = std::make_unique<CHttpDownloadTask>();
  if (!m_pSignOn) MakeSignOn();
  m_pSignOn->RequestWebLogin(requestId);
}

CString CDlgReportHtml::TradeRecordUrl(const CString& reportBase, const CString& ticket, bool simplifiedChinese,
                                       int zoneHours, const CString& loginToken) {
  const CString lang = simplifiedChinese ? u"zh_CN" : u"zh_TW";
  // %d writes the minus itself, so only zero and above need a sign added: -5 gives GMT-5, 0 gives
  // GMT+0 and 8 gives GMT+8.
  const CString zone = zoneHours < 0 ? FormatString(u"GMT%d", zoneHours) : FormatString(u"GMT+%d", zoneHours);
  CString service = FormatString(u"%s/tradeRecord.do?locale=zh_CN&timeZones=%s", reportBase, zone);
  service += FormatString(u"&AccountSessionID=%s", GetMd5String(loginToken));
  service += u"&deviceType=PLOQ";
  // The service address has its own '?' and '&'. Encoding it whole keeps it a single parameter of
  // the login address; otherwise the server would take its parameters for those of the login call.
  const CString encoded = CString::FromUtf8(UrlEncodeUtf8(service));
  return FormatString(u"%s/rgsLogin.rgs?token=%s&lang=%s&platform=VRM2&service=%s", reportBase, ticket, lang, encoded);
}

CString CDlgReportHtml::AccountReportUrl(const CString& reportBase, int language, int zoneHours,
                                         const CString& loginToken) {
  const CString locale = language == 0 ? u"zh_CN" : language == 1 ? u"zh_TW" : u"en";
  const CString zone = zoneHours < 0 ? FormatString(u"GMT%d", zoneHours) : FormatString(u"GMT+%d", zoneHours);
  // A bare '+' in a query is commonly read as a space, so GMT+8 is sent as GMT%2B8.
  return FormatString(u"%s/accountReport.do?locale=%s&timeZones=%s&AccountSessionID=%s", reportBase, locale,
                      CString::FromUtf8(UrlEncodeUtf8(zone)), GetMd5String(loginToken));
}

void CDlgReportHtml::OpenTradeRecordPage() {
  CConfig* config = CConfig::GetInstance();
  const CString url = TradeRecordUrl(config->GetReportRedirectUrl(), config->GetReportTicket(nullptr),
                                     GetCurrentLanguage() == 0, GetUserTimeZone(),
                                     CTradeData::GetInstance()->GetLoginToken());
  // The address carries the sign-on ticket; the log can be uploaded, so it keeps none.
  WriteLog(1, u"%s", MaskTicket(url));
  m_bTradeRecordOpened = 1;
  CDlgWkeReport page(this);
  page.m_strUrl = url;
  // Blocks until the user closes the page; this dialog keeps receiving messages meanwhile.
  page.DoModal();
  // With the trade record closed, type -1 lets OnOK and OnCancel hide the dialog again and stops
  // ReloadPage from starting another sign-on.
  m_nPageType = -1;
}

// Passes a reply to the sign-on and acts once a second-step id yields a ticket. An id above 100
// opens the account page and sets `handled`; id 1 posts the trade-record message if type 0 is
// still chosen. In the other cases `handled` stays false and WindowProc gives the message to the
// base too.
void CDlgReportHtml::OnDownloadFinished(WPARAM wParam, LPARAM requestId, bool* handled) {
  if (wParam != 1) return;
  std::printf("CDlgReportHtml recv %d\n", int(requestId));
  std::fflush(stdout);
  if (!m_pSignOn) return;
  const bool second = IsSecondSignOnId(requestId);
  const WebSignOn::Outcome outcome = m_pSignOn->OnDownloadFinished(wParam, requestId);
  // First-step replies stop here: they advance the sign-on but bring no ticket to use.
  if (!second || outcome.result != WebSignOn::Result::kTicket || outcome.ticket.IsEmpty()) return;
  if (requestId > 100) {
    OpenAccountWebPage(int(requestId));
    *handled = true;
    return;
  }
  if (requestId == 1 && m_nPageType == 0 && m_view.m_hWnd) PostMessage(kMsgOpenTradeRecord, 0, 0);
}

LRESULT CDlgReportHtml::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == DownloadFinished) {
    bool handled = false;
    OnDownloadFinished(wParam, lParam, &handled);
    if (handled) return 0;
  } else if (msg == kMsgOpenTradeRecord) {
    // A newer page chosen since the reply came cancels the trade-record page.
    if (m_nPageType == 0 && m_view.m_hWnd) OpenTradeRecordPage();
    return 0;
  }
  return IBaseSkinDialog::WindowProc(msg, wParam, lParam);
}

// The base is not called, so Enter cannot end the dialog; it hides it, or does nothing while type
// 0 is current. OnCancel does the same for Escape.
void CDlgReportHtml::OnOK() {
  if (m_nPageType != 0) ShowWindow(SW_HIDE);
}

void CDlgReportHtml::OnCancel() {
  if (m_nPageType != 0) ShowWindow(SW_HIDE);
}

void CDlgReportHtml::OnClose() {
  // Stops a load still running before the page is replaced, so the old page does not go on working
  // behind the hidden window.
  m_view.Stop();
  m_view.Navigate2(CString());
  // The dark busy page in either theme: the next showing starts from it.
  m_view.Navigate2(BusyPageUrl(false));
  ShowWindow(SW_HIDE);
}

BOOL CDlgReportHtml::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_CLOSE:
      // Answered here without the base, so the close button hides the window and its view can be
      // used again.
      OnClose();
      if (result) *result = 0;
      return TRUE;
    case WM_GETMINMAXINFO:
      if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
        info->ptMinTrackSize.x = kMinTrackWidth;
        info->ptMinTrackSize.y = kMinTrackHeight;
      }
      if (result) *result = 0;
      return TRUE;
    case WM_PAINT: {
      // Constructing the paint DC validates the update region; without it Windows would keep
      // sending WM_PAINT.
      CPaintDC dc(this);  // the view covers the client area
      if (result) *result = 0;
      return TRUE;
    }
    case WM_SIZE: {
      const BOOL handled = IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
      CRect client;
      GetClientRect(&client);
      // WM_SIZE can arrive while the dialog is being created, before the view has a window.
      if (m_view.m_hWnd) m_view.MoveWindow(0, 0, client.Width(), client.Height());
      Invalidate(FALSE);
      return handled;
    }
    default:
      return IBaseSkinDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}

// The returned page has no window yet; CreateTradeWindow has to run before OpenPage can show
// anything.
std::unique_ptr<IDlgReportHtml> MakeReportHtmlPage() { return std::make_unique<CDlgReportHtml>(); }
