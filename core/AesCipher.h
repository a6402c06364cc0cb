// AES-128 (ECB, PKCS#7 padding) to upper-case hex: the values of the account web pages'
// query strings and of the demo-account request. Used by the account web-service client.
#pragma once

#include <string>

// The keys of the web parameters. The account web-service client takes the second for
// request kind 2 and the first for every other kind; the command-line parameter uses the first.
inline constexpr char kWebParamKey[] = "KPRWZEQN7061LBHY";
inline constexpr char kWebParamKey2[] = "tqm#rodelvK.4ps8";

class CAesCipher {
 public:
  CAesCipher() = default;
  explicit CAesCipher(std::string key) : m_strKey(std::move(key)) {}

  // The plaintext up to its NUL, padded as PKCS#7 (1 to 16 bytes of the pad length, so
  // whole-block input gains a full block), enciphered block by block under the first 16
  // bytes of m_strKey (missing key bytes count as 0), as "%02X" per byte. Never fails;
  // a null plaintext counts as empty.
  std::string EncryptToHex(const char* plaintext) const;

  std::string m_strKey;
};
