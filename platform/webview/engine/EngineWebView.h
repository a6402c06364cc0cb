// The engine view: a Qt WebEngine page for scripted local pages and the broker's remote pages.
// Clicks and window.external reach C++ through a web channel: a script injected at document
// creation in every frame walks up from the clicked element to the nearest anchor (cancelling
// its navigation and handing its href over) and to the nearest id, and stands in for
// window.external. Without a link handler the view then follows the link itself.
// Security: no plug-ins, no pop-up windows, unknown schemes are refused (never handed to the
// desktop), remote pages never reach file:// resources. Built only with the web engine.
// The engine starts when the view's window first shows: what the program asks of a page before
// that (loads, scripts) waits and runs then, in its order. Until the engine has loaded its first
// page (its start takes seconds), a local page asked for (the busy page) is shown in its place by
// the plain text renderer, so the window never stands empty and white meanwhile.
// Every request asks for the interface language (RequestAcceptLanguage).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/webview/WebView.h"

class QUrl;
class QWebEngineView;
class QWidget;
class QWebChannel;
class EngineWebPage;
class EngineWebView;

// What the injected script calls (through the web channel). Internal.
class EngineBridge : public QObject {
  Q_OBJECT
 public:
  explicit EngineBridge(EngineWebView* view) : view_(view) {}
  Q_INVOKABLE void link(const QString& href);
  Q_INVOKABLE void click(const QString& id);
  Q_INVOKABLE void external(const QString& name, const QVariantList& args);
  void Detach() { view_ = nullptr; }
 private:
  EngineWebView* view_;
};

class EngineWebView : public IWebView {
 public:
  EngineWebView();
  ~EngineWebView() override;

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
  const char* BackendName() const override { return "engine"; }
  bool RunsScripts() const override { return true; }

  // The engine widget (null until the view's window first showed, or after it died); for tests.
  QWebEngineView* Widget() const;
  // Whether the engine runs this view's page (its window has shown).
  bool Started() const;

  // Called by the page and the bridge.
  bool OnNavigationRequest(const QString& url, bool mainFrame, bool userInitiated);
  int OnPageMessage(const QString& text, UINT style);
  void OnConsoleError(const QString& text);
  void OnLink(const QString& href);
  void OnElementClick(const QString& id);
  void OnExternal(const QString& name, const QVariantList& args);

 private:
  void NavigateTo(const QString& url, DWORD flags, bool userInitiated);
  void Evaluate(const QString& js, std::function<void(const QVariant&)> done);
  // Puts the engine view into the host and runs what waited for it.
  void Start();
  // Until the engine's first page: the local page at `url` drawn in its place.
  void CoverWith(const QUrl& url);
  void Uncover();

  HWND hwnd_ = nullptr;
  QPointer<QWidget> host_;  // the view's place in its window, owned by the window once made
  QPointer<QWebEngineView> view_;
  EngineWebPage* page_ = nullptr;  // owned by view_
  EngineBridge* bridge_ = nullptr;  // owned by view_'s channel parent
  QPointer<QWidget> cover_;  // the stand-in page while the engine starts
  bool silent_ = false;
  bool complete_ = false;
  bool loadedOnce_ = false;  // the engine finished a page
  std::vector<std::function<void()>> waiting_;  // asked before the engine started
  QString waitingUrl_;                          // the address the waiting load goes to
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// True when the engine can be started in this process (its helper program is installed).
bool EngineAvailable();
