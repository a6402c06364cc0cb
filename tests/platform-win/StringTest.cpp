/*
 * Pins down the behaviour of CString, a string of UTF-16 units built from narrow, wide or char16_t
 * text. Most tests are independent and work on local strings, covering search, editing, comparison
 * and joining. Two have a call order to respect: direct buffer access ends with ReleaseBuffer, and
 * LoadString depends on a loader shared by all strings.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/win/String.h"

namespace {

TEST(CString, BuildsFromEachTextForm) {
  EXPECT_EQ(CString(u"abc"), u"abc");
  EXPECT_EQ(CString(L"中文"), u"中文");
  EXPECT_EQ(CString("中文 UTF-8"), u"中文 UTF-8");
  EXPECT_EQ(CString::FromUtf8("\xE4\xB8\xAD"), u"中");
  // A character above U+FFFF in an L"..." literal becomes a surrogate pair.
  CString emoji(L"\U0001F600");
  // Length counts UTF-16 units, not characters. 0x1F600 - 0x10000 = 0xF600; its upper ten bits,
  // 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
  ASSERT_EQ(emoji.GetLength(), 2);
  EXPECT_EQ(emoji[0], 0xD83D);
  EXPECT_EQ(emoji[1], 0xDE00);
  EXPECT_EQ(emoji.ToUtf8(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(CString(u'x', 3), u"xxx");
  EXPECT_TRUE(CString(static_cast<const char16_t*>(nullptr)).IsEmpty());
}

TEST(CString, PiecesAndSearch) {
  CString s(u"XAUUSD,XAGUSD");
  EXPECT_EQ(s.Left(6), u"XAUUSD");
  EXPECT_EQ(s.Right(6), u"XAGUSD");
  EXPECT_EQ(s.Mid(7), u"XAGUSD");
  EXPECT_EQ(s.Mid(3, 3), u"USD");
  EXPECT_EQ(s.Mid(50), u"");
  // Out-of-range counts and positions are clamped: a negative count gives empty text, one past the
  // end gives the whole string.
  EXPECT_EQ(s.Left(-1), u"");
  EXPECT_EQ(s.Left(99), s);
  EXPECT_EQ(s.Find(u','), 6);
  EXPECT_EQ(s.Find(u"USD"), 3);
  // The search starts at index 4, past the match at 3, yet the result still counts from the start
  // of the string.
  EXPECT_EQ(s.Find(u"USD", 4), 10);
  EXPECT_EQ(s.Find(u"EUR"), -1);
  EXPECT_EQ(s.Find(u'X', 99), -1);
  EXPECT_EQ(s.ReverseFind(u'X'), 7);
  EXPECT_EQ(s.FindOneOf(u",;"), 6);
  EXPECT_EQ(s.SpanExcluding(u","), u"XAUUSD");
  EXPECT_EQ(CString(u"123abc").SpanIncluding(u"0123456789"), u"123");
}

TEST(CString, Tokenize) {
  CString s(u"a,,b;c");
  int pos = 0;
  std::vector<CString> parts;
  // The loop must test pos, which turns negative once no token is left. The doubled comma yields
  // no empty token.
  for (CString t = s.Tokenize(u",;", pos); pos >= 0; t = s.Tokenize(u",;", pos)) parts.push_back(t);
  EXPECT_EQ(parts, (std::vector<CString>{u"a", u"b", u"c"}));
}

TEST(CString, Editing) {
  CString s(u"  a-b-c \t");
  EXPECT_EQ(CString(s).Trim(), u"a-b-c");
  EXPECT_EQ(CString(s).TrimLeft(), u"a-b-c \t");
  EXPECT_EQ(CString(s).TrimRight(), u"  a-b-c");
  EXPECT_EQ(CString(u"xxaxx").Trim(u'x'), u"a");
  EXPECT_EQ(CString(u"0.500").TrimRight(u"0"), u"0.5");
  CString r(u"a-b-c");
  EXPECT_EQ(r.Replace(u'-', u'+'), 2);
  EXPECT_EQ(r, u"a+b+c");
  EXPECT_EQ(r.Replace(u"+", u"::"), 2);
  EXPECT_EQ(r, u"a::b::c");
  // An empty search text matches nothing, so the string stays as it was.
  EXPECT_EQ(r.Replace(u"", u"x"), 0);
  EXPECT_EQ(r.Remove(u':'), 4);
  EXPECT_EQ(r, u"abc");
  r.Insert(1, u"XY");
  EXPECT_EQ(r, u"aXYbc");
  r.Delete(1, 2);
  EXPECT_EQ(r, u"abc");
  // A count running past the end is cut to what is there.
  r.Delete(2, 10);
  EXPECT_EQ(r, u"ab");
  EXPECT_EQ(CString(u"aBc中").MakeUpper(), u"ABC中");
  EXPECT_EQ(CString(u"AbC").MakeLower(), u"abc");
  EXPECT_EQ(CString(u"abc").MakeReverse(), u"cba");
}

TEST(CString, Comparison) {
  EXPECT_EQ(CString(u"abc").Compare(u"abd"), -1);
  EXPECT_EQ(CString(u"abc").Compare(u"abc"), 0);
  EXPECT_EQ(CString(u"b").Compare(u"abc"), 1);
  EXPECT_EQ(CString(u"XauUsd").CompareNoCase(u"XAUUSD"), 0);
  // When one text is a prefix of the other, the shorter sorts first.
  EXPECT_EQ(CString(u"ab").CompareNoCase(u"ABC"), -1);
  EXPECT_EQ(CString(u"abc").CompareNoCase(u"AB"), 1);
  EXPECT_TRUE(CString(u"a") < CString(u"b"));
  EXPECT_TRUE(CString(u"a") == L"a");
  std::unordered_set<CString> set{CString(u"a"), CString(u"a"), CString(u"b")};
  EXPECT_EQ(set.size(), 2u);
}

TEST(CString, BufferKeepsTextUpToNul) {
  CString s;
  char16_t* p = s.GetBuffer(10);
  p[0] = u'h', p[1] = u'i', p[2] = 0;
  // Without a length, the text is taken up to the first NUL, so the terminator written above is
  // required.
  s.ReleaseBuffer();
  EXPECT_EQ(s, u"hi");
  EXPECT_EQ(s.GetLength(), 2);
  p = s.GetBufferSetLength(4);
  p[2] = u'!', p[3] = u'?';
  // An explicit length keeps three of the four units, dropping the question mark.
  s.ReleaseBuffer(3);
  EXPECT_EQ(s, u"hi!");
}

TEST(CString, Concatenation) {
  CString a(u"a");
  EXPECT_EQ(a + u"b" + CString(u"c") + u'd', u"abcd");
  EXPECT_EQ(u"x" + a, u"xa");
  EXPECT_EQ(L"y" + a, u"ya");
  a += L"é";
  EXPECT_EQ(a, u"aé");
}

TEST(CString, LoadStringUsesRegisteredLoader) {
  CString s(u"old");
  CString::SetStringLoader(nullptr);
  // A failed load also clears the old text, so callers cannot keep a default in the string.
  EXPECT_FALSE(s.LoadString(5));
  EXPECT_TRUE(s.IsEmpty());
  CString::SetStringLoader([](UINT id) { return id == 7 ? CString(u"seven") : CString(); });
  EXPECT_TRUE(s.LoadString(7));
  EXPECT_EQ(s, u"seven");
  // An empty result from the loader counts as failure.
  EXPECT_FALSE(s.LoadString(8));
  // The loader outlives this test unless it is reset.
  CString::SetStringLoader(nullptr);
}

}  // namespace
