// The notice pop-up: its caption by category, the plain text of a notice's HTML, the three text
// lines it draws, its picture, where the first one sits, the registry of open pop-ups, and what a
// click on its "view details" label does.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "core/LangPublic.h"
#include "fakes/NullTradeSeams.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"
#include "trading/TradePanelHelpers.h"
#include "web/NewPopDlg.h"
#include "web/WebPages.h"

namespace {

// Keeps each usage event as its four parts joined by slashes, so an empty last part shows as a
// slash at the end. The other shell services stay as the null version has them.
struct NewPopUsageShell : NullTradeShellServices {
  void TrackUsageEvent(const CString& c, const CString& a, const CString& v, const CString& l) override {
    events.push_back(c.ToUtf8() + "/" + a.ToUtf8() + "/" + v.ToUtf8() + "/" + l.ToUtf8());
  }
  std::vector<std::string> events;
};

// The title is the same for each notice and is not what the caption shows: the caption follows
// subColumn, which is 2 here unless a test changes it.
NoticeRecord NewPopNotice(std::int64_t id, const CString& text, const CString& link = CString(), int language = 0) {
  NoticeRecord n;
  n.dataId = id;
  n.subColumn = 2;
  n.language = language;
  n.title = u"交易时间安排";
  n.description = text;
  n.link = link;
  return n;
}

// Fixture that catches what a pop-up does to the outside: links opened, message centre pages asked
// for and usage events. The handlers capture the fixture, so TearDown has to take them out again
// after closing the pop-ups.
class NewPopDlgTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    SetTradeShellServices(&shell);
    SetOpenService([this](const CString& target) {
      opened.push_back(target.ToUtf8());
      return true;
    });
    SetWebNoticePageHandler([this](std::int64_t kind, const CString& page) {
      pages.push_back(std::to_string(kind) + "[" + page.ToUtf8() + "]");
    });
  }
  void TearDown() override {
    CloseAllNotices();
    SetWebNoticePageHandler({});
    SetOpenService(nullptr);
    SetTradeShellServices(nullptr);
    g_pPellantDlg = nullptr;
    WndTest::TearDown();
  }

  // A pop-up made as the controller makes it, with `owner` as its owner.
  CNewPopDlg* MakePopup(CWnd* owner = nullptr) {
    // The registry finds the object for the new window's handle. The caller does not own it: the
    // pointer is good until the pop-up is closed by CloseNotice, CloseAllNotices or ClosePopup.
    HWND h = pages_.CreatePopup(owner ? owner->m_hWnd : nullptr);
    return FindNotice(h);
  }

  // Makes and closes the pop-ups; `pages` without the underscore is the record of the pages asked
  // for.
  WebPages pages_;
  NewPopUsageShell shell;
  std::vector<std::string> opened;
  std::vector<std::string> pages;
};

TEST_F(NewPopDlgTest, CaptionFollowsTheCategory) {
  // Categories 1 to 9 and 99 have their own titles. Anything else gets the general one, shown by
  // the neighbours 0 and 10.
  const struct {
    int category;
    const char16_t* title;
  } rows[] = {{1, u"重要公告"},   {2, u"交易时间安排"}, {3, u"系统维护公告"}, {4, u"最新优惠"},
              {5, u"存取款通知"}, {6, u"新闻早班车"},   {7, u"行情提醒"},     {8, u"服务提示"},
              {9, u"直播间快讯"}, {99, u"我的消息"},    {0, u"最新公告"},     {10, u"最新公告"}};
  for (const auto& row : rows) EXPECT_EQ(NoticeCategoryTitle(row.category), CString(row.title)) << row.category;
  // The other interfaces read the title in their own language.
  TempHome home;
  std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
  const struct {
    int language;
    int category;
    const char16_t* title;
  } other[] = {{1, 3, u"系統維護公告"}, {1, 0, u"最新公告"}, {2, 3, u"System maintenance"}, {2, 2, u"Trading hours"}};
  for (const auto& row : other) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(row.language));
    EXPECT_EQ(NoticeCategoryTitle(row.category), CString(row.title)) << row.language << " " << row.category;
  }
  // Language 0 is set again and the instance released while the temporary home still exists, so no
  // later test is left with texts from a deleted folder.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  CLangPublic::GetInstance()->Release();

  CNewPopDlg* popup = MakePopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetWindowCString(popup->m_hWnd), CString(u"最新公告2")) << "before the first notice";
  NoticeRecord n = NewPopNotice(7, u"x");
  n.subColumn = 8;
  popup->ShowNotice(n);
  EXPECT_EQ(GetWindowCString(popup->m_hWnd), CString(u"服务提示"));
  EXPECT_TRUE(popup->IsWindowVisible());
  EXPECT_TRUE(popup->GetExStyle() & WS_EX_TOPMOST);
}

TEST_F(NewPopDlgTest, HtmlBecomesPlainText) {
  // A picture goes only if its own tag ends in "/>": the one closed by ">" stays even though a
  // "/>" follows later. Closing link tags go throughout, but just the first opening one, so the
  // second link keeps its start. Tags such as b and span are not touched.
  const struct {
    const char16_t* html;
    const char16_t* text;
  } rows[] = {
      {u"a<br/>b", u"a\nb"},
      {u"<p>a</p><p>b</p>", u"ab"},
      {u"a&nbsp;b&nbsp;&nbsp;c", u"a b  c"},
      {u"x<img src=\"a.png\"/>y<img src='b'/>z", u"xyz"},
      {u"x<img src=\"a.png\"/>y<img src=\"b.png\">z<br/>", u"xy<img src=\"b.png\">z\n"},
      {u"<a href=\"http://x\">one</a> and <a href=\"http://y\">two</a>", u"one and <a href=\"http://y\">two"},
      {u"<b>bold</b> <span>s</span>", u"<b>bold</b> <span>s</span>"},
      {u"<a without end", u"<a without end"},
  };
  for (const auto& row : rows) EXPECT_EQ(NoticeHtmlToText(row.html), CString(row.text)) << CString(row.html).ToUtf8();

  // No window is needed: HtmlToText fills both the text and the label, and m_nTraditional picks
  // the label's script.
  CNewPopDlg popup;
  popup.m_nTraditional = 0;
  popup.HtmlToText(u"t");
  EXPECT_EQ(popup.m_strLabel, CString(u"查看详情"));
  popup.m_nTraditional = 1;
  popup.HtmlToText(u"t");
  EXPECT_EQ(popup.m_strLabel, CString(u"查看詳情"));
  EXPECT_EQ(popup.m_strText, CString(u"t"));
}

class NewPopPaintTest : public NewPopDlgTest {
 protected:
  // The texts shown in the three line rectangles, in order.
  std::vector<std::u16string> DrawnLines(const CString& text) {
    FixedTextMetrics metrics(8, 16);  // 34 characters a line
    ScopedTextMetrics scoped(&metrics);
    std::vector<std::u16string> lines;
    // A run counts as a line if it starts exactly at the top left corner of one of the three
    // rectangles. This leaves out the other texts the window draws.
    SetTextRunHook([&](HDC, const TextRun& run) {
      for (const RECT& rc : CNewPopDlg::kLineRects)
        if (run.y == rc.top && run.x == rc.left) lines.push_back(run.text);
    });
    // Made after the fixed metrics are in force, so that the line breaks do not depend on the
    // fonts of the machine.
    CNewPopDlg* popup = MakePopup();
    popup->ShowNotice(NewPopNotice(1, text));
    RenderWindow(popup->m_hWnd);
    // The hook refers to the local `lines`, so it must be gone before the function returns.
    SetTextRunHook(nullptr);
    return lines;
  }
};

TEST_F(NewPopPaintTest, ThreeLinesTheLastCutAtItsLastSpace) {
  // 34 characters fill a line, so these two fill the first and the second exactly, and what
  // follows them in the text starts the third line.
  const std::u16string first(34, u'a'), second(34, u'b');
  const std::vector<std::u16string> lines =
      DrawnLines(CString(first + second + std::u16string(16, u'c') + u" " + std::u16string(10, u'd')));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 34), first);
  EXPECT_EQ(lines[1].substr(0, 34), second);
  // The rest is 16 c, a space and 10 d, 27 characters in all. Of the first 20 the last space is at
  // index 16, so the 16 c remain and the dots follow.
  EXPECT_EQ(lines[2], std::u16string(16, u'c') + u"...") << "cut at the space at index 16";

  // A space before index 11 does not cut; at most 20 characters are taken.
  const std::vector<std::u16string> early =
      DrawnLines(CString(first + second + u"cc " + std::u16string(30, u'e')));
  ASSERT_EQ(early.size(), 3u);
  // Here the one space is at index 2, too early for a cut, so the full 20 characters stay: "cc "
  // and 17 e.
  EXPECT_EQ(early[2], u"cc " + std::u16string(17, u'e') + u"...");
}

TEST_F(NewPopPaintTest, TextWithLineBreaksShowsEachCharacterOnce) {
  std::u16string text;
  for (int i = 0; i < 30; ++i) text += char16_t(u'A' + i % 26);
  text += u"\r\n";
  for (int i = 0; i < 30; ++i) text += char16_t(u'a' + i % 26);
  text += u"\n0123456789";
  std::u16string flat;
  for (char16_t c : text)
    if (c != u'\r' && c != u'\n') flat += c;
  const std::vector<std::u16string> lines = DrawnLines(CString(text));
  ASSERT_EQ(lines.size(), 3u);
  std::u16string shown = lines[0] + lines[1] + lines[2];
  ASSERT_GE(shown.size(), 3u);
  shown.resize(shown.size() - 3);  // the third line's "..."
  EXPECT_EQ(shown, flat.substr(0, shown.size())) << "no character repeats after a line break";
  // A line break in the text does not end a drawn line: the 30 capitals and the first 4 small
  // letters make up the 34. The second line then begins with the 26 small letters that are left,
  // from index 34 of the text without breaks.
  EXPECT_EQ(lines[0].size(), 34u);
  EXPECT_EQ(lines[1].substr(0, 26), flat.substr(34, 26)) << "the second line goes on after the break";
}

TEST_F(NewPopDlgTest, PictureHasTheDarkFaceAndTheLabel) {
  CNewPopDlg* popup = MakePopup();
  popup->ShowNotice(NewPopNotice(1, u"欢迎使用模拟交易：报价与成交仅供演示，<br/>祝您交易顺利。"));
  const std::string path = std::string(VRM2_TEST_OUTPUT_DIR) + "/web/notice-popup.png";
  ASSERT_TRUE(RenderWindowToPng(popup, path));
  QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  RECT client{};
  popup->GetClientRect(&client);
  EXPECT_EQ(client.right, CNewPopDlg::kWidth);
  EXPECT_EQ(client.bottom, CNewPopDlg::kHeight);
  const int dx = image.width() - client.right, dy = image.height() - client.bottom;  // any frame
  // Turns client coordinates into image ones. The side frames share dx, the bottom one is taken to
  // be as thick as a side, and the rest of dy lies on top. With dx 6 and dy 28, client point (0,
  // 0) is at (3, 25).
  const auto at = [&](int x, int y) { return image.pixelColor(x + dx / 2, y + dy - dx / 2).rgb() & 0xFFFFFF; };
  EXPECT_EQ(at(3, 150), 0x1A1A1Au) << "background";
  EXPECT_EQ(at(290, 5), 0x1A1A1Au);
  EXPECT_EQ(at(216, 112), 0x494749u) << "label region";
  EXPECT_EQ(at(283, 130), 0x494749u);
}

TEST_F(NewPopDlgTest, FirstSitsAtTheWorkAreasCornerAndTheRegistryFindsAndCloses) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  CNewPopDlg* first = MakePopup();
  ASSERT_NE(first, nullptr);
  RECT rc{};
  first->GetWindowRect(&rc);
  EXPECT_EQ(rc.left, work.right - 300);
  EXPECT_EQ(rc.top, work.bottom - 165);
  // The count is the number of pop-ups registered before this one: 0 for the first and 1 for the
  // second.
  EXPECT_EQ(first->m_nRegistryCount, 0);

  first->ShowNotice(NewPopNotice(1, u"a"));
  // The clock moves between the notices so that their times differ. With equal times the oldest
  // would not be defined.
  vclock::Advance(1000);
  CNewPopDlg* second = MakePopup();
  EXPECT_EQ(second->m_nRegistryCount, 1);
  second->ShowNotice(NewPopNotice(2, u"b"));
  EXPECT_EQ(FindOldestNotice(), first);
  EXPECT_EQ(pages_.FindOpenPopup(), first->m_hWnd);
  vclock::Advance(1000);
  // Age goes by the last notice shown, not by when the window was made: with a new notice the
  // first pop-up becomes the younger one.
  first->ShowNotice(NewPopNotice(3, u"c"));
  EXPECT_EQ(FindOldestNotice(), second);

  // The handle is kept aside because the object must not be used after the close.
  const HWND firstWnd = first->m_hWnd;
  CloseNotice(reinterpret_cast<HWND>(0x7FFF0001));  // unknown: ignored
  EXPECT_EQ(RegisteredNoticeCount(), 2);
  CloseNotice(firstWnd);
  EXPECT_EQ(RegisteredNoticeCount(), 1);
  EXPECT_FALSE(::IsWindow(firstWnd));
  EXPECT_EQ(FindNotice(firstWnd), nullptr);
  const HWND secondWnd = second->m_hWnd;
  CloseAllNotices();
  EXPECT_EQ(RegisteredNoticeCount(), 0);
  EXPECT_FALSE(::IsWindow(secondWnd));
  EXPECT_EQ(FindOldestNotice(), nullptr);
}

TEST_F(NewPopDlgTest, LabelClickOpensTheLinkOrTheMessageCentreAndCloses) {
  // Only the web link is opened. A file address is treated like no link: it is neither opened nor
  // put into the event, and the centre is asked for notice 77 if the controller's flag allows it.
  // The event is recorded in each case.
  const struct {
    const char* name;
    const char16_t* link;
    BOOL allowed;
    const char* opened;  // "" none
    const char* page;    // "" none
    const char* event;
  } rows[] = {
      {"web link", u"https://x/n", TRUE, "https://x/n", "", "Main/ClickPush/77/https://x/n"},
      {"local file", u"file:///etc/passwd", TRUE, "", "77[]", "Main/ClickPush/77/"},
      {"no link", u"", TRUE, "", "77[]", "Main/ClickPush/77/"},
      {"no link, centre not allowed", u"", FALSE, "", "", "Main/ClickPush/77/"},
  };
  CPellantDlg controller;
  g_pPellantDlg = &controller;
  for (const auto& row : rows) {
    RecordingWnd owner;
    ASSERT_TRUE(owner.CreatePopup(RECT{0, 0, 50, 50}));
    controller.m_bNoticeFlag = row.allowed;
    opened.clear();
    pages.clear();
    shell.events.clear();
    CNewPopDlg* popup = MakePopup(&owner);
    const HWND wnd = popup->m_hWnd;
    popup->ShowNotice(NewPopNotice(77, u"text", row.link));
    input::Click(wnd, 100, 60);  // outside the label: nothing
    PumpMessages();
    EXPECT_TRUE(shell.events.empty()) << row.name;
    // This point lies in the label's region, which the picture test samples at (216, 112) and
    // (283, 130).
    input::Click(wnd, 250, 121);
    PumpMessages();
    EXPECT_EQ(opened, *row.opened ? std::vector<std::string>{row.opened} : std::vector<std::string>{}) << row.name;
    EXPECT_EQ(pages, *row.page ? std::vector<std::string>{row.page} : std::vector<std::string>{}) << row.name;
    EXPECT_EQ(shell.events, std::vector<std::string>{row.event}) << row.name;
    // The click hides the pop-up but does not destroy it. It sends its owner WM_PUSH_CLOSE with
    // its handle, and the owner has to close it; ClosePopup below plays that part.
    const auto closes = owner.Of(WM_PUSH_CLOSE);
    ASSERT_EQ(closes.size(), 1u) << row.name;
    EXPECT_EQ(HWND(closes[0].wParam), wnd) << row.name << ": the handle itself";
    EXPECT_FALSE(::IsWindowVisible(wnd)) << row.name;
    pages_.ClosePopup(HWND(closes[0].wParam));
    EXPECT_FALSE(::IsWindow(wnd)) << row.name;
  }
}

TEST_F(NewPopDlgTest, CloseBoxTellsTheControllerWithoutAnOwner) {
  // The controller makes its pop-ups without an owner; their close still reaches it.
  RecordingWnd controllerWindow;
  ASSERT_TRUE(controllerWindow.CreatePopup(RECT{0, 0, 50, 50}));
  CPellantDlg controller;
  // The controller borrows the recording window's handle, so that what the pop-up sends to it can
  // be read.
  controller.m_hWnd = controllerWindow.m_hWnd;
  g_pPellantDlg = &controller;
  CNewPopDlg* popup = MakePopup();
  const HWND wnd = popup->m_hWnd;
  popup->ShowNotice(NewPopNotice(5, u"x"));
  popup->SendMessage(WM_CLOSE);
  PumpMessages();
  // Given back before the controller is destroyed, because the window belongs to controllerWindow.
  controller.m_hWnd = nullptr;
  const auto closes = controllerWindow.Of(WM_PUSH_CLOSE);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(HWND(closes[0].wParam), wnd);
}

}  // namespace
