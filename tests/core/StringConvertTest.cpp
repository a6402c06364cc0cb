/*
 * Checks the text conversions, the checksum and the Base64 encoder against fixed inputs and
 * results. The conversion checks include embedded NULs, unmappable characters and malformed UTF-8.
 * The Base64 checks use buffers filled with '#', so a refused call that still wrote something
 * would show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/StringConvert.h"

namespace {

TEST(StringConvert, AnsiAndUtf8Crossings) {
  EXPECT_EQ(StdStringToCString(""), u"");
  EXPECT_EQ(CStringToStdString(CString()), "");
  // The std::string holds five bytes, but the CString is expected to end at the embedded NUL.
  EXPECT_EQ(StdStringToCString(std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(CStringToStdString(CString(u"白银")), "\xB0\xD7\xD2\xF8");
  EXPECT_EQ(CStringToStdString(CString(u"x\u0E01")), "x?");
  EXPECT_EQ(Utf8ToCString("\xE9\xBB\x84\xE9\x87\x91"), u"黄金");
  EXPECT_EQ(Utf8ToCString(""), u"");
  EXPECT_EQ(Utf8ToCString(nullptr), u"");
  // 0xFF cannot occur in UTF-8. It turns into one U+FFFD and decoding carries on with the z.
  EXPECT_EQ(Utf8ToCString("a\xFFz"), u"a\uFFFDz");
}

TEST(StringConvert, CrcAndBase64Table) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
  EXPECT_EQ(Crc32(nullptr, 5), 0u);

  struct Case {
    const char* data;
    int length;
    bool withBuffer;
    int want;
    const char16_t* text;
  } cases[] = {
      {"abc", 3, true, 4, u"YWJj"},
      {"ab", 2, true, 4, u"YWI="},
      {"a", 1, true, 4, u"YQ=="},
      {"", 0, true, 0, u""},
      {"0123456789", 10, false, 16, nullptr},  // count only
      {nullptr, 3, true, -1, nullptr},
      {"abc", -1, true, -1, nullptr},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> buf(32, u'#');
    int n = Base64Encode(c.data, c.length, c.withBuffer ? buf.data() : nullptr);
    EXPECT_EQ(n, c.want) << (c.data ? c.data : "(null)");
    if (c.text) {
      EXPECT_EQ(std::u16string(buf.data()), c.text);  // NUL written after the last group
    } else {
      EXPECT_EQ(buf[0], u'#');  // nothing written
    }
  }
}

TEST(StringConvert, Base64WithCapacityRefusesWhatDoesNotFit) {
  char16_t buf[5];
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(Base64Encode("abcd", 4, buf, 5), -1);  // needs 8 + NUL
  EXPECT_EQ(buf[0], u'#');
  EXPECT_EQ(Base64Encode("abc", 3, buf, 5), 4);
  EXPECT_EQ(std::u16string(buf), u"YWJj");
  EXPECT_EQ(Base64Encode("abc", 3, buf, 4), -1);  // no room for the NUL
  // The callers' 4096-character buffers take 3069 bytes and no more.
  std::vector<char> data(3070, 'x');
  std::vector<char16_t> big(4096);
  // 3069 bytes make 1023 groups, so 4092 characters plus the NUL fit in 4096. One byte more starts
  // a 1024th group, whose 4096 characters leave no place for the NUL.
  EXPECT_EQ(Base64Encode(data.data(), 3069, big.data(), 4096), 4092);
  EXPECT_EQ(Base64Encode(data.data(), 3070, big.data(), 4096), -1);
}

}  // namespace
