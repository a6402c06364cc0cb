/*
 * Fills a dialog's client area with a web view and passes the view's events to the dialog's
 * virtual methods. OnInitDialog creates the view, sets its callbacks, attaches the document and
 * then loads the page given to the constructor, if there is one. Clicks are looked up by element
 * id in m_clicks, and each WM_SIZE fits the view to the client area again.
 */
#include "web/DHtmlDialog.h"

#include "core/Log.h"
#include "platform/win/qt/ShellOpen.h"

CDHtmlDialog::CDHtmlDialog(UINT templateId, const CString& html, const CString& baseUrl)
    : CDialog(templateId), m_strHtml(html), m_strBaseUrl(baseUrl) {}

CDHtmlDialog::~CDHtmlDialog() {
  // Detached first, so the document is not left with a pointer to the view destroyed next.
  m_document.AttachView(nullptr);
  // The view's window goes before the dialog's.
  m_pView.reset();
}

BOOL CDHtmlDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  RECT client{};
  GetClientRect(&client);
  std::unique_ptr<IWebView> view = CreateWebView(m_viewKind);
  if (!view || !view->Create(m_hWnd, client, 0)) {
    WriteLog(1, u"ERR: no web view for dialog %d", int(m_nTemplateId));
    // The dialog still opens; m_pView stays null, which LayoutView checks for.
    return TRUE;
  }
  m_pView = std::move(view);
  WebViewEvents& e = m_pView->Events();
  e.elementClicked = [this](const CString& id) { OnElementClicked(id); };
  e.beforeNavigate = [this](const CString& url, bool, bool) { return OnBeforeNavigate(url) != FALSE; };
  e.documentComplete = [this](const CString& url) { OnDocumentComplete(url); };
  // The pages cancel their context menu themselves; the dialog shows none either.
  e.contextMenu = [](WebMenuKind) { return WebMenuAnswer::None; };
  // Attached after the callbacks are set, so events of the first load already find their handlers.
  m_document.AttachView(m_pView.get());
  if (!m_strHtml.IsEmpty()) m_document.LoadFromResource(m_strHtml, m_strBaseUrl);
  return TRUE;
}

void CDHtmlDialog::OnElementClicked(const CString& id) {
  // Uses find, since indexing would add an empty handler for each unknown id.
  auto it = m_clicks.find(id);
  if (it != m_clicks.end() && it->second) it->second();
}

void CDHtmlDialog::LayoutView() {
  if (!m_pView || !m_pView->GetHwnd()) return;
  RECT client{};
  GetClientRect(&client);
  ::MoveWindow(m_pView->GetHwnd(), 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
}

BOOL CDHtmlDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_SIZE) {
    const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
    LayoutView();
    return handled;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

// TRUE means cancelled, as in OnBeforeNavigate, so an override there can return this result
// directly.
BOOL CDHtmlDialog::ApplyLinkAction(WebLinkAction action, const CString& url) {
  switch (action) {
    case WebLinkAction::kCancel:
      return TRUE;
    case WebLinkAction::kHide:
      ShowWindow(SW_HIDE);
      return TRUE;
    case WebLinkAction::kOpenOutside:
      ShellExecuteW(nullptr, u"open", url, nullptr, nullptr, SW_SHOWNORMAL);
      return TRUE;
    case WebLinkAction::kProceed:
    default:
      return FALSE;
  }
}

void CDHtmlDialog::HideToParent() {
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!parent) parent = ::GetParent(m_hWnd);
  if (parent) ::SetForegroundWindow(parent);
  ShowWindow(SW_HIDE);
}
