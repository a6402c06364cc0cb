/*
 * Checks the conversions between UTF-16, GBK and UTF-8, both through the string helpers and
 * through the Windows-shaped calls. The plain helpers replace what they can't convert and go on,
 * while WideToGbkStrict also reports that something was replaced. The active code page is taken
 * from the locale unless a test pins it, which is state that a test has to undo.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/win/CodePage.h"
#include "platform/win/String.h"

namespace {

TEST(CodePage, ChineseRoundTripsThroughGbkWithTwoBytesPerCharacter) {
  std::u16string text = u"黄金XAU现货";
  std::string gbk = WideToGbk(text);
  EXPECT_EQ(gbk.size(), 4u * 2 + 3);
  EXPECT_EQ(gbk.substr(0, 4), "\xBB\xC6\xBD\xF0");
  EXPECT_EQ(GbkToWide(gbk), text);
}

TEST(CodePage, TableOfConversionEdges) {
  // Texts with a NUL inside are built with an explicit length, as a bare literal would end at the
  // NUL. In UTF-8, E4 B8 is a good start cut short and gives one U+FFFD, while ED A0 80 breaks at
  // its second byte and gives one for each byte.
  struct Case {
    const char* name;
    std::u16string got;
    std::u16string want;
  } cases[] = {
      // Characters outside GBK become "?" and the conversion goes on.
      {"thai", GbkToWide(WideToGbk(u"a\u0E01b")), u"a?b"},
      {"hangul", GbkToWide(WideToGbk(u"\uD55C中")), u"?中"},
      {"emoji pair is one ?", GbkToWide(WideToGbk(u"x\U0001F600y")), u"x?y"},
      // Conversions stop at the first NUL.
      {"nul in gbk", GbkToWide(std::string("ab\0cd", 5)), u"ab"},
      {"nul in wide", Utf8ToWide(WideToUtf8(std::u16string(u"ab\0cd", 5))), u"ab"},
      {"nul in utf8", Utf8ToWide(std::string("ab\0cd", 5)), u"ab"},
      // Ill-formed UTF-8 gives U+FFFD.
      {"stray continuation", Utf8ToWide("a\x80z"), u"a\uFFFDz"},
      {"truncated sequence", Utf8ToWide("a\xE4\xB8"), u"a\uFFFD"},
      {"overlong", Utf8ToWide("\xC0\xAF"), u"\uFFFD\uFFFD"},
      {"surrogate encoded", Utf8ToWide("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD"},
      {"four-byte", Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600"},
      // A GBK trail byte may be ASCII; a broken lead gives "?".
      {"gbk ascii trail", GbkToWide("\x81\x40"), u"\u4E02"},
      {"gbk lone lead", GbkToWide("a\x81"), u"a?"},
      {"euro", GbkToWide("\x80"), u"\u20AC"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(CodePage, WindowsShapedEntryPoints) {
  const char* gbk = "\xD6\xD0\xCE\xC4";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk, -1, nullptr, 0), 3);  // with the NUL
  WCHAR buf[8] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk, -1, buf, 8), 3);
  EXPECT_EQ(std::u16string(buf), u"中文");
  // Two units can't hold two characters and the NUL, so the call returns 0, not a partial count.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, gbk, -1, buf, 2), 0);  // too small
  char out[8] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"中", -1, nullptr, 0, nullptr, nullptr), 4);
  // An explicit length of 1 leaves the NUL out: 3 bytes, against 4 with -1 above.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"中", 1, out, 8, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(out, 3), "\xE4\xB8\xAD");
}

TEST(CodePage, StrictFormReportsCharactersGbkCannotHold) {
  struct Case {
    std::u16string text;
    bool held;
    // The first case splits its literal before "a1", since a hex escape would otherwise take in
    // the letters as further digits.
    std::string bytes;
  } cases[] = {
      {u"中国a1", true, "\xD6\xD0\xB9\xFA" "a1"},
      {u"", true, ""},
      {u"a\u0E01b", false, "a?b"},
      {u"x\U0001F600", false, "x?"},
      {std::u16string(u"a\xD800"), false, "a?"},  // a lone surrogate
  };
  for (const Case& c : cases) {
    // Old content must be replaced in each case, even by the empty result.
    std::string out = "old";
    EXPECT_EQ(WideToGbkStrict(c.text, &out), c.held) << c.bytes;
    EXPECT_EQ(out, c.bytes);
    // Starts as neither TRUE nor FALSE, so the check fails if the call leaves the flag unwritten.
    BOOL usedDefault = -1;
    char buf[16] = {};
    WideCharToMultiByte(936, 0, c.text.c_str(), -1, buf, sizeof buf, nullptr, &usedDefault);
    EXPECT_EQ(usedDefault, c.held ? FALSE : TRUE) << c.bytes;
  }
}

TEST(CodePage, AcpFollowsLocaleUnlessPinned) {
  SetACPForTest(950);
  EXPECT_EQ(GetACP(), 950u);
  // Zero removes the pin; from here each GetACP call has to follow the LC_ALL just set.
  SetACPForTest(0);
  ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
  EXPECT_EQ(GetACP(), 936u);
  ::setenv("LC_ALL", "zh_HK.UTF-8", 1);
  EXPECT_EQ(GetACP(), 950u);
  ::setenv("LC_ALL", "en_US.UTF-8", 1);
  EXPECT_EQ(GetACP(), 1252u);
  ::unsetenv("LC_ALL");
}

TEST(CodePage, ConvertsOnManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  // Atomic because four threads may add to it; the single check comes after the joins.
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i)
        if (GbkToWide(WideToGbk(u"白银行情")) != u"白银行情") ++bad;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
