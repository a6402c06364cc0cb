// The message centre: its start, category labels, parsing and rendering of the private and public
// lists, the per-account keys of listed messages, row clicks, data-change notifications, language,
// close, and what a link does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeWebView.h"
#include "fakes/RecordingDownloadTask.h"
#include "marketdata/Data.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/ShellOpen.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"
#include "web/WebDialogKit.h"
#include "trading/PellantDlg.h"
#include "trading/TradePanelHelpers.h"
#include "web/NoticeDialogs.h"
#include "web/WebDlgResources.h"
#include "web/WebPageDlg1.h"

namespace {

// The centre with its rows' handlers and notifications recorded.
class RecordingCentre : public CWebPageDlg1 {
 public:
  // The base handler is not called, so a row click is recorded without opening the message.
  void OnListButton(int position) override { calls.push_back("list " + std::to_string(position)); }
  // The record may be null, which is how the no-message page is asked for; the recorded text then
  // says "null".
  void WriteDetailPage(const MessageRecord* record, int flag) override {
    calls.push_back(std::string("detail ") + (record ? std::to_string(record->dataid) : "null") + " " +
                    std::to_string(flag));
  }
  void OnDataChanged(WPARAM kind) override {
    kinds.push_back(int(kind));
    // The base version still runs, so the real reaction to each kind can be tested along with the
    // record of it.
    CWebPageDlg1::OnDataChanged(kind);
  }
  std::vector<std::string> calls;
  std::vector<int> kinds;
};

// "updatetimestamp" 1709600822045 (2024-03-05 01:07:02 UTC).
std::string CentreElement(long long id, int subcolumn, const std::string& title, const std::string& extra = "") {
  // The extra text is placed just before the closing brace and has to start with its own comma.
  // Column and subcolumn are written as quoted numbers, and the title is not escaped.
  return "{\"dataid\":" + std::to_string(id) + ",\"isvalid\":true,\"title\":\"" + title +
         "\",\"content\":\"<p>c</p>\",\"url\":\"\",\"updatetimestamp\":1709600822045,\"type\":{\"column\":\"9\","
         "\"subcolumn\":\"" + std::to_string(subcolumn) + "\"}" + extra + "}";
}

// An empty vector gives an empty data array, which is a valid reply without messages.
std::string CentreReply(const std::vector<std::string>& elements) {
  std::string data;
  for (const std::string& e : elements) data += (data.empty() ? "" : ",") + e;
  return "{\"code\":\"success\",\"data\":[" + data + "]}";
}

class MessageCentreTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    // hadTz keeps an unset variable apart from an empty one, so that TearDown can put back exactly
    // what was there. With UTC set, the stamp in CentreElement shows as 01:07:02 on any machine.
    if (const char* tz = std::getenv("TZ")) oldTz = tz, hadTz = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The language files are copied before the text singleton is destroyed and made anew, so that
    // the new instance can find them in the temporary home.
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    CTextRes::DestroyInstance();
    CTextRes::GetInstance()->SetLangType(0);
    SetWebViewMaker([](WebViewKind) { return std::make_unique<FakeWebView>(); });
    SetOpenService([this](const CString& target) {
      opened.push_back(target.ToUtf8());
      return true;
    });
    SetWebNoticePageHandler([this](std::int64_t kind, const CString& page) {
      // A request to open the notice page is recorded as its kind followed by the page in
      // brackets; "0[]" is kind 0 with an empty page.
      notices.push_back(std::to_string(kind) + "[" + page.ToUtf8() + "]");
    });
    home.MakeDir("config");
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    SetTimeZone(0);
  }
  void TearDown() override {
    // Both dialog owners are released while the singletons still exist. The hooks that capture
    // this fixture are cleared after that.
    centre.reset();
    holder.reset();
    g_pPellantDlg = nullptr;
    SetWebNoticePageHandler({});
    SetOpenService(nullptr);
    SetWebViewMaker(nullptr);
    CConfig::DeleteInstance();
    CTextRes::DestroyInstance();
    // The variable is restored or removed, and the C library then has to read it again, or later
    // tests in the process would keep UTC.
    if (hadTz) ::setenv("TZ", oldTz.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    WndTest::TearDown();
  }

  RecordingCentre& Make() {
    // A second call replaces the first centre, so references from an earlier call must not be used
    // afterwards.
    centre = std::make_unique<RecordingCentre>();
    EXPECT_TRUE(centre->Create(CWebPageDlg1::kTemplateId, nullptr));
    centre->SetDownloadTask(std::make_unique<RecordingDownloadTask>());  // no request leaves
    PumpMessages();
    return *centre;
  }
  // Valid only after Make; the cast relies on the maker from SetUp, which returns nothing but
  // FakeWebView.
  FakeWebView& View() { return *static_cast<FakeWebView*>(centre->GetWebView()); }
  // The rows of both lists are written into this one element, so the rendering tests compare its
  // content.
  CString List() const { return centre->GetElementHtml(u"content-i3"); }
  std::string Ini() const { return home.Read("config/webmsg_account.ini"); }

  TempHome home;
  std::unique_ptr<RecordingCentre> centre;
  std::unique_ptr<INoticeDialogs> holder;
  std::vector<std::string> opened;
  std::vector<std::string> notices;
  std::string oldTz;
  bool hadTz = false;
};

// The same second as the stamp in CentreElement, expected here in the rows that stand for no
// message: the placeholder and the no-message row.
const char16_t kCentreNow[] = u"2024-03-05 01:07:02";

TEST_F(MessageCentreTest, StartsWithItsCaptionThePlaceholderRowAndThreeRegistrations) {
  // Written before Make because the centre loads the read ids of the account while it starts.
  home.Write("config/webmsg_account.ini", "[80001]\nLastReadId1=|5|\n");
  RecordingCentre& c = Make();
  EXPECT_EQ(GetWindowCString(c.m_hWnd), CString(u"消息中心"));
  EXPECT_TRUE(View().GetSilent());
  EXPECT_EQ(View().loadedHtml.at(0), LoadHtmlResource(kMessageCentrePageResource));
  for (const char* id : {"id=\"CWebPageDlg1\"", "id=\"content-i3\"", "id=\"zk_right\"", "id=\"mainiframe\"",
                         "正在加载消息，请稍后...", "oncontextmenu"})
    EXPECT_NE(HtmlResourceBytes(kMessageCentrePageResource).find(id), std::string::npos) << id;
  EXPECT_EQ(HtmlResourceBytes(kMessageCentrePageResource).rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_EQ(c.m_strReadIds, CString(u"|5|"));
  EXPECT_EQ(c.m_strAccount, CString(u"80001"));
  EXPECT_EQ(List(), CString(u"<ul><li><a href=\"#\" ><div class=\"n-con\"><p align=\"left\"><div id=ButtonList1 "
                            u"class=\"biaot\">【新闻早班车】<span class=\"time\">") +
                        kCentreNow + u"</span></div></p></div></a></li></ul>");
  EXPECT_EQ(View().innerHtml[u"content-i3"], List()) << "in the page once it loaded";

  // Each source sends the same unused kind once. Three records in all mean one registration with
  // each; a missing or doubled one would change the count.
  CData::GetInstance()->NotifyAll(77, 0);
  CUserUsageHabit::GetInstance()->NotifyAll(77, 0);
  CConfig::GetInstance()->NotifyAll(77, 0);
  // The messages are pumped before the check, so notifications that arrive through the queue are
  // counted as well.
  PumpMessages();
  EXPECT_EQ(c.kinds, (std::vector<int>{77, 77, 77}));
  EXPECT_TRUE(c.calls.empty()) << "other kinds do nothing";
}

// The label depends only on the subcolumn and the language passed in, not on the current text
// language. Values without a category, here 0 and 10, give the no-message text.
TEST_F(MessageCentreTest, CategoryLabels) {
  const struct {
    int subcolumn;
    const char16_t* zh;
    const char16_t* tw;
    const char16_t* en;
  } rows[] = {{0, u"目前没有公告或消息", u"目前沒有公告或消息", u"No notices or messages at present"},
              {1, u"【重要公告】", u"【重要公告】", u"[Important notice]"},
              {2, u"【交易时间安排】", u"【交易時間安排】", u"[Trading hours]"},
              {3, u"【系统维护公告】", u"【系統維護公告】", u"[System maintenance]"},
              {4, u"【最新优惠】", u"【最新優惠】", u"[Latest offers]"},
              {5, u"【存取款通知】", u"【存取款通知】", u"[Deposits and withdrawals]"},
              {6, u"【新闻早班车】", u"【新聞早班車】", u"[Morning news]"},
              {7, u"【行情提醒】", u"【行情提醒】", u"[Market alert]"},
              {8, u"【服务提示】", u"【服務提示】", u"[Service notice]"},
              {9, u"【直播间快讯】", u"【直播間快訊】", u"[Live room news]"},
              {10, u"目前没有公告或消息", u"目前沒有公告或消息", u"No notices or messages at present"},
              {99, u"【我的消息】", u"【我的消息】", u"[My messages]"}};
  for (const auto& row : rows) {
    EXPECT_EQ(CategoryLabel(row.subcolumn, u"zh"), CString(row.zh)) << row.subcolumn;
    EXPECT_EQ(CategoryLabel(row.subcolumn, u"tw"), CString(row.tw)) << row.subcolumn;
    EXPECT_EQ(CategoryLabel(row.subcolumn, u"en"), CString(row.en)) << row.subcolumn;
  }
}

TEST_F(MessageCentreTest, BothListsAreParsedAndRenderedInOneNumbering) {
  RecordingCentre& c = Make();
  // Id 2 counts as read beforehand, so the two remaining private rows show both forms: row 1 with
  // the new mark and row 2 without.
  c.m_strReadIds = u"|2|";
  // The result is the number of elements in the reply, not of stored messages: three elements
  // here, but only two kept because the last is deleted. The reply text lives until the end of
  // this statement, which is long enough for the pointer.
  const int elements = c.ParsePrivateList(CentreReply({CentreElement(1, 99, "甲"), CentreElement(2, 99, "乙"),
                                                       CentreElement(3, 99, "丙", ",\"deleted\":true")})
                                              .c_str());
  EXPECT_EQ(elements, 3) << "every element counts, the deleted one too";
  ASSERT_EQ(c.m_private.size(), 2u);
  EXPECT_EQ(c.m_private[0].timeText, "2024-03-05 01:07:02");
  EXPECT_EQ(c.m_private[0].column, 9);
  EXPECT_EQ(c.m_private[0].subcolumn, 99);
  // Unlike the private parser, this one returns the total of both lists: 2 private and 3 public
  // messages give 5.
  const int total = c.ParsePublicList(CentreReply({CentreElement(11, 1, "公告一"), CentreElement(12, 2, "a<b>&"),
                                                   CentreElement(13, 10, "x")})
                                          .c_str());
  EXPECT_EQ(total, 5);
  // An unread row has the clearfix class and carries the mark inside an <i> element between title
  // and time.
  const CString unread = CString(u"<li><a href=\"#\" style=\"padding-left:0\" class=\"clearfix\"><div class=\"n-con\">"
                                 u"<p><div id=ButtonList1 class=\"biaot\">【我的消息】甲<i>") +
                         NewMarkHtml() + u"</i><span class=\"time\">2024-03-05 01:07:02</span></div></p></div></a></li>";
  const CString read = u"<li><a href=\"#\" style=\"padding-left:0\"><div class=\"n-con\"><p><div id=ButtonList2 "
                       u"class=\"biaot\">【我的消息】乙<span class=\"time\">2024-03-05 01:07:02</span></div></p></div>"
                       u"</a></li>";
  const CString html = List();
  EXPECT_EQ(html.Left(4), CString(u"<ul>"));
  EXPECT_NE(html.Find(unread), -1) << html.ToUtf8();
  EXPECT_NE(html.Find(read), -1) << html.ToUtf8();
  // Row numbers start at 1 and run on from the private to the public list, so the first public
  // notice is row 3 after two private rows. ButtonList6 must not exist.
  EXPECT_NE(html.Find(u"id=ButtonList3 class=\"biaot\">【重要公告】公告一"), -1);
  EXPECT_NE(html.Find(u"id=ButtonList4 class=\"biaot\">【交易时间安排】a&lt;b&gt;&amp;<i>"), -1) << "escaped";
  // Subcolumn 10 has no category of its own, so the fallback text stands in front of the title.
  EXPECT_NE(html.Find(u"id=ButtonList5 class=\"biaot\">目前没有公告或消息x"), -1);
  EXPECT_EQ(html.Find(u"ButtonList6"), -1);
  EXPECT_EQ(html.Right(5), CString(u"</ul>"));
  EXPECT_EQ(html.Find(u"<p>c</p>"), -1) << "content never goes into rows";
  EXPECT_NE(NewMarkHtml().Find(GetModuleFolder() + u"/webdlg/images/new.png"), -1);

  // A reply that is not JSON keeps both lists and renders them again.
  c.SetElementHtml(u"content-i3", u"x");
  // The element was overwritten with "x", so getting the old rows back proves a new rendering. The
  // public parser still returns the kept total of 5, while the private one returns 0 for a reply
  // without elements although its list stays.
  EXPECT_EQ(c.ParsePublicList("{\"code\":\"success\" broken"), 5);
  EXPECT_EQ(List(), html);
  EXPECT_EQ(c.ParsePrivateList("{\"code\":\"success\" broken"), 0);
  EXPECT_EQ(c.m_private.size(), 2u);
}

TEST_F(MessageCentreTest, RowTitlesAreCutAfterEighteenCharacters) {
  RecordingCentre& c = Make();
  // "【我的消息】" is 6 characters.
  c.ParsePrivateList(CentreReply({CentreElement(1, 99, "一二三四五六七八九十甲乙"),
                                  CentreElement(2, 99, "一二三四五六七八九十甲乙丙")})
                         .c_str());
  // The limit covers label and title together: 6 + 12 = 18 characters are left whole. With a title
  // of 13 the sum is 19, so the last character gives way to three dots.
  EXPECT_NE(List().Find(u"ButtonList1 class=\"biaot\">【我的消息】一二三四五六七八九十甲乙<i>"), -1)
      << "18 characters stay whole";
  EXPECT_NE(List().Find(u"ButtonList2 class=\"biaot\">【我的消息】一二三四五六七八九十甲乙...<i>"), -1)
      << "19 give 18 and dots";
}

TEST_F(MessageCentreTest, EmptyListsShowTheNoMessageRowAndMembersOfOtherTypesReadAsAbsent) {
  RecordingCentre& c = Make();
  c.ParsePrivateList(CentreReply({}).c_str());
  EXPECT_EQ(c.ParsePublicList(CentreReply({}).c_str()), 0);
  // This row differs from the one shown at the start, which carries a category label and an align
  // attribute.
  EXPECT_EQ(List(), CString(u"<ul><li><a href=\"#\" ><div class=\"n-con\"><p><div id=ButtonList1 class=\"biaot\">"
                            u"目前没有公告或消息<span class=\"time\">") +
                        kCentreNow + u"</span></div></p></div></a></li></ul>");
  // Of the four elements only the first is kept. The second has "isvalid" as text instead of a
  // boolean, and the number and the null are not objects.
  const int n = c.ParsePublicList(
      "{\"code\":\"success\",\"data\":[{\"dataid\":\"7\",\"isvalid\":true,\"title\":[1],\"content\":5,"
      "\"updatetimestamp\":\"x\",\"type\":{\"column\":4,\"subcolumn\":{}}},{\"isvalid\":\"true\"},7,null]}");
  EXPECT_EQ(n, 1);
  ASSERT_EQ(c.m_public.size(), 1u);
  // An id given as text is converted when it is numeric. The other members of a wrong type turn
  // into an empty title and subcolumn 0 instead of dropping the message.
  EXPECT_EQ(c.m_public[0].dataid, 7) << "numeric text";
  EXPECT_EQ(c.m_public[0].title, "");
  EXPECT_EQ(c.m_public[0].subcolumn, 0);
  // An object in place of the array lists nothing and is not taken for a single message.
  EXPECT_EQ(c.ParsePublicList("{\"code\":\"success\",\"data\":{\"a\":1}}"), 0);
}

TEST_F(MessageCentreTest, ListedKeysAreKeptPerAccount) {
  RecordingCentre& c = Make();
  // The second id is 2^32 + 5, so a key cut to 32 bits would be written as |5|.
  const std::string reply = CentreReply({CentreElement(1, 99, "a"), CentreElement(4294967301LL, 99, "b")});
  c.ParsePrivateList(reply.c_str());
  // Every key has a bar on both sides, so a search for |1| cannot match inside a longer id such as
  // |11|.
  EXPECT_EQ(Ini(), "[80001]\nLastReadId1=|1||4294967301|\n");
  // The key is saved in the same pass that lists the message, but the message still counts as new.
  // Only the next listing finds the key and treats it as read.
  EXPECT_EQ(c.m_private[0].unread, 1);
  c.ParsePrivateList(reply.c_str());
  EXPECT_EQ(c.m_private[0].unread, 0) << "listed before";
  EXPECT_EQ(c.m_private[1].unread, 0);
  EXPECT_EQ(Ini(), "[80001]\nLastReadId1=|1||4294967301|\n");
  // Nothing is written when the reply lists nothing.
  c.ParsePrivateList("{\"code\":\"success\",\"data\":[]}");
  EXPECT_EQ(Ini(), "[80001]\nLastReadId1=|1||4294967301|\n");

  // LoadReadIds reads only while the text is empty, and then the whole value.
  std::string many;
  // 999 keys of 8 characters each, 7992 in all. The last one, |100999|, lies far beyond the first
  // 1199 characters, so a shortened read would lose it.
  for (int i = 1; i <= 999; ++i) many += "|" + std::to_string(100000 + i) + "|";
  ASSERT_GT(many.size(), 1199u);
  home.Write("config/webmsg_account.ini", "[80001]\nLastReadId1=" + many + "\n");
  c.LoadReadIds();
  EXPECT_EQ(c.m_strReadIds, CString(u"|1||4294967301|")) << "not reloaded";
  // The text in memory wins over the file until it is emptied; without this line the second load
  // would do nothing.
  c.m_strReadIds.Empty();
  c.LoadReadIds();
  EXPECT_EQ(c.m_strReadIds.ToUtf8(), many) << "read whole";
  c.ParsePrivateList(CentreReply({CentreElement(100999, 99, "old"), CentreElement(7, 99, "n1"),
                                  CentreElement(8, 99, "n2")})
                         .c_str());
  EXPECT_EQ(c.m_private[0].unread, 0) << "its key lies beyond 1199 characters";
  // Ids 7 and 8 are new and are added at the end, while 100999 is known already: 999 + 2 = 1001
  // keys. The limit of 1000 drops the oldest, |100001|, so the kept text starts at |100002|.
  const std::string kept = many.substr(many.find("|100002|")) + "|7||8|";
  EXPECT_EQ(Ini(), "[80001]\nLastReadId1=" + kept + "\n") << "the newest 1000 keys";
  // Keys are dropped from the front, where the oldest stand. A text with fewer keys than the limit
  // comes back unchanged.
  EXPECT_EQ(KeepNewestReadKeys(u"|1||2||3|", 2), CString(u"|2||3|"));
  EXPECT_EQ(KeepNewestReadKeys(u"|1||2|", 5), CString(u"|1||2|"));
}

TEST_F(MessageCentreTest, PendingMessageIsFoundByItsWholeId) {
  RecordingCentre& c = Make();
  // The request stores the id, and the next parsed private list looks for it.
  c.RequestWebLogin(4294967301LL);
  c.ParsePrivateList(CentreReply({CentreElement(5, 99, "a"), CentreElement(4294967301LL, 99, "b")}).c_str());
  // Positions use the row numbering that starts at 1, so the second message is 2.
  EXPECT_EQ(c.m_nPendingPos, 2);
  // Set to -1 so that the 0 found below can come only from the request that follows.
  c.m_nPendingPos = -1;
  // This id is 8589934597, whose low 32 bits are 5. The list holds a message 5, which a comparison
  // in 32 bits would wrongly take for it.
  c.RequestWebLogin(5 + 4294967296LL * 2);
  c.ParsePrivateList(CentreReply({CentreElement(5, 99, "a")}).c_str());
  EXPECT_EQ(c.m_nPendingPos, 0) << "the low 32 bits alone do not match (the request reset it)";
}

TEST_F(MessageCentreTest, RowClicksMarkTheRowReadAndOpenIt) {
  RecordingCentre& c = Make();
  // Both lists empty: the no-message page.
  View().FireClick({{u"div", u"ButtonList1", u""}, {u"a", u"", u"#"}});
  // With both lists empty, a click on row 1 goes straight to the detail page with no record and
  // never reaches OnListButton.
  EXPECT_EQ(c.calls, std::vector<std::string>{"detail null 1"});
  // Public notices alone can be opened.
  c.calls.clear();
  c.ParsePublicList(CentreReply({CentreElement(11, 1, "p1"), CentreElement(12, 2, "p2")}).c_str());
  // Without private messages the public notices are numbered from 1, so row 2 is the second public
  // notice.
  View().FireClick({{u"div", u"ButtonList2", u""}});
  EXPECT_EQ(c.calls, std::vector<std::string>{"list 2"});
  // The click rewrites the inside of the row without the new mark, so the row changes without a
  // new rendering of the list.
  EXPECT_EQ(c.GetElementHtml(u"ButtonList2"),
            CString(u"【交易时间安排】p2<span class=\"time\">2024-03-05 01:07:02</span>"));
  EXPECT_EQ(c.m_public[1].unread, 0);
  // Two private rows come first; row 4 is the second public notice.
  c.ParsePrivateList(CentreReply({CentreElement(1, 99, "a"), CentreElement(2, 99, "b")}).c_str());
  // New ids are used, since 11 and 12 were listed above and would already count as read.
  c.ParsePublicList(CentreReply({CentreElement(13, 1, "p3"), CentreElement(14, 2, "p4")}).c_str());
  // Row 4 minus the two private rows is the second public notice, index 1. The result tells
  // whether the row changed, so a second call returns false.
  EXPECT_TRUE(c.MarkRowRead(4));
  EXPECT_EQ(c.m_public[1].unread, 0);
  EXPECT_FALSE(c.MarkRowRead(4)) << "already read";
  // Rows below 1 and beyond the fourth do not exist; they are refused before a list is indexed.
  EXPECT_FALSE(c.MarkRowRead(0));
  EXPECT_FALSE(c.MarkRowRead(-1));
  EXPECT_FALSE(c.MarkRowRead(5));
  EXPECT_FALSE(c.MarkRowRead(121));
}

TEST_F(MessageCentreTest, NotificationsLanguageCloseAndTheNotifyWindow) {
  holder = CreateNoticeDialogs();
  RecordingCentre& c = Make();
  CPellantDlg controller;
  g_pPellantDlg = &controller;
  // Kinds 23, 40 and 181 open the lists again, but only while the centre is visible. Kind 24 does
  // nothing even then.
  const struct {
    int kind;
    bool visible;
    std::vector<std::string> notices;
  } rows[] = {{23, true, {"0[]"}}, {40, true, {"0[]"}}, {23, false, {}}, {24, true, {}}, {181, false, {}},
              {181, true, {"0[]"}}};
  for (const auto& row : rows) {
    // Visibility is set before the notification because the outcome depends on it.
    c.ShowWindow(row.visible ? SW_SHOW : SW_HIDE);
    notices.clear();
    c.OnDataChanged(row.kind);
    EXPECT_EQ(notices, row.notices) << row.kind << (row.visible ? " visible" : " hidden");
  }
  // The theme decides the page file.
  CUserUsageHabit::GetInstance()->m_nTheme = 1;
  c.OnDataChanged(181);
  EXPECT_EQ(View().navigations.back().url, u"file://" + GetModuleFolder() + u"/webdlg/WebPageDlg1_white.htm");
  CUserUsageHabit::GetInstance()->m_nTheme = 0;
  c.OnDataChanged(181);
  EXPECT_EQ(View().navigations.back().url, u"file://" + GetModuleFolder() + u"/webdlg/WebPageDlg1.htm");

  // Language: the label language and the lists opened again when visible.
  CTextRes::GetInstance()->SetLangType(1);
  notices.clear();
  c.ShowWindow(SW_HIDE);
  // While hidden, the centre still takes over the label language and the caption; only opening the
  // lists again is left out.
  c.RefreshLanguage();
  EXPECT_EQ(c.m_strLang, CString(u"tw"));
  EXPECT_EQ(GetWindowCString(c.m_hWnd), CString(u"訊息中心"));
  EXPECT_TRUE(notices.empty());
  c.ShowWindow(SW_SHOW);
  c.RefreshLanguage();
  EXPECT_EQ(notices, std::vector<std::string>{"0[]"});
  CTextRes::GetInstance()->SetLangType(2);
  c.RefreshLanguage();
  EXPECT_EQ(c.m_strLang, CString(u"en")) << "English rows read English category labels";
  CTextRes::GetInstance()->SetLangType(0);
  c.RefreshLanguage();
  EXPECT_EQ(c.m_strLang, CString(u"zh"));

  // Close: hidden, the pending row forgotten.
  c.m_nPendingPos = 3;
  // Closing only hides the window. The handle stays valid, so the same centre can be shown again
  // later.
  c.SendMessage(WM_CLOSE);
  EXPECT_FALSE(c.IsWindowVisible());
  EXPECT_EQ(c.m_nPendingPos, -1);
  EXPECT_TRUE(::IsWindow(c.m_hWnd));

  // "ButtonType1" reaches only a notify window that exists.
  View().FireClick({{u"div", u"ButtonType1", u""}});
  RecordingWnd notify;
  ASSERT_TRUE(notify.CreatePopup(RECT{0, 0, 10, 10}));
  c.m_hNotifyWnd = notify.m_hWnd;
  View().FireClick({{u"div", u"ButtonType1", u""}});
  // The click was sent twice, but the first time no window was set. Exactly one message shows that
  // it was dropped and not kept for later.
  EXPECT_EQ(notify.Of(CWebPageDlg1::kNotifyMessage).size(), 1u);
  // The notify window ends with this test body, before TearDown releases the centre, so the handle
  // is cleared to leave no stale one behind.
  c.m_hNotifyWnd = nullptr;
}

TEST_F(MessageCentreTest, LinkPolicy) {
  RecordingCentre& c = Make();
  // Of these addresses only the plain web link reaches the open service. The zkcommand, zktype and
  // zkshare addresses differ from zkclose in the third value.
  ExpectLinkPolicy(c, View(), opened, {
      {u"http://zkcommand?x=1", true, false, ""},  {u"http://zkclose", true, true, ""},
      {u"http://zktype?t=2", true, false, ""},     {u"http://zkshare/button.js", true, false, ""},
      {u"https://x", true, false, "https://x"},    {u"file:///a.html?u=http://x", false, false, ""},
      {u"file:///tmp/right.html", false, false, ""},
  });
}

TEST_F(MessageCentreTest, HolderReachesTheCentre) {
  holder = CreateNoticeDialogs();
  // This is the centre that the holder created, not a RecordingCentre from Make, so its real
  // handlers are in effect.
  CWebPageDlg1* c = GetMessageCentre();
  ASSERT_NE(c, nullptr);
  // The task is replaced before the login request, so that nothing is sent to a server.
  c->SetDownloadTask(std::make_unique<RecordingDownloadTask>());
  EXPECT_EQ(GetWindowCString(c->m_hWnd), CString(u"消息中心"));
  holder->RequestMessageCentreLogin(u"unused", 4294967301LL);
  // The whole 64-bit id has to arrive through the holder; cut to 32 bits it would be 5.
  EXPECT_EQ(c->m_nPendingId, 4294967301LL);
  home.Write("config/webmsg_account.ini", "[80001]\nLastReadId1=|9|\n");
  // Loading reads the file only while the text is empty, so the ids from the start have to be
  // removed first.
  c->m_strReadIds.Empty();
  holder->LoadLastReadId();
  EXPECT_EQ(c->m_strReadIds, CString(u"|9|"));
  CTextRes::GetInstance()->SetLangType(1);
  // The centre is shown first because the holder's language change passes over hidden dialogs.
  c->ShowWindow(SW_SHOW);
  holder->ChangeLanguage();
  EXPECT_EQ(c->m_strLang, CString(u"tw"));
}

}  // namespace
