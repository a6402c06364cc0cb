/*
 * Shows pages in a QTextBrowser by holding the page's source text and deriving the displayed text
 * from it on each rendering. Navigate and LoadHtml lead to Show, which stores source and address,
 * renders and schedules the completion event; an element edit changes the held source and renders
 * again without a new completion. The widget asks the view about clicks, menus and resources
 * through a raw pointer, which the view clears before deleting the widget. A page may be set
 * before Create, which renders whatever is held by then.
 */
#include "platform/webview/PlainWebView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QMenu>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTimer>

#include "platform/webview/HtmlSource.h"
#include "platform/webview/WebViewWindow.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

// Render writes this mark into the href of "#" anchors and OnAnchorClicked looks for it, which
// tells them apart from ordinary "#name" anchors.
constexpr char16_t kPlainElementPrefix[] = u"vrm2-element:";

QString ReadPage(const QString& path, bool* ok) {
  QFile f(path);
  *ok = f.open(QIODevice::ReadOnly);
  if (!*ok) return QString();
  const QByteArray bytes = f.readAll();
  // The page's byte order mark or charset declaration picks the decoder; if that gives no usable
  // one, the bytes are read as UTF-8.
  QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
  if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
  return decoder.decode(bytes);
}

// A drive letter passes too: "C:/a.htm" starts with a letter and a colon, so NavigateTo also asks
// whether the path is absolute.
bool HasScheme(const QString& href) {
  static const QRegularExpression re(u"^[A-Za-z][A-Za-z0-9+.-]*:"_qs);
  return re.match(href).hasMatch();
}

}  // namespace

// Leaves each decision to the view. Once detached it ignores clicks and menus and loads no
// resources.
class PlainBrowserWidget : public QTextBrowser {
 public:
  explicit PlainBrowserWidget(PlainWebView* view) : view_(view) {
    // Keeps the browser from following a link itself; the click arrives as anchorClicked instead.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    QObject::connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& href) {
      if (view_) view_->OnAnchorClicked(href);
    });
  }
  void Detach() { view_ = nullptr; }

  QVariant loadResource(int type, const QUrl& name) override {
    if (!view_) return QVariant();
    // The text comes in through setHtml without an address, so relative names must be resolved
    // against the view's base.
    const QUrl url = name.isRelative() ? view_->BaseUrl().resolved(name) : name;
    if (!url.isLocalFile()) return QVariant();  // nothing is fetched from the network
    QFile f(url.toLocalFile());
    if (!f.open(QIODevice::ReadOnly)) return QVariant();
    return f.readAll();
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override {
    e->accept();
    if (!view_) return;
    WebMenuKind kind = WebMenuKind::Other;
    if (textCursor().hasSelection()) {
      kind = WebMenuKind::TextSelection;
    } else {
      // The event position is relative to this widget, while cursorForPosition expects viewport
      // coordinates.
      QTextCursor at = cursorForPosition(viewport()->mapFrom(this, e->pos()));
      if (at.charFormat().isImageFormat()) kind = WebMenuKind::Image;
    }
    if (view_->OnContextMenu(kind) != WebMenuAnswer::Browser) return;
    QMenu* menu = createStandardContextMenu(viewport()->mapFrom(this, e->pos()));
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
  }

 private:
  PlainWebView* view_;
};

PlainWebView::PlainWebView() = default;

PlainWebView::~PlainWebView() {
  if (widget_) {
    // Cut the back pointer first, so nothing the widget raises while it is deleted reaches a view
    // being destroyed. widget_ is already null if the widget went with its window.
    widget_->Detach();
    delete widget_.data();
  }
  DestroyWebViewWindow(hwnd_);
}

QTextBrowser* PlainWebView::Widget() const { return widget_.data(); }

BOOL PlainWebView::Create(HWND parent, const RECT& rect, UINT id) {
  if (hwnd_) return FALSE;
  auto* widget = new PlainBrowserWidget(this);
  hwnd_ = CreateWebViewWindow(parent, rect, id, widget);
  if (!hwnd_) {
    // CreateWebViewWindow takes the widget over only on success, so here it still belongs to this
    // method.
    delete widget;
    return FALSE;
  }
  widget_ = widget;
  Render(false);
  return TRUE;
}

void PlainWebView::Navigate(const CString& url, DWORD) { NavigateTo(url, false); }

void PlainWebView::NavigateTo(const CString& url, bool userInitiated) {
  // A cancelled navigation leaves the held source, the address and the completion state as they
  // were.
  if (events_.beforeNavigate && events_.beforeNavigate(url, true, userInitiated)) return;
  const QString text = ToQString(url).trimmed();
  if (text.isEmpty() || text == u"about:blank") {
    Show(QString(), QUrl(u"about:blank"_qs));
    return;
  }
  // An absolute path is taken as a file even where it looks like a scheme.
  QUrl target = HasScheme(text) && !QFileInfo(text).isAbsolute() ? QUrl(text) : QUrl::fromLocalFile(text);
  if (target.isLocalFile() && QFileInfo(target.toLocalFile()).isDir()) {
    Show(QString(), target);  // "file:///" blanks the view
  } else if (target.isLocalFile()) {
    bool ok = false;
    QString page = ReadPage(target.toLocalFile(), &ok);
    // A failed read still goes through Show, so the caller gets its completion event.
    if (!ok) page = u"<html><body><p>The page could not be opened.</p></body></html>"_qs;
    Show(page, target);
  } else if (target.scheme() == u"http" || target.scheme() == u"https") {
    const QString shown = target.toString().toHtmlEscaped();
    Show(u"<html><body><p><a href=\""_qs + shown + u"\">"_qs + shown + u"</a></p></body></html>"_qs, target);
  }
  // Other schemes (javascript:, mailto:, ...) show nothing here.
}

void PlainWebView::LoadHtml(const CString& html, const CString& baseUrl) {
  QUrl base(ToQString(baseUrl));
  if (!baseUrl.IsEmpty() && !HasScheme(ToQString(baseUrl))) base = QUrl::fromLocalFile(ToQString(baseUrl));
  Show(ToQString(html), base);
}

void PlainWebView::Show(const QString& source, const QUrl& url) {
  source_ = source;
  url_ = url;
  base_ = url;
  Render(false);
  ScheduleComplete();
}

// Builds the shown text afresh from source_, which stays untouched. Frames are inlined before
// anchors are marked, so anchors in a frame's page are marked too.
void PlainWebView::Render(bool keepScroll) {
  if (!widget_) return;
  // Read before setHtml, which replaces the document and with it the scroll position.
  const int scroll = widget_->verticalScrollBar()->value();
  QString shown = htmlsource::InlineFrames(source_, [this](const QString& src) -> QString {
    if (src.isEmpty()) return QString();
    const QUrl u = HasScheme(src) ? QUrl(src) : base_.resolved(QUrl(src));
    if (!u.isLocalFile()) return QString();
    bool ok = false;
    QString page = ReadPage(u.toLocalFile(), &ok);
    return ok ? page : QString();
  });
  shown = htmlsource::MarkInPageAnchors(shown, QString::fromUtf16(kPlainElementPrefix));
  QPalette pal = widget_->palette();
  // With no colour given, or one Qt cannot parse, bg is invalid and the page turns white.
  const QColor bg(htmlsource::BodyBackground(source_));
  pal.setColor(QPalette::Base, bg.isValid() ? bg : QColor(Qt::white));
  widget_->setPalette(pal);
  widget_->setHtml(shown);
  if (keepScroll) widget_->verticalScrollBar()->setValue(scroll);
}

void PlainWebView::ScheduleComplete() {
  complete_ = false;
  // Each load takes a new number. After two loads in a row the first timer finds its number stale,
  // so only the last page reports completion.
  const unsigned generation = ++generation_;
  std::weak_ptr<int> alive = alive_;
  // Completion is reported from the message loop, as a browser would: the caller has set its
  // handlers by then.
  QTimer::singleShot(0, qApp, [this, alive, generation] {
    // The timer belongs to qApp and can fire after the view is gone, so `alive` must be tested
    // before any member is read.
    if (alive.expired() || generation != generation_) return;
    complete_ = true;
    if (events_.documentComplete) events_.documentComplete(FromQString(url_.toString()));
  });
}

// Raising the generation makes the pending timer's number stale; complete_ stays false until a
// later load completes.
void PlainWebView::Stop() {
  // Loading is synchronous here; a completion still due is dropped.
  if (!complete_) ++generation_;
}

CString PlainWebView::GetCurrentUrl() const { return FromQString(url_.toString()); }

void PlainWebView::SetElementInnerHtml(const CString& id, const CString& html) {
  int begin = 0, end = 0;
  // The range is looked up anew on each call, since an edit shifts the offsets behind it.
  if (!htmlsource::FindElementContent(source_, ToQString(id), &begin, &end)) return;
  source_.replace(begin, end - begin, ToQString(html));
  Render(true);
}

// Answers before returning, from the held source: inlined frame content and rewritten hrefs do not
// appear in it.
void PlainWebView::GetElementInnerHtml(const CString& id, WebResultCallback done) {
  int begin = 0, end = 0;
  const bool found = htmlsource::FindElementContent(source_, ToQString(id), &begin, &end);
  if (done) done(found, found ? FromQString(source_.mid(begin, end - begin)) : CString());
}

void PlainWebView::RunScript(const CString&, WebResultCallback done) {
  if (done) done(false, CString());
}

void PlainWebView::ReloadFrame(const CString&) {
  // Frames are read from their files on every rendering.
  Render(true);
}

void PlainWebView::OnAnchorClicked(const QUrl& href) {
  const QString fragment = href.fragment();
  // An in-page link is a fragment with no path or scheme before it.
  const bool inPage = href.isRelative() && href.path().isEmpty() && href.hasFragment();
  if (inPage && fragment.startsWith(QString::fromUtf16(kPlainElementPrefix))) {
    // Cuts off the 13 characters of the mark: "vrm2-element:ok" reports "ok".
    if (events_.elementClicked)
      events_.elementClicked(FromQString(fragment.mid(int(std::char_traits<char16_t>::length(kPlainElementPrefix)))));
    return;
  }
  if (inPage) {
    if (widget_) widget_->scrollToAnchor(fragment);
    return;
  }
  const QString written = href.toString(QUrl::FullyEncoded);
  const QUrl absolute = HasScheme(written) ? href : base_.resolved(href);
  const CString address = EncodeWebAddress(FromQString(absolute.toString(QUrl::FullyEncoded)));
  if (events_.linkClicked) {
    events_.linkClicked(address);
    return;
  }
  // With no link handler the view follows the link itself, and beforeNavigate is told that the
  // user started it.
  NavigateTo(address, true);
}

WebMenuAnswer PlainWebView::OnContextMenu(WebMenuKind kind) {
  return events_.contextMenu ? events_.contextMenu(kind) : WebMenuAnswer::Browser;
}
