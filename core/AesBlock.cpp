/*
 * Computes the S-box and its inverse at compile time from the field arithmetic instead of listing
 * them. ExpandKey produces the round keys, which EncryptBlock uses from first to last and
 * DecryptBlock from last to first. Both run the small step functions over the caller's 16 bytes in
 * place. The tables are constant and nothing else is shared, so calls on different blocks do not
 * affect each other.
 */
#include "core/AesBlock.h"

namespace aes {
namespace {

using Box = std::array<std::uint8_t, 256>;

// Doubles x in GF(2^8). A top bit that is shifted out is folded back with 0x1B: 0x57 gives 0xAE,
// 0x80 gives 0x1B.
constexpr std::uint8_t XTime(std::uint8_t x) { return std::uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

// Shift-and-add multiplication with XOR as the addition: for b = 9 the result is a XOR a doubled
// three times.
constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return r;
}

// The S-box from its definition: the multiplicative inverse in GF(2^8) followed by
// the affine map with constant 0x63.
constexpr Box MakeSBox() {
  Box s{};
  for (int x = 0; x < 256; ++x) {
    std::uint8_t inv = 0;
    // Finds the inverse by trying every y. Zero has none, so the loop is skipped for x = 0, inv
    // stays 0 and s[0] becomes 0x63.
    for (int y = 1; y < 256 && x; ++y)
      if (Mul(std::uint8_t(x), std::uint8_t(y)) == 1) inv = std::uint8_t(y);
    std::uint8_t b = inv, r = 0x63;
    // XORs in b and its rotations by 1 to 4 bits, which is the affine map.
    for (int k = 0; k < 5; ++k) {
      r ^= b;
      b = std::uint8_t((b << 1) | (b >> 7));
    }
    s[x] = r;
  }
  return s;
}

constexpr Box MakeInverse(const Box& s) {
  Box inv{};
  for (int x = 0; x < 256; ++x) inv[s[x]] = std::uint8_t(x);
  return inv;
}

constexpr Box kSBox = MakeSBox();
constexpr Box kInvSBox = MakeInverse(kSBox);
// A slip in the arithmetic above stops the build here instead of yielding wrong ciphertext.
static_assert(kSBox[0x00] == 0x63 && kSBox[0x53] == 0xED && kSBox[0xFF] == 0x16);

void AddRoundKey(std::uint8_t* s, const std::uint8_t* k) {
  for (int i = 0; i < kBlockSize; ++i) s[i] ^= k[i];
}

// The state is kept column by column, as the block's bytes come: s[4 * c + r].
void ShiftRows(std::uint8_t* s) {
  // Row r moves left by r columns, so t[1] takes s[5]. The copy is needed because a move within s
  // would overwrite bytes still to be read.
  std::uint8_t t[kBlockSize];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) t[4 * c + r] = s[4 * ((c + r) % 4) + r];
  for (int i = 0; i < kBlockSize; ++i) s[i] = t[i];
}

// Swaps the two index expressions of ShiftRows, so t[5] takes s[1] back.
void InvShiftRows(std::uint8_t* s) {
  std::uint8_t t[kBlockSize];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) t[4 * ((c + r) % 4) + r] = s[4 * c + r];
  for (int i = 0; i < kBlockSize; ++i) s[i] = t[i];
}

void MixColumns(std::uint8_t* s) {
  for (int c = 0; c < 4; ++c) {
    std::uint8_t* p = s + 4 * c;
    // Each output byte needs all four old bytes of the column, so they are saved before p is
    // written.
    std::uint8_t a0 = p[0], a1 = p[1], a2 = p[2], a3 = p[3];
    // Three times a1 is XTime(a1) ^ a1; the row's factors are 2, 3, 1, 1.
    p[0] = std::uint8_t(XTime(a0) ^ XTime(a1) ^ a1 ^ a2 ^ a3);
    p[1] = std::uint8_t(a0 ^ XTime(a1) ^ XTime(a2) ^ a2 ^ a3);
    p[2] = std::uint8_t(a0 ^ a1 ^ XTime(a2) ^ XTime(a3) ^ a3);
    p[3] = std::uint8_t(XTime(a0) ^ a0 ^ a1 ^ a2 ^ XTime(a3));
  }
}

void InvMixColumns(std::uint8_t* s) {
  for (int c = 0; c < 4; ++c) {
    std::uint8_t* p = s + 4 * c;
    std::uint8_t a0 = p[0], a1 = p[1], a2 = p[2], a3 = p[3];
    // The factors 14, 11, 13 and 9 form the inverse of the MixColumns matrix.
    p[0] = Mul(a0, 14) ^ Mul(a1, 11) ^ Mul(a2, 13) ^ Mul(a3, 9);
    p[1] = Mul(a0, 9) ^ Mul(a1, 14) ^ Mul(a2, 11) ^ Mul(a3, 13);
    p[2] = Mul(a0, 13) ^ Mul(a1, 9) ^ Mul(a2, 14) ^ Mul(a3, 11);
    p[3] = Mul(a0, 11) ^ Mul(a1, 13) ^ Mul(a2, 9) ^ Mul(a3, 14);
  }
}

}  // namespace

const std::array<std::uint8_t, 256>& SBox() { return kSBox; }
const std::array<std::uint8_t, 256>& InverseSBox() { return kInvSBox; }

RoundKeys ExpandKey(const std::uint8_t* key) {
  RoundKeys w{};
  for (int i = 0; i < kBlockSize; ++i) w[i] = key[i];
  std::uint8_t rcon = 1;
  // i counts 4-byte words: 0 to 3 are the key itself, 4 to 43 are derived from it.
  for (int i = 4; i < 4 * (kRounds + 1); ++i) {
    std::uint8_t t[4] = {w[4 * (i - 1)], w[4 * (i - 1) + 1], w[4 * (i - 1) + 2], w[4 * (i - 1) + 3]};
    if (i % 4 == 0) {
      // t[0] is overwritten before t[3] needs it, so it is kept here while the word is rotated by
      // one byte.
      std::uint8_t first = t[0];
      t[0] = std::uint8_t(kSBox[t[1]] ^ rcon);
      t[1] = kSBox[t[2]];
      t[2] = kSBox[t[3]];
      t[3] = kSBox[first];
      rcon = XTime(rcon);
    }
    for (int k = 0; k < 4; ++k) w[4 * i + k] = std::uint8_t(w[4 * (i - 4) + k] ^ t[k]);
  }
  return w;
}

void EncryptBlock(const RoundKeys& keys, std::uint8_t* s) {
  AddRoundKey(s, keys.data());
  for (int round = 1; round <= kRounds; ++round) {
    for (int i = 0; i < kBlockSize; ++i) s[i] = kSBox[s[i]];
    ShiftRows(s);
    // The last round of AES has no column mixing; DecryptBlock relies on this by starting with
    // InvShiftRows right after the last round key.
    if (round != kRounds) MixColumns(s);
    AddRoundKey(s, keys.data() + round * kBlockSize);
  }
}

void DecryptBlock(const RoundKeys& keys, std::uint8_t* s) {
  AddRoundKey(s, keys.data() + kRounds * kBlockSize);
  for (int round = kRounds - 1; round >= 0; --round) {
    InvShiftRows(s);
    for (int i = 0; i < kBlockSize; ++i) s[i] = kInvSBox[s[i]];
    // The key must be added before InvMixColumns, since the round keys are the same untransformed
    // ones that EncryptBlock adds after mixing.
    AddRoundKey(s, keys.data() + round * kBlockSize);
    if (round != 0) InvMixColumns(s);
  }
}

}  // namespace aes
