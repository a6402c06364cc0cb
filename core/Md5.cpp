/*
 * Folds the input into a four-word state, 64 bytes at a time. Md5Update gathers bytes in the
 * context's buffer and runs Transform whenever it fills; Md5Final sends its padding through
 * Md5Update as well, so the last block takes the same path. The bit count also gives the buffer
 * position. Padding stays mixed into a finished context, so another digest needs a fresh one.
 */
#include "core/Md5.h"


namespace {

constexpr std::uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// T[i] = floor(2^32 * |sin(i + 1)|), as listed in the RFC.
constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must stay within 1 to 31, as a shift by 32 is undefined; kShift holds 4 to 23.
std::uint32_t Rotl(std::uint32_t x, std::uint32_t n) { return (x << n) | (x >> (32 - n)); }

void Transform(std::uint32_t state[4], const std::uint8_t block[64]) {
  std::uint32_t x[16];
  // Built low byte first by shifts, so the machine's byte order does not matter.
  for (int i = 0; i < 16; ++i)
    x[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
           std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) f = (b & c) | (~b & d), g = i;
    else if (i < 32) f = (b & d) | (c & ~d), g = (5 * i + 1) % 16;
    else if (i < 48) f = b ^ c ^ d, g = (3 * i + 5) % 16;
    else f = c ^ (b | ~d), g = (7 * i) % 16;
    const std::uint32_t next = b + Rotl(a + f + kT[i] + x[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void Md5Update(Md5Context& ctx, const void* data, unsigned length) {
  if (!data || length == 0) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  // Bytes already waiting, read before the count moves on: 520 bits are 65 bytes, so index 1.
  unsigned index = (ctx.count[0] >> 3) & 63;
  const std::uint32_t bits = std::uint32_t(length) << 3;
  ctx.count[0] += bits;
  // A sum below the amount added means the low word wrapped.
  if (ctx.count[0] < bits) ++ctx.count[1];
  // The top three bits of the length, lost in the shift above.
  ctx.count[1] += std::uint32_t(length) >> 29;
  for (unsigned i = 0; i < length; ++i) {
    ctx.buffer[index++] = p[i];
    if (index == 64) {
      Transform(ctx.state, ctx.buffer);
      index = 0;
    }
  }
}

void Md5Final(Md5Context& ctx) {
  // Copied before padding, because Md5Update counts the padding too.
  std::uint8_t bits[8];
  for (int i = 0; i < 4; ++i) {
    bits[i] = std::uint8_t(ctx.count[0] >> (8 * i));
    bits[4 + i] = std::uint8_t(ctx.count[1] >> (8 * i));
  }
  const unsigned index = (ctx.count[0] >> 3) & 63;
  // Leaves 8 bytes for the count: index 3 takes 53 bytes to reach 56, index 60 takes 60 to reach
  // 120 in a second block. The range is 1 (index 55) to 64 (index 56).
  const unsigned padLength = index < 56 ? 56 - index : 120 - index;
  std::uint8_t padding[64] = {0x80};
  Md5Update(ctx, padding, padLength);
  Md5Update(ctx, bits, 8);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) ctx.digest[4 * i + k] = std::uint8_t(ctx.state[i] >> (8 * k));
}
