// CConfig's stored blobs: fonts, switches, indicator names, colour schemes, the settings
// marker and page layouts, byte for byte in a real client store; and the price colours.
#include <gtest/gtest.h>

#include "StoredBlobFixture.h"
#include "controls/ColorManager.h"
#include "core/PriceColor.h"

namespace {

// One stored LOGFONTW: five int32, eight bytes (charset the fourth), 32 UTF-16 units.
Bytes FontBytes(int height, int weight, std::uint8_t charset, const std::u16string& face = u"") {
  // The parts add up to 92 bytes: 20 for the integers, 3 + 1 + 4 for the byte fields and 64 for
  // the face name. The three zeros before the charset are italic, underline and strike-out.
  return Bytes().i32(height).i32(0).i32(0).i32(0).i32(weight).zero(3).u8(charset).zero(4).wide(face, 32);
}

// Consecutive values let each entry show its own index: Colours(0x100, 60) runs from 0x100 to
// 0x13B, so a shifted load is visible in a single entry.
Bytes Colours(COLORREF first, int count) {
  Bytes b;
  for (int i = 0; i < count; ++i) b.i32(std::int32_t(first + COLORREF(i)));
  return b;
}

// --- Fonts --------------------------------------------------------------------------------

TEST_F(StoredBlobTest, FontsAreSavedAsTenRecordsOf92Bytes) {
  // The five integer fields get five different values, so two of them written in swapped order
  // would not match the expected bytes.
  LOGFONTW lf;
  lf.lfHeight = -16;
  lf.lfWidth = 2;
  lf.lfEscapement = 900;
  lf.lfOrientation = -3;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  lf.lfUnderline = 1;
  lf.lfCharSet = 136;
  lf.lfOutPrecision = 3;
  lf.lfClipPrecision = 2;
  lf.lfQuality = 2;
  lf.lfPitchAndFamily = 0x20;
  SetFaceName(lf, u"宋体");
  config()->SetFont(0, lf);
  ASSERT_TRUE(config()->SaveFonts());

  Bytes expected;
  expected.i32(-16).i32(2).i32(900).i32(-3).i32(700);
  expected.u8(1).u8(1).u8(0).u8(136).u8(3).u8(2).u8(2).u8(0x20).wide(u"宋体", 32);
  // The nine fonts not set above are written too, with their defaults: height -12, weight 600 and
  // charset 134.
  expected.repeat(FontBytes(-12, 600, 134), 9);
  EXPECT_EQ(Get(3), expected.b);
  EXPECT_EQ(expected.b.size(), 920u);
}

// Each whole 92-byte record replaces one font and a partial record is ignored: 460 bytes fill
// fonts 0 to 4, while 100 bytes fill font 0 and leave 8 over. A successful load then gives the
// tenth font height -14 and weight 400, even if the blob held a record for it.
TEST_F(StoredBlobTest, FontLoads) {
  struct Case {
    const char* what;
    // No value means that nothing is stored at all. That is the one row where LoadFonts returns
    // false and the defaults stay, font 9 included.
    std::optional<Bytes> blob;
    bool result;
    int heights[10];  // after the load; the tenth font is -14 after every load
  };
  const Case cases[] = {
      {"460 bytes: fonts 0-4", Bytes().repeat(FontBytes(-20, 400, 1), 5), true,
       {-20, -20, -20, -20, -20, -12, -12, -12, -12, -14}},
      {"a whole blob", Bytes().repeat(FontBytes(-20, 700, 1), 10), true,
       {-20, -20, -20, -20, -20, -20, -20, -20, -20, -14}},
      {"a longer blob: ten fonts", Bytes().repeat(FontBytes(-20, 700, 1), 11), true,
       {-20, -20, -20, -20, -20, -20, -20, -20, -20, -14}},
      {"100 bytes: font 0", Bytes().repeat(FontBytes(-20, 700, 1), 1).zero(8), true,
       {-20, -12, -12, -12, -12, -12, -12, -12, -12, -14}},
      {"missing", std::nullopt, false, {-12, -12, -12, -12, -12, -12, -12, -12, -12, -12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Dropping both the object and the user database gives each row default fonts and an empty
    // store; otherwise fonts loaded by one row could pass for untouched ones in the next.
    delete CConfig::GetInstance();
    ASSERT_TRUE(Store()->DelUserDb());
    ASSERT_TRUE(Store()->OpenDb(u"tester"));
    if (c.blob) Put(3, c.blob->b);
    EXPECT_EQ(config()->LoadFonts(), c.result);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(config()->GetFont(i).lfHeight, c.heights[i]) << "font " << i;
    EXPECT_EQ(config()->GetFont(9).lfWeight, c.result ? 400 : 600);
  }
  // The fields of a loaded record land where they belong.
  const LOGFONTW& f0 = config()->GetFont(0);
  EXPECT_EQ(f0.lfCharSet, 134);
}

TEST_F(StoredBlobTest, DefaultFontsComeFromTheDefaultDatabase) {
  // The text spells out one record: -18 and 700 are height and weight, the second hex byte is
  // underline and the fourth the charset. One record reaches font 0, so font 1 keeps -12, while
  // font 9 still gets its -14 and 400.
  BuildDefault("config 3 fonts.txt\n", {{"fonts.txt", "u32: -18 0 0 0 700\nhex: 00 01 00 86 00 00 00 00\n"
                                                      "utf16[32]: 宋体\n"}});
  ASSERT_TRUE(config()->LoadDefaultFonts());
  const LOGFONTW& f = config()->GetFont(0);
  EXPECT_EQ(f.lfHeight, -18);
  EXPECT_EQ(f.lfWeight, 700);
  EXPECT_EQ(f.lfUnderline, 1);
  EXPECT_EQ(f.lfCharSet, 0x86);
  EXPECT_EQ(CString(f.lfFaceName), u"宋体");
  EXPECT_EQ(config()->GetFont(9).lfHeight, -14);
  EXPECT_EQ(config()->GetFont(9).lfWeight, 400);
  EXPECT_EQ(config()->GetFont(1).lfHeight, -12);
}

// --- Switches -----------------------------------------------------------------------------

TEST_F(StoredBlobTest, SwitchesAreSavedAsFiftyInts) {
  // No switch is set first, so the blob holds the initial values: eight switches at 1, switch 15
  // at 16 and the rest at 0, in 50 * 4 = 200 bytes.
  ASSERT_TRUE(config()->SaveSwitches());
  Bytes expected;
  for (int i = 0; i < 50; ++i) {
    const bool on = i == 1 || i == 6 || i == 8 || i == 11 || i == 12 || i == 16 || i == 18 || i == 20;
    expected.i32(i == 15 ? 16 : on ? 1 : 0);
  }
  EXPECT_EQ(Get(4), expected.b);
}

// As far as the blob reaches, switches 1, 6, 8 and 12 come back as 1 whatever was stored: sixty
// sevens give 7 at index 0 but 1 at indexes 1 and 12.
TEST_F(StoredBlobTest, SwitchLoads) {
  struct Case {
    const char* what;
    std::optional<Bytes> blob;
    bool result;
    std::vector<std::pair<int, int>> expected;  // index, value
  };
  Bytes zeros = Bytes().zero(200);
  // Ten values more than there are switches; the surplus must be ignored rather than written past
  // index 49.
  Bytes sevens;
  for (int i = 0; i < 60; ++i) sevens.i32(7);
  const Case cases[] = {
      // 1, 6, 8 and 12 come back as 1; 11, 16, 18 and 20 keep the stored 0.
      {"all stored as 0", zeros, true, {{0, 0}, {1, 1}, {6, 1}, {8, 1}, {12, 1}, {11, 0}, {15, 0}, {16, 0}, {20, 0}}},
      // The blob reaches index 1 only: 6 keeps the value it had (set to 0 below).
      {"two values", Bytes().i32(5).i32(0), true, {{0, 5}, {1, 1}, {6, 0}, {15, 16}}},
      {"sixty values: fifty taken", sevens, true, {{0, 7}, {1, 1}, {12, 1}, {49, 7}}},
      {"missing", std::nullopt, false, {{1, 1}, {6, 0}, {15, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delete CConfig::GetInstance();
    ASSERT_TRUE(Store()->DelUserDb());
    ASSERT_TRUE(Store()->OpenDb(u"tester"));
    // Starts switch 6 at 0, against its default of 1, so a forced 1 can be told from an untouched
    // value. The 8-byte blob leaves it at 0, the 200-byte blob turns it into 1.
    config()->SetSwitch(6, 0);
    if (c.blob) Put(4, c.blob->b);
    EXPECT_EQ(config()->LoadSwitches(), c.result);
    for (const auto& [index, value] : c.expected) EXPECT_EQ(config()->GetSwitch(index), value) << "switch " << index;
  }
}

// --- Indicator names ----------------------------------------------------------------------

TEST_F(StoredBlobTest, IndicatorNamesStartWithTheirDefaults) {
  UseFixtureTexts();
  // Slots 0, 2, 5 and 6 take their names from the language tables, where id 4662 answers T4662. MA
  // and MACD are literal names that no fixture text supplies.
  const char16_t* expected[] = {u"T4662", u"", u"T4663", u"MA", u"MACD", u"T4664", u"T4665", u""};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(config()->GetIndicatorName(i), expected[i]) << "slot " << i;
  EXPECT_EQ(config()->GetIndicatorName(19), u"");
}

TEST_F(StoredBlobTest, IndicatorNamesAreTwentyGbkSlots) {
  // Clears the default names first, so the expected bytes are zero outside the two slots written
  // here.
  for (int i = 0; i < 20; ++i) config()->SetIndicatorName(i, u"");
  config()->SetIndicatorName(1, u"均线指标");
  config()->SetIndicatorName(19, u"KDJ");
  ASSERT_TRUE(config()->SaveIndicatorNames());
  Bytes expected;
  // The blob is 20 slots of 512 bytes: an empty slot 0, slot 1 with 8 bytes of text and 504 zeros,
  // 17 empty slots, then slot 19 with 3 + 509.
  expected.zero(512);
  expected.raw("\xBE\xF9\xCF\xDF\xD6\xB8\xB1\xEA").zero(504);  // 均线指标 in GBK
  expected.zero(512 * 17);
  expected.raw("KDJ").zero(509);
  EXPECT_EQ(Get(5), expected.b);

  // A new object has to take the names from the store; the old one would still answer them from
  // memory.
  delete CConfig::GetInstance();
  ASSERT_TRUE(config()->LoadIndicatorNames());
  EXPECT_EQ(config()->GetIndicatorName(1), u"均线指标");
  EXPECT_EQ(config()->GetIndicatorName(19), u"KDJ");
  // Slot 3 starts out as MA, so this shows that a stored empty name overrides the default.
  EXPECT_EQ(config()->GetIndicatorName(3), u"");
}

TEST_F(StoredBlobTest, ALongIndicatorNameIsCutAtACharacterSoItsZeroFits) {
  struct Case {
    std::u16string name;
    std::size_t bytes;  // stored before the terminator
  };
  // A name may use 511 of its 512 bytes, leaving one for the zero, and a two-byte GBK character is
  // not split. 300 such characters are cut to 255, or 510 bytes, because one more would fill the
  // slot; with a one-byte "a" in front the same 255 end at 511.
  const Case cases[] = {
      {std::u16string(300, u'中'), 510},       // 600 bytes: 255 characters fit
      {u"a" + std::u16string(300, u'中'), 511},
      {std::u16string(511, u'A'), 511},
      {std::u16string(512, u'A'), 511},
      {std::u16string(700, u'A'), 511},
      {std::u16string(255, u'中') + u"ab", 511},  // 510 + "a"; "b" would leave no room
  };
  for (const Case& c : cases) {
    config()->SetIndicatorName(0, CString(c.name));
    ASSERT_TRUE(config()->SaveIndicatorNames());
    auto blob = Get(5);
    ASSERT_TRUE(blob);
    ASSERT_EQ(blob->size(), 10240u);
    const std::string slot(blob->begin(), blob->begin() + 512);
    // The first zero marks the stored length, so this also proves that the terminator lies inside
    // the slot; without one, find returns npos and the check fails.
    EXPECT_EQ(slot.find('\0'), c.bytes) << c.name.size();
    EXPECT_EQ(slot.substr(0, c.bytes), Gbk(c.name).substr(0, c.bytes));
  }
}

TEST_F(StoredBlobTest, IndicatorNameLoadsNeverReadBeyondTheirSlots) {
  struct Case {
    const char* what;
    Bytes blob;
    std::u16string slot0;
    std::u16string slot1;
  };
  // Slots are read in whole units of 512 bytes. A 1000-byte blob holds slot 0 and 488 bytes of
  // slot 1, so slot 1 keeps "old" although "XYZ" is there. Text that fills a slot without a zero
  // ends after 512 characters and does not run on into "B".
  const Case cases[] = {
      // Slot 1 is incomplete: it keeps its name.
      {"1000 bytes", Bytes().raw("\xBC\xD7").zero(510).raw("XYZ").zero(485), u"甲", u"old"},
      {"a slot without a zero", Bytes().raw(std::string(512, 'A')).raw("B").zero(511), std::u16string(512, u'A'),
       u"B"},
      {"empty", Bytes(), u"old", u"old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    config()->SetIndicatorName(0, u"old");
    config()->SetIndicatorName(1, u"old");
    Put(5, c.blob.b);
    // An empty blob still counts as a successful load, unlike the missing blob tried after the
    // loop.
    EXPECT_TRUE(config()->LoadIndicatorNames());
    EXPECT_EQ(config()->GetIndicatorName(0), CString(c.slot0));
    EXPECT_EQ(config()->GetIndicatorName(1), CString(c.slot1));
  }
  // Empties the store but keeps the config object, whose slot 0 still says "old" from the last
  // row; a failed load must not clear it.
  ASSERT_TRUE(Store()->DelUserDb());
  ASSERT_TRUE(Store()->OpenDb(u"tester"));
  EXPECT_FALSE(config()->LoadIndicatorNames());
  EXPECT_EQ(config()->GetIndicatorName(0), u"old");
}

// --- Stored marker ------------------------------------------------------------------------

TEST_F(StoredBlobTest, StoredMarker) {
  struct Case {
    const char* what;
    std::optional<Bytes> stored;
    bool discard;
    // Each row has to give a value, because the loop dereferences it without a test.
    std::optional<int> after;  // the marker in the store after the check
  };
  // The marker is a single int32. The 8, below the current 9, asks for a discard and is left in
  // place by the check. Markers that are missing, too short, zero or negative are replaced by 9
  // and the store is kept.
  const Case cases[] = {
      {"missing: kept and marked at once", std::nullopt, false, 9},
      {"8: an old generation", Bytes().i32(8), true, 8},
      // No generation is numbered 0 or below: a damaged marker keeps the user's store.
      {"0: damaged, kept and marked anew", Bytes().i32(0), false, 9},
      {"-1: damaged, kept and marked anew", Bytes().i32(-1), false, 9},
      {"9: current", Bytes().i32(9), false, 9},
      {"12: a newer one keeps its number", Bytes().i32(12), false, 12},
      {"two bytes: not a marker", Bytes().u8(3).u8(0), false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delete CConfig::GetInstance();
    ASSERT_TRUE(Store()->DelUserDb());
    ASSERT_TRUE(Store()->OpenDb(u"tester"));
    if (c.stored) Put(105, c.stored->b);
    EXPECT_EQ(config()->CheckStoredMarker(), c.discard);
    EXPECT_EQ(Get(105), Bytes().i32(*c.after).b);
  }
}

TEST_F(StoredBlobTest, SaveMarksTheCurrentGenerationEvenWithoutACheck) {
  SetAppLoggedIn(true);
  config()->Save();
  EXPECT_EQ(Get(105), Bytes().i32(9).b);
  // The next login keeps the database.
  delete CConfig::GetInstance();
  EXPECT_FALSE(config()->CheckStoredMarker());
}

// --- Colour schemes -----------------------------------------------------------------------

TEST_F(StoredBlobTest, UserSchemesLoadWithStyleAndExtraAndTheLastOfTheStyleIsCurrent) {
  // Styles 0 and 1 alternate, so the last scheme in the list, "long", does not fit the current
  // style 0 and must be passed over in favour of "short".
  PutScheme(u"经典", 0, 7, Colours(0x100, 60).b);
  PutScheme(u"white", 1, 0, Colours(0x200, 60).b);
  // Ten colours are 40 of the 240 bytes in a full scheme, so entries 10 to 59 must come back as 0.
  // The 70 colours of the next scheme are cut at 60, which makes its entry 59 equal to 0x43B.
  PutScheme(u"short", 0, 3, Colours(0x300, 10).b);
  PutScheme(u"long", 1, 0, Colours(0x400, 70).b);
  ASSERT_EQ(config()->GetStyle(), 0);
  ASSERT_TRUE(config()->LoadColourSchemes());

  const auto& list = config()->GetUserColourSchemes();
  ASSERT_EQ(list.size(), 4u);
  struct Row {
    const char16_t* name;
    int style;
    int extra;
    COLORREF c0;
    COLORREF c59;
  };
  const Row rows[] = {
      {u"经典", 0, 7, 0x100, 0x13B}, {u"white", 1, 0, 0x200, 0x23B}, {u"short", 0, 3, 0x300, 0}, {u"long", 1, 0, 0x400, 0x43B}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(list[i].name, rows[i].name);
    EXPECT_EQ(list[i].style, rows[i].style);
    EXPECT_EQ(list[i].extra, rows[i].extra);
    EXPECT_EQ(list[i].colours[0], rows[i].c0);
    EXPECT_EQ(list[i].colours[59], rows[i].c59);
  }
  // "short" is the later scheme of style 0: its ten colours, then zeros.
  const ColourScheme& current = config()->GetCurrentColourScheme();
  EXPECT_EQ(current.style, 0);
  EXPECT_EQ(current.colours[9], 0x309u);
  EXPECT_EQ(current.colours[10], 0u);
}

TEST_F(StoredBlobTest, WithoutUserSchemesTheCurrentSchemeIsLeftAlone) {
  // The stale entry shows that the list is emptied even when the store has no schemes and the load
  // returns false.
  config()->GetUserColourSchemes().push_back(ColourScheme{u"stale", {}, 0, 0});
  EXPECT_FALSE(config()->LoadColourSchemes());
  EXPECT_TRUE(config()->GetUserColourSchemes().empty());
  const ColourScheme initial = InitialColourScheme();
  EXPECT_EQ(config()->GetCurrentColourScheme().colours, initial.colours);
  EXPECT_EQ(initial.colours[0], 0x1A1A1Au);
  EXPECT_EQ(initial.colours[32], 0xCDCDCDCDu);
  EXPECT_EQ(initial.colours[33], 0u);
}

TEST_F(StoredBlobTest, ASchemeWhoseBlobIsGoneStopsTheLoad) {
  PutScheme(u"one", 1, 0, Colours(0x100, 60).b);
  PutScheme(u"three", 0, 0, Colours(0x300, 60).b);
  LayoutInfoList list;
  ASSERT_TRUE(Store()->LoadUserAllLayoutBlobInfo(2, list));
  // Edits the stored list alone, so "ghost" sits between the two real schemes without a colour
  // blob of its own.
  list.insert(list.begin() + 1, _LayoutInfo{u"ghost", 0, 0});
  ASSERT_TRUE(Store()->SaveUserAllLayoutBlobInfo(2, list));

  // Loading stops at the gap and returns false, yet keeps what came before it: "one" stays in the
  // list and "three" is not reached.
  EXPECT_FALSE(config()->LoadColourSchemes());
  ASSERT_EQ(config()->GetUserColourSchemes().size(), 1u);
  EXPECT_EQ(config()->GetUserColourSchemes()[0].name, u"one");
}

TEST_F(StoredBlobTest, SchemesAreSavedInOrderAndTheFirstRefusalStops) {
  auto& schemes = config()->GetUserColourSchemes();
  for (int i = 0; i < 3; ++i) {
    ColourScheme s;
    s.name = FormatString(u"方案%d", i);
    s.style = i % 2;
    s.extra = 10 + i;
    // Each scheme gets its own range of values: scheme 2 starts at 2 * 0x1000, so its blob must
    // equal Colours(0x2000, 60).
    for (int k = 0; k < 60; ++k) s.colours[k] = COLORREF(i * 0x1000 + k);
    schemes.push_back(s);
  }
  ASSERT_TRUE(config()->SaveColourSchemes());
  LayoutInfoList list;
  ASSERT_TRUE(Store()->LoadUserAllLayoutBlobInfo(2, list));
  ASSERT_EQ(list.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].name, FormatString(u"方案%d", i));
    // The layout list uses other names for the two numbers: style is read back as order and extra
    // as selected, here 0, 1, 0 and 10, 11, 12.
    EXPECT_EQ(list[i].order, i % 2);
    EXPECT_EQ(list[i].selected, 10 + i);
  }
  EXPECT_EQ(GetLayout(2, u"方案2"), Colours(0x2000, 60).b);

  // The store refuses the second scheme: the third is not tried.
  ASSERT_TRUE(Store()->DelUserDb());
  // The database starts empty again; the schemes saved above would otherwise still be listed and
  // hide how far the second save got.
  ASSERT_TRUE(Store()->OpenDb(u"tester"));
  // The stored name is the UTF-16LE of "方案1".
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON layout_blob WHEN NEW.name = X'b96548683100' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_FALSE(config()->SaveColourSchemes());
  ASSERT_TRUE(Store()->LoadUserAllLayoutBlobInfo(2, list));
  // A refusal does not undo earlier work: the scheme saved before it stays in the store.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, u"方案0");
}

TEST_F(StoredBlobTest, DefaultSchemesTakeTheSkinsBackgroundsAndFixedPriceColours) {
  std::string scheme1 = "u32:", scheme2 = "u32:";
  // to_string writes decimal numbers, so entry 1 of the first scheme goes into the file as 4097
  // and is expected back as 0x1001.
  for (int k = 0; k < 60; ++k) {
    scheme1 += " " + std::to_string(0x1000 + k);
    scheme2 += " " + std::to_string(0x2000 + k);
  }
  BuildDefault("layout 2 1 5 s1.txt 白色\nlayout 2 0 0 s2.txt 黑色\n", {{"s1.txt", scheme1}, {"s2.txt", scheme2}});
  CColorManager::GetInstance()->m_nSkin = 1;
  // Style 4 belongs to neither default scheme, so it shows that the load takes over colours
  // without touching the current style.
  config()->GetCurrentColourScheme().style = 4;
  ASSERT_TRUE(config()->LoadDefaultColourSchemes());
  // The skin is shared state. Dropping the manager keeps skin 1 away from later tests, and the
  // list already holds its colours by then.
  delete CColorManager::GetInstance();

  const auto& list = config()->GetDefaultColourSchemes();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, u"白色");
  EXPECT_EQ(list[0].style, 1);
  EXPECT_EQ(list[1].style, 0);
  // The table also covers entries that must not be replaced: 35 and 37 are overridden, while 36
  // between them keeps the stored 0x1000 + 36 = 0x1024.
  struct Entry {
    int index;
    COLORREF value;
  };
  // The white skin's entries 48, 21 and 29, then the fixed colours; the rest as stored.
  const Entry entries[] = {{0, 0xFBFBFB}, {24, 0xEEEEEE}, {28, 0xEEEEEE}, {30, 0xFFFFFF}, {5, 0xD6D6D6},
                           {8, 0x38BC6C}, {35, 0x38BC6C}, {9, 0x5543FF}, {37, 0x5543FF}, {1, 0x1001},
                           {36, 0x1024},  {59, 0x103B}};
  for (const Entry& e : entries) EXPECT_EQ(list[0].colours[e.index], e.value) << "entry " << e.index;
  EXPECT_EQ(list[1].colours[1], 0x2001u);
  // The first default scheme's colours become current; the current style stays.
  EXPECT_EQ(config()->GetCurrentColourScheme().colours, list[0].colours);
  EXPECT_EQ(config()->GetCurrentColourScheme().style, 4);
}

TEST_F(StoredBlobTest, WithoutDefaultSchemesNothingChanges) {
  // Having no default schemes counts as success here, whereas LoadColourSchemes returns false when
  // the user has none.
  EXPECT_TRUE(config()->LoadDefaultColourSchemes());
  EXPECT_TRUE(config()->GetDefaultColourSchemes().empty());
  EXPECT_EQ(config()->GetCurrentColourScheme().colours, InitialColourScheme().colours);
}

// --- Page layouts -------------------------------------------------------------------------

TEST_F(StoredBlobTest, PageLayoutsAreHandedBackOrNothing) {
  EXPECT_FALSE(LoadDefaultPageLayout());
  // The bytes include a zero before the end and 0xFF, so the layout must be carried by its length
  // and not as text.
  BuildDefault("config 1 page.txt\n", {{"page.txt", "hex: 01 02 03 00 ff\n"}});
  EXPECT_EQ(LoadDefaultPageLayout(), (BlobBytes{1, 2, 3, 0, 0xFF}));

  const BlobBytes page = {9, 8, 7};
  ASSERT_TRUE(Store()->SavUserLayoutBlobInfo(1, u"页面一", 0, 1, page.data(), 3));
  EXPECT_EQ(LoadUserPageLayout(u"页面一"), page);
  EXPECT_FALSE(LoadUserPageLayout(u"页面二"));
  // With the store closed, the name that was found above gives no value instead of stale bytes.
  Store()->CloseDb();
  EXPECT_FALSE(LoadUserPageLayout(u"页面一"));
}

// --- Sign and price colours ---------------------------------------------------------------

TEST_F(StoredBlobTest, SignColour) {
  // A reference into the live scheme, so the assignments change what GetSignColor reads: entry 35
  // for a rise, 36 for no change and 37 for a fall.
  auto& colours = config()->GetCurrentColourScheme().colours;
  colours[35] = 0xAA;
  colours[36] = 0xBB;
  colours[37] = 0xCC;
  // Tiny changes count as none: 0.0000005 in either direction gives the flat entry, while 0.00001
  // already has a sign.
  const std::pair<float, COLORREF> cases[] = {
      {0.0000005f, 0xBB}, {0.0f, 0xBB}, {-0.0000005f, 0xBB}, {0.00001f, 0xAA}, {-0.00001f, 0xCC}, {3.0f, 0xAA}};
  for (const auto& [change, colour] : cases) EXPECT_EQ(GetSignColor(change), colour) << change;
}

TEST(PriceColor, Cases) {
  // This test has no fixture to reset shared state, so it drops any manager left behind and starts
  // from the initial skin.
  delete CColorManager::GetInstance();
  constexpr COLORREF red = 0x3232D7, green = 0x31B443, flat = 0xD7D1C7, none = 0x7F7F7F;
  struct Case {
    int digits;
    float value;
    float reference;
    // Swaps the two directions: 1.2360 against 1.2340 is red when true and green when false.
    bool redIsUp;
    // Settles the answer for differences within the tolerance: the flat colour when true, 0 when
    // false.
    bool withFlat;
    COLORREF expected;
  };
  // The tolerance is a tenth of the last decimal place: 0.1 for 0 digits, 0.001 for 2 and 0.00001
  // for 4. With 2 digits, 1.2360 - 1.2340 = 0.002 gets a direction and 1.2345 - 1.2340 = 0.0005
  // does not. A reference that is zero, negative or below the tolerance gives the grey colour,
  // whatever the difference and withFlat say.
  const Case cases[] = {
      {2, 1.2360f, 1.2340f, true, false, red},
      {2, 1.2360f, 1.2340f, false, false, green},
      {2, 1.2300f, 1.2340f, true, false, green},
      {2, 1.2300f, 1.2340f, false, true, red},
      {2, 1.2345f, 1.2340f, true, false, 0},     // within 0.001
      {2, 1.2345f, 1.2340f, true, true, flat},
      {2, 1.2360f, 0.0f, true, false, none},     // no reference, whatever the difference
      {2, 1.2345f, 0.0f, true, true, none},
      {2, 1.0f, 0.0005f, true, false, none},     // reference below the tolerance
      {2, 1.0f, -3.0f, true, false, none},
      {4, 1.23460f, 1.23450f, true, false, red}, // 0.0001 beyond 0.00001
      {0, 10.5f, 10.0f, true, false, red},       // 0.5 beyond 0.1
      {0, 10.05f, 10.0f, true, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PriceColorOf(c.digits, c.value, c.reference, c.redIsUp, c.withFlat), c.expected)
        << c.digits << " " << c.value << " " << c.reference;
  // The colours follow the skin in force.
  CColorManager::GetInstance()->m_nSkin = 1;
  // The inputs are those of the flat row above, so the new colour comes from the skin alone:
  // 0xD7D1C7 becomes 0x333333.
  EXPECT_EQ(PriceColorOf(2, 1.2345f, 1.2340f, true, true), 0x333333u);
  // Drops the manager with skin 1, so that it does not carry over into other tests.
  delete CColorManager::GetInstance();
}

}  // namespace
