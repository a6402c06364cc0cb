// CString::Format follows the Windows wide printf rules, with each argument
// checked against its conversion.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/win/String.h"

namespace {

struct Row {
  int line;
  CString got;
  const char16_t* want;
};

#define ROW(want, ...) Row{__LINE__, FormatString(__VA_ARGS__), want}

TEST(Format, TableOfConversions) {
  const char16_t* nullWide = nullptr;
  const char* nullNarrow = nullptr;
  CString cs(u"宽字");
  const wchar_t* w32 = L"wide\U0001F600";
  const char gbk[] = "\xD6\xD0\xCE\xC4";  // 中文 in GBK
  long bigLong = 0x100000005L;              // %ld reads 32 bits, as on Windows
  const std::vector<Row> rows = {
      // text
      ROW(u"[宽字]", u"[%s]", cs),
      ROW(u"[abc]", u"[%s]", u"abc"),
      ROW(u"[wide\U0001F600]", u"[%s]", w32),
      ROW(u"[(null)]", u"[%s]", nullWide),
      ROW(u"[(null)]", u"[%S]", nullNarrow),
      ROW(u"[中文]", u"[%S]", gbk),
      ROW(u"[中文]", u"[%hs]", std::string(gbk)),
      ROW(u"[  abc]", u"[%5s]", u"abc"),
      ROW(u"[abc  ]", u"[%-5s]", u"abc"),
      ROW(u"[ab]", u"[%.2s]", u"abc"),
      ROW(u"[   ab]", u"[%*.*s]", 5, 2, u"abc"),
      // integers
      ROW(u"-42 -42 42 2a 2A 52", u"%d %i %u %x %X %o", -42, -42, 42u, 42, 42, 42),
      ROW(u"4294967254", u"%u", -42),
      ROW(u"ffffffd6", u"%x", -42),
      ROW(u"A%", u"%c%%", u'A'),
      ROW(u"中", u"%c", u'中'),
      ROW(u"[-7   ][+7][ 7][00007][0x1f][017]", u"[%-5d][%+d][% d][%05d][%#x][%#o]", -7, 7, 7, 7, 31, 15),
      ROW(u"[   42]", u"[%*d]", 5, 42),
      ROW(u"[42   ]", u"[%*d]", -5, 42),
      ROW(u"07 007 00042", u"%02d %03d %.5d", 7, 7, 42),
      ROW(u"5", u"%ld", bigLong),
      ROW(u"4294967301 -1", u"%lld %I64d", 4294967301LL, -1LL),
      ROW(u"18446744073709551615", u"%I64u", ULLONG_MAX),
      ROW(u"9223372036854775807", u"%lld", LLONG_MAX),
      ROW(u"-2147483648", u"%d", INT_MIN),
      ROW(u"-1", u"%hd", 65535),
      ROW(u"", u"%.0d", 0),
      // floating point
      ROW(u"1.50 1.50 1.23457", u"%.2f %0.2f %.5f", 1.5, 1.5, 1.234567),
      ROW(u"3.000000", u"%f", 3.0),
      ROW(u"0.0001 1e+06 123.5", u"%g %g %g", 0.0001, 1000000.0, 123.5),
      ROW(u"1.500000e+00 1.5E+03", u"%e %.1E", 1.5, 1500.0),
      ROW(u"[  -1.25][-1.25  ][+1.3][-001.2]", u"[%7.2f][%-7.2f][%+.1f][%06.1f]", -1.25, -1.25, 1.26, -1.2),
      ROW(u"1.2 0.1", u"%.1f %.1f", 1.25, 0.05),  // correctly rounded, as the current CRT
      ROW(u"2.", u"%#.0f", 2.0),
      ROW(u"1.23", u"%.*f", 2, 1.2345),
      ROW(u"1.2", u"%.1f", 1.25f),
      ROW(u"-0.0", u"%.1f", -0.0),
      // markers: missing or wrong-kind arguments never read past the list
      ROW(u"1 <?>", u"%d %d", 1),
      ROW(u"<?>", u"%s", 12),
      ROW(u"<?>", u"%d", u"text"),
      ROW(u"<?>", u"%n", 1),
      ROW(u"%", u"%"),
      ROW(u"%q", u"%q"),
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, CString(r.want)) << "row at line " << r.line;
}

TEST(Format, FormatBuiltAtRunTimeIsUsedOnce) {
  CString fmt;
  fmt.Format(u"%%.%df", 2);
  EXPECT_EQ(fmt, u"%.2f");
  CString value;
  value.Format(fmt, 3.14159);
  EXPECT_EQ(value, u"3.14");
  // A formatted message that holds "%" is never a format again.
  CString msg;
  msg.Format(u"%s", u"100%d");
  EXPECT_EQ(msg, u"100%d");
}

TEST(Format, WideFormatLiteralAndAppend) {
  CString s(u"x=");
  s.AppendFormat(L"%d,%s", 5, L"ü");
  EXPECT_EQ(s, u"x=5,ü");
  // An argument may be the string being formatted.
  s.Format(u"[%s]", s);
  EXPECT_EQ(s, u"[x=5,ü]");
}

TEST(Format, IgnoresProcessLocale) {
  // The C locale of a Qt application may use a decimal comma; numbers never do.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    EXPECT_EQ(FormatString(u"%.2f", 1.5), u"1.50");
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(FormatString(u"%.2f", 1.5), u"1.50");
}

}  // namespace
