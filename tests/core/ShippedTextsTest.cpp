// The language tables that ship with the program name everything the core looks up by text id
// in all three languages: the default hot keys and period order, the indicator-name slots, the
// quote columns, the market groups and the custom watch list.
#include <gtest/gtest.h>

#include "StoredBlobFixture.h"
#include "core/StockPublic.h"

namespace {

constexpr int kLanguages[] = {0, 1, 2};

CString HotKeyName(int id) {
  HotKeyList list;
  CConfig::GetInstance()->GetHotKeyList(list);
  for (const auto& item : list)
    if (item->id == id) return CString(item->name);
  return u"(missing)";
}

CString PeriodName(int code) {
  for (const PeriodItem& p : CConfig::GetInstance()->GetPeriodOrder())
    if (p.code == code) return p.name;
  return u"(missing)";
}

TEST_F(StoredBlobTest, ShippedTablesNameTheDefaultHotKeysAndPeriods) {
  for (int language : kLanguages) {
    SCOPED_TRACE(language);
    UseShippedTexts(language);
    config()->LoadHotKeys();
    config()->LoadPeriodOrder();
    config()->ApplyLanguageTexts();

    HotKeyList list;
    config()->GetHotKeyList(list);
    ASSERT_EQ(list.size(), 42u);
    for (const auto& item : list) {
      const CString name(item->name);
      EXPECT_FALSE(name.IsEmpty()) << "hot key " << item->id;
      // A name is cut to 19 characters; the shipped ones fit whole.
      EXPECT_LT(name.GetLength(), 19) << "hot key " << item->id << ": " << name;
    }
    ASSERT_EQ(config()->GetPeriodOrder().size(), 15u);
    for (const PeriodItem& p : config()->GetPeriodOrder()) {
      EXPECT_FALSE(p.name.IsEmpty()) << "period " << p.code;
      EXPECT_NE(p.name, CString(u"未知周期")) << "period " << p.code;
    }
  }
}

TEST_F(StoredBlobTest, ShippedNamesReadInTheirLanguage) {
  struct Case {
    int language;
    int hotKey;
    const char16_t* hotKeyName;
    int period;
    const char16_t* periodName;
  } cases[] = {
      {0, 2, u"1分钟", 37, u"120分钟"},       {1, 2, u"1分鐘", 38, u"240分鐘"},
      {2, 2, u"1 Min", 37, u"120 Min"},       {0, 18, u"+1副图", 0, u"闪电图"},
      {2, 21, u"+4 Sub-chart", 6, u"Weekly"}, {0, 37, u"新订单", 16, u"多分钟"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    UseShippedTexts(c.language);
    config()->LoadHotKeys();
    config()->LoadPeriodOrder();
    config()->ApplyLanguageTexts();
    EXPECT_EQ(HotKeyName(c.hotKey), c.hotKeyName);
    EXPECT_EQ(PeriodName(c.period), c.periodName);
  }
}

TEST_F(StoredBlobTest, ShippedTablesNameIndicatorSlotsColumnsAndGroups) {
  const int bourseKeys[] = {0x10000, 0x20000, 0x30000, 0x40000, 0x80301, 0x80302, 0x80303, 0x80304, 255};
  for (int language : kLanguages) {
    SCOPED_TRACE(language);
    UseShippedTexts(language);

    // The slots get their defaults when the configuration is made.
    delete CConfig::GetInstance();
    for (int slot : {0, 2, 3, 4, 5, 6}) EXPECT_FALSE(config()->GetIndicatorName(slot).IsEmpty()) << "slot " << slot;

    CStockPublic* store = CStockPublic::GetInstance();
    store->Init();
    std::vector<const TitleMap*> maps = {&store->m_titlesAll};
    for (int key : bourseKeys) maps.push_back(&store->GetTitleMap(key));
    for (const TitleMap* map : maps)
      for (const auto& [column, title] : *map) EXPECT_FALSE(title.IsEmpty()) << "column " << column;
    ASSERT_EQ(store->m_marketGroups.size(), 3u);
    for (const MarketGroup& group : store->m_marketGroups) EXPECT_FALSE(group.strName.IsEmpty()) << group.nIndex;
    ASSERT_EQ(store->m_extraGroups.size(), 1u);
    EXPECT_FALSE(store->m_extraGroups[0].strName.IsEmpty());
    CStockPublic::Release();

    EXPECT_FALSE(LoadTextRes(60066).IsEmpty());  // the custom watch list's shown name
  }
}

}  // namespace
