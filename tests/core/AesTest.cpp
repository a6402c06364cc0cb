/*
 * Checks AES-128 in layers: the block primitive against a published vector, the hex-producing
 * cipher against OpenSSL, then the hex decoder and the two helpers for hex parsing and padding.
 * The cipher takes a C string, pads it and returns hex; the decoder reverses the hex and the
 * blocks but leaves the padding in place. Where a test needs deciphered bytes that the padding
 * would not allow, it builds the blocks directly from the primitive.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "core/Aes.h"
#include "core/AesBlock.h"
#include "core/AesCipher.h"

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  // The high half of the byte comes first: 0xAF gives d[10] and then d[15], "AF".
  for (auto b : bytes) s += d[b >> 4], s += d[b & 15];
  return s;
}

std::vector<std::uint8_t> AesBytes(const std::string& hex) {
  std::vector<std::uint8_t> out(hex.size() / 2);
  HexToBytes(hex.data(), int(hex.size()), out.data());
  return out;
}

// ECB without padding, so a test can choose the exact deciphered bytes.
std::string RawEncryptToHex(const char* key, std::string plain) {
  auto keys = aes::ExpandKey(reinterpret_cast<const std::uint8_t*>(key));
  std::vector<std::uint8_t> data(plain.begin(), plain.end());
  // Encrypts in place and in whole blocks only. Up to 15 bytes left at the end would come out as
  // plain hex, so callers pass a multiple of 16 bytes.
  for (std::size_t i = 0; i + 16 <= data.size(); i += 16) aes::EncryptBlock(keys, data.data() + i);
  return Hex(data);
}

CAesHexDecoder WebDecoder() { return CAesHexDecoder(new AES(kWebParamKey)); }

TEST(Aes, Fips197AppendixC1ThroughThePrimitive) {
  auto key = AesBytes("000102030405060708090A0B0C0D0E0F");
  auto block = AesBytes("00112233445566778899AABBCCDDEEFF");
  aes::EncryptBlock(aes::ExpandKey(key.data()), block.data());
  EXPECT_EQ(Hex(block), "69C4E0D86A7B0430D8CDB78070B4C55A");

  AES decipher(key.data());
  // Deciphers the array that now holds the ciphertext, in place, and hands back the pointer it was
  // given.
  EXPECT_EQ(decipher.DecryptBuffer(block.data(), 16), block.data());
  EXPECT_EQ(Hex(block), "00112233445566778899AABBCCDDEEFF");
}

TEST(Aes, EncryptToHexPadsWholeBlocksInUpperCaseHex) {
  CAesCipher cipher(kWebParamKey);
  EXPECT_EQ(cipher.EncryptToHex("hello"), "7D3986D5C8A051DE83E56D4328869D87");  // openssl enc -aes-128-ecb
  struct Case {
    std::size_t length;
    std::size_t digits;
  } cases[] = {{0, 32}, {1, 32}, {15, 32}, {16, 64}, {17, 64}, {32, 96}, {600, 1216}};
  // A pad of 1 to 16 bytes is added even to a full block: 16 characters become 32 bytes and 64
  // digits, 600 become 608 bytes and 1216 digits.
  for (const auto& c : cases) {
    std::string hex = cipher.EncryptToHex(std::string(c.length, 'x').c_str());
    EXPECT_EQ(hex.size(), c.digits) << c.length;
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
  }
  EXPECT_EQ(cipher.EncryptToHex(nullptr), cipher.EncryptToHex(""));
  // AesBytes after a NUL are not part of the plaintext.
  EXPECT_EQ(cipher.EncryptToHex(std::string("ab\0cd", 5).c_str()), cipher.EncryptToHex("ab"));
}

TEST(Aes, EncryptToHexMatchesOpenSslAes128EcbWithPkcs7) {
  std::mt19937 rng(7);
  for (const char* key : {kWebParamKey, kWebParamKey2}) {
    for (int length = 0; length <= 70; ++length) {
      std::string plain;
      // Values run from 1 to 255. A zero byte would end the C string given to EncryptToHex, while
      // OpenSSL is told the length and would go on.
      for (int i = 0; i < length; ++i) plain += char(1 + rng() % 255);
      // Padding adds at most one block, so 16 spare bytes hold the longest result.
      std::vector<std::uint8_t> out(plain.size() + 16);
      int n1 = 0, n2 = 0;
      EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
      ASSERT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key), nullptr), 1);
      EVP_EncryptUpdate(ctx, out.data(), &n1, reinterpret_cast<const unsigned char*>(plain.data()), length);
      EVP_EncryptFinal_ex(ctx, out.data() + n1, &n2);
      EVP_CIPHER_CTX_free(ctx);
      // The first call writes the full blocks and the final one the padded block: for length 20
      // that is 16 + 16 bytes.
      out.resize(std::size_t(n1 + n2));
      EXPECT_EQ(CAesCipher(key).EncryptToHex(plain.c_str()), Hex(out)) << key << " " << length;
    }
  }
}

TEST(Aes, DecryptHexKeepsThePaddingAndDropsTrailingLineFeeds) {
  const std::string hello = CAesCipher(kWebParamKey).EncryptToHex("hello");
  // "hello" has 5 bytes, so the pad is 11 bytes of 0x0B. They stay, since only 0x0A is cut from
  // the end.
  EXPECT_EQ(WebDecoder().DecryptHex(hello), "hello" + std::string(11, '\x0B'));

  struct Case {
    std::string hex;
    std::string want;
  } cases[] = {
      {RawEncryptToHex(kWebParamKey, "ab\ncd\n\n\n\n\n\n\n\n\n\n\n"), "ab\ncd"},
      {RawEncryptToHex(kWebParamKey, std::string(16, '\n')), ""},
      // Zero bytes stay; lower-case hex reads like upper-case.
      {RawEncryptToHex(kWebParamKey, std::string("a\0b\0\0\0\0\0\0\0\0\0\0\0\0z", 16)), std::string("a\0b\0\0\0\0\0\0\0\0\0\0\0\0z", 16)},
      // A pad of ten bytes is ten line feeds, so it goes with them.
      {CAesCipher(kWebParamKey).EncryptToHex("k=v\n\n\n"), "k=v"},
      // An odd last character and an incomplete last block are left out.
      {hello + "7", "hello" + std::string(11, '\x0B')},
      {hello + "00112233", "hello" + std::string(11, '\x0B')},
      {"ABCDEF", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WebDecoder().DecryptHex(c.hex), c.want) << c.hex;

  std::string lower = hello;
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(WebDecoder().DecryptHex(lower), WebDecoder().DecryptHex(hello));
  // A decoder without a cipher yields an empty string even for valid input.
  EXPECT_EQ(CAesHexDecoder(nullptr).DecryptHex(hello), "");
}

TEST(Aes, HexToBytesMapsOtherCharactersToMinusOneModulo256) {
  struct Case {
    const char* hex;
    std::vector<std::uint8_t> want;
  } cases[] = {
      {"0aFf", {0x0A, 0xFF}},
      {"zz", {0xEF}},   // 16 * -1 - 1
      {"g1", {0xF1}},   // 16 * -1 + 1
      {"1g", {0x0F}},   // 16 * 1 - 1
      {"A0B", {0xA0}},  // odd last character ignored
  };
  for (const auto& c : cases) {
    // One byte more than the result needs, preset to 0x55, shows a write past the end.
    std::vector<std::uint8_t> out(c.want.size() + 1, 0x55);
    HexToBytes(c.hex, int(std::string(c.hex).size()), out.data());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end() - 1), c.want) << c.hex;
    EXPECT_EQ(out.back(), 0x55) << c.hex;  // nothing written past count / 2
  }
}

// The last byte n must be at least 1, no larger than the text, and repeated n times at the end.
// The text need not be a whole number of blocks: "abc" with a single 0x01 is accepted.
TEST(Aes, RemovePkcs7PaddingTakesOnlyAWellFormedPad) {
  struct Case {
    std::string in;
    bool removed;
    std::string out;
  } cases[] = {
      {"hello" + std::string(11, '\x0B'), true, "hello"},
      {std::string(16, '\x10'), true, ""},
      {"abc\x01", true, "abc"},
      {"abc\x02\x03", false, "abc\x02\x03"},
      {"ab\x03\x03", false, "ab\x03\x03"},  // the pad claims more bytes than match
      {std::string("ab\0", 3), false, std::string("ab\0", 3)},
      {"a\x11", false, "a\x11"},
      {"", false, ""},
  };
  for (auto c : cases) {
    // The padding is removed in place, so each case works on a copy; a refused pad must leave the
    // text as it was.
    std::string text = c.in;
    EXPECT_EQ(RemovePkcs7Padding(text), c.removed) << c.in;
    EXPECT_EQ(text, c.out);
  }
}

}  // namespace
