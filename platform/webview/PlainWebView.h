// The plain view: a text browser that shows local pages and HTML text without running scripts.
// It renders a held source, so element edits, frames and in-page anchors work on that text:
// inner HTML set by id edits the source and re-renders (the scroll position kept); an <iframe>
// with a local src shows that file's body in place, one level deep; an anchor with href "#"
// reports a click on the first element with an id inside it. A remote address shows a small
// local page with the address as a link; nothing is fetched from the network.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

#include "platform/webview/WebView.h"

class PlainBrowserWidget;
class QTextBrowser;

class PlainWebView : public IWebView {
 public:
  PlainWebView();
  ~PlainWebView() override;

  BOOL Create(HWND parent, const RECT& rect, UINT id) override;
  HWND GetHwnd() const override { return hwnd_; }
  void Navigate(const CString& url, DWORD flags = 0) override;
  void LoadHtml(const CString& html, const CString& baseUrl) override;
  void Stop() override;
  CString GetCurrentUrl() const override;
  bool IsDocumentComplete() const override { return complete_; }
  void SetSilent(bool silent) override { silent_ = silent; }
  bool GetSilent() const override { return silent_; }
  void SetElementInnerHtml(const CString& id, const CString& html) override;
  void GetElementInnerHtml(const CString& id, WebResultCallback done) override;
  void RunScript(const CString& script, WebResultCallback done = {}) override;
  void ReloadFrame(const CString& name) override;
  const char* BackendName() const override { return "plain"; }
  bool RunsScripts() const override { return false; }

  // The source as held (before frames are inlined); for tests.
  const QString& Source() const { return source_; }
  // The widget (null before Create or after the window died); for tests that click.
  QTextBrowser* Widget() const;

  // Called by the widget.
  void OnAnchorClicked(const QUrl& href);
  WebMenuAnswer OnContextMenu(WebMenuKind kind);
  QUrl BaseUrl() const { return base_; }

 private:
  void NavigateTo(const CString& url, bool userInitiated);
  void Show(const QString& source, const QUrl& url);
  void Render(bool keepScroll);
  void ScheduleComplete();

  HWND hwnd_ = nullptr;
  QPointer<PlainBrowserWidget> widget_;
  QString source_;
  QUrl url_;
  QUrl base_;
  bool silent_ = false;
  bool complete_ = false;
  unsigned generation_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
