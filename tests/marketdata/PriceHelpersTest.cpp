/*
 * Checks the price helpers through tables of computed and expected values, then the code packing
 * and code page conversions with direct comparisons. Numeric results go through a shared tolerance
 * check, while formatted texts must match exactly. The formatter rows come from one function that
 * runs the formatters anew on each call, so the same expectations serve both the default locale
 * and one with a decimal comma.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"

namespace {

// The computed value is already stored when a row is built, so a failure can be traced only
// through its label.
struct Row {
  const char* what;
  double got;
  double want;
};

// The tolerance is relative but never below 1e-12: a wanted 1500 allows 1.5e-9, while 0.035 allows
// 1e-12. That absorbs binary noise, yet still catches an error in any decimal place the tables
// use.
void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& r : rows) EXPECT_NEAR(r.got, r.want, 1e-12 * std::max(1.0, std::fabs(r.want))) << r.what;
}

// Halves move away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. RoundByFormat takes
// the digit count first, the reverse of RoundToDigits.
TEST(PriceHelpers, RoundingTable) {
  ExpectRows({
      {"RoundToDigits 1.2345, 2", RoundToDigits(1.2345, 2), 1.23},  // judged on the one digit after
      {"RoundToDigits 1.2351, 2", RoundToDigits(1.2351, 2), 1.24},
      {"RoundToDigits -1.2351, 2", RoundToDigits(-1.2351, 2), -1.24},
      {"RoundToDigits -1.2345, 2", RoundToDigits(-1.2345, 2), -1.23},
      {"RoundToDigits 2.5, 0", RoundToDigits(2.5, 0), 3},
      {"RoundToDigits -2.5, 0", RoundToDigits(-2.5, 0), -3},
      {"RoundToDigits 1.99999, 4", RoundToDigits(1.99999, 4), 2},
      {"RoundToDigits 0, 3", RoundToDigits(0, 3), 0},
      {"RoundByFormat 3, 1.23456", RoundByFormat(3, 1.23456), 1.235},
      {"RoundByFormat 0, 7.6", RoundByFormat(0, 7.6), 8},
      {"RoundByFormat 2, -1.006", RoundByFormat(2, -1.006), -1.01},
  });
}

// Rows marked S=1000 show that digit count 0 means a scale of 1000 in those helpers, not whole
// numbers: 1.2345 - 1.2 yields 0.035. Products and quotients are not cut to the digit count, so
// 1.5 * 2.25 stays 3.375. MultiplyByHundredths rounds the price before multiplying: -0.125 becomes
// -13 hundredths, and twice that is -0.26, not -0.25. A divisor of 0.00001 vanishes at two digits
// and gives 0, just like a true zero.
TEST(PriceHelpers, FixedPointArithmeticTable) {
  ExpectRows({
      {"PricePointsBetween 2", double(PricePointsBetween(2, 1.2345, 1.2)), 3},
      {"PricePointsBetween 5", double(PricePointsBetween(5, 1.08765, 1.0876)), 5},
      {"PricePointsBetween negative", double(PricePointsBetween(2, 1.0, 1.5)), -50},
      {"PriceDifference 0 at S=1000", PriceDifference(0, 1.2345, 1.2), 0.035},
      {"PriceDifference 2", PriceDifference(2, 1.005, 1.0), 0.01},
      {"PriceDifference negative", PriceDifference(2, -1.0, 0.5), -1.5},
      {"PriceDifference zeros", PriceDifference(3, 0, 0), 0},
      {"PriceSum 2", PriceSum(2, 1.234, 2.3451), 3.58},
      {"PriceSum negative", PriceSum(2, -1.0, 0), -1.0},
      {"PriceSum 0 at S=1000", PriceSum(0, 0.0004, 0.0006), 0.001},
      {"MultiplyRounded 2", MultiplyRounded(2, 1.5, 2.25), 3.375},
      {"MultiplyRounded 0 at S=1000", MultiplyRounded(0, 2, 3), 6},
      {"MultiplyRounded negative", MultiplyRounded(2, -1.5, 2), -3},
      {"MultiplyByHundredths", MultiplyByHundredths(3, 1.234), 3.69},
      {"MultiplyByHundredths negative", MultiplyByHundredths(2, -0.125), -0.26},
      {"MultiplyByHundredths zero", MultiplyByHundredths(0, 5), 0},
      {"DivideRounded by zero", DivideRounded(2, 1.0, 0.0), 0},
      {"DivideRounded 0 at S=1000", DivideRounded(0, 5, 2), 2.5},
      {"DivideRounded 2 at 3 decimals", DivideRounded(2, 1, 3), 1.0 / 3},
      {"DivideRounded negative", DivideRounded(2, -1, 2), -0.5},
      {"DivideRounded tiny divisor", DivideRounded(2, 1, 0.00001), 0},
      {"PriceDiffToPoints 1", PriceDiffToPoints(1, 0, 1.25, 1.1), 2},
      {"PriceDiffToPoints unit 10", PriceDiffToPoints(5, 10, 1.085, 1.084), 10},
      {"PriceDiffToPoints unit 0 counts as 1", PriceDiffToPoints(2, 0, 1.5, 2.0), -50},
      {"ScaleByTenPower 3", ScaleByTenPower(3, 1.5), 1500},
      {"ScaleByTenPower -2", ScaleByTenPower(-2, 150), 1.5},
      {"ScaleByTenPower 0", ScaleByTenPower(0, 7), 7},
      {"DiffTimesTenPower 2", DiffTimesTenPower(2, 1.5, 1.25), 25},
      {"DiffTimesTenPower -1", DiffTimesTenPower(-1, 1, 3), -0.2},
      {"DiffTimesTenPower 0", DiffTimesTenPower(0, 2, 2), 0},
  });
  // Counts how often a positive value can be divided by ten before it drops below ten, so 99 gives
  // 1 and 100 gives 2. Zero and negative values give 0.
  struct Count {
    int v, tens;
  } counts[] = {{10, 1}, {9, 0}, {100, 2}, {-50, 0}, {0, 0}, {99, 1}, {2147483647, 9}};
  for (const Count& c : counts) EXPECT_EQ(CountTensPower(c.v), c.tens) << c.v;
}

TEST(PriceHelpers, UndefinedInputsStayDefined) {
  // A no-value price or an overflow never reaches an undefined conversion.
  EXPECT_EQ(PricePointsBetween(2, NoValueFloat, 1.0), 0 - 100);
  // Scaled by 100000, the price is far beyond an int, so the result is held at the largest one.
  EXPECT_EQ(PricePointsBetween(5, 1e300, 0), 2147483647);
  EXPECT_TRUE(std::isfinite(RoundToDigits(1e300, 5)));
}

// The texts of the formatters, one row each.
std::vector<std::pair<std::string, std::string>> FormatRows() {
  // The string starts out filled, so a formatter that appended, or left its output untouched,
  // would fail its row.
  auto text = [](const std::function<void(CString&)>& format) {
    CString out = u"old";
    format(out);
    return out.ToUtf8();
  };
  // FormatVolume shortens by magnitude, so -2500 becomes -2.5K, whereas FormatVolumeOrDash leaves
  // negative values unshortened. The bool of FormatFloatOrDash and FormatPriceOrDash chooses
  // between a printed zero and dashes, but in FormatFloatOrDash a missing value gives dashes
  // either way. The price 2350.125 is an exact binary tie and must go up to 2350.13; printing it
  // directly with round-half-to-even would give 2350.12.
  return {
      {text([](CString& s) { FormatVolume(s, 1500000); }), "1.5M"},
      {text([](CString& s) { FormatVolume(s, 2000000); }), "2M"},
      {text([](CString& s) { FormatVolume(s, 10000000); }), "10M"},
      {text([](CString& s) { FormatVolume(s, 1234); }), "1.23K"},
      {text([](CString& s) { FormatVolume(s, 999); }), "999"},
      {text([](CString& s) { FormatVolume(s, -2500); }), "-2.5K"},
      {text([](CString& s) { FormatVolume(s, NoValueFloat); }), "---"},
      {text([](CString& s) { FormatVolumeOrDash(s, 0.000001f); }), "0"},
      {text([](CString& s) { FormatVolumeOrDash(s, -2500); }), "-2500"},
      {text([](CString& s) { FormatVolumeOrDash(s, 1500000); }), "1.5M"},
      {text([](CString& s) { FormatVolumeOrDash(s, 2500); }), "2.5K"},
      {text([](CString& s) { FormatVolumeOrDash(s, NoValueFloat); }), "---"},
      {text([](CString& s) { FormatFloatOrDash(s, 2, 0.0f, false); }), "---"},
      {text([](CString& s) { FormatFloatOrDash(s, 2, 0.0f, true); }), "0.00"},
      {text([](CString& s) { FormatFloatOrDash(s, 2, -0.000000001f, true); }), "0.00"},
      {text([](CString& s) { FormatFloatOrDash(s, 2, NoValueFloat, false); }), "---"},
      {text([](CString& s) { FormatFloatOrDash(s, 2, NoValueFloat, true); }), "---"},
      {text([](CString& s) { FormatFloatOrDash(s, 3, 1.5f, false); }), "1.500"},
      {text([](CString& s) { FormatPriceChangeText(s, 3, 0.0001); }), "0.00"},
      {text([](CString& s) { FormatPriceChangeText(s, 2, -1.255); }), "-1.25"},
      {text([](CString& s) { FormatPriceChangeText(s, 5, 0.00012); }), "0.00012"},
      {text([](CString& s) { FormatPriceOrDash(false, s, 2, 0.001); }), "---"},
      {text([](CString& s) { FormatPriceOrDash(true, s, 2, 0.001); }), "0.00"},
      {text([](CString& s) { FormatPriceOrDash(false, s, 2, 2350.125); }), "2350.13"},
      {text([](CString& s) { FormatPriceOrDash(false, s, 0, 18000.4); }), "18000"},
  };
}

TEST(PriceHelpers, FormattingTable) {
  for (const auto& [got, want] : FormatRows()) EXPECT_EQ(got, want);
}

TEST(PriceHelpers, FormattingIgnoresADecimalCommaLocale) {
  // Copied into a string because later setlocale calls may overwrite the buffer behind the
  // returned pointer.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const char* commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE", "fr_FR"};
  const char* chosen = nullptr;
  // A failed setlocale returns null and leaves the locale as it was, so the skip below has nothing
  // to restore.
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  }
  if (!chosen) GTEST_SKIP() << "this machine has no decimal-comma locale";
  // The texts must be built while the comma locale is active; it is restored before the
  // comparisons so that it cannot leak into later tests.
  const auto rows = FormatRows();
  std::setlocale(LC_ALL, before.c_str());
  for (const auto& [got, want] : rows) EXPECT_EQ(got, want) << chosen;
}

// The first character sits in the lowest byte, so "USD" packs to 0x445355. Despite the 3 in the
// names, four characters fit: "USOIL" loses only its last letter.
TEST(MarketCodes, PackingAndTexts) {
  struct Case {
    const char* source;
    DWORD code;
    const char* back;
  } cases[] = {{"USD", 0x445355, "USD"},  {"AB", 0x4241, "AB"},           {"USOIL", 0x494F5355, "USOI"},
               {"101", 0x313031, "101"}, {"121", 0x313231, "121"},       {"", 0, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(PackCode3(c.source), c.code) << c.source;
    EXPECT_EQ(UnpackCode3(PackCode3(c.source)), c.back) << c.source;
  }
  EXPECT_EQ(UnpackCode3(0x44005355), "US");  // stops at the first zero byte
  EXPECT_EQ(AfterLastSlash(u"A/B/C"), u"C");
  EXPECT_EQ(AfterLastSlash(u"ABC"), u"ABC");
  EXPECT_EQ(AfterLastSlash(u"ABC/"), u"");
  EXPECT_EQ(AfterLastSlashA("\xBB\xC6\xBD\xF0/XAU"), "XAU");

  char narrow[8];
  // The literal is split because a hex escape takes every hex digit that follows, and the letter a
  // would otherwise join \xD0.
  EXPECT_STREQ(WideToCodePage(narrow, u"中a", 8, 936), "\xD6\xD0" "a");
  // Six characters of two bytes each need 12 bytes plus the terminator, against a buffer of 8.
  EXPECT_EQ(WideToCodePage(narrow, u"中国中国中国", 8, 936), nullptr);  // does not fit
  EXPECT_EQ(WideToCodePage(nullptr, u"a", 8, 936), nullptr);
  // Four units are enough: the three input bytes become two characters plus the terminator.
  char16_t wide[4];
  EXPECT_EQ(std::u16string(CodePageToWide(wide, "\xD6\xD0" "a", 4, 936)), u"中a");
  EXPECT_EQ(CodePageToWide(wide, nullptr, 4, 936), nullptr);
}

}  // namespace
