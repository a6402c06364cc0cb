/*
 * Turns hex text into bytes and deciphers them in place with the block functions of the aes
 * namespace. DecryptHex decodes through HexToBytes, runs DecryptBuffer over the whole blocks and
 * trims the end of the result. Removing a pad is a separate step, which the caller takes by
 * passing that result to RemovePkcs7Padding.
 */
#include "core/Aes.h"

#include <vector>

AES::AES(const unsigned char* key) : m_keys(aes::ExpandKey(key)) {}

unsigned char* AES::DecryptBuffer(unsigned char* data, int length) const {
  if (!data) return data;
  for (int i = 0; i + aes::kBlockSize <= length; i += aes::kBlockSize) aes::DecryptBlock(m_keys, data + i);
  return data;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

void HexToBytes(const char* hex, int count, unsigned char* out) {
  if (!hex || !out) return;
  for (int i = 0; i + 1 < count; i += 2)
    out[i / 2] = static_cast<unsigned char>(16 * HexValue(hex[i]) + HexValue(hex[i + 1]));
}

std::string CAesHexDecoder::DecryptHex(const std::string& hex) const {
  if (!m_aes) return {};
  const std::size_t n = hex.size() / 2;
  std::vector<unsigned char> bytes(n);
  HexToBytes(hex.data(), int(2 * n), bytes.data());
  // 70 hex digits give n = 35 and whole = 32: the last 3 bytes are decoded but neither deciphered
  // nor returned.
  const std::size_t whole = n - n % aes::kBlockSize;
  m_aes->DecryptBuffer(bytes.data(), int(whole));
  std::size_t end = whole;
  while (end > 0 && bytes[end - 1] == '\n') --end;
  return std::string(reinterpret_cast<const char*>(bytes.data()), end);
}

bool RemovePkcs7Padding(std::string& text) {
  if (text.empty()) return false;
  const std::size_t p = static_cast<unsigned char>(text.back());
  // The size test comes before the loop because text.size() - p is unsigned and would wrap for a
  // pad longer than the text.
  if (p < 1 || p > 16 || p > text.size()) return false;
  for (std::size_t i = text.size() - p; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) != p) return false;
  text.resize(text.size() - p);
  return true;
}
