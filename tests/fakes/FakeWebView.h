// FakeWebView: the headless web view for tests. It records navigations, scripts and frame reloads,
// holds the id -> inner-HTML map, completes documents on the next turn of the message loop (or
// when the test says), and lets tests fire what a page would: clicks with the element path the
// layer walks, before-navigate, page messages, external calls and context menus. Its window
// paints the page's body background, so window pictures show where the page is.
#pragma once

#include <QFile>
#include <QTimer>
#include <QApplication>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "platform/webview/HtmlSource.h"
#include "platform/webview/WebView.h"
#include "platform/webview/WebViewWindow.h"
#include "platform/win/qt/NativeWindow.h"

class FakeWebView : public IWebView {
 public:
  struct Navigation {
    CString url;
    DWORD flags = 0;
  };
  // One element of a click's path, from the clicked element up to the document.
  struct Element {
    CString tag;   // "img", "a", "div", ...
    CString id;    // "" when none
    CString href;  // anchors only
  };

  ~FakeWebView() override {
    delete content_.data();
    DestroyWebViewWindow(hwnd_);
  }

  BOOL Create(HWND parent, const RECT& rect, UINT id) override {
    if (hwnd_) return FALSE;
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    hwnd_ = CreateWebViewWindow(parent, rect, id, content);
    if (!hwnd_) {
      delete content;
      return FALSE;
    }
    content_ = content;
    Paint();
    return TRUE;
  }
  HWND GetHwnd() const override { return hwnd_; }

  void Navigate(const CString& url, DWORD flags = 0) override {
    navigations.push_back({url, flags});
    current_ = url;
    source_.clear();
    QFile f(url.Find(u"file://") == 0 ? ToQString(url).mid(7) : ToQString(url));
    if (f.open(QIODevice::ReadOnly)) source_ = QString::fromUtf8(f.readAll());
    StartDocument();
  }
  void LoadHtml(const CString& html, const CString& baseUrl) override {
    loadedHtml.push_back(html);
    current_ = baseUrl;
    source_ = ToQString(html);
    StartDocument();
  }
  void Stop() override { ++stops; }
  CString GetCurrentUrl() const override { return current_; }
  bool IsDocumentComplete() const override { return complete_; }
  void SetSilent(bool silent) override { silent_ = silent; }
  bool GetSilent() const override { return silent_; }

  void SetElementInnerHtml(const CString& id, const CString& html) override { innerHtml[id] = html; }
  void GetElementInnerHtml(const CString& id, WebResultCallback done) override {
    auto it = innerHtml.find(id);
    if (it != innerHtml.end()) {
      if (done) done(true, it->second);
      return;
    }
    int b = 0, e = 0;
    const bool found = htmlsource::FindElementContent(source_, ToQString(id), &b, &e);
    if (done) done(found, found ? FromQString(source_.mid(b, e - b)) : CString());
  }
  void RunScript(const CString& script, WebResultCallback done = {}) override {
    scripts.push_back(script);
    if (done) done(bool(scriptAnswer), scriptAnswer ? scriptAnswer(script) : CString());
  }
  void ReloadFrame(const CString& name) override { reloadedFrames.push_back(name); }
  const char* BackendName() const override { return "fake"; }
  bool RunsScripts() const override { return false; }

  // --- what the test drives
  // Documents complete on their own (on the next loop turn) unless this is false; then
  // CompleteNow does it.
  bool autoComplete = true;
  void CompleteNow() {
    complete_ = true;
    if (events_.documentComplete) events_.documentComplete(current_);
  }
  // A click on the first element of `path`, walked up as the layer does: the nearest anchor
  // (not an in-page "#" one) raises linkClicked and is cancelled when a handler is set, the
  // nearest id raises elementClicked; an anchor not cancelled then navigates as a browser would
  // (before-navigate first). Returns whether the page's own handling ran.
  bool FireClick(const std::vector<Element>& path) {
    const Element* anchor = nullptr;
    const Element* withId = nullptr;
    for (const Element& e : path) {
      if (!withId && !e.id.IsEmpty()) withId = &e;
      if (!anchor && (e.tag == u"a" || e.tag == u"A") && !e.href.IsEmpty()) anchor = &e;
    }
    bool runs = true;
    if (anchor && anchor->href.GetAt(0) != u'#' && events_.linkClicked) {
      runs = false;
      events_.linkClicked(EncodeWebAddress(anchor->href));
    }
    if (withId && events_.elementClicked) events_.elementClicked(withId->id);
    if (runs && anchor && anchor->href.GetAt(0) != u'#') FireBeforeNavigate(anchor->href, true, true);
    return runs;
  }
  // A navigation the page starts; returns whether the host cancelled it (else it is recorded).
  bool FireBeforeNavigate(const CString& url, bool mainFrame = true, bool userInitiated = true) {
    if (events_.beforeNavigate && events_.beforeNavigate(url, mainFrame, userInitiated)) return true;
    if (mainFrame) Navigate(url);
    return false;
  }
  int FirePageMessage(const CString& text, UINT style) {
    return events_.pageMessage ? events_.pageMessage(text, style) : IDOK;
  }
  void FireExternal(const CString& name, const std::vector<CString>& args = {}) {
    if (events_.externalCall) events_.externalCall(name, args);
  }
  WebMenuAnswer FireContextMenu(WebMenuKind kind) {
    return events_.contextMenu ? events_.contextMenu(kind) : WebMenuAnswer::Browser;
  }

  std::vector<Navigation> navigations;
  std::vector<CString> loadedHtml;
  std::map<CString, CString> innerHtml;
  std::vector<CString> scripts;
  std::vector<CString> reloadedFrames;
  std::function<CString(const CString& script)> scriptAnswer;  // null: scripts fail
  int stops = 0;

 private:
  void StartDocument() {
    complete_ = false;
    Paint();
    if (!autoComplete) return;
    const unsigned generation = ++generation_;
    std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(0, qApp, [this, alive, generation] {
      if (!alive.expired() && generation == generation_) CompleteNow();
    });
  }
  void Paint() {
    if (!content_) return;
    QPalette pal = content_->palette();
    const QColor bg(htmlsource::BodyBackground(source_));
    pal.setColor(QPalette::Window, bg.isValid() ? bg : QColor(Qt::white));
    content_->setPalette(pal);
  }

  HWND hwnd_ = nullptr;
  QPointer<QWidget> content_;
  CString current_;
  QString source_;
  bool complete_ = false;
  bool silent_ = false;
  unsigned generation_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
