// The default database as the program ships it (built from resources/storvik): a fresh
// CConfig reads a colour scheme per skin with real price colours, and ten fonts with a face.
#include <gtest/gtest.h>

#include "StoredBlobFixture.h"
#include "core/ColourScheme.h"

namespace {

class ShippedDefaultsTest : public StoredBlobTest {
 protected:
  // The base set-up comes first because it prepares the home folder. The database is then built
  // before a test first loads from it; if the build fails, the ASSERT keeps the test body from
  // running.
  void SetUp() override {
    StoredBlobTest::SetUp();
    home.MakeDir("DATA");
    std::string error;
    ASSERT_TRUE(DefaultDbBuilder::Build(VRM2_SOURCE_DIR "/resources/storvik/manifest.txt",
                                        home.Path("DATA/storvik-default.db"), error))
        << error;
  }
};

TEST_F(ShippedDefaultsTest, ASchemePerSkinWithPriceColours) {
  ASSERT_TRUE(config()->LoadDefaultColourSchemes());
  const auto& schemes = config()->GetDefaultColourSchemes();
  ASSERT_EQ(schemes.size(), 2u);
  // The schemes are expected in the order of their style, 0 then 1. As a COLORREF, 0xD7D1C7 is red
  // 0xC7, green 0xD1, blue 0xD7.
  struct Case {
    int style;
    COLORREF unchanged;
  } cases[] = {{0, 0xD7D1C7}, {1, 0x333333}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(schemes[i].style, cases[i].style);
    EXPECT_NE(schemes[i].colours[ColourScheme::kRise], 0u);
    EXPECT_NE(schemes[i].colours[ColourScheme::kFall], 0u);
    // Equal colours would make a rise and a fall look the same on screen.
    EXPECT_NE(schemes[i].colours[ColourScheme::kRise], schemes[i].colours[ColourScheme::kFall]);
    EXPECT_EQ(schemes[i].colours[ColourScheme::kUnchanged], cases[i].unchanged);
  }
  const auto& current = config()->GetCurrentColourScheme();
  EXPECT_NE(current.colours[ColourScheme::kRise], 0u) << "the black skin's scheme is current";
  EXPECT_NE(current.colours[ColourScheme::kFall], 0u);
}

TEST_F(ShippedDefaultsTest, TenFontsWithAFace) {
  ASSERT_TRUE(config()->LoadDefaultFonts());
  for (int i = 0; i < 10; ++i) {
    const LOGFONTW& f = config()->GetFont(i);
    EXPECT_NE(f.lfFaceName[0], 0) << "font " << i;
    // 134 is GB2312_CHARSET. The negative heights below ask for a character height, without the
    // internal leading, and only the last font is larger.
    EXPECT_EQ(f.lfCharSet, 134) << "font " << i;
    EXPECT_EQ(f.lfHeight, i == 9 ? -14 : -12) << "font " << i;
  }
}

}  // namespace
