// DES (FIPS 46-3) in ECB mode and the string cipher built on it, which keeps the
// remembered passwords of User.ini as hex text. Used by CConfig, the login dialog and
// the trading controller.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win/String.h"

// The 64-bit key of the password string cipher (its ASCII bytes are the key bits).
inline constexpr char kPasswordKey[] = "KEBRUST7";

// One DES key schedule; the 16 round keys of 48 bits each. The parity bits of the key
// are ignored, as the standard schedule does.
class CDesCipher {
 public:
  explicit CDesCipher(const std::uint8_t key[8]);

  // One 8-byte block in place; the first byte holds the most significant bits.
  void EncryptBlock(std::uint8_t block[8]) const;
  void DecryptBlock(std::uint8_t block[8]) const;

 private:
  std::uint64_t Crypt(std::uint64_t block, bool decrypt) const;
  std::array<std::uint64_t, 16> m_roundKeys{};
};

// The ANSI (GBK) bytes of `plain` up to its first NUL, zero-filled to whole 8-byte
// blocks (nothing added to whole blocks), enciphered under kPasswordKey, as upper-case
// hex (16 digits per block) in `out`. Empty text gives empty text. Any length.
CString& DesEncryptString(const CString& plain, CString& out);
// The reverse: empty or odd-length text gives empty text. Each character gives four bits,
// the low four of (c - 48) up to '@' and of (c - 55) above it, so either case of A-F
// reads as hex. Whole 8-byte blocks are deciphered (an incomplete tail is left out), and
// the plaintext ends at its first zero byte.
CString& DesDecryptString(const CString& hex, CString& out);
