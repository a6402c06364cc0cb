// TestKeyPair: a 1,024-bit RSA key pair made by the test, to write public key files beside the
// program and to decipher what the client enciphered with them.
#pragma once

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <string>

class TestKeyPair {
 public:
  explicit TestKeyPair(unsigned bits = 1024) : key_(EVP_RSA_gen(bits)) {}
  ~TestKeyPair() { EVP_PKEY_free(key_); }
  TestKeyPair(const TestKeyPair&) = delete;
  TestKeyPair& operator=(const TestKeyPair&) = delete;

  // The public half as a "BEGIN PUBLIC KEY" PEM text.
  std::string PublicPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key_);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, std::size_t(size));
    BIO_free(bio);
    return pem;
  }

  // One block deciphered with the private half (PKCS#1 v1.5); empty on failure.
  std::string Decipher(const std::string& block) const {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key_, nullptr);
    std::size_t length = 0;
    std::string out;
    if (ctx && EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
        EVP_PKEY_decrypt(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(block.data()),
                         block.size()) > 0) {
      out.resize(length);
      if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &length,
                           reinterpret_cast<const unsigned char*>(block.data()), block.size()) > 0)
        out.resize(length);
      else
        out.clear();
    }
    EVP_PKEY_CTX_free(ctx);
    ERR_clear_error();
    return out;
  }

  // The process's one pair: making one takes a while.
  static const TestKeyPair& Shared() {
    static const TestKeyPair pair;
    return pair;
  }

 private:
  EVP_PKEY* key_;
};
