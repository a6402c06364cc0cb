/*
 * Checks CDesCipher on single 8-byte blocks, against fixed ciphertexts and against OpenSSL, and
 * then DesEncryptString and DesDecryptString, which carry text to hex digits and back. The block
 * calls work in place, so tests keep a copy of whatever they need afterwards. The string tests go
 * through the Encrypt and Decrypt helpers below.
 */
#include <gtest/gtest.h>

#define OPENSSL_SUPPRESS_DEPRECATED  // the reference below is OpenSSL's low-level DES
#include <openssl/des.h>

#include <cstring>
#include <random>
#include <string>

#include "core/DesCipher.h"
#include "core/StringConvert.h"

namespace {

std::string DesCipherHex(const std::uint8_t* b, std::size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += d[b[i] >> 4], s += d[b[i] & 15];
  return s;
}

std::string Encrypt(const CString& plain) {
  CString out;
  return DesEncryptString(plain, out).ToUtf8();
}

// The output starts out filled, so a result that kept or extended old text would fail the cases
// that expect an empty string.
CString Decrypt(const CString& hex) {
  CString out(u"stale");
  return DesDecryptString(hex, out);
}

TEST(Des, PublishedVectors) {
  struct Case {
    std::uint64_t key;
    std::string plain;
    std::string cipher;
  } cases[] = {
      {0x0123456789ABCDEFull, "Now is the time for all ", "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53"},
      {0x133457799BBCDFF1ull, "\x01\x23\x45\x67\x89\xAB\xCD\xEF", "85E813540F0AB405"},
  };
  for (const auto& c : cases) {
    std::uint8_t key[8];
    // The most significant byte goes first: for 0x0123456789ABCDEF, i = 0 shifts by 56 and gives
    // 0x01, i = 7 gives 0xEF.
    for (int i = 0; i < 8; ++i) key[i] = std::uint8_t(c.key >> (56 - 8 * i));
    CDesCipher des(key);
    std::string data = c.plain;
    auto* p = reinterpret_cast<std::uint8_t*>(data.data());
    // Blocks are independent of one another and nothing is padded here, so the plain texts must be
    // multiples of 8 bytes long (24 and 8).
    for (std::size_t i = 0; i < data.size(); i += 8) des.EncryptBlock(p + i);
    EXPECT_EQ(DesCipherHex(p, data.size()), c.cipher);
    for (std::size_t i = 0; i < data.size(); i += 8) des.DecryptBlock(p + i);
    EXPECT_EQ(data, c.plain);
  }
}

TEST(Des, MatchesOpenSslLowLevelDesOnRandomKeysAndBlocks) {
  // A fixed seed gives the same 200 keys and blocks on every run, so a failure can be repeated.
  std::mt19937_64 rng(46);
  for (int round = 0; round < 200; ++round) {
    std::uint8_t key[8], block[8], mine[8];
    for (auto* a : {key, block})
      for (int i = 0; i < 8; ++i) a[i] = std::uint8_t(rng());
    std::memcpy(mine, block, 8);
    CDesCipher(key).EncryptBlock(mine);

    DES_cblock k, in, out;
    std::memcpy(k, key, 8);
    std::memcpy(in, block, 8);
    DES_key_schedule schedule;
    // The unchecked call is needed because random key bytes mostly have wrong parity bits, which
    // the checking variant rejects.
    DES_set_key_unchecked(&k, &schedule);
    DES_ecb_encrypt(&in, &out, &schedule, DES_ENCRYPT);
    ASSERT_EQ(DesCipherHex(mine, 8), DesCipherHex(out, 8)) << "key " << DesCipherHex(key, 8) << " block " << DesCipherHex(block, 8);
  }
}

TEST(Des, RememberedPasswordsAreStandardDesEcbUnderThePasswordKey) {
  // Pins the exact ciphertext: a round trip alone would still pass if the key changed for both
  // directions, and passwords stored earlier would become unreadable.
  EXPECT_EQ(Encrypt(u"abc123"), "7E75EAF2E7B65B66");
  EXPECT_EQ(Decrypt(u"7E75EAF2E7B65B66"), u"abc123");
}

TEST(Des, HexLengthFollowsTheAnsiBytes) {
  struct Case {
    CString plain;
    std::size_t digits;
  } cases[] = {
      {u"", 0},
      {u"a", 16},
      {u"12345678", 16},
      {u"123456789", 32},
      {u"白银", 16},        // 4 GBK bytes
      {u"黄金白银期货", 32},  // 12 GBK bytes
      {CString(u"ab\0cd", 5), 16},
  };
  // The bytes are filled up to a multiple of 8 and written as two digits each: 9 bytes become 16,
  // hence 32 digits, while exactly 8 bytes get no extra block and stay at 16.
  for (const auto& c : cases) {
    std::string hex = Encrypt(c.plain);
    EXPECT_EQ(hex.size(), c.digits) << c.plain;
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  }
}

TEST(Des, RoundTripsAnyLengthIncludingGbkText) {
  std::u16string chinese;
  for (int i = 0; i < 300; ++i) chinese += u"黄金"[i % 2];
  const CString cases[] = {
      u"p",
      u"8bytes!!",
      u"pass word with spaces and symbols ~!@#$%^&*()",
      u"密码Mima123",
      CString(std::u16string(504, u'x')),
      CString(chinese.substr(0, 252)),  // 504 GBK bytes
      CString(chinese),                 // 600 GBK bytes: no fixed buffer
      CString(std::u16string(5000, u'z')),
  };
  for (const auto& plain : cases) EXPECT_EQ(Decrypt(CString(Encrypt(plain).c_str())), plain) << plain;
}

TEST(Des, DecipheringOddEmptyAndMixedCaseText) {
  const CString upper = CString(Encrypt(u"Secret99x").c_str());
  CString lower = upper;
  lower.MakeLower();
  struct Case {
    CString hex;
    CString want;
  } cases[] = {
      {lower, u"Secret99x"},
      {u"", u""},
      {u"7E75EAF2E7B65B6", u""},    // odd length
      {u"7E75EAF2E7B65B6600", u"abc123"},  // an incomplete block is left out
      {u"7E75EA", u""},
  };
  // 15 digits give nothing at all, 18 digits are 9 bytes of which the ninth is dropped, and 6
  // digits do not fill one block.
  for (const auto& c : cases) EXPECT_EQ(Decrypt(c.hex), c.want) << c.hex;
}

}  // namespace
