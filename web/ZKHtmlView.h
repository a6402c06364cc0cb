// CZKHtmlView: the program's browser view, placed by web dialogs over a placeholder control. It
// decides what a clicked link does (posted to itself as LinkClicked, then OnLinkClick), answers
// right-click menus by mode, shows page messages in the program's own box and answers
// window.external. CReportHtmlView serves the report page dialog, CCjrlView the calendar and help
// pages. The page itself is shown by a web view of the embedded browser layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/webview/WebView.h"
#include "platform/win/qt/Wnd.h"

// wParam: a heap copy of the clicked URL (8-bit, zero-terminated; percent-encoded, so ASCII),
// lParam 0. The receiver frees it with FreeLinkCopy; a copy never delivered is freed by the queue.
constexpr UINT LinkClicked = 0x2698;

// Posts `url` as LinkClicked to `target`; FALSE (the copy already freed) when it could not.
BOOL PostLinkCopy(HWND target, const std::string& url);
// Takes the text of a delivered LinkClicked and frees its copy.
std::string TakeLinkCopy(WPARAM wParam);
// Copies not yet freed (for tests: nothing may leak).
int LiveLinkCopies();

// TRUE for an http:// or https:// address with a host, in any case: the only addresses the
// program hands to the desktop's browser or follows from a page.
bool IsWebLink(const std::string& url);

class CZKHtmlView : public CWnd {
 public:
  CZKHtmlView();
  ~CZKHtmlView() override;

  // Replaces the dialog's child `id` with the view (same rectangle and id, visible), silent;
  // FALSE without that child or when the view could not be created (then no view exists).
  BOOL CreateFromControl(UINT id, CWnd* dialog);
  // A stand-alone view in `parent` (silent mode left as the browser has it).
  BOOL CreateStandAlone(const RECT& rect, CWnd* parent, UINT id);

  void Navigate2(const CString& url, DWORD flags = 0);
  // No history, no cache read, no cache write (flags 14).
  void NavigateNoCache(const CString& url);
  void Stop();
  CString GetLocationURL() const;
  IWebView* GetWebView() const { return view_.get(); }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // What a clicked link does (an 8-bit URL).
  virtual void OnLinkClick(const std::string& url);
  // A page message: the program's box with the view's caption; the answer goes to the page.
  virtual int OnShowMessage(const CString& text, UINT style);
  // Mode 3's menu for every kind but selected text: the base shows none.
  virtual WebMenuAnswer OnCustomContextMenu(WebMenuKind kind);
  // window.external calls; the base answers none.
  virtual void OnExternalCall(const CString& name, const std::vector<CString>& args) {}
  virtual void OnDocumentComplete(const CString& url) {}
  virtual void OnInitialUpdate() {}
  // The answer to a right-click by the context-menu mode.
  WebMenuAnswer AnswerContextMenu(WebMenuKind kind);

  int m_nContextMenuMode = 1;
  CString m_strCaption = u"ZK_View";
  DWORD m_dwHostFlags = 0x40004;
  BOOL m_bStandAlone = TRUE;
  BOOL m_bOpenLinksExternally = FALSE;
  // What the page needs from the browser layer; subclasses and owners may change it before
  // creation.
  WebViewKind m_kind = WebViewKind::Scripted;

 private:
  BOOL Attach(std::unique_ptr<IWebView> view, HWND parent, const RECT& rect, UINT id);

  std::unique_ptr<IWebView> view_;
};

// The view of the report page dialog: links with an http address open in place, without cache.
class CReportHtmlView : public CZKHtmlView {
 public:
  CReportHtmlView() { m_kind = WebViewKind::Scripted; }
  void OnLinkClick(const std::string& url) override;
  void OnExternalCall(const CString& name, const std::vector<CString>& args) override;
  // Mode 0 and the calendar page; the owning dialog navigates elsewhere right after.
  void OnInitialUpdate() override;
  int m_nPage = 1;
};

// The view of the calendar and help pages: links with an http address go to the parent window
// as LinkClicked.
class CCjrlView : public CZKHtmlView {
 public:
  CCjrlView() { m_kind = WebViewKind::Local; }
  void OnLinkClick(const std::string& url) override;
  void OnExternalCall(const CString& name, const std::vector<CString>& args) override;
  void OnInitialUpdate() override { m_nContextMenuMode = 0; }
  int m_nPage = 1;
};

// file://<program folder>/htmlpage/cjrl.html
CString CalendarPageUrl();
