// RSA public-key encryption with PKCS#1 v1.5 padding (OpenSSL): the parameter string of
// the account web service's login requests. Used by the account web-service client,
// which base64-encodes the result. Stateless; any thread may call it.
#pragma once

#include <string>
#include <vector>

// The account web service's public key (1,024 bits, PEM "BEGIN PUBLIC KEY", 271
// characters), used when no key file is given or it cannot be opened.
extern const char kBuiltInPublicKey[];

// Key-file paths below are native paths (UTF-8, as ResolvePath gives them).

// The whole plaintext enciphered as one block with the SubjectPublicKeyInfo PEM key of
// the file: the key's size in bytes (128 for 1,024 bits). Empty for an empty path or
// plaintext, a file that cannot be opened or holds no RSA public key, or a plaintext
// longer than the key size less 11 bytes.
std::string RsaEncryptWithKeyFile(const std::string& keyPath, const std::string& plaintext);

// The plaintext up to its first NUL cut into ceil(L / ceil(L / 117)) byte pieces (the last
// takes the rest), each enciphered with RsaEncryptBlock and the blocks joined. Empty for
// an empty text, and empty when any piece fails, so a partial ciphertext never goes out.
std::string RsaEncryptPieces(const std::string& plaintext, const char* keyPath);

// One ciphertext block of the key's size for `length` bytes at `piece`. The key is the
// whole key file when `keyPath` names a file that opens, else the built-in key; a file
// that opens but holds no RSA SubjectPublicKeyInfo PEM key fails, without fall-back.
// Empty (no block) on any failure.
std::vector<unsigned char> RsaEncryptBlock(const unsigned char* piece, int length, const char* keyPath);
