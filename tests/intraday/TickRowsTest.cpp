// The tick lists' row model: texts, price colour and arrow of a tick against the one before,
// row slots in both orders and the time-column title with the user's time zone.
#include <gtest/gtest.h>

#include "intraday/TickRows.h"
#include "marketdata/Data.h"
#include "marketdata/TimeHelpers.h"
#include "support/TempHome.h"

namespace {

constexpr DWORD kNoon = 1717588800;  // 2024-06-05 12:00:00 UTC

TickRecord Tick(float price, float volume = 3, char side = 0, DWORD time = kNoon) {
  TickRecord t;
  t.time = time, t.price = price, t.volume = volume;
  t.kept[0] = BYTE(side);
  return t;
}

// The zone is the hub's, which tells its windows and stores the user's choice: both stay in the
// test's own program folder.
class TickRowsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetTimeZone(0);
    CData::DeleteInstance();
  }
  TempHome home;
};

TEST_F(TickRowsTest, AMoveColoursThePriceAndPicksTheArrowByTheRedUpFlag) {
  const TickRecord before = Tick(2350.10f);
  const struct {
    const char* what;
    float price;
    bool redUp;
    int entry;
    UINT arrow;
  } rows[] = {
      {"rise, red up", 2350.25f, true, kTickRedEntry, kTickArrowUpRed},
      {"fall, red up", 2349.90f, true, kTickGreenEntry, kTickArrowDownGreen},
      {"rise, green up", 2350.25f, false, kTickGreenEntry, kTickArrowUpGreen},
      {"fall, green up", 2349.90f, false, kTickRedEntry, kTickArrowDownRed},
      {"flat, red up", 2350.10f, true, kTickLevelEntry, 0},
      {"flat, green up", 2350.10f, false, kTickLevelEntry, 0},
  };
  for (const auto& r : rows) {
    const TickRowView row = MakeTickRow(Tick(r.price), &before, 2, 2, r.redUp, 8);
    EXPECT_EQ(row.priceEntry, r.entry) << r.what;
    EXPECT_EQ(row.arrow, r.arrow) << r.what;
  }
}

TEST_F(TickRowsTest, WithoutAnEarlierTickThePriceIsLevelAndHasNoArrow) {
  for (bool redUp : {true, false}) {
    const TickRowView row = MakeTickRow(Tick(2350.25f), nullptr, 2, 2, redUp, 1);
    EXPECT_EQ(row.priceEntry, kTickLevelEntry);
    EXPECT_EQ(row.arrow, 0u);
  }
}

TEST_F(TickRowsTest, TheArrowFollowsWholePointsAndTheColourTheDictionaryDecimals) {
  // A move below one point of the product's decimals but above the dictionary's tolerance: coloured,
  // no arrow; and the other way round.
  const TickRecord before = Tick(1.0000f);
  const TickRowView colouredOnly = MakeTickRow(Tick(1.0030f), &before, 2, 3, true, 8);
  EXPECT_EQ(colouredOnly.priceEntry, kTickRedEntry);
  EXPECT_EQ(colouredOnly.arrow, 0u);
  const TickRowView arrowOnly = MakeTickRow(Tick(1.0060f), &before, 2, 1, true, 8);
  EXPECT_EQ(arrowOnly.priceEntry, kTickLevelEntry);
  EXPECT_EQ(arrowOnly.arrow, kTickArrowUpRed);
}

TEST_F(TickRowsTest, TextsByProductType) {
  const struct {
    int type;
    char side;
    const char16_t* volume;
  } rows[] = {
      {1, 'B', u"3  B"},
      {1, 0, u"3    "},
      {2, 'S', u"3  "},
      {4, 'B', u""},
      {8, 0, u""},
  };
  for (const auto& r : rows) {
    const TickRowView row = MakeTickRow(Tick(2350.5f, 3, r.side), nullptr, 2, 2, true, r.type);
    EXPECT_EQ(row.volume, CString(r.volume)) << r.type;
    EXPECT_EQ(row.price, CString(u"2350.50")) << r.type;
    EXPECT_EQ(HasTickVolumeColumn(r.type), r.type != 4 && r.type != 8) << r.type;
  }
  EXPECT_EQ(MakeTickRow(Tick(1.5f, 1250000), nullptr, 4, 4, true, 1).volume, CString(u"1.25M    "));
}

TEST_F(TickRowsTest, TimesAreShownInTheUsersZone) {
  const struct {
    int zone;
    DWORD time;
    const char16_t* text;
  } rows[] = {
      {0, kNoon + 61, u"12:01:01"},
      {8, kNoon + 61, u"20:01:01"},
      {-5, kNoon + 61, u"07:01:01"},
      {8, 0, u"00:00:00"},  // no time: every field zero, whatever the zone
  };
  for (const auto& r : rows) {
    SetTimeZone(r.zone);
    EXPECT_EQ(MakeTickRow(Tick(1, 1, 0, r.time), nullptr, 2, 2, true, 8).time, CString(r.text)) << r.zone;
  }
}

TEST_F(TickRowsTest, RowSlotsPutTheNewestOrTheOldestAtTheTop) {
  // Records 10..13 visible.
  const struct {
    int i;
    bool oldestFirst;
    int slot;
  } rows[] = {{13, false, 0}, {10, false, 3}, {10, true, 0}, {13, true, 3}, {11, false, 2}, {11, true, 1}};
  for (const auto& r : rows) EXPECT_EQ(TickRowSlot(r.i, 10, 4, r.oldestFirst), r.slot) << r.i << ' ' << r.oldestFirst;
}

TEST_F(TickRowsTest, TheTitleShowsTheZoneWithItsSign) {
  const struct {
    const char16_t* title;
    int zone;
    const char16_t* shown;
  } rows[] = {
      {u"Time(GMT+d)", 8, u"Time(GMT+8)"},
      {u"Time(GMT+d)", -5, u"Time(GMT-5)"},
      {u"Time(GMT+d)", 0, u"Time(GMT+0)"},
      {u"Time", 8, u"Time"},
      // The configured text is never a format: its own specifiers stay as they are.
      {u"%s%n(GMT+d)%d", 12, u"%s%n(GMT+12)%d"},
  };
  for (const auto& r : rows) EXPECT_EQ(FormatTickListTitle(r.title, r.zone), CString(r.shown)) << r.zone;
}

}  // namespace
