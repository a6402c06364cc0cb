// Quote-column sets and watch lists between the client store and the market-data hub, the
// price colours with the user's red-for-rise setting, and a whole Save / ReloadAll round trip.
#include <gtest/gtest.h>

#include <sstream>

#include "StoredBlobFixture.h"
#include "controls/ColorManager.h"
#include "core/Log.h"
#include "core/PriceColor.h"
#include "core/StockPublic.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeMarketData.h"
#include "platform/win/qt/SystemInfo.h"

namespace {

// Adds a fake market-data hub to the stored-blob fixture. Tests put raw bytes into the store under
// a type number, run the load functions, and compare what arrives in CStockPublic or in the hub;
// saving is checked the other way round.
class MarketListTest : public StoredBlobTest {
 protected:
  // The singletons and the log level outlive a test, so they are reset here. The base version is
  // not run by itself once overridden, hence the explicit call.
  void TearDown() override {
    CStockPublic::Release();
    CUserUsageHabit::Release();
    g_nLogLevel = 0;
    StoredBlobTest::TearDown();
  }

  // Builds one stored block: a name field of 25 UTF-16 units (50 bytes), the number of codes, then
  // the codes at four bytes each. Two codes make 50 + 4 + 8 = 62 bytes.
  static Bytes Block(const std::u16string& name, const std::vector<int>& codes) {
    Bytes b;
    b.wide(name, 25).i32(int(codes.size()));
    for (int code : codes) b.i32(code);
    return b;
  }

  // Lines of the log file that contain `part`.
  int LogLines(const std::string& part) {
    std::istringstream in(home.Read("log/blobs.txt"));
    int n = 0;
    // Adds 1 per matching line, however often the text occurs in it.
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
  }

  FakeMarketData hub;
};

// Pairs of column id and width. It also serves as the value that a load without effect has to
// leave in place.
const ColumnSet kColumns = {{1, 80}, {5, 140}, {8, 110}};

// --- Quote-column sets --------------------------------------------------------------------

TEST_F(MarketListTest, EachColumnBlobFillsItsSet) {
  struct Case {
    int type;
    // A pointer to member lets one loop check a different set for each blob type.
    ColumnSet CStockPublic::*set;
  };
  const Case cases[] = {
      {108, &CStockPublic::m_setK8},    {109, &CStockPublic::m_setK4},    {110, &CStockPublic::m_set80304},
      {111, &CStockPublic::m_setK2},    {112, &CStockPublic::m_set80303}, {113, &CStockPublic::m_setDefault},
  };
  for (const Case& c : cases) {
    CStockPublic::Release();
    // The type doubles as the first column id, so each blob is different and a load into the wrong
    // set shows up: type 109 must give {{109, 60}, {2, 75}}.
    Put(c.type, Bytes().i32(c.type).i32(60).i32(2).i32(75).b);
    LoadMarketList(c.type);
    EXPECT_EQ(CStockPublic::GetInstance()->*c.set, (ColumnSet{{c.type, 60}, {2, 75}})) << c.type;
  }
  // Widths no screen holds (a damaged blob) come back within the screen: the board adds them up.
  CStockPublic::Release();
  Put(113, Bytes().i32(1).i32(999999999).i32(2).i32(-5).i32(3).i32(2147483647).b);
  LoadMarketList(113);
  // Widths are limited to the range from 0 to the width of the whole virtual screen: -5 becomes 0,
  // and both huge values become the screen width.
  const int screen = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  EXPECT_EQ(CStockPublic::GetInstance()->m_setDefault, (ColumnSet{{1, screen}, {2, 0}, {3, screen}}));
}

TEST_F(MarketListTest, ColumnBlobSizes) {
  struct Case {
    const char* what;
    std::optional<Bytes> blob;
    ColumnSet expected;
  };
  // A column takes eight bytes, so 12 bytes hold one and the four left over are ignored. Without a
  // complete column the set keeps its old content instead of becoming empty.
  const Case cases[] = {
      {"12 bytes: one column", Bytes().i32(9).i32(70).i32(3), {{9, 70}}},
      {"4 bytes: no change", Bytes().i32(9), kColumns},
      {"empty: no change", Bytes(), kColumns},
      {"missing: no change", std::nullopt, kColumns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The database is made anew for each case; otherwise the blob of an earlier row would still be
    // there in the "missing" case.
    ASSERT_TRUE(Store()->DelUserDb());
    ASSERT_TRUE(Store()->OpenDb(u"tester"));
    CStockPublic::GetInstance()->m_setK4 = kColumns;
    if (c.blob) Put(109, c.blob->b);
    LoadMarketList(109);
    EXPECT_EQ(CStockPublic::GetInstance()->m_setK4, c.expected);
  }
  // A type outside the six changes nothing and reads nothing.
  Put(107, Bytes().i32(1).i32(1).b);
  LoadMarketList(107);
  EXPECT_EQ(CStockPublic::GetInstance()->m_setK4, kColumns);
}

TEST_F(MarketListTest, OnlyTheMarketsTheHubListsAreSaved) {
  CStockPublic* stock = CStockPublic::GetInstance();
  stock->m_setK4 = kColumns;
  stock->m_setDefault = {{2, 65}};
  // Filled, but its market is not in the hub's list below, so type 108 must stay unwritten.
  stock->m_setK8 = {{3, 65}};
  // 0x80301 with a high byte set, the all-codes key, and a market without a set.
  hub.marketCodes = {0x7F080301, 0xFF, 0x080399};
  SaveMarketLists();
  // The top byte of the market code is ignored: 0x7F080301 counts as 0x080301 and leads to type
  // 109. The key 0xFF leads to the default set in type 113.
  EXPECT_EQ(Get(109), Bytes().i32(1).i32(80).i32(5).i32(140).i32(8).i32(110).b);
  EXPECT_EQ(Get(113), Bytes().i32(2).i32(65).b);
  for (int type : {108, 110, 111, 112}) EXPECT_FALSE(Get(type)) << type;
}

// --- Watch lists --------------------------------------------------------------------------

TEST_F(MarketListTest, TheBuiltInBlocksComeFirstAndAreKeptWithoutABlob) {
  // The result tells whether a blob was found, not whether it was intact: it is false here, but
  // true for the damaged blobs further down.
  EXPECT_FALSE(LoadWatchLists());
  EXPECT_TRUE(hub.watchListsRead);  // nothing stored: the hub may write from now on
  EXPECT_EQ(hub.blocks.size(), 2u);
  EXPECT_TRUE(hub.blocks.count(u"自选板块"));
  EXPECT_TRUE(hub.blocks.count(u"持有品种"));
  ASSERT_GE(hub.calls.size(), 2u);
  EXPECT_EQ(hub.calls[0], "add 自选板块 free");
  EXPECT_EQ(hub.calls[1], "add 持有品种 free");
}

TEST_F(MarketListTest, StoredBlocksReplaceCodesButTheHeldBlockStaysEmpty) {
  // Codes already in the hub must be replaced by the stored ones, not joined with them.
  hub.blocks[u"自选板块"] = {1, 2, 3};
  hub.blocks[u"持有品种"] = {7};
  Bytes blob;
  blob.i32(4);
  blob.repeat(Block(u"持有品种", {11, 12}), 1);
  blob.repeat(Block(u"自选板块", {21, 22}), 1);
  blob.repeat(Block(u"外汇", {31}), 1);
  blob.repeat(Block(u"空", {}), 1);
  Put(100, blob.b);
  EXPECT_FALSE(hub.watchListsRead);
  EXPECT_TRUE(LoadWatchLists());
  EXPECT_TRUE(hub.watchListsRead);
  // Neither the 7 held before nor the stored 11 and 12 survive: this block is emptied whatever the
  // blob says.
  EXPECT_EQ(hub.blocks[u"持有品种"], std::vector<int>{});
  EXPECT_EQ(hub.blocks[u"自选板块"], (std::vector<int>{21, 22}));
  EXPECT_EQ(hub.blocks[u"外汇"], std::vector<int>{31});
  EXPECT_EQ(hub.blocks[u"空"], std::vector<int>{});
  // An intact blob leaves no message; a damaged one logs a line.
  EXPECT_EQ(LogLines("watch-list"), 0);
}

TEST_F(MarketListTest, DamagedWatchListBlobsLoadTheirCompleteBlocks) {
  home.MakeDir("log");
  ASSERT_TRUE(SetLogFileName(u"blobs.txt"));
  g_nLogLevel = 2;
  struct Case {
    const char* what;
    Bytes blob;
    std::vector<CString> loaded;  // blocks beyond the two built-in ones
  };
  Bytes one = Block(u"甲", {1, 2}), two = Block(u"乙", {3, 4, 5, 6});
  Bytes halfOfTwo;
  // The second block has 50 + 4 + 16 = 70 bytes, so this half ends after 35, in the middle of the
  // name.
  halfOfTwo.b.assign(two.b.begin(), two.b.begin() + long(two.b.size() / 2));
  const Case cases[] = {
      {"a count of 3, bytes for 1.5 blocks", Bytes().i32(3).repeat(one, 1).repeat(halfOfTwo, 1), {u"甲"}},
      {"a code count beyond the bytes", Bytes().i32(2).repeat(one, 1).wide(u"乙", 25).i32(1000000).i32(3), {u"甲"}},
      {"a negative code count", Bytes().i32(1).wide(u"乙", 25).i32(-1).i32(3), {}},
      // The count says nothing of the blocks behind it: they are read as far as the bytes go.
      {"a negative block count", Bytes().i32(-5).repeat(one, 1), {u"甲"}},
      {"a count of 1 before two blocks", Bytes().i32(1).repeat(one, 1).repeat(two, 1), {u"甲", u"乙"}},
      {"two bytes", Bytes().u8(1).u8(0), {}},
  };
  int expectedLines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The hub is emptied so that blocks of the previous case cannot satisfy this one.
    hub.blocks.clear();
    Put(100, c.blob.b);
    EXPECT_TRUE(LoadWatchLists());
    // The exact number shows that an incomplete block is left out altogether, not added with the
    // codes that could be read.
    EXPECT_EQ(hub.blocks.size(), 2 + c.loaded.size());
    for (const CString& name : c.loaded) EXPECT_TRUE(hub.blocks.count(name));
    // The log file grows from case to case, and each damaged blob must add exactly one line.
    EXPECT_EQ(LogLines("watch-list"), ++expectedLines);
  }
  EXPECT_EQ(hub.blocks.count(u"甲"), 0u);
}

TEST_F(MarketListTest, ABlockNameEndsAtItsFirstZeroOrAfter25Characters) {
  Bytes blob;
  // The name field is 8 + 42 = 50 bytes. It holds A, B, a zero and then C, and the C behind the
  // zero must not reach the name.
  blob.i32(2).raw(std::string("A\0B\0\0\0C\0", 8)).zero(42).i32(1).i32(9);
  // This name fills its field and has no closing zero, so reading has to stop at the field's end
  // and not run on into the count.
  blob.wide(std::u16string(25, u'名'), 25).i32(1).i32(8);
  Put(100, blob.b);
  EXPECT_TRUE(LoadWatchLists());
  EXPECT_EQ(hub.blocks[u"AB"], std::vector<int>{9});
  EXPECT_EQ(hub.blocks[CString(std::u16string(25, u'名'))], std::vector<int>{8});
}

// --- Price colours ------------------------------------------------------------------------

TEST_F(MarketListTest, PriceColoursFollowTheRedForRiseSetting) {
  delete CColorManager::GetInstance();
  // A COLORREF is laid out as 0x00BBGGRR: 0x3232D7 is red and 0x31B443 is green. Mode 0 makes a
  // rise green; 1 and the unusual value 5 both make it red.
  const struct {
    int mode;
    COLORREF rise;
    COLORREF fall;
  } cases[] = {{1, 0x3232D7, 0x31B443}, {0, 0x31B443, 0x3232D7}, {5, 0x3232D7, 0x31B443}};
  for (const auto& c : cases) {
    CUserUsageHabit::GetInstance()->m_nUpDownColorMode = c.mode;
    EXPECT_EQ(GetPriceColor(2, 1.2360f, 1.2340f), c.rise);
    EXPECT_EQ(GetPriceColor(2, 1.2320f, 1.2340f), c.fall);
    EXPECT_EQ(GetPriceColorWithFlat(2, 1.2320f, 1.2340f), c.fall);
  }
  // A difference of 0.0005 counts as no change here, while the 0.002 above counts as a move. The
  // two functions differ in the colour for no change: 0 from the first, a light grey from the
  // other.
  EXPECT_EQ(GetPriceColor(2, 1.2345f, 1.2340f), 0u);
  EXPECT_EQ(GetPriceColorWithFlat(2, 1.2345f, 1.2340f), 0xD7D1C7u);
  // With a reference price of 0 there is nothing to compare with, and both functions give the same
  // grey.
  EXPECT_EQ(GetPriceColor(2, 1.2360f, 0.0f), 0x7F7F7Fu);
  EXPECT_EQ(GetPriceColorWithFlat(2, 1.2345f, 0.0f), 0x7F7F7Fu);
}

// --- The whole round trip -----------------------------------------------------------------

TEST_F(MarketListTest, SaveThenReloadAllInAFreshConfigBringsEverythingBack) {
  UseFixtureTexts();
  // Only sets of listed markets are saved, so both markets whose sets are filled below have to be
  // named here.
  hub.marketCodes = {0x080301, 0x080302};
  SetAppLoggedIn(true);
  config()->ReloadAll();

  // Change something of every kind.
  ColourScheme scheme;
  scheme.name = u"我的";
  scheme.style = 0;
  scheme.extra = 3;
  scheme.colours.fill(0x123456);
  config()->GetUserColourSchemes().push_back(scheme);
  LOGFONTW font = config()->GetFont(2);
  font.lfHeight = -30;
  SetFaceName(font, u"微软雅黑");
  config()->SetFont(2, font);
  config()->SetSwitch(17, 4);
  config()->SetIndicatorName(7, u"布林线");
  CStockPublic::GetInstance()->m_setK4 = kColumns;
  CStockPublic::GetInstance()->m_setK8 = {{4, 65}};
  config()->AddHotKeyIfMissing(58, u"F6");
  HotKeyList keys;
  config()->GetHotKeyList(keys);
  // The list points at the configuration's own entries, so this write changes the configuration
  // itself. Seven units are the six of "CTRL+9" and the closing zero.
  std::copy_n(u"CTRL+9", 7, keys[0]->keys);
  // The names stay empty on purpose: after the reload the first one reads T2029, so it is filled
  // in on loading.
  config()->GetPeriodOrder() = {PeriodItem{6, 1, u""}, PeriodItem{37, 0, u""}};
  // The watch lists are written by the market-data side; here they stand in the store.
  Put(100, Bytes().i32(1).repeat(Block(u"自选板块", {101, 102}), 1).b);
  ASSERT_FALSE(config()->CheckStoredMarker());
  config()->Save();

  // Everything in memory is dropped first, so the values checked below can only come from the
  // store.
  delete CConfig::GetInstance();
  CStockPublic::Release();
  hub.blocks.clear();
  EXPECT_EQ(config()->ReloadAll(), 1);

  ASSERT_EQ(config()->GetUserColourSchemes().size(), 1u);
  EXPECT_EQ(config()->GetUserColourSchemes()[0].name, u"我的");
  EXPECT_EQ(config()->GetUserColourSchemes()[0].extra, 3);
  EXPECT_EQ(config()->GetCurrentColourScheme().colours[10], 0x123456u);
  EXPECT_EQ(config()->GetFont(2).lfHeight, -30);
  EXPECT_EQ(CString(config()->GetFont(2).lfFaceName), u"微软雅黑");
  EXPECT_EQ(config()->GetSwitch(17), 4);
  EXPECT_EQ(config()->GetIndicatorName(7), u"布林线");
  EXPECT_EQ(CStockPublic::GetInstance()->m_setK4, kColumns);
  EXPECT_EQ(CStockPublic::GetInstance()->m_setK8, (ColumnSet{{4, 65}}));
  // The keys were stored in capitals and are found in small letters, so the lookup ignores case.
  EXPECT_EQ(config()->FindHotKeyId(u"ctrl+9"), 1);
  EXPECT_EQ(config()->FindHotKeyId(u"F6"), 58);
  EXPECT_EQ(config()->FindHotKeyId(u"T60045"), 58);  // named again in the language
  ASSERT_EQ(config()->GetPeriodOrder().size(), 2u);
  EXPECT_EQ(config()->GetPeriodOrder()[0].name, u"T2029");
  EXPECT_EQ(config()->GetPeriodOrder()[1].shown, 0);
  EXPECT_EQ(hub.blocks[u"自选板块"], (std::vector<int>{101, 102}));
  EXPECT_EQ(Get(105), Bytes().i32(9).b);
}

}  // namespace
