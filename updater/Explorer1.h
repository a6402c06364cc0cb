// CExplorer1: the update dialog's browser control. It shows the version notes page in a local
// view (no scripts, nothing fetched) and keeps the right mouse button from the page, so the page
// offers no menu of its own.
#pragma once

#include <memory>

#include "platform/webview/WebView.h"
#include "platform/win/WinMessages.h"

class CExplorer1 {
 public:
  // Creates the view as a child of `parent` over `rect` with control id `id`; FALSE when it could not.
  BOOL Create(HWND parent, const RECT& rect, UINT id);
  // Opens a page; the further arguments (flags, target frame, post data, headers) are not used.
  void Navigate(const CString& url, const CString& flags = {}, const CString& target = {}, const CString& post = {},
                const CString& headers = {});
  // The view's window, null before Create.
  HWND GetSafeHwnd() const { return m_pView ? m_pView->GetHwnd() : nullptr; }
  IWebView* GetView() const { return m_pView.get(); }
  // TRUE (handled, never delivered) for a right-button press or release aimed at the view or
  // anything inside it.
  BOOL PreTranslateMessage(const MSG* msg) const;

 private:
  std::unique_ptr<IWebView> m_pView;
};
