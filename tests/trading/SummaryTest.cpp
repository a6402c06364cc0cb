// The controller's glue between session data and trade windows: the first quotes, positions
// linked to products, the order panel's helpers, the trade summary file, the live-room schedule,
// the message-centre page and the fan-outs.
#include <cstdlib>

#include "QuotedControllerKit.h"
#include "core/Config.h"
#include "core/ServerTime.h"
#include "fakes/RecordingWindow.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "shell/TradeSymbolMapping.h"
#include "trading/LiveSchedule.h"
#include "trading/TradePanelHelpers.h"
#include "trading/TradeStart.h"

namespace {

using namespace quotedkit;

// The time zone a test depends on, restored afterwards.
class PinnedZone {
 public:
  // Copies the old TZ value into a string before setenv, because the pointer from getenv may not
  // survive the change. tzset then makes the C library take up the new zone at once.
  explicit PinnedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Puts TZ back as it was found. An unset variable is removed rather than set to an empty text,
  // since the C library treats those two differently, and tzset has to run again for the old zone
  // to count.
  ~PinnedZone() {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string saved_;
  // Tells a TZ that was unset from one that was set to an empty text; saved_ is empty in both
  // cases.
  bool had_ = false;
};

class SummaryTest : public QuotedControllerTest {
 protected:
  // The base set-up has to run first, since the lines below use the store and its XAUUSD product.
  void SetUp() override {
    QuotedControllerTest::SetUp();
    // The broker's kind of server: trade symbols map to codes through the dictionary.
    VRM2_GROUP_INFO group;
    group.Name = u"demo-fx";
    group.Currency = u"USD";
    Store().SetGroupInfo(group);
    ClassifyServerKind();
    SetServerKindKnown(true);
    // Margins for one lot, and the source of the numbers in the margin table: 0.13 lots take 130
    // on a normal day and 390 on a holiday.
    Gold()->symbol->marginInitial = 1000;
    Gold()->symbol->holidayMarginInitial = 3000;
  }
  // The page handler, the mini mode and the server-kind flag outlive the fixture, so a later test
  // would inherit them. The handler must go in any case: the message-centre test installs one that
  // refers to its own local vector.
  void TearDown() override {
    SetWebNoticePageHandler({});
    g_nMiniMode = 0;
    QuotedControllerTest::TearDown();
    SetServerKindKnown(false);
  }
  static ProductEntry* Gold() { return Store().FindProduct("XAUUSD"); }
  // Builds a position from what the tests vary: id, lots and symbol. The id comes back as text in
  // the store's entries, so position 7 is looked up under the key "7".
  static _st_Data2_Pos Pos(DWORD id, double lots, const char16_t* symbol = u"XAUUSD") {
    _st_Data2_Pos p;
    p.PositionId = id, p.direction = 1, p.volume = lots, p.openPrice = 2350, p.symbol = symbol, p.UpdateAction = 1;
    return p;
  }
  IDlgIndent& Panel() { return *C().m_pDlgIndent; }
  // The cast is unchecked. It holds as long as the controller's live room is the fake that the
  // fixture installed.
  FakeLiveRoom& Room() { return *static_cast<FakeLiveRoom*>(C().m_pDlgLiveRoom.get()); }
  std::string Output() const { return home.Read("output.txt"); }
};

// Silver starts with prices, so the first pass leaves it alone and logs gold once. The second pass
// goes by stored quotes instead and takes both, which replaces silver's 29.5 with the fixture
// quote's 2355.25.
TEST_F(SummaryTest, TheFirstPassQuotesOnlyProductsWithoutPrices) {
  ProductEntry* silver = Store().FindProduct("XAGUSD");
  silver->buyPrice = 29.55, silver->sellPrice = 29.5;
  MarketQuoteRecord quote = fixtures::Quote(kSilver);
  ASSERT_TRUE(Market()->SaveOneMarket(kSilver, &quote, 1));
  // Takes the change notice of the save off the queue, so that the prices checked below come from
  // FirstReqTick and not from a delivered notice.
  TakeQueued(C().m_hWnd, kDataChangeMessage);
  C().FirstReqTick();
  EXPECT_EQ(Count(Log(), "FirstReqTick: 1buy="), 1) << "only gold had no prices";
  EXPECT_NE(Log().find("FirstReqTick: 1buy=2355.75000,sale=2355.25000,cur=2355.50000"), std::string::npos);
  EXPECT_EQ(Count(Log(), "FirstReqTick: 2buy="), 2) << "the second pass takes every quoted product";
  EXPECT_DOUBLE_EQ(Gold()->buyPrice, 2355.75);
  EXPECT_DOUBLE_EQ(Gold()->sellPrice, 2355.25);
  EXPECT_EQ(Gold()->codeId, DWORD(kGold));
  // The second pass applies silver's stored quote too.
  EXPECT_DOUBLE_EQ(silver->sellPrice, 2355.25);
}

// Margin is counted in whole hundredths of a lot, rounded: 0.125 lots are 12.5 hundredths, taken
// as 13, so 13 * 1000 / 100 = 130, and with the holiday margin 13 * 3000 / 100 = 390.
TEST_F(SummaryTest, FillsOncePerListAndTotalsByHundredthsOfALot) {
  const struct {
    const char* name;
    double lots;
    bool holiday;
    const char16_t* symbol;
    double margin;
  } rows[] = {
      {"0.125 lots count 13 hundredths", 0.125, false, u"XAUUSD", 130},
      {"on holiday: the holiday margin", 0.125, true, u"XAUUSD", 390},
      {"an unknown symbol counts nothing", 0.125, false, u"NOPE", 0},
  };
  for (const auto& row : rows) {
    if (row.holiday) {
      VRM2_HOLIDAY_INFO h;
      // The holiday runs from one minute before kWednesday to one minute after it, so the
      // fixture's time has to lie inside these two minutes for the higher margin to apply.
      h.ID = 1, h.Enable = 1, h.name = u"101", h.FromTime = kWednesday - 60, h.ToTime = kWednesday + 60;
      Store().AddHoliday(h);
    }
    Store().AddPosition(Pos(7, row.lots, row.symbol));
    VRM2_DATA_ORDER order;
    order.id = 31, order.type = 2, order.status = 1, order.symbol = u"XAUUSD";
    Store().AddOrder(&order);
    // Positions and orders count as received but not yet shown, which is the state in which a tick
    // fills their lists. Deals stay unreceived, so their filled flag must still be FALSE after
    // both ticks.
    C().m_bPositionsReceived = C().m_bOrdersReceived = TRUE;
    C().m_bDealsReceived = FALSE;
    C().m_bPositionRowsFilled = C().m_bOrderRowsFilled = C().m_bDealRowsFilled = FALSE;
    // Calls() hands back the journal and empties it. A bare call like this one drops what the
    // set-up recorded, so the counts below cover the two ticks alone.
    Calls();
    C().FirstReqTick();
    // The second tick finds the filled flags set and must add no rows; without them position 7 and
    // order 31 would each be listed twice.
    C().FirstReqTick();
    const ::Journal calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "position add 7 panel"), 1) << row.name;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "row add 31 panel"), 1) << row.name;
    EXPECT_FALSE(C().m_bDealRowsFilled) << row.name << ": no deals received yet";
    EXPECT_DOUBLE_EQ(Store().FindPositionEntry(u"7")->margin, row.margin) << row.name;
    EXPECT_DOUBLE_EQ(Store().GetTotalMargin(), row.margin) << row.name;
    EXPECT_DOUBLE_EQ(Store().GetPositionTotal(), Store().FindPositionEntry(u"7")->total) << row.name;
    // Every row uses position 7 again, so it is closed in the controller and removed from the
    // store here. The holiday goes too, or it would still be in force for the next row.
    C().OnPositionClosed(Pos(7, row.lots, row.symbol));
    Store().RemovePosition(7);
    Store().ClearHolidays();
  }
}

// Position 7 arrives the normal way, while entry 9 sits in the store without a product. Linking
// must pick up 9 without listing 7 a second time, and a repeated run must leave the list at two.
// Each run refreshes the pending rows once per position, hence two equal journal lines.
TEST_F(SummaryTest, PositionsJoinTheirProductOnce) {
  auto* entry = new VRM2_CHICANG_INDENT;  // a record the store took before its product was known
  entry->key = u"9";
  entry->symbol = "XAUUSD";
  entry->volume = 0.1;
  Store().AddPositionEntry(entry);
  C().OnPositionAdded(Pos(7, 0.1));
  for (int run = 0; run < 2; ++run) {
    Calls();
    C().LinkPositionsToProducts();
    EXPECT_EQ(Gold()->positions.size(), 2u) << "run " << run;
    EXPECT_EQ(Calls(), (::Journal{"pending rows XAUUSD 0 panel", "pending rows XAUUSD 0 panel"}));
  }
  // The raw pointer is read before the removal below, after which the test no longer touches the
  // entry.
  EXPECT_EQ(entry->product, Gold());
  // The product's list holds plain pointers to entries, so a removal that left the link in place
  // would leave the list pointing at an entry the store no longer has.
  Store().RemovePositionEntry(u"9");
  EXPECT_EQ(Gold()->positions.size(), 1u) << "its removal unlinks it";
}

// Each helper first selects its page: 1 after an order, 0 after a close, 3 for the profit. A
// visible panel needs no more than that. For a hidden one the mini mode decides after an order or
// a close, and the layout decides for the profit page.
TEST_F(SummaryTest, PanelHelpersByModeAndVisibility) {
  RecordingWindow paneManager;
  shell.paneManager = paneManager.hwnd;
  const struct {
    const char* name;
    void (*helper)();
    int mini;
    bool visible;
    int layout;
    ::Journal calls;
    std::vector<WPARAM> posts;  // 0x66C to the pane manager
  } rows[] = {
      {"order, hidden", ShowIndentAfterOrder, 0, false, 0, {"page 1 panel"}, {}},
      {"order, hidden, mini mode", ShowIndentAfterOrder, 1, false, 0, {"page 1 panel", "show 5 panel"}, {1}},
      {"order, visible, mini mode", ShowIndentAfterOrder, 1, true, 0, {"page 1 panel"}, {}},
      {"close, hidden", ShowIndentAfterClose, 0, false, 0, {"page 0 panel"}, {2}},
      {"close, hidden, mini mode", ShowIndentAfterClose, 1, false, 0, {"page 0 panel", "show 5 panel"}, {1}},
      {"close, visible", ShowIndentAfterClose, 0, true, 0, {"page 0 panel"}, {}},
      {"profit, layout 1", ShowIndentProfitPage, 0, false, 1, {"page 3 panel", "show 5 panel"}, {2}},
      {"profit, layout 2", ShowIndentProfitPage, 0, false, 2, {"page 3 panel", "show 5 panel"}, {1}},
      {"profit, layout 3", ShowIndentProfitPage, 0, false, 3, {"page 3 panel", "float size panel"}, {2}},
      {"profit, another layout", ShowIndentProfitPage, 0, false, 7, {"page 3 panel"}, {1}},
      {"profit, visible", ShowIndentProfitPage, 0, true, 1, {"page 3 panel"}, {}},
  };
  for (const auto& row : rows) {
    g_nMiniMode = row.mini;
    shell.layoutMode = row.layout;
    ShowWindow(Panel().GetTradeHwnd(), row.visible ? SW_SHOW : SW_HIDE);
    paneManager.received.clear();
    // Setting up the row may itself leave journal lines, so they are dropped just before the
    // helper runs.
    Calls();
    row.helper();
    EXPECT_EQ(Calls(), row.calls) << row.name;
    // The helper's direct calls are compared before this line. The pane commands are posted, so
    // they reach the pane manager's window once the queue is pumped.
    PumpMessages();
    std::vector<WPARAM> posts;
    for (const auto& m : paneManager.Of(trademsg::kPaneCommand)) {
      posts.push_back(m.wParam);
      EXPECT_EQ(HWND(m.lParam), Panel().GetTradeHwnd()) << row.name;
    }
    EXPECT_EQ(posts, row.posts) << row.name;
    // In mini mode, command 1 goes with a panel taken out of its parent. The profit rows for
    // layout 2 and for another layout also post 1, but outside mini mode, so they are not checked
    // for this.
    if (!row.posts.empty() && row.posts[0] == 1 && row.mini) {
      EXPECT_EQ(::GetParent(Panel().GetTradeHwnd()), nullptr) << row.name << ": detached";
    }
  }
  // Without a panel window nothing happens.
  DestroyTradeWindow(C().m_pDlgIndent.get());
  // The dialog object still exists here and has lost just its window. A helper that tested the
  // pointer alone would still record a page call.
  for (void (*helper)() : {ShowIndentAfterOrder, ShowIndentAfterClose, ShowIndentProfitPage}) helper();
  EXPECT_TRUE(Calls().empty());
}

// The full list is not asked for directly: the call posts the lost message of session 0 once and
// leaves the reconnect button hidden. TakeQueued removes that message, so the test ends before the
// controller acts on it.
TEST_F(SummaryTest, RequestAllIndentList) {
  RequestAllIndentList();
  EXPECT_EQ(TakeQueued(C().m_hWnd, trademsg::kDisconnect0), 1) << "session 0 counts as lost";
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(C().m_hWnd, CPellantDlg::kReconnectButtonId)));
  EXPECT_NE(Log().find("Request all indent list."), std::string::npos);
}

// The status text selects what is written. An open gives the status, positions, deals and live
// lines; a close has the profit line in place of the positions; a cancel gives the live line
// alone. The values from g0c0 to g3c2 differ within each line, so a swapped column shows up.
TEST_F(SummaryTest, TheSummaryFile) {
  // The time prefix is local time, so 01:07:02 holds for a fixed zone only.
  PinnedZone zone("UTC");
  const std::string prefix = WideToGbk(u"[2024-03-05 01:07:02] 交易简述：");  // the fixture's clock
  auto gbk = [](const char16_t* text) { return WideToGbk(text); };
  const std::string live = gbk(u"仓位动态-实时动态,交易账号=\"80001\",时间=\"g3c0\",状态=\"g3c1\",信息=\"g3c2\"");
  const std::string deals =
      gbk(u"仓位动态-当日成交,交易账号=\"80001\",单号=\"g2c0\",方向=\"g2c5\",手数=\"g2c6\",产品=\"g2c2\",价格=\"g2c8\",类别=\"g2c4\"");
  // The first row's status carries an extra ",x": a status is recognised without being equal to
  // the known text, and it is then written in full.
  const struct {
    const char* name;
    bool switchFile;
    const char16_t* status;
    std::vector<std::string> lines;  // without the time prefix; empty: the file untouched
    bool statusEmptied;
  } rows[] = {
      {"an open", true, u"市价开仓成功,x",
       {gbk(u"市价开仓成功,x"),
        gbk(u"仓位动态-持仓,交易账号=\"80001\",单号=\"g0c11\",方向=\"g0c1\",手数=\"g0c2\",产品=\"g0c0\",价格=\"g0c3\",止盈=\"g0c6\",止损=\"g0c5\""),
        deals, live},
       true},
      {"a close", true, u"平仓成功",
       {gbk(u"平仓成功"),
        gbk(u"仓位动态-当日盈亏,交易账号=\"80001\",持仓单号=\"g1c9\",方向=\"g1c1\",手数=\"g1c2\",产品=\"g1c0\",开仓价=\"g1c3\",平仓价=\"g1c4\",盈亏=\"g1c7\""),
        deals, live},
       true},
      {"a cancel", true, u"撤单成功", {live}, true},
      {"another status", true, u"挂单成功", {}, false},
      {"no switch file", false, u"市价开仓成功", {}, false},
  };
  Store().SetLoginAccount(u"80001");
  for (const auto& row : rows) {
    ::DeleteFileW(ResolvePathW(u"openoutput.txt").GetString());
    if (row.switchFile) home.Write("openoutput.txt", "");
    // This old content shows two things: a write replaces the file, since the expected text does
    // not contain it, and a skipped write leaves it as it was.
    home.Write("output.txt", "before");
    // The controller remembers whether it found the switch file. Without this reset the first
    // row's answer would also hold for the last row, which has no such file.
    C().m_nSummarySwitch = C().m_nSummaryState = 0;  // as a new controller
    C().m_strStatusText = row.status;
    C().WriteTradeSummary();
    std::string expected;
    for (const std::string& line : row.lines) expected += prefix + line + "\r\n";
    EXPECT_EQ(Output(), row.lines.empty() ? "before" : expected) << row.name;
    // The status is emptied in exactly the rows that write lines; an unhandled status stays for
    // whoever reads it next.
    EXPECT_EQ(C().m_strStatusText.IsEmpty(), row.statusEmptied) << row.name;
  }
  // The switch is looked up once: a switch file made later changes nothing.
  home.Write("openoutput.txt", "");
  // A cancel would replace the file if the switch were on. The last row left the answer "no switch
  // file" in the controller, and it is deliberately not reset here.
  C().m_strStatusText = u"撤单成功";
  C().WriteTradeSummary();
  EXPECT_EQ(Output(), "before");
}

// False means the reply as a whole is unusable. True does not promise entries: data that is
// neither null nor an array gives true with an empty list, and single entries of the wrong shape
// are skipped without spoiling the rest.
TEST(LiveSchedule, ParseLiveListTable) {
  const struct {
    const char* name;
    const char* text;
    bool result;
    std::vector<std::string> lecturers;
  } rows[] = {
      {"not JSON", "not json", false, {}},
      {"not an object", "[1,2]", false, {}},
      {"result not 0", R"({"result":1,"data":[]})", false, {}},
      {"data null", R"({"result":0,"data":null})", false, {}},
      {"data missing", R"({"result":0})", false, {}},
      {"data not an array", R"({"result":0,"data":{"a":1}})", true, {}},
      {"entries: empty lecturer, null, wrong types skipped",
       R"({"result":0,"msg":"ok","data":[{"startTime":"09:30","endTime":"10:30","title":"T","lecturer":"张老师"},)"
       R"(null,{"lecturer":""},{"lecturer":5},7,{"lecturer":"B","startTime":930}]})",
       true, {WideToGbk(u"张老师"), "B"}},
      {"a result of another type reads as 0", R"({"result":"1","data":[{"lecturer":"C"}]})", true, {"C"}},
  };
  for (const auto& row : rows) {
    std::list<LiveScheduleItem> list;
    EXPECT_EQ(ParseLiveList(&list, row.text), row.result) << row.name;
    std::vector<std::string> lecturers;
    for (const LiveScheduleItem& item : list) lecturers.push_back(item.lecturer);
    EXPECT_EQ(lecturers, row.lecturers) << row.name;
  }
  std::list<LiveScheduleItem> list;
  ParseLiveList(&list, R"({"result":0,"data":[{"startTime":"09:30","endTime":"10:30","title":"T","lecturer":"L"}]})");
  // The item holds the lecturer before the title, the reverse of the JSON. The last two fields are
  // minutes of the day: 9 * 60 + 30 = 570 and 10 * 60 + 30 = 630.
  EXPECT_EQ(list.front(), (LiveScheduleItem{"09:30", "10:30", "L", "T", 570, 630}));
}

// A time needs two digits for the hour, so "9:30" gives 0 while "09:30" gives 570. Midnight is 0
// as well, so a caller cannot tell it from an unreadable text.
TEST(LiveSchedule, HoursMinutesAndTheServerClockAtUtcPlusEight) {
  const struct {
    const char* text;
    int minutes;
  } rows[] = {{"9:30", 0}, {"09:30", 570}, {"23:59", 1439}, {"", 0}, {"00:00", 0}};
  for (const auto& row : rows) EXPECT_EQ(ParseHourMinute(row.text), row.minutes) << row.text;

  // The schedule is in UTC+8 whatever zone the machine is set to, so the same server time must
  // give minute 690 in all three zones.
  for (const char* zone : {"UTC", "America/New_York", "Asia/Tokyo"}) {
    PinnedZone pinned(zone);
    SetMarketServerTime(DWORD(kWednesday - 8 * 3600 + 90 * 60));  // 03:30 UTC: 11:30 at UTC+8
    EXPECT_EQ(ScheduleMinuteNow(), 11 * 60 + 30) << zone;
  }
  // At 630 A is running. At 665 A has ended at 660 and nothing starts before 690. C and D both
  // start at 690, earlier than B at 700 although B stands before them in the list.
  const std::list<LiveScheduleItem> schedule = {{"", "", "A", "", 600, 660}, {"", "", "B", "", 700, 760},
                                                {"", "", "C", "", 690, 700}, {"", "", "D", "", 690, 720}};
  EXPECT_EQ(FindCurrentLive(schedule, 630)->lecturer, "A");
  EXPECT_EQ(FindCurrentLive(schedule, 665), nullptr);
  EXPECT_EQ(FindNextLive(schedule, 630)->lecturer, "C") << "the earliest, first in list order on ties";
  EXPECT_EQ(FindNextLive(schedule, 760), nullptr);
}

// When the schedule has arrived, a running entry leads to nothing, a later one arms the timer, and
// a schedule with neither brings up the window. At 09:00, minute 540, the rows cover 510 to 570, a
// start at 600, and an entry that ended at 480.
TEST_F(SummaryTest, TheLiveRoomFollowsTheSchedule) {
  // Market server time: 09:00 at UTC+8.
  const DWORD nine = DWORD(kWednesday - 10 * 3600 + 1 * 3600);  // 01:00 UTC
  auto schedule = [](const char* entries) { return std::string(R"({"result":0,"data":[)") + entries + "]}"; };
  const struct {
    const char* name;
    std::string file;  // empty: no file
    bool timer;
    bool popped;
  } rows[] = {
      {"no file", "", false, false},
      {"a running entry", schedule(R"({"startTime":"08:30","endTime":"09:30","lecturer":"A"})"), false, false},
      {"a later entry", schedule(R"({"startTime":"10:00","endTime":"11:00","lecturer":"B"})"), true, false},
      {"neither", schedule(R"({"startTime":"07:00","endTime":"08:00","lecturer":"C"})"), false, true},
  };
  for (const auto& row : rows) {
    ::DeleteFileW(ResolvePathW(u"livelist").GetString());
    if (!row.file.empty()) home.Write("livelist", row.file);
    ShowWindow(Room().GetTradeHwnd(), SW_HIDE);
    SetMarketServerTime(nine);
    Calls();
    ::SendMessageW(C().m_hWnd, trademsg::kDownloadFinished, 0, 201);
    // KillTimer succeeds only for a timer that exists, so this both checks the timer and clears it
    // for the next row.
    EXPECT_EQ(bool(C().KillTimer(trademsg::kTimerLiveRoom)), row.timer) << row.name;
    EXPECT_EQ(bool(IsWindowVisible(Room().GetTradeHwnd())), row.popped) << row.name;
    if (row.popped) { EXPECT_EQ(Calls(), (::Journal{"state 0 live", "buttons live"})) << row.name; }
  }

  // A show at 09:01 and one at 09:03: timer 300 comes after a minute and hands the entry over.
  home.Write("livelist", schedule(R"({"startTime":"09:01","endTime":"09:02","lecturer":"D"},)"
                                  R"({"startTime":"09:03","endTime":"09:04","lecturer":"E"})"));
  ShowWindow(Room().GetTradeHwnd(), SW_HIDE);
  SetMarketServerTime(nine);
  ::SendMessageW(C().m_hWnd, trademsg::kDownloadFinished, 0, 201);
  Calls();
  Tick(59999);
  EXPECT_TRUE(Room().shown.empty());
  EXPECT_FALSE(IsWindowVisible(Room().GetTradeHwnd()));
  // D starts one minute after 09:00, so the delay is 60000 ms: nothing may happen at 59999, and
  // this last millisecond fires the timer.
  Tick(1);
  ASSERT_EQ(Room().shown.size(), 1u);
  EXPECT_EQ(Room().shown[0].lecturer, "D");
  EXPECT_EQ(Calls(), (::Journal{"state 0 live", "buttons live", "schedule D 1 1 live"}));
  EXPECT_TRUE(IsWindowVisible(Room().GetTradeHwnd())) << "the show's start is announced";
  RECT placed{};
  ::GetWindowRect(Room().GetTradeHwnd(), &placed);
  EXPECT_EQ(CRect(placed), CRect(Room().GetPopupRect()));
  // The timer has been armed again for E. Killing it here lets the next check show that download
  // 200 does not arm it, as 201 did.
  EXPECT_TRUE(C().KillTimer(trademsg::kTimerLiveRoom)) << "on to E";
  ::SendMessageW(C().m_hWnd, trademsg::kDownloadFinished, 0, 200);
  EXPECT_FALSE(C().KillTimer(trademsg::kTimerLiveRoom)) << "another download changes nothing";
}

TEST_F(SummaryTest, FanOuts) {
  // The account dialog loses its window first, so it must be missing from the skin calls while the
  // other six keep their order.
  DestroyTradeWindow(C().m_pDlgAccount.get());
  journal.clear();
  C().ApplyTradeDialogSkins();
  EXPECT_EQ(journal, (::Journal{"skin panel", "skin order", "skin stoploss", "skin close", "skin oneclick", "skin mini"}));
  journal.clear();

  UpdateTradeViews();
  EXPECT_EQ(Calls(), (::Journal{"names 0 panel", "names 1 panel", "names 2 panel", "names 3 panel", "names 4 panel",
                                "names 5 panel", "texts order", "custom list mini", "main view names",
                                "status bar name"}));
  EXPECT_NE(Log().find("CDlgMiniMode:OnDataUpdate wParam=13"), std::string::npos);

  NotifyMiniWindow(13);
  EXPECT_EQ(Calls(), (::Journal{"data 13 mini"}));

  CConfig* config = CConfig::GetInstance();
  EnsureConfig();
  // Other code may hold the pointer from GetInstance, so EnsureConfig must keep an existing object
  // and not replace it.
  EXPECT_EQ(CConfig::GetInstance(), config) << "created once";
}

// The latest notice is hidden and the centre shown before the page is chosen. Without notice
// windows the call does nothing, but a handler that has been set still receives the kind and the
// page.
TEST_F(SummaryTest, TheMessageCentreOpensOnAPage) {
  C().m_pNoticeDialogs = web.CreateNoticeDialogs(C().m_hWnd);  // made by the notice windows' set-up
  auto& notices = static_cast<FakeNoticeDialogs&>(*C().m_pNoticeDialogs);
  Calls();
  ShowWebNoticePage(3, u"page");
  EXPECT_EQ(Calls(), (::Journal{"hide latest", "show centre", "last read id", "opened 1", "centre login page 3"}));
  notices.hasWindows = false;
  ShowWebNoticePage(3, u"page");
  EXPECT_TRUE(Calls().empty());
  std::vector<std::string> recorded;
  SetWebNoticePageHandler([&](int kind, const CString& page) { recorded.push_back(page.ToUtf8() + std::to_string(kind)); });
  ShowWebNoticePage(5, u"x");
  EXPECT_EQ(recorded, (std::vector<std::string>{"x5"}));
}

}  // namespace
