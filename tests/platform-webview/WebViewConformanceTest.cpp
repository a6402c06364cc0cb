// One table of page behaviours run against every web-view backend: the fake, the plain view and,
// when it is built and starts, the engine view. Rows a backend cannot do are marked with the
// reason and printed, never dropped. Pages come from tests/fixtures/webview with a loopback server.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/FakeWebView.h"
#include "platform/webview/PlainWebView.h"
#include "platform/webview/WebView.h"
#include "platform/win/RequestLanguage.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/Wnd.h"
#include "platform/win/qt/WndHarness.h"
#include "platform-webview/UrlRecorder.h"
#include "support/GuiApp.h"

#ifdef VRM2_HAVE_WEBENGINE
#include <QWebEngineView>

#include "platform/webview/engine/EngineWebView.h"
#endif

namespace {

// Runs one table of rows against each backend. RunTable makes a Site for the backend and a fresh
// Ctx for each row it can do; the row loads a page, hooks the view's events with Record, clicks or
// runs a script, and waits with WaitFor until the effect shows in rec or in the page. Events
// arrive only while the loop is served, so a row must wait before it checks them. The tests after
// the table drive the engine view directly, to control when its window shows. Each test calls
// EnsureWebApp first, because the backend is initialised only while no application object exists.
void EnsureWebApp() {
  if (!QCoreApplication::instance()) InitWebViewBackend();
  EnsureGuiApp();
}

// Serves the loop until `done` holds; false when `ms` passed first. Never sleeps: it waits for
// events, woken at least every 50 ms to look at the condition.
bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;
  wake.start(50);
  // The condition is looked at before the clock, so one that already holds succeeds without
  // serving any event.
  while (!done()) {
    // The limit is checked between rounds only, so a handler that runs long can carry the wait
    // past ms.
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    PumpMessages();
  }
  return true;
}

// A file that cannot be opened gives a null QString, which compares equal to the text of an empty
// file.
QString ReadText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
void WriteText(const QString& path, const QString& text) {
  QFile f(path);
  // ASSERT_TRUE returns from the function it stands in, so a helper that uses it has to return
  // void. The caller goes on after a failure, with the test marked as failed.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.toUtf8());
}

// The fixture pages in a temporary folder, and a loopback server that counts its requests.
class Site {
 public:
  // The port comes first, because Page writes it into the fixtures copied below. Binding and
  // listening are separate steps so that the number is known before the server thread starts.
  Site() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The handler runs on the server's threads while rows read the count on the test's thread,
    // which is why requests is atomic. Page only reads members that stay unchanged once the server
    // listens.
    server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      // Page fills the fixture anew for each request. Any other path is answered with a small page
      // that shows the path itself.
      if (req.path == "/remote") res.set_content(Page(u"remote.html"_qs).toStdString(), "text/html");
      else res.set_content("<html><body>" + req.path + "</body></html>", "text/html");
    });
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Click aims 10 pixels to the right of the image's left edge, so the picture needs some width;
    // 40 by 30 leaves room around that point.
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(QColor(200, 0, 0));
    logo.save(dir_.filePath(u"logo.png"_qs));
    // remote.html is not copied here: rows get it from the server or take its text straight from
    // Page.
    for (const QString& name : {u"links.html"_qs, u"frame.html"_qs})
      WriteText(dir_.filePath(name), Page(name));
    // The row that reloads a frame rewrites this file and must put this same text back, since the
    // Site serves a backend's whole table.
    WriteText(dir_.filePath(u"inner.html"_qs), u"<html><body><div id=\"v\">first version</div></body></html>"_qs);
  }
  ~Site() {
    // stop makes listen_after_bind return, and only then can join finish. Both must happen here,
    // before the members go: the handler uses them, and destroying a thread that is still joinable
    // ends the program.
    server_.stop();
    thread_.join();
  }
  // Puts the real port and the address of the temporary logo into a fixture's placeholders. It
  // needs port_ to be set, and each call reads the fixture again.
  QString Page(const QString& name) const {
    QString text = ReadText(QStringLiteral(VRM2_SOURCE_DIR "/tests/fixtures/webview/") + name);
    text.replace(u"{{PORT}}"_qs, QString::number(port_));
    text.replace(u"{{FILE_IMAGE}}"_qs, QUrl::fromLocalFile(dir_.filePath(u"logo.png"_qs)).toString());
    return text;
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // The path has to bring its own leading slash; an empty one gives the bare server address, which
  // Rows uses to cut out the port.
  QString Http(const QString& path) const { return u"http://127.0.0.1:"_qs + QString::number(port_) + path; }
  // RunTable sets this back to 0 before each row, so a row counts from its own start.
  std::atomic<int> requests{0};

 private:
  // The folder and its files are removed with this member, so what Path gives is good only while
  // the Site lives.
  QTemporaryDir dir_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// Where a row clicks: a CSS selector for the engine, text or an image name for the plain view,
// the element path for the fake.
struct ClickTarget {
  QString selector;
  // When this is empty, Click searches the plain view for plainImage instead.
  QString plainText;
  QString plainImage;
  // Ordered from the innermost element outwards: the image, then the anchor around it, then the
  // body.
  std::vector<FakeWebView::Element> fakePath;
};

// Filled by the handlers Record installs, in the order the events arrive. Each Ctx starts with an
// empty one, so rows can compare whole lists, which also catches an event reported twice.
struct Recorded {
  std::vector<CString> links;
  std::vector<CString> elements;
  struct Nav {
    CString url;
    bool mainFrame, user;
  };
  std::vector<Nav> navigations;
  std::vector<std::pair<CString, UINT>> messages;
  std::vector<std::pair<CString, std::vector<CString>>> externals;
};

// Left, top, right, bottom: a view of 400 by 300 set 10 pixels inside each edge of the 420 by 320
// host.
const RECT kViewRect{10, 10, 410, 310};

// One row's host window, view and recorded events, made anew for each row so that no handler or
// page state carries over. The backend name only labels pictures; which kind of view is running is
// told by the casts in fake() and plain().
class Ctx {
 public:
  Ctx(const std::string& backend, std::unique_ptr<IWebView> view, Site& site)
      : backend(backend), site(site), view_(std::move(view)) {
    // The host is visible from the start, because the engine view does not start in a hidden
    // window, as EngineStartsWhenAHiddenPageShows checks.
    host_ = CreateWindowExW(0, AfxRegisterWndClass(0), u"web host", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr,
                            0, nullptr, nullptr);
    // EXPECT and not ASSERT, since the fatal macros return from the function and cannot be used in
    // a constructor.
    EXPECT_TRUE(view_->Create(host_, kViewRect, 4057));
  }
  ~Ctx() {
    // The view must go before the host window it was created in. Left to the member's own
    // destruction, it would go only after DestroyWindow.
    view_.reset();
    DestroyWindow(host_);
  }
  IWebView* view() { return view_.get(); }
  // Null for the other backends. Rows take it that the engine is running when both this and
  // plain() are null.
  FakeWebView* fake() { return dynamic_cast<FakeWebView*>(view_.get()); }
  PlainWebView* plain() { return dynamic_cast<PlainWebView*>(view_.get()); }

  // Records every event; `cancel` answers before-navigate, `answer` page messages.
  void Record(bool withLinkHandler, bool cancel = false, int answer = IDOK) {
    // Events gives a reference, so the handlers are set in place on the view. Rows that check
    // navigations call Record after Load, which keeps the loading of the page itself out of the
    // list.
    WebViewEvents& e = view_->Events();
    // Left unset when a row wants a click on a link to go on as a navigation and reach
    // beforeNavigate.
    if (withLinkHandler) e.linkClicked = [this](const CString& href) { rec.links.push_back(href); };
    e.elementClicked = [this](const CString& id) { rec.elements.push_back(id); };
    e.beforeNavigate = [this, cancel](const CString& url, bool main, bool user) {
      rec.navigations.push_back({url, main, user});
      // True cancels the navigation, false lets it go on.
      return cancel;
    };
    e.pageMessage = [this, answer](const CString& text, UINT style) {
      rec.messages.emplace_back(text, style);
      return answer;
    };
    e.externalCall = [this](const CString& name, const std::vector<CString>& args) {
      rec.externals.emplace_back(name, args);
    };
  }

  // Loads a page of the Site's folder and waits for its completion. The temporary handler refers
  // to a local variable, so the previous one has to be back in place before this returns, or a
  // later completion would write to a variable that is gone.
  bool Load(const QString& page) {
    bool done = false;
    auto previous = view_->Events().documentComplete;
    view_->Events().documentComplete = [&done](const CString&) { done = true; };
    view_->Navigate(FromQString(QUrl::fromLocalFile(site.Path(page)).toString()));
    const bool ok = WaitFor([&] { return done; });
    view_->Events().documentComplete = previous;
    return ok;
  }

  // The script's result (engine only); nullopt-like: ok false.
  std::pair<bool, QString> Script(const QString& js) {
    // A script that fails still sets answered, so the wait ends for it too and the caller sees ok
    // false.
    bool ok = false, answered = false;
    QString value;
    view_->RunScript(FromQString(js), [&](bool k, const CString& v) {
      ok = k, value = ToQString(v), answered = true;
    });
    EXPECT_TRUE(WaitFor([&] { return answered; }));
    return {ok, value};
  }
  // Polls a script until it gives `expected` (the page changes asynchronously).
  bool ScriptBecomes(const QString& js, const QString& expected) {
    // Each look at the condition runs the script again, and Script waits for its answer with a
    // WaitFor of its own, so the event loop is served from within the outer wait.
    return WaitFor([&] { return Script(js).second == expected; });
  }

  // The kind of view decides the route: the fake gets an element path, the plain view and the
  // engine a real mouse click at a computed point. A failed ASSERT leaves only Click; the row goes
  // on to its own wait.
  void Click(const ClickTarget& t) {
    if (FakeWebView* f = fake()) {
      f->FireClick(t.fakePath);
    } else if (PlainWebView* p = plain()) {
      QTextBrowser* w = p->Widget();
      QTextCursor at;
      if (!t.plainText.isEmpty()) {
        // find gives the first match in the document, so the text must not occur earlier on the
        // page than the place meant.
        at = w->document()->find(t.plainText);
        ASSERT_FALSE(at.isNull()) << t.plainText.toStdString();
        // Drops the selection and puts the cursor one character into the match, so that the click
        // falls inside the words and not on their edge.
        at.setPosition(at.selectionStart() + 1);
      } else {
        // In a QTextDocument an image is a single character with an image format, so its name
        // cannot be found as text and the fragments are walked instead. The break below leaves
        // only the inner loop; the check for a null cursor ends the outer one.
        for (QTextBlock b = w->document()->begin(); b.isValid() && at.isNull(); b = b.next())
          for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat() && f.charFormat().toImageFormat().name() == t.plainImage) {
              at = QTextCursor(w->document());
              at.setPosition(f.position());
              break;
            }
          }
        ASSERT_FALSE(at.isNull()) << t.plainImage.toStdString();
      }
      const QRect r = w->cursorRect(at);
      // For an image the cursor stands at its left edge, so the point moves 10 pixels right into
      // the picture and 8 up from the bottom of the line. For text the cursor already stands
      // inside the match.
      const QPoint point = t.plainText.isEmpty() ? QPoint(r.left() + 10, r.bottom() - 8) : r.center();
      // cursorRect is in viewport coordinates, so the click has to go to the viewport and not to
      // the browser widget.
      QTest::mouseClick(w->viewport(), Qt::LeftButton, {}, point);
    } else {
#ifdef VRM2_HAVE_WEBENGINE
      // Gives the middle of the element's box in whole pixels as one string, such as 120,45. The
      // selector is placed between single quotes in the script, so it must not contain one.
      auto [ok, where] = Script(u"(function(){var r=document.querySelector("_qs + u"'"_qs + t.selector +
                                u"'"_qs + u").getBoundingClientRect();return Math.round(r.left+r.width/2)+','+"
                                u"Math.round(r.top+r.height/2);})()"_qs);
      ASSERT_TRUE(ok) << t.selector.toStdString();
      const QStringList xy = where.split(u',');
      // A web engine view takes its input through its focus proxy, a child widget; events sent to
      // the view itself would not reach the page.
      QWidget* target = static_cast<EngineWebView*>(view_.get())->Widget()->focusProxy();
      ASSERT_NE(target, nullptr);
      // The pointer comes over the element first, as a user's would.
      QTest::mouseMove(target, QPoint(xy[0].toInt(), xy[1].toInt()));
      QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(xy[0].toInt(), xy[1].toInt()));
#endif
    }
  }

  // The colour of the host window's picture at a point of the view.
  QColor PixelInView(QPoint p) {
    // The picture covers the whole host, so the view's own origin, 10 and 10, is added to the
    // point.
    const QImage image = RenderWindow(host_);
    return image.pixelColor(kViewRect.left + p.x(), kViewRect.top + p.y());
  }
  void SavePicture(const std::string& name) {
    // The backend's name goes in front to keep the pictures apart: the plain view's "links"
    // becomes plain-links.png.
    RenderWindowToPng(host_, std::string(VRM2_TEST_OUTPUT_DIR) + "/webview/" + backend + "-" + name + ".png");
  }

  std::string backend;
  Site& site;
  Recorded rec;

 private:
  HWND host_ = nullptr;
  std::unique_ptr<IWebView> view_;
};

struct Row {
  const char* name;
  std::map<std::string, const char*> cannot;  // backend -> why it cannot
  std::function<void(Ctx&)> run;
};

FakeWebView::Element El(const char16_t* tag, const char16_t* id = u"", const CString& href = CString()) {
  return {tag, id, href};
}

std::vector<Row> Rows(Site& site) {
  const CString xHref = FromQString(site.Http(u"/x"_qs));
  const QString secure = u"https://127.0.0.1:"_qs + site.Http(u""_qs).section(u':', 2) + u"/secure"_qs;
  return {
      {"an image inside an anchor gives exactly its href and the page stays",
       {},
       [xHref](Ctx& c) {
         ASSERT_TRUE(c.Load(u"links.html"_qs));
         const CString before = c.view()->GetCurrentUrl();
         c.Record(true);
         // The empty text sends the plain view to its search by image name.
         c.Click({u"#logo"_qs, {}, u"logo.png"_qs, {El(u"img", u"logo"), El(u"a", u"", xHref), El(u"body")}});
         ASSERT_TRUE(WaitFor([&] { return !c.rec.links.empty(); }));
         EXPECT_EQ(c.rec.links, std::vector<CString>{xHref});
         EXPECT_EQ(c.view()->GetCurrentUrl(), before);
         // With a link handler set, the click is reported as a link and not as a navigation as
         // well.
         EXPECT_TRUE(c.rec.navigations.empty());
       }},
      {"a click on text outside any anchor gives nothing",
       {},
       [](Ctx& c) {
         ASSERT_TRUE(c.Load(u"links.html"_qs));
         c.Record(true);
         c.Click({u"body > div"_qs, u"Plain words"_qs, {}, {El(u"div"), El(u"body")}});
         // A later click that does report shows the first one was handled.
         c.Click({u"#ButtonList2"_qs, u"Button two"_qs, {}, {El(u"div", u"ButtonList2"), El(u"a", u"", u"#")}});
         ASSERT_TRUE(WaitFor([&] { return !c.rec.elements.empty(); }));
         EXPECT_TRUE(c.rec.links.empty());
         // Exactly one entry, so the click on the plain words added nothing.
         EXPECT_EQ(c.rec.elements, std::vector<CString>{u"ButtonList2"});
       }},
      {"inner HTML set by id reads back and shows",
       {},
       [](Ctx& c) {
         ASSERT_TRUE(c.Load(u"links.html"_qs));
         c.view()->SetElementInnerHtml(
             u"board", u"<table bgcolor=\"#00C000\" cellpadding=\"14\"><tr><td>new board</td></tr></table>");
         // The flags start at the opposite of what is expected, here and for the missing id below,
         // so a callback that leaves them alone cannot pass.
         bool answered = false, found = false;
         CString html;
         c.view()->GetElementInnerHtml(u"board", [&](bool ok, const CString& v) {
           answered = true, found = ok, html = v;
         });
         ASSERT_TRUE(WaitFor([&] { return answered; }));
         EXPECT_TRUE(found);
         // Only the text is looked for, because a backend may write the markup back in another
         // form; an HTML parser adds a tbody to this table, for instance.
         EXPECT_NE(html.Find(u"new board"), -1) << html.ToUtf8();
         bool missingAnswered = false, missingFound = true;
         c.view()->GetElementInnerHtml(u"nosuch", [&](bool ok, const CString&) { missingAnswered = true, missingFound = ok; });
         ASSERT_TRUE(WaitFor([&] { return missingAnswered; }));
         EXPECT_FALSE(missingFound);
         if (PlainWebView* p = c.plain()) {
           QTextBrowser* w = p->Widget();
           EXPECT_TRUE(w->toPlainText().contains(u"new board"_qs));
           QTextCursor at = w->document()->find(u"new board"_qs);
           const QRect r = w->cursorRect(QTextCursor(w->document()->findBlock(at.selectionStart())));
           c.SavePicture("inner-html");
           // Six pixels left of the cell's text lies within its padding of 14, so the point shows
           // the table's background and no letter.
           EXPECT_EQ(c.PixelInView(QPoint(r.left() - 6, r.center().y())), QColor(0, 0xC0, 0));
         } else if (!c.fake()) {
           // Finding the text through a td shows that the string was taken as markup and not as
           // plain text.
           EXPECT_EQ(c.Script(u"document.querySelector('#board td').textContent"_qs).second, u"new board"_qs);
         }
       }},
      {"a click inside an in-page anchor gives the element id inside it",
       {},
       [](Ctx& c) {
         ASSERT_TRUE(c.Load(u"links.html"_qs));
         c.Record(true);
         c.Click({u"#ButtonList2"_qs, u"Button two"_qs, {}, {El(u"div", u"ButtonList2"), El(u"a", u"", u"#"), El(u"body")}});
         ASSERT_TRUE(WaitFor([&] { return !c.rec.elements.empty(); }));
         // The id is that of the div inside the anchor, whose own href is only #.
         EXPECT_EQ(c.rec.elements, std::vector<CString>{u"ButtonList2"});
         EXPECT_TRUE(c.rec.links.empty());
       }},
      {"a navigation the page starts raises before-navigate and a cancel holds",
       {},
       [secure](Ctx& c) {
         ASSERT_TRUE(c.Load(u"links.html"_qs));
         const CString before = c.view()->GetCurrentUrl();
         // No link handler, so the click goes on as a navigation, and true makes the handler
         // cancel it.
         c.Record(false, true);
         c.Click({u"#secure"_qs, u"Secure page"_qs, {}, {El(u"a", u"secure", FromQString(secure))}});
         ASSERT_TRUE(WaitFor([&] { return !c.rec.navigations.empty(); }));
         EXPECT_EQ(ToQString(c.rec.navigations[0].url), secure);
         EXPECT_TRUE(c.rec.navigations[0].mainFrame);
         EXPECT_TRUE(c.rec.navigations[0].user);
         // The cancelled navigation is no page error: the page and its state stay.
         EXPECT_EQ(c.view()->GetCurrentUrl(), before);
         EXPECT_TRUE(c.view()->IsDocumentComplete());
         // Zero holds only if links.html itself also loads without asking the server for anything.
         EXPECT_EQ(c.site.requests.load(), 0);
       }},
      {"alert and confirm reach the page message and return the host's answer",
       {{"plain", "runs no page scripts"}, {"fake", "runs no page scripts (tests fire page messages)"}},
       [](Ctx& c) {
         ASSERT_TRUE(c.Load(u"links.html"_qs));
         c.Record(true, false, IDCANCEL);
         // The script's result is its last expression. String turns the boolean into text, and
         // IDCANCEL from the handler makes confirm give false.
         EXPECT_EQ(c.Script(u"alert('x'); String(confirm('y'))"_qs).second, u"false"_qs);
         ASSERT_EQ(c.rec.messages.size(), 2u);
         EXPECT_EQ(c.rec.messages[0], std::make_pair(CString(u"x"), UINT(MB_OK | MB_ICONWARNING)));
         EXPECT_EQ(c.rec.messages[1], std::make_pair(CString(u"y"), UINT(MB_OKCANCEL | MB_ICONQUESTION)));
       }},
      {"window.external calls arrive with their names and arguments",
       {{"plain", "runs no page scripts"}, {"fake", "runs no page scripts (tests fire external calls)"}},
       [](Ctx& c) {
         ASSERT_TRUE(c.Load(u"links.html"_qs));
         c.Record(true);
         c.Script(u"window.external.GetMoreNews(); window.external.ClickItem(5); 'ok'"_qs);
         // The calls need not have arrived when the script's own answer does, so both are waited
         // for.
         ASSERT_TRUE(WaitFor([&] { return c.rec.externals.size() == 2; }));
         EXPECT_EQ(c.rec.externals[0].first, u"GetMoreNews");
         EXPECT_TRUE(c.rec.externals[0].second.empty());
         EXPECT_EQ(c.rec.externals[1].first, u"ClickItem");
         // The number 5 arrives as text.
         EXPECT_EQ(c.rec.externals[1].second, std::vector<CString>{u"5"});
       }},
      {"reloading a named frame shows the rewritten frame file",
       {{"fake", "shows no frames"}},
       [](Ctx& c) {
         ASSERT_TRUE(c.Load(u"frame.html"_qs));
         // The plain view shows the frame's text as part of its one document, while the engine
         // keeps a separate document for the frame. The script gives an empty string while that
         // document is not there yet, and the polling goes on.
         auto shows = [&c](const QString& text) {
           if (PlainWebView* p = c.plain()) return WaitFor([&] { return p->Widget()->toPlainText().contains(text); });
           return c.ScriptBecomes(
               u"(function(){var f=document.querySelector('iframe');return f&&f.contentDocument&&"
               u"f.contentDocument.body?f.contentDocument.body.innerText.trim():'';})()"_qs,
               text);
         };
         ASSERT_TRUE(shows(u"first version"_qs));
         WriteText(c.site.Path(u"inner.html"_qs), u"<html><body><div id=\"v\">second version</div></body></html>"_qs);
         c.view()->ReloadFrame(u"mainiframe");
         EXPECT_TRUE(shows(u"second version"_qs));
         // Later rows share the Site, so the file gets back the text its constructor wrote.
         WriteText(c.site.Path(u"inner.html"_qs), u"<html><body><div id=\"v\">first version</div></body></html>"_qs);
       }},
      {"the page background shows",
       {},
       [](Ctx& c) {
         ASSERT_TRUE(c.Load(u"links.html"_qs));
         if (c.fake() || c.plain()) {
           c.SavePicture("links");
           // The point lies 10 pixels in from the right and bottom edges of the view, away from
           // the page's content. 0x1A is 26, the same colour the engine's computed style is
           // checked for below.
           EXPECT_EQ(c.PixelInView(QPoint(390, 290)), QColor(0x1A, 0x1A, 0x1A));
         } else {
           // The engine's pixels cannot be captured here: the computed style stands for them.
           EXPECT_EQ(c.Script(u"getComputedStyle(document.body).backgroundColor"_qs).second, u"rgb(26, 26, 26)"_qs);
         }
       }},
      {"a remote page cannot reach local files",
       {{"fake", "loads nothing"}},
       [](Ctx& c) {
         c.Record(true);
         bool done = false;
         // Load takes only files of the Site's folder, so the completion of a server address is
         // awaited by hand.
         c.view()->Events().documentComplete = [&done](const CString&) { done = true; };
         c.view()->Navigate(FromQString(c.site.Http(u"/remote"_qs)));
         ASSERT_TRUE(WaitFor([&] { return done; }));
         if (c.plain()) {
           // The plain view fetches nothing: it shows the address as a link.
           EXPECT_EQ(c.site.requests.load(), 0);
           EXPECT_TRUE(c.plain()->Widget()->toPlainText().contains(c.site.Http(u"/remote"_qs)));
           return;
         }
         // Polled, because the value may be set only after the page has completed.
         EXPECT_TRUE(c.ScriptBecomes(u"String(window.probe)"_qs, u"blocked"_qs));
       }},
      {"window.open opens nothing and plug-ins are off",
       {{"plain", "runs no page scripts"}, {"fake", "runs no page scripts"}},
       [](Ctx& c) {
         ASSERT_TRUE(c.Load(u"links.html"_qs));
         // A refused window.open returns null, which String turns into the text compared here.
         EXPECT_EQ(c.Script(u"String(window.open('about:blank'))"_qs).second, u"null"_qs);
         EXPECT_EQ(c.Script(u"String(navigator.plugins.length)"_qs).second, u"0"_qs);
       }},
      {"a link with an unknown scheme never reaches the desktop's opener",
       {{"fake", "has no opener"}},
       [](Ctx& c) {
         UrlRecorder recorder;
         // The slot is called by its name, so "open" must match the one in UrlRecorder.
         QDesktopServices::setUrlHandler(u"vrm2weird"_qs, &recorder, "open");
         const QString page = c.site.Page(u"remote.html"_qs);
         bool done = false;
         c.view()->Events().documentComplete = [&done](const CString&) { done = true; };
         // No x.html is ever written; the address only goes along with the page's text.
         c.view()->LoadHtml(FromQString(page), FromQString(QUrl::fromLocalFile(c.site.Path(u"x.html"_qs)).toString()));
         ASSERT_TRUE(WaitFor([&] { return done; }));
         // Without a link handler the view has to deal with the unknown address itself.
         c.Record(false);
         c.Click({u"#weird"_qs, u"An unknown scheme"_qs, {}, {}});
         // A later click that does report shows the first one was handled.
         c.Click({u"#done"_qs, u"done"_qs, {}, {}});
         ASSERT_TRUE(WaitFor([&] { return !c.rec.elements.empty(); }));
         // One more round of events, for an opener call that might still be queued.
         QCoreApplication::processEvents();
         EXPECT_TRUE(recorder.opened.isEmpty()) << recorder.opened.join(u' ').toStdString();
         // recorder is a local object, so the handler is taken out before it goes.
         QDesktopServices::unsetUrlHandler(u"vrm2weird"_qs);
       }},
  };
}

// The Site outlives every Ctx of the table, because the views load its files and the rows hold on
// to its addresses.
void RunTable(const std::string& backend, const std::function<std::unique_ptr<IWebView>()>& make) {
  Site site;
  for (const Row& row : Rows(site)) {
    auto skip = row.cannot.find(backend);
    if (skip != row.cannot.end()) {
      // Printed, so that the output still names the rows a backend leaves out, with the reason.
      std::printf("[ %-6s ] cannot: %s (%s)\n", backend.c_str(), row.name, skip->second);
      continue;
    }
    std::printf("[ %-6s ] row: %s\n", backend.c_str(), row.name);
    SCOPED_TRACE(row.name);
    // Reset before the view is made, so whatever the view asks for is counted.
    site.requests = 0;
    Ctx ctx(backend, make(), site);
    // A failed ASSERT ends only this row's function; the Ctx is torn down and the next row still
    // runs.
    row.run(ctx);
  }
}

TEST(WebViewConformance, Fake) {
  EnsureWebApp();
  RunTable("fake", [] { return std::make_unique<FakeWebView>(); });
}

TEST(WebViewConformance, Plain) {
  EnsureWebApp();
  RunTable("plain", [] { return std::make_unique<PlainWebView>(); });
}

TEST(WebViewConformance, Engine) {
  EnsureWebApp();
#ifdef VRM2_HAVE_WEBENGINE
  if (!EngineAvailable()) GTEST_SKIP() << "the web engine cannot start here (QtWebEngineProcess missing)";
  RunTable("engine", [] { return std::make_unique<EngineWebView>(); });
#else
  GTEST_SKIP() << "the engine view is not built (no Qt WebEngine)";
#endif
}

// A page made in a hidden window (the login makes several) starts no engine; when the window first
// shows, the engine starts and runs what was asked before: the page and a script.
TEST(WebViewConformance, EngineStartsWhenAHiddenPageShows) {
  EnsureWebApp();
#ifdef VRM2_HAVE_WEBENGINE
  if (!EngineAvailable()) GTEST_SKIP() << "the web engine cannot start here (QtWebEngineProcess missing)";
  // Unlike the host in Ctx, this one lacks WS_VISIBLE, which is the condition under test.
  HWND host = CreateWindowExW(0, AfxRegisterWndClass(0), u"hidden web host", WS_POPUP, 0, 0, 420, 320, nullptr, 0,
                              nullptr, nullptr);
  auto view = std::make_unique<EngineWebView>();
  ASSERT_TRUE(view->Create(host, kViewRect, 4058));
  bool complete = false;
  view->Events().documentComplete = [&](const CString&) { complete = true; };
  view->LoadHtml(u"<p id='a'>one</p>", u"about:blank");
  bool answered = false;
  view->RunScript(u"1 + 1", [&](bool, const CString&) { answered = true; });
  // Gives an engine that was wrongly started, or an early answer, the chance to show before the
  // checks.
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->Started());
  EXPECT_EQ(view->Widget(), nullptr);
  EXPECT_FALSE(answered);

  ShowWindow(host, SW_SHOW);
  // The page and the script may finish in either order, so both flags are waited for.
  EXPECT_TRUE(WaitFor([&] { return answered && complete; }));
  EXPECT_TRUE(view->Started());
  QString text;
  bool read = false;
  // Reading the element back shows that the page asked for while hidden is the one that was
  // loaded.
  view->RunScript(u"document.getElementById('a').textContent", [&](bool, const CString& v) {
    text = ToQString(v), read = true;
  });
  EXPECT_TRUE(WaitFor([&] { return read; }));
  EXPECT_EQ(text, u"one"_qs);
  // The view goes before its host window, in the same order as in ~Ctx.
  view.reset();
  DestroyWindow(host);
#else
  GTEST_SKIP() << "the engine view is not built (no Qt WebEngine)";
#endif
}

// While the engine starts (a second or more at the first page of a run), the local page asked
// for first, the busy page, stands in its place, drawn by the text renderer: the window is never
// blank. The remote page that follows is asked for in the interface language, and replaces it.
TEST(WebViewConformance, EngineShowsTheBusyPageWhileItStartsAndAsksInTheInterfaceLanguage) {
  EnsureWebApp();
#ifdef VRM2_HAVE_WEBENGINE
  if (!EngineAvailable()) GTEST_SKIP() << "the web engine cannot start here (QtWebEngineProcess missing)";
  httplib::Server server;
  const int port = server.bind_to_any_port("127.0.0.1");
  // Guards acceptLanguage, which the server's thread writes and the test reads.
  std::mutex asked;
  // If the request never comes, this text stays and cannot pass for a language beginning with
  // "en".
  std::string acceptLanguage = "(not asked)";
  server.Get("/report", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(asked);
      acceptLanguage = req.get_header_value("Accept-Language");
    }
    res.set_content("<html><head><title>report</title></head><body>the report</body></html>", "text/html");
  });
  std::thread serving([&] { server.listen_after_bind(); });
  QTemporaryDir dir;
  const QString busy = dir.filePath(u"busy.html"_qs);
  WriteText(busy, u"<html><body style=\"background-color:#16181D; color:#9AA3B2\"><p>loading...</p></body></html>"_qs);
  // Set before the view exists, so that the engine starts with it; it must come out as an
  // Accept-Language beginning with "en". The end of the test sets it back to -1 for the tests that
  // follow.
  SetRequestLanguage(2);

  HWND host = CreateWindowExW(0, AfxRegisterWndClass(0), u"report host", WS_POPUP, 0, 0, 420, 320, nullptr, 0,
                              nullptr, nullptr);
  auto view = std::make_unique<EngineWebView>();
  ASSERT_TRUE(view->Create(host, kViewRect, 4059));
  bool reportCame = false;
  // Completion of the busy page does not count, and once the report has come, a later event cannot
  // clear the flag.
  view->Events().documentComplete = [&](const CString& url) { reportCame = reportCame || url.Find(u"/report") >= 0; };
  // Both pages are asked for while the window is hidden. The order matters: the local page is the
  // one to stand in, the remote one the page to end on.
  view->Navigate(FromQString(busy));
  view->Navigate(FromQString(u"http://127.0.0.1:"_qs + QString::number(port) + u"/report"_qs));
  ShowWindow(host, SW_SHOW);
  QWidget* window = WidgetOfWindow(view->GetHwnd());
  ASSERT_NE(window, nullptr);
  // Asked before the engine had a page: the stand-in shows the busy page's words.
  QTextBrowser* cover = window->findChild<QTextBrowser*>();
  ASSERT_NE(cover, nullptr) << "nothing stands in for the page while the engine starts";
  EXPECT_TRUE(cover->isVisible());
  EXPECT_EQ(cover->toPlainText().trimmed(), u"loading..."_qs);
  // Twice the usual limit, since the start of the engine falls within this wait.
  EXPECT_TRUE(WaitFor([&] { return reportCame; }, 60000)) << "the report never came";
  EXPECT_TRUE(WaitFor([&] { return window->findChild<QTextBrowser*>() == nullptr; })) << "the stand-in stayed";
  {
    std::lock_guard<std::mutex> lock(asked);
    EXPECT_EQ(acceptLanguage.substr(0, 2), "en") << acceptLanguage;
  }
  SetRequestLanguage(-1);
  view.reset();
  DestroyWindow(host);
  // The server must stop before the join, and both before the mutex and the string its handler
  // uses go out of scope.
  server.stop();
  serving.join();
#else
  GTEST_SKIP() << "the engine view is not built (no Qt WebEngine)";
#endif
}

}  // namespace
