// The colour manager: palettes of both skins, skin selection, price colours and skin bitmaps.
#include <gtest/gtest.h>

#include "controls/ColorManager.h"
#include "support/GuiApp.h"

namespace {

// A fresh manager per test, so that skin and shade changes do not leak.
class ColorManagerTest : public ::testing::Test {
 protected:
  // The fixture relies on GetInstance building a new manager after the old one is deleted. If none
  // exists yet, the call creates one just to be deleted, which does no harm.
  void SetUp() override {
    EnsureGuiApp();
    delete CColorManager::GetInstance();
  }
  void TearDown() override { delete CColorManager::GetInstance(); }
  // Asks for the instance on each use; a pointer kept across SetUp or TearDown would refer to a
  // deleted manager.
  static CColorManager& cm() { return *CColorManager::GetInstance(); }
};

// The colours are COLORREF values with red in the low byte: 0xFF901E of entry 72 is red 0x1E,
// green 0x90, blue 0xFF.
struct EntryCase {
  int entry;
  COLORREF black;
  COLORREF white;
};

// A spread over the palette: backgrounds, texts, the indicator-line defaults, the price
// colours and both ends.
const EntryCase kEntries[] = {
    {0, 0x000000, 0xFFFFFF},   {21, 0x1A1A1A, 0xEEEEEE},  {48, 0x1A1A1A, 0xFBFBFB},  {89, 0xDDDDDD, 0x333333},
    {94, 0x1A1A1A, 0xFFFFFF},  {166, 0x505050, 0xCBC4B9}, {72, 0xFF901E, 0xFF901E},  {73, 0x0000FF, 0x0000FF},
    {74, 0x32CD32, 0x32CD32},  {75, 0x9314FF, 0x9314FF},  {76, 0x3F85CD, 0x3F85CD},  {77, 0xD1CE00, 0xD1CE00},
    {80, 0xFFFFFF, 0x333333},  {172, 0x31B443, 0x31B443}, {173, 0x3232D7, 0x3232D7}, {174, 0xD7D1C7, 0x333333},
    {175, 0xDDDDDD, 0x000000}, {176, 0x1A1A1A, 0xF4F4F4}, {177, 0x4E4D4F, 0xE2E2E2}, {2, 0x2F2D2B, 0xCBC4B9},
    {29, 0xFFFFFF, 0xFFFFFF},  {49, 0x2F2D2B, 0xE8E8E8},  {84, 0xCCCCCC, 0x333333},  {145, 0x0001FE, 0x38BC6A},
    {146, 0x00FE00, 0x4E3DF3}, {120, 0x6291FF, 0x608BEE}, {121, 0xFCB253, 0xEDA74C}, {8, 0xFFFFFF, 0xC80000},
    {113, 0x2D8CF0, 0x1C74D4}, {114, 0xC8C8C8, 0x555555},
};

TEST_F(ColorManagerTest, EntriesOfBothSkins) {
  ASSERT_EQ(cm().m_nSkin, 0);
  for (const EntryCase& c : kEntries) {
    // Skins 2 and -1 must give the same colours as skin 0: only the value 1 selects the white
    // palette.
    for (int skin : {0, 2, -1}) {
      cm().m_nSkin = skin;
      EXPECT_EQ(cm().GetColor(c.entry), c.black) << "entry " << c.entry << " skin " << skin;
    }
    cm().m_nSkin = 1;
    EXPECT_EQ(cm().GetColor(c.entry), c.white) << "entry " << c.entry << " white";
  }
}

TEST_F(ColorManagerTest, UnusedAndOutOfRangeEntriesAreWhite) {
  const int kUnused[] = {4, 5, 27, 28, 30, 33, 38, 45, 143, 144};
  for (int skin : {0, 1}) {
    cm().m_nSkin = skin;
    for (int e : kUnused) EXPECT_EQ(cm().GetColor(e), 0xFFFFFFu) << "entry " << e << " skin " << skin;
    // 178 is one past the highest entry in kEntries, and -1 covers the lower side, so both bounds
    // have to be checked before the palette is indexed.
    for (int e : {178, 1000, -1}) EXPECT_EQ(cm().GetColor(e), 0xFFFFFFu) << "entry " << e;
  }
}

TEST_F(ColorManagerTest, RiseAndFallColours) {
  struct Case {
    int skin;
    BOOL redIsUp;
    COLORREF rise;
    COLORREF fall;
  };
  // The flag swaps the two colours and the skin has no influence. 0x3232D7 is the red one (red
  // 0xD7, green and blue 0x32), so it is the rise colour when redIsUp is set.
  const Case cases[] = {
      {0, 1, 0x3232D7, 0x31B443},
      {0, 0, 0x31B443, 0x3232D7},
      {1, 1, 0x3232D7, 0x31B443},
      {1, 0, 0x31B443, 0x3232D7},
  };
  for (const Case& c : cases) {
    cm().m_nSkin = c.skin;
    EXPECT_EQ(cm().GetRiseColor(c.redIsUp), c.rise) << c.skin << "/" << c.redIsUp;
    EXPECT_EQ(cm().GetFallColor(c.redIsUp), c.fall) << c.skin << "/" << c.redIsUp;
  }
}

TEST_F(ColorManagerTest, ShadeChangesBothSkins) {
  // Called once, outside the loop, so the palettes of both skins have to change and not just that
  // of the selected one.
  cm().SetUpDownShade(0);
  for (int skin : {0, 1}) {
    cm().m_nSkin = skin;
    EXPECT_EQ(cm().GetFallColor(1), 0x20993Au);
    EXPECT_EQ(cm().GetRiseColor(1), 0x3131CCu);
    EXPECT_EQ(cm().GetColor(162), 0x20993Au);
    EXPECT_EQ(cm().GetColor(163), 0x3131CCu);
  }
  cm().SetUpDownShade(1);
  for (int skin : {0, 1}) {
    cm().m_nSkin = skin;
    EXPECT_EQ(cm().GetColor(172), 0x31B443u);
    EXPECT_EQ(cm().GetColor(163), 0x3232D7u);
  }
}

TEST_F(ColorManagerTest, Bitmaps) {
  struct Case {
    UINT kind;
    int skin;
    int width;
    int height;
  };
  // Kind 4 shows the skin rule: 75 x 60 for skins 0 and 2, 97 x 42 for skin 1. Kind 3 has equal
  // sizes in both skins, so its size alone doesn't show which bitmap was returned.
  const Case cases[] = {
      {0, 0, 2, 46},    {3, 0, 97, 42},   {3, 1, 97, 42},   {4, 0, 75, 60},  {4, 1, 97, 42},
      {4, 2, 75, 60},   {1, 1, 91, 23},   {2, 0, 24, 23},   {5, 0, 94, 248}, {12, 1, 94, 248},
      {16, 0, 16, 36},  {17, 1, 72, 88},  {18, 0, 130, 112}, {19, 0, 28, 14}, {20, 1, 14, 28},
      {21, 0, 96, 32},  {22, 1, 129, 87},
  };
  for (const Case& c : cases) {
    cm().m_nSkin = c.skin;
    CBitmap* bitmap = cm().GetBitmap(c.kind);
    ASSERT_NE(bitmap, nullptr) << "kind " << c.kind;
    // The object and its handle are checked separately, because a CBitmap can exist with no bitmap
    // attached to it.
    ASSERT_NE(bitmap->GetSafeHandle(), nullptr) << "kind " << c.kind;
    EXPECT_EQ(bitmap->GetBitmapDimension(), CSize(c.width, c.height)) << "kind " << c.kind << " skin " << c.skin;
  }
  for (int skin : {0, 1}) {
    cm().m_nSkin = skin;
    EXPECT_EQ(cm().GetBitmap(13), nullptr);
    EXPECT_EQ(cm().GetBitmap(23), nullptr);
    // The largest UINT would be -1 if the kind were compared as a signed number, and so could slip
    // under an upper bound.
    EXPECT_EQ(cm().GetBitmap(0xFFFFFFFFu), nullptr);
  }
  // Kinds 0-4 are two objects; the fixed kinds are one object for both skins.
  cm().m_nSkin = 0;
  // Object identity is compared, not content, so switching the skin must select between existing
  // objects.
  CBitmap* black4 = cm().GetBitmap(4);
  CBitmap* fixed = cm().GetBitmap(7);
  cm().m_nSkin = 1;
  EXPECT_NE(cm().GetBitmap(4), black4);
  EXPECT_EQ(cm().GetBitmap(7), fixed);
}

TEST_F(ColorManagerTest, SingletonIsCreatedOnceAndLoadDefaultsRestores) {
  CColorManager* first = CColorManager::GetInstance();
  EXPECT_EQ(CColorManager::GetInstance(), first);
  // Shade 0 moves the price colours off their defaults first; otherwise LoadDefaults would have
  // nothing to restore and the check would pass without it.
  first->SetUpDownShade(0);
  first->LoadDefaults();
  EXPECT_EQ(first->GetColor(172), 0x31B443u);
  EXPECT_NE(first->GetBitmap(3)->GetSafeHandle(), nullptr);
}

}  // namespace
