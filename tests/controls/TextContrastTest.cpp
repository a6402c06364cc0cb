// The contrast measure against figures known from the measure's own definition, and the text
// colour the painters take: kept when it stands out, darkened on a light fill and lightened on a
// dark one just enough, with its hue.
#include <gtest/gtest.h>

#include "controls/TextContrast.h"

namespace {

TEST(TextContrastTest, TheRatioMatchesTheMeasuresKnownFigures) {
  const struct {
    COLORREF a, b;
    double ratio;
  } cases[] = {
      {0x000000, 0xFFFFFF, 21.0},   // black on white, the top of the scale
      {0xFFFFFF, 0x000000, 21.0},   // either order
      {0x808080, 0x808080, 1.0},    // the same colour
      {0x777777, 0xFFFFFF, 4.48},   // the grey known as the lightest that passes for body text
      {0x0000FF, 0xFFFFFF, 4.00},   // pure red on white
      {0x00FF00, 0x000000, 15.30},  // pure green on black
  };
  for (const auto& c : cases) EXPECT_NEAR(TextContrastRatio(c.a, c.b), c.ratio, 0.01) << std::hex << c.a << " on " << c.b;
}

TEST(TextContrastTest, AFaintTextTakesTheShadeThatStandsOutWithItsHue) {
  const struct {
    const char* what;
    COLORREF text, back;
    bool kept, darker;
  } cases[] = {
      {"black on the light face", 0x000000, 0xE6E3DD, true, false},
      {"the dark style's white on its dark fill", 0xFFFFFF, 0x1A1A1A, true, false},
      {"a grey label on the light face", 0x999999, 0xE6E3DD, false, true},
      {"lime green line title on white", 0x32CD32, 0xFBFBFB, false, true},
      {"white prices on a light blue row", 0xFFFFFF, 0xE6D8AD, false, true},
      {"dark grey on the dark fill", 0x333333, 0x1A1A1A, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const COLORREF got = ReadableTextColour(c.text, c.back);
    EXPECT_GE(TextContrastRatio(got, c.back), kReadableContrast);
    if (c.kept) {
      EXPECT_EQ(got, c.text);
      continue;
    }
    EXPECT_NE(got, c.text);
    for (int shift : {0, 8, 16}) {
      const int was = int((c.text >> shift) & 0xFF), now = int((got >> shift) & 0xFF);
      if (c.darker) EXPECT_LE(now, was);
      else EXPECT_GE(now, was);
    }
    // Darkening keeps the channels' proportions: lime green stays green, not grey.
    if (c.darker && c.text == 0x32CD32) { EXPECT_GT(GetGValue(got), 2 * GetRValue(got)); }
  }
}

}  // namespace
