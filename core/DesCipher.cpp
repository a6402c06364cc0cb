#include "core/DesCipher.h"

#include <string>

#include "core/StringConvert.h"

namespace {

// The tables of the standard, 1-based bit numbers counted from the most significant bit.
constexpr std::uint8_t kIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr std::uint8_t kFP[64] = {
    40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr std::uint8_t kE[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr std::uint8_t kP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr std::uint8_t kPC1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr std::uint8_t kPC2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr std::uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr std::uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,
     0,  15, 7,  4, 14, 2,  13, 1,  10, 6,  12, 11, 9,  5,  3, 8,
     4,  1,  14, 8, 13, 6,  2,  11, 15, 12, 9,  7,  3,  10, 5, 0,
     15, 12, 8,  2, 4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6, 13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10,
     3,  13, 4,  7,  15, 2,  8,  14, 12, 0, 1,  10, 6,  9, 11, 5,
     0,  14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,  9,  3, 2,  15,
     13, 8,  10, 1,  3,  15, 4,  2,  11, 6, 7,  12, 0,  5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,
     13, 7,  0,  9,  3, 4,  6,  10, 2,  8,  5,  14, 12, 11, 15, 1,
     13, 6,  4,  9,  8, 15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,
     1,  10, 13, 0,  6, 9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15,
     13, 8,  11, 5, 6,  15, 0,  3,  4,  7, 2, 12, 1,  10, 14, 9,
     10, 6,  9,  0, 12, 11, 7,  13, 15, 1, 3, 14, 5,  2,  8,  4,
     3,  15, 0,  6, 10, 1,  13, 8,  9,  4, 5, 11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,
     14, 11, 2,  12, 4,  7,  13, 1,  5,  0,  15, 10, 3,  9, 8,  6,
     4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3, 0,  14,
     11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11,
     10, 15, 4,  2,  7, 12, 9,  5,  6,  1,  13, 14, 0,  11, 3,  8,
     9,  14, 15, 5,  2, 8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,
     4,  3,  2,  12, 9, 5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6, 1,
     13, 0,  11, 7,  4,  9, 1,  10, 14, 3,  5, 12, 2,  15, 8, 6,
     1,  4,  11, 13, 12, 3, 7,  14, 10, 15, 6, 8,  0,  5,  9, 2,
     6,  11, 13, 8,  1,  4, 10, 7,  9,  5,  0, 15, 14, 2,  3, 12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,
     1,  15, 13, 8, 10, 3,  7,  4,  12, 5,  6,  11, 0,  14, 9,  2,
     7,  11, 4,  1, 9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,
     2,  1,  14, 7, 4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Picks bits of `in` (an `inBits`-bit value) by a 1-based table, most significant first.
template <std::size_t N>
std::uint64_t Permute(std::uint64_t in, int inBits, const std::uint8_t (&table)[N]) {
  std::uint64_t out = 0;
  for (std::uint8_t pos : table) out = (out << 1) | ((in >> (inBits - pos)) & 1);
  return out;
}

std::uint32_t Feistel(std::uint32_t r, std::uint64_t roundKey) {
  const std::uint64_t x = Permute(r, 32, kE) ^ roundKey;
  std::uint32_t s = 0;
  for (int box = 0; box < 8; ++box) {
    const unsigned six = unsigned(x >> (42 - 6 * box)) & 0x3F;
    const unsigned row = ((six & 0x20) >> 4) | (six & 1);
    const unsigned col = (six >> 1) & 0xF;
    s = (s << 4) | kS[box][16 * row + col];
  }
  return std::uint32_t(Permute(s, 32, kP));
}

std::uint64_t Load(const std::uint8_t b[8]) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
  return v;
}

void Store(std::uint64_t v, std::uint8_t b[8]) {
  for (int i = 7; i >= 0; --i, v >>= 8) b[i] = std::uint8_t(v);
}

CDesCipher PasswordCipher() {
  return CDesCipher(reinterpret_cast<const std::uint8_t*>(kPasswordKey));
}

}  // namespace

CDesCipher::CDesCipher(const std::uint8_t key[8]) {
  const std::uint64_t cd = Permute(Load(key), 64, kPC1);
  std::uint32_t c = std::uint32_t(cd >> 28) & 0xFFFFFFF, d = std::uint32_t(cd) & 0xFFFFFFF;
  for (int i = 0; i < 16; ++i) {
    for (int k = 0; k < kShifts[i]; ++k) {
      c = ((c << 1) | (c >> 27)) & 0xFFFFFFF;
      d = ((d << 1) | (d >> 27)) & 0xFFFFFFF;
    }
    m_roundKeys[i] = Permute((std::uint64_t(c) << 28) | d, 56, kPC2);
  }
}

std::uint64_t CDesCipher::Crypt(std::uint64_t block, bool decrypt) const {
  const std::uint64_t ip = Permute(block, 64, kIP);
  std::uint32_t l = std::uint32_t(ip >> 32), r = std::uint32_t(ip);
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t next = l ^ Feistel(r, m_roundKeys[decrypt ? 15 - i : i]);
    l = r;
    r = next;
  }
  return Permute((std::uint64_t(r) << 32) | l, 64, kFP);
}

void CDesCipher::EncryptBlock(std::uint8_t block[8]) const { Store(Crypt(Load(block), false), block); }

void CDesCipher::DecryptBlock(std::uint8_t block[8]) const { Store(Crypt(Load(block), true), block); }

CString& DesEncryptString(const CString& plain, CString& out) {
  std::string bytes = CStringToStdString(plain);
  bytes.resize(std::char_traits<char>::length(bytes.c_str()));
  bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
  const CDesCipher des = PasswordCipher();
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string hex;
  hex.reserve(2 * bytes.size());
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    auto* block = reinterpret_cast<std::uint8_t*>(bytes.data() + i);
    des.EncryptBlock(block);
    for (int k = 0; k < 8; ++k) {
      hex += kDigits[block[k] >> 4];
      hex += kDigits[block[k] & 15];
    }
  }
  out = CString(std::move(hex));
  return out;
}

CString& DesDecryptString(const CString& hex, CString& out) {
  out.Empty();
  const int length = hex.GetLength();
  if (length == 0 || length % 2) return out;
  auto nibble = [](unsigned c) { return (c <= 64 ? c - 48 : c - 55) & 15; };
  std::string bytes(std::size_t(length / 2) / 8 * 8, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = char((nibble(hex[int(2 * i)]) << 4) | nibble(hex[int(2 * i + 1)]));
  const CDesCipher des = PasswordCipher();
  for (std::size_t i = 0; i < bytes.size(); i += 8) des.DecryptBlock(reinterpret_cast<std::uint8_t*>(bytes.data() + i));
  out = StdStringToCString(bytes);
  return out;
}
