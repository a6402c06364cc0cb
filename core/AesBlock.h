// The AES-128 block cipher (FIPS-197) that CAesCipher and AES share: the key
// schedule and the forward and inverse transforms of one 16-byte block.
#pragma once

#include <array>
#include <cstdint>

namespace aes {

constexpr int kRounds = 10;
constexpr int kBlockSize = 16;

// The 11 round keys of AES-128, 16 bytes each.
using RoundKeys = std::array<std::uint8_t, (kRounds + 1) * kBlockSize>;

const std::array<std::uint8_t, 256>& SBox();
const std::array<std::uint8_t, 256>& InverseSBox();

// Expands exactly 16 key bytes.
RoundKeys ExpandKey(const std::uint8_t* key);
// Enciphers or deciphers one block in place.
void EncryptBlock(const RoundKeys& keys, std::uint8_t* block);
void DecryptBlock(const RoundKeys& keys, std::uint8_t* block);

}  // namespace aes
