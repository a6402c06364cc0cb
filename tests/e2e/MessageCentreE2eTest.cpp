// The message centre after a login, opened by the entry the notice pop-up and the menus use: it
// signs on to the broker's web message service, lists the user's private messages and the public
// notices, opens a row the user clicks (marked read, its detail page written), Esc hides it, and
// the account's listed keys stay in config/webmsg_account.ini.
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <fstream>
#include <sstream>
#include <string>

#include "E2eHarness.h"
#include "core/Config.h"
#include "platform/webview/PlainWebView.h"
#include "support/WndTestKit.h"
#include "trading/TradePanelHelpers.h"
#include "web/NoticeDialogs.h"
#include "web/WebPageDlg1.h"

namespace e2e {
namespace {

std::string MessageCentreE2eRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool MessageCentreE2eLogHolds(const TerminalRun& t, const std::string& text) {
  for (const std::string& line : t.LogTexts())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Clicks the shown text `text` in the centre's plain view; false when it is not shown.
bool MessageCentreE2eClickText(CWebPageDlg1& centre, const QString& text) {
  auto* view = dynamic_cast<PlainWebView*>(centre.GetWebView());
  if (!view || !view->Widget()) return false;
  QTextBrowser* browser = view->Widget();
  const QTextCursor found = browser->document()->find(text);
  if (found.isNull()) return false;
  QTextCursor at(found);
  at.setPosition(found.selectionStart() + 1);
  input::ClickWidget(browser->viewport(), browser->cursorRect(at).center());
  return true;
}

}  // namespace

class MessageCentreE2e : public E2eTest {
 protected:
  // Logs in, opens the centre as a notice click does and waits for both lists.
  CWebPageDlg1* OpenCentre() {
    StartTerminal();
    if (!LogIn(u"80001", u"demo123")) return nullptr;
    CWebPageDlg1* centre = GetMessageCentre();
    if (!centre) return nullptr;
    // The latest-notice page has asked the service on its own after the login.
    Terminal().RunUntil([this] { return !Broker().Server().Messages().Queries().empty(); });
    queriesBefore = Broker().Server().Messages().Queries().size();
    ShowWebNoticePage(0, u"");
    // Both lists, and the first message's page (its reply must not land after the user's click).
    const std::string page = Terminal().Home() + "/webdlg/right.html";
    if (!Terminal().RunUntil([centre, page] {
          return !centre->m_private.empty() && !centre->m_public.empty() &&
                 MessageCentreE2eRead(page).find(centre->m_private[0].title) != std::string::npos;
        }))
      return nullptr;
    return centre;
  }
  std::size_t queriesBefore = 0;
};

TEST_F(MessageCentreE2e, ARowTheUserClicksIsMarkedReadAndEscHidesTheCentre) {
  // One of the two private messages was listed on an earlier day.
  StartTerminal();
  {
    std::ofstream ini(Terminal().Home() + "/config/webmsg_account.ini", std::ios::binary);
    ini << "[80001]\nLastReadId1=|5003|\n";
  }
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  CWebPageDlg1* centre = GetMessageCentre();
  ASSERT_NE(centre, nullptr);
  ShowWebNoticePage(0, u"");
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([centre] { return centre->m_private.size() == 2 && !centre->m_public.empty(); }))
      << "the lists did not arrive";
  EXPECT_TRUE(centre->IsWindowVisible());
  EXPECT_NE(centre->GetElementHtml(u"content-i3").Find(u"ButtonList2 class=\"biaot\">【我的消息】账户资料说明<i>"), -1)
      << "the second private message is new";

  ASSERT_TRUE(MessageCentreE2eClickText(*centre, QStringLiteral("账户资料说明"))) << "the row is not shown";
  ASSERT_TRUE(t.RunUntil([&] { return MessageCentreE2eLogHolds(t, "[msgcentre] row 2"); })) << "the row did not open";
  EXPECT_EQ(centre->GetElementHtml(u"ButtonList2").Find(u"<i>"), -1) << "marked read";
  EXPECT_EQ(centre->m_private[1].unread, 0);
  // Its content is a web address: the frame shows it.
  ASSERT_TRUE(t.RunUntil([centre] {
    return centre->GetElementHtml(u"zk_right").Find(u"src=\"http://127.0.0.1/private/5001.html\"") != -1;
  }));

  input::Key(centre->GetWebView()->GetHwnd(), Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([centre] { return !centre->IsWindowVisible(); })) << "Esc did not hide the centre";
  EXPECT_EQ(centre->m_nPendingPos, -1);
  const std::string ini = MessageCentreE2eRead(t.Home() + "/config/webmsg_account.ini");
  EXPECT_NE(ini.find("LastReadId1=|5003||5001|"), std::string::npos) << ini;
}

TEST_F(MessageCentreE2e, TheFourthRowsNoticeIsFetchedAndShown) {
  CWebPageDlg1* centre = OpenCentre();
  ASSERT_NE(centre, nullptr) << "the centre's lists did not arrive";
  TerminalRun& t = Terminal();
  ASSERT_EQ(centre->m_private.size(), 2u);
  const MessageRecord notice = centre->m_public.at(1);
  ASSERT_TRUE(MessageCentreE2eClickText(*centre, QString::fromStdString(notice.title))) << notice.title;
  const std::string page = t.Home() + "/webdlg/right.html";
  ASSERT_TRUE(t.RunUntil([&] { return MessageCentreE2eRead(page).find(notice.title) != std::string::npos; }))
      << "the detail page does not hold " << notice.title;
  EXPECT_TRUE(MessageCentreE2eLogHolds(t, "[msgcentre] row 4"));
  CString sid;
  std::int64_t time = 0;
  CConfig::GetInstance()->GetWebToken(sid, time);
  int withSid = 0;
  const auto queries = Broker().Server().Messages().Queries();
  for (std::size_t i = queriesBefore; i < queries.size(); ++i) {
    const auto& q = queries[i];
    if (q.path == "/queryMsg/query" && !q.detail) continue;  // the public lists name no sid
    EXPECT_EQ(q.sid, sid.ToUtf8()) << q.path;
    ++withSid;
  }
  EXPECT_GE(withSid, 3) << "private list, first message, the clicked notice";
  t.RunFor(200ms);
  EXPECT_FALSE(t.RenderPng(centre, "message-centre.png").empty());
}

}  // namespace e2e
