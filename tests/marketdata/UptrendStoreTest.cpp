/*
 * Checks the store of per-minute price days: what a saved packet becomes, how live quotes extend
 * it, and how days are copied out, summarised, fed to formulas and cleared. Packets and quotes go
 * into the store, and the tests then look either at its own day records or at the copies a chart
 * would get. The clock matters throughout, since it decides how far a day is filled, so tests set
 * it before they save or read. The fixture gives its store to CData and runs under two zones; the
 * last test takes its days from a broker.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BrokerTestSupport.h"
#include "DictTestSupport.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/ServerTime.h"
#include "formula/FormulaTestSupport.h"
#include "marketdata/UptrendData.h"

namespace {

constexpr DWORD UptrendStoreD = 1717545600;  // 2024-06-05 00:00 UTC, a Wednesday: the day key of its session
constexpr int kUptrendStoreDay = 101;        // 09:00-15:00 UTC (summer, Wednesdays), kind 8
constexpr int kStock = 102;      // the same session, kind 1
constexpr int kAllDay = 103;     // a 24-hour day from 18:00 UTC (its code record)
constexpr DWORD UptrendStoreH = 3600;

// Makes codes_ public, so that tests can compare what is stored with what is copied out, and can
// also change or erase stored days.
struct OpenUptrend : CUptrendData {
  using CUptrendData::codes_;
};

// Pins TZ for the life of the object.
class UptrendStorePinnedZone {
 public:
  explicit UptrendStorePinnedZone(const char* tz) {
    // Copied before setenv, which may invalidate the pointer; had_ keeps an unset TZ apart from an
    // empty one.
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~UptrendStorePinnedZone() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

const char* const kUptrendStoreCalendar =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TIMEZONE>\n"
    "<WINTER><FX code=\"DAYC,STKC,\"><day week=\"2\" UPTREND=\"09:00:00\" UPTREND2=\"15:00:00\"/></FX></WINTER>\n"
    "<SUMMER><FX code=\"DAYC,STKC,\"><day week=\"2\" UPTREND=\"09:00:00\" UPTREND2=\"15:00:00\"/></FX></SUMMER>\n"
    "</TIMEZONE>\n";

// A packet point stamped with the end of minute `index` of the 09:00 session.
UptrendPacketPoint Point(int index, float price, float average, float volume) {
  // Index 1 is stamped 09:01:00. A negative index works through unsigned wrap-around: DWORD(-60) *
  // 60 amounts to minus 3600, which gives 08:00, an hour before the session.
  return UptrendPacketPoint{UptrendStoreD + 9 * UptrendStoreH + DWORD(index) * 60, price, average, volume};
}

class UptrendTest : public DictTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    zone = std::make_unique<UptrendStorePinnedZone>(GetParam());
    home.Write("config/gamename.xml", kUptrendStoreCalendar);
    home.Write("config/zkclt.ini", "[FUNCCTL]\nuptrend-1day=0\n");  // a day session: minute 0 on the key's date
    CConfig::GetInstance()->LoadTimeZones();
    CData::Stores stores;
    auto uptrend = std::make_unique<OpenUptrend>();
    // The plain pointer is taken before ownership moves to CData, and it is good for as long as
    // that instance lives.
    store = uptrend.get();
    stores.uptrend = std::move(uptrend);
    CData::CreateInstance(std::move(stores));
    File({Record(kUptrendStoreDay, u"DAYC", 1, 3, 8), Record(kStock, u"STKC", 1, 3, 1), Record(kAllDay, u"ALLD", 1, 3, 8)});
    CodeRecord allDay{};
    // Minute 1080 of the day, which is 18:00.
    allDay.codeId = kAllDay, allDay.dayStartMinutes = 18 * 60;
    Hub()->SaveCodeRecord(&allDay);
    // The default time is 10:00, an hour into the session; tests that need a finished day move to
    // 16:00 first.
    At(UptrendStoreD + 10 * UptrendStoreH);
  }
  void TearDown() override {
    // The market time belongs to the process, so it is cleared for the next test. The config goes
    // while its zone is still pinned.
    SetMarketServerTime(0);
    delete CConfig::GetInstance();
    zone.reset();
    DictTest::TearDown();
  }
  // The market server clock at `t`.
  static void At(DWORD t) {
    // The test clock takes milliseconds. Setting it and the server time together keeps both at t,
    // and the tick count goes back to 1000 each time, so no time passes until the next call.
    vclock::SetTestClock(std::int64_t(t) * 1000, 1000);
    SetMarketServerTime(t);
  }
  bool Save(int code, DWORD day, float prevClose, std::vector<UptrendPacketPoint> points, DWORD kept1 = 0,
            DWORD kept2 = 0) {
    // The packet points into the vector, which lives just for this call. The first kept value is
    // fixed at 7 so that a test can tell it from the other two.
    const UptrendPacket packet{code, day, prevClose, {7, kept1, kept2}, DWORD(points.size()), points.data()};
    return store->SaveUptrend(code, day, &packet);
  }
  // at() throws for a code or day that is not stored, where operator[] would quietly add an empty
  // one and change the store under test.
  UptrendPoint Slot(int code, DWORD day, int s) { return store->codes_.at(std::uint32_t(code)).days.at(day).points[s]; }
  int Count(int code, DWORD day) { return store->codes_.at(std::uint32_t(code)).days.at(day).count; }
  static MarketQuoteRecord Quote(int code, BYTE kind, DWORD time, float last, float curVolume) {
    MarketQuoteRecord q{};
    q.time = time, q.last = last, q.curVolume = curVolume;
    // The kind sits above the low 16 bits: kind 8 gives 0x80301, which is the 525057 that the
    // request check in ReadsOfSeveralDaysAndTheirSummary expects.
    q.typeKey = DWORD(kind) << 16 | 0x0301;
    q.codeId = code;
    return q;
  }

  OpenUptrend* store = nullptr;
  std::unique_ptr<UptrendStorePinnedZone> zone;
};

TEST_P(UptrendTest, ADaySavedAfterItsSessionIsFilledToItsLastMinute) {
  At(UptrendStoreD + 16 * UptrendStoreH);  // the session ended at 15:00
  EXPECT_FALSE(Save(9, UptrendStoreD, 100, {}));  // not in the dictionary
  RecordingWindow chart, board;
  store->AddWnd(chart.hwnd);
  Hub()->GetMarketData()->AddWnd(board.hwnd);
  ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD, 100,
                   {Point(1, 101, 100.5f, 3.9f), Point(2, 102, 101, 2), Point(1, 99, 99, 1) /* earlier: skipped */,
                    Point(5, 98, 100, 4), Point(-60, 90, 90, 9) /* outside the session */},
                   UptrendStoreD + 86400, UptrendStoreD - 86400));
  // Slots 0 to 360, one for each minute from 09:00 to 15:00 with both ends included.
  EXPECT_EQ(Count(kUptrendStoreDay, UptrendStoreD), 361);
  // Minutes without a point repeat the last price and average with volume 0, so slot 3 carries
  // slot 2's 102 and 101, and slot 360 still carries slot 5's 98. The integer value is the point's
  // volume cut to a whole number, 3.9 to 3, and in filled minutes it is the first point's 3.
  struct Row {
    int slot;
    DWORD time;
    float price, average, volume;
    int value;
  } rows[] = {
      {0, UptrendStoreD + 9 * UptrendStoreH, 100, 100, 0, 3},  // before the first point: the previous close, F = 3 (the first volume)
      {1, UptrendStoreD + 9 * UptrendStoreH + 60, 101, 100.5f, 3.9f, 3},
      {2, UptrendStoreD + 9 * UptrendStoreH + 120, 102, 101, 2, 2},
      {3, UptrendStoreD + 9 * UptrendStoreH + 180, 102, 101, 0, 3},
      {5, UptrendStoreD + 9 * UptrendStoreH + 300, 98, 100, 4, 4},
      {360, UptrendStoreD + 15 * UptrendStoreH, 98, 100, 0, 3},
  };
  for (const Row& r : rows) {
    const UptrendPoint p = Slot(kUptrendStoreDay, UptrendStoreD, r.slot);
    EXPECT_EQ(p.time, r.time) << r.slot;
    EXPECT_FLOAT_EQ(p.price, r.price) << r.slot;
    EXPECT_FLOAT_EQ(p.average, r.average) << r.slot;
    EXPECT_FLOAT_EQ(p.volume, r.volume) << r.slot;
    EXPECT_EQ(p.value, r.value) << r.slot;
  }
  const auto& day = store->codes_.at(kUptrendStoreDay).days.at(UptrendStoreD);
  EXPECT_FLOAT_EQ(day.high, 102);  // kind 8: prices only (the average 101 would not change it; 100.5 neither)
  // The refused 08:00 point had a price of 90, so a low of 98 shows that it did not reach the
  // range either.
  EXPECT_FLOAT_EQ(day.low, 98);
  EXPECT_FLOAT_EQ(day.maxVolume, 4);
  EXPECT_EQ((std::vector<DWORD>{day.kept[0], day.kept[1], day.kept[2]}), (std::vector<DWORD>{7, UptrendStoreD + 86400, UptrendStoreD - 86400}));
  PumpMessages();
  // One save sends each window one message: the chart gets the code, the board a general redraw
  // with -1.
  EXPECT_EQ(Changes(chart), (std::vector<std::pair<int, long long>>{{kKindUptrendStored, kUptrendStoreDay}}));
  EXPECT_EQ(Changes(board), (std::vector<std::pair<int, long long>>{{kKindRedrawAll, -1}}));
}

TEST_P(UptrendTest, HighAndLowTakeTheAverageOutsideTheForexKinds) {
  At(UptrendStoreD + 16 * UptrendStoreH);
  // Both codes get the same points, whose averages 105 and 95 lie outside the prices 101 and 99,
  // so any difference in the ranges comes from the kind.
  for (int code : {kUptrendStoreDay, kStock}) ASSERT_TRUE(Save(code, UptrendStoreD, 100, {Point(1, 101, 105, 1), Point(2, 99, 95, 1)}));
  EXPECT_FLOAT_EQ(store->codes_.at(kUptrendStoreDay).days.at(UptrendStoreD).high, 101);
  EXPECT_FLOAT_EQ(store->codes_.at(kStock).days.at(UptrendStoreD).high, 105);
  EXPECT_FLOAT_EQ(store->codes_.at(kStock).days.at(UptrendStoreD).low, 95);
  // No points at all: slot 0 is the previous close and so is every minute; F is the winter flag (0).
  ASSERT_TRUE(Save(kStock, UptrendStoreD - 7 * 86400, 50, {}));
  // Seven days earlier is a Wednesday too, so the calendar has a session for it.
  const auto& quiet = store->codes_.at(kStock).days.at(UptrendStoreD - 7 * 86400);
  EXPECT_FLOAT_EQ(quiet.high, 50);
  EXPECT_FLOAT_EQ(quiet.low, 50);
  EXPECT_FLOAT_EQ(quiet.maxVolume, 0);
  EXPECT_EQ(Slot(kStock, UptrendStoreD - 7 * 86400, 10).value, 0);
}

TEST_P(UptrendTest, APacketWithoutAPreviousCloseKeepsThePoints) {
  ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD, 100, {Point(1, 101, 100, 1)}));
  const UptrendPoint before = Slot(kUptrendStoreDay, UptrendStoreD, 1);
  // A previous close of 0 means that the points are not taken: the price 555 must not show up,
  // while the previous close and the kept values are still replaced.
  ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD, 0, {Point(1, 555, 555, 5)}, 11, 22));
  EXPECT_FLOAT_EQ(Slot(kUptrendStoreDay, UptrendStoreD, 1).price, before.price);
  const auto& day = store->codes_.at(kUptrendStoreDay).days.at(UptrendStoreD);
  EXPECT_EQ(day.prevClose, 0);
  EXPECT_EQ(day.kept[1], 11u);
  EXPECT_EQ(day.kept[2], 22u);
  // A day first seen that way keeps its 0xFF bytes.
  ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD - 86400, 0, {}));
  const auto& fresh = store->codes_.at(kUptrendStoreDay).days.at(UptrendStoreD - 86400);
  // All bytes 0xFF read as -1 in an int. As a float they are a NaN, which equals nothing, not even
  // itself, so the price is compared by its bits.
  EXPECT_EQ(fresh.count, -1);
  std::uint32_t bits;
  std::memcpy(&bits, &fresh.points[0].price, 4);
  EXPECT_EQ(bits, 0xFFFFFFFFu);
}

TEST_P(UptrendTest, TheHundredAndSecondCodeEvictsTheLeastRecentlyUsed) {
  std::vector<DictRecord> records;
  // Codes 1000 to 1101 are 102 in all, one more than the store holds, and they have to be in the
  // dictionary or Save would refuse them.
  for (int code = 1000; code < 1102; ++code) records.push_back(Record(DWORD(code), u"DAYC", 1, 3, 8));
  File(records);
  // Fills the store with exactly 101 codes. 1000 was saved first and not used since, so it has to
  // make room for 1101.
  for (int code = 1000; code < 1101; ++code) Save(code, UptrendStoreD, 100, {});
  EXPECT_EQ(store->GetCodeCount(), 101u);
  Save(1101, UptrendStoreD, 100, {});
  EXPECT_EQ(store->GetCodeCount(), 101u);
  EXPECT_EQ(store->codes_.count(1000), 0u);
}

TEST_P(UptrendTest, LiveQuotesExtendTheCurrentMinute) {
  RecordingWindow chart;
  store->AddWnd(chart.hwnd);
  std::vector<UptrendPacketPoint> points;
  // Sixty points and slot 0 make a count of 61, which ends at 10:00, exactly where the clock
  // stands.
  for (int i = 1; i <= 60; ++i) points.push_back(Point(i, 100, 100, 1));
  ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD, 100, points));  // up to 10:00
  ASSERT_TRUE(Save(kStock, UptrendStoreD, 100, points));
  ASSERT_EQ(Count(kUptrendStoreDay, UptrendStoreD), 61);
  // A quote belongs to the slot stamped with the end of its minute: 10:00:30 is 60 full minutes
  // after 09:00, so it goes to slot 61 and the count becomes 62. At 10:05:10 it is slot 66, and 62
  // to 65 are filled on the way. The average is the price itself for kind 8; for kind 1 it is
  // amount over volume, 4100 / 40 = 102.5.
  struct Step {
    int code;
    BYTE kind;
    DWORD time;
    float last, volume, dayVolume, dayAmount;
    int count, slot;
    float price, average, slotVolume;
  } steps[] = {
      {kUptrendStoreDay, 8, UptrendStoreD + 10 * UptrendStoreH + 30, 101, 2, 0, 0, 62, 61, 101, 101, 2},    // a new minute
      {kUptrendStoreDay, 8, UptrendStoreD + 10 * UptrendStoreH + 45, 102, 3, 0, 0, 62, 61, 102, 102, 5},    // the same minute adds its volume
      {kUptrendStoreDay, 8, UptrendStoreD + 10 * UptrendStoreH + 310, 103, 1, 0, 0, 67, 66, 103, 103, 1},   // a gap of four minutes
      {kStock, 1, UptrendStoreD + 10 * UptrendStoreH + 30, 101, 2, 40, 4100, 62, 61, 101, 102.5f, 2},  // day amount / day volume
      {kStock, 1, UptrendStoreD + 10 * UptrendStoreH + 90, 104, 2, 0, 0, 63, 62, 104, 102.5f, 2},      // no day volume: the previous average
  };
  for (const Step& s : steps) {
    MarketQuoteRecord q = Quote(s.code, s.kind, s.time, s.last, s.volume);
    q.volume = s.dayVolume, q.amount = s.dayAmount;
    store->UpdateLiveUptrend(s.code, &q);
    EXPECT_EQ(Count(s.code, UptrendStoreD), s.count) << s.time;
    const UptrendPoint p = Slot(s.code, UptrendStoreD, s.slot);
    EXPECT_EQ(p.time, UptrendStoreD + 9 * UptrendStoreH + DWORD(s.slot) * 60) << s.time;
    EXPECT_FLOAT_EQ(p.price, s.price) << s.time;
    EXPECT_FLOAT_EQ(p.average, s.average) << s.time;
    EXPECT_FLOAT_EQ(p.volume, s.slotVolume) << s.time;
    // Live minutes carry -1 here, while saved ones carry a whole volume.
    EXPECT_EQ(p.value, -1);
  }
  // A filled minute takes the price of the last quote before the gap, 102, and no volume.
  const UptrendPoint gap = Slot(kUptrendStoreDay, UptrendStoreD, 63);
  EXPECT_FLOAT_EQ(gap.price, 102);
  EXPECT_FLOAT_EQ(gap.volume, 0);
  EXPECT_EQ(gap.value, -1);

  // 16:00 is past the session, so neither the count nor the day's prices may move.
  MarketQuoteRecord outside = Quote(kUptrendStoreDay, 8, UptrendStoreD + 16 * UptrendStoreH, 999, 1);
  store->UpdateLiveUptrend(kUptrendStoreDay, &outside);
  EXPECT_EQ(Count(kUptrendStoreDay, UptrendStoreD), 67);
  // The last minute of the window: the quote's own time moves back a minute.
  MarketQuoteRecord closing = Quote(kUptrendStoreDay, 8, UptrendStoreD + 15 * UptrendStoreH + 30, 105, 1);
  store->UpdateLiveUptrend(kUptrendStoreDay, &closing);
  // 15:00:30 would fall in slot 361, one past the end. Moved back to 14:59:30 it lands in slot
  // 360. The change is made in the caller's own record, so a caller sees the new time afterwards.
  EXPECT_EQ(closing.time, UptrendStoreD + 15 * UptrendStoreH - 30);
  EXPECT_EQ(Count(kUptrendStoreDay, UptrendStoreD), 361);
  MarketQuoteRecord unknown = Quote(kAllDay, 8, UptrendStoreD + 10 * UptrendStoreH, 1, 1);
  store->UpdateLiveUptrend(kAllDay, &unknown);  // no day stored: nothing
  EXPECT_EQ(store->codes_.count(kAllDay), 0u);
  PumpMessages();
  // Five steps and the closing quote make six. The quote outside the session and the one for a
  // code without a day announce nothing, and the two saves send a different kind.
  std::size_t updates = 0;
  for (const auto& [kind, lParam] : Changes(chart)) updates += kind == kKindUptrendUpdated;
  EXPECT_EQ(updates, 6u);
}

// The chart's read at a quote: the running minute alone while nothing else changed, and then the
// same as a whole read; anything else asks for the whole read and leaves the caller's copy as it is.
TEST_P(UptrendTest, TheRunningMinuteAloneOnlyWhileNothingElseOfTheCodeChanged) {
  std::vector<UptrendPacketPoint> points;
  for (int i = 1; i <= 60; ++i) points.push_back(Point(i, 100, 100, 1));
  ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD, 100, points));  // up to 10:00
  ASSERT_TRUE(Save(kStock, UptrendStoreD, 100, points));
  std::vector<UptrendPacketPoint> other;
  // Sixty-two points give a count of 63, the same as the day has by the time this is saved, so a
  // comparison of counts alone would miss the change.
  for (int i = 1; i <= 62; ++i) other.push_back(Point(i, 100.5f, 100.5f, 2));  // up to the running minute
  const DWORD ten = UptrendStoreD + 10 * UptrendStoreH;
  auto quote = [&](int code, DWORD t, float last) {
    // The clock goes first, so that the store handles the quote with the market time already at
    // the quote's own.
    At(t);
    MarketQuoteRecord q = Quote(code, 8, t, last, 1);
    store->UpdateLiveUptrend(code, &q);
  };
  quote(kUptrendStoreDay, ten + 30, 101);  // minute 61 runs
  RequestSlot slot;
  auto whole = std::make_unique<UptrendResult>();
  auto read = std::make_unique<UptrendResult>();
  ASSERT_TRUE(store->GetUptrend(kUptrendStoreDay, 0, -1, read.get(), &slot, false, false));
  ASSERT_EQ(read->days[0].count, 62);
  // Compares the points byte by byte, up to the count since slots beyond it hold nothing of the
  // day, and then every summary value a chart draws from.
  auto same = [](const UptrendResult& a, const UptrendResult& b) {
    const UptrendDayResult &x = a.days[0], &y = b.days[0];
    return a.daysCopied == b.daysCopied && x.count == y.count &&
           std::memcmp(x.points.data(), y.points.data(), sizeof(UptrendPoint) * std::size_t(x.count)) == 0 &&
           x.high == y.high && x.low == y.low && x.maxVolume == y.maxVolume && a.maxHigh == b.maxHigh &&
           a.minLow == b.minLow && a.maxVolume == b.maxVolume && a.referenceClose == b.referenceClose;
  };
  // The steps run on one store, and each starts from the copy the step before left behind. A late
  // quote at 10:00:59 changes slot 61 while 62 is the last, so the last slot alone would not be
  // enough. At 10:03:20 the whole read fills the day up to slot 64, which is why the quote at
  // 10:03:25 can be read alone again.
  const struct {
    const char* step;
    std::function<void()> act;
    bool alone;
    float lastPrice = 0, high = 0, low = 0;  // the running minute's price and the day's range after a read alone
  } steps[] = {
      {"a quote inside the running minute", [&] { quote(kUptrendStoreDay, ten + 45, 103); }, true, 103, 103, 100},
      {"a lower one", [&] { quote(kUptrendStoreDay, ten + 50, 97.5f); }, true, 97.5f, 103, 97.5f},
      {"another code's quote", [&] { quote(kStock, ten + 55, 120); }, true, 97.5f, 103, 97.5f},
      {"a new minute", [&] { quote(kUptrendStoreDay, ten + 70, 98); }, false},
      {"inside that minute", [&] { quote(kUptrendStoreDay, ten + 80, 99); }, true, 99, 103, 97.5f},
      {"the day saved again, as long, with other prices", [&] { ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD, 100, other)); },
       false},
      {"a late quote of the minute before", [&] { quote(kUptrendStoreDay, ten + 59, 99); }, false},
      {"a quiet market, two minutes on", [&] { At(ten + 200); }, false},
      {"a quote after the quiet copy", [&] { quote(kUptrendStoreDay, ten + 205, 104); }, true, 104, 104, 99},  // the day as saved, then the late 99
  };
  for (const auto& s : steps) {
    s.act();
    // Kept to show that a refused read changes nothing, not even part of the copy.
    const UptrendResult before = *read;
    const bool alone = store->CopyRunningMinute(kUptrendStoreDay, read.get());
    EXPECT_EQ(alone, s.alone) << s.step;
    // Read after the short copy, as the measure for it. A whole read also fills the stored day up
    // to the current minute, so taking it first would change what the short copy finds.
    ASSERT_TRUE(store->GetUptrend(kUptrendStoreDay, 0, -1, whole.get(), &slot, false, false)) << s.step;
    if (alone) {
      const UptrendDayResult& day = read->days[0];
      EXPECT_FLOAT_EQ(day.points[std::size_t(day.count - 1)].price, s.lastPrice) << s.step;
      EXPECT_FLOAT_EQ(day.high, s.high) << s.step;
      EXPECT_FLOAT_EQ(day.low, s.low) << s.step;
      EXPECT_TRUE(same(*read, *whole)) << s.step << ": the read alone equals the whole read";
    } else {
      EXPECT_TRUE(same(*read, before)) << s.step << ": nothing copied";
      *read = *whole;  // as the chart does: the whole read
    }
  }
  // A read of two days is always taken whole.
  ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD - 86400, 100, points));
  ASSERT_TRUE(store->GetUptrend(kUptrendStoreDay, 0, -2, read.get(), &slot, false, false));
  ASSERT_EQ(read->daysCopied, 2);
  quote(kUptrendStoreDay, ten + 210, 105);
  // The quote falls in the newest day's running minute, so it is the second day in the copy that
  // rules out the short read.
  EXPECT_FALSE(store->CopyRunningMinute(kUptrendStoreDay, read.get()));
}

TEST_P(UptrendTest, ReadsOfSeveralDaysAndTheirSummary) {
  BindFakes();
  At(UptrendStoreD + 16 * UptrendStoreH);
  // Each day can be told apart by its number d: the previous close and the price are 100 + d and
  // the volume is d + 1, so the newest day has 100, 100 and 1.
  for (int d = 0; d < 12; ++d) {
    ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD - DWORD(d) * 86400, 100 + float(d), {Point(1, 100 + float(d), 100, float(d + 1))}));
  }
  FakeKDataLibrary::ResetBoth();
  auto out = std::make_unique<UptrendResult>();
  // 31 is the request id, which turns up again in the request sent further down.
  RequestSlot slot{0, 0, 31};
  // A negative count reads back from the given day, newest first. Days 0 to 2 have prices up to
  // 102 and volumes up to 3, which are the maxima over all the blocks.
  ASSERT_TRUE(store->GetUptrend(kUptrendStoreDay, UptrendStoreD, -3, out.get(), &slot, false, false));
  EXPECT_EQ(out->daysCopied, 3);
  EXPECT_EQ((std::vector<DWORD>{out->days[0].dayKey, out->days[1].dayKey, out->days[2].dayKey}),
            (std::vector<DWORD>{UptrendStoreD, UptrendStoreD - 86400, UptrendStoreD - 2 * 86400}));
  EXPECT_FLOAT_EQ(out->referenceClose, 100);  // block 0's for a backward read
  EXPECT_FLOAT_EQ(out->maxHigh, 102);
  EXPECT_FLOAT_EQ(out->maxVolume, 3);
  // A positive count reads forward, oldest first, so the newest day is now the last block. Either
  // way the reference close is the newest day's, 100.
  ASSERT_TRUE(store->GetUptrend(kUptrendStoreDay, UptrendStoreD - 2 * 86400, 3, out.get(), &slot, false, false));
  EXPECT_EQ(out->days[2].dayKey, UptrendStoreD);
  EXPECT_FLOAT_EQ(out->referenceClose, 100);  // the last block's for a forward read
  ASSERT_TRUE(store->GetUptrend(kUptrendStoreDay, UptrendStoreD, -30, out.get(), &slot, false, false));
  EXPECT_EQ(out->daysCopied, 10);  // never more than ten
  EXPECT_FALSE(store->GetUptrend(kUptrendStoreDay, UptrendStoreD + 86400, -3, out.get(), &slot, false, false));  // a day not held
  // The reads so far had the request flag off, so nothing may have gone to the library, not even
  // for the day that is not held.
  EXPECT_TRUE(FakeKDataLibrary::Candle().Calls().empty());

  // Day 0 with a request and without today: yesterday is asked for and read.
  At(UptrendStoreD + 10 * UptrendStoreH);
  ASSERT_TRUE(store->GetUptrend(kUptrendStoreDay, 0, -1, out.get(), &slot, true, false));
  EXPECT_EQ(out->days[0].dayKey, UptrendStoreD - 86400);
  const auto calls = FakeKDataLibrary::Candle().CallsOf(3);
  ASSERT_EQ(calls.size(), 1u);
  UptrendRequest sent;
  // The recorded call is raw bytes, so it is copied into a real request rather than cast.
  std::memcpy(&sent, calls[0].bytes.data(), sizeof sent);
  EXPECT_EQ((std::vector<long long>{sent.requestId, sent.typeKey, sent.codeId, sent.dayKey, sent.days}),
            (std::vector<long long>{31, 525057, kUptrendStoreDay, UptrendStoreD - 86400, -1}));
  // Day 0 with today: today is not stored (after the fresh store below), so the newest day is read.
  store->codes_.at(kUptrendStoreDay).days.erase(UptrendStoreD);
  ASSERT_TRUE(store->GetUptrend(kUptrendStoreDay, 0, -1, out.get(), &slot, false, true));
  EXPECT_EQ(out->days[0].dayKey, UptrendStoreD - 86400);
}

TEST_P(UptrendTest, CopiesRunOnWhileTheMarketIsQuietAndShowAReadableRange) {
  std::vector<UptrendPacketPoint> points;
  for (int i = 1; i <= 60; ++i) points.push_back(Point(i, 100, 100, 1));
  ASSERT_TRUE(Save(kUptrendStoreDay, UptrendStoreD, 100, points));  // up to 10:00
  At(UptrendStoreD + 10 * UptrendStoreH + 300);                     // five minutes later
  UptrendDayResult day;
  ASSERT_TRUE(store->CopyUptrendDay(kUptrendStoreDay, UptrendStoreD, &day));
  // 10:05 is minute 65, and the minute after it is slot 66, so the count is 67.
  EXPECT_EQ(day.count, 67);  // to the minute after now
  EXPECT_EQ(day.points[66].time, UptrendStoreD + 10 * UptrendStoreH + 360);
  EXPECT_FLOAT_EQ(day.points[66].volume, 0);
  EXPECT_EQ(Count(kUptrendStoreDay, UptrendStoreD), 67);  // the stored day keeps the fill
  At(UptrendStoreD + 20 * UptrendStoreH);                  // long after the session: never past its end
  ASSERT_TRUE(store->CopyUptrendDay(kUptrendStoreDay, UptrendStoreD, &day));
  EXPECT_LE(day.count, 361);
  day.capacity = 10;  // a smaller buffer takes what fits
  ASSERT_TRUE(store->CopyUptrendDay(kUptrendStoreDay, UptrendStoreD, &day));
  EXPECT_EQ(day.count, 10);

  // Each row sets the stored range and gives what the copy shows. In the first, 0.31 - 0.305 is
  // under 3 % of the price, so the low drops to 0.31 * 0.97 = 0.3007; in the second the range is
  // wide enough and stays. A flat 12 is shown down to 11.88, which leaves a chart some height to
  // draw in.
  struct Range {
    float prevClose, high, low, maxVolume;
    float shownLow, shownVolume;
  } ranges[] = {
      {0.3f, 0.31f, 0.305f, 5, 0.31f * 0.97f, 5},  // below 0.5 with a range under 3 %
      {0.3f, 0.4f, 0.3f, 5, 0.3f, 5},
      {2, 2.01f, 2.005f, 0, 2.01f * 0.99f, 1},      // 0.5 to 5 under 1 %; a max volume of 0 shows as 1
      {10, 12, 12, 5, 12 * 0.99f, 5},               // 5 and above, flat
      {10, 12, 11, 5, 11, 5},
  };
  for (const Range& r : ranges) {
    At(UptrendStoreD + 16 * UptrendStoreH);
    // A reference, so the values are written straight into the stored day, and the last check of
    // the loop can see whether the copy altered them.
    auto& stored = store->codes_.at(kUptrendStoreDay).days.at(UptrendStoreD);
    stored.prevClose = r.prevClose, stored.high = r.high, stored.low = r.low, stored.maxVolume = r.maxVolume;
    // The capacity was cut to 10 above and the copy keeps to it, so it is set back to full size.
    day.capacity = UptrendDayResult::kSlots;
    ASSERT_TRUE(store->CopyUptrendDay(kUptrendStoreDay, UptrendStoreD, &day));
    EXPECT_FLOAT_EQ(day.low, r.shownLow) << r.prevClose << " " << r.high;
    EXPECT_FLOAT_EQ(day.maxVolume, r.shownVolume) << r.prevClose;
    EXPECT_FLOAT_EQ(stored.low, r.low);  // the stored day is not changed
  }
}

TEST_P(UptrendTest, FormulasRunOverTheCopiedDaysOldestFirstAndClearsFreeTheCode) {
  UseTestServices();
  // The formula just returns the close, so its output shows directly which bar stands where.
  Hub()->GetKLineData()->AddFormula(MakeRecord(u"ECHO", u"A:C;").release());
  At(UptrendStoreD + 16 * UptrendStoreH);
  // Three Wednesdays (the calendar's session day), a week apart.
  for (int d = 0; d < 3; ++d) {
    const DWORD key = UptrendStoreD - DWORD(d) * 7 * 86400;
    // One point at 09:01, priced 200 for the newest day, 201 a week back and 202 two weeks back.
    // The prices differ so that the order of the days can be read from the result.
    ASSERT_TRUE(Save(kUptrendStoreDay, key, 100, {{key + 9 * UptrendStoreH + 60, 200 + float(d), 1, 1}}));
  }
  auto out = std::make_unique<UptrendResult>();
  ASSERT_TRUE(store->GetUptrend(kUptrendStoreDay, UptrendStoreD, -3, out.get(), nullptr, false, false));
  ASSERT_EQ(out->days[2].count, 361);
  IndicatorResultSet result;
  ASSERT_TRUE(store->RunFormula(u"ECHO", out.get(), &result));
  ASSERT_EQ(result.lineCount, 1);
  // The oldest day (two weeks back, price 202 at its minute 1) comes first.
  EXPECT_DOUBLE_EQ(result.lines[0].values[1], 202);
  EXPECT_DOUBLE_EQ(result.lines[0].values[361 + 1], 201);
  EXPECT_DOUBLE_EQ(result.lines[0].values[2 * 361 + 1], 200);
  EXPECT_GE(store->GetBarBufferCapacity(), 3 * 361 + 1);
  // A result without valid days is refused rather than run over leftover points.
  out->daysCopied = -1;
  EXPECT_FALSE(store->RunFormula(u"ECHO", out.get(), &result));
  SetFormulaServices({});

  BindFakes();
  // Throws away the lines logged so far, so that the check at the end sees what ClearData wrote.
  journal.TakeLog();
  store->ClearData(kUptrendStoreDay);
  EXPECT_EQ(store->codes_.count(kUptrendStoreDay), 0u);
  // Clearing also tells the library, so the freed code and the one recorded call have to be
  // checked together.
  const auto clears = FakeKDataLibrary::Candle().CallsOf(12);
  ASSERT_EQ(clears.size(), 1u);
  ClearDataRequest sent;
  std::memcpy(&sent, clears[0].bytes.data(), sizeof sent);
  EXPECT_EQ((std::vector<int>{sent.dataKind, sent.klineType, sent.codeId}), (std::vector<int>{1, 0, kUptrendStoreDay}));
  const auto log = journal.TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "3 ClearData, "), log.end());
}

// Live quotes and packets for 20 codes on the library thread while the UI thread reads ten days
// and runs formulas.
TEST_P(UptrendTest, TheLibraryThreadFilesWhileTheUiThreadReads) {
  g_nLogLevel = 0;
  UseTestServices();
  Hub()->GetKLineData()->AddFormula(MakeRecord(u"ECHO", u"A:C;").release());
  std::vector<DictRecord> records;
  for (int code = 200; code < 220; ++code) records.push_back(Record(DWORD(code), u"DAYC", 1, 3, 8));
  File(records);
  std::atomic<bool> done{false};
  std::thread library([&] {
    for (int round = 0; round < 12; ++round) {
      for (int code = 200; code < 220; ++code) {
        // Twelve rounds over eleven days: the last round comes back to the first day, so a stored
        // day is also replaced while the other thread may be reading it.
        Save(code, UptrendStoreD - DWORD(round % 11) * 86400, 100, {Point(1 + round, 101, 100, 1)});
        MarketQuoteRecord q = Quote(code, 8, UptrendStoreD + 10 * UptrendStoreH + DWORD(round) * 60, 102, 1);
        store->UpdateLiveUptrend(code, &q);
      }
    }
    done.store(true);
  });
  auto out = std::make_unique<UptrendResult>();
  IndicatorResultSet result;
  int reads = 0;
  // At least 50 reads are made even if the library thread finishes early, and the codes are taken
  // in turn, 200 to 219.
  while (!done.load() || reads < 50) {
    // Early reads may find nothing stored yet, and the formula then has nothing to run on.
    if (store->GetUptrend(200 + reads % 20, UptrendStoreD, -10, out.get(), nullptr, false, true))
      store->RunFormula(u"ECHO", out.get(), &result);
    ++reads;
  }
  library.join();
  // Twenty codes stay well under the store's 101, so none may have been evicted.
  EXPECT_EQ(store->GetCodeCount(), 20u);
  SetFormulaServices({});
}

// Expected times are written in UTC for both zones, so a result that depends on the machine's zone
// fails under at least one of them.
INSTANTIATE_TEST_SUITE_P(Zones, UptrendTest, ::testing::Values("CST-8", "UTC0"));

class UptrendBrokerTest : public WithBroker<DictTest> {};

TEST_F(UptrendBrokerTest, ThreeDaysFromTheBroker) {
  Advance(30);  // 10:00:30: inside a minute, so a second more or less changes nothing
  ASSERT_TRUE(BindToBroker());
  // The dictionary arrives after the bind, and the store refuses codes that are not in it, so the
  // test waits for the code first.
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(0x313031); }));
  CUptrendData* store = CData::GetInstance()->GetUptrendData();
  RecordingWindow chart;
  store->AddWnd(chart.hwnd);
  auto out = std::make_unique<UptrendResult>();
  RequestSlot slot{0, 0, NextMarketRequestId()};
  // Nothing is stored yet, so the read fails, but with the request flag on it asks the broker for
  // the days.
  EXPECT_FALSE(store->GetUptrend(0x313031, 0, -3, out.get(), &slot, true, true));
  // Days arrive one message at a time, so the messages are counted until three have been stored.
  ASSERT_TRUE(PumpUntil([&] {
    int stored = 0;
    for (const auto& r : chart.Of(0x401)) stored += r.wParam == kKindUptrendStored;
    return stored >= 3;
  }));
  ASSERT_TRUE(store->GetUptrend(0x313031, 0, -3, out.get(), nullptr, false, true));
  ASSERT_EQ(out->daysCopied, 3);
  const std::int64_t now = clock.Now();
  // Adding 21600 seconds, six hours, moves the change of day to 18:00 UTC: from then on the key is
  // the next date.
  const DWORD today = DWORD((now + 21600) / 86400 * 86400);  // the terminal's trading-day rule
  EXPECT_EQ(out->days[0].dayKey, today);
  EXPECT_EQ(out->days[1].dayKey, today - 86400);
  EXPECT_EQ(out->days[2].dayKey, today - 2 * 86400);
  // The minute now running, counted from the session's start six hours before the key. At 10:00:30
  // that is 57630 / 60 = 960 full minutes, so minute 961, and with slot 0 the count is 962.
  const std::int64_t begun = (now - (std::int64_t(today) - 21600)) / 60 + 1;  // from 18:00 UTC
  EXPECT_EQ(out->days[0].count, begun + 1) << out->days[0].points[std::size_t(out->days[0].count - 1)].time << " now " << now << " server " << GetMarketServerTime();
  EXPECT_EQ((std::vector<DWORD>{out->days[0].kept[1], out->days[0].kept[2]}), (std::vector<DWORD>{0, 0}));
  // The last two kept values are the keys of the next and the previous day. For the newest day
  // both are 0.
  EXPECT_EQ((std::vector<DWORD>{out->days[1].kept[1], out->days[1].kept[2]}), (std::vector<DWORD>{today, today - 2 * 86400}));
  EXPECT_EQ(out->days[2].kept[1], today - 86400);
}

}  // namespace
