// Notices after a login: the notices the broker pushes pop up at the work area's bottom right in
// the interface language; a click on "view details" of a notice without a link opens the message
// centre, of one with a web link hands the link to the desktop's browser, and either way the
// pop-up goes. The latest-notice page asks the broker's web message service once per login.
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "demoserver/Broker.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"
#include "web/NewPopDlg.h"
#include "web/NoticeDialogs.h"
#include "web/WebPageDlg.h"
#include "web/WebPageDlg1.h"

namespace e2e {
namespace {

bool NoticeE2eLogHolds(const TerminalRun& t, const std::string& text) {
  for (const std::string& line : t.LogTexts())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The frame's picture with the pop-up drawn where it stands on the screen.
void NoticeE2eSaveOverFrame(CWnd* frame, CWnd* popup, const std::string& path) {
  QImage picture = RenderWindow(frame->m_hWnd);
  const QImage top = RenderWindow(popup->m_hWnd);
  RECT f{}, p{};
  frame->GetWindowRect(&f);
  popup->GetWindowRect(&p);
  QPainter painter(&picture);
  painter.drawImage(QPoint(p.left - f.left, p.top - f.top), top);
  painter.end();
  picture.save(QString::fromStdString(path), "PNG");
}

}  // namespace

class NoticeE2e : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    SetOpenService([this](const CString& target) {
      opened.push_back(target.ToUtf8());
      return true;
    });
  }
  void TearDown() override {
    E2eTest::TearDown();
    SetOpenService(nullptr);
  }
  // The open pop-up showing notice `id`, null until it shows.
  static CNewPopDlg* ShownNotice(std::int64_t id) {
    CNewPopDlg* popup = FindOldestNotice();
    return popup && popup->m_nId == id && popup->IsWindowVisible() ? popup : nullptr;
  }
  int PushNotice(const demo::Notice& notice) {
    return Broker().Server().WithBroker([&](demo::Broker& b) { return b.Messages().PushNotice(notice); });
  }
  std::vector<std::string> opened;
};

TEST_F(NoticeE2e, PushedNoticesPopUpAndOpenTheirDetails) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();

  // The broker pushes two notices in each language; the pop-up ends on the second one of the
  // interface language.
  const int language = GetCurrentLanguage();
  const std::int64_t last = language == 1 ? 1006 : language == 2 ? 1004 : 1002;
  ASSERT_TRUE(t.RunUntil([last] { return ShownNotice(last) != nullptr; })) << "the notice did not pop up";
  CNewPopDlg* popup = ShownNotice(last);
  EXPECT_EQ(RegisteredNoticeCount(), 1) << "one pop-up, filled again";
  EXPECT_TRUE(NoticeE2eLogHolds(t, "[notice] 1003 pushed")) << "the other languages' notices arrived too";
  EXPECT_EQ(popup->m_strTitle, CString(language == 1 ? u"交易時間提示" : language == 2 ? u"Trading hours" : u"交易时间提示"));
  EXPECT_EQ(GetWindowCString(popup->m_hWnd),
            CString(language == 1 ? u"系統維護公告" : language == 2 ? u"System maintenance" : u"系统维护公告"))
      << "the caption of category 3, in the interface language";
  RECT work{}, rc{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  popup->GetWindowRect(&rc);
  EXPECT_EQ(rc.left, work.right - 300);
  EXPECT_EQ(rc.top, work.bottom - 165);
  NoticeE2eSaveOverFrame(t.Frame(), popup, TestOutputFolder() + "/notice-popup-over-frame.png");

  // The latest-notice page asked the web message service after the login: ten notices of the
  // interface language, then the detail of the first, once.
  CWebPageDlg* page = GetLatestNoticePage();
  ASSERT_NE(page, nullptr) << "the controller made the notice dialogs";
  ASSERT_TRUE(t.RunUntil([page] { return page->m_nNoticeCount == 10; })) << "no latest notices";
  // The query's language follows the text library: simplified Chinese, else traditional.
  const std::int64_t base = CTextRes::GetInstance()->GetLangType() == 0 ? 4000 : 4100;
  for (const MessageRecord& r : page->m_records) EXPECT_TRUE(r.dataid > base && r.dataid <= base + 12) << r.dataid;
  const auto details = [this] {
    int n = 0;
    for (const auto& q : Broker().Server().Messages().Queries()) n += q.detail ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(t.RunUntil([&] { return details() >= 1; }));
  t.RunFor(300ms);
  EXPECT_EQ(details(), 1);
  EXPECT_EQ(Broker().Server().Messages().Queries().back().dataid, page->m_records[0].dataid);
  EXPECT_FALSE(page->IsWindowVisible()) << "the program never shows the page";
  // The page's picture (plain view), with its check box.
  page->ShowWindow(SW_SHOW);
  t.RunFor(100ms);
  EXPECT_FALSE(t.RenderPng(page, "latest-notice-page.png").empty());
  page->ShowWindow(SW_HIDE);
  EXPECT_NE(page->GetElementHtml(u"zk_text1").Find(u"id=\"zk_chk1\""), -1);

  // "查看详情" of a notice without a link: the message centre opens, the pop-up goes.
  const HWND first = popup->m_hWnd;
  input::Click(first, 250, 121);
  ASSERT_TRUE(t.RunUntil([first] { return !::IsWindow(first); })) << "the pop-up stayed";
  CWebPageDlg1* centre = GetMessageCentre();
  ASSERT_NE(centre, nullptr);
  EXPECT_TRUE(centre->IsWindowVisible()) << "the message centre did not open";
  EXPECT_TRUE(NoticeE2eLogHolds(t, "WM_PUSH_CLOSE")) << "the controller did not hear of the close";
  EXPECT_TRUE(opened.empty());

  // A notice with a web link: the link goes to the desktop's browser.
  centre->ShowWindow(SW_HIDE);  // a visible centre keeps notices from popping up
  const char* lang = language == 1 ? "zh_TW" : language == 2 ? "en" : "zh_CN";
  demo::Notice linked{1, 1105, lang, "入金优惠", "<p>详情请见<a href=\"http://x\">活动页</a></p>", "2026-12-13 08:00:00",
                      "http://127.0.0.1/notices/1105.html", 4, 4};
  ASSERT_EQ(PushNotice(linked), 1);
  ASSERT_TRUE(t.RunUntil([] { return ShownNotice(1105) != nullptr; })) << "the linked notice did not pop up";
  const HWND second = ShownNotice(1105)->m_hWnd;
  input::Click(second, 250, 121);
  ASSERT_TRUE(t.RunUntil([second] { return !::IsWindow(second); })) << "the pop-up stayed";
  EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1/notices/1105.html"});
  EXPECT_FALSE(centre->IsWindowVisible()) << "a link opens no message centre";
}

}  // namespace e2e
