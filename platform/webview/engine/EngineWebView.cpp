/*
 * Shows pages in Qt WebEngine inside a host widget and starts the engine when that host is first
 * shown. Requests made earlier wait as closures in waiting_; Start builds the view, page, channel
 * and injected script, then runs them in order. The script sends clicks, links and window.external
 * calls through EngineBridge to the view's On... methods, which raise the events. Until a first
 * load succeeds, a small local page may be covered by a plain text rendering of it. Callbacks that
 * may outlive the view test a weak pointer to alive_ before touching it.
 */
#include "platform/webview/engine/EngineWebView.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLibraryInfo>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTextBrowser>
#include <QTextFrame>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

#include "platform/webview/WebViewWindow.h"
#include "platform/win/RequestLanguage.h"
#include "platform/win/LogSink.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

bool g_engineFailed = false;

// The text is wrapped in a one-element list to make a JSON document, then the brackets are cut
// off: a"b becomes ["a\"b"] and then "a\"b".
QString JsString(const QString& s) {
  // A JSON string literal is a valid script string literal.
  return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{s}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

bool IsRemote(const QUrl& url) { return url.scheme() == u"http" || url.scheme() == u"https"; }

// The profile's requests ask for the interface language (a change of language reaches the next
// load). Set before the profile's first page is made, else that page's first loads go without it.
void AskInTheInterfaceLanguage(QWebEngineProfile* profile) {
  const QString language = QString::fromStdString(RequestAcceptLanguage());
  // An empty language leaves the profile as it is, and the setter is called only on a change.
  if (!language.isEmpty() && profile->httpAcceptLanguage() != language) profile->setHttpAcceptLanguage(language);
}

// The largest local page the stand-in shows (the busy pages are a few hundred bytes).
constexpr qint64 kLargestCoverPage = 256 * 1024;

// The stand-in's words in the middle of the window, where the busy page puts them (the text
// renderer knows no table of the window's height).
void CentreCover(QTextBrowser* page) {
  QTextFrame* root = page->document()->rootFrame();
  QTextFrameFormat format = root->frameFormat();
  // The margin left by the last call must go before measuring, or it would count as part of the
  // document's height.
  format.setTopMargin(0);
  root->setFrameFormat(format);
  // The height depends on where lines wrap, so the width is fixed first.
  page->document()->setTextWidth(page->viewport()->width());
  // A viewport 300 high with a document 100 high gives a margin of 100; a document taller than the
  // viewport starts at the top.
  format.setTopMargin(std::max<qreal>(0, (page->viewport()->height() - page->document()->size().height()) / 2));
  root->setFrameFormat(format);
}

// The script every frame gets at document creation: window.external, and clicks reported after
// the walk up to the nearest anchor and the nearest id. Calls made before the channel is up are
// queued; a frame without its own channel sends through the top window's when it may.
QString InjectedScript() {
  // This Qt resource defines QWebChannel, which connect() in the script below uses, so its text
  // has to come first.
  QFile channelJs(u":/qtwebchannel/qwebchannel.js"_qs);
  channelJs.open(QIODevice::ReadOnly);
  // The first line keeps a second run in the same window from installing everything twice. The
  // click listener works in the capture phase, so an element's own handler that stops the event
  // comes too late to hide it. A link inside an element with an id sends "link" first and then
  // "click"; an href starting with '#' keeps its default action and sends no "link". The proxy
  // gives no "then", so that it is not mistaken for a promise.
  static const char kScript[] = R"JS(
(function () {
  if (window.__vrm2Send) return;
  var bridge = null, queue = [];
  function send(kind, a, b) {
    if (bridge) { if (kind === 'external') bridge.external(a, b); else bridge[kind](a); return; }
    if (window.top !== window) {
      try { if (window.top.__vrm2Send) { window.top.__vrm2Send(kind, a, b); return; } } catch (e) {}
    }
    queue.push([kind, a, b]);
  }
  window.__vrm2Send = send;
  var ext = new Proxy({}, {
    get: function (target, name) {
      if (typeof name !== 'string' || name === 'then') return undefined;
      return function () {
        send('external', name, Array.prototype.map.call(arguments, function (v) { return String(v); }));
      };
    }
  });
  try { Object.defineProperty(window, 'external', { value: ext, configurable: true, writable: true }); }
  catch (e) { try { window.external = ext; } catch (e2) {} }
  document.addEventListener('click', function (e) {
    var el = e.target;
    if (el && el.nodeType !== 1) el = el.parentElement;
    var id = '', anchor = null;
    for (var n = el; n && n.nodeType === 1; n = n.parentElement) {
      if (!id && n.id) id = n.id;
      if (!anchor && n.tagName && n.tagName.toUpperCase() === 'A' && n.hasAttribute('href')) anchor = n;
    }
    if (anchor) {
      var raw = anchor.getAttribute('href');
      if (raw.charAt(0) !== '#') {
        e.preventDefault();
        send('link', anchor.href);
      }
    }
    if (id) send('click', id);
  }, true);
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) return;
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.vrm2;
      var q = queue; queue = [];
      for (var i = 0; i < q.length; ++i) send(q[i][0], q[i][1], q[i][2]);
    });
  }
  connect();
})();
)JS";
  return QString::fromUtf8(channelJs.readAll()) + QString::fromUtf8(kScript);
}

}  // namespace

// Turns the engine's questions about a page into calls on the view. After Detach it refuses
// navigations, answers confirm() with false and drops alerts and script errors.
class EngineWebPage : public QWebEnginePage {
 public:
  EngineWebPage(EngineWebView* view, QObject* parent) : QWebEnginePage(parent), view_(view) {}
  void Detach() { view_ = nullptr; }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (!view_) return false;
    // Remote pages never reach local files.
    if (url.isLocalFile() && IsRemote(this->url())) return false;
    // Typed: a load this program started (asked about already); reloads and redirects continue it.
    if (type == NavigationTypeTyped || type == NavigationTypeReload || type == NavigationTypeRedirect) return true;
    // These pass without asking beforeNavigate; Qt's setHtml delivers its text as a data: address.
    if (url.scheme() == u"data" || url.scheme() == u"about") return true;
    // Other kinds, such as back and forward or a script's navigation, are reported as not started
    // by the user.
    const bool user = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted;
    return view_->OnNavigationRequest(url.toString(QUrl::FullyEncoded), isMainFrame, user);
  }
  void javaScriptAlert(const QUrl&, const QString& msg) override {
    // An alert has a single answer, so the result is dropped.
    if (view_) view_->OnPageMessage(msg, MB_OK | MB_ICONWARNING);
  }
  bool javaScriptConfirm(const QUrl&, const QString& msg) override {
    return view_ && view_->OnPageMessage(msg, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
  }
  // The page sees each prompt() as cancelled.
  bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override {
    if (view_ && level == ErrorMessageLevel)
      view_->OnConsoleError(message + u" ("_qs + source + u":"_qs + QString::number(line) + u")"_qs);
  }
  // window.open and target=_blank open nothing.
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

 private:
  EngineWebView* view_;
};

// The injected script calls link, click and external by name over the channel, so these names must
// match the kinds passed to its send().
void EngineBridge::link(const QString& href) {
  if (view_) view_->OnLink(href);
}
void EngineBridge::click(const QString& id) {
  if (view_) view_->OnElementClick(id);
}
void EngineBridge::external(const QString& name, const QVariantList& args) {
  if (view_) view_->OnExternal(name, args);
}

// Looks for the engine's helper program without starting it. The environment variable, when set,
// replaces the path from the Qt installation.
bool EngineAvailable() {
  if (g_engineFailed) return false;
  QString process = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
  if (process.isEmpty())
    process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + u"/QtWebEngineProcess"_qs;
  return QFileInfo(process).isExecutable();
}

// The view's place in its window until the engine starts: the engine view goes inside it when the
// window first shows, so hidden pages (made at login, shown later or never) cost no engine.
class EngineHost : public QWidget {
 public:
  explicit EngineHost(std::function<void()> shown) : shown_(std::move(shown)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  // The stand-in page over the engine view, the host's size (null: none).
  void SetCover(QTextBrowser* cover) {
    cover_ = cover;
    // A null cover is only forgotten here; Uncover deletes the widget.
    if (!cover_) return;
    cover_->setGeometry(rect());
    CentreCover(cover_);
    // The cover lies outside the layout and overlaps the engine view, so it has to be raised above
    // it.
    cover_->raise();
    cover_->show();
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    if (!cover_) return;
    // The layout does not resize the cover, so it follows the host by hand, and its text is
    // centred again for the new height.
    cover_->setGeometry(rect());
    CentreCover(cover_);
  }
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (shown_) {
      // Moved out and cleared before the call, so a later or nested show event does not start the
      // engine again.
      auto shown = std::move(shown_);
      shown_ = nullptr;
      shown();
    }
  }

 private:
  std::function<void()> shown_;
  QPointer<QTextBrowser> cover_;
};

EngineWebView::EngineWebView() {
  std::weak_ptr<int> alive = alive_;
  // The host may sit in a window that outlives this object, hence the test before Start.
  host_ = new EngineHost([this, alive] {
    if (!alive.expired()) Start();
  });
}

bool EngineWebView::Started() const { return bool(view_); }

void EngineWebView::Start() {
  if (view_ || !host_) return;
  static bool started = false;
  if (!started) {
    started = true;
    vlog::Write(1, u"[webview] starting the web engine%s",
                qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ? u" (sandbox off)" : u"");
  }
  AskInTheInterfaceLanguage(QWebEngineProfile::defaultProfile());
  view_ = new QWebEngineView(host_);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The page is a child of the view, so deleting the view deletes it as well.
  page_ = new EngineWebPage(this, view_);
  QWebEngineSettings* s = page_->settings();
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  // A local page may read other local files, as set on the next line, but not remote addresses.
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  // A failed load shows no error page of the engine's own.
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
  auto* channel = new QWebChannel(page_);
  bridge_ = new EngineBridge(this);
  // Bridge, channel, page and view form one chain of parents, so all of them go when the view is
  // deleted.
  bridge_->setParent(channel);
  // The script reads this object as channel.objects.vrm2; the two names must agree.
  channel->registerObject(u"vrm2"_qs, bridge_);
  page_->setWebChannel(channel);
  QWebEngineScript script;
  script.setName(u"vrm2-bridge"_qs);
  script.setSourceCode(InjectedScript());
  // At this point window.external is in place before the page's own scripts run.
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // Scripts in other worlds have their own JavaScript objects, so the page would not see a
  // window.external defined there.
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  // Inserted before any waiting load runs, since a script added later would miss the document
  // already created.
  page_->scripts().insert(script);
  view_->setPage(page_);
  host_->layout()->addWidget(view_);
  view_->show();
  // The engine view was added after the cover and would lie on top of it.
  if (cover_) cover_->raise();

  std::weak_ptr<int> alive = alive_;
  // A failed load leaves complete_ false and the cover in place.
  QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this, alive](bool ok) {
    // A failed load is also what a cancelled navigation looks like: no page error, no retry.
    if (alive.expired() || !ok) return;
    // The cover goes and complete_ is set before the handler runs, so the handler finds the real
    // page showing and IsDocumentComplete() true.
    Uncover();
    complete_ = true;
    if (events_.documentComplete) events_.documentComplete(FromQString(page_->url().toString()));
  });
  QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, view_,
                   [](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                     if (status == QWebEnginePage::NormalTerminationStatus) return;
                     vlog::Write(1, u"[webview] the page's process ended (status %d, code %d)", int(status), code);
                   });
  QObject::connect(view_, &QWidget::customContextMenuRequested, view_, [this, alive](const QPoint& pos) {
    if (alive.expired() || !view_) return;
    QWebEngineContextMenuRequest* req = view_->lastContextMenuRequest();
    WebMenuKind kind = WebMenuKind::Other;
    if (req) {
      // Tested first, so a text field with selected text counts as a control and not as a text
      // selection.
      if (req->isContentEditable()) kind = WebMenuKind::Control;
      else if (!req->selectedText().isEmpty()) kind = WebMenuKind::TextSelection;
      else if (req->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage) kind = WebMenuKind::Image;
    }
    const WebMenuAnswer answer = events_.contextMenu ? events_.contextMenu(kind) : WebMenuAnswer::Browser;
    // None and Custom both end here: either no menu is wanted or the host has shown its own.
    if (answer != WebMenuAnswer::Browser) return;
    QMenu* menu = view_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view_->mapToGlobal(pos));
  });

  // What the program asked of the page before it showed, in its order.
  std::vector<std::function<void()>> waiting;
  // The steps run from a local list, so waiting_ is empty and no member is being iterated while
  // they call out.
  waiting.swap(waiting_);
  for (auto& step : waiting) {
    // A step can raise an event whose handler destroys this view, so `alive` is tested before each
    // step, and before view_ is read.
    if (alive.expired() || !view_) return;
    step();
  }
}

EngineWebView::~EngineWebView() {
  // Expires the weak pointers first, so callbacks raised during the teardown below do nothing.
  alive_.reset();
  if (bridge_) bridge_->Detach();
  if (view_) {
    // Detached before the deletion, so a late request from the page finds no view.
    page_->Detach();
    delete view_.data();
  }
  // A view whose window never came keeps its place itself.
  if (!hwnd_ && host_) delete host_.data();
  // The host sits in this window's layout and goes with it.
  DestroyWebViewWindow(hwnd_);
}

QWebEngineView* EngineWebView::Widget() const { return view_.data(); }

BOOL EngineWebView::Create(HWND parent, const RECT& rect, UINT id) {
  if (hwnd_ || !host_) return FALSE;
  // On failure the host has not been taken over and hwnd_ stays null, so Create may be called
  // again.
  hwnd_ = CreateWebViewWindow(parent, rect, id, host_);
  return hwnd_ ? TRUE : FALSE;
}

void EngineWebView::Navigate(const CString& url, DWORD flags) { NavigateTo(ToQString(url), flags, false); }

void EngineWebView::NavigateTo(const QString& text, DWORD flags, bool userInitiated) {
  if (!host_) return;
  // Asked here once: the load below reaches acceptNavigationRequest as a typed one, which does not
  // ask again.
  if (events_.beforeNavigate && events_.beforeNavigate(FromQString(text), true, userInitiated)) return;
  const QString t = text.trimmed();
  // Blank text opens an empty page, an absolute path becomes a file address, and the rest is
  // parsed as an address.
  QUrl url = t.isEmpty() ? QUrl(u"about:blank"_qs)
             : QFileInfo(t).isAbsolute() ? QUrl::fromLocalFile(t)
                                         : QUrl(t);
  complete_ = false;
  QWebEngineHttpRequest request(url);
  // Either cache flag is enough. kWebNavNoCache is 14, and 14 & 12 is not zero; kWebNavNoHistory
  // (2) alone adds no headers.
  if (flags & (kWebNavNoReadFromCache | kWebNavNoWriteToCache)) {
    request.setHeader("Cache-Control", "no-cache");
    request.setHeader("Pragma", "no-cache");
  }
  if (url.isLocalFile()) CoverWith(url);
  if (!view_) {
    // Lets GetCurrentUrl answer with the requested address while there is no page.
    waitingUrl_ = url.toString();
    // The request is captured by copy, but page_ is read through `this` when the step runs,
    // because it does not exist yet.
    waiting_.push_back([this, request] {
      AskInTheInterfaceLanguage(page_->profile());
      page_->load(request);
    });
    return;
  }
  AskInTheInterfaceLanguage(page_->profile());
  page_->load(request);
}

void EngineWebView::CoverWith(const QUrl& url) {
  // After one successful load the engine has something to show, so later pages get no cover.
  if (loadedOnce_ || !host_) return;
  QFile file(url.toLocalFile());
  // A page that is too large or cannot be opened gets no new cover; the engine load goes ahead
  // regardless.
  if (file.size() > kLargestCoverPage || !file.open(QIODevice::ReadOnly)) return;
  // A second local page before the first finished load reuses the same cover widget.
  auto* page = qobject_cast<QTextBrowser*>(cover_.data());
  if (!page) {
    page = new QTextBrowser(host_);
    page->setFrameShape(QFrame::NoFrame);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setOpenLinks(false);
    page->setFocusPolicy(Qt::NoFocus);
    cover_ = page;
  }
  // Lets relative names in the page, such as its images, be found in the page's own folder.
  page->setSearchPaths({QFileInfo(url.toLocalFile()).absolutePath()});
  page->setHtml(QString::fromUtf8(file.readAll()));
  static_cast<EngineHost*>(host_.data())->SetCover(page);
}

void EngineWebView::Uncover() {
  loadedOnce_ = true;
  if (!cover_) return;
  // The host drops its pointer first, so a resize before the deferred deletion no longer touches
  // the cover.
  if (host_) static_cast<EngineHost*>(host_.data())->SetCover(nullptr);
  cover_->deleteLater();
  cover_ = nullptr;
}

// Unlike NavigateTo, this neither asks beforeNavigate nor puts up a cover.
void EngineWebView::LoadHtml(const CString& html, const CString& baseUrl) {
  if (!host_) return;
  const QString base = ToQString(baseUrl);
  const QUrl baseAddress = QFileInfo(base).isAbsolute() ? QUrl::fromLocalFile(base) : QUrl(base);
  complete_ = false;
  if (!view_) {
    waitingUrl_ = baseAddress.toString();
    // The text is converted and held by the closure, which runs after this call has returned.
    waiting_.push_back([this, html = ToQString(html), baseAddress] { page_->setHtml(html, baseAddress); });
    return;
  }
  page_->setHtml(ToQString(html), baseAddress);
}

// Before the engine starts, a stop keeps its place in the queue, so it applies to loads asked for
// before it and not to those after.
void EngineWebView::Stop() {
  if (view_) view_->stop();
  else if (host_) waiting_.push_back([this] { view_->stop(); });
}

CString EngineWebView::GetCurrentUrl() const {
  if (!view_) return FromQString(waitingUrl_);
  return FromQString(page_->url().toString());
}

// Runs a script in one of three states: before the start it is queued, with neither view nor host
// it answers an invalid value at once, and with a running page the answer comes later.
void EngineWebView::Evaluate(const QString& js, std::function<void(const QVariant&)> done) {
  if (!view_ && host_) {
    // Queued as a call to Evaluate itself, which finds view_ set when Start runs it.
    waiting_.push_back([this, js, done] { Evaluate(js, done); });
    return;
  }
  if (!view_) {
    if (done) done(QVariant());
    return;
  }
  std::weak_ptr<int> alive = alive_;
  page_->runJavaScript(js, [alive, done](const QVariant& v) {
    // If the view is gone by the time the result arrives, `done` is not called.
    if (!alive.expired() && done) done(v);
  });
}

void EngineWebView::SetElementInnerHtml(const CString& id, const CString& html) {
  // JsString quotes both texts, so quotes or line breaks in them stay data and do not end the
  // script's string.
  Evaluate(u"(function(){var e=document.getElementById("_qs + JsString(ToQString(id)) + u");if(e)e.innerHTML="_qs +
               JsString(ToQString(html)) + u";})()"_qs,
           nullptr);
}

void EngineWebView::GetElementInnerHtml(const CString& id, WebResultCallback done) {
  Evaluate(u"(function(){var e=document.getElementById("_qs + JsString(ToQString(id)) +
               u");return e?e.innerHTML:null;})()"_qs,
           [done](const QVariant& v) {
             // A missing element gives null, which is no string, so ok is false; an empty element
             // gives "" with ok true.
             if (done) done(v.typeId() == QMetaType::QString, FromQString(v.toString()));
           });
}

void EngineWebView::RunScript(const CString& script, WebResultCallback done) {
  // Errors come back as an object, so a failing script is told apart from an empty result.
  Evaluate(u"(function(){try{var r=eval("_qs + JsString(ToQString(script)) +
               u");return r===undefined||r===null?'':String(r);}catch(e){return {error:String(e)};}})()"_qs,
           [done](const QVariant& v) {
             // The script turns each normal result into a string: "1+1" answers (true, "2"). An
             // exception arrives as an object, so ok is false and the value empty.
             if (done) done(v.typeId() == QMetaType::QString, FromQString(v.toString()));
           });
}

void EngineWebView::ReloadFrame(const CString& name) {
  const QString n = JsString(ToQString(name));
  // Assigning a frame's src makes it load again even when the address is the same. Each frame with
  // a matching name or id is reloaded.
  Evaluate(u"(function(){var fs=document.querySelectorAll('iframe,frame');for(var i=0;i<fs.length;++i){"
           u"var f=fs[i];if(f.name==="_qs + n + u"||f.id==="_qs + n + u"){f.src=f.src;}}})()"_qs,
           nullptr);
}

bool EngineWebView::OnNavigationRequest(const QString& url, bool mainFrame, bool userInitiated) {
  if (!events_.beforeNavigate) return true;
  // The handler returns true to cancel while the engine expects true to allow, hence the negation.
  return !events_.beforeNavigate(FromQString(url), mainFrame, userInitiated);
}

int EngineWebView::OnPageMessage(const QString& text, UINT style) {
  // With no handler the answer is IDOK, so the page's confirm() returns true.
  return events_.pageMessage ? events_.pageMessage(FromQString(text), style) : IDOK;
}

void EngineWebView::OnConsoleError(const QString& text) {
  if (!silent_) vlog::Write(2, u"[webview] page script error: %s", FromQString(text));
}

// The injected script has already cancelled the anchor's default action, so with no handler the
// link must be followed here.
void EngineWebView::OnLink(const QString& href) {
  const CString address = EncodeWebAddress(FromQString(href));
  if (events_.linkClicked) {
    events_.linkClicked(address);
  } else if (href.startsWith(u"javascript:"_qs, Qt::CaseInsensitive)) {
    // Drops the 11 characters of "javascript:" and undoes the percent-encoding:
    // "javascript:go(%22a%22)" runs go("a").
    Evaluate(QUrl::fromPercentEncoding(href.mid(11).toUtf8()), nullptr);
  } else {
    NavigateTo(ToQString(address), 0, true);
  }
}

void EngineWebView::OnElementClick(const QString& id) {
  if (events_.elementClicked) events_.elementClicked(FromQString(id));
}

void EngineWebView::OnExternal(const QString& name, const QVariantList& args) {
  std::vector<CString> list;
  // The arguments keep the order in which the page passed them.
  for (const QVariant& v : args) list.push_back(FromQString(v.toString()));
  if (events_.externalCall) events_.externalCall(FromQString(name), list);
}
