#include "core/Rsa.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

// The public half of the key pair generated for this project (test/demo only); the demo
// broker holds the private half.
const char kBuiltInPublicKey[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDa7qj5NFuNMOy01JAS/mBiHFSh\n"
    "Y3UUBALSsRQpBoKvRyWtLqXHkGOUd/vX0gHDvi77PL8WtUL4UYp5rsX7wXpfSJnL\n"
    "elWktG68gI7WwLIKoIezfmLDi3QXNkLcNhn7FjoX+xMEKEjgHY9mmPAMJjPZuAzM\n"
    "Liayu4E3C67AN76XRQIDAQAB\n"
    "-----END PUBLIC KEY-----";

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

constexpr std::size_t kPieceLength = 117;  // the largest PKCS#1 v1.5 message of a 1,024-bit key

// The first PEM block named exactly "PUBLIC KEY" (SubjectPublicKeyInfo) when it holds an
// RSA key. OpenSSL's own public-key readers would also take the PKCS#1 form ("RSA PUBLIC
// KEY") and other key types, which the peers never send.
KeyPtr ReadRsaPublicKey(BIO* bio) {
  KeyPtr key;
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* der = nullptr;
  long length = 0;
  while (PEM_read_bio(bio, &name, &header, &der, &length) == 1) {
    const bool spki = std::strcmp(name, "PUBLIC KEY") == 0;
    if (spki) {
      const unsigned char* p = der;
      key.reset(d2i_PUBKEY(nullptr, &p, length));
    }
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(der);
    if (spki) break;
  }
  ERR_clear_error();  // the reader reports the end of its input as an error
  if (key && !EVP_PKEY_is_a(key.get(), "RSA")) key.reset();
  return key;
}

// The block of the key's size, or empty when OpenSSL refuses (a message too long).
std::vector<unsigned char> Encrypt(EVP_PKEY* key, const unsigned char* data, std::size_t length) {
  auto fail = [] {
    ERR_clear_error();  // leave no stale error to the thread's next OpenSSL caller
    return std::vector<unsigned char>();
  };
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
    return fail();
  static const unsigned char kNothing = 0;
  if (!data) data = &kNothing;
  std::size_t size = 0;
  if (EVP_PKEY_encrypt(ctx.get(), nullptr, &size, data, length) <= 0) return fail();
  std::vector<unsigned char> out(size);
  if (EVP_PKEY_encrypt(ctx.get(), out.data(), &size, data, length) <= 0) return fail();
  out.resize(size);
  return out;
}

bool ReadAll(std::FILE* f, std::string& bytes) {
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
  return !std::ferror(f);
}

}  // namespace

std::string RsaEncryptWithKeyFile(const std::string& keyPath, const std::string& plaintext) {
  if (keyPath.empty() || plaintext.empty()) return {};
  FilePtr file(std::fopen(keyPath.c_str(), "rbe"));
  if (!file) return {};
  std::unique_ptr<BIO, BioFree> bio(BIO_new_fp(file.get(), BIO_NOCLOSE));
  KeyPtr key = bio ? ReadRsaPublicKey(bio.get()) : nullptr;
  if (!key) return {};
  std::vector<unsigned char> block =
      Encrypt(key.get(), reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size());
  return std::string(block.begin(), block.end());
}

std::string RsaEncryptPieces(const std::string& plaintext, const char* keyPath) {
  const std::size_t length = std::strlen(plaintext.c_str());
  if (length == 0) return {};
  const double count = std::ceil(double(length) / double(kPieceLength));
  const auto piece = std::size_t(std::ceil(double(length) / count));
  const auto* bytes = reinterpret_cast<const unsigned char*>(plaintext.data());
  std::string out;
  for (std::size_t start = 0; start < length; start += piece) {
    const std::size_t n = std::min(piece, length - start);
    std::vector<unsigned char> block = RsaEncryptBlock(bytes + start, int(n), keyPath ? keyPath : "");
    if (block.empty()) return {};
    out.append(block.begin(), block.end());
  }
  return out;
}

std::vector<unsigned char> RsaEncryptBlock(const unsigned char* piece, int length, const char* keyPath) {
  if (length < 0 || (!piece && length > 0)) return {};
  std::string pem;
  FilePtr file(keyPath && *keyPath ? std::fopen(keyPath, "rbe") : nullptr);
  if (file) {
    if (!ReadAll(file.get(), pem)) return {};
  } else {
    pem = kBuiltInPublicKey;
  }
  if (pem.size() > INT_MAX) return {};
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
  if (!bio) return {};
  KeyPtr key = ReadRsaPublicKey(bio.get());
  if (!key) return {};
  return Encrypt(key.get(), piece, std::size_t(length));
}
