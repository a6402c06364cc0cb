// CDHtmlDialog: a dialog whose whole client area is a web page (an HTML resource of the program or
// a page file), with the page's elements filled by id and clicks on elements reported by id. The
// latest-notice page and the message centre are such dialogs. Inner HTML set while the dialog is
// hidden or its document still loads is kept and applied when the document completes.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/webview/HtmlDocumentHost.h"
#include "platform/webview/WebView.h"
#include "platform/win/qt/Dialog.h"

// What a dialog does with a navigation its page starts: let it proceed, cancel it, cancel it and
// hide the dialog (the pages' close address), or cancel it and open the address in the desktop's
// browser.
enum class WebLinkAction { kProceed, kCancel, kHide, kOpenOutside };

class CDHtmlDialog : public CDialog {
 public:
  // `html` is the page the dialog loads when it is created (text of an HTML resource; relative
  // names resolve against `baseUrl`); empty: the dialog loads its page itself.
  CDHtmlDialog(UINT templateId, const CString& html, const CString& baseUrl);
  ~CDHtmlDialog() override;

  // The page's view, null before the dialog's window exists.
  IWebView* GetWebView() const { return m_pView.get(); }
  IHtmlDocumentHost& Document() { return m_document; }

  void LoadFromFile(const CString& path) { m_document.LoadFromFile(path); }
  void LoadFromResource(const CString& html, const CString& baseUrl) { m_document.LoadFromResource(html, baseUrl); }
  void SetElementHtml(const CString& id, const CString& html) { m_document.SetElementHtml(id, html); }
  // What was last set for the id since the page was loaded.
  CString GetElementHtml(const CString& id) const { return m_document.GetElementHtml(id); }

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  // The event map: a click on (or inside) the element of this id runs the handler.
  void BindClick(const CString& id, std::function<void()> handler) { m_clicks[id] = std::move(handler); }
  // A click on an element with an id; the base runs the bound handler.
  virtual void OnElementClicked(const CString& id);
  // A navigation is about to start: TRUE cancels it.
  virtual BOOL OnBeforeNavigate(const CString& url) { return FALSE; }
  virtual void OnDocumentComplete(const CString& url) {}
  // Carries out `action` for `url`; TRUE when the navigation is cancelled.
  BOOL ApplyLinkAction(WebLinkAction action, const CString& url);
  // Brings the parent (the dialog's, else the window's) to the foreground and hides the dialog.
  void HideToParent();

  // What the page needs from the browser layer; set before the window is created.
  WebViewKind m_viewKind = WebViewKind::Local;

 private:
  void LayoutView();

  CString m_strHtml;
  CString m_strBaseUrl;
  std::unique_ptr<IWebView> m_pView;
  HtmlDocumentHost m_document;
  std::map<CString, std::function<void()>> m_clicks;
};
