// The parameter of an account request: pieces of at most 117 bytes sized ceil(n / ceil(n / 117)),
// each enciphered with the key file beside the program (public.pem, or <LoginName>.pem), base64 and
// escaped; a missing or unreadable key, or any failed piece, gives nothing at all.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "TestKeyPair.h"
#include "demoserver/HttpService.h"
#include "login/websvc/RsaEncryptParam.h"
#include "support/TempHome.h"

namespace {

std::string Base64Decode(const std::string& text) {
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  if (n < 0) return {};
  std::size_t pad = 0;
  while (pad < 2 && pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
  out.resize(std::size_t(n) - pad);
  return out;
}

// A text of `n` bytes that shows where each byte came from.
std::string Text(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += char('A' + i % 26);
  return text;
}

class RsaEncryptParamTest : public ::testing::Test {
 protected:
  void SetUp() override { home.Write("public.pem", TestKeyPair::Shared().PublicPem()); }
  TempHome home;
};

TEST_F(RsaEncryptParamTest, PiecesAreEvenAndEachBlockDeciphersToItsPiece) {
  struct Case {
    std::size_t length;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {1, {1}},
      {117, {117}},
      {118, {59, 59}},
      {235, {79, 79, 77}},
      {3000, std::vector<std::size_t>(25, 116)},  // beyond the 23 pieces a 4096-character buffer held
  };
  cases[4].pieces.push_back(100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text = Text(c.length);
    const std::string escaped = RsaEncryptParam(text, "");
    const std::string base64 = demo::FormDecode(escaped);
    EXPECT_EQ(base64.size(), (c.pieces.size() * 128 + 2) / 3 * 4);
    const std::string cipher = Base64Decode(base64);
    ASSERT_EQ(cipher.size(), c.pieces.size() * 128);
    std::string joined;
    for (std::size_t k = 0; k < c.pieces.size(); ++k) {
      const std::string piece = TestKeyPair::Shared().Decipher(cipher.substr(k * 128, 128));
      EXPECT_EQ(piece.size(), c.pieces[k]) << "piece " << k;
      joined += piece;
    }
    EXPECT_EQ(joined, text);
  }
  // 117 bytes: one block of 128 bytes, 172 base64 characters before escaping.
  EXPECT_EQ(demo::FormDecode(RsaEncryptParam(Text(117), "")).size(), 172u);
}

TEST_F(RsaEncryptParamTest, PieceSizeIsComputedOverTheWholeText) {
  struct Case {
    std::size_t length;
    int piece;
  } cases[] = {{0, 0}, {1, 1}, {117, 117}, {118, 59}, {234, 117}, {235, 79}, {352, 88}, {3000, 116}};
  for (const Case& c : cases) EXPECT_EQ(RsaParamPieceSize(c.length), c.piece) << c.length;
}

TEST_F(RsaEncryptParamTest, TheEscapeKeepsLettersAndDigitsAndEncodesTheRest) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"AZaz09", "AZaz09"},
      {"+/=", "%2B%2F%3D"},
      {"a b\tc", "a+b+c"},
      {std::string("\xC2\xA0-", 3), "%C2%A0%2D"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeFormValue(c.in), c.out) << c.in;
}

TEST_F(RsaEncryptParamTest, TheKeyFileIsNamedByTheLoginName) {
  home.Write("abc.pem", TestKeyPair::Shared().PublicPem());
  std::remove(home.Path("public.pem").c_str());
  EXPECT_FALSE(RsaEncryptParam("a=1", "abc").empty());  // abc.pem
  EXPECT_TRUE(RsaEncryptParam("a=1", "").empty());      // public.pem is gone

  home.Write("public.pem", TestKeyPair::Shared().PublicPem());
  std::remove(home.Path("abc.pem").c_str());
  EXPECT_FALSE(RsaEncryptParam("a=1", "").empty());
  EXPECT_TRUE(RsaEncryptParam("a=1", "abc").empty());
}

TEST_F(RsaEncryptParamTest, NothingIsMadeWithoutAUsableKeyOrText) {
  struct Case {
    const char* name;
    std::string keyFile;
    std::string keyName;
    std::string text;
  } cases[] = {
      {"empty text", TestKeyPair::Shared().PublicPem(), "", ""},
      {"key file not a key", "not a key\n", "", "a=1"},
      {"PKCS#1 form refused", "-----BEGIN RSA PUBLIC KEY-----\nMAA=\n-----END RSA PUBLIC KEY-----\n", "", "a=1"},
      {"key name leaving the folder", TestKeyPair::Shared().PublicPem(), "../public", "a=1"},
      {"key name with a slash", TestKeyPair::Shared().PublicPem(), "a/b", "a=1"},
  };
  for (const Case& c : cases) {
    home.Write("public.pem", c.keyFile);
    EXPECT_EQ(RsaEncryptParam(c.text, c.keyName), "") << c.name;
  }
}

TEST_F(RsaEncryptParamTest, OneFailedPieceSendsNothing) {
  // A 712-bit key takes at most 78 bytes a block: 235 bytes are pieces of 79, 79 and 77, of which
  // only the last can be enciphered. Sending that one alone would be a text the service cannot read.
  const TestKeyPair small(712);
  home.Write("public.pem", small.PublicPem());
  EXPECT_FALSE(RsaEncryptParam(Text(77), "").empty());
  EXPECT_EQ(RsaEncryptParam(Text(235), ""), "");
}

}  // namespace
