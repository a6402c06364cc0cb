// The engine view: a Qt WebEngine page for scripted local pages and the broker's remote pages.
// Clicks and window.external reach C++ through a web channel: a script injected at document
// creation in every frame walks up from the clicked element to the nearest anchor (cancelling
// its navigation and handing its href over) and to the nearest id, and stands in for
// window.external. Without a link handler the view then follows the link itself.
// Security: no plug-ins, no pop-up windows, unknown schemes are refused (never handed to the
// desktop), remote pages never reach file:// resources. Built only with the web engine.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

#include "platform/webview/WebView.h"

class QWebEngineView;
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

  // The engine widget (null before Create or after its window died); for tests.
  QWebEngineView* Widget() const;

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

  HWND hwnd_ = nullptr;
  QPointer<QWebEngineView> view_;
  EngineWebPage* page_ = nullptr;  // owned by view_
  EngineBridge* bridge_ = nullptr;  // owned by view_'s channel parent
  bool silent_ = false;
  bool complete_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// True once the engine could be started in this process (the first engine view starts it).
bool EngineAvailable();
