#include "updater/Explorer1.h"

#include "platform/win/qt/Wnd.h"

BOOL CExplorer1::Create(HWND parent, const RECT& rect, UINT id) {
  if (m_pView) return FALSE;
  std::unique_ptr<IWebView> view = CreateWebView(WebViewKind::Local);
  if (!view || !view->Create(parent, rect, id)) return FALSE;
  view->SetSilent(true);
  // The right button is kept from the page (PreTranslateMessage); the menu a toolkit may still
  // raise for it is refused too.
  WebViewEvents events;
  events.contextMenu = [](WebMenuKind) { return WebMenuAnswer::None; };
  view->SetEvents(std::move(events));
  m_pView = std::move(view);
  return TRUE;
}

void CExplorer1::Navigate(const CString& url, const CString&, const CString&, const CString&, const CString&) {
  if (m_pView) m_pView->Navigate(url);
}

BOOL CExplorer1::PreTranslateMessage(const MSG* msg) const {
  const HWND view = GetSafeHwnd();
  if (!view || !msg) return FALSE;
  if (msg->message != WM_RBUTTONDOWN && msg->message != WM_RBUTTONUP) return FALSE;
  return msg->hwnd == view || ::IsChild(view, msg->hwnd);
}
