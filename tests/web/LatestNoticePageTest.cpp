// The latest-notice page and the set-up of the notice dialogs: the list and detail queries and
// their replies, the account's "do not prompt again" setting, the link policy, and the language
// refresh of visible dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "fakes/FakeWebView.h"
#include "fakes/RecordingDownloadTask.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/ShellOpen.h"
#include "platform/win/qt/SystemInfo.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"
#include "web/WebDialogKit.h"
#include "web/NoticeDialogs.h"
#include "web/WebDlgResources.h"
#include "web/WebPageDlg.h"
#include "web/WebPageDlg1.h"

namespace {

// Loopback base address that SetUp writes into the settings files and that the expected query
// addresses start with. Its plain http scheme matters: the queries built on it are expected as GET
// requests, while an https base takes the other path.
constexpr char kLatestBase[] = "http://127.0.0.1:9/news";

class LatestNoticePageTest : public WndTest {
 protected:
  // The web view maker and the settings files have to be in place before MakeDialogs runs, because
  // the dialogs take their views from the maker and their base address from the files.
  void SetUp() override {
    WndTest::SetUp();
    SetWebViewMaker([this](WebViewKind) {
      auto view = std::make_unique<FakeWebView>();
      // Only a raw pointer is kept; the view itself is handed over to the caller. The pointers in
      // views are therefore usable only while the dialogs live.
      views.push_back(view.get());
      return view;
    });
    SetOpenService([this](const CString& target) {
      opened.push_back(target.ToUtf8());
      return true;
    });
    // Both files get the same address, so the tests do not depend on which of the two the account
    // selects.
    for (const char* file : {"config/zksvrdemo.ini", "config/zksvrreal.ini"})
      home.Write(file, std::string("[NEWS]\nredirect=") + kLatestBase + "\n");
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    CTextRes::GetInstance()->SetLangType(0);
  }
  void TearDown() override {
    // The dialogs go first, while the configuration and text singletons they use still exist. The
    // two hooks are cleared next because the lambdas set in SetUp capture this fixture.
    holder.reset();
    SetOpenService(nullptr);
    SetWebViewMaker(nullptr);
    CConfig::DeleteInstance();
    CTextRes::DestroyInstance();
    WndTest::TearDown();
  }

  // Makes the dialogs as the controller does; the page's requests go to `task`.
  CWebPageDlg& MakeDialogs() {
    holder = CreateNoticeDialogs();
    CWebPageDlg* page = GetLatestNoticePage();
    EXPECT_NE(page, nullptr);
    auto recording = std::make_unique<RecordingDownloadTask>();
    // The pointer is taken before the move, since the page owns the task afterwards. It stays
    // usable only as long as the page keeps this task.
    task = recording.get();
    // Replacing the task before the messages are pumped means that a request sent while the page
    // completes would be recorded too.
    page->SetDownloadTask(std::move(recording));
    PumpMessages();  // the pages complete
    return *page;
  }
  // The cast holds because the maker set in SetUp returns nothing but FakeWebView. Call this only
  // after MakeDialogs, as the page slot is null before that.
  FakeWebView& PageView() { return *static_cast<FakeWebView*>(GetLatestNoticePage()->GetWebView()); }
  std::string Ini() const { return home.Read("config/webmsg_account.ini"); }

  TempHome home;
  std::vector<FakeWebView*> views;
  std::vector<std::string> opened;
  std::unique_ptr<INoticeDialogs> holder;
  RecordingDownloadTask* task = nullptr;
};

// The text goes in after "data" as it stands, so a caller can pass an array, a single object or an
// empty array.
std::string LatestNoticeList(const std::string& elements) {
  return "{\"code\":\"success\",\"data\":" + elements + "}";
}

// The id is 64 bits wide so that values above 32 bits can be tested. The title is not escaped and
// must hold no quotes or backslashes.
std::string LatestNoticeElement(long long id, bool valid = true, const std::string& title = "t") {
  return "{\"dataid\":" + std::to_string(id) + ",\"isvalid\":" + (valid ? "true" : "false") +
         ",\"title\":\"" + title + "\",\"content\":\"<p>c</p>\",\"updatetime\":\"2026-12-01 09:00:00\",\"url\":\"u\"}";
}

TEST_F(LatestNoticePageTest, DialogsAreMadeHiddenCentredWithoutParentInTheirSlots) {
  // The slot is empty before the holder is made and empty again after its reset, so the accessors
  // never hand out a dialog that is gone.
  EXPECT_EQ(GetLatestNoticePage(), nullptr);
  CWebPageDlg& page = MakeDialogs();
  CWebPageDlg1* centre = GetMessageCentre();
  ASSERT_NE(centre, nullptr);
  EXPECT_TRUE(holder->HasNoticeWindows());
  for (CWnd* w : {static_cast<CWnd*>(&page), static_cast<CWnd*>(centre)}) {
    ASSERT_TRUE(::IsWindow(w->m_hWnd));
    EXPECT_FALSE(w->IsWindowVisible());
    EXPECT_EQ(::GetParent(w->m_hWnd), nullptr);
  }
  RECT rc{};
  page.GetWindowRect(&rc);
  EXPECT_EQ(rc.right - rc.left, 850);
  EXPECT_EQ(rc.bottom - rc.top, 550);
  EXPECT_EQ(GetWindowCString(page.m_hWnd), CString(u"最新公告"));
  // The caption follows a language change.
  const struct {
    int language;
    const char16_t* caption;
  } languages[] = {{2, u"Latest Notices"}, {1, u"最新公告"}, {0, u"最新公告"}};
  // Language 2 comes first because its caption differs from the one the window starts with, so the
  // refresh has to change something. Languages 1 and 0 share one caption.
  for (const auto& l : languages) {
    CTextRes::GetInstance()->SetLangType(l.language);
    page.RefreshLanguage();
    EXPECT_EQ(GetWindowCString(page.m_hWnd), CString(l.caption)) << l.language;
  }
  EXPECT_TRUE(PageView().GetSilent());
  ASSERT_FALSE(PageView().loadedHtml.empty());
  EXPECT_EQ(PageView().loadedHtml[0], LoadHtmlResource(kLatestNoticePageResource));
  // A result of 0 from rfind with position 0 means that the text starts with these bytes; a match
  // further in would not count.
  EXPECT_EQ(HtmlResourceBytes(kLatestNoticePageResource).rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 with BOM";
  // The page file has to keep these ids and the close address, because the dialog code finds its
  // elements and recognises its link by them.
  for (const char* id : {"id=\"CWebPageDlg\"", "id=\"zk_msg_list\"", "id=\"zk_text1\"", "id=\"zk_text2\"",
                         "href=\"http://zkclose\"", "oncontextmenu"})
    EXPECT_NE(HtmlResourceBytes(kLatestNoticePageResource).find(id), std::string::npos) << id;
  holder.reset();
  EXPECT_EQ(GetLatestNoticePage(), nullptr);
  EXPECT_EQ(GetMessageCentre(), nullptr);
}

TEST_F(LatestNoticePageTest, LatestNoticeQueryAddressByLanguage) {
  CWebPageDlg& page = MakeDialogs();
  // Percent-encoded JSON: companyId 1, type.column "4", then the language from the row and
  // channel.PLOQ "1". Dots, underscores and minus signs are encoded as well, which is why "zh_CN"
  // appears as "zh%5FCN".
  const char* doc = "%7B%22companyId%22%3A1%2C%22type%2Ecolumn%22%3A%224%22%2C%22lang%22%3A%22";
  const char* sort = "%7B%22createtime%22%3A%2D1%7D";
  // Language types 1 and 2 both ask for the zh_TW notices; between these two only the page's own
  // texts differ.
  const struct {
    int languageType;
    const char* lang;
    const char16_t* close;  // the bar's close link
  } rows[] = {{0, "zh%5FCN", u"关闭"}, {1, "zh%5FTW", u"關閉"}, {2, "zh%5FTW", u"Close"}};
  for (const auto& row : rows) {
    CTextRes::GetInstance()->SetLangType(row.languageType);
    // The page is shown first so that the later check for a hidden window proves that the query
    // hid it.
    page.ShowWindow(SW_SHOW);
    // Cleared for each row, so that index 0 is the query of this row.
    task->starts.clear();
    EXPECT_EQ(CWebPageDlg::QueryLatestNotices(), CString());
    ASSERT_EQ(task->starts.size(), 1u) << row.lang;
    const RecordingDownloadTask::Start& s = task->starts[0];
    EXPECT_EQ(s.url.ToUtf8(), std::string(kLatestBase) + "/queryMsg/query?_limit=10&_skip=0&_doc=" + doc + row.lang +
                                  "%22%2C%22channel%2EPLOQ%22%3A%221%22%7D&_sort=" + sort)
        << row.lang;
    EXPECT_TRUE(s.get);
    // Tag 2 marks a list query and tag 1 a detail query; the reply is told apart by it.
    EXPECT_EQ(s.tag, 2);
    EXPECT_EQ(s.window, page.m_hWnd);
    EXPECT_FALSE(page.IsWindowVisible()) << "hidden again";
    // No account file exists in this test, so the setting is 0 and the box is expected unchecked.
    EXPECT_EQ(page.GetElementHtml(u"zk_text1"), SkipCheckBoxHtml(row.languageType, 0));
    EXPECT_EQ(page.GetElementHtml(u"zk_text2"), CString(u"<a href=\"http://zkclose\">") + row.close + u"</a>");
  }
}

// The rows run in order on one page and build on each other. The two failure rows expect count 2
// and first id 11 because the first row left notices 11 and 13 behind, having dropped the
// withdrawn 12 and the null. Reordering the rows changes what they expect.
TEST_F(LatestNoticePageTest, ListReplies) {
  CWebPageDlg& page = MakeDialogs();
  const struct {
    const char* name;
    std::string reply;
    // Passed on with the delivery: 0 stands for a failed download, whose text is not used, and 1
    // for a finished one.
    WPARAM ok;
    int count;              // after the reply
    // 4294967301 is 2^32 + 5, so an id cut to 32 bits would show up as 5. In the last row the id
    // is the text "x", which reads as 0, yet the record still counts.
    long long firstId;      // of the records
    bool detailAsked;
  } rows[] = {
      {"array, one withdrawn", LatestNoticeList("[" + LatestNoticeElement(11) + "," + LatestNoticeElement(12, false) +
                                                 "," + LatestNoticeElement(13) + ",null]"),
       1, 2, 11, true},
      {"failed download keeps the records", "garbage", 0, 2, 11, false},
      {"failure marker keeps them, detail of the first", "{\"code\":\"fail\"}", 1, 2, 11, true},
      {"one object", LatestNoticeList(LatestNoticeElement(4294967301LL)), 1, 1, 4294967301LL, true},
      {"invalid object", LatestNoticeList(LatestNoticeElement(5, false)), 1, 0, 0, false},
      {"object again", LatestNoticeList(LatestNoticeElement(6)), 1, 1, 6, true},
      {"empty array", LatestNoticeList("[]"), 1, 0, 0, false},
      {"not JSON after the marker", "{\"code\":\"success\" this is not json", 1, 0, 0, false},
      {"members of other types", LatestNoticeList("[{\"dataid\":\"x\",\"isvalid\":true,\"title\":5,\"content\":[1],"
                                                  "\"updatetime\":7,\"url\":{}}]"),
       1, 1, 0, true},
  };
  for (const auto& row : rows) {
    CWebPageDlg::QueryLatestNotices();
    // Counted after the list query has started, so before - 1 is its index. A detail query that
    // follows the reply raises the size to before + 1.
    const std::size_t before = task->starts.size();
    task->WriteReply(before - 1, row.reply);
    task->Deliver(before - 1, row.ok);
    EXPECT_EQ(page.m_nNoticeCount, row.count) << row.name;
    EXPECT_EQ(int(page.m_records.size()), row.count) << row.name;
    // The guard is needed because a row with count 0 leaves no first record to look at.
    if (row.count > 0) { EXPECT_EQ(page.m_records[0].dataid, row.firstId) << row.name; }
    ASSERT_EQ(task->starts.size(), before + (row.detailAsked ? 1 : 0)) << row.name;
    if (row.detailAsked) { EXPECT_EQ(task->starts.back().tag, 1) << row.name; }
  }
  // The fields of a record.
  CWebPageDlg::QueryLatestNotices();
  task->Complete(LatestNoticeList("[" + LatestNoticeElement(21, true, "标题") + "]"));
  ASSERT_EQ(page.m_records.size(), 1u);
  const MessageRecord& r = page.m_records[0];
  EXPECT_EQ(r.title, "标题");
  EXPECT_EQ(r.content, "<p>c</p>");
  EXPECT_EQ(r.timeText, "2026-12-01 09:00:00");
  EXPECT_EQ(r.url, "u");
  // The element carries no column. The 4 is filled in by the page and equals the type.column value
  // of its query.
  EXPECT_EQ(r.column, 4);
}

TEST_F(LatestNoticePageTest, DetailQueryCarriesTheSidAndTheWholeId) {
  CWebPageDlg& page = MakeDialogs();
  // The token holds a space and a slash to show the encoding: the space becomes "+" and the slash
  // "%2F" in the expected address.
  CConfig::GetInstance()->SetWebToken(u"s i/d", 5);
  page.RequestNoticeDetail(4294967301LL);
  // A size of 1 also shows that making the dialogs sends no query by itself.
  ASSERT_EQ(task->starts.size(), 1u);
  EXPECT_EQ(task->starts[0].url.ToUtf8(), std::string(kLatestBase) +
                                              "/queryMsg/query?_sid=s+i%2Fd&_limit=1&_skip=0&_doc=%7B%22dataid%22%3A"
                                              "4294967301%7D&_sort=%7B%22createtime%22%3A%2D1%7D");
  EXPECT_EQ(task->starts[0].tag, 1);
  // A detail reply is read and shown nowhere; a reply id the page never asks changes nothing.
  task->Complete("{\"code\":\"success\",\"data\":[]}");
  EXPECT_EQ(task->starts.size(), 1u);
}

TEST_F(LatestNoticePageTest, HttpsBaseGoesThroughThePostPath) {
  for (const char* file : {"config/zksvrdemo.ini", "config/zksvrreal.ini"})
    home.Write(file, "[NEWS]\nredirect=https://x\n");
  // The account is set again because the files have changed since SetUp did so; the new base
  // address has to be in effect before the query.
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  MakeDialogs();
  CWebPageDlg::QueryLatestNotices();
  ASSERT_EQ(task->starts.size(), 1u);
  EXPECT_FALSE(task->starts[0].get);
  EXPECT_EQ(task->starts[0].post, 0);
}

TEST_F(LatestNoticePageTest, SkipSettingByAccountAndLanguage) {
  EXPECT_EQ(SkipCheckBoxHtml(0, 0),
            CString(u"<div> <input type=\"checkbox\" class=\"vcen\" id=\"zk_chk1\" />没有新消息时不再提示</div>"));
  EXPECT_EQ(SkipCheckBoxHtml(0, 1),
            CString(u"<div> <input type=\"checkbox\" class=\"vcen\" id=\"zk_chk1\" checked />没有新消息时不再提示</div>"));
  EXPECT_EQ(SkipCheckBoxHtml(1, 0),
            CString(u"<div> <input type=\"checkbox\" class=\"vcen\" id=\"zk_chk1\" />沒有新消息時不再提示</div>"));
  // Setting 5 gives a checked box: any value other than 0 counts as set.
  EXPECT_EQ(SkipCheckBoxHtml(2, 5), CString(u"<div> <input type=\"checkbox\" class=\"vcen\" id=\"zk_chk1\" checked />Do not "
                                             u"show when there is no new message</div>"));

  // The second account's section is there to show that saving the setting leaves it alone.
  home.Write("config/webmsg_account.ini", "[80001]\nSkipOldMsg=1\nLastReadId1=|1||2|\n[80002]\nSkipOldMsg=0\n");
  CWebPageDlg& page = MakeDialogs();
  EXPECT_EQ(page.m_strAccount, CString(u"80001"));
  EXPECT_EQ(page.m_nSkipOldMsg, 1);
  EXPECT_EQ(page.m_strLastReadId, CString(u"|1||2|"));
  // This reads what the view received, while GetElementHtml asks the dialog.
  EXPECT_EQ(PageView().innerHtml[u"zk_text1"], SkipCheckBoxHtml(0, 1)) << "written into the page once it loaded";

  // The click path runs from the clicked element outwards. Each click on the box flips the
  // setting, here from 1 to 0, and saves it at once.
  PageView().FireClick({{u"input", u"zk_chk1", u""}});
  EXPECT_EQ(page.m_nSkipOldMsg, 0);
  // The match runs on into the next key, so it also proves that the value was replaced in place
  // and the read ids kept.
  EXPECT_NE(Ini().find("SkipOldMsg=0\nLastReadId1"), std::string::npos) << Ini();
  PageView().FireClick({{u"input", u"zk_chk1", u""}});
  EXPECT_EQ(Ini(), "[80001]\nSkipOldMsg=1\nLastReadId1=|1||2|\n[80002]\nSkipOldMsg=0\n") << "two clicks restore it";
}

TEST_F(LatestNoticePageTest, UnreadableSettingsGiveTheDefaults) {
  home.MakeDir("config/webmsg_account.ini");  // a folder where the file should be
  CWebPageDlg& page = MakeDialogs();
  EXPECT_EQ(page.m_nSkipOldMsg, 0);
  EXPECT_EQ(page.m_strLastReadId, CString());
  EXPECT_EQ(page.GetElementHtml(u"zk_text1"), SkipCheckBoxHtml(0, 0));
}

TEST_F(LatestNoticePageTest, LinkPolicy) {
  CWebPageDlg& page = MakeDialogs();
  ExpectLinkPolicy(page, PageView(), opened, {
      {u"http://zkcommand?do=1", true, true, ""},
      {u"http://zkclose", true, true, ""},
      {u"file:///tmp/pages/a.html", false, false, ""},
      {u"https://x", true, false, "https://x"},
      {u"HTTP://Y/z", true, false, "HTTP://Y/z"},
      {u"file:///a.html?u=http://x", false, false, ""},
  });
  // The page's close link.
  page.ShowWindow(SW_SHOW);
  // The link is clicked inside the zk_text2 element, where the page puts its close link.
  PageView().FireClick({{u"a", u"", u"http://zkclose"}, {u"div", u"zk_text2", u""}});
  EXPECT_FALSE(page.IsWindowVisible());
}

TEST_F(LatestNoticePageTest, LanguageRefreshReachesOnlyVisibleDialogs) {
  CWebPageDlg& page = MakeDialogs();
  CTextRes::GetInstance()->SetLangType(1);
  holder->ChangeLanguage();
  EXPECT_EQ(page.GetElementHtml(u"zk_text1"), SkipCheckBoxHtml(0, 0)) << "hidden: unchanged";
  page.ShowWindow(SW_SHOW);
  holder->ChangeLanguage();
  EXPECT_EQ(page.GetElementHtml(u"zk_text1"), SkipCheckBoxHtml(1, 0));
  // Without the message centre nothing is refreshed.
  GetMessageCentre()->DestroyWindow();
  // The page is still visible here, so a refresh would bring back the text of language 0. Finding
  // the text of language 1 shows that the refresh stopped at the missing centre.
  CTextRes::GetInstance()->SetLangType(0);
  RefreshNoticeDialogs();
  EXPECT_EQ(page.GetElementHtml(u"zk_text1"), SkipCheckBoxHtml(1, 0));
}

TEST_F(LatestNoticePageTest, HolderOpensTheCentreAndReloadsAfterALogin) {
  CWebPageDlg& page = MakeDialogs();
  CWebPageDlg1& centre = *GetMessageCentre();
  EXPECT_FALSE(holder->IsMessageCentreVisible());
  holder->ShowMessageCentre();
  EXPECT_TRUE(holder->IsMessageCentreVisible());
  holder->SetMessageCentreOpened(1);
  EXPECT_EQ(centre.m_nOpened, 1);
  page.ShowWindow(SW_SHOW);
  holder->HideLatestNotice();
  EXPECT_FALSE(page.IsWindowVisible());
  holder->HideMessageCentreAndReload();
  EXPECT_FALSE(holder->IsMessageCentreVisible());
  // Nothing had been asked before this point, so the one recorded query comes from the reload.
  ASSERT_EQ(task->starts.size(), 1u) << "the latest notices asked again";
  EXPECT_EQ(task->starts[0].tag, 2);
}

}  // namespace
