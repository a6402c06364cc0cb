/*
 * Checks number parsing as the Windows C runtime does it: leading blanks are skipped, parsing
 * stops at the first character that doesn't fit, and text without a number gives 0.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/win/CrtNumbers.h"
#include "platform/win/String.h"

namespace {

// Base 10 stops "0x10" at the x and gives 0; values too large for an int are clamped to its
// limits.
TEST(CrtNumbers, IntegerParsingTable) {
  struct Case {
    const char16_t* text;
    int want;
  } cases[] = {
      {u"42", 42},     {u"  -12", -12}, {u"+7", 7},  {u"12abc", 12}, {u"abc", 0},
      {u"0x10", 0},    {u"", 0},        {u"-", 0},   {u"99999999999", 2147483647},
      {u"-99999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(_wtoi(c.text), c.want) << CString(c.text);
  EXPECT_EQ(_wtoi(nullptr), 0);
  // This is 2^53 + 1 in size, which a double can't hold, so parsing by way of a double would show.
  EXPECT_EQ(_wtoi64(u"-9007199254740993"), -9007199254740993LL);
  WCHAR* end = nullptr;
  const WCHAR* text = u"ff;";
  EXPECT_EQ(wcstoul(text, &end, 16), 255u);
  EXPECT_EQ(end, text + 2);
  EXPECT_EQ(wcstol(u"0x1F", nullptr, 0), 31);
}

TEST(CrtNumbers, FloatingParsingIsLocaleFree) {
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may not exist here; the parse never asks
  struct Case {
    const char16_t* text;
    double want;
    // Counts from the start of the text, blanks included: two blanks and "-2.25" make 7. "12e" has
    // no exponent digits, so the end falls back to 2.
    int used;
  } cases[] = {
      {u"1.5", 1.5, 3}, {u"  -2.25x", -2.25, 7}, {u"3e2", 300, 3}, {u"7.", 7, 2},
      {u".5", 0.5, 2},  {u"abc", 0, 0},          {u"1,5", 1, 1},   {u"12e", 12, 2},
  };
  for (const auto& c : cases) {
    WCHAR* end = nullptr;
    EXPECT_DOUBLE_EQ(wcstod(c.text, &end), c.want) << CString(c.text);
    EXPECT_EQ(end - c.text, c.used) << CString(c.text);
    EXPECT_DOUBLE_EQ(_wtof(c.text), c.want);
  }
  // The locale belongs to the whole process and would carry over into later tests.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_DOUBLE_EQ(StrToDouble("2.5kg"), 2.5);
}

}  // namespace
