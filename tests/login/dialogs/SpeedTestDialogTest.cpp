// The server speed-test dialog: its lists, measurements, ranking, choice and reconnection, with the
// speed-test interface faked, and once against the demo broker with the real one.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakes/NullPingbench.h"
#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "demoserver/BrokerClock.h"
#include "demoserver/DemoServer.h"
#include "login/dialogs/DlgTestServerSpeed.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"

namespace {

// What the fake speed test was told and what it shall answer. The calls are kept in order, so a
// test can compare the whole sequence. Results are keyed by kind, which runs opposite to the
// dialog's list index: kind 1 fills list 0, the market servers, and kind 0 fills list 1, the trade
// servers.
struct PingRecord {
  std::vector<std::string> calls;
  HWND wnd = nullptr;
  UINT msg = 0;
  std::map<int, std::vector<ServerTestResult>> results;
};
// The factory takes no arguments and makes the fake with new, so the fake reaches the fixture's
// record through this pointer. It has to be set before a dialog asks for the speed test.
PingRecord* g_ping = nullptr;

// Records its calls and measures nothing. No result arrives by itself: a test posts the ready
// message through Arrive, and the dialog then fetches the scripted numbers.
class ScriptedPingbench : public NullPingbench {
 public:
  int Init() override {
    g_ping->calls.push_back("Init");
    return 1;
  }
  void Uninit() override { g_ping->calls.push_back("Uninit"); }
  void SetNotifyWindow(HWND wnd, UINT msg) override {
    g_ping->wnd = wnd, g_ping->msg = msg;
    g_ping->calls.push_back("SetNotifyWindow");
  }
  void SetDemo(BOOL demo) override { g_ping->calls.push_back("SetDemo(" + std::to_string(demo) + ")"); }
  void SetTestMode(int mode) override { g_ping->calls.push_back("SetTestMode(" + std::to_string(mode) + ")"); }
  void SetAccountName(const CString& a) override { g_ping->calls.push_back("SetAccountName(" + a.ToUtf8() + ")"); }
  void SetOption(int option) override { g_ping->calls.push_back("SetOption(" + std::to_string(option) + ")"); }
  // Starting a test hands back an empty list; the call with start false delivers the script. A
  // kind without a script gives an empty list too, since the map creates one on access.
  void ServerTest(BOOL start, int kind, std::vector<ServerTestResult>& results) override {
    g_ping->calls.push_back("ServerTest(" + std::to_string(start) + ", " + std::to_string(kind) + ")");
    results.clear();
    if (!start) results = g_ping->results[kind];
  }
  void StopTest() override { g_ping->calls.push_back("StopTest"); }
};

// The defaults describe a server whose data source is up and which is not recommended, so a test
// names just what differs.
ServerTestResult Result(const char* address, WORD port, int delay, int lost, int sent, int state = 1, int best = 0) {
  ServerTestResult r;
  r.address = CString::FromUtf8(address);
  r.port = port;
  r.delay = delay;
  r.lost = lost;
  r.sent = sent;
  r.sourceState = state;
  r.recommended = best;
  return r;
}

// Runs the dialog over two small server files with the speed test and the message boxes replaced.
// A test writes its results into ping, calls Run, and inside its callback lets measurements arrive
// and looks at the dialog.
class SpeedDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    for (const char* dir : {"config", "lang"})
      std::filesystem::copy(std::string(VRM2_SOURCE_DIR) + "/resources/" + dir, home.Path(dir),
                            std::filesystem::copy_options::recursive);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    // Set before the factory, because the fake writes through this pointer from its first call.
    g_ping = &ping;
    SetPingbenchFactory([] { return new ScriptedPingbench; });
    // Keeps the text and answers IDOK at once, so a warning does not hold up the test and can be
    // compared afterwards.
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return IDOK;
    });
    CConfig::GetInstance()->SetDemo(1);
    // Port 2 matches port3=2 in the file written below, and the third market row is the one that
    // shows the default mark.
    CConfig::GetInstance()->SetDefaultMarketServer(u"", 2);
    LoginWindowHolder::SetLoginDlgCreator(&CDlgLogin::CreateForHolder);
    // Both files are the demo ones, in keeping with SetDemo(1). They give three market servers and
    // two trade servers, the row counts the tests expect.
    home.Write("config/demo/candlefetch.ini",
               "[stocksvr]\ncount=3\nIP1=10.0.0.1\nport1=7001\nIP2=10.0.0.2\nport2=7002\nIP3=\nport3=2\n");
    home.Write("config/zksvrdemo.ini", "[ZKGAMESVR]\ncount=2\nhost1=10.1.0.1\nport1=8001\nhost2=10.1.0.2\nport2=8002\n");
  }
  void TearDown() override {
    // The callbacks capture the fixture or locals of a test, so they are removed before anything
    // else is taken down.
    CDialog::SetModalAnswerer(nullptr);
    SetMessageBoxHook(nullptr);
    SetPingbenchFactory(nullptr);
    LoginWindowHolder::ReviveForTests();
    LoginWindowHolder::SetLoginDlgCreator(nullptr);
    g_ping = nullptr;
    CLangPublic::GetInstance()->Release();
    // Deleting the settings objects makes the next test read its own folder instead of keeping
    // these values.
    CConfig::DeleteInstance();
    CClientConfig::DeleteInstance();
    CTextRes::DestroyInstance();
  }

  // Runs the dialog modally; `look` sees it initialised and answers.
  INT_PTR Run(const std::function<INT_PTR(CDlgTestServerSpeed&)>& look) {
    // The value from look becomes the result of DoModal unless the dialog has ended itself
    // meanwhile, in which case its own result counts. Tests return -99 to tell "still open" from a
    // real answer.
    CDialog::SetModalAnswerer([&](CDialog& dialog) {
      PumpMessages();
      return look(dynamic_cast<CDlgTestServerSpeed&>(dialog));
    });
    // The dialog lives for one Run, so a callback must not keep references to it or its lists.
    CDlgTestServerSpeed dialog;
    return dialog.DoModal();
  }
  // Row 0 is the header, so the result starts at grid row 1: element 0 of the vector is the first
  // server as now sorted.
  static std::vector<CString> Column(CDlgTestServerSpeed& d, int list, int col) {
    std::vector<CString> out;
    CGridCtrl& grid = d.m_lists[list].grid;
    for (int row = 1; row < grid.GetRowCount(); ++row) out.push_back(grid.GetItemText(row, col));
    return out;
  }
  // The measurement of `kind` arrives.
  static void Arrive(CDlgTestServerSpeed& d, int kind) {
    // Posted and then pumped, as a notification from the speed test would come through the queue.
    // On return the list has been refilled and ranked.
    d.PostMessage(CDlgTestServerSpeed::WM_TEST_READY, 0, kind);
    PumpMessages();
  }

  TempHome home;
  PingRecord ping;
  std::vector<CString> boxes;
};

// Looks at the dialog before any measurement has arrived: names in file order, dashes in the other
// columns and a start button that cannot be pressed while testing.
TEST_F(SpeedDialogTest, BothListsAreReadAndTested) {
  Run([&](CDlgTestServerSpeed& d) {
    EXPECT_EQ(GetWindowCString(d.m_hWnd), CString(u"系统测速"));
    const CString m = u"行情服务器", t = u"交易服务器";
    EXPECT_EQ(Column(d, 0, 1), (std::vector<CString>{m + u"1", m + u"2", m + u"3(默认)"}));
    EXPECT_EQ(Column(d, 1, 1), (std::vector<CString>{t + u"1", t + u"2"}));
    for (int list : {0, 1})
      for (int col : {2, 3, 4})
        for (const CString& text : Column(d, list, col)) EXPECT_EQ(text, CString(u"---"));
    EXPECT_EQ(d.m_lists[0].grid.GetRowHeight(1), 25);
    EXPECT_EQ(d.m_lists[0].grid.GetColumnWidth(4), 118);
    EXPECT_EQ(GetWindowCString(d.m_btnStart.m_hWnd), CString(u"测速中..."));
    EXPECT_FALSE(d.m_btnStart.IsWindowEnabled());
    EXPECT_EQ(ping.wnd, d.m_hWnd);
    EXPECT_EQ(ping.msg, 0x178Du);
    return INT_PTR(IDCANCEL);
  });
  // Compared after Run has returned, so the closing calls Uninit and StopTest are included. The
  // market test, kind 1, starts before the trade test, and mode and demo are set again for each.
  // An extra or reordered call fails.
  EXPECT_EQ(ping.calls, (std::vector<std::string>{"Init", "SetNotifyWindow", "StopTest", "SetOption(1)",
                                                   "SetAccountName()", "SetTestMode(0)", "SetDemo(1)",
                                                   "ServerTest(1, 1)", "SetTestMode(0)", "SetDemo(1)",
                                                   "ServerTest(1, 0)", "Uninit", "StopTest"}));
}

// Calls the static helpers directly, so it needs neither the fixture nor a window. The delays
// stand on both sides of each limit: 49 is still in the first band and 50 already in the second,
// and from 10000 on a server is not usable.
TEST(SpeedDialogTexts, QualityBandsAndLoss) {
  struct Band {
    int delay;
    UINT text;
    BOOL usable;
  } bands[] = {{0, 50336, TRUE},   {49, 50336, TRUE},  {50, 50337, TRUE},    {149, 50337, TRUE},
               {150, 50338, TRUE}, {299, 50338, TRUE}, {300, 50339, TRUE},   {499, 50339, TRUE},
               {500, 50340, TRUE}, {9999, 50340, TRUE}, {10000, 50327, FALSE}, {25000, 50327, FALSE}};
  for (const Band& b : bands) {
    // Starts as neither TRUE nor FALSE, which shows that BandText writes the answer in both cases.
    BOOL usable = -1;
    EXPECT_EQ(CDlgTestServerSpeed::BandText(b.delay, &usable), b.text) << b.delay;
    EXPECT_EQ(usable, b.usable) << b.delay;
  }
  // One lost of 200 is 0.5 percent and shows as 1, so a small loss does not read as none. With
  // nothing sent there is no division: 5 lost counts as 100, and 0 lost as 0.
  struct Loss {
    int lost, sent;
    const char16_t* text;
    int percent;
  } losses[] = {{0, 3, u"0", 0}, {1, 200, u"1", 0}, {3, 20, u"15", 15}, {3, 3, u"100", 100},
                {5, 0, u"100", 100}, {0, 0, u"0", 0}};
  for (const Loss& l : losses) {
    EXPECT_EQ(CDlgTestServerSpeed::LossText(l.lost, l.sent), CString(l.text)) << l.lost << "/" << l.sent;
    EXPECT_EQ(CDlgTestServerSpeed::LossPercent(l.lost, l.sent), l.percent) << l.lost << "/" << l.sent;
  }
}

TEST_F(SpeedDialogTest, ResultsAreShownRankedAndMarked) {
  // Market: 10.0.0.2 is fast and recommended, 10.0.0.1 slow with its data source down, the third
  // has no result. Trading: equal delays ordered by loss.
  ping.results[1] = {Result("10.0.0.1", 7001, 300, 0, 3, 0), Result("10.0.0.2", 7002, 49, 1, 200, 1, 1)};
  // Both delays are 100, so loss decides: 3 of 20 is 15 percent and goes below 0 of 20.
  ping.results[0] = {Result("10.1.0.1", 8001, 100, 3, 20), Result("10.1.0.2", 8002, 100, 0, 20, 1, 1)};
  Run([&](CDlgTestServerSpeed& d) {
    Arrive(d, 1);
    const CString m = u"行情服务器", t = u"交易服务器";
    // File order was 1, 2, 3. Delay 49 comes before 300, and the server without a result goes to
    // the end.
    EXPECT_EQ(Column(d, 0, 1), (std::vector<CString>{m + u"2", m + u"1", m + u"3(默认)"}));
    EXPECT_EQ(Column(d, 0, 2), (std::vector<CString>{u"49", u"300", u"---"}));
    EXPECT_EQ(Column(d, 0, 3), (std::vector<CString>{u"1", u"0", u"---"}));
    // The source that is down replaces the quality word for the 300 row, while the recommended
    // server keeps its word and gets a mark added.
    EXPECT_EQ(Column(d, 0, 4), (std::vector<CString>{u"极好(推荐)", u"数据源断开", CString(u"不可用")}));
    // The trading list is still testing: the start button waits for it.
    EXPECT_FALSE(d.m_btnStart.IsWindowEnabled());
    Arrive(d, 0);
    EXPECT_EQ(Column(d, 1, 1), (std::vector<CString>{t + u"2", t + u"1"}));
    EXPECT_EQ(Column(d, 1, 3), (std::vector<CString>{u"0", u"15"}));
    EXPECT_EQ(Column(d, 1, 4), (std::vector<CString>{u"良好(推荐)", CString(u"良好")}));
    EXPECT_EQ(GetWindowCString(d.m_btnStart.m_hWnd), CString(u"开始测速"));
    EXPECT_TRUE(d.m_btnStart.IsWindowEnabled());

    // A double click on a header sorts again by the list's column and direction; unmeasured rows
    // stay last.
    d.m_sortAscending[0] = FALSE;
    // Builds the notification the grid would send its parent. Row 0 is the header, and the id
    // names the first list.
    GridNotify notify;
    notify.hdr.hwndFrom = d.m_lists[0].grid.m_hWnd;
    notify.hdr.idFrom = CDlgTestServerSpeed::kFirstGridId;
    notify.hdr.code = UINT(GVN_DBLCLICK);
    notify.row = 0;
    notify.column = 2;
    d.SendMessage(WM_NOTIFY, notify.hdr.idFrom, LPARAM(&notify));
    EXPECT_EQ(Column(d, 0, 2), (std::vector<CString>{u"300", u"49", u"---"}));
    EXPECT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/login/speedtest-ranked.png"));
    return INT_PTR(IDCANCEL);
  });
}

// Uses real mouse clicks on the cells, so the grid's own handling is tested along with the
// dialog's.
TEST_F(SpeedDialogTest, AClickChoosesARowAndASecondClearsIt) {
  Run([&](CDlgTestServerSpeed& d) {
    CGridCtrl& grid = d.m_lists[0].grid;
    auto click = [&](int row, int col) {
      CRect rc;
      // The cell's place is asked for at each click, so the test does not depend on row heights or
      // column widths.
      grid.GetCellRect(row, col, &rc);
      input::Click(grid.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
      PumpMessages();
      return d.GetChosenRow(0);
    };
    // -1 stands for no choice.
    EXPECT_EQ(d.GetChosenRow(0), -1);
    EXPECT_EQ(click(1, 2), 1);
    EXPECT_EQ(click(2, 1), 2);
    // Choosing row 2 must take the mark off row 1, as a list has one chosen row at most.
    EXPECT_EQ(grid.GetItemState(1, 0) & CDlgTestServerSpeed::kChosenMark, 0u);
    // The column does not matter: this click is in column 3, the one before in column 1, and the
    // row is still recognised as the chosen one and cleared.
    EXPECT_EQ(click(2, 3), -1);
    EXPECT_EQ(click(0, 2), -1);  // the header chooses nothing
    EXPECT_EQ(d.GetChosenRow(1), -1);  // the other list keeps its own choice
    return INT_PTR(IDCANCEL);
  });
}

TEST_F(SpeedDialogTest, ReconnectingNeedsAUsableChoice) {
  // The first server is the faster one at 20 but its source is down, so ranking keeps it in row 1
  // and the choice must still be refused.
  ping.results[1] = {Result("10.0.0.1", 7001, 20, 0, 3, 0), Result("10.0.0.2", 7002, 30, 0, 3, 1)};
  // Delay 10000 is the first value outside the usable bands. It ranks below 40, so it stands in
  // row 2 and the usable server in row 1.
  ping.results[0] = {Result("10.1.0.1", 8001, 40, 0, 3), Result("10.1.0.2", 8002, 10000, 3, 3, 0)};
  struct Case {
    const char* name;
    int marketRow, tradeRow;  // -1: none chosen
    std::vector<CString> boxes;
    INT_PTR result;
    const char* tradeHost;
  } cases[] = {
      {"nothing chosen", -1, -1, {u"请先选择要连接的服务器"}, -99, "before"},
      {"a market server whose source is down", 1, -1, {u"所选服务器不可用，请重新选择"}, -99, "before"},
      {"a trade server too slow", -1, 2, {u"所选服务器不可用，请重新选择"}, -99, "before"},
      {"a usable trade server", -1, 1, {}, IDOK, "10.1.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    // A host that no server file contains: finding it again shows that a refused choice left the
    // settings alone.
    CConfig::GetInstance()->SetTradeServerHost(u"before");
    CConfig::GetInstance()->Parked().tradeServerChosenByHand = 0;
    // Accepted, the dialog ends itself with IDOK and that wins over the -99 returned here;
    // refused, it is still open and -99 comes back.
    const INT_PTR result = Run([&](CDlgTestServerSpeed& d) {
      Arrive(d, 1);
      Arrive(d, 0);
      // Rows are those after ranking, so both measurements must have arrived first. Clicks are
      // made by calling the handler, as the mouse path has its own test.
      if (c.marketRow > 0) d.OnGridClick(0, c.marketRow, 1);
      if (c.tradeRow > 0) d.OnGridClick(1, c.tradeRow, 1);
      d.SendMessage(CDlgTestServerSpeed::WM_RECONNECT, CDlgTestServerSpeed::kReconnectButton, 0);
      return INT_PTR(-99);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(CConfig::GetInstance()->GetTradeServerHost(), CString::FromUtf8(c.tradeHost));
    if (c.result == IDOK) {
      EXPECT_EQ(CConfig::GetInstance()->GetTradePort(), 8001);
      EXPECT_EQ(CConfig::GetInstance()->Parked().tradeServerChosenByHand, 1);
    }
  }
}

// Uses the same -99 marker: the first three ways end the dialog with IDCANCEL, and the two keys
// must leave it running so that -99 comes back.
TEST_F(SpeedDialogTest, BackAndTheCloseBoxCancelWhileEnterAndEscapeDoNothing) {
  struct Case {
    const char* name;
    std::function<void(CDlgTestServerSpeed&)> act;
    INT_PTR result;
  } cases[] = {
      {"back button", [](CDlgTestServerSpeed& d) { input::Click(d.m_btnBack.m_hWnd, 10, 10); }, IDCANCEL},
      {"0x470", [](CDlgTestServerSpeed& d) { d.SendMessage(0x470); }, IDCANCEL},
      {"close box", [](CDlgTestServerSpeed& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL},
      {"Enter", [](CDlgTestServerSpeed& d) { QTest::keyClick(input::TopWindow(d.m_hWnd), Qt::Key_Return); }, -99},
      {"Escape", [](CDlgTestServerSpeed& d) { QTest::keyClick(input::TopWindow(d.m_hWnd), Qt::Key_Escape); }, -99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run([&](CDlgTestServerSpeed& d) {
                c.act(d);
                PumpMessages();
                return INT_PTR(-99);
              }),
              c.result);
  }
}

TEST_F(SpeedDialogTest, AgainstTheDemoBrokerBothListsAreMeasured) {
  // Removes the fake that SetUp installed, so this must come before the dialog is run. The ping
  // record stays unused here.
  SetPingbenchFactory(nullptr);  // the real speed test
  demo::ManualClock clock{1717581600};
  demo::DemoServer server{{}, clock};
  // Port 0 lets the system pick free ports, so they are known after Start and both server files
  // are written after it.
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  home.Write("config/demo/candlefetch.ini",
             "[stocksvr]\ncount=1\nIP1=127.0.0.1\nport1=" + std::to_string(server.MarketPort()) + "\n");
  home.Write("config/zksvrdemo.ini",
             "[ZKGAMESVR]\ncount=1\nhost1=127.0.0.1\nport1=" + std::to_string(server.TradePort()) + "\n");
  Run([&](CDlgTestServerSpeed& d) {
    // The measurements run for real, so their end is awaited with messages being handled, for at
    // most 30 seconds.
    EXPECT_TRUE(PumpUntil([&] { return !d.m_lists[0].testing && !d.m_lists[1].testing; }, 30000));
    for (int list : {0, 1}) {
      const std::vector<CString> delays = Column(d, list, 2);
      EXPECT_EQ(delays.size(), 1u);
      // EXPECT_EQ lets the test go on after a failure, so an empty list is skipped before its
      // first element is read.
      if (delays.empty()) continue;
      EXPECT_NE(delays[0], CString(u"---"));
      // _wtoi gives 0 for text that is no number, so this check alone would pass on the dashes;
      // the one before it rules them out.
      EXPECT_LT(_wtoi(delays[0]), 1000);
      EXPECT_EQ(Column(d, list, 3), std::vector<CString>{u"0"});
    }
    EXPECT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/login/speedtest-broker.png"));
    return INT_PTR(IDCANCEL);
  });
  // Run has returned, so the dialog and its connections are finished with before the broker stops.
  server.Stop();
}

// The keys table's row (support/WindowKeysTable.h): the server speed test over a window whose box
// has the keyboard.
TEST_F(SpeedDialogTest, ByTheKeys) {
  keystable::KeysOwner owner;
  ASSERT_TRUE(owner.Create());
  // The opener makes a new dialog for each run, owned by the window made above. The last two ids
  // are the market list and, one higher, the trade list.
  keystable::Row row{"CDlgTestServerSpeed", "", [&] {
                       CDlgTestServerSpeed dialog(&owner.window);
                       return keystable::Ran(dialog.DoModal());
                     }, {CDlgTestServerSpeed::kReconnectButton, CDlgTestServerSpeed::kBackButton,
                         CDlgTestServerSpeed::kFirstGridId, CDlgTestServerSpeed::kFirstGridId + 1}};
  // Enter's button and the cancelling button are named here by id; the numbers match the ids in
  // the list above.
  row.confirm = CDlgTestServerSpeed::kReconnectButton, row.cancel = CDlgTestServerSpeed::kBackButton;
  // Escape leaves the test running; 返回 and the window's close end it.
  row.escape = keystable::Does::kNothing;
  keystable::CheckRow(row);
  wordstable::CheckRows({row});
}

}  // namespace
