/*
 * Hosts a web view inside a dialog or parent window and decides what link clicks, page messages,
 * context menus and script calls do. Both ways of creating it go through Attach, which subclasses
 * the web view's window and connects its events to this class. A clicked link is copied to the
 * heap and posted as LinkClicked; PreTranslateMessage or WindowProc takes the copy back and calls
 * OnLinkClick, which the derived views replace with their own handling.
 */
#include "web/ZKHtmlView.h"

#include <atomic>
#include <cstring>

#include "controls/ShowMessageBox.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/WinApp.h"

namespace {

// Raised in PostLinkCopy and lowered in FreeLinkCopyPayload, so it returns to 0 once all posted
// copies are freed.
std::atomic<int> g_liveLinkCopies{0};

void FreeLinkCopyPayload(WPARAM wParam, LPARAM) {
  if (!wParam) return;
  delete[] reinterpret_cast<char*>(wParam);
  --g_liveLinkCopies;
}

bool ZKHtmlViewStartsWithNoCase(const std::string& s, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  // Only the text is lowered, so the prefix must be given in lower case. The cast matters because
  // tolower is undefined for negative char values.
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// The page counter's "more news": the calendar page, only while the program has a main window.
bool ZKHtmlViewMoreNews(CZKHtmlView& view, int& page) {
  CWnd* main = AfxGetMainWnd();
  if (!main || !::IsWindow(main->m_hWnd)) return false;
  ++page;
  view.Navigate2(CalendarPageUrl());
  return true;
}

}  // namespace

BOOL PostLinkCopy(HWND target, const std::string& url) {
  if (!target || url.empty()) return FALSE;
  // The size includes the terminating zero, which TakeLinkCopy relies on to find the end of the
  // text.
  char* copy = new char[url.size() + 1];
  std::memcpy(copy, url.c_str(), url.size() + 1);
  ++g_liveLinkCopies;
  return PostMessageW(target, LinkClicked, WPARAM(copy), 0, &FreeLinkCopyPayload);
}

// Takes over the buffer behind wParam and frees it, so call it once per message and do not use
// wParam afterwards.
std::string TakeLinkCopy(WPARAM wParam) {
  if (!wParam) return {};
  std::string text(reinterpret_cast<const char*>(wParam));
  FreeLinkCopyPayload(wParam, 0);
  return text;
}

int LiveLinkCopies() { return g_liveLinkCopies.load(); }

bool IsWebLink(const std::string& url) {
  std::size_t rest = 0;
  if (ZKHtmlViewStartsWithNoCase(url, "http://")) rest = 7;
  else if (ZKHtmlViewStartsWithNoCase(url, "https://")) rest = 8;
  else return false;
  return url.size() > rest && url[rest] != '/' && url[rest] != '?' && url[rest] != '#';
}

CString CalendarPageUrl() {
  CString dir = GetAppDirectory();
  // Drops a trailing slash so that the join below puts exactly one between folder and page name.
  if (!dir.IsEmpty() && dir[dir.GetLength() - 1] == u'/') dir = dir.Left(dir.GetLength() - 1);
  return u"file://" + dir + u"/" + LanguagePageName(u"cjrl");
}

CZKHtmlView::CZKHtmlView() = default;

CZKHtmlView::~CZKHtmlView() {
  // The view's window goes with the web view; this object lets go of it first.
  if (m_hWnd) UnsubclassWindow();
  view_.reset();
}

BOOL CZKHtmlView::CreateFromControl(UINT id, CWnd* dialog) {
  if (!dialog || !dialog->m_hWnd || view_) return FALSE;
  HWND placeholder = ::GetDlgItem(dialog->m_hWnd, int(id));
  if (!placeholder) return FALSE;
  // The rectangle must be read before the placeholder is destroyed. It is then converted from
  // screen to dialog coordinates, so the web view takes the same place and the same control id.
  RECT rc{};
  ::GetWindowRect(placeholder, &rc);
  ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  ::DestroyWindow(placeholder);
  if (!Attach(CreateWebView(m_kind), dialog->m_hWnd, rc, id)) return FALSE;
  m_bStandAlone = FALSE;
  view_->SetSilent(true);
  // Called only after Attach has set view_, because Navigate2 does nothing without a view.
  OnInitialUpdate();
  return TRUE;
}

BOOL CZKHtmlView::CreateStandAlone(const RECT& rect, CWnd* parent, UINT id) {
  if (!parent || !parent->m_hWnd || view_) return FALSE;
  if (!Attach(CreateWebView(m_kind), parent->m_hWnd, rect, id)) return FALSE;
  m_bStandAlone = TRUE;
  OnInitialUpdate();
  return TRUE;
}

BOOL CZKHtmlView::Attach(std::unique_ptr<IWebView> view, HWND parent, const RECT& rect, UINT id) {
  // The view stays in the local pointer until its window is created and subclassed; on failure it
  // is released and view_ remains empty.
  if (!view || !view->Create(parent, rect, id)) return FALSE;
  if (!SubclassWindow(view->GetHwnd())) return FALSE;
  view_ = std::move(view);
  // The handlers capture this object, which owns the view and releases it in its destructor.
  WebViewEvents& e = view_->Events();
  // A clicked link travels as a posted message, so OnLinkClick runs after the page's click
  // handling has returned.
  e.linkClicked = [this](const CString& href) { PostLinkCopy(m_hWnd, href.ToUtf8()); };
  e.pageMessage = [this](const CString& text, UINT style) { return OnShowMessage(text, style); };
  e.contextMenu = [this](WebMenuKind kind) { return AnswerContextMenu(kind); };
  e.externalCall = [this](const CString& name, const std::vector<CString>& args) { OnExternalCall(name, args); };
  e.documentComplete = [this](const CString& url) { OnDocumentComplete(url); };
  return TRUE;
}

void CZKHtmlView::Navigate2(const CString& url, DWORD flags) {
  if (view_) view_->Navigate(url, flags);
}

void CZKHtmlView::NavigateNoCache(const CString& url) { Navigate2(url, kWebNavNoCache); }

void CZKHtmlView::Stop() {
  if (view_) view_->Stop();
}

CString CZKHtmlView::GetLocationURL() const { return view_ ? view_->GetCurrentUrl() : CString(); }

BOOL CZKHtmlView::PreTranslateMessage(MSG* msg) {
  // CCjrlView posts the same message to its parent, so the window is compared too; a copy meant
  // for another window is left for that window to take.
  if (msg->message == LinkClicked && msg->hwnd == m_hWnd) {
    const std::string url = TakeLinkCopy(msg->wParam);
    OnLinkClick(url);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CZKHtmlView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A LinkClicked that reached the window without the pre-translate chain (a loop that does not
  // run it) is handled here, so its copy is never lost.
  if (msg == LinkClicked) {
    const std::string url = TakeLinkCopy(wParam);
    OnLinkClick(url);
    return 0;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}

void CZKHtmlView::OnLinkClick(const std::string& url) {
  // Only http and https addresses with a host go to the shell, which would otherwise open files or
  // start other registered handlers.
  if (!m_bOpenLinksExternally || !IsWebLink(url)) return;
  const CString target = CString::FromUtf8(url);
  ShellExecuteW(nullptr, u"open", target, nullptr, nullptr, SW_SHOW);
}

int CZKHtmlView::OnShowMessage(const CString& text, UINT style) {
  return ShowMessageBoxEx(text, m_strCaption, style);
}

WebMenuAnswer CZKHtmlView::OnCustomContextMenu(WebMenuKind) { return WebMenuAnswer::None; }

// The mode sets the policy: 0 shows no menu, 1 the browser's, 2 the browser's on controls and
// selected text only, 3 the host's except on selected text. Other values act like 1.
WebMenuAnswer CZKHtmlView::AnswerContextMenu(WebMenuKind kind) {
  switch (m_nContextMenuMode) {
    case 0:
      return WebMenuAnswer::None;
    case 1:
      return WebMenuAnswer::Browser;
    case 2:
      return kind == WebMenuKind::Control || kind == WebMenuKind::TextSelection ? WebMenuAnswer::Browser
                                                                                : WebMenuAnswer::None;
    case 3:
      if (kind == WebMenuKind::TextSelection) return WebMenuAnswer::Browser;
      // The host's own menu replaces the browser's, whatever it shows.
      OnCustomContextMenu(kind);
      return WebMenuAnswer::Custom;
    default:
      return WebMenuAnswer::Browser;
  }
}

// Web links open in this same view, whatever m_bOpenLinksExternally says.
void CReportHtmlView::OnLinkClick(const std::string& url) {
  if (IsWebLink(url)) NavigateNoCache(CString::FromUtf8(url));
}

void CReportHtmlView::OnExternalCall(const CString& name, const std::vector<CString>&) {
  if (name == u"GetMoreNews") ZKHtmlViewMoreNews(*this, m_nPage);
  // "ClickItem" does nothing.
}

void CReportHtmlView::OnInitialUpdate() {
  m_nContextMenuMode = 0;
  Navigate2(CalendarPageUrl());
}

void CCjrlView::OnLinkClick(const std::string& url) {
  if (!IsWebLink(url)) return;
  // The parent receives its own copy and must free it through TakeLinkCopy; without a parent the
  // click is dropped.
  if (HWND parent = ::GetParent(m_hWnd)) PostLinkCopy(parent, url);
}

void CCjrlView::OnExternalCall(const CString& name, const std::vector<CString>&) {
  if (name == u"GetMoreNews") ZKHtmlViewMoreNews(*this, m_nPage);
}
