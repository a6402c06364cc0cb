/*
 * Drives the callback slots of the data interface directly, as a market library would, and checks
 * what each one returns, logs and passes on. Most tests put a RecordingSink in place of the
 * program's sink; it writes its operations into the same journal as the log lines, so one list
 * proves the order of both. The last test goes back to the program's sink and looks for the
 * effects in the stores and in the windows added to them. Journal.Take also empties the journal,
 * so each check sees just what happened since the one before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "MarketTestSupport.h"
#include "core/DataChangeKind.h"
#include "marketdata/MarketHelpers.h"
#include "trading/TradeDataTestAccess.h"

namespace {

using Lines = std::vector<std::string>;

// One record of each kind, with values whose log texts are easy to read.
struct Records {
  // The fractions chosen, such as 2355.125 and 0.25, are exact in binary, so the log texts show no
  // rounding. Whole values reappear in decimal: the bourse 0x080301 is logged as 525057 and the
  // flags 0x11 as 17.
  Records() {
    quote.codeId = 4711;
    quote.last = 2355.5f;
    quote.open = 2351.5f;
    quote.prevClose = 2350.25f;
    quote.volume = 12345;
    quote.curVolume = 3;
    quote.amount = 29000000;
    quote.extra3 = 1.5f;
    quote.buyPrice = 2355.75f;
    quote.sellPrice = 2355.25f;
    quote.time = 1717171717;  // 2024-05-31 16:08:37 UTC
    page = {0x080301, 4, 0, 10, 2, nullptr};
    kline.codeId = 4711;
    kline.klineType = 4;
    kline.count = 3;
    ticks.codeId = 4711;
    ticks.count = 2;
    finance.count = 2;
    dict.count = 3;
    uptrend.codeId = 4711;
    uptrend.dayKey = 1717113600;
    uptrend.prevClose = 2350.25f;
    uptrend.count = 5;
    // The packet has no entries, so a count of 0 keeps its log line at Num:0 and gives nothing to
    // walk through.
    bourse.count = 0;
    buySell.codeId = 4711;
    buySell.flags = 0x11;
    spread.counts[0] = 4;
  }
  MarketQuoteRecord quote;
  MarketPage page;
  KLinePacket kline;
  ValueRecord feed{-2};
  TickPacket ticks;
  FinanceMessage finance;
  DictMessage dict;
  UptrendPacket uptrend;
  NetStateRecord netState{3, 1, 0};
  BoursePacket bourse;
  BuySellRecord buySell;
  LoginStateRecord loginState{2, -3, 1};
  SpreadInfoMessage spread;
  MarketStateRecord marketState{1, 5};
  ValueRecord snapshotNum{42};
  DictMessage pastDict;
  PriceNotifyRecord nominal{4711, 2355.125f, 0};
  PriceNotifyRecord fair{4712, 1.5f, 2.5f};
  PriceNotifyRecord settlement{4713, 0.25f, 0};
  ValueRecord dataSource{0};
  NetFlowRecord flow{1200, -35};
  ValueRecord packages{42};
  CodeRecord codeRecord;
};

// Puts the recording sink into the data interface and names the records for it. Tests that want
// the program's own sink take this one out again with SetSink(nullptr).
class CallbackTest : public MarketDataTest {
 protected:
  void SetUp() override {
    MarketDataTest::SetUp();
    di = CDataInterface::GetInstance();
    di->SetSink(&sink);
    // Tags are looked up by address. A name in the journal therefore shows that the sink got the
    // caller's own record and not a copy, and the expected texts need no addresses, which differ
    // from run to run.
    const std::pair<const void*, const char*> tags[] = {
        {&r.quote, "quote"},     {&r.page, "page"},       {&r.kline, "kline"},     {&r.ticks, "ticks"},
        {&r.finance, "finance"}, {&r.dict, "dict"},       {&r.uptrend, "uptrend"}, {&r.bourse, "bourse"},
        {&r.buySell, "buysell"}, {&r.spread, "spread"},   {&r.pastDict, "pastdict"}, {&r.nominal, "nominal"},
        {&r.fair, "fair"},       {&r.settlement, "settlement"}, {&r.flow, "flow"}, {&r.codeRecord, "coderecord"},
    };
    for (auto [p, tag] : tags) sink.tags[p] = tag;
    // Drops whatever the setup itself logged, so that the tests begin with an empty journal.
    journal.Take();
  }

  // Declared before the sink, whose tags hold the addresses of these records, so the records
  // outlive it.
  Records r;
  RecordingSink sink{journal};
  CDataInterface* di = nullptr;
};

// A callback slot: how to call it with its record or with null, whether it is gated, and what it
// leaves in the journal (its log lines and the sink operations it reached, in order).
struct Slot {
  int slot;
  bool gated;
  std::function<int(CDataInterface&, Records&, bool null)> call;
  Lines journal;
};

template <class T>
const T* Or(bool null, const T& record) {
  // Points at the fixture's own record, as a copy would have an address without a tag.
  return null ? nullptr : &record;
}

// The expected journals are exact texts, log lines first where a slot writes any. Slot 3 logs but
// reaches no sink operation, slot 24 reaches one without logging, and the reserved slots return 0
// and leave nothing.
std::vector<Slot> Slots() {
  // Two conversions of the time 1717171717 appear here: slot 0 prints it in UTC, 16:08:37 on
  // 2024/5/31, and slot 8 in local time at UTC+9, 2024-6-1 1:8:37, without leading zeros. Slot 0
  // is called with 99 while its sink operation gets 2, so that argument does not go through as
  // given; the 1 given to slot 1 does appear in its operation.
  return {
      {0, true, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvNotifyMarket(Or(n, r.quote), 99); },
       {"4 Recv Notify Market, ID:4711, PRICE:2355.50000, OPEN:2351.500000, CLOSE:2350.250000, VOL:12345.00, "
        "CUR VOL:3.00, AMOUNT:29000000.00, CUR AMOUNT: 1.50, TIME:1717171717, 16:08:37, 2024/5/31",
        "SaveOneMarket 4711 quote 2"}},
      {1, true, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvMarket(Or(n, r.page), 1); },
       {"4 Recv Market, Bourse:525057, Seq:4, Pos:10, Num:2", "SaveMarketPage page 1"}},
      {2, true, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvKLine(Or(n, r.kline)); },
       {"3 Recv KLine, Code ID:4711, KLine Type:4, Num:3", "SaveKLine 4711 4 kline"}},
      {3, true, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvPriPriceFeed(Or(n, r.feed)); },
       {"1 Recv PriPriceFeed, ResultCode:-2"}},
      {4, true, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvTick(Or(n, r.ticks)); },
       {"3 Recv Tick, Code ID:4711, Num:2", "IsTickDataStale 4711 ticks", "SaveTicks 4711 ticks"}},
      {5, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvFinance(Or(n, r.finance)); },
       {"4 Recv Finance, Num:2", "SaveFinance finance"}},
      {6, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvDict(Or(n, r.dict)); },
       {"1 Recv Dict, Num:3", "ProcessDict dict"}},
      {7, true, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvUptrend(Or(n, r.uptrend)); },
       {"3 Recv Uptrend, Code ID:4711, Day:1717113600, Num:5, Close:2350.2500", "SaveUptrend 4711 1717113600 uptrend"}},
      {8, false, [](CDataInterface& d, Records&, bool) { return d.OnRecvServerTime(1717171717); },
       {"3 Recv Sever Time: 2024-6-1 1:8:37.", "UpdateDaylightBounds", "SetTradeServerTime 1717171717"}},
      {9, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvServerState(Or(n, r.netState)); },
       {"3 Recv Sever State: 3!", "ChangeNetState 3 1 0"}},
      {10, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvBourseInfo(Or(n, r.bourse)); },
       {"4 Recv Bourse Info, Num:0", "SaveBourseInfo bourse"}},
      {11, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvBuySell(Or(n, r.buySell)); },
       {"5 Recv BuySell, Code ID:4711, flag:17!", "SaveBuySell 4711 buysell"}},
      {12, true, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvSnapShotMarket(Or(n, r.quote)); },
       {"4 Recv SnapShot Market, ID:4711, PRICE:2355.50000, OPEN:2351.500000, CLOSE:2350.250000, VOL:12345.00, "
        "CUR VOL:3.00, AMOUNT:29000000.00, CUR AMOUNT: 1.50, Buy:2355.75, Sell:2355.25, TIME:1717171717",
        "SaveSnapshot 4711 quote"}},
      {13, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvLoginState(Or(n, r.loginState)); },
       {"3 Recv Login State, Sever Kind:2 State:-3, User Type:1!", "ClearLoginData 2 -3 1"}},
      {14, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvSpreadInfo(Or(n, r.spread)); },
       {"4 Recv Spread Info, Num:4", "SaveSpreadInfo spread"}},
      {15, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvNotifyMarketState(Or(n, r.marketState)); },
       {"4 Recv Notify Market State, Type:1, State:5.", "ClearMarketKind 1"}},
      {16, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvNotifySnapshotNum(Or(n, r.snapshotNum)); },
       {"4 Recv Notify snapshot num:42.", "SetSnapshotCount 42"}},
      {17, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvPastDictNotify(Or(n, r.pastDict)); },
       {"4 Recv Past Dict Notify, Num:0.", "SavePastDict pastdict"}},
      {18, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvNominalPrice(Or(n, r.nominal)); },
       {"4 Recv Nominal Price Notify, CodeId:4711, Price:2355.125.", "SaveNominalPrice 4711 nominal"}},
      {19, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvFairPrice(Or(n, r.fair)); },
       {"4 Recv Fair Price Notify, CodeId:4712, Price:1.500.", "SaveFairPrice 4712 fair"}},
      {20, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvJiesuanPrice(Or(n, r.settlement)); },
       {"4 Recv Jiesuan Price Notify, CodeId:4713, Price:0.250.", "SaveJiesuanPrice 4713 settlement"}},
      {21, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvDataSrcState(Or(n, r.dataSource)); },
       {"1 Recv data src state, is connected:0.", "SetDataSourceConnected 0"}},
      {22, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvNetFlow(Or(n, r.flow)); },
       {"4 Recv net flow, total:1200, current:-35.", "SetNetFlow flow"}},
      {23, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvPackageNum(Or(n, r.packages)); },
       {"4 Recv package num:42.", "SetPackageCount 42"}},
      {24, false, [](CDataInterface& d, Records& r, bool n) { return d.OnRecvCodeRecord(Or(n, r.codeRecord)); },
       {"SaveCodeRecord coderecord"}},
      {25, false, [](CDataInterface& d, Records&, bool) { return d.Reserved25(); }, {}},
      {26, false, [](CDataInterface& d, Records&, bool) { return d.Reserved26(); }, {}},
      {27, false, [](CDataInterface& d, Records&, bool) { return d.Reserved27(); }, {}},
      {28, false, [](CDataInterface& d, Records&, bool) { return d.Reserved28(); }, {}},
      // Slot 29 is the destructor (see the lifetime test).
      {30, false, [](CDataInterface& d, Records&, bool) { return d.Reserved30(); }, {}},
      {31, false, [](CDataInterface& d, Records&, bool) { return d.Reserved31(); }, {}},
  };
}

// Calls every slot of the table up to three times: with null and the gate closed, with its record
// and the gate closed, and with its record and the gate open. Each round ends with callbacks
// enabled, so the shared CState is left open for what follows.
TEST_F(CallbackTest, EverySlotTestsNullThenTheGateThenReachesItsStoreOperation) {
  CState* state = CState::GetInstance();
  for (const Slot& s : Slots()) {
    // A null record: 0 and no effect, also before the gate (slot 8 takes the time itself).
    state->SetCallbacksEnabled(false);
    // Slot 8 has no record to leave out and would do its full work here. The reserved slots ignore
    // the null argument too, but they return 0 and leave nothing anyway, so they can stay in.
    if (s.slot != 8) {
      // Asked with the gate closed on purpose: a gated slot that looked at the gate first would
      // answer 1 instead of 0.
      EXPECT_EQ(s.call(*di, r, true), 0) << "slot " << s.slot;
      EXPECT_TRUE(journal.Take().empty()) << "slot " << s.slot;
    }
    // Callbacks disabled: a gated slot drops its record with 1; the others work as always.
    EXPECT_EQ(s.call(*di, r, false), s.gated ? 1 : 0) << "slot " << s.slot;
    // A dropped record leaves not even its log line, so the gate comes before the logging.
    EXPECT_EQ(journal.Take(), s.gated ? Lines{} : s.journal) << "slot " << s.slot;
    state->SetCallbacksEnabled(true);
    EXPECT_EQ(s.call(*di, r, false), 0) << "slot " << s.slot;
    EXPECT_EQ(journal.Take(), s.journal) << "slot " << s.slot;
  }
}

// The order matters: clearing the code after the save would throw away the ticks that have just
// come in. The hub is told with kind 40 between the two.
TEST_F(CallbackTest, StaleTicksAreClearedAndAnnouncedBeforeTheNewOnesAreSaved) {
  // Makes the sink report the stored ticks as stale, which the table of slots does not cover.
  sink.stale = true;
  EXPECT_EQ(di->OnRecvTick(&r.ticks), 0);
  EXPECT_EQ(journal.Take(), (Lines{"3 Recv Tick, Code ID:4711, Num:2", "IsTickDataStale 4711 ticks", "ClearCode 4711",
                                   "NotifyHub 40 0", "3 DetailData OutTime DoClear ID(4711)", "SaveTicks 4711 ticks"}));
}

TEST_F(CallbackTest, MarketStateReportsClearAMarketKindOnlyOnStateTwoOrKindOneStateFive) {
  struct Case {
    BYTE kind, state;
    Lines cleared;
  };
  // State 2 clears whatever kind is reported, here 1 and 3. State 5 clears for kind 1 alone: {1,
  // 5} gives ClearMarketKind 1, while {2, 5} and {3, 5} give nothing.
  const Case cases[] = {
      {1, 5, {"ClearMarketKind 1"}}, {3, 2, {"ClearMarketKind 3"}}, {1, 2, {"ClearMarketKind 1"}},
      {2, 5, {}},                    {1, 3, {}},                    {3, 5, {}},
      {4, 0, {}},
  };
  for (const Case& c : cases) {
    MarketStateRecord report{c.kind, c.state};
    EXPECT_EQ(di->OnRecvNotifyMarketState(&report), 0);
    std::vector<std::string> effects;
    for (const std::string& e : journal.Take()) {
      // Finding the text at position 0 means that the entry starts with it. This skips the log
      // line, which is written for each report whether or not it clears anything.
      if (e.rfind("ClearMarketKind", 0) == 0) effects.push_back(e);
    }
    EXPECT_EQ(effects, c.cleared) << int(c.kind) << "/" << int(c.state);
  }
}

TEST_F(CallbackTest, AServerTimeOfZeroKeepsTheMarketClockButStillRenewsTheBounds) {
  // Sets the wall clock and the tick count, both in milliseconds. The tick count is the anchor
  // from which the server time is carried on.
  vclock::SetTestClock(1'700'000'000'000, 50'000);
  EXPECT_EQ(di->OnRecvServerTime(1717171717), 0);
  MarketServerClock clock = ReadMarketServerClock();
  EXPECT_EQ(clock.time, 1717171717u);
  EXPECT_EQ(clock.tickBase, 50'000u);
  vclock::Advance(5'500);
  // 5,500 ms count as 5 whole seconds: 1717171717 + 5 = 1717171722.
  EXPECT_EQ(GetMarketServerTime(), 1717171722u);
  journal.Take();

  EXPECT_EQ(di->OnRecvServerTime(0), 0);
  clock = ReadMarketServerClock();
  EXPECT_EQ(clock.time, 1717171717u);
  // The tick count has reached 55,500 by now, so a base still at 50,000 proves that the zero did
  // not anchor the clock anew.
  EXPECT_EQ(clock.tickBase, 50'000u);
  // Zero is logged as the epoch in local time, nine o'clock at UTC+9. The bounds are renewed and
  // the trading store still gets the 0.
  EXPECT_EQ(journal.Take(),
            (Lines{"3 Recv Sever Time: 1970-1-1 9:0:0.", "UpdateDaylightBounds", "SetTradeServerTime 0"}));
}

TEST_F(CallbackTest, TheDictionaryFolderIsMadeBelowTheProgramFolderOrTheFailureLogged) {
  EXPECT_FALSE(home.Exists("dict"));
  di->OnRecvDict(&r.dict);
  EXPECT_TRUE(std::filesystem::is_directory(home.Path("dict")));
  EXPECT_EQ(journal.Take(), (Lines{"1 Recv Dict, Num:3", "ProcessDict dict"}));

  std::filesystem::remove(home.Path("dict"));
  // A plain file of the same name keeps the folder from being made. The empty folder has to be
  // removed first, or the file could not be written.
  home.Write("dict", "a file in the way");
  di->OnRecvDict(&r.dict);
  const Lines got = journal.Take();
  // Stops the test here if a line is missing, because the checks below index the list.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "1 Recv Dict, Num:3");
  // The error code depends on the system, so the start of the line is compared and the code is
  // just required not to be 0.
  EXPECT_EQ(got[1].rfind("1 create dict dir : fail. code=", 0), 0u) << got[1];
  EXPECT_NE(got[1], "1 create dict dir : fail. code=0");
  EXPECT_EQ(got[2], "ProcessDict dict");  // merged all the same
}

// Sends records through the program's own sink and reads each effect back from the store that
// should have it.
TEST_F(CallbackTest, TheProgramsSinkReachesTheHubTheConnectionStateAndTheTradingStore) {
  // A null sink puts the program's own one back in place of the recorder.
  di->SetSink(nullptr);
  CData* hub = CData::GetInstance();
  CState* state = CState::GetInstance();
  // Each window joins a different store, so the four lists at the end show which store posted
  // what.
  RecordingWindow hubWnd, stateWnd, quoteWnd, levelsWnd;
  hub->AddWnd(hubWnd.hwnd);
  state->AddWnd(stateWnd.hwnd);
  hub->GetMarketData()->AddWnd(quoteWnd.hwnd);
  hub->GetBuySellData()->AddWnd(levelsWnd.hwnd);

  ValueRecord connected{1};
  di->OnRecvDataSrcState(&connected);
  EXPECT_TRUE(state->IsDataSourceConnected());
  di->OnRecvDataSrcState(&r.dataSource);  // 0: disconnected, kind 33
  EXPECT_FALSE(state->IsDataSourceConnected());
  di->OnRecvPackageNum(&r.packages);
  EXPECT_EQ(hub->GetPackageCount(), 42);
  di->OnRecvNetFlow(&r.flow);
  EXPECT_EQ(hub->GetNetFlowTotal(), 1200);
  di->OnRecvNotifySnapshotNum(&r.snapshotNum);
  EXPECT_EQ(hub->GetSnapshotCount(), 42);
  r.codeRecord.codeId = 4711;
  // Minutes from midnight: 1260 / 60 = 21, the hour read back below.
  r.codeRecord.dayStartMinutes = 1260;
  di->OnRecvCodeRecord(&r.codeRecord);
  int hour = 0, minute = 0;
  EXPECT_TRUE(hub->GetCodeDayStart(4711, hour, minute));
  EXPECT_EQ(hour, 21);
  const BourseInfoEntry bourses[1] = {{{}, 0x80301}};
  BoursePacket packet{1, bourses};
  di->OnRecvBourseInfo(&packet);
  BourseInfoRecord bourse;
  EXPECT_TRUE(hub->CopyBourseInfo(0x80301, &bourse));
  di->OnRecvBuySell(&r.buySell);
  BuySellEntry levels;
  EXPECT_TRUE(hub->GetBuySellData()->CopyEntry(4711, &levels));
  // State 2, so that kind 3 is cleared.
  MarketStateRecord cleared{3, 2};
  di->OnRecvNotifyMarketState(&cleared);
  // The 2 in second place makes the 4 land in the other connection's state, read back below.
  NetStateRecord failed{4, 2, 0};
  di->OnRecvServerState(&failed);
  EXPECT_EQ(state->GetOtherNetState(), 4);
  di->OnRecvLoginState(&r.loginState);  // state -3: kind 22
  // Puts the wall clock in November 2023, in another year than the server time that follows.
  vclock::SetTestClock(1'700'000'000'000);
  di->OnRecvServerTime(1717171717);
  EXPECT_EQ(TradeDataTestAccess::Get(*CTradeData::GetInstance()).serverTime, 1717171717);
  // This is 02:00 on 10 March 2024 when read as UTC. It belongs to the year of the server time, so
  // the bounds follow that and not the wall clock.
  EXPECT_EQ(hub->GetDaylightStart(), 1710036000);
  // The posts are still queued until now, so the windows can be compared only after this.
  PumpMessages();

  using Posts = std::vector<std::pair<int, long long>>;
  // The report of a connected source adds no post of its own: kind 33 appears once, for the
  // disconnect. The login state travels with its kind as the value -3.
  EXPECT_EQ(Changes(stateWnd), (Posts{{33, 0}, {18, 0}, {39, 0}, {22, -3}}));
  EXPECT_EQ(Changes(hubWnd), (Posts{{20, 0}, {19, 0}}));
  EXPECT_EQ(Changes(quoteWnd), (Posts{{29, 0}}));
  EXPECT_EQ(Changes(levelsWnd), (Posts{{12, 4711}}));
}

}  // namespace
