// The browser views of the terminal on the fake web view: creation over a placeholder, what a
// clicked link does in each view, the walk from the clicked element, right-click menus by mode,
// page messages, window.external, the start pages and the installed pages.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "controls/ShowMessageBox.h"
#include "fakes/FakeWebView.h"
#include "platform/webview/PlainWebView.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/Static.h"
#include "platform/win/qt/WinApp.h"
#include "platform/win/qt/WndHarness.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"
#include "web/ZKHtmlView.h"

namespace {

// The id under which HostDialog registers its template and the tests create the dialog; the two
// must agree.
constexpr UINT kHostTemplate = 61571;

// A plain popup with one static control, 4057, whose place the views take over.
DialogTemplate HostTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP;
  t.rect = {0, 0, 300, 200};
  t.caption = u"Report";
  t.Add(u"Static", u"", 4057, 10, 10, 200, 120, SS_LEFT);
  return t;
}

// Registers the fake as every view's backend and keeps the last one made.
struct FakeBackend {
  // While this object lives, views get a fake page instead of a real browser. The maker keeps a
  // pointer to this object, so the destructor must unregister it.
  FakeBackend() {
    SetWebViewMaker([this](WebViewKind kind) {
      auto view = std::make_unique<FakeWebView>();
      last = view.get();
      kinds.push_back(kind);
      return view;
    });
  }
  ~FakeBackend() { SetWebViewMaker(nullptr); }
  // Not owned: the view holds the fake, so the pointer is good only as long as that view exists.
  // Creating another view moves it on.
  FakeWebView* last = nullptr;
  std::vector<WebViewKind> kinds;
};

class HostDialog : public CDialog {
 public:
  // Registers the template in the constructor, so that it is known before Create looks it up by
  // id.
  HostDialog() { RegisterDialogTemplate(kHostTemplate, HostTemplate); }
};

// A view that counts its link calls.
template <class Base>
class Counting : public Base {
 public:
  // Records the address and then lets the view act on it, so the counted view behaves like the
  // plain one.
  void OnLinkClick(const std::string& url) override {
    links.push_back(url);
    Base::OnLinkClick(url);
  }
  std::vector<std::string> links;
};

// Supplies the dialog and catches what would be opened outside the program. The fake backend is
// declared before the dialog and so outlives it.
class ZKHtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Another test of this program may have closed the queue the posted links travel through.
    CMessageQueue::Instance().Open();
    EnsureGuiApp();
    ASSERT_TRUE(dlg.Create(kHostTemplate, nullptr));
    dlg.ShowWindow(SW_SHOW);
    // Keeps the tests from starting a real browser. It reports success, so the caller takes the
    // address as opened.
    SetOpenService([this](const CString& target) {
      opened.push_back(target.ToUtf8());
      return true;
    });
  }
  void TearDown() override {
    // The open service refers to this fixture and must be unset before the fixture goes. The last
    // wait lets link copies still in the queue be freed, so that the count starts at zero for the
    // next test.
    SetOpenService(nullptr);
    dlg.DestroyWindow();
    PumpUntil([] { return LiveLinkCopies() == 0; }, 2000);
  }
  // A click on an anchor with this href, as the page reports it, then the posted message served.
  void ClickLink(const CString& href) {
    // The elements run from the clicked one outwards, so the click lands on a span inside the
    // anchor. The view posts the link instead of handling it in the event, which is why the
    // messages have to be pumped.
    fake.last->FireClick({{u"span", u"", u""}, {u"a", u"", href}});
    PumpMessages();
  }
  FakeBackend fake;
  HostDialog dlg;
  std::vector<std::string> opened;
};

// The view takes the rectangle and the id of the static control, so code that looks up 4057 in the
// dialog gets the view from then on.
TEST_F(ZKHtmlViewTest, CreatedOverThePlaceholder) {
  // Measured before the view is created, because the placeholder's id belongs to the view
  // afterwards. Both rectangles are turned into dialog coordinates for the comparison.
  RECT placeholder{};
  ::GetWindowRect(::GetDlgItem(dlg, 4057), &placeholder);
  ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&placeholder), 2);

  CZKHtmlView view;
  ASSERT_TRUE(view.CreateFromControl(4057, &dlg));
  EXPECT_EQ(::GetDlgItem(dlg, 4057), view.m_hWnd);
  RECT rc{};
  ::GetWindowRect(view, &rc);
  ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&rc), 2);
  EXPECT_EQ(std::tuple(rc.left, rc.top, rc.right, rc.bottom),
            std::tuple(placeholder.left, placeholder.top, placeholder.right, placeholder.bottom));
  EXPECT_TRUE(::IsWindowVisible(view));
  EXPECT_FALSE(view.m_bStandAlone);
  EXPECT_TRUE(fake.last->GetSilent());
  EXPECT_EQ(fake.kinds, std::vector<WebViewKind>{WebViewKind::Scripted});

  CZKHtmlView missing;
  // Cleared so that the check below can show that a failed creation made no page at all.
  fake.last = nullptr;
  EXPECT_FALSE(missing.CreateFromControl(4999, &dlg));
  EXPECT_EQ(missing.m_hWnd, nullptr);
  EXPECT_EQ(missing.GetWebView(), nullptr);
  EXPECT_EQ(fake.last, nullptr);

  // This way needs no placeholder: rectangle and id are given directly. The page is then not
  // silent, unlike one created over a control.
  CZKHtmlView standAlone;
  ASSERT_TRUE(standAlone.CreateStandAlone(RECT{0, 0, 50, 50}, &dlg, 77));
  EXPECT_TRUE(standAlone.m_bStandAlone);
  EXPECT_FALSE(fake.last->GetSilent());
}

TEST_F(ZKHtmlViewTest, LinkTable) {
  struct Case {
    const char* view;  // "zk", "zk-external", "report", "cjrl"
    const char16_t* href;
    const char* opened;      // what reached the open service ("" nothing)
    const char* navigated;   // what the view navigated to after its start page ("" nothing)
    const char* posted;      // what the parent received as LinkClicked ("" nothing)
  } cases[] = {
      {"zk", u"http://a", "", "", ""},
      {"zk-external", u"http://a", "http://a", "", ""},
      {"zk-external", u"http://", "", "", ""},
      {"zk-external", u"HTTPS://A.B", "HTTPS://A.B", "", ""},
      {"zk-external", u"httpfoo:bar1", "", "", ""},
      {"zk-external", u"javascript:x()", "", "", ""},
      {"report", u"http://x/y", "", "http://x/y", ""},
      {"report", u"mailto:a@b", "", "", ""},
      {"report", u"javascript:", "", "", ""},
      {"cjrl", u"http://x/y", "", "", "http://x/y"},
      {"cjrl", u"mailto:a@b", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " " + CString(c.href).ToUtf8());
    opened.clear();
    const std::string kind = c.view;
    std::unique_ptr<CZKHtmlView> view;
    if (kind == "report") view = std::make_unique<Counting<CReportHtmlView>>();
    else if (kind == "cjrl") view = std::make_unique<Counting<CCjrlView>>();
    else view = std::make_unique<Counting<CZKHtmlView>>();
    view->m_bOpenLinksExternally = kind == "zk-external";
    // The parent records what is posted to it.
    RecordingWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"parent", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    std::vector<std::string> posted;
    parent.handler = [&posted](UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
      if (msg != LinkClicked) return false;
      // Taking the copy also takes over its ownership. Returning true afterwards ends the handling
      // of the message here.
      posted.push_back(TakeLinkCopy(wParam));
      *result = 0;
      return true;
    };
    ASSERT_TRUE(view->CreateStandAlone(RECT{0, 0, 100, 100}, &parent, 5));
    FakeWebView* page = fake.last;
    // The report view loads a start page on creation, which must not be counted as the result of
    // the click.
    const std::size_t startNavigations = page->navigations.size();
    ClickLink(c.href);
    PumpMessages();

    EXPECT_EQ(opened, std::string(c.opened).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    std::vector<std::string> navigated;
    for (std::size_t i = startNavigations; i < page->navigations.size(); ++i) {
      navigated.push_back(page->navigations[i].url.ToUtf8());
      EXPECT_EQ(page->navigations[i].flags, 14u);
    }
    EXPECT_EQ(navigated, std::string(c.navigated).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.navigated});
    EXPECT_EQ(posted, std::string(c.posted).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.posted});
    // The view is a child of this parent, so it goes first, while its parent window still exists.
    view.reset();
    parent.DestroyWindow();
  }
}

// The link must arrive once and leave no copy behind: a second handling would show as a second
// entry, a forgotten one as a live copy.
TEST_F(ZKHtmlViewTest, TheViewTakesItsPostedLinkOnceThroughPreTranslate) {
  Counting<CZKHtmlView> view;
  ASSERT_TRUE(view.CreateFromControl(4057, &dlg));
  ClickLink(u"http://q/1");
  EXPECT_EQ(view.links, std::vector<std::string>{"http://q/1"});
  EXPECT_EQ(LiveLinkCopies(), 0);

  MSG other{};
  other.hwnd = view.m_hWnd;
  other.message = WM_MOUSEMOVE;
  // False lets an unrelated message go on to its window; only the posted link is swallowed.
  EXPECT_FALSE(view.PreTranslateMessage(&other));
}

// Ownership of a posted copy passes to the queue. If the window dies first, the copy is freed with
// its message; if posting fails, nothing stays allocated either.
TEST_F(ZKHtmlViewTest, ALinkPostedToADestroyedWindowIsFreed) {
  RecordingWnd target;
  ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), u"t", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  ASSERT_TRUE(PostLinkCopy(target.m_hWnd, "http://gone/"));
  EXPECT_EQ(LiveLinkCopies(), 1);
  target.DestroyWindow();  // the queued copy goes with the window
  EXPECT_EQ(LiveLinkCopies(), 0);
  EXPECT_FALSE(PostLinkCopy(target.m_hWnd, "http://gone/"));
  EXPECT_EQ(LiveLinkCopies(), 0);
}

// The search goes from the clicked element outwards until it meets an anchor. FireClick gives
// false when the view has taken the click over and true when the page may go on with it.
TEST_F(ZKHtmlViewTest, TheClickWalkFindsTheAnchor) {
  Counting<CZKHtmlView> view;
  ASSERT_TRUE(view.CreateFromControl(4057, &dlg));
  FakeWebView* page = fake.last;
  // An image inside an anchor: the anchor's address, and the page's own navigation cancelled.
  EXPECT_FALSE(page->FireClick({{u"img", u"logo", u""}, {u"a", u"", u"http://a/b"}, {u"body", u"", u""}}));
  // Text outside anchors: nothing, and the page handles the click itself.
  EXPECT_TRUE(page->FireClick({{u"p", u"", u""}, {u"body", u"", u""}}));
  // An event without a source element.
  EXPECT_TRUE(page->FireClick({}));
  PumpMessages();
  EXPECT_EQ(view.links, std::vector<std::string>{"http://a/b"});
}

TEST_F(ZKHtmlViewTest, ContextMenuByMode) {
  class CustomCounting : public CZKHtmlView {
   public:
    // Counts the call and keeps the base class's answer, so the table below still sees what the
    // view itself would give.
    WebMenuAnswer OnCustomContextMenu(WebMenuKind kind) override {
      ++custom;
      return CZKHtmlView::OnCustomContextMenu(kind);
    }
    int custom = 0;
  } view;
  ASSERT_TRUE(view.CreateFromControl(4057, &dlg));
  const WebMenuKind kinds[] = {WebMenuKind::Control, WebMenuKind::TextSelection, WebMenuKind::Image,
                               WebMenuKind::Other};
  using A = WebMenuAnswer;
  const A None = A::None, Br = A::Browser, Cu = A::Custom;
  struct Row {
    int mode;
    A answers[4];  // control, selection, image, other
  } rows[] = {
      {0, {None, None, None, None}},
      {1, {Br, Br, Br, Br}},
      {2, {Br, Br, None, None}},
      {3, {Cu, Br, Cu, Cu}},
      {7, {Br, Br, Br, Br}},
  };
  for (const Row& r : rows) {
    view.m_nContextMenuMode = r.mode;
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(fake.last->FireContextMenu(kinds[k]), r.answers[k]) << "mode " << r.mode << " kind " << k;
  }
  EXPECT_EQ(view.custom, 3);  // mode 3 asked the custom menu for every kind but selected text
}

TEST_F(ZKHtmlViewTest, PageMessagesUseTheProgramsBoxWithTheViewsCaption) {
  CZKHtmlView view;
  ASSERT_TRUE(view.CreateFromControl(4057, &dlg));
  std::vector<std::pair<std::string, std::string>> boxes;
  // Answers the box without showing it and notes its title. It refers to a local list, so it is
  // taken out again before the test ends.
  CDialog::SetModalAnswerer([&boxes](CDialog& box) -> INT_PTR {
    boxes.emplace_back(GetWindowCString(box.m_hWnd).ToUtf8(), "");
    return IDCANCEL;
  });
  const int first = fake.last->FirePageMessage(u"Are you sure?", MB_OKCANCEL | MB_ICONQUESTION);
  view.m_strCaption = u"Report page";
  fake.last->FirePageMessage(u"x", MB_OK);
  CDialog::SetModalAnswerer(nullptr);
  ASSERT_EQ(boxes.size(), 2u);
  // Without a caption set, the view falls back to "ZK_View".
  EXPECT_EQ(boxes[0].first, "ZK_View");
  EXPECT_EQ(boxes[1].first, "Report page");
  EXPECT_EQ(first, 2);  // the box's second button: the page's confirm gets "cancel"
}

// GetMoreNews advances the page number from 1 to 2 and loads the calendar again, but only when the
// program has a main window. ClickItem changes neither the page number nor the address.
TEST_F(ZKHtmlViewTest, MoreNewsOpensTheCalendarOnlyWithAMainWindow) {
  TempHome home;
  CReportHtmlView view;
  ASSERT_TRUE(view.CreateFromControl(4057, &dlg));
  FakeWebView* page = fake.last;
  const CString calendar = CString(u"file://") + CString(home.Path("htmlpage/cjrl.html").c_str());
  // The start page: the calendar, with the menu off.
  ASSERT_EQ(page->navigations.size(), 1u);
  EXPECT_EQ(page->navigations[0].url, calendar);
  EXPECT_EQ(view.m_nContextMenuMode, 0);

  std::unique_ptr<CWinApp> ownApp;
  // Made only when the program has no application object yet; otherwise the existing one is used
  // and its main window put back at the end.
  if (!AfxGetApp()) ownApp = std::make_unique<CWinApp>();
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  CWnd* oldMain = app->m_pMainWnd;
  app->m_pMainWnd = nullptr;
  page->FireExternal(u"GetMoreNews");
  EXPECT_EQ(view.m_nPage, 1);
  EXPECT_EQ(page->navigations.size(), 1u);

  app->m_pMainWnd = &dlg;
  page->FireExternal(u"GetMoreNews");
  EXPECT_EQ(view.m_nPage, 2);
  ASSERT_EQ(page->navigations.size(), 2u);
  EXPECT_EQ(page->navigations[1].url, calendar);
  page->FireExternal(u"ClickItem", {u"7"});
  EXPECT_EQ(view.m_nPage, 2);
  EXPECT_EQ(page->navigations.size(), 2u);
  app->m_pMainWnd = oldMain;

  CCjrlView cjrl;
  HWND second = ::CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, dlg, 4058, nullptr, nullptr);
  ASSERT_TRUE(second);
  ASSERT_TRUE(cjrl.CreateFromControl(4058, &dlg));
  EXPECT_EQ(cjrl.m_nContextMenuMode, 0);
  EXPECT_TRUE(fake.last->navigations.empty());  // its owner navigates it
  // The calendar view asks for the Local kind of page, unlike the Scripted kind that the first
  // test sees for a plain view.
  EXPECT_EQ(fake.kinds.back(), WebViewKind::Local);
}

TEST(InstalledPages, AreInTheProgramFolder) {
  for (const char* page : {"cjrl.html", "busy.html", "busy_white.html", "blank.html"})
    EXPECT_TRUE(std::filesystem::exists(std::string(VRM2_PROGRAM_DIR) + "/htmlpage/" + page)) << page;
}

// Uses a page that really draws, not the fake, to show that an installed page reaches the dialog's
// picture.
TEST(InstalledPages, TheBusyPageShowsInAReportView) {
  EnsureGuiApp();
  SetWebViewMaker([](WebViewKind) { return std::make_unique<PlainWebView>(); });
  HostDialog dlg;
  ASSERT_TRUE(dlg.Create(kHostTemplate, nullptr));
  dlg.ShowWindow(SW_SHOW);
  CReportHtmlView view;
  ASSERT_TRUE(view.CreateFromControl(4057, &dlg));
  bool complete = false;
  // Set before the navigation, so that the completion cannot be missed.
  view.GetWebView()->Events().documentComplete = [&complete](const CString&) { complete = true; };
  view.Navigate2(CString(u"file://") + CString(VRM2_PROGRAM_DIR "/htmlpage/busy.html"));
  ASSERT_TRUE(PumpUntil([&] { return complete; }));
  RECT rc{};
  ::GetWindowRect(view, &rc);
  ::MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&rc), 2);
  const QImage image = RenderWindow(dlg.m_hWnd);
  RenderWindowToPng(dlg.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/web/report-view-busy.png");
  // A point 5 pixels inside the view's lower left corner, where the page's background is expected.
  // It shows that the page fills the view down to that edge.
  EXPECT_EQ(image.pixelColor(rc.left + 5, rc.bottom - 5), QColor(0x16, 0x18, 0x1D));
  SetWebViewMaker(nullptr);
  dlg.DestroyWindow();
}

}  // namespace
