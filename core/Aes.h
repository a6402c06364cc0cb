// AES-128 decryption of hex text (ECB, padding kept): the enciphered parameter of the
// program's URL protocol and command line. Used by the command-line parser.
#pragma once

#include <memory>
#include <string>

#include "core/AesBlock.h"

class AES {
 public:
  // Expands the first 16 bytes at `key` (the caller guarantees 16 readable bytes).
  explicit AES(const unsigned char* key);
  explicit AES(const char* key) : AES(reinterpret_cast<const unsigned char*>(key)) {}
  virtual ~AES() = default;

  // Deciphers the whole 16-byte blocks of `data` in place (ECB); a shorter tail is left
  // as it is. Returns `data`.
  unsigned char* DecryptBuffer(unsigned char* data, int length) const;

 private:
  aes::RoundKeys m_keys;
};

// Writes count / 2 bytes: byte i is 16 * v(hex[2i]) + v(hex[2i+1]) modulo 256, where v
// gives 0-15 for 0-9, a-f and A-F and -1 for any other character (so bad input gives
// some byte, never a failure). An odd last character is ignored.
void HexToBytes(const char* hex, int count, unsigned char* out);

class CAesHexDecoder {
 public:
  // Takes ownership of `aes`.
  explicit CAesHexDecoder(AES* aes) : m_aes(aes) {}
  explicit CAesHexDecoder(std::unique_ptr<AES> aes) : m_aes(std::move(aes)) {}

  // The hex text as bytes (HexToBytes), its whole 16-byte blocks deciphered; an
  // incomplete last block is left out. Trailing line feeds are dropped, inner ones and
  // the PKCS#7 padding kept. Never fails: wrong input gives meaningless bytes; without
  // an AES object the result is empty.
  std::string DecryptHex(const std::string& hex) const;

 private:
  std::unique_ptr<AES> m_aes;
};

// Removes a well-formed PKCS#7 pad (the last byte p is 1-16 and the last p bytes all
// equal p) from the end of a DecryptHex result; true when one was removed. For the
// command-line parser, which splits the deciphered pairs without the pad.
bool RemovePkcs7Padding(std::string& text);
