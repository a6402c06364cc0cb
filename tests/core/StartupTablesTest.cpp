// The program's fixed tables: indicator decimals and levels, the chart title-bar buttons, the
// chart state fields with their defaults and restore step, and the fixed texts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "core/ChartStateField.h"
#include "core/IndicatorInfo.h"
#include "core/Log.h"
#include "core/StartupConstants.h"
#include "core/StatsEventNames.h"
#include "core/TitleButtons.h"
#include "platform/win/ByteReader.h"
#include "support/TempHome.h"

namespace {

// --- IndicatorInfo -------------------------------------------------------------------------

TEST(IndicatorInfoTest, EveryRowHasItsGroupsDigitsAndLevels) {
  // Indicators with the same decimals are listed together; the test looks each one up by name, so
  // the order here does not matter.
  struct Group {
    int digitsA, digitsB;
    bool levels;
    std::vector<const char16_t*> rows;
  };
  const Group groups[] = {
      {2, 4, false, {u"DDI", u"STD", u"TRIX", u"DPO", u"SRDM", u"RCCD", u"SRMI", u"ZDZB"}},
      {0, 2, false, {u"DMI", u"VMACD", u"CCI", u"SI", u"ROC", u"VROC", u"ARBR", u"CR", u"VR", u"OBV", u"PVT",
                     u"SOBV", u"WVAD", u"AMOUNT", u"OI", u"VOL", u"AD", u"SHORT", u"LONG"}},
      {0, 2, true, {u"KD", u"KDJ", u"LW&R", u"RSI", u"SLOWKD", u"VRSI", u"W&R", u"MFI"}},
      {-1, -1, false, {u"DMA", u"MACD", u"MTM", u"B3612", u"ASI", u"ATR", u"MI", u"MICD"}},
      {1, 2, false, {u"PRICEOSC", u"BIAS", u"RC", u"QHLSR"}},
      {3, 4, false, {u"DBCD", u"QSS"}},
      {2, 2, false, {u"PSY"}},
      {2, 3, false, {u"BDDTQ"}},
  };
  // Counts the rows looked up. The 51 names must equal the table's size, so an indicator added to
  // the table without being listed here fails the test.
  int total = 0;
  for (const Group& g : groups) {
    for (const char16_t* name : g.rows) {
      SCOPED_TRACE(CString(name).ToUtf8());
      const IndicatorInfo* info = FindIndicatorInfo(name);
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->digitsA, g.digitsA);
      EXPECT_EQ(info->digitsB, g.digitsB);
      EXPECT_EQ(info->levelCount, g.levels ? 5 : 0);
      // Compares pointers: the eight indicators with levels share one array, and a change to it
      // reaches them all.
      EXPECT_EQ(info->levels, g.levels ? IndicatorLevels : nullptr);
      ++total;
    }
  }
  EXPECT_EQ(total, kIndicatorInfoCount);
}

TEST(IndicatorInfoTest, TableOrderAndUniqueNames) {
  const char16_t* order[] = {u"DDI",   u"DMI",  u"DMA",  u"MACD", u"MTM",   u"PRICEOSC", u"STD",  u"TRIX",
                             u"VMACD", u"BIAS", u"B3612", u"CCI", u"DBCD",  u"DPO",      u"KD",   u"KDJ",
                             u"LW&R",  u"SI",   u"ROC",  u"RSI",  u"SLOWKD", u"SRDM",    u"VROC", u"VRSI",
                             u"W&R",   u"ARBR", u"CR",   u"PSY",  u"VR",    u"ASI",      u"OBV",  u"PVT",
                             u"SOBV",  u"WVAD", u"AMOUNT", u"MFI", u"OI",   u"VOL",      u"ATR",  u"AD",
                             u"MI",    u"MICD", u"RC",   u"RCCD", u"SRMI",  u"ZDZB",     u"QHLSR", u"QSS",
                             u"SHORT", u"LONG", u"BDDTQ"};
  // Stops here if the lengths differ, because the loop below indexes both lists with the same
  // counter.
  ASSERT_EQ(std::size(order), IndicatorInfoTable.size());
  // A set drops duplicates, so equal sizes prove that each name occurs once and a lookup by name
  // has one possible answer.
  std::set<CString> names;
  for (std::size_t i = 0; i < IndicatorInfoTable.size(); ++i) {
    EXPECT_EQ(CString(IndicatorInfoTable[i].name), CString(order[i])) << "row " << i + 1;
    names.insert(IndicatorInfoTable[i].name);
  }
  EXPECT_EQ(names.size(), IndicatorInfoTable.size());
  // Indexes count from 0 while the failure message above counts from 1, so RCCD at 43 is row 44.
  EXPECT_EQ(CString(IndicatorInfoTable[43].name), u"RCCD");
  EXPECT_EQ(CString(IndicatorInfoTable[44].name), u"SRMI");
}

TEST(IndicatorInfoTest, Lookups) {
  struct Case {
    const char16_t* name;
    bool found;
    int digitsA, digitsB, levelCount;
  };
  // The lookup is exact, so "kdj" is not found. MACD shows that -1 decimals belong to a row that
  // exists, whereas an unknown name gives a null pointer.
  const Case cases[] = {
      {u"KDJ", true, 0, 2, 5},
      {u"MACD", true, -1, -1, 0},
      {u"kdj", false, 0, 0, 0},
      {u"XYZ", false, 0, 0, 0},
      {u"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const IndicatorInfo* info = FindIndicatorInfo(c.name);
    ASSERT_EQ(info != nullptr, c.found) << CString(c.name).ToUtf8();
    if (!info) continue;
    EXPECT_EQ(info->digitsA, c.digitsA);
    EXPECT_EQ(info->digitsB, c.digitsB);
    EXPECT_EQ(info->levelCount, c.levelCount);
  }
  const IndicatorInfo* kdj = FindIndicatorInfo(u"KDJ");
  // The array carries no end mark; its length comes from levelCount, 5 here.
  EXPECT_EQ(std::vector<float>(kdj->levels, kdj->levels + 5), (std::vector<float>{0, 20, 50, 80, 100}));
}

// --- Title-bar buttons ---------------------------------------------------------------------

TEST(TitleButtonsTest, ThreeTablesMakeSixteenButtons) {
  std::vector<const TitleButtonDef*> built;
  // Goes through a table from its last row to its first. The counter is a signed int because an
  // unsigned one would never fall below 0 and the loop would not end.
  auto walk = [&](const auto& table) {
    for (int i = int(table.size()) - 1; i >= 0; --i) built.push_back(&table[std::size_t(i)]);
  };
  walk(TitleButtonsA);
  walk(TitleButtonsB);
  walk(TitleButtonsC);
  EXPECT_EQ(built.size(), 16u);
  for (const TitleButtonDef* b : built) {
    EXPECT_EQ(b->reserved1, -1);
    EXPECT_EQ(b->reserved2, -1);
    EXPECT_TRUE(b->text.IsEmpty());
    // Button 26 occurs in more than one table and must have the same picture and text wherever it
    // does.
    if (b->buttonId == 26) {
      EXPECT_EQ(b->bitmapId, 606);
      EXPECT_EQ(b->textId, 4158);
    }
  }
  for (const TitleButtonDef* first : {&TitleButtonsA[0], &TitleButtonsB[0], &TitleButtonsC[0]}) {
    EXPECT_EQ(first->bitmapId, 302);
    EXPECT_EQ(first->textId, 6140);
  }
  // The last row of each table is the first button built.
  EXPECT_EQ(built[0]->buttonId, 26);
  // The positions depend on the table lengths: 7 is the first button after table A and 9 the first
  // after table B, so A has seven rows, B two and C the remaining seven.
  EXPECT_EQ(built[7]->buttonId, 26);
  EXPECT_EQ(built[9]->buttonId, 36);
}

// --- Chart state fields --------------------------------------------------------------------

TEST(ChartStateFieldTest, SizesAndSharedDefaults) {
  // A field's position in its list is the identifier used when restoring, so inserting a size in
  // the middle would give the later fields new identifiers.
  EXPECT_EQ(std::vector<int>(std::begin(kFenShiStateFieldSizes), std::end(kFenShiStateFieldSizes)),
            (std::vector<int>{16, 8, 4, 8, 144}));
  EXPECT_EQ(std::vector<int>(std::begin(kKLineStateFieldSizes), std::end(kKLineStateFieldSizes)),
            (std::vector<int>{52, 24, 4, 8, 4, 144}));
  EXPECT_EQ(std::vector<int>(std::begin(kTickStateFieldSizes), std::end(kTickStateFieldSizes)),
            (std::vector<int>{16, 16, 8, 144}));

  StateFieldBytes d16 = MakeStateDefault16();
  ASSERT_EQ(d16.size(), 16u);
  // The 16 bytes are two 32-bit integers and a double, 4 + 4 + 8. Ok() confirms that reading did
  // not run past the end.
  ByteReader r16(d16);
  EXPECT_EQ(r16.I32(), 0);
  EXPECT_EQ(r16.I32(), 1);
  EXPECT_EQ(r16.F64(), 3.0);
  EXPECT_TRUE(r16.Ok());

  StateFieldBytes d8 = MakeStateDefault8();
  ASSERT_EQ(d8.size(), 8u);
  ByteReader r8(d8);
  EXPECT_EQ(r8.I32(), 1);
  EXPECT_EQ(r8.I32(), 0);

  StateFieldBytes d144 = MakeStateDefault144();
  ASSERT_EQ(d144.size(), 144u);
  for (std::size_t i = 0; i < d144.size(); ++i) {
    const std::uint8_t expected = i == 136 || i == 138 ? 0xFF : 0;  // 0x00FF00FF little-endian
    EXPECT_EQ(d144[i], expected) << "byte " << i;
  }
}

// Builds a table of five fields whose apply step only records the bytes it is handed, so a test
// can see exactly what a restore would pass on.
class ChartStateRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"state.txt"));
    g_nLogLevel = 2;
    // The intraday chart's table: the shared makers where they fit.
    for (int size : kFenShiStateFieldSizes) {
      ChartStateField f;
      f.size = size;
      if (size == 144) f.makeDefault = MakeStateDefault144;
      else if (size == 8) f.makeDefault = MakeStateDefault8;
      else f.makeDefault = [size] { return StateFieldBytes(std::size_t(size), 0); };
      // Captures the fixture, which owns the table and so outlives these callbacks.
      f.apply = [this](const StateFieldBytes& v) { applied.push_back(v); };
      table.push_back(f);
    }
  }
  void TearDown() override { g_nLogLevel = 0; }
  int LogLines(const std::string& part) {
    std::istringstream in(home.Read("log/state.txt"));
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
  }

  TempHome home;
  std::vector<ChartStateField> table;
  std::vector<StateFieldBytes> applied;
};

TEST_F(ChartStateRestoreTest, SavedBytesLieOverTheDefault) {
  struct Case {
    int length;
    std::size_t savedUpTo;  // bytes taken from the record
  };
  // A short record replaces only the start: with 100 bytes, 100 to 143 keep their defaults,
  // including the 0xFF at 136 and 138, while 139 bytes cover both. A longer record is cut at 144,
  // and an empty one leaves the whole default.
  const Case cases[] = {{100, 100}, {139, 139}, {144, 144}, {200, 144}, {0, 0}};
  for (const Case& c : cases) {
    applied.clear();
    StateFieldBytes record(std::size_t(c.length), 0xAB);
    // Identifier 4 is the 144-byte field. For length 0 the record's data pointer may be null, so
    // the restore must not read from it then.
    ASSERT_TRUE(RestoreChartStateField(table, 4, record.data(), c.length));
    ASSERT_EQ(applied.size(), 1u);
    const StateFieldBytes& v = applied[0];
    ASSERT_EQ(v.size(), 144u) << c.length;
    const StateFieldBytes def = MakeStateDefault144();
    for (std::size_t i = 0; i < v.size(); ++i)
      ASSERT_EQ(v[i], i < c.savedUpTo ? 0xAB : def[i]) << "record " << c.length << " byte " << i;
  }
}

TEST_F(ChartStateRestoreTest, AnIdentifierOutsideTheTableIsSkippedAndLogged) {
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  // The table's identifiers run from 0 to 4, so 5 is the first one past the end. Each refusal
  // gives one log line and applies nothing.
  for (int id : {-1, 5, 1000}) EXPECT_FALSE(RestoreChartStateField(table, id, bytes, 4)) << id;
  EXPECT_TRUE(applied.empty());
  EXPECT_EQ(LogLines("chart state"), 3);
  // A refused identifier leaves the table usable: the 4-byte field is still restored afterwards.
  EXPECT_TRUE(RestoreChartStateField(table, 2, bytes, 4));
  EXPECT_EQ(applied.size(), 1u);
}

// --- Fixed texts ---------------------------------------------------------------------------

TEST(StartupConstantsTest, FixedTexts) {
  // The two lists are matched by position, so a new event has to be added at the same place in
  // both.
  const std::string* events[] = {&statsevent::kMain,        &statsevent::kTrade,       &statsevent::kAdvisory,
                                 &statsevent::kStart,       &statsevent::kClickPush,   &statsevent::kQuit,
                                 &statsevent::kLogin,       &statsevent::kBuy,         &statsevent::kSell,
                                 &statsevent::kBegin,       &statsevent::kRiskControl, &statsevent::kClickTradeReport,
                                 &statsevent::kClickIncomeMoney, &statsevent::kQQ,     &statsevent::kLive800};
  const char* expected[] = {"Main",  "Trade", "Advisory", "Start",       "ClickPush",        "Quit",
                            "Login", "Buy",   "Sell",     "Begin",       "RiskControl",      "ClickTradeReport",
                            "ClickIncomeMoney", "QQ",     "Live800"};
  ASSERT_EQ(std::size(events), std::size(expected));
  for (std::size_t i = 0; i < std::size(events); ++i) EXPECT_EQ(*events[i], expected[i]);

  const std::map<int, CString> commands = {
      {201, u"新建公式组"},   {204, u"新建公式"},     {205, u"修改公式"},     {210, u"显示常用指标"},
      {211, u"显示所有指标"}, {212, u"显示分类指标"}, {213, u"条件选股"},     {214, u"条件选股测试"},
      {215, u"条件选股指示"}, {216, u"显示指标"},     {217, u"K线组合指示"},
  };
  // Equal counts, together with every listed id being found below, leave no room for a command
  // that is missing here.
  EXPECT_EQ(std::size(kFormulaCommandTexts), commands.size());
  for (const auto& [id, text] : commands) {
    ASSERT_NE(FindFormulaCommandText(id), nullptr) << id;
    EXPECT_EQ(CString(FindFormulaCommandText(id)), text) << id;
  }
  // 202 lies in the gap between 201 and 204: ids are matched one by one and not as a range, and an
  // unknown one gives null.
  EXPECT_EQ(FindFormulaCommandText(202), nullptr);

  EXPECT_EQ(CString(kDefaultInstanceId), u"B11A6AC2-8CCD-49ad-A021-CD18669B7685");
  EXPECT_EQ(CString(kCurrencyText), u"USD");
}

}  // namespace
