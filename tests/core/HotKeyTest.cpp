// CConfig's hot keys and K-line period order: stored tables, defaults, names in the interface
// language, the two look-ups, and items that outlive the list.
#include <gtest/gtest.h>

#include "StoredBlobFixture.h"

namespace {

// One stored binding: id, 20 + 40 UTF-16 units.
Bytes HotKeyBytes(int id, const std::u16string& name, const std::u16string& keys) {
  // A record takes 4 + 40 + 80 = 124 bytes; the short-tail test relies on its 100 extra bytes
  // being less than that.
  return Bytes().i32(id).wide(name, 20).wide(keys, 40);
}

std::vector<int> Ids(const HotKeyList& list) {
  std::vector<int> ids;
  for (const auto& item : list) ids.push_back(item->id);
  return ids;
}

std::vector<int> ConfigIds() {
  HotKeyList list;
  CConfig::GetInstance()->GetHotKeyList(list);
  return Ids(list);
}

// The returned item is the one the configuration itself holds, so writing through it changes the
// live list. The result is null for an unknown id, and callers dereference it unchecked, so they
// must ask for ids that are present.
std::shared_ptr<HotKeyItem> Item(int id) {
  HotKeyList list;
  CConfig::GetInstance()->GetHotKeyList(list);
  for (const auto& item : list)
    if (item->id == id) return item;
  return nullptr;
}

TEST_F(StoredBlobTest, FirstLoginGetsTheDefaultTableInOrder) {
  config()->LoadHotKeys();
  // This is table order, not numeric order: 50 follows 1, and 40 stands before 37.
  const std::vector<int> expected = {1,  50, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 51, 16, 17, 18, 19, 20, 21,
                                     22, 23, 25, 27, 28, 29, 30, 33, 34, 35, 40, 37, 38, 39, 45, 53, 49, 54, 55, 56, 57};
  EXPECT_EQ(ConfigIds(), expected);
  const std::pair<int, const char16_t*> keys[] = {{1, u"0+ENTER"}, {3, u""},       {13, u"D+ENTER"}, {51, u"CTRL+2"},
                                                  {21, u"ALT+5"},  {53, u"ALT+F4"}, {49, u"ESC"},    {55, u"HOME"},
                                                  {56, u"END"},    {57, u"SHIFT+F8"}};
  for (const auto& [id, text] : keys) EXPECT_EQ(CString(Item(id)->keys), text) << id;
  // Loading fills in keys but no names for the default table; those arrive with
  // ApplyLanguageTexts.
  EXPECT_EQ(CString(Item(1)->name), u"");
}

TEST_F(StoredBlobTest, NamesComeFromTheLanguageTexts) {
  UseFixtureTexts();
  config()->LoadHotKeys();
  config()->ApplyLanguageTexts();
  // Some names are built from parts: 18 is window 1 and 21 is window 4. A name has room for 20
  // units including the terminator, so the long text for 22 ends after 19.
  const std::pair<int, const char16_t*> names[] = {
      {1, u"T2020"},     {3, u"T2073"},     {16, u"T2034"},   {17, u"放大"},
      {18, u"+1号窗口"}, {21, u"+4号窗口"}, {23, u"T2041"},   {25, u"T2072"},
      {37, u"快速下单"}, {38, u"T341"},     {49, u"T4159"},   {50, u"T50101"},
      {51, u"T50103"},   {57, u"T50266"},   {22, u"ABCDEFGHIJKLMNOPQRS"},  // cut to 19
  };
  for (const auto& [id, name] : names) EXPECT_EQ(CString(Item(id)->name), name) << id;

  // An id without a name of its own keeps the stored one; 58 has a text.
  config()->AddHotKeyIfMissing(58, u"F6");
  config()->AddHotKeyIfMissing(99, u"F10");
  // Five units are the four letters and the terminator.
  std::copy_n(u"mine", 5, Item(99)->name);
  config()->ApplyLanguageTexts();
  EXPECT_EQ(CString(Item(58)->name), u"T60045");
  EXPECT_EQ(CString(Item(99)->name), u"mine");
}

TEST_F(StoredBlobTest, AStoredTableGetsTheNewOrderKeyAndTheLaterIds) {
  Put(101, Bytes().repeat(HotKeyBytes(1, u"看盘", u"0+ENTER"), 1).repeat(HotKeyBytes(55, u"", u"HOME"), 1).b);
  config()->LoadHotKeys();
  // Stored entries keep their places and missing ones are appended: first 37, then 54, 56 and 57.
  // The stored 55 is not added a second time.
  EXPECT_EQ(ConfigIds(), (std::vector<int>{1, 55, 37, 54, 56, 57}));
  EXPECT_EQ(CString(Item(37)->name), u"新订单");
  EXPECT_EQ(CString(Item(37)->keys), u"F4");
  EXPECT_EQ(CString(Item(1)->name), u"看盘");
  EXPECT_EQ(CString(Item(54)->keys), u"CTRL+S");
}

TEST_F(StoredBlobTest, AShortTailRecordIsIgnored) {
  Put(101, Bytes().repeat(HotKeyBytes(37, u"", u"F4"), 1).repeat(HotKeyBytes(5, u"", u"3+ENTER"), 1).zero(100).b);
  config()->LoadHotKeys();
  // The 100 trailing bytes must not turn into an entry with id 0 between 5 and the appended 54.
  EXPECT_EQ(ConfigIds(), (std::vector<int>{37, 5, 54, 55, 56, 57}));
}

TEST_F(StoredBlobTest, TextsWithoutTerminatorsAreCut) {
  // Both texts fill their fields completely, with no terminator. The last unit of each has to give
  // way to one, leaving 19 and 39; otherwise the name would run on into the keys.
  Put(101, HotKeyBytes(37, std::u16string(20, u'名'), std::u16string(40, u'K')).b);
  config()->LoadHotKeys();
  EXPECT_EQ(CString(Item(37)->name), CString(std::u16string(19, u'名')));
  EXPECT_EQ(CString(Item(37)->keys), CString(std::u16string(39, u'K')));
}

TEST_F(StoredBlobTest, HotKeysRoundTripByteForByte) {
  Bytes stored;
  // The ids that loading would otherwise append (37 and 54 to 57) are all here, so the saved bytes
  // can equal the stored ones. Placing 12 last shows that saving does not sort.
  const std::pair<int, const char16_t*> rows[] = {{37, u"F4"},  {54, u"CTRL+S"}, {55, u"HOME"},
                                                  {56, u"END"}, {57, u"SHIFT+F8"}, {12, u"8+ENTER"}};
  for (const auto& [id, keys] : rows) stored.repeat(HotKeyBytes(id, u"名称" + std::u16string(1, char16_t(u'0' + id % 10)), keys), 1);
  Put(101, stored.b);
  config()->LoadHotKeys();
  ASSERT_TRUE(config()->SaveHotKeys());
  EXPECT_EQ(Get(101), stored.b);
}

TEST_F(StoredBlobTest, FindHotKeyId) {
  UseFixtureTexts();
  config()->LoadHotKeys();
  config()->ApplyLanguageTexts();
  // The text may be a key combination or a name, in any letter case, and 0 means not found. Empty
  // text has to give 0 even though entry 3 has empty keys and would match a plain comparison.
  const std::pair<const char16_t*, int> cases[] = {
      {u"ctrl+1", 50}, {u"CTRL+1", 50}, {u"Ctrl+2", 51}, {u"f4", 37},      {u"0+enter", 1},
      {u"T2020", 1},   {u"t2041", 23},  {u"", 0},       {u"CTRL+9", 0},   {u"快速下单", 37},
  };
  for (const auto& [text, id] : cases) EXPECT_EQ(config()->FindHotKeyId(text), id) << CString(text).ToUtf8();
}

TEST_F(StoredBlobTest, ListEnterHotKeys) {
  config()->LoadHotKeys();
  config()->AddHotKeyIfMissing(60, u"CTRL+ENTER");
  config()->AddHotKeyIfMissing(61, u"alt+enter");
  config()->AddHotKeyIfMissing(62, u"ENTER");
  config()->AddHotKeyIfMissing(63, u"61+ENTER");
  // "1" also picks 63 with "61+ENTER", so the typed text need not be everything before the plus
  // sign. Entries 60 to 62, with CTRL, alt or nothing before ENTER, appear in none of the results,
  // not even for empty input.
  const std::pair<const char16_t*, std::vector<int>> cases[] = {
      {u"1", {2, 63}},
      {u"", {1, 2, 4, 5, 6, 7, 10, 11, 12, 13, 63}},
      {u"D", {13}},
      {u"CTRL", {}},
      {u"9", {}},
  };
  for (const auto& [typed, ids] : cases) {
    // Starts with a null entry, which must be cleared by the call: Ids would dereference it.
    HotKeyList out = {nullptr};
    config()->ListEnterHotKeys(out, typed);
    EXPECT_EQ(Ids(out), ids) << CString(typed).ToUtf8();
  }
}

TEST_F(StoredBlobTest, HandedOutItemsOutliveSaveAndReload) {
  UseFixtureTexts();
  SetAppLoggedIn(true);
  config()->ReloadAll();
  HotKeyList held;
  config()->GetHotKeyList(held);
  // Stops the test on a wrong size, because index 41 is used below.
  ASSERT_EQ(held.size(), 42u);
  config()->Save();
  config()->ReloadAll();
  // The reload replaces the configuration's own items, and the shared pointers in held keep the
  // old ones alive. That also makes the address comparison below meaningful, since a live item's
  // address cannot be reused.
  EXPECT_EQ(held[0]->id, 1);
  EXPECT_EQ(CString(held[0]->name), u"T2020");
  EXPECT_EQ(held[41]->id, 57);
  EXPECT_EQ(CString(held[41]->keys), u"SHIFT+F8");
  // The reloaded list has items of its own.
  EXPECT_NE(Item(1), held[0]);
  EXPECT_EQ(ConfigIds(), Ids(held));
}

// --- Period order -------------------------------------------------------------------------

std::vector<std::pair<int, int>> Periods() {
  std::vector<std::pair<int, int>> out;
  for (const PeriodItem& p : CConfig::GetInstance()->GetPeriodOrder()) out.push_back({p.code, p.shown});
  return out;
}

TEST_F(StoredBlobTest, PeriodOrderDefaultsWhenMissing) {
  UseFixtureTexts();
  config()->LoadPeriodOrder();
  config()->ApplyLanguageTexts();
  // Pairs of period code and shown flag, in display order; 0, 16, 17 and 15 start out hidden.
  const std::vector<std::pair<int, int>> expected = {{0, 0},  {35, 1}, {36, 1}, {1, 1},  {2, 1},
                                                     {3, 1},  {4, 1},  {37, 1}, {38, 1}, {5, 1},
                                                     {6, 1},  {7, 1},  {16, 0}, {17, 0}, {15, 0}};
  EXPECT_EQ(Periods(), expected);
  // Codes 37 and 38 have no complete text of their own: their names join 120 or 240 to a shared
  // unit text.
  const char16_t* names[] = {u"T2020", u"T2021", u"T2073", u"T2022", u"T2023", u"T2024", u"T6119", u"120T50265",
                             u"240T50265", u"T2028", u"T2029", u"T2030", u"T2033", u"T50263", u"T50264"};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(config()->GetPeriodOrder()[i].name, names[i]) << i;
}

TEST_F(StoredBlobTest, StoredPeriodOrders) {
  UseFixtureTexts();
  struct Case {
    const char* what;
    Bytes stored;
    std::vector<std::pair<int, int>> order;
    std::vector<std::u16string> names;
  };
  // A stored entry is two 32-bit numbers, code and shown flag, so the lone 5 in the short tail is
  // dropped. An unknown code such as 99 keeps its place and gets a substitute name.
  const Case cases[] = {
      {"one period", Bytes().i32(6).i32(1), {{6, 1}}, {u"T2029"}},
      {"named periods and an unknown code", Bytes().i32(37).i32(0).i32(99).i32(1).i32(4).i32(1),
       {{37, 0}, {99, 1}, {4, 1}}, {u"120T50265", u"未知周期", u"T6119"}},
      {"a short tail", Bytes().i32(7).i32(1).i32(5), {{7, 1}}, {u"T2030"}},
      {"an empty blob gives the defaults", Bytes(), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(106, c.stored.b);
    config()->LoadPeriodOrder();
    config()->ApplyLanguageTexts();
    // An empty expected order marks the case that falls back to the 15 default periods.
    if (c.order.empty()) {
      EXPECT_EQ(Periods().size(), 15u);
      continue;
    }
    EXPECT_EQ(Periods(), c.order);
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(config()->GetPeriodOrder()[i].name, CString(c.names[i]));
  }
}

TEST_F(StoredBlobTest, PeriodOrderSaves) {
  config()->GetPeriodOrder().clear();
  // An empty list is refused and leaves no blob behind, so the stored order cannot be wiped by
  // saving one.
  EXPECT_FALSE(config()->SavePeriodOrder());
  EXPECT_FALSE(Get(106));
  config()->GetPeriodOrder() = {PeriodItem{6, 1, u"日线"}, PeriodItem{38, 0, u""}};
  ASSERT_TRUE(config()->SavePeriodOrder());
  // Two entries of 8 bytes: the names are not stored, which is why they have to be filled in again
  // after loading.
  EXPECT_EQ(Get(106), Bytes().i32(6).i32(1).i32(38).i32(0).b);
}

TEST_F(StoredBlobTest, LanguageTextsAlignTheSymbolNameMode) {
  UseFixtureTexts(1);
  // Starts from the other mode, so the 1 checked below must come from ApplyLanguageTexts.
  config()->SetSymbolNameMode(0);
  config()->ApplyLanguageTexts();
  EXPECT_EQ(config()->GetSymbolNameMode(), 1);
}

}  // namespace
