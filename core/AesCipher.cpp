/*
 * Copies the text into one padded buffer, enciphers it in place and writes it out as hex. The
 * round keys are expanded anew on each call, so a changed m_strKey applies from the next call on.
 */
#include "core/AesCipher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/AesBlock.h"

std::string CAesCipher::EncryptToHex(const char* plaintext) const {
  std::uint8_t key[aes::kBlockSize] = {};
  std::memcpy(key, m_strKey.data(), std::min<std::size_t>(m_strKey.size(), aes::kBlockSize));
  const aes::RoundKeys keys = aes::ExpandKey(key);

  const std::size_t n = plaintext ? std::strlen(plaintext) : 0;
  // n = 5 gives pad 11 and n = 16 gives pad 16, a buffer of 32 bytes.
  const std::size_t pad = aes::kBlockSize - n % aes::kBlockSize;
  std::vector<std::uint8_t> data(n + pad, std::uint8_t(pad));
  // The buffer is already filled with the pad value, so what the text does not cover is the
  // finished pad.
  if (n) std::memcpy(data.data(), plaintext, n);

  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(2 * data.size());
  for (std::size_t i = 0; i < data.size(); i += aes::kBlockSize) {
    aes::EncryptBlock(keys, data.data() + i);
    for (std::size_t k = i; k < i + aes::kBlockSize; ++k) {
      hex += kDigits[data[k] >> 4];
      hex += kDigits[data[k] & 15];
    }
  }
  return hex;
}
