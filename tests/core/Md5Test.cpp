/*
 * Checks the MD5 code against the published test suite and against OpenSSL, then the decimal text
 * form built on top of it. The digest tests feed data through the context in pieces of chosen
 * size; the text tests fix the exact output, the GBK encoding of Chinese input, and use from many
 * threads.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/CommonHelpers.h"
#include "core/Md5.h"
#include "core/StringConvert.h"

namespace {

std::string HexDigest(const std::string& data, std::size_t chunk = 0) {
  Md5Context ctx;
  // Zero means one single piece. The extra 1 keeps the step above zero for empty data too.
  if (chunk == 0) chunk = data.size() + 1;
  for (std::size_t i = 0; i < data.size(); i += chunk)
    Md5Update(ctx, data.data() + i, unsigned(std::min(chunk, data.size() - i)));
  Md5Final(ctx);
  static const char d[] = "0123456789abcdef";
  std::string s;
  // High half first: 0xd4 gives "d4".
  for (auto b : ctx.digest) s += d[b >> 4], s += d[b & 15];
  return s;
}

TEST(Md5, Rfc1321TestSuite) {
  struct Case {
    const char* in;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDigest(c.in), c.digest) << c.in;
}

TEST(Md5, PiecesAcrossBlockBoundariesGiveTheDigestOfOneCall) {
  std::mt19937 rng(1321);
  std::string data;
  for (int i = 0; i < 1000; ++i) data += char(rng());
  const std::string whole = HexDigest(data);
  // MD5 works in 64-byte blocks and ends with a marker byte and an 8-byte length. 55 bytes still
  // fit one block (55 + 1 + 8 = 64), 56 need a second, hence the sizes around these limits.
  for (std::size_t chunk : {1, 3, 55, 56, 63, 64, 65, 127, 200}) EXPECT_EQ(HexDigest(data, chunk), whole) << chunk;

  // Every length around the padding limits agrees with OpenSSL.
  for (std::size_t n = 0; n <= 200; ++n) {
    unsigned char ref[16];
    unsigned len = 0;
    EVP_Digest(data.data(), n, ref, &len, EVP_md5(), nullptr);
    std::string want;
    for (auto b : ref) want += "0123456789abcdef"[b >> 4], want += "0123456789abcdef"[b & 15];
    ASSERT_EQ(HexDigest(data.substr(0, n)), want) << n;
  }
}

// Values above 99 keep their first two decimal digits, so 210 to 219 all give "21"; values below
// 10 get a leading zero, as 0x04 gives "04".
TEST(DigestText, TwoDecimalDigitsPerDigestByte) {
  // d41d8cd9...: 0xd4 = 212 gives "21", 0x1d = 29 gives "29", 0x00 gives "00".
  EXPECT_EQ(Md5DigestText("", 0), "21291421140017042312091523246612");
  EXPECT_EQ(Md5DigestText(nullptr, 0), "21291421140017042312091523246612");
  EXPECT_EQ(Md5DigestText("abc", 3), "14018015602179172115631240221211");
  EXPECT_EQ(GetMd5String(u""), u"21291421140017042312091523246612");
  EXPECT_EQ(GetMd5String(u"abc"), u"14018015602179172115631240221211");
  // The text ends at the embedded zero although the string is 7 long, so the result is that of
  // "abc".
  EXPECT_EQ(GetMd5String(CString(u"abc\0def", 7)), u"14018015602179172115631240221211");
}

TEST(DigestText, ChineseTextIsDigestedAsItsGbkBytes) {
  const std::string gbk = CStringToStdString(u"黄金账户");
  // GBK takes two bytes for each of the four characters; UTF-8 takes three, which gives another
  // digest.
  ASSERT_EQ(gbk.size(), 8u);
  const CString text = GetMd5String(u"黄金账户");
  EXPECT_EQ(text, StdStringToCString(Md5DigestText(gbk.data(), 8)));
  const std::string utf8 = "黄金账户";
  EXPECT_NE(text, StdStringToCString(Md5DigestText(utf8.data(), unsigned(utf8.size()))));
}

TEST(DigestText, SafeOnManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      const CString in = t % 2 ? CString(u"abc") : CString(u"");
      const CString want = t % 2 ? u"14018015602179172115631240221211" : u"21291421140017042312091523246612";
      // Neighbouring threads digest different texts, so shared working memory would show as wrong
      // results. Each thread counts in its own element and needs no lock.
      for (int i = 0; i < 500; ++i) wrong[t] += GetMd5String(in) != want;
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

}  // namespace
