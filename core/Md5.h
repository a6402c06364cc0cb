// MD5 (RFC 1321) in the incremental form the digest text is built on: update with
// bytes, then final. Used by Md5DigestText; any thread may use its own context.
#pragma once

#include <cstdint>

struct Md5Context {
  std::uint32_t count[2] = {0, 0};  // bits taken in, low word first
  std::uint32_t state[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  std::uint8_t buffer[64] = {};
  std::uint8_t digest[16] = {};
};

// Adds `length` bytes at `data` to the digest (a null pointer counts as no bytes).
void Md5Update(Md5Context& ctx, const void* data, unsigned length);
// Pads, adds the bit count and leaves the 16 digest bytes in ctx.digest.
void Md5Final(Md5Context& ctx);
