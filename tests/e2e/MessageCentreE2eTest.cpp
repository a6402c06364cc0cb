// The message centre after a login: opened by the entry the notice pop-up and the menus use, its
// lists filled from fixture replies, a click on a row marks the row read and opens it, Esc hides
// the centre, and the account's listed keys stay in config/webmsg_account.ini.
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <fstream>
#include <sstream>
#include <string>

#include "E2eHarness.h"
#include "platform/webview/PlainWebView.h"
#include "support/WndTestKit.h"
#include "trading/TradePanelHelpers.h"
#include "web/NoticeDialogs.h"
#include "web/WebPageDlg1.h"

namespace e2e {
namespace {

std::string MessageCentreE2eElement(long long id, int subcolumn, const std::string& title) {
  return "{\"dataid\":" + std::to_string(id) + ",\"isvalid\":true,\"deleted\":false,\"title\":\"" + title +
         "\",\"content\":\"<p>" + title + "</p>\",\"url\":\"\",\"updatetimestamp\":1765584000000,\"type\":{"
         "\"column\":\"9\",\"subcolumn\":\"" + std::to_string(subcolumn) + "\"}}";
}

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

TEST_F(E2eTest, MessageCentreListsMarksReadAndHides) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  // Four of the five messages were listed on an earlier day.
  {
    std::ofstream ini(t.Home() + "/config/webmsg_account.ini", std::ios::binary);
    ini << "[80001]\nLastReadId1=|1||11||12||13|\n";
  }
  CWebPageDlg1* centre = GetMessageCentre();
  ASSERT_NE(centre, nullptr) << "the controller made the notice dialogs";
  ShowWebNoticePage(0, u"");
  ASSERT_TRUE(t.RunUntil([centre] { return centre->IsWindowVisible(); })) << "the centre did not open";
  EXPECT_EQ(centre->m_strReadIds, CString(u"|1||11||12||13|"));

  // The list replies, as the message service answers them.
  const std::string privateReply = "{\"code\":\"success\",\"data\":[" + MessageCentreE2eElement(1, 99, "账户资料已更新") +
                                   "," + MessageCentreE2eElement(2, 99, "入金已到账") + "]}";
  const std::string publicReply = "{\"code\":\"success\",\"data\":[" + MessageCentreE2eElement(11, 1, "系统升级通知") +
                                  "," + MessageCentreE2eElement(12, 2, "圣诞节交易安排") + "," +
                                  MessageCentreE2eElement(13, 4, "新客户优惠") + "]}";
  EXPECT_EQ(centre->ParsePrivateList(privateReply.c_str()), 2);
  EXPECT_EQ(centre->ParsePublicList(publicReply.c_str()), 5);
  t.RunFor(200ms);
  EXPECT_FALSE(t.RenderPng(centre, "message-centre.png").empty());
  EXPECT_NE(centre->GetElementHtml(u"content-i3").Find(u"ButtonList2 class=\"biaot\">【我的消息】入金已到账<i>"), -1)
      << "the second row is new";

  // The user clicks the second row.
  ASSERT_TRUE(MessageCentreE2eClickText(*centre, QStringLiteral("入金已到账"))) << "the row is not shown";
  ASSERT_TRUE(t.RunUntil([&] { return MessageCentreE2eLogHolds(t, "[msgcentre] row 2"); })) << "the row did not open";
  EXPECT_EQ(centre->GetElementHtml(u"ButtonList2").Find(u"<i>"), -1) << "marked read";
  EXPECT_NE(centre->GetElementHtml(u"ButtonList2").Find(u"【我的消息】入金已到账<span class=\"time\">"), -1);
  EXPECT_EQ(centre->m_private[1].unread, 0);

  // Esc hides the centre; the account's keys are kept.
  input::Key(centre->GetWebView()->GetHwnd(), Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([centre] { return !centre->IsWindowVisible(); })) << "Esc did not hide the centre";
  EXPECT_EQ(centre->m_nPendingPos, -1);
  const std::string ini = MessageCentreE2eRead(t.Home() + "/config/webmsg_account.ini");
  EXPECT_NE(ini.find("LastReadId1=|1||11||12||13||2|"), std::string::npos) << ini;
}

}  // namespace e2e
