// UrlEncodeUtf8 (core/CommonHelpers.h): letters and digits pass, the six white-space bytes become
// "+", every other byte of the UTF-8 text ("-", "_", "." and "~" included) becomes "%XX".
#include <gtest/gtest.h>

#include "core/CommonHelpers.h"

TEST(UrlEncode, EveryByteButLettersAndDigitsIsEscaped) {
  struct Case {
    const char16_t* text;
    const char* encoded;
  } cases[] = {
      {u" ", "+"},
      {u"-", "%2D"},
      {u"\u00e9", "%C3%A9"},
      {u"\t\n\v\f\r", "+++++"},
      {u"aZ09", "aZ09"},
      {u"~._", "%7E%2E%5F"},
      {u"\u4e2d", "%E4%B8%AD"},
      {u"", ""},
      {u"a+b=c/d", "a%2Bb%3Dc%2Fd"},
      {u"https://x.example/tradeRecord.do", "https%3A%2F%2Fx%2Eexample%2FtradeRecord%2Edo"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncodeUtf8(CString(c.text)), c.encoded) << CString(c.text).ToUtf8();
}

TEST(UrlEncode, BytesAreEncodedAsTheyAre) {
  EXPECT_EQ(UrlEncodeBytes(std::string("\x00\xff", 2)), "%00%FF");
  EXPECT_EQ(UrlEncodeBytes("Ab+/="), "Ab%2B%2F%3D");
}
