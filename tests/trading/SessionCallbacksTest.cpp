// The session callbacks (posts from the library's threads and what they carry), the status text,
// pushed notices and the handling of a new deal.
#include <algorithm>
#include <cstring>
#include <thread>

#include "core/DataChangeKind.h"
#include "demoserver/BrokerTestKit.h"
#include "demoserver/DemoServer.h"
#include "demoserver/FixedPriceSource.h"
#include "fakes/RecordingWindow.h"
#include "platform/netmoor/ZkConSession.h"
#include "support/MessageLoop.h"
#include "trading/ControllerKit.h"
#include "trading/TradeData.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeMessages.h"

namespace {

// A controller whose window records what reaches it, with a recording summary writer.
class RecordingController : public CPellantDlg {
 public:
  // One recorded message. After recording, a pointer in wParam or lParam has already been freed,
  // so it may be compared with zero but not followed.
  struct Got {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Got> got;
  bool summaryOn = false;
  int summaryStarts = 0;
  std::vector<std::pair<CString, int>> lines;

  // These three overrides replace the summary output: summaryOn is the switch the test sets, and
  // the calls are kept in summaryStarts and lines instead of being written.
  bool IsSummaryEnabled() const override { return summaryOn; }
  void WriteTradeSummary() override { ++summaryStarts; }
  void AppendSummaryLine(const CString& line, int flag) override { lines.push_back({line, flag}); }

  // Works in two modes. While recording, a message in 0x58F to 0x5C8 is stored, its payload is
  // freed here and TRUE ends the handling, so CPellantDlg does not see it. Otherwise its number is
  // noted in seen and the message goes on to CPellantDlg, which then has charge of the payload.
  // Messages outside the range go to the base in both modes.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (!record && msg >= 0x58F && msg <= 0x5C8) {
      seen.push_back(msg);
      // The record is copied before the message is passed on, because the pointer may no longer be
      // valid once the handler has run.
      if (msg == trademsg::kLoginInfo0) copies.push_back(*reinterpret_cast<LoginInfoRecord*>(lParam));
    }
    if (record && msg >= 0x58F && msg <= 0x5C8) {
      got.push_back({msg, wParam, lParam});
      *result = 0;
      // The payloads the handlers would free.
      if (msg == trademsg::kStatusText) delete reinterpret_cast<CString*>(wParam);
      // The comma joins copy and delete into one statement under the if; the copy has to come
      // first.
      if (msg == trademsg::kLoginInfo0) copies.push_back(*reinterpret_cast<LoginInfoRecord*>(lParam)),
                                        delete reinterpret_cast<LoginInfoRecord*>(lParam);
      // The text is released with the session's own FreeBuffer, the same call the disposer of a
      // posted notice uses.
      if (msg == trademsg::kPushNotice) CZkConSession::FreeBuffer(reinterpret_cast<char*>(lParam));
      return TRUE;
    }
    return CPellantDlg::OnWndMsg(msg, wParam, lParam, result);
  }
  // Recording is the default. A test that wants the real handlers sets this to false before the
  // first callback.
  bool record = true;
  std::vector<LoginInfoRecord> copies;
  std::vector<UINT> seen;  // what passed on to the handlers while not recording
};

// Returns a heap copy that the receiver must free, as the callbacks take over the text they are
// given. One byte is added for the terminator: "{}" takes 3 bytes.
char* Buffer(const char* text) {
  char* b = new char[std::strlen(text) + 1];
  std::strcpy(b, text);
  return b;
}

class SessionCallbacksTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // The callbacks post to the controller's window, so it has to exist before a test calls one.
    ASSERT_TRUE(controller.CreateController());
  }
  void TearDown() override {
    // The window goes first, while everything the base fixture set up is still in place.
    controller.DestroyWindow();
    ControllerTest::TearDown();
  }
  RecordingController controller;
};

// Each row calls one callback on a worker thread and compares what then arrives at the window on
// the test's thread. A row with an empty list states that the call posts nothing, for example a
// login result for session 0 or any of these calls for session 2.
TEST_F(SessionCallbacksTest, SlotsPostFromTheLibraryThread) {
  LoginInfoRecord info;
  info.result = 0;
  info.token = "token-123";
  info.comment = "welcome";
  const struct {
    const char* name;
    std::function<void(IZkConSessionHandler&)> call;
    // A wParam of -1 is a marker too: the value is left unchecked. The status code row uses it,
    // since its text travels there as a pointer.
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> posts;  // lParam -1: a pointer
  } rows[] = {
      {"connected 0", [](auto& h) { h.OnConnected(0); }, {{0x594, 0, 0}}},
      {"connected 1", [](auto& h) { h.OnConnected(1); }, {{0x5B9, 1, 0}}},
      {"connect failed 0", [](auto& h) { h.OnConnectFailed(0); }, {{0x594, 0, 1}}},
      {"connect failed 1", [](auto& h) { h.OnConnectFailed(1); }, {{0x5B9, 1, 1}}},
      {"disconnected 0", [](auto& h) { h.OnDisconnected(0); }, {{0x595, 0, 0}}},
      {"disconnected 1", [](auto& h) { h.OnDisconnected(1); }, {{0x5BA, 1, 0}}},
      {"status code", [](auto& h) { h.OnStatusCode(0x1F); }, {{0x58F, -1, 0}}},
      {"login result 1", [](auto& h) { h.OnLoginResult(1, 36); }, {{0x5BB, 1, 36}}},
      {"login result 0", [](auto& h) { h.OnLoginResult(0, 0); }, {}},
      {"keep-alive 1", [](auto& h) { h.OnKeepAlive(1); }, {{0x592, 1, 0}}},
      {"data", [](auto& h) { h.OnDataArrived(); }, {{0x5C7, 0, 0}}},
      {"login info 0", [&](auto& h) { h.OnLoginInfo(0, 0, &info); }, {{0x596, 0, -1}}},
      {"login info 1", [&](auto& h) { h.OnLoginInfo(1, 0, &info); }, {}},
      {"notice", [](auto& h) { h.OnPushMessage(2, Buffer("{}")); }, {{0x5C8, 2, -1}}},
      {"null notice", [](auto& h) { h.OnPushMessage(2, nullptr); }, {}},
      {"session 2", [](auto& h) { h.OnConnected(2); h.OnConnectFailed(2); h.OnDisconnected(2); h.OnKeepAlive(2); }, {}},
  };
  for (const auto& row : rows) {
    controller.got.clear();
    std::thread worker([&] { row.call(controller); });
    // Joining before pumping means all posts of the row are queued by then, so a missing message
    // is a real absence and not a matter of timing.
    worker.join();
    PumpMessages();
    // The size is asserted before the loop because the loop indexes got by the expected posts.
    ASSERT_EQ(controller.got.size(), row.posts.size()) << row.name;
    for (std::size_t i = 0; i < row.posts.size(); ++i) {
      auto [msg, wParam, lParam] = row.posts[i];
      EXPECT_EQ(controller.got[i].msg, msg) << row.name;
      if (wParam != WPARAM(-1)) { EXPECT_EQ(controller.got[i].wParam, wParam) << row.name; }
      if (lParam != -1) EXPECT_EQ(controller.got[i].lParam, lParam) << row.name;
      else EXPECT_NE(controller.got[i].lParam, 0) << row.name;
    }
  }
  // Two rows hand over a login record, but the one for session 1 posts nothing, so exactly one
  // copy exists. It is compared after both calls returned, which shows the fields travelled with
  // the message.
  ASSERT_EQ(controller.copies.size(), 1u);
  EXPECT_EQ(controller.copies[0], info) << "a deep copy of the record";
}

TEST_F(SessionCallbacksTest, StatusCodeTextEndsWithTheCodeInHex) {
  // With recording off the message reaches the real handler, which shows a message box through the
  // kit's shell. The code 0x1F appears as lower-case 1f without a prefix.
  controller.record = false;
  std::thread([&] { controller.OnStatusCode(0x1F); }).join();
  PumpMessages();
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, CString(u"T60751 1f"));
  EXPECT_EQ(shell.boxes[0].style, 0);
}

// Four threads make 50 rounds of three calls, so 4 * 50 * 3 = 600 messages must arrive.
// Keep-alives alternate between sessions 0 and 1 by thread number, and both sessions have to post
// for the sum to come out.
TEST_F(SessionCallbacksTest, FourThreadsAtOnceLoseNothing) {
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        controller.OnKeepAlive(t % 2);
        controller.OnDataArrived();
        controller.OnStatusCode(i);
      }
    });
  // Nothing is pumped until all threads have ended, so the queue has to hold the whole 600 at
  // once.
  for (auto& w : workers) w.join();
  PumpMessages();
  EXPECT_EQ(controller.got.size(), 4u * 50u * 3u);
}

TEST_F(SessionCallbacksTest, PayloadsOfAGoneControllerAreFreed) {
  // Posts to a destroyed window run the disposers (LeakSanitizer sees any leak).
  LoginInfoRecord info;
  // Only the window is gone; the controller object is still alive, so its callbacks may be called.
  // TearDown destroys the window a second time, and that has to work as well.
  controller.DestroyWindow();
  std::thread([&] {
    controller.OnStatusCode(5);
    controller.OnLoginInfo(0, 0, &info);
    controller.OnPushMessage(1, Buffer("{\"data\":{}}"));
  }).join();
  PumpMessages();
  EXPECT_TRUE(controller.got.empty());
}

// Covers three decisions of the notice handler: whether the kind is shown, whether an already
// visible centre keeps the pop-up away, and whether the notice's language fits the one set. A
// notice without a usable language is shown, and text that cannot be parsed still gives a pop-up
// with empty fields.
TEST_F(SessionCallbacksTest, PushedNotices) {
  controller.record = false;
  controller.m_pNoticeDialogs = web.CreateNoticeDialogs(controller.m_hWnd);
  // The controller owns the dialogs; this pointer is kept so that each row can switch the fake
  // centre between visible and hidden.
  auto* notices = static_cast<FakeNoticeDialogs*>(controller.m_pNoticeDialogs.get());
  const char* zh = R"({"data":{"dataid":7,"lang":"zh_CN","title":"标题","description":"d","updatetime":"2024-03-05","url":"http://x","type":{"column":"3","subcolumn":"12"}}})";
  const struct {
    const char* name;
    int kind;
    const char* json;
    int language;
    bool centreVisible;
    bool shown;
    // The defaults serve the rows that expect no pop-up, where the loop stops before comparing
    // these fields.
    int column = 0, subColumn = 0;
    // Must be 64 bits wide: 4294967301 is 2^32 + 5, so a field of 32 bits would turn that id into
    // 5.
    std::int64_t dataId = 0;
    int noticeLanguage = 0;
  } rows[] = {
      {"kind 3", 3, zh, 0, false, false},
      {"centre visible", 1, zh, 0, true, false},
      {"zh_CN under 0", 1, zh, 0, false, true, 3, 12, 7, 0},
      {"en under 0", 2, R"({"data":{"lang":"en","title":"t"}})", 0, false, false},
      {"zh_TW under 1", 2, R"({"data":{"lang":"zh_TW","title":"t"}})", 1, false, true, 0, 0, 0, 1},
      {"64-bit id", 1, R"({"data":{"dataid":4294967301,"lang":"zh_CN"}})", 0, false, true, 0, 0, 4294967301LL, 0},
      {"subcolumn only", 1, R"({"data":{"type":{"subcolumn":"12"}}})", 0, false, true, 0, 12, 0, 0},
      {"no data", 1, R"({"other":1})", 0, false, true, 0, 0, 0, 0},
      {"data not an object", 1, R"({"data":[1,2]})", 0, false, true, 0, 0, 0, 0},
      {"not json", 1, "this is {not json", 0, false, true, 0, 0, 0, 0},
      {"wrong member types", 1, R"({"data":{"dataid":"9","lang":5,"title":3,"type":{"column":4}}})", 0, false, true,
       0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    CLangPublic::GetInstance()->SetLanguage(row.language);
    notices->centreVisible = row.centreVisible;
    // Both lists are emptied for each row, so entry 0 below belongs to this row.
    web.notices.clear();
    web.titles.clear();
    // Sent and not posted, so the handler has finished when the call returns and no pumping is
    // needed. Each row passes a new buffer, because the handler takes it over.
    SendMessageW(controller.m_hWnd, trademsg::kPushNotice, WPARAM(row.kind), LPARAM(Buffer(row.json)));
    ASSERT_EQ(web.notices.size(), row.shown ? 1u : 0u) << row.name;
    if (!row.shown) continue;
    const NoticeRecord& n = web.notices[0];
    // Column and subcolumn are expected as strings in the JSON: "12" gives 12, while the bare
    // number 4 in the last row gives 0. In the same way a dataid given as a string stays 0.
    EXPECT_EQ(n.column, row.column) << row.name;
    EXPECT_EQ(n.subColumn, row.subColumn) << row.name;
    EXPECT_EQ(n.dataId, row.dataId) << row.name;
    EXPECT_EQ(n.language, row.noticeLanguage) << row.name;
    // The pop-up's caption is the same for each notice shown, even when the notice has a title.
    // The parsed title is checked through ParseNotice after the loop.
    EXPECT_EQ(web.titles[0], CString(u"T63390")) << row.name;
  }
  // Eight rows show a notice, yet the count stays at 1, so the same pop-up is reused across
  // languages and kinds.
  EXPECT_EQ(web.popupsCreated, 1) << "created once and found again";
  EXPECT_EQ(web.popupParent, nullptr) << "the desktop is its parent";
  EXPECT_EQ(ParseNotice(zh).title, CString(u"标题"));
  EXPECT_EQ(ParseNotice(zh).link, CString(u"http://x"));
}

// Runs deals through the real OnDealAdded and reads the effects from one shared journal, in which
// the fake panel and the fake close dialog write their entries. The order of entries therefore
// checks the order of calls too. Three parts follow: the effect of reason, request and position,
// then the message log, then the balance.
TEST_F(SessionCallbacksTest, NewDeals) {
  controller.record = false;
  auto* panel = new FakeOrderPanel(&journal, "panel");
  // The controller takes ownership of both fakes; the raw pointers stay usable only as long as it
  // keeps them.
  controller.m_pDlgIndent.reset(panel);
  auto* close = new FakeCloseDialog(&journal, "close");
  controller.m_pDlgPingCang.reset(close);
  close->CreateTradeWindow(1667, nullptr);
  close->dialog_.ShowWindow(SW_SHOW);
  // The visible close dialog works on position 900. Rows with position 1 therefore expect no
  // result entry, whatever the request is.
  close->closing.positionId = 900;
  CTradeData* store = CTradeData::GetInstance();
  // The deal's request number is looked up against these two registrations. With the same reason 8
  // and position 900, request 50 expects a copy entry and request 51 does not.
  store->RegisterRequest(50, 5);
  store->RegisterRequest(51, 1);
  RecordingWindow listener;
  store->AddNotifyWnd(NotifyWindow{listener.hwnd});

  // `updated`: the close dialog has already kept the position update of the position.
  const struct {
    // Reasons 1, 2 and 4 expect the deal alone, while 16, 32 and 64 also expect a profit refresh.
    // Combined bits are not treated alike: 160 (128 + 32) behaves like 32, but 9 (8 + 1) expects
    // nothing at all.
    int reason;
    DWORD request;
    DWORD position;
    bool updated;
    Journal expected;
  } rows[] = {
      {1, 0, 1, false, {"deal 1 panel"}},
      {2, 0, 1, false, {"deal 1 panel"}},
      {4, 0, 1, false, {"deal 1 panel"}},
      {9, 0, 1, false, {}},
      {16, 0, 1, false, {"deal 1 panel", "profit 1 panel"}},
      {32, 0, 1, false, {"deal 1 panel", "profit 1 panel"}},
      {64, 0, 1, false, {"deal 1 panel", "profit 1 panel"}},
      {160, 0, 1, false, {"deal 1 panel", "profit 1 panel"}},
      {8, 50, 1, false, {"deal 1 panel", "profit 1 panel", "copy 1 close"}},
      // The close's deal before its position update: the store still holds the old lots, so
      // the close is not complete yet.
      {8, 50, 900, false, {"deal 1 panel", "profit 1 panel", "copy 1 close"}},
      {8, 50, 900, true, {"deal 1 panel", "profit 1 panel", "copy 1 close", "result 900 0 close"}},
      {128, 51, 1, true, {"deal 1 panel", "profit 1 panel"}},
      {8, 51, 900, true, {"deal 1 panel", "profit 1 panel", "result 900 0 close"}},
  };
  // The message log is a singleton that may already hold lines, so the test compares with this
  // starting count and not with zero.
  const std::size_t lines = TradeMessageLog::GetInstance()->LineCount();
  for (const auto& row : rows) {
    journal.clear();
    // The time is left at its default, unlike in the deal further down that sets 100. That
    // difference decides whether a message line is made.
    VRM2_DATA_DEAL deal;
    deal.id = 1;
    deal.Reason = BYTE(row.reason);
    deal.posid = row.position;
    // The stored position stands for the update the dialog has kept. For request 50 and position
    // 900, a stored 0 stops after the copy entry, and a stored 900 adds "result 900 0 close".
    close->storedPosition.PositionId = row.updated ? 900 : 0;
    controller.OnDealAdded(deal, row.request, FALSE);
    EXPECT_EQ(journal, row.expected) << row.reason << " " << row.request;
  }
  EXPECT_EQ(TradeMessageLog::GetInstance()->LineCount(), lines) << "deals repeated at login make no message line";
  // A deal after the session's first server time reaches the message log, and through it the panel.
  VRM2_DATA_DEAL fresh;
  fresh.id = 2;
  fresh.Reason = 1;
  fresh.time = 100;
  journal.clear();
  controller.OnDealAdded(fresh, 0, FALSE);
  EXPECT_EQ(TradeMessageLog::GetInstance()->LineCount(), lines + 1);
  // The status entry stands before the deal entry, so the message is logged before the panel is
  // told of the deal.
  EXPECT_EQ(journal, (Journal{"status log", "deal 2 panel"})) << "the message reaches the status bar";

  // The balance: only with the update flag.
  listener.received.clear();
  VRM2_DATA_DEAL deal;
  deal.Reason = 8;
  deal.Balance = 98765.5;
  controller.OnDealAdded(deal, 0, FALSE);
  // Pumped in the negative case as well: a notice wrongly posted would otherwise sit in the queue
  // and be missed by the check.
  PumpMessages();
  EXPECT_EQ(store->GetCurrentAccount().Balance, 0);
  EXPECT_TRUE(listener.Of(0x401).empty());
  // The same deal again, with the flag as the one difference. Now the store takes 98765.5 as its
  // balance and the listener gets exactly one notice.
  controller.OnDealAdded(deal, 0, TRUE);
  PumpMessages();
  EXPECT_EQ(store->GetCurrentAccount().Balance, 98765.5);
  ASSERT_EQ(listener.Of(0x401).size(), 1u);
  EXPECT_EQ(listener.Of(0x401)[0].wParam, WPARAM(kKindAccountChanged));
}

// Summary lines need two things together, a deal of reason 8 and the summary switched on. The
// first two calls each lack one of them, and the third has both.
TEST_F(SessionCallbacksTest, SummaryLinesOfAClosingDeal) {
  controller.record = false;
  controller.m_pDlgIndent.reset(new FakeOrderPanel(&journal, "panel"));
  auto* close = new FakeCloseDialog(&journal, "close");
  controller.m_pDlgPingCang.reset(close);
  // The first line is built from these values: 1.5 is written as 1.50, 2034.56 with six decimals,
  // and direction 2 as T23410.
  close->closing = ClosingPosition{80001, 4321, 77, 2, 1.5, u"XAUUSD", 2034.56};
  VRM2_DATA_DEAL deal;
  deal.Reason = 16;
  controller.summaryOn = true;
  controller.OnDealAdded(deal, 0, FALSE);
  EXPECT_TRUE(controller.lines.empty()) << "only kind 8";
  deal.Reason = 8;
  controller.summaryOn = false;
  controller.OnDealAdded(deal, 0, FALSE);
  EXPECT_TRUE(controller.lines.empty()) << "switched off";
  controller.summaryOn = true;
  controller.OnDealAdded(deal, 0, FALSE);
  // The summary is started once for the deal and then receives four lines, so the two calls before
  // this one must not have started it either.
  EXPECT_EQ(controller.summaryStarts, 1);
  // Asserted before the lines are indexed. Apart from the account, the last three lines carry
  // marker texts such as g1c4, so a value read from a wrong place or put in a wrong order changes
  // the line.
  ASSERT_EQ(controller.lines.size(), 4u);
  const char16_t* expected[] = {
      u"平仓成功,交易账号=\"80001\",订单号=\"4321\",方向=\"T23410\",手数=\"1.50\",产品=\"XAUUSD\"，价格=\"2034.560000\"",
      u"仓位动态-当日盈亏,交易账号=\"80001\",产品=\"g1c0\",方向=\"g1c1\",手数=\"g1c2\",开仓价=\"g1c3\",平仓价=\"g1c4\",盈亏=\"g1c7\"",
      u"仓位动态-当日成交,交易账号=\"80001\",单号=\"g2c0\",方向=\"g2c5\",手数=\"g2c6\",产品=\"g2c2\",价格=\"g2c8\",类别=\"g2c4\"",
      u"仓位动态-实时动态,交易账号=\"80001\",时间=\"g3c0\",状态=\"g3c1\",信息=\"g3c2\""};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(controller.lines[i].first, CString(expected[i])) << i;
    EXPECT_EQ(controller.lines[i].second, 1);
  }
  close->closing.direction = 1;
  controller.lines.clear();
  controller.OnDealAdded(deal, 0, FALSE);
  // Direction 1 gives T23413 where 2 gave T23410. Searching for that part is enough, as the full
  // line was compared above.
  EXPECT_NE(controller.lines[0].first.Find(u"方向=\"T23413\""), -1);
}

// Runs the whole path with a real session and the demo broker: connect to the trade port, log in,
// take the token from the answer, connect to the message port with it and receive notices. Each
// step waits for the answer to the one before, because the next call depends on it.
TEST_F(SessionCallbacksTest, TheBrokersMessageServerNoticesReachThePopUp) {
  demo::ManualClock clock(kit::Weekday());
  demo::FixedPriceSource prices;
  demo::BrokerSetup setup;
  setup.seed = 7;
  demo::DemoServer broker(setup, clock, prices);
  // Port 0 lets the system choose a free port, so parallel runs do not collide; TradePort and
  // MessagePort tell which ones were taken.
  ASSERT_TRUE(broker.Start("127.0.0.1", 0));
  controller.record = false;
  CLangPublic::GetInstance()->SetLanguage(0);
  // Declared after the broker and its clock, so on an early return from a failed assertion the
  // session is destroyed first.
  std::unique_ptr<CZkConSession> session(CZkConSession::Open(&controller));
  session->SetTradeData(CTradeData::GetInstance());
  // Counts the messages that reached the handlers; it depends on recording being off, since seen
  // is filled only then.
  auto seen = [&](UINT msg) { return std::count(controller.seen.begin(), controller.seen.end(), msg); };

  session->Connect(0, u"127.0.0.1", broker.TradePort(), 0, CString(), 0, CString(), CString());
  ASSERT_TRUE(PumpUntil([&] { return seen(trademsg::kConnect0) == 1; }));
  VRM2_USERLOGIN login;
  login.loginName = u"80001";
  login.password = u"demo123";
  login.option = 1;
  login.companyId = 1;
  login.loginTime = 1717581600;
  session->Login2(login);
  // The copy is taken in OnWndMsg before the handler runs, so result and token can be read here
  // although the message's record is gone.
  ASSERT_TRUE(PumpUntil([&] { return !controller.copies.empty(); }));
  ASSERT_EQ(controller.copies[0].result, 0);
  std::string token = controller.copies[0].token;

  session->Connect(1, u"127.0.0.1", broker.MessagePort(), 0, CString(), 0, CString(), CString());
  ASSERT_TRUE(PumpUntil([&] { return seen(trademsg::kConnect1) == 1; }));
  session->LoginMsgSvr(1, 1, token.c_str(), "80001", "1", "demo");
  // Six notices arrive but two are shown, so the wait counts messages and not pop-ups: it makes
  // sure that the unwanted ones have been handled as well.
  ASSERT_TRUE(PumpUntil([&] { return seen(trademsg::kPushNotice) == 6; }));
  ASSERT_EQ(web.notices.size(), 2u) << "the two zh_CN notices of kinds 1 and 2";
  for (const NoticeRecord& n : web.notices) EXPECT_EQ(n.language, 0);
  // The session is closed before its broker stops, and the last pump handles what was still queued
  // for the window, while the controller exists.
  session->Close();
  broker.Stop();
  PumpMessages();
}

}  // namespace
