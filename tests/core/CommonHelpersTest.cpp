/*
 * Checks the program folder lookup and the price helpers, which round to a product's number of
 * digits before they compare. The price tests run from tables in the current locale, then repeat
 * some of the values under a locale with a decimal comma. Environment variables and the locale
 * belong to the whole process, so the tests that change them also put them back or remove them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/CommonHelpers.h"
#include "platform/win/Process.h"
#include "support/TempHome.h"

namespace {

TEST(AppDirectory, IsTheProgramFolderWithTrailingSlash) {
  {
    TempHome home;
    EXPECT_EQ(GetAppDirectory().ToUtf8(), home.Path());
    ::setenv("VRM2_HOME", (home.Path() + "/").c_str(), 1);
    // The variable is read again on each call, and a value that already ends in a slash comes back
    // unchanged.
    EXPECT_EQ(GetAppDirectory().ToUtf8(), home.Path() + "/");  // no slash is added twice
  }
  ::unsetenv("VRM2_HOME");
  // Without VRM2_HOME the folder is that of the running executable. The + 1 keeps the slash:
  // /opt/app/run gives /opt/app/.
  std::string exe = GetExecutablePath().ToUtf8();
  EXPECT_EQ(GetAppDirectory().ToUtf8(), exe.substr(0, exe.rfind('/') + 1));
}

TEST(Prices, RoundingAndComparingAtTheProductsDigits) {
  // Rounding goes to the nearest value, also below zero, so -2.7 becomes -3. Negative digits act
  // like 0, which turns 2.4 into 2.
  struct Round {
    int digits;
    float value;
    float want;
  } rounds[] = {
      {0, 10.4f, 10.0f},   {0, 10.6f, 11.0f},       {0, -2.7f, -3.0f},     {2, 1.2345f, 1.23f},
      {2, 1.235f, 1.24f},  // 1.235 as a float lies just above the midpoint
      {5, 1.234567f, 1.23457f}, {5, 1.2f, 1.2f},     {2, 0.004f, 0.0f},     {-1, 2.4f, 2.0f},
      {3, 123456.789f, 123456.789f},
  };
  for (const auto& r : rounds) EXPECT_EQ(RoundFloat(r.digits, r.value), r.want) << r.digits << " " << r.value;

  // Both prices are rounded first, then their order is returned as 1, 0 or -1. At 2 digits 1.2345
  // and 1.2341 both become 1.23 and count as equal.
  struct Compare {
    int digits;
    double a, b;
    int want;
  } compares[] = {
      {2, 1.2345, 1.2341, 0},  {2, 1.25, 1.23, 1},   {2, 1.23, 1.25, -1},   {0, 10.4, 10.0, 0},
      {0, 10.6, 10.0, 1},      {2, 1.235, 1.24, 0},  // the narrowing to float decides the rounding
      {5, 1.00001, 1.0, 1},    {5, 1.000004, 1.0, 0}, {2, -1.5, -1.49, -1},
  };
  for (const auto& c : compares) EXPECT_EQ(ComparePrices(c.digits, c.a, c.b), c.want) << c.digits << " " << c.a << " " << c.b;

  // True means that the rounded price lies between lower and upper, both ends included. 1.504
  // rounds to 1.50 and is still inside, 1.51 is not. The upper bound comes first in the call.
  struct Range {
    int digits;
    double price, upper, lower;
    bool want;
  } ranges[] = {
      {2, 1.50, 1.50, 1.40, true},  {2, 1.40, 1.50, 1.40, true},  {2, 1.45, 1.50, 1.40, true},
      {2, 1.51, 1.50, 1.40, false}, {2, 1.39, 1.50, 1.40, false}, {2, 1.504, 1.50, 1.40, true},
      {0, 10.4, 10.0, 9.0, true},   {0, 11.0, 10.0, 9.0, false},
  };
  for (const auto& r : ranges)
    EXPECT_EQ(IsPriceChanged(r.digits, r.price, r.upper, r.lower), r.want) << r.price << " in [" << r.lower << ", " << r.upper << "]";
}

// Switches the process to a decimal-comma locale: an installed one, else one compiled
// into a temporary folder. False when neither is possible.
bool UseDecimalCommaLocale(const TempHome& scratch) {
  // setlocale returns null for a locale that is not installed and changes nothing, so the names
  // can be tried in turn.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_ALL, name)) return true;
  const std::string command = "localedef -i de_DE -f UTF-8 '" + scratch.Path("de_DE.UTF-8") + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  ::setenv("LOCPATH", scratch.Path().c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(Prices, DoNotDependOnTheProcessLocale) {
  // Copied into a string because later setlocale calls may overwrite the buffer this pointer
  // refers to.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  const char* oldPath = std::getenv("LOCPATH");
  // The text is copied before setenv can replace it; afterwards oldPath only tells whether the
  // variable was set at all.
  const std::string savedPath = oldPath ? oldPath : "";
  TempHome scratch;
  if (!UseDecimalCommaLocale(scratch)) GTEST_SKIP() << "no decimal-comma locale on this machine";
  char printed[16];
  // Proves that the comma locale is really active; otherwise the checks below would pass without
  // testing anything.
  std::snprintf(printed, sizeof printed, "%.2f", 1.25);
  EXPECT_STREQ(printed, "1,25");  // what a locale-bound formatter would hand the parser

  EXPECT_EQ(RoundFloat(2, 1.2345f), 1.23f);
  EXPECT_EQ(RoundFloat(5, 1.234567f), 1.23457f);
  EXPECT_EQ(ComparePrices(2, 1.25, 1.23), 1);
  EXPECT_TRUE(IsPriceChanged(2, 1.50, 1.50, 1.40));
  EXPECT_FALSE(IsPriceChanged(2, 1.51, 1.50, 1.40));
  std::setlocale(LC_ALL, old.c_str());
  // An unset variable is removed again rather than set to an empty string, since the two are
  // different states.
  if (oldPath) ::setenv("LOCPATH", savedPath.c_str(), 1);
  else ::unsetenv("LOCPATH");
}

}  // namespace
