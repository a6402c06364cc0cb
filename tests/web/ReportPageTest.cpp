// The report page dialog: creation and its busy page, the page table of OpenPage with the client
// file's switches, ReloadPage, the sign-on replies, the trade-record address, the frame's close
// rectangle, keys, WM_CLOSE and the smallest size.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeWebView.h"
#include "fakes/NullTradeSeams.h"
#include "fakes/RecordingDownloadTask.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/app/CorvaneApp.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "web/DlgReportHtml.h"
#include "web/DlgWkeReport.h"
#include "web/WebPages.h"

namespace {

// These tests drive the real report page dialog while its surroundings are replaced by recorders:
// a fake web view keeps the navigations, a recording download task keeps the requests, and small
// hooks note opened links, usage events and modal pages. A test writes the client file, calls Make
// for a new dialog, acts through OpenPage, ReloadPage or window messages, and then compares what
// the recorders hold. Settings, singletons and hooks are process-wide, so SetUp installs them and
// TearDown puts them back. Page results that arrive through posted messages show only after
// PumpMessages.
const char kBase[] = "http://127.0.0.1:9/r";

// Keeps each usage event as one comma-joined string in the order of the calls. An empty label
// leaves a trailing comma, as in "RiskControl,ClickTradeReport,1,".
class UsageRecorder : public NullTradeShellServices {
 public:
  void TrackUsageEvent(const CString& category, const CString& action, const CString& value,
                       const CString& label) override {
    events.push_back(category.ToUtf8() + "," + action.ToUtf8() + "," + value.ToUtf8() + "," + label.ToUtf8());
  }
  std::vector<std::string> events;
};

// Holds one dialog at a time together with the recorders around it. The recorders belong to the
// fixture, so what they hold carries over from one Make to the next within a test; the download
// task is the exception, since each dialog gets its own.
class ReportPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    vclock::SetTestClock(1717581600000LL);
    // The language files are copied, so a write to them stays in the temporary home. The img and
    // htmlpage directories below are symlinks, so a write through them would land in the program's
    // own directory. Both calls throw on failure, which fails the test during setup.
    for (const char* dir : {"lang"})
      std::filesystem::copy(std::string(VRM2_SOURCE_DIR) + "/resources/" + dir, home.Path(dir),
                            std::filesystem::copy_options::recursive);
    for (const char* dir : {"img", "htmlpage"})
      std::filesystem::create_directory_symlink(std::string(VRM2_PROGRAM_DIR) + "/" + dir, home.Path(dir));
    home.MakeDir("log");
    SetLogFileName(u"report.txt");
    // The sign-on test reads report.txt to check that the ticket is masked, so logging has to be
    // on; TearDown sets the level back to 0.
    g_nLogLevel = 4;
    WriteClientIni("");
    // Both server files get the same text, so the addresses do not depend on whether the demo or
    // the real one is read.
    for (const char* file : {"config/zksvrdemo.ini", "config/zksvrreal.ini"})
      home.Write(file, std::string("[NEWS]\nredirect=") + kBase + "\nredirectReport=" + kBase +
                           "\n[URL]\nNewsInstant=http://news.example/instant\nNewsSsjp=http://news.example/ssjp\n"
                           "NewsCjrl=http://news.example/cjrl\nNewsComment=http://news.example/comment\n"
                           "NewsVideo=http://news.example/video\n");
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    CConfig::GetInstance()->SetDemo(1);
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    // This must be in place before Make, because View() dereferences a dynamic_cast to FakeWebView
    // without checking it.
    SetWebViewMaker([](WebViewKind) { return std::make_unique<FakeWebView>(); });
    SetOpenService([this](const CString& target) {
      opened.push_back(target.ToUtf8());
      return true;
    });
    SetTradeShellServices(&usage);
    // Modal dialogs are answered at once with IDOK instead of waiting for a user. For a
    // trade-record page the address is kept along with the report dialog's type and busy state at
    // that moment, since both can differ again once the modal call has returned.
    CDialog::SetModalAnswerer([this](CDialog& d) -> INT_PTR {
      if (auto* page = dynamic_cast<CDlgWkeReport*>(&d)) {
        recordUrls.push_back(page->m_strUrl);
        typeDuringRecord = dialog ? dialog->m_nPageType : -9;
        busyDuringRecord = dialog ? dialog->IsBusy() : -9;
      }
      return IDOK;
    });
  }
  // The dialog goes first, while the hooks it may call still exist. The hooks capture this fixture
  // and must be cleared before it dies. Messages still queued are then pumped before the
  // singletons their handlers might use are deleted.
  void TearDown() override {
    dialog.reset();
    CDialog::SetModalAnswerer(nullptr);
    SetWebViewMaker(nullptr);
    SetOpenService(nullptr);
    SetTradeShellServices(nullptr);
    SetGuestMode(0);
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
    CLangPublic::GetInstance()->SetLanguage(0);
    PumpMessages();
    CTradeData::TeardownInstance();
    CConfig::DeleteInstance();
    CClientConfig::DeleteInstance();
    CTextRes::DestroyInstance();
    vclock::UseRealClock();
    g_nLogLevel = 0;
  }

  // Replaces the whole client file, so switches from an earlier call are gone; only the
  // realtime-title line is always there. Dropping the singleton keeps values of the previous file
  // from living on in it.
  void WriteClientIni(const std::string& extra) {
    home.Write("config/zkclt.ini", "[TEXT]\nrealtime-title=Instant title\n" + extra);
    CClientConfig::DeleteInstance();
  }
  // Builds a new hidden dialog and then destroys the previous one, so references from an earlier
  // Make, and the old download task, are no longer valid. The raw task pointer is taken before
  // ownership moves to the dialog. Creation already navigates to the busy page, so tests note the
  // navigation count after this call. The activation check is replaced by an empty function.
  CDlgReportHtml& Make() {
    dialog = std::make_unique<CDlgReportHtml>();
    auto task = std::make_unique<RecordingDownloadTask>();
    downloads = task.get();
    EXPECT_TRUE(dialog->CreateTradeWindow(CDlgReportHtml::kTemplateId, owner()));
    dialog->SetDownloadTask(std::move(task));
    dialog->SignOn()->startActivationCheck = [] {};
    return *dialog;
  }
  // The owner window is created on first use and then shared by all dialogs of the test.
  HWND owner() {
    if (!ownerWnd.m_hWnd) ownerWnd.CreateEx(0, nullptr, u"owner", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
    return ownerWnd.m_hWnd;
  }
  FakeWebView& View() { return *dynamic_cast<FakeWebView*>(dialog->m_view.GetWebView()); }
  std::vector<CString> Navigated() const {
    std::vector<CString> out;
    for (const auto& n : dynamic_cast<FakeWebView*>(dialog->m_view.GetWebView())->navigations) out.push_back(n.url);
    return out;
  }
  // Returns the navigations after the first `before` ones: with 1 and three recorded, the last
  // two. The min keeps the start iterator within the list, so a count that is too large gives an
  // empty result.
  std::vector<CString> NavigatedSince(std::size_t before) const {
    const std::vector<CString> all = Navigated();
    return std::vector<CString>(all.begin() + long(std::min(before, all.size())), all.end());
  }
  CString Title() const {
    CString t;
    dialog->GetWindowText(t);
    return t;
  }
  // The page's area on the screen (the client; a window manager draws the frame around it).
  CRect ClientOnScreen() const {
    // GetClientRect gives a rectangle that starts at 0,0; ClientToScreen then shifts it to the
    // screen so it can be compared with Centred.
    CRect rc;
    dialog->GetClientRect(&rc);
    dialog->ClientToScreen(&rc);
    return rc;
  }
  CRect WindowRect() const {
    CRect rc;
    dialog->GetWindowRect(&rc);
    return rc;
  }
  // Where a page of w x h opens: within the work area with the window manager's
  // title bar above it and a border of a pixel on its other sides, centred there (the test's
  // screen has no window manager: the window's rectangle is its client area).
  static CRect Centred(int w, int h) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    constexpr int kTitle = 23, kBorder = 1;
    w = std::min(w, work.width() - 2 * kBorder);
    h = std::min(h, work.height() - kTitle - kBorder);
    // On a work area of 1920 x 1040 at 0,0, a page of 900 x 320 gives x = (1920 - 900 - 2) / 2 =
    // 509 and y = (1040 - 320 - 23 - 1) / 2 = 348. The size is clamped first, so a page larger
    // than the work area starts at its left or top edge.
    const int x = work.x() + (work.width() - w - 2 * kBorder) / 2;
    const int y = work.y() + (work.height() - h - kTitle - kBorder) / 2;
    return CRect(x, y, x + w, y + h);
  }
  static CString Busy(bool light) { return CDlgReportHtml::BusyPageUrl(light); }
  // The sign-on to the ticket: the first reply of request `id`, then the second.
  void SignOnReplies(int id, const std::string& ticket = "T123") {
    downloads->Complete(R"({"code":"success","data":{"token":"tk","sid":"sd"}})");
    // The first reply must have started a second request whose tag is one higher, 0 giving 1.
    // Being in a helper, this assertion leaves only the helper when it fails, and the calling test
    // goes on.
    ASSERT_EQ(downloads->starts.back().tag, id == 0 ? 1 : id + 1);
    downloads->Complete(R"({"code":"success","data":")" + ticket + R"("})");
  }

  TempHome home;
  UsageRecorder usage;
  CWnd ownerWnd;
  std::unique_ptr<CDlgReportHtml> dialog;
  // Not owned: it points into the current dialog, is set anew by Make and must not be used once
  // that dialog is gone.
  RecordingDownloadTask* downloads = nullptr;
  std::vector<std::string> opened;
  std::vector<CString> recordUrls;
  // -9 means that no trade-record page was answered; it differs from -1, which the dialog itself
  // uses when no page is open.
  int typeDuringRecord = -9;
  int busyDuringRecord = -9;
};

TEST_F(ReportPageTest, CreatedHiddenWithItsViewOnTheThemesBusyPage) {
  // Theme 1 is the light one. Each round makes a new dialog after the theme is set, because the
  // busy page is chosen during creation.
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    CUserUsageHabit::GetInstance()->m_nTheme = theme;
    CDlgReportHtml& d = Make();
    EXPECT_FALSE(d.IsWindowVisible());
    EXPECT_EQ(d.m_nPageType, -1);
    ASSERT_NE(d.m_view.m_hWnd, nullptr);
    EXPECT_EQ(d.m_view.GetDlgCtrlID(), int(CDlgReportHtml::kViewId));
    EXPECT_EQ(d.m_view.m_strCaption, CString(u"资讯"));
    EXPECT_EQ(Title(), CString(u"资讯"));
    EXPECT_EQ(WindowRect(), Centred(900, 320));
    ASSERT_FALSE(View().navigations.empty());
    EXPECT_EQ(View().navigations.back().url, Busy(theme == 1));
    // The lengths 15 and 9 are those of the two file names, so this checks the real ending of the
    // address and not just what BusyPageUrl returns.
    EXPECT_EQ(View().navigations.back().url.Right(theme ? 15 : 9), CString(theme ? u"busy_white.html" : u"busy.html"));
    EXPECT_EQ(View().navigations.back().flags, kWebNavNoCache);
    // Picture 13 of the client file wins when it is set; otherwise the dialog falls back to the
    // icon in the program's img directory.
    EXPECT_EQ(d.m_strIconPath, CClientConfig::GetInstance()->GetPicturePath(13).IsEmpty()
                                   ? GetAppDirectory() + u"img\\html-logo.ico"
                                   : CClientConfig::GetInstance()->GetPicturePath(13));
    EXPECT_NE(d.m_hIconMain, nullptr) << "the built icon loads";
  }
  // The program's maker hands out this dialog.
  WebPages pages;
  std::unique_ptr<IDlgReportHtml> made = pages.MakeReportPage();
  EXPECT_NE(dynamic_cast<CDlgReportHtml*>(made.get()), nullptr);
}

TEST_F(ReportPageTest, OpenPageFollowsThePageTable) {
  // One row opens one page type under one client file. Width and height are compared only for rows
  // that show the dialog, so hidden rows carry 0.
  struct Case {
    const char* name;
    std::string ini;
    int type;
    bool shown;
    std::vector<const char*> pages;  // after the busy page of creation; "busy" for the busy page
    const char16_t* title;           // the title shown
    int width, height;
    std::vector<std::string> opened;
  };
  // The rows show how the switches act: cjvideo-enable=0 stops both type 3 and type 6, and
  // calendar-shellopen sends the calendar to the browser when absent, into the dialog when 1, and
  // shows it without navigating when 2. Rows that stay hidden, and type 7, keep the title given at
  // creation; type 7 also keeps the creation size.
  const Case cases[] = {
      {"instant news, busy first by default", "", 2, true, {"busy", "http://news.example/instant"}, u"Instant title", 1210, 628, {}},
      {"instant news without its busy page", "[FUNCCTL]\nrealtimeurl-busy=0\n", 2, true,
       {"http://news.example/instant"}, u"Instant title", 1210, 628, {}},
      {"news", "", 3, true, {"busy", "http://news.example/ssjp"}, u"新闻资讯", 1210, 628, {}},
      {"news with video off", "[FUNCCTL]\ncjvideo-enable=0\n", 3, false, {}, u"资讯", 0, 0, {}},
      {"calendar to the desktop's browser", "", 4, false, {}, u"资讯", 0, 0, {"http://news.example/cjrl"}},
      {"calendar in the dialog", "[CONFIGVALUE]\ncalendar-shellopen=1\n", 4, true, {"busy", "http://news.example/cjrl"},
       u"财经日历", 770, 628, {}},
      {"calendar shown, not navigated", "[CONFIGVALUE]\ncalendar-shellopen=2\n", 4, true, {}, u"财经日历", 770, 628, {}},
      {"comment", "", 5, true, {"http://news.example/comment"}, u"市场评论", 1210, 628, {}},
      {"video", "", 6, true, {"busy", "http://news.example/video"}, u"视频直播", 1210, 628, {}},
      {"video off", "[FUNCCTL]\ncjvideo-enable=0\n", 6, false, {}, u"资讯", 0, 0, {}},
      {"account report", "", 1, true, {"busy", "account"}, u"账户报表", 1210, 628, {}},
      {"type 7", "", 7, true, {}, u"资讯", 900, 320, {}},
  };
  CTradeData::GetInstance()->SetLoginToken(u"0123456789abcdef0123456789abcdef");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteClientIni(c.ini);
    opened.clear();
    CDlgReportHtml& d = Make();
    const std::size_t before = View().navigations.size();
    d.OpenPage(c.type);
    // The type is stored even when a switch keeps the page from opening or the browser takes it.
    EXPECT_EQ(d.m_nPageType, c.type);
    EXPECT_EQ(d.IsWindowVisible() != FALSE, c.shown);
    std::vector<CString> want;
    std::vector<CString> navigated = NavigatedSince(before);
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      const std::string p = c.pages[i];
      if (p != "account") {
        want.push_back(p == "busy" ? Busy(false) : CString::FromUtf8(p));
        continue;
      }
      // The account report of the session: the report site, the language, the zone and a digest
      // of the login token that names the session without showing the token.
      const CString prefix = CString::FromUtf8(std::string(kBase) + "/accountReport.do?locale=zh_CN&timeZones=GMT%2B0&AccountSessionID=");
      // Guards the index below; without it a missing navigation would read past the end of the
      // list.
      ASSERT_GT(navigated.size(), i);
      const CString got = navigated[i];
      EXPECT_EQ(got.Left(prefix.GetLength()), prefix);
      EXPECT_EQ(got.GetLength() - prefix.GetLength(), 32);
      // The token and its digest are both 32 characters long, so the length check alone would also
      // accept the bare token.
      EXPECT_EQ(got.Find(u"0123456789abcdef0123456789abcdef"), -1);
      // The digest is not computed here, so the address just checked becomes its own expected
      // value; the comparison after the loop still checks the number and order of the navigations.
      want.push_back(got);
    }
    EXPECT_EQ(navigated, want);
    EXPECT_EQ(Title(), CString(c.title));
    if (c.shown) {
      // The page at its size where it fits, centred in the work area.
      const CRect got = ClientOnScreen(), want = Centred(c.width, c.height);
      EXPECT_EQ(got.Size(), want.Size());
      // The size must match exactly, while the position may be off by up to two pixels.
      EXPECT_LE(std::abs(got.left - want.left), 2) << got.left << " want " << want.left;
      EXPECT_LE(std::abs(got.top - want.top), 2) << got.top << " want " << want.top;
    }
    EXPECT_EQ(opened, c.opened);
  }
  // An empty news address: the dialog shows without navigating.
  for (const char* file : {"config/zksvrdemo.ini", "config/zksvrreal.ini"}) home.Write(file, "[URL]\nNewsSsjp=\n");
  CDlgReportHtml& d = Make();
  const std::size_t before = View().navigations.size();
  d.OpenPage(3);
  EXPECT_TRUE(d.IsWindowVisible());
  // The busy page is left out as well, although type 3 normally begins with it.
  EXPECT_EQ(View().navigations.size(), before);
  EXPECT_EQ(d.m_hIconShown, d.m_hIconMain) << "the news page keeps the icon";
  // The instant-news page carries the news icon, the calendar its own.
  WriteClientIni("[PIC]\nhtml-news-logo=html-news-logo.png\nhtml-calendar-logo=html-logo.png\n"
                 "[CONFIGVALUE]\ncalendar-shellopen=1\n");
  CDlgReportHtml& icons = Make();
  // The icons are loaded by the time Make returns, so the client file has to be written before it.
  // Without these assertions two null handles would compare equal below and the test would pass
  // for nothing.
  ASSERT_NE(icons.m_hIconNews, nullptr);
  ASSERT_NE(icons.m_hIconCalendar, nullptr);
  icons.OpenPage(2);
  EXPECT_EQ(icons.m_hIconShown, icons.m_hIconNews);
  icons.OpenPage(4);
  EXPECT_EQ(icons.m_hIconShown, icons.m_hIconCalendar);
}

TEST_F(ReportPageTest, TheTradeRecordSignsOnAndStaysHiddenAGuestGetsNothing) {
  CDlgReportHtml& d = Make();
  d.OpenPage(0);
  EXPECT_EQ(d.m_nPageType, 0);
  EXPECT_EQ(Title(), CString(u"交易记录"));
  EXPECT_FALSE(d.IsWindowVisible());
  // Opening the trade record shows no window by itself; it only starts the first sign-on request,
  // with tag 0.
  ASSERT_EQ(downloads->starts.size(), 1u);
  EXPECT_EQ(downloads->starts[0].tag, 0);
  EXPECT_NE(downloads->starts[0].url.Find(u"/loginApi?"), -1);
  EXPECT_EQ(usage.events, std::vector<std::string>{"RiskControl,ClickTradeReport,1,"});

  SetGuestMode(1);
  CDlgReportHtml& guest = Make();
  const CString title = Title();
  guest.OpenPage(0);
  // Make has replaced the download task, so this looks at the guest's dialog only. The usage
  // recorder is shared, so its count staying at 1 means that the guest added no event.
  EXPECT_TRUE(downloads->starts.empty());
  EXPECT_EQ(Title(), title);
  EXPECT_EQ(usage.events.size(), 1u);
}

TEST_F(ReportPageTest, ReloadPageKeepsPlaceAndVisibilityAndNavigatesStraight) {
  // The expected title of type 2 differs from the one OpenPage gives: a reload does not use
  // realtime-title, although the client file still holds it.
  struct Case {
    int type;
    std::string ini;
    const char16_t* title;  // nullptr: unchanged
    const char* url;  // nullptr: none
  } cases[] = {
      {2, "", u"即时资讯", "http://news.example/instant"},
      {3, "", u"新闻资讯", "http://news.example/ssjp"},
      {3, "[FUNCCTL]\ncjvideo-enable=0\n", nullptr, nullptr},
      {4, "[CONFIGVALUE]\ncalendar-shellopen=1\n", u"财经日历", "http://news.example/cjrl"},
      {5, "", u"市场评论", "http://news.example/comment"},
      {6, "", u"视频直播", "http://news.example/video"},
      {6, "[FUNCCTL]\ncjvideo-enable=0\n", nullptr, nullptr},
      {7, "", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.ini);
    WriteClientIni("");
    CDlgReportHtml& d = Make();
    // The page opens under an empty client file and the row's switches come afterwards. Types 3
    // and 6 stand on page 5 first and get their type by hand. The calendar goes to the browser at
    // this point, so its dialog is still hidden and its row checks that a reload does not show it.
    d.OpenPage(c.type == 3 || c.type == 6 ? 5 : c.type);
    d.m_nPageType = c.type;
    WriteClientIni(c.ini);
    d.MoveWindow(10, 20, 600, 400);
    const CString titleBefore = Title();
    const bool visible = d.IsWindowVisible() != FALSE;
    const std::size_t before = View().navigations.size();
    // The rows reach the reload through ChangeLanguage; the type 0 case at the end calls
    // ReloadPage directly.
    d.ChangeLanguage();
    // MoveWindow takes a width and a height, so 10, 20, 600, 400 becomes right 610 and bottom 420.
    EXPECT_EQ(WindowRect(), CRect(10, 20, 610, 420));
    EXPECT_EQ(d.IsWindowVisible() != FALSE, visible);
    EXPECT_EQ(Title(), c.title ? CString(c.title) : titleBefore);
    std::vector<CString> want;
    if (c.url) want.push_back(CString::FromUtf8(c.url));
    EXPECT_EQ(NavigatedSince(before), want) << "no busy page";
  }
  // Type 0 signs on again.
  CDlgReportHtml& d = Make();
  d.OpenPage(0);
  d.ReloadPage();
  ASSERT_EQ(downloads->starts.size(), 2u);
  EXPECT_EQ(downloads->starts[1].tag, 0);
}

TEST_F(ReportPageTest, SignOnRepliesOpenTheTradeRecordOrAnAccountPage) {
  CTradeData::GetInstance()->SetLoginToken(u"abcdef0123456789abcdef0123456789");
  // Id 1 after the user asked for the trade record: the page opens after the reply's handler.
  CDlgReportHtml& d = Make();
  d.OpenPage(0);
  SignOnReplies(0);
  EXPECT_TRUE(recordUrls.empty()) << "never inside the worker's message";
  PumpMessages();
  ASSERT_EQ(recordUrls.size(), 1u);
  // The type is still 0 and the dialog busy while the record page is up; after it closes the type
  // is back to -1, as the next check shows.
  EXPECT_EQ(typeDuringRecord, 0);
  EXPECT_EQ(busyDuringRecord, 1);
  EXPECT_EQ(d.m_nPageType, -1);
  EXPECT_EQ(d.IsBusy(), 1);
  const std::string log = home.Read("log/report.txt");
  EXPECT_NE(log.find("token=***&lang=zh_CN"), std::string::npos) << log;
  EXPECT_EQ(log.find("T123"), std::string::npos) << "the ticket stays out of the log";

  // Id 1 after the user opened page 2: the ticket is stored, no page opens.
  d.OpenPage(0);
  d.OpenPage(2);
  // The replies arrive after the user has moved on to page 2, so the stored type decides that no
  // record opens, while the new ticket is still kept.
  SignOnReplies(0, "T456");
  PumpMessages();
  EXPECT_EQ(recordUrls.size(), 1u);
  EXPECT_EQ(CConfig::GetInstance()->GetReportTicket(nullptr), CString(u"T456"));

  // Id 300: account page 301 (through the open service), answered 0 without default processing.
  opened.clear();
  d.RequestWebLogin(300);
  // The replies are sent by hand instead of through SignOnReplies because the result of the second
  // one is checked.
  downloads->Complete(R"({"code":"success","data":{"token":"tk","sid":"sd"}})");
  ASSERT_EQ(downloads->starts.back().tag, 301);
  EXPECT_EQ(downloads->Complete(R"({"code":"success","data":"T789"})"), 0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("/rgsLogin.rgs?"), std::string::npos) << opened[0];
  EXPECT_NE(opened[0].find("T789"), std::string::npos) << opened[0];
  PumpMessages();
  EXPECT_EQ(recordUrls.size(), 1u);

  // Ids 2 to 99 and failed downloads change nothing.
  const std::size_t starts = downloads->starts.size();
  // wParam carries the outcome, 1 for success and 0 for failure, and lParam the request id. The
  // queue is pumped before the checks because a record page would open only then.
  for (LPARAM id : {2, 50, 99}) d.SendMessage(DownloadFinished, 1, id);
  d.SendMessage(DownloadFinished, 0, 1);
  PumpMessages();
  EXPECT_EQ(downloads->starts.size(), starts);
  EXPECT_EQ(recordUrls.size(), 1u);
}

TEST_F(ReportPageTest, TheTradeRecordAddress) {
  const CString token = u"abcdef0123456789abcdef0123456789";
  const std::string md5 = GetMd5String(token).ToUtf8();
  struct Case {
    bool simplified;
    int zone;
    const char* lang;
    const char* zoneText;
  } cases[] = {{true, -5, "zh_CN", "GMT-5"}, {false, 8, "zh_TW", "GMT+8"}, {true, 0, "zh_CN", "GMT+0"}};
  for (const auto& c : cases) {
    const CString url = CDlgReportHtml::TradeRecordUrl(CString::FromUtf8(kBase), u"TK1", c.simplified, c.zone, token);
    // The locale inside the service address stays zh_CN even in the zh_TW row; only the outer lang
    // follows the flag. Zero and positive zones get an explicit plus sign. The service address is
    // encoded as a whole, so its own & characters do not split the outer query.
    const std::string service = std::string(kBase) + "/tradeRecord.do?locale=zh_CN&timeZones=" + c.zoneText +
                                "&AccountSessionID=" + md5 + "&deviceType=PLOQ";
    EXPECT_EQ(url.ToUtf8(), std::string(kBase) + "/rgsLogin.rgs?token=TK1&lang=" + c.lang +
                                "&platform=VRM2&service=" + UrlEncodeUtf8(CString::FromUtf8(service)));
  }
  // The plus sign has to be encoded, since a bare + in a query is commonly read as a space.
  EXPECT_NE(CDlgReportHtml::TradeRecordUrl(u"b", u"t", false, 8, token).Find(u"GMT%2B8"), -1);
}

TEST_F(ReportPageTest, TheFrameTheKeysAndClosing) {
  // The light theme is set so that the WM_CLOSE check below can tell the dark busy page from the
  // theme's own.
  CUserUsageHabit::GetInstance()->m_nTheme = 1;
  CDlgReportHtml& d = Make();
  d.OpenPage(5);
  CRect client;
  d.GetClientRect(&client);
  // The close rectangle is 15 x 15 and follows the right edge: a client width of 1210 gives 1190,
  // 3, 1205, 18.
  EXPECT_EQ(d.m_rcClose, CRect(client.Width() - 20, 3, client.Width() - 5, 18));
  CRect view;
  d.m_view.GetWindowRect(&view);
  d.ScreenToClient(&view);
  EXPECT_EQ(view, client) << "the view fills the client area";
  // Press and release on the close rectangle hides; a release elsewhere does not.
  const CPoint in = d.m_rcClose.CenterPoint(), out(100, 100);
  // Sends a mouse message with client coordinates; only the press carries the MK_LBUTTON flag.
  auto mouse = [&](UINT msg, CPoint p) { d.SendMessage(msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(p.x, p.y)); };
  mouse(WM_MOUSEMOVE, in);
  mouse(WM_LBUTTONDOWN, in);
  mouse(WM_MOUSEMOVE, out);
  mouse(WM_LBUTTONUP, out);
  EXPECT_TRUE(d.IsWindowVisible());
  mouse(WM_MOUSEMOVE, in);
  mouse(WM_LBUTTONDOWN, in);
  mouse(WM_LBUTTONUP, in);
  EXPECT_FALSE(d.IsWindowVisible());
  // Escape on type 0 keeps the dialog, on other types hides it.
  for (int type : {0, 5}) {
    // Shown again in each round, so the result does not depend on the previous step, which left
    // the dialog hidden. Both commands are sent before the check, so on type 0 neither Escape nor
    // Enter may hide it.
    d.ShowWindow(SW_SHOW);
    d.m_nPageType = type;
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    d.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(d.IsWindowVisible() != FALSE, type == 0) << type;
  }
  // WM_CLOSE: stopped, emptied, the dark busy page even in the light theme, hidden.
  d.ShowWindow(SW_SHOW);
  const int stops = View().stops;
  const std::size_t before = View().navigations.size();
  d.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_EQ(View().stops, stops + 1);
  // The order matters here: the empty address comes first and the busy page last, so the busy page
  // is what the hidden dialog is left on. The dialog is hidden and not destroyed, which is why d
  // can still be used below.
  EXPECT_EQ(NavigatedSince(before),
            (std::vector<CString>{CString(), Busy(false)}));
  EXPECT_FALSE(d.IsWindowVisible());
  // The smallest size.
  MINMAXINFO info{};
  // The structure starts zeroed, so the 300 x 200 can only come from the dialog's handler.
  d.SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 300);
  EXPECT_EQ(info.ptMinTrackSize.y, 200);
}

TEST_F(ReportPageTest, PicturesOnTheBusyPageAndOnInstantNews) {
  CDlgReportHtml& d = Make();
  d.ShowWindow(SW_SHOW);
  // Pending messages are handled before each picture is taken. The test checks only that rendering
  // reports success; the pictures are not compared with anything.
  PumpMessages();
  EXPECT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/web/report-busy.png"));
  d.OpenPage(2);
  PumpMessages();
  EXPECT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/web/report-instant-news.png"));
}

}  // namespace
