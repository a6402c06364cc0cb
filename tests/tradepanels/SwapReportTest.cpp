// The swap report: the report address, the date check, replies, failures and the time-out (a late
// reply changes nothing), the XML reader, the pager's links, page box, colours and layout, the
// dialog's layout and relabelling, and the whole road against the demo broker with its picture.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/ShowMessageBox.h"
#include "controls/SkinResources.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "demoserver/ClientHome.h"
#include "demoserver/FixedPriceSource.h"
#include "fakes/RecordingDownloadTask.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinThread.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "support/SwapWeek.h"
#include "support/TempHome.h"
#include "tradepanels/DlgIntrest.h"
#include "trading/TradeData.h"

namespace {

// The day after 5 to 11 June, the range most queries here ask for.
constexpr std::int64_t kNowMs = 1718186400000LL;  // 2024-06-12 10:00 UTC
const char kReportBase[] = "http://report.example/rpt";

// The time of day and the day of the week stay zero; only the calendar date matters to the
// callers.
SYSTEMTIME Day(int year, int month, int day) {
  SYSTEMTIME t{};
  t.wYear = WORD(year), t.wMonth = WORD(month), t.wDay = WORD(day);
  return t;
}


// An empty `total` leaves the TotalCount attribute out altogether, which is a different input from
// a count of "0". Nothing is escaped, so the arguments must already be valid XML text.
std::string SwapXml(const std::string& code, const std::string& total, const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Result Code=\"" + code + "\"" +
         (total.empty() ? "" : " TotalCount=\"" + total + "\"") + ">\r\n" + rows + "</Result>\r\n";
}
// The interest mode is fixed at 1, which is why the fifth column of the expected rows reads "1".
std::string SwapRow(const std::string& time, const std::string& code, const std::string& lng, const std::string& shrt) {
  return "<Swap time=\"" + time + "\" code=\"" + code + "\" swap_long=\"" + lng + "\" swap_short=\"" + shrt +
         "\" interest_mode=\"1\"/>\r\n";
}

// Runs one dialog against a temporary home, a pinned clock and, unless Open is told otherwise, a
// download task that records each request instead of sending it. A test sets the dates, sends a
// query, then plays the server by completing or delivering a recorded start, and checks the grid,
// the status text and the pager's numbers. Message boxes are caught in `boxes`. SetUp changes
// process-wide state such as the time zone, the language and several singletons, and TearDown has
// to put it back for the next test.
class SwapReportTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so this one makes sure the GUI application
  // exists before `owner` and `dlg` are constructed.
  struct GuiFirst {
    GuiFirst() { EnsureGuiApp(); }
  } guiFirst;

  void SetUp() override {
    // hadTz keeps an unset TZ apart from an empty one, so that TearDown can remove the variable
    // instead of setting it to "".
    if (const char* tz = std::getenv("TZ")) oldTz = tz, hadTz = true;
    ::setenv("TZ", "UTC", 1);  // the pickers' local days are the broker's UTC days
    ::tzset();
    LoadSkinResources();
    vclock::SetTestClock(kNowMs, 100000);
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    home.MakeDir("log");
    SetLogFileName(u"swap.txt");
    g_nLogLevel = 2;
    // Both environments get the same report base, so the expected addresses do not depend on which
    // of the two files is read.
    for (const char* env : {"config/zksvrdemo.ini", "config/zksvrreal.ini"})
      home.Write(env, std::string("[REPORT]\nURL=") + kReportBase + "\n");
    CMessageQueue::Instance().Open();
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(0);
    SetClientType(2);
    CConfig::GetInstance()->SetDemo(1);
    CTradeData::GetInstance()->SetLoginAccount(u"80001");
    // Recording the box and answering 1, which is IDOK, keeps a refused query from waiting for a
    // user. Text and style share one string, so a single comparison covers both.
    SetMessageBoxHook([this](const CString& text, UINT style, HWND) {
      boxes.push_back(text.ToUtf8() + " style=" + std::to_string(style));
      return 1;
    });
    owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 100, 100, nullptr, 0);
  }
  void TearDown() override {
    // The order matters: the windows go first, then messages still queued are pumped, then the
    // workers are waited for, and only after that is the queue they may post to shut down.
    dlg.DestroyWindow();
    owner.DestroyWindow();
    PumpMessages();
    vthread::WaitForWorkers(20000);
    CMessageQueue::Instance().Shutdown();
    // The hook captures this fixture and must not outlive it.
    SetMessageBoxHook(nullptr);
    SetDrawTextHook(nullptr);
    if (GetCurrentLanguage() != 0) CLangPublic::GetInstance()->SetLanguage(0);
    SetClientType(2);
    CTextRes::DestroyInstance();
    CConfig::DeleteInstance();
    CTradeData::TeardownInstance();
    vclock::UseRealClock();
    if (hadTz) ::setenv("TZ", oldTz.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    g_nLogLevel = 0;
  }

  // The dialog with the recording task (or the real one for `real`), shown.
  void Open(bool real = false) {
    if (!real) {
      auto recording = std::make_unique<RecordingDownloadTask>();
      // The dialog takes ownership on the next line; `task` is only a view into it. After
      // Open(true) it stays null, so a test on the real task must not touch it.
      task = recording.get();
      dlg.UseDownloadTask(std::move(recording));
    }
    // A failed ASSERT leaves only this helper, not the calling test, which goes on without a
    // window.
    ASSERT_TRUE(dlg.CreateTradeWindow(CDlgIntrest::kTemplateId, owner.m_hWnd));
    dlg.ShowWindow(SW_SHOW);
  }
  void SetDates(const SYSTEMTIME& begin, const SYSTEMTIME& end) {
    dlg.m_dateBegin.SetTime(&begin);
    dlg.m_dateEnd.SetTime(&end);
  }
  // SendMessage returns after the handler has run, so a test can look at the recorded start or the
  // message box straight after this call.
  void Query() { dlg.SendMessage(CDlgIntrest::kMsgQuery, 0, 0); }
  // The grid's data rows, five texts each.
  std::vector<std::vector<std::string>> Rows() const {
    std::vector<std::vector<std::string>> rows;
    // Row 0 holds the column headers, so a grid without records gives an empty list.
    for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < 5; ++c) row.push_back(dlg.m_grid.GetItemText(r, c).ToUtf8());
      rows.push_back(row);
    }
    return rows;
  }
  std::string Status() const { return dlg.m_pager.m_strStatus.ToUtf8(); }
  // A click on one of the pager's links, as the pointer makes it.
  void Click(CDlgQueryPage::Link link) {
    // m_rcLinks and the mouse messages both use the pager's client coordinates, so the centre
    // needs no conversion. The rectangles must already be laid out, which means after Open.
    const CPoint at = dlg.m_pager.m_rcLinks[link].CenterPoint();
    dlg.m_pager.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    dlg.m_pager.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    dlg.m_pager.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  // Cuts the value between "page_no=", which is 8 characters long, and the next '&': from
  // "page_no=2&page_count=10" it returns "2". An index past the recorded starts throws.
  std::string PageNo(std::size_t start) const {
    const std::string url = task->starts.at(start).url.ToUtf8();
    const std::size_t at = url.find("page_no=");
    return url.substr(at + 8, url.find('&', at) - at - 8);
  }
  std::vector<DrawTextCall> PaintPager() {
    std::vector<DrawTextCall> calls;
    // The hook writes into the local vector by reference, so it is removed before the function
    // returns. Painting has to happen in between for the calls to be caught.
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { calls.push_back(c); });
    RenderWindow(dlg.m_pager.m_hWnd);
    SetDrawTextHook(nullptr);
    return calls;
  }
  // Gives the first exact match, or null. The pointer leads into the vector passed in, so with a
  // temporary it may be used only within the same expression.
  static const DrawTextCall* Find(const std::vector<DrawTextCall>& calls, const std::string& text) {
    for (const DrawTextCall& c : calls)
      if (CString(c.text.c_str()).ToUtf8() == text) return &c;
    return nullptr;
  }

  TempHome home;
  std::string oldTz;
  bool hadTz = false;
  std::vector<std::string> boxes;
  CWnd owner;
  CDlgIntrest dlg;
  RecordingDownloadTask* task = nullptr;
};

TEST_F(SwapReportTest, TheAddressCarriesAccountPageAndTheDatesShown) {
  Open();
  SetDates(Day(2024, 6, 5), Day(2024, 6, 11));
  dlg.m_pager.m_nCurPage = 3;  // a new query starts at page 1 whatever the pager showed
  Query();
  ASSERT_EQ(task->starts.size(), 1u);
  const RecordingDownloadTask::Start& first = task->starts[0];
  EXPECT_EQ(first.url.ToUtf8(),
            "http://report.example/rpt/rpt_swap.ucs?Login=80001&page_no=1&page_count=10&BeginTime=2024-06-05"
            "&EndTime=2024-06-11&by=desc");
  EXPECT_TRUE(first.get);
  // The low byte of the tag carries the kind of request. The rest varies from query to query, as
  // the comparison of two tags at the end of this test shows.
  EXPECT_EQ(first.tag & 0xFF, CDlgIntrest::kRequestKind);
  EXPECT_EQ(first.window, dlg.m_hWnd);
  // Find gives the position of the match, so equality with the length of the application directory
  // means that the relative path follows directly after it.
  EXPECT_EQ(first.file.Find(u"config/RateOfInterest"), GetAppDirectory().GetLength());
  EXPECT_TRUE(dlg.m_bBusy && dlg.m_pager.m_bBusy);
  task->Complete(SwapXml("QD_RET_OK", "25", SwapRow("2024-06-11 18:00:00", "XAUUSD", "-8.16", "0.00")));
  // 25 records at 10 a page need 3 pages. The next link would have nowhere to go below without
  // this total.
  EXPECT_EQ(dlg.m_pager.m_nTotal, 3);
  EXPECT_EQ(dlg.m_nRequestedPage, 1);

  // The user changes the dates without querying, then goes to the next page: the dates shown go.
  SetDates(Day(2024, 6, 1), Day(2024, 6, 2));
  Click(CDlgQueryPage::kNext);
  ASSERT_EQ(task->starts.size(), 2u);
  EXPECT_EQ(task->starts[1].url.ToUtf8(),
            "http://report.example/rpt/rpt_swap.ucs?Login=80001&page_no=2&page_count=10&BeginTime=2024-06-01"
            "&EndTime=2024-06-02&by=desc");
  EXPECT_EQ(dlg.m_nRequestedPage, 2);
  EXPECT_NE(task->starts[1].tag, task->starts[0].tag);
}

TEST_F(SwapReportTest, AnEndDateBeforeTheBeginIsRefused) {
  Open();
  struct Case {
    const char* name;
    SYSTEMTIME begin, end;
    bool sent;
  } cases[] = {
      {"end before begin", Day(2024, 6, 11), Day(2024, 6, 5), false},
      {"the same day", Day(2024, 6, 5), Day(2024, 6, 5), true},
      {"end a year later", Day(2023, 12, 31), Day(2024, 1, 1), true},
  };
  for (const Case& c : cases) {
    task->starts.clear();
    boxes.clear();
    SetDates(c.begin, c.end);
    Query();
    EXPECT_EQ(task->starts.size(), c.sent ? 1u : 0u) << c.name;
    if (c.sent) {
      EXPECT_TRUE(boxes.empty()) << c.name;
      // The reply ends the query. Without it the dialog would stay busy and ignore the query of
      // the next case.
      task->Complete(SwapXml("QD_RET_OK", "0", ""));
    } else {
      // 48 is 0x30, MB_ICONWARNING, with the plain OK button, whose value is 0.
      EXPECT_EQ(boxes, std::vector<std::string>{"结束日期不能早于开始日期 style=48"}) << c.name;
      // Nothing runs: the busy flags are clear and no time-out comes.
      EXPECT_FALSE(dlg.m_bBusy || dlg.m_pager.m_bBusy) << c.name;
      // One second more than the 60 s limit, so a timer left running by the refused query would
      // have set the status text.
      vclock::Advance(61000);
      PumpMessages();
      EXPECT_EQ(Status(), "") << c.name;
    }
    EXPECT_FALSE(dlg.m_bBusy) << c.name;
  }
}

TEST_F(SwapReportTest, RepliesFailuresTimeOutsAndLateReplies) {
  Open();
  SetDates(Day(2024, 6, 5), Day(2024, 6, 11));
  // The starts are not cleared in this test, so their indexes run on: 0 is answered, 1 fails, 2
  // times out and 3 runs while the late reply to 2 comes in.
  const std::string one = SwapXml("QD_RET_OK", "1", SwapRow("2024-06-11 18:00:00", "XAUUSD", "-8.16", "0.00"));
  const std::vector<std::vector<std::string>> oneRow = {{"2024-06-11 18:00:00", "XAUUSD", "-8.16", "0.00", "1"}};

  // A reply: done, rows.
  Query();
  task->Complete(one);
  EXPECT_EQ(Status(), "查询完成");
  EXPECT_EQ(Rows(), oneRow);
  EXPECT_FALSE(dlg.m_bBusy || dlg.m_pager.m_bBusy);
  EXPECT_FALSE(std::filesystem::exists(ResolvePath(task->starts[0].file)));

  // A failed download: failed; the rows shown stay.
  Query();
  EXPECT_EQ(Status(), "");  // cleared when a query starts
  // The first argument is the index of the start, the second reports the download as failed. No
  // reply is written for it.
  task->Deliver(1, 0);
  EXPECT_EQ(Status(), "查询失败");
  EXPECT_EQ(Rows(), oneRow);
  EXPECT_FALSE(dlg.m_bBusy);

  // No reply within 60 s: timed out; a query meanwhile is ignored.
  Query();
  // 59 s and then 1 s more bracket the limit: still busy before 60 s, timed out once it is
  // reached.
  vclock::Advance(59000);
  PumpMessages();
  EXPECT_TRUE(dlg.m_bBusy);
  Query();
  // Still three starts: the query sent while busy added none.
  EXPECT_EQ(task->starts.size(), 3u);
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_EQ(Status(), "查询超时");
  EXPECT_FALSE(dlg.m_bBusy || dlg.m_pager.m_bBusy);
  // Its reply after the time-out changes nothing and its file is not kept.
  task->WriteReply(2, SwapXml("QD_RET_OK", "40", ""));
  task->Deliver(2);
  EXPECT_EQ(Status(), "查询超时");
  EXPECT_EQ(Rows(), oneRow);
  EXPECT_EQ(dlg.m_pager.m_nTotal, 1);
  EXPECT_FALSE(std::filesystem::exists(ResolvePath(task->starts[2].file)));

  // A reply of an older query while a newer one runs is not read; the newer one's is.
  Query();
  task->WriteReply(2, SwapXml("QD_RET_OK", "40", ""));
  task->Deliver(2);
  EXPECT_TRUE(dlg.m_bBusy);
  EXPECT_EQ(dlg.m_pager.m_nTotal, 1);
  task->Complete(SwapXml("QD_RET_OK", "12", ""));
  // 12 records make two pages, which shows the running query still takes its own reply after the
  // stale one was turned away.
  EXPECT_EQ(dlg.m_pager.m_nTotal, 2);
  EXPECT_EQ(Status(), "查询完成");
  // Another kind of download to this window is none of the report's business.
  dlg.SendMessage(DownloadFinished, 1, 7);
  EXPECT_EQ(Status(), "查询完成");
}

TEST_F(SwapReportTest, TheReportFileFillsTheGridAndThePager) {
  Open();
  struct Case {
    const char* name;
    std::string file;  // "" for no file at all
    // Page and total are set before each parse, so a case can tell a value the file changed from
    // one it left alone. With 25 records, page 5 of 7 becomes 3 of 3: the total is rounded up from
    // tens and the page is lowered to fit. A count of 0, a missing one or "x9" leaves 7 standing.
    int pageBefore, totalBefore;
    std::vector<std::vector<std::string>> rows;
    int page, total;
  } cases[] = {
      {"two records, one attribute missing",
       SwapXml("QD_RET_OK", "2",
               SwapRow("2024-06-11 18:00:00", "XAUUSD", "-8.16", "0.00") +
                   "<Swap time=\"2024-06-10 18:00:00\" code=\"EURUSD\" swap_short=\"1.23\" interest_mode=\"1\"/>\r\n"),
       1, 1, {{"2024-06-11 18:00:00", "XAUUSD", "-8.16", "0.00", "1"}, {"2024-06-10 18:00:00", "EURUSD", "", "1.23", "1"}},
       1, 1},
      {"another code", SwapXml("QD_RET_NO_ACCOUNT", "3", SwapRow("t", "XAUUSD", "1", "0")), 1, 1, {}, 1, 1},
      {"25 records: three pages, the page lowered", SwapXml("QD_RET_OK", "25", ""), 5, 7, {}, 3, 3},
      {"30 records: three pages", SwapXml("QD_RET_OK", "30", ""), 2, 7, {}, 2, 3},
      {"31 records: four pages", SwapXml("QD_RET_OK", "31", ""), 2, 7, {}, 2, 4},
      {"a count of 0 keeps the total", SwapXml("QD_RET_OK", "0", ""), 2, 7, {}, 2, 7},
      {"no count keeps the total", SwapXml("QD_RET_OK", "", ""), 2, 7, {}, 2, 7},
      {"a count that is no number", SwapXml("QD_RET_OK", "x9", ""), 2, 7, {}, 2, 7},
      {"another root", "<Report Code=\"QD_RET_OK\" TotalCount=\"9\">" + SwapRow("t", "c", "1", "2") + "</Report>", 1, 1,
       {}, 1, 1},
      {"malformed", "<Result Code=\"QD_RET_OK\" TotalCount=\"9\"><Swap time=\"t\" <<<", 1, 1, {}, 1, 1},
      {"no file", "", 1, 1, {}, 1, 1},
  };
  for (const Case& c : cases) {
    dlg.m_pager.m_nCurPage = c.pageBefore;
    dlg.m_pager.m_nTotal = c.totalBefore;
    // Rows of an earlier reply are always replaced.
    dlg.ParseSwapXml(CString::FromUtf8(home.Path("none.xml")));
    dlg.m_grid.InsertRow(u"old", -1);
    if (!c.file.empty()) home.Write("config/report.xml", c.file);
    else std::filesystem::remove(home.Path("config/report.xml"));
    // Calls the reader directly, without a query, so these cases depend on neither the download
    // nor the busy flags.
    dlg.ParseSwapXml(CString::FromUtf8(home.Path("config/report.xml")));
    EXPECT_EQ(Rows(), c.rows) << c.name;
    EXPECT_EQ(dlg.m_pager.m_nCurPage, c.page) << c.name;
    EXPECT_EQ(dlg.m_pager.m_nTotal, c.total) << c.name;
    for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r) {
      EXPECT_EQ(dlg.m_grid.GetItemBkColour(r, 4), CDlgIntrest::kRowBackground) << c.name;
      EXPECT_EQ(dlg.m_grid.GetItemFgColour(r, 0), CDlgIntrest::kRowText) << c.name;
      EXPECT_EQ(dlg.m_grid.GetRowHeight(r), 20) << c.name;
    }
  }
}

TEST_F(SwapReportTest, ThePagerMovesOnlyWhenItCanAndNoQueryRuns) {
  Open();
  struct Case {
    const char* name;
    int page, total;
    bool busy;
    int link;             // a link, or -1 for the go button with `box`
    const char16_t* box;
    // A refused move must leave the page at its starting value, not merely send no request.
    int after;            // the pager's page afterwards
    bool asked;           // the dialog asked the server for it
  } cases[] = {
      {"first from 3", 3, 5, false, CDlgQueryPage::kFirst, nullptr, 1, true},
      {"first on 1", 1, 5, false, CDlgQueryPage::kFirst, nullptr, 1, false},
      {"previous from 3", 3, 5, false, CDlgQueryPage::kPrevious, nullptr, 2, true},
      {"previous on 1", 1, 5, false, CDlgQueryPage::kPrevious, nullptr, 1, false},
      {"next from 3", 3, 5, false, CDlgQueryPage::kNext, nullptr, 4, true},
      {"next on the last", 5, 5, false, CDlgQueryPage::kNext, nullptr, 5, false},
      {"last from 3", 3, 5, false, CDlgQueryPage::kLast, nullptr, 5, true},
      {"last on the last", 5, 5, false, CDlgQueryPage::kLast, nullptr, 5, false},
      {"next while a query runs", 3, 5, true, CDlgQueryPage::kNext, nullptr, 3, false},
      {"page box 3 of 3", 1, 3, false, -1, u"3", 3, true},
      {"page box 1", 2, 3, false, -1, u"1", 1, true},
      {"page box 4 of 3", 1, 3, false, -1, u"4", 1, false},
      {"page box 0", 2, 3, false, -1, u"0", 2, false},
      {"page box -2", 2, 3, false, -1, u"-2", 2, false},
      {"page box empty", 2, 3, false, -1, u"", 2, false},
      {"page box while a query runs", 1, 3, true, -1, u"2", 1, false},
  };
  for (const Case& c : cases) {
    task->starts.clear();
    // Sets the flags by hand on both windows to imitate a running query, since no download is
    // started for it.
    dlg.m_bBusy = dlg.m_pager.m_bBusy = c.busy;
    dlg.m_pager.m_nCurPage = c.page;
    dlg.m_pager.m_nTotal = c.total;
    if (c.link >= 0) {
      Click(CDlgQueryPage::Link(c.link));
    } else {
      dlg.m_pager.m_editPage.SetWindowText(c.box);
      dlg.m_pager.SendMessage(CDlgQueryPage::kMsgQuery, 0, 0);  // the go button's click
    }
    EXPECT_EQ(dlg.m_pager.m_nCurPage, c.after) << c.name;
    ASSERT_EQ(task->starts.size(), c.asked ? 1u : 0u) << c.name;
    if (c.asked) {
      EXPECT_EQ(PageNo(0), std::to_string(c.after)) << c.name;
      // A reply without TotalCount ends the query and leaves the case's own total untouched.
      task->Complete(SwapXml("QD_RET_OK", "", ""));
    }
    dlg.m_bBusy = dlg.m_pager.m_bBusy = FALSE;
    // Drops the pointer state the click left behind, so that no link is still lit when the next
    // case begins.
    dlg.m_pager.SendMessage(WM_MOUSELEAVE, 0, 0);
  }
}

TEST_F(SwapReportTest, TheLinksLightUpUnderThePointerWithTheHandCursor) {
  Open();
  dlg.m_pager.m_nCurPage = 3;
  dlg.m_pager.m_nTotal = 12;
  const std::string next = "下一页", last = "尾页";
  // Painted before the pointer has moved, as the base for the colour changes that follow.
  std::vector<DrawTextCall> calls = PaintPager();
  ASSERT_TRUE(Find(calls, "3/12"));
  EXPECT_EQ(Find(calls, "3/12")->textColor, 0x000000u);
  ASSERT_TRUE(Find(calls, next));
  EXPECT_EQ(Find(calls, next)->textColor, 0x000000u);
  // The mask picks out four flags and requires all of them; other format bits may be set as well.
  EXPECT_EQ(Find(calls, next)->format & (DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS),
            UINT(DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS));

  const CPoint at = dlg.m_pager.m_rcLinks[CDlgQueryPage::kNext].CenterPoint();
  dlg.m_pager.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  // WM_SETCURSOR carries the hit-test code in the low word and the mouse message that caused it in
  // the high word.
  dlg.m_pager.SendMessage(WM_SETCURSOR, WPARAM(dlg.m_pager.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
  calls = PaintPager();
  EXPECT_EQ(Find(calls, next)->textColor, CDlgQueryPage::kHoverColour);
  EXPECT_EQ(Find(calls, last)->textColor, 0x000000u);
  dlg.m_pager.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  // The button is pressed but never released, so the pressed colour is seen without completing a
  // click.
  EXPECT_EQ(Find(PaintPager(), next)->textColor, CDlgQueryPage::kPressedColour);

  // Off the links: black again, and the pager leaves the cursor alone.
  dlg.m_pager.SendMessage(WM_MOUSELEAVE, 0, 0);
  // Puts the arrow up first; otherwise the hand from the earlier hover could still be current and
  // say nothing about this message.
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  // The point (2, 2) lies above the links, whose rectangles begin at y = 6.
  dlg.m_pager.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  dlg.m_pager.SendMessage(WM_SETCURSOR, WPARAM(dlg.m_pager.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_HAND));
  EXPECT_EQ(Find(PaintPager(), next)->textColor, 0x000000u);
}

TEST_F(SwapReportTest, ThePagerLayoutFollowsTheTextLanguage) {
  Open();
  struct Case {
    int language;
    // The parts line up from the right edge inwards, and the label ends 10 short of the 666 wide
    // pager in both languages. The last, next and previous links are 50 wide in language 0 and 70
    // in language 2, with 6 between them. The status text gets what is left: it ends at 242 in the
    // first case and at 62 in the second.
    CRect label, box, go, last, next, previous, first, pages, status;
  } cases[] = {
      {0, {636, 6, 656, 26}, {586, 4, 626, 26}, {516, 6, 576, 24}, {460, 6, 510, 26}, {404, 6, 454, 26},
       {348, 6, 398, 26}, {302, 6, 342, 26}, {252, 6, 292, 26}, {10, 6, 242, 26}},
      {2, {616, 6, 656, 26}, {546, 4, 606, 26}, {456, 6, 536, 24}, {380, 6, 450, 26}, {304, 6, 374, 26},
       {228, 6, 298, 26}, {142, 6, 222, 26}, {72, 6, 132, 26}, {10, 6, 62, 26}},
  };
  for (const Case& c : cases) {
    // Changes the text language alone; UpdateLang then has to lay out the pager that is already
    // open.
    CTextRes::GetInstance()->SetLangType(c.language);
    dlg.UpdateLang();
    CRect client;
    dlg.m_pager.GetClientRect(&client);
    ASSERT_EQ(client.Width(), 666) << c.language;  // 680 - 14
    const CDlgQueryPage& p = dlg.m_pager;
    EXPECT_EQ(p.m_rcLabel, c.label) << c.language;
    EXPECT_EQ(p.m_rcPageBox, c.box) << c.language;
    EXPECT_EQ(p.m_rcGo, c.go) << c.language;
    EXPECT_EQ(p.m_rcLinks[CDlgQueryPage::kLast], c.last) << c.language;
    EXPECT_EQ(p.m_rcLinks[CDlgQueryPage::kNext], c.next) << c.language;
    EXPECT_EQ(p.m_rcLinks[CDlgQueryPage::kPrevious], c.previous) << c.language;
    EXPECT_EQ(p.m_rcLinks[CDlgQueryPage::kFirst], c.first) << c.language;
    EXPECT_EQ(p.m_rcPages, c.pages) << c.language;
    EXPECT_EQ(p.m_rcStatus, c.status) << c.language;
    // The two child windows sit in their rectangles.
    CRect go, box;
    p.m_btnGo.GetWindowRect(&go);
    p.m_editPage.GetWindowRect(&box);
    // GetWindowRect gives screen coordinates, while the expected rectangles count from the pager's
    // own corner.
    p.ScreenToClient(&go);
    p.ScreenToClient(&box);
    EXPECT_EQ(go, c.go) << c.language;
    EXPECT_EQ(box, c.box) << c.language;
  }
}

TEST_F(SwapReportTest, TheDialogLayoutAndItsLabelsFollowTheTradeLanguage) {
  Open();
  struct Case {
    const char* name;
    int language;    // interface language: texts and the trading side's language type
    int clientType;  // 2 simplified Chinese, 1 English
    // The right edge of the begin picker, which is 80 wide: with 140 it spans 60 to 140. The end
    // picker starts at endX and the query button 90 further right, so these two numbers fix the
    // whole top row.
    int w;
    int endX;
    const char* title;
    const char* button;
    std::vector<std::string> headers;
  } cases[] = {
      {"English", 2, 1, 140, 210, "Swap Report", "Query", {"Time", "Product", "Long Swap", "Short Swap", "Interest Mode"}},
      {"simplified Chinese", 0, 2, 160, 245, "隔夜利息查询", "查询", {"时间", "商品", "买入利息", "卖出利息", "计息方式"}},
  };
  for (const Case& c : cases) {
    // The same dialog stays open through both cases, so the second one also shows that it changes
    // back from English. Both settings must be in place before ChangeLanguage, which applies them.
    CLangPublic::GetInstance()->SetLanguage(c.language);
    SetClientType(c.clientType);
    dlg.ChangeLanguage();
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 680, 260)) << c.name;
    const auto place = [&](const CWnd& w) {
      CRect r;
      w.GetWindowRect(&r);
      dlg.ScreenToClient(&r);
      return r;
    };
    EXPECT_EQ(place(dlg.m_dateBegin), CRect(c.w - 80, 24, c.w, 44)) << c.name;
    EXPECT_EQ(place(dlg.m_dateEnd), CRect(c.endX, 24, c.endX + 80, 44)) << c.name;
    EXPECT_EQ(place(dlg.m_btnQuery), CRect(c.endX + 90, 24, c.endX + 150, 44)) << c.name;
    EXPECT_EQ(place(dlg.m_grid), CRect(10, 49, 670, 230)) << c.name;
    EXPECT_EQ(place(dlg.m_pager), CRect(7, 231, 673, 258)) << c.name;
    EXPECT_EQ(dlg.m_rcClose, CRect(660, 3, 675, 18)) << c.name;

    CString title, button;
    dlg.GetWindowText(title);
    dlg.m_btnQuery.GetWindowText(button);
    EXPECT_EQ(title.ToUtf8(), c.title) << c.name;
    EXPECT_EQ(button.ToUtf8(), c.button) << c.name;
    // Row 0 is the header row, which must be relabelled in place.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dlg.m_grid.GetItemText(0, i).ToUtf8(), c.headers[std::size_t(i)]) << c.name;
    // The picture is taken for the English case only; the broker test below saves the Chinese
    // ones.
    if (c.clientType == 1) { EXPECT_TRUE(RenderWindowToPng(&dlg, VRM2_TEST_OUTPUT_DIR "/tradepanels/swap-report-en.png")); }
  }
}

// The whole road: the broker books a week of swaps, the dialog queries them through the real
// download worker and pages through them.
TEST_F(SwapReportTest, AWeekOfSwapsFromTheDemoBroker) {
  demo::ManualClock clock{SwapWeekUtc(5, 10)};
  demo::FixedPriceSource prices;
  demo::DemoServer server({}, clock, prices);
  // Port 0 lets the system choose free ports, which is why the client's configuration can be
  // written only after the server has started.
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  const std::vector<SwapCharge> charges = RunSwapWeek(server, clock);
  // 14 charges are enough for a full page of 10 and a second one of 4, which the paging checks
  // below rely on.
  ASSERT_EQ(charges.size(), 14u);
  std::string error;
  ASSERT_TRUE(demo::WriteClientHome(home.Path(), {server.TradePort(), server.MessagePort(), server.MarketPort(),
                                                  server.HttpPort()}, &error))
      << error;
  Open(true);
  SetDates(Day(2024, 6, 5), Day(2024, 6, 11));
  const auto money = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return std::string(text);
  };
  std::vector<std::vector<std::string>> newest;
  // Walks the charges backwards because the dialog asks for descending order, so the newest has to
  // come first.
  for (auto it = charges.rbegin(); it != charges.rend(); ++it) {
    const std::time_t t = std::time_t(it->time);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", std::gmtime(&t));
    // Direction 1 puts the amount in the long column and "0.00" in the short one; any other
    // direction does the reverse.
    newest.push_back({time, it->symbol, it->direction == 1 ? money(it->amount) : "0.00",
                      it->direction == 1 ? "0.00" : money(it->amount), "1"});
  }

  Query();
  // The real worker answers through the message queue, so messages must be pumped until the busy
  // flag clears. The rows are complete only then.
  ASSERT_TRUE(PumpUntil([&] { return !dlg.m_bBusy; }));
  EXPECT_EQ(Status(), "查询完成");
  EXPECT_EQ(Rows(), std::vector<std::vector<std::string>>(newest.begin(), newest.begin() + 10));
  EXPECT_EQ(dlg.m_pager.m_nTotal, 2);
  EXPECT_TRUE(RenderWindowToPng(&dlg, VRM2_TEST_OUTPUT_DIR "/tradepanels/swap-report.png"));

  Click(CDlgQueryPage::kNext);
  ASSERT_TRUE(PumpUntil([&] { return !dlg.m_bBusy; }));
  EXPECT_EQ(dlg.m_pager.m_nCurPage, 2);
  // The four rows left over from the 14. They replace the first page and are not added to it.
  EXPECT_EQ(Rows(), std::vector<std::vector<std::string>>(newest.begin() + 10, newest.end()));
  EXPECT_TRUE(RenderWindowToPng(&dlg, VRM2_TEST_OUTPUT_DIR "/tradepanels/swap-report-page2.png"));

  // An account the report server does not know: an empty grid, the query still done.
  CTradeData::GetInstance()->SetLoginAccount(u"99999");
  Query();
  ASSERT_TRUE(PumpUntil([&] { return !dlg.m_bBusy; }));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Status(), "查询完成");
  server.Stop();
}

}  // namespace
