/*
 * Runs the stock column store, its column-width helpers and the watch-list product lookup against
 * a fake market and small text tables in a temporary home. Fixture texts answer a tag made from
 * their own id, so an expected title shows which library, id and language it came from. SetUp
 * writes the tables and the config file, then selects a language; tests of the store call Init and
 * read its public maps and sets. The store, language object, config, text resources and message
 * queue are reached through shared instances, so TearDown drops or shuts down each one before the
 * next test gets a fresh home.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "core/StockPublic.h"
#include "fakes/FakeMarketData.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/MessageQueue.h"
#include "support/TempHome.h"

namespace {

// Text ids the tables use: language-library ("L") and Lexora ("X").
constexpr int kLangIds[] = {123, 124, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311,   312,
                            313, 317, 318, 319, 320, 321, 322, 323, 324, 325, 326, 327, 328, 329,   330,
                            331, 332, 334, 335, 336, 337, 338, 339, 50128};
constexpr int kLexoraIds[] = {40621, 60066, 60748, 62506, 62509, 63306, 64500};

// Fixture text tables in which every id answers a tag: "L313" and "X64500" in simplified
// Chinese, "L313.en" and "X64500.en" in English. `twins` answer "Twin" in English.
void WriteTextTables(const TempHome& home, std::vector<int> twins = {}) {
  // The empty suffix leaves simplified Chinese tags bare, so comparing whole strings tells "L313"
  // from "L313.tw" and "L313.en".
  const struct {
    const char* folder;
    const char* suffix;
  } libraries[] = {{"langGB", ""}, {"langBig5", ".tw"}, {"langEn", ".en"}};
  for (const auto& lib : libraries) {
    bool english = std::string(lib.suffix) == ".en";
    std::string strings, lexora;
    for (int id : kLangIds) {
      // Twins are confined to English, so after a rewrite the simplified Chinese tags still differ
      // from id to id.
      bool twin = english && std::find(twins.begin(), twins.end(), id) != twins.end();
      // A twin's text carries neither id nor suffix, which makes several ids answer the very same
      // string. With 301 as a twin, its English line ends in "Twin" instead of "L301.en".
      strings += std::to_string(id) + "\t" + (twin ? "Twin" : "L" + std::to_string(id) + lib.suffix) + "\n";
    }
    for (int id : kLexoraIds) {
      bool twin = english && std::find(twins.begin(), twins.end(), id) != twins.end();
      lexora += std::to_string(id) + "\t" + (twin ? "Twin" : "X" + std::to_string(id) + lib.suffix) + "\n";
    }
    home.Write(std::string("lang/") + lib.folder + "/strings.txt", strings);
    home.Write(std::string("lang/") + lib.folder + "/lexora.txt", lexora);
  }
}

// Cuts items down to their codes in list order, so expectations can be plain numbers and a changed
// order fails the comparison.
std::vector<int> Codes(const std::vector<CodeDictItem>& items) {
  std::vector<int> codes;
  for (const auto& item : items) codes.push_back(item.nCodeId);
  return codes;
}

// Follows the map's own iteration order, which is insertion order, so a comparison covers both
// which columns are present and how they are sequenced.
std::vector<int> StockPublicIds(const TitleMap& map) {
  std::vector<int> ids;
  for (const auto& [id, title] : map) ids.push_back(id);
  return ids;
}

class StockPublicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables go in first because Lexora reads its tables when it is created; an instance that
    // already exists would not see a later write.
    WriteTextTables(home);
    home.Write("config/zkclt.ini", "");
    CMessageQueue::Instance().Open();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    // The tests count on 101 to 104 being known codes; 999 and 555, used further down, are not
    // added here and stand for unknown ones.
    for (int code : {101, 102, 103, 104}) market.AddToDictionary(code);
  }
  void TearDown() override {
    CStockPublic::Release();
    CLangPublic::GetInstance()->Release();
    delete CClientConfig::GetInstance();
    CTextRes::DestroyInstance();
    CMessageQueue::Instance().Shutdown();
  }
  // Asks for the instance on each use instead of keeping a pointer, because a pointer taken before
  // Release must not be used after it.
  static CStockPublic* store() { return CStockPublic::GetInstance(); }

  // Declared before market and therefore destroyed after it. Both outlive TearDown, so the folder
  // is still there while the instances are dropped.
  TempHome home;
  FakeMarketData market;
};

// Init yields three groups in a set order even when a category has no products: 0x20000 gets no
// entry in the fake and is still expected as group 2, with an empty list.
TEST_F(StockPublicTest, InitBuildsTheThreeMarketGroupsAndTheExtraGroup) {
  market.categories[0x10000] = {101, 0, 999, 102};  // 0 and a code the dictionary lacks are skipped
  market.categories[0x30000] = {104};
  store()->Init();
  struct Want {
    int index, category;
    const char16_t* name;
    std::vector<int> codes;
  } want[] = {{1, 0x10000, u"L328", {101, 102}}, {2, 0x20000, u"L123", {}}, {3, 0x30000, u"L329", {104}}};
  ASSERT_EQ(store()->m_marketGroups.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Each group is held twice, once by position and once under its category id, and both copies
    // must agree field by field.
    for (const MarketGroup* g : {&store()->m_marketGroups[std::size_t(i)], &store()->m_groupsByCategory.at(want[i].category)}) {
      EXPECT_EQ(g->nIndex, want[i].index);
      EXPECT_EQ(g->nCategoryId, want[i].category);
      EXPECT_EQ(g->nReserved, 0);
      EXPECT_EQ(g->strName, CString(want[i].name));
      EXPECT_EQ(Codes(g->products), want[i].codes) << i;
    }
  }
  // Compares the whole item and not just its code, so the other dictionary fields must have been
  // carried over too.
  EXPECT_EQ(store()->m_marketGroups[0].products[1], FakeMarketData::Item(102));
  EXPECT_EQ(store()->m_groupsByCategory.size(), 3u);
  ASSERT_EQ(store()->m_extraGroups.size(), 1u);
  for (const MarketGroup* g : {&store()->m_extraGroups[0], &store()->m_extraGroupsById.at(255)}) {
    EXPECT_EQ(g->nIndex, 255);
    EXPECT_EQ(g->nCategoryId, 255);
    EXPECT_EQ(g->nReserved, 0);
    EXPECT_EQ(g->strName, CString(u"L124"));
    EXPECT_TRUE(g->products.empty());
  }
  // A second Init builds the groups afresh instead of adding to them.
  store()->Init();
  EXPECT_EQ(store()->m_marketGroups.size(), 3u);
  EXPECT_EQ(Codes(store()->m_marketGroups[0].products), (std::vector<int>{101, 102}));
  EXPECT_EQ(store()->m_extraGroups.size(), 1u);
}

// Each row drives one key through title lookup, title map, column set and width change. Keys that
// start alike can part ways: 0x80301 goes with 0x40000, while 0x80306 goes with 0x80302.
TEST_F(StockPublicTest, TheBourseKeyChoosesTitlesAndColumnSets) {
  store()->Init();
  // Give every set a width of its own, so the set a key reaches can be told from the others.
  ColumnSet CStockPublic::*const sets[] = {&CStockPublic::m_setK1, &CStockPublic::m_setK2,      &CStockPublic::m_setK3,
                                           &CStockPublic::m_setK4, &CStockPublic::m_setK8,      &CStockPublic::m_set80303,
                                           &CStockPublic::m_set80304, &CStockPublic::m_setDefault};
  // back() needs a set with at least one column, so Init has to come first. m_setK8, at index 4,
  // gets width 1004 on its last column.
  for (int i = 0; i < int(std::size(sets)); ++i) (store()->*sets[i]).back().nWidth = 1000 + i;

  using T = TitleMap CStockPublic::*;
  using S = ColumnSet CStockPublic::*;
  // Pointers to members name the expected map and set without tying the table to one store object;
  // each row resolves them on the store it reads.
  struct Row {
    int key;
    int column;
    const char16_t* title;
    T titles;
    S set;
  } rows[] = {
      {0x10000, 2, u"L302", &CStockPublic::m_titlesK1, &CStockPublic::m_setK1},
      {0x10007, 276, u"L323", &CStockPublic::m_titlesK1, &CStockPublic::m_setK1},
      {0x20000, 3, u"L303", &CStockPublic::m_titlesK2, &CStockPublic::m_setK2},
      {0x30000, 1046, u"L337", &CStockPublic::m_titlesK3, &CStockPublic::m_setK3},
      {0x40000, 2, u"L338", &CStockPublic::m_titlesK4, &CStockPublic::m_setK4},
      {0x80301, 14, u"L313", &CStockPublic::m_titlesK4, &CStockPublic::m_setK4},
      {0x80302, 14, u"L313", &CStockPublic::m_titlesK8, &CStockPublic::m_setK8},
      {0x80303, 30, u"X40621", &CStockPublic::m_titles80303, &CStockPublic::m_set80303},
      {0x80304, 1536, u"X60748", &CStockPublic::m_titles80304, &CStockPublic::m_set80304},
      {0x80306, 1536, u"", &CStockPublic::m_titlesK8, &CStockPublic::m_setK8},
      {0x50000, 3, u"L339", &CStockPublic::m_titlesDefault, &CStockPublic::m_setDefault},
      {0x90000, 13, u"", &CStockPublic::m_titlesDefault, &CStockPublic::m_setDefault},
      {0, 21, u"X63306", &CStockPublic::m_titlesDefault, &CStockPublic::m_setDefault},
      {255, 14, u"L313", &CStockPublic::m_titlesDefault, &CStockPublic::m_setDefault},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << "key 0x" << r.key);
    EXPECT_EQ(store()->GetColumnTitle(r.column, r.key), CString(r.title));
    // Addresses are compared because different maps can have equal contents, as m_titlesK4 and
    // m_titlesK8 do, and a comparison by value would accept the wrong one.
    EXPECT_EQ(&store()->GetTitleMap(r.key), &(store()->*r.titles));
    // The odd starting entry shows that GetColumnSet replaces what the caller passes in; an append
    // would leave {99, 99} in front and fail.
    ColumnSet got = {{99, 99}};
    store()->GetColumnSet(r.key, got);
    EXPECT_EQ(got, store()->*r.set);
    // A width change for the key lands in the same set.
    ColumnSet& set = store()->*r.set;
    int column = set.front().nColumnId, old = set.front().nWidth;
    store()->SetColumnWidth(column, 777, r.key);
    EXPECT_EQ(set.front().nWidth, 777);
    // Puts the width back because rows share sets: 0x40000 and 0x80301 both reach m_setK4, and a
    // leftover 777 would satisfy the second row even if its call did nothing.
    set.front().nWidth = old;
  }
  // The map of all columns titles column 14 differently from the per-key maps, which answer L313.
  EXPECT_EQ(*store()->m_titlesAll.Find(14), CString(u"X64500"));
}

TEST_F(StockPublicTest, EveryTitleMapHoldsItsColumns) {
  store()->Init();
  const std::vector<int> forex = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 14, 17, 21, 26, 30};
  // 1536 goes at the end because the ids are compared in order, not as a set.
  std::vector<int> with1536 = forex;
  with1536.push_back(1536);
  const std::vector<int> kind2 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 17, 18, 19, 26, 532, 533, 534};
  std::vector<int> kind3 = kind2;
  kind3.push_back(1046);
  struct Row {
    const char* name;
    // A reference, so each row reads the store's own map instead of a copy.
    const TitleMap& map;
    std::vector<int> ids;
    const char16_t* title2;
    const char16_t* title3;
  } rows[] = {
      {"K4", store()->m_titlesK4, forex, u"L338", u"L339"},
      {"K8", store()->m_titlesK8, forex, u"L338", u"L339"},
      {"0x80303", store()->m_titles80303, forex, u"L338", u"L339"},
      {"0x80304", store()->m_titles80304, with1536, u"L338", u"L339"},
      {"default", store()->m_titlesDefault, forex, u"L338", u"L339"},
      {"K1", store()->m_titlesK1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 26, 276, 277, 278, 279},
       u"L302", u"L303"},
      {"K2", store()->m_titlesK2, kind2, u"L302", u"L303"},
      {"K3", store()->m_titlesK3, kind3, u"L302", u"L303"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(StockPublicIds(r.map), r.ids) << r.name;
    EXPECT_EQ(*r.map.Find(2), CString(r.title2)) << r.name;
    EXPECT_EQ(*r.map.Find(3), CString(r.title3)) << r.name;
    EXPECT_EQ(*r.map.Find(14), CString(u"L313")) << r.name;
    for (const auto& [id, title] : r.map) {
      // These three are checked above by name. Column 14 is X64500 in the map of all columns, and
      // 2 and 3 have two titles each, such as L302 and L338, so one shared map cannot match every
      // row.
      if (id == 2 || id == 3 || id == 14) continue;
      EXPECT_EQ(title, *store()->m_titlesAll.Find(id)) << r.name << " column " << id;
    }
  }
  EXPECT_EQ(store()->m_titlesAll.GetCount(), 38);
  // Every column of set K3 has a title in its map; the default set's column 21 has none there.
  for (const ColumnEntry& e : store()->m_setK3) EXPECT_NE(store()->m_titlesK3.Find(e.nColumnId), nullptr) << e.nColumnId;
  EXPECT_EQ(store()->m_titlesK3.Find(21), nullptr);
}

TEST_F(StockPublicTest, DefaultColumnSetsAndWidthChanges) {
  store()->Init();
  const ColumnSet forex = {{8, 110}, {3, 65}, {2, 65}, {21, 45}};
  for (int key : {255, 0x50000}) {
    ColumnSet got;
    store()->GetColumnSet(key, got);
    EXPECT_EQ(got, forex) << key;
  }
  ColumnSet k1;
  store()->GetColumnSet(0x10000, k1);
  EXPECT_EQ(k1, (ColumnSet{{8, 110}, {2, 65}, {3, 65}, {17, 65}}));
  EXPECT_EQ(store()->m_setK3.size(), 20u);
  EXPECT_EQ(store()->m_setSpare.size(), 9u);

  // 0x80301 and kind 4 share their set.
  store()->SetColumnWidth(3, 90, 0x80301);
  ColumnSet got;
  store()->GetColumnSet(0x40000, got);
  // The change made through 0x80301 is read back through 0x40000: column 3 goes from 65 to 90 and
  // its neighbours keep their widths.
  EXPECT_EQ(got, (ColumnSet{{8, 110}, {3, 90}, {2, 65}, {21, 45}}));
  // A column the set lacks changes nothing.
  store()->SetColumnWidth(1536, 90, 0x40000);
  EXPECT_EQ(store()->m_setK4, got);
  // Handed its own set, GetColumnSet leaves it as it is.
  store()->m_setK8.push_back({10, 65});
  ColumnSet before = store()->m_setK8;
  // Source and destination are the same object here; clearing the destination before copying would
  // empty both.
  store()->GetColumnSet(0x80302, store()->m_setK8);
  EXPECT_EQ(store()->m_setK8, before);
}

TEST_F(StockPublicTest, LanguageChangeReloadsEveryTitleButNotTheGroupNames) {
  WriteTextTables(home, {301, 330, 60748});
  CTextRes::DestroyInstance();  // Lexora reads its tables when it is created
  store()->Init();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  // Reads the column titles again in the new language. The groups built by Init are left alone,
  // which is why a group name is still L328 below.
  store()->LoadTexts();
  EXPECT_EQ(store()->GetColumnTitle(14, 0x80302), CString(u"L313.en"));
  EXPECT_EQ(store()->GetColumnTitle(2, 0x10000), CString(u"L302.en"));
  EXPECT_EQ(store()->GetColumnTitle(21, 0x50000), CString(u"X63306.en"));
  EXPECT_EQ(*store()->m_titlesAll.Find(14), CString(u"X64500.en"));
  EXPECT_EQ(*store()->m_titlesAll.Find(30), CString(u"X40621.en"));
  EXPECT_EQ(store()->m_titles80303, store()->m_titlesK8);
  int thirties = 0;
  // Walks the map to count column 30, since Find hands back one title and cannot reveal a second
  // entry.
  for (const auto& [id, title] : store()->m_titlesAll) thirties += id == 30;
  EXPECT_EQ(thirties, 1);
  EXPECT_EQ(store()->m_marketGroups[0].strName, CString(u"L328"));

  EXPECT_EQ(store()->FindCodeByName(u"Twin"), 1536);  // columns 1, 19 and 1536
  EXPECT_EQ(store()->FindCodeByName(u"L331.en"), 18);
  EXPECT_EQ(store()->FindCodeByName(u"twin"), -1);
  // The simplified Chinese title was replaced by the reload, so the old tag no longer leads to a
  // column.
  EXPECT_EQ(store()->FindCodeByName(u"L331"), -1);
  EXPECT_EQ(store()->FindCodeByName(u""), -1);
}

TEST_F(StockPublicTest, TitleMapKeepsInsertionOrderAndTheFirstTitle) {
  TitleMap map;
  EXPECT_TRUE(map.Insert(30, u"a"));
  EXPECT_TRUE(map.Insert(2, u"b"));
  // A repeated id is refused instead of overwriting, so 30 keeps both its title "a" and its first
  // place.
  EXPECT_FALSE(map.Insert(30, u"c"));
  EXPECT_EQ(StockPublicIds(map), (std::vector<int>{30, 2}));
  EXPECT_EQ(*map.Find(30), CString(u"a"));
  EXPECT_EQ(map.Find(5), nullptr);
}

// Where widths change, each column gets its fixed width plus a share: total minus the fixed sum,
// divided by the column count, rounded down and not below 0. For columns 8, 3, 2 and 21 at total
// 400 the share is (400 - 285) / 4 = 28, giving 138, 93, 93 and 73.
TEST_F(StockPublicTest, FittingASetToAWidth) {
  struct Case {
    const char* what;
    // Widths above the total are kept if they do not exceed the fixed sum: 100 + 60 = 160 is more
    // than 100 but less than 175, so the set stays. 200 + 100 = 300 is more than 175, so that set
    // falls back to 110 and 65.
    ColumnSet set;
    int total;
    // Tells whether any width was altered. At total 242 the share is (242 - 240) / 3 = 0, so
    // columns already at their fixed widths stay and the result is false.
    bool changed;
    ColumnSet want;
  } cases[] = {
      {"narrower: each grows by the integer share", {{8, 110}, {3, 65}, {2, 65}, {21, 45}}, 400, true,
       {{8, 138}, {3, 93}, {2, 93}, {21, 73}}},
      {"wider: fixed widths plus the share", {{8, 140}, {3, 95}, {2, 95}, {21, 70}}, 300, true,
       {{8, 113}, {3, 68}, {2, 68}, {21, 48}}},
      {"a column without a fixed width gets only the share", {{0, 80}, {8, 205}, {1046, 65}}, 200, true,
       {{0, 30}, {8, 140}, {1046, 30}}},
      {"total below the fixed sum: no share", {{8, 200}, {3, 100}}, 150, true, {{8, 110}, {3, 65}}},
      {"remainder is dropped", {{8, 110}, {3, 65}, {2, 65}}, 250, true, {{8, 113}, {3, 68}, {2, 68}}},
      {"exactly the total", {{8, 110}, {3, 65}, {2, 65}, {21, 45}}, 285, false,
       {{8, 110}, {3, 65}, {2, 65}, {21, 45}}},
      {"at or below the fixed sum and above the total", {{8, 100}, {3, 60}}, 100, false, {{8, 100}, {3, 60}}},
      {"a share below one pixel changes nothing", {{8, 110}, {3, 65}, {2, 65}}, 242, false, {{8, 110}, {3, 65}, {2, 65}}},
      {"already the fixed widths plus the share", {{8, 113}, {3, 68}, {2, 68}}, 249, false,
       {{8, 113}, {3, 68}, {2, 68}}},
      {"total 0", {{8, 110}}, 0, false, {{8, 110}}},
      {"empty set", {}, 300, false, {}},
  };
  // Not const, since the call rewrites c.set in place; the second check also covers rows that must
  // stay as they were.
  for (auto& c : cases) {
    EXPECT_EQ(FitColumnWidths(c.set, c.total), c.changed) << c.what;
    EXPECT_EQ(c.set, c.want) << c.what;
  }
  struct Width {
    int column, width;
  } widths[] = {{8, 110}, {2, 65},  {3, 65}, {10, 65}, {11, 65}, {14, 65}, {15, 65}, {16, 65}, {21, 45},
                {5, 140}, {0, 0},   {1, 0},  {4, 0},   {17, 0},  {1046, 0}, {-1, 0}};
  for (const auto& w : widths) EXPECT_EQ(GetDefaultColumnWidth(w.column), w.width) << w.column;
  // The widths stored in the entries are ignored: 110 + 140 + 0 + 45 = 295.
  EXPECT_EQ(SumFixedColumnWidths({{8, 1}, {5, 1}, {0, 1}, {21, 1}}), 295);
}

TEST_F(StockPublicTest, ProductsOfAWatchListBlock) {
  market.blocks[kCustomBlockName] = {101, 0, 555, 102};
  market.blocks[u"B1"] = {103};
  // The list starts with an unrelated item, so appending can be told from replacing: 7 must stay
  // in front through every call.
  std::vector<CodeDictItem> list = {FakeMarketData::Item(7)};

  // An unknown block name counts as success and leaves the list alone.
  EXPECT_TRUE(GetCategoryProducts(u"Nope", list));
  EXPECT_EQ(Codes(list), (std::vector<int>{7}));
  EXPECT_EQ(market.calls, (std::vector<std::string>{"lock", "find held", "unlock"}));

  market.calls.clear();
  EXPECT_TRUE(GetCategoryProducts(u"X60066", list));  // the custom block's localised name
  EXPECT_EQ(Codes(list), (std::vector<int>{7, 101, 102}));
  EXPECT_EQ(list[1], FakeMarketData::Item(101));
  // The order matters: the block is looked up between lock and unlock, and the four code lookups,
  // one per entry with 0 and 555 included, come after the unlock, so the lock is not held during
  // dictionary work.
  EXPECT_EQ(market.calls, (std::vector<std::string>{"lock", "find held", "unlock", "codeat free", "codeat free",
                                                     "codeat free", "codeat free"}));
  EXPECT_EQ(market.lock.depth, 0);

  EXPECT_TRUE(GetCategoryProducts(u"B1", list));
  EXPECT_EQ(Codes(list), (std::vector<int>{7, 101, 102, 103}));
}

TEST_F(StockPublicTest, WithoutMarketDataThereAreNoProducts) {
  SetMarketData(nullptr);
  store()->Init();
  for (const MarketGroup& g : store()->m_marketGroups) EXPECT_TRUE(g.products.empty());
  std::vector<CodeDictItem> list = {FakeMarketData::Item(7)};
  // Missing market data also returns true, so a caller cannot learn from the result alone whether
  // anything was added.
  EXPECT_TRUE(GetCategoryProducts(kCustomBlockName, list));
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(StockPublicTest, ReleaseLeavesAnEmptyStoreUntilInit) {
  market.categories[0x10000] = {101};
  store()->Init();
  CStockPublic::Release();
  // After Release, GetInstance hands out a store with empty maps and sets. Title lookups must cope
  // with that state and give back an empty string.
  CStockPublic* fresh = store();
  EXPECT_TRUE(fresh->m_marketGroups.empty());
  EXPECT_TRUE(fresh->m_extraGroups.empty());
  EXPECT_TRUE(fresh->m_titlesAll.IsEmpty());
  EXPECT_TRUE(fresh->m_setK8.empty());
  EXPECT_EQ(fresh->GetColumnTitle(14, 0x80302), CString());
  fresh->Init();
  // The new store reads the market again, so the category filled before the first Init still
  // yields 101.
  EXPECT_EQ(Codes(fresh->m_marketGroups[0].products), (std::vector<int>{101}));
  EXPECT_EQ(fresh->GetColumnTitle(14, 0x80302), CString(u"L313"));
  EXPECT_EQ(fresh->m_setK8.size(), 4u);
}

}  // namespace
