/*
 * Checks RSA encryption with public keys by deciphering each result with the matching private key,
 * since the random padding makes the ciphertext differ from run to run. The suite makes its keys
 * once, writes the public halves as PEM files into a temporary folder and keeps the private halves
 * in static members. RsaEncryptBlock makes one block and can fall back to the built-in key,
 * RsaEncryptPieces cuts a longer text and joins the blocks, and RsaEncryptWithKeyFile makes one
 * block with no fallback. In all three a failure shows as an empty result.
 */
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Rsa.h"
#include "support/TempHome.h"

namespace {

using Key = std::shared_ptr<EVP_PKEY>;

// Takes ownership of the key. Null is allowed: the Key then tests false, and EVP_PKEY_free accepts
// null.
Key Wrap(EVP_PKEY* k) { return Key(k, EVP_PKEY_free); }

Key NewRsaKey(unsigned bits) { return Wrap(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(bits))); }

// Answers null when the file cannot be opened or read, so the tests that need the key can report
// it themselves.
Key DemoPrivateKey() {
  BIO* bio = BIO_new_file(VRM2_SOURCE_DIR "/demoserver/keys/account-service-demo-private.pem", "rb");
  if (!bio) return nullptr;
  Key key = Wrap(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  return key;
}

std::string PublicPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, key);
  char* data = nullptr;
  // The data belongs to the BIO and has no terminating NUL, so it is copied by length before the
  // BIO is freed.
  long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, std::size_t(n));
  BIO_free(bio);
  return pem;
}

// The same key in the older PKCS#1 form ("BEGIN RSA PUBLIC KEY").
std::string Pkcs1PublicPem(EVP_PKEY* key) {
  OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific", nullptr);
  unsigned char* data = nullptr;
  std::size_t n = 0;
  std::string pem;
  if (ctx && OSSL_ENCODER_to_data(ctx, &data, &n) == 1) pem.assign(reinterpret_cast<char*>(data), n);
  OPENSSL_free(data);
  OSSL_ENCODER_CTX_free(ctx);
  return pem;
}

// Deciphers in two calls: the first gives an upper bound for the size, the second writes the text
// and sets the real length, to which the string is cut. The bracketed texts mark a failure, so it
// cannot pass for an empty plaintext.
std::string RsaDecrypt(EVP_PKEY* key, const std::string& block) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr), EVP_PKEY_CTX_free);
  EVP_PKEY_decrypt_init(ctx.get());
  EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
  std::size_t n = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(block.data());
  if (EVP_PKEY_decrypt(ctx.get(), nullptr, &n, in, block.size()) <= 0) return "<no size>";
  std::string out(n, '\0');
  if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, in, block.size()) <= 0)
    return "<failed>";
  out.resize(n);
  return out;
}

// Repeats A to Z, so a lost or swapped piece shows, and holds no NUL, at which RsaEncryptPieces
// would stop.
std::string Text(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += char('A' + i % 26);
  return s;
}

// Key files generated once for the suite in a temporary folder.
class Rsa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = new TempHome;
    key1024 = NewRsaKey(1024);
    key2048 = NewRsaKey(2048);
    // 712 bits make an 89-byte block, of which PKCS#1 v1.5 padding takes at least 11.
    key712 = NewRsaKey(712);  // largest message 78 bytes
    demo = DemoPrivateKey();
    home->Write("k1024.pem", PublicPem(key1024.get()));
    home->Write("k2048.pem", PublicPem(key2048.get()));
    home->Write("k712.pem", PublicPem(key712.get()));
    home->Write("pkcs1.pem", Pkcs1PublicPem(key1024.get()));
    // Without this check an encoder that wrote nothing would leave an empty file, and the tests
    // that expect this key to be refused would still pass.
    ASSERT_NE(home->Read("pkcs1.pem").find("BEGIN RSA PUBLIC KEY"), std::string::npos);
    home->Write("garbage.pem", "not a key\n");
    home->Write("empty.pem", "");
    Key ec = Wrap(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    home->Write("ec.pem", PublicPem(ec.get()));
  }
  static void TearDownTestSuite() {
    delete home;
    home = nullptr;
    key1024 = key2048 = key712 = demo = nullptr;
  }
  static std::string Path(const char* name) { return home->Path(name); }

  static TempHome* home;
  static Key key1024, key2048, key712, demo;
};
TempHome* Rsa::home = nullptr;
Key Rsa::key1024, Rsa::key2048, Rsa::key712, Rsa::demo;

TEST_F(Rsa, BuiltInKeyIsThePublicHalfOfTheDemoPair) {
  ASSERT_TRUE(demo) << "demoserver/keys/account-service-demo-private.pem";
  EXPECT_EQ(std::strlen(kBuiltInPublicKey), 271u);
  EXPECT_EQ(EVP_PKEY_get_bits(demo.get()), 1024);
  std::string pem = PublicPem(demo.get());
  // PEM output ends with a newline that the built-in text does not have.
  ASSERT_EQ(pem.back(), '\n');
  pem.pop_back();
  EXPECT_EQ(pem, kBuiltInPublicKey);
}

TEST_F(Rsa, PiecesAreCutEvenlyAndEachBlockDeciphersToItsPiece) {
  // The piece count is the length divided by 117 (128 less 11 for padding), rounded up, and the
  // piece size is the length divided by that count, rounded up. For 235 bytes that is 3 pieces of
  // 79, the last one holding the remaining 77.
  struct Case {
    std::size_t length;
    const char* keyFile;  // null: the built-in key
    std::vector<std::size_t> pieces;
    std::size_t blockSize;
  } cases[] = {
      {1, nullptr, {1}, 128},
      {117, nullptr, {117}, 128},
      {118, nullptr, {59, 59}, 128},
      {235, nullptr, {79, 79, 77}, 128},
      {600, nullptr, {100, 100, 100, 100, 100, 100}, 128},
      {235, "k1024.pem", {79, 79, 77}, 128},
      // Another key size steps by its own block size; pieces stay cut for 117 bytes.
      {235, "k2048.pem", {79, 79, 77}, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " bytes, " << (c.keyFile ? c.keyFile : "built-in"));
    EVP_PKEY* priv = !c.keyFile ? demo.get() : c.blockSize == 256 ? key2048.get() : key1024.get();
    ASSERT_TRUE(priv);
    const std::string plain = Text(c.length);
    // Keeps the path alive in a named string, since only its c_str() is passed on.
    const std::string path = c.keyFile ? Path(c.keyFile) : "";
    const std::string out = RsaEncryptPieces(plain, c.keyFile ? path.c_str() : nullptr);
    ASSERT_EQ(out.size(), c.pieces.size() * c.blockSize);
    std::string joined;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      std::string piece = RsaDecrypt(priv, out.substr(i * c.blockSize, c.blockSize));
      EXPECT_EQ(piece.size(), c.pieces[i]) << "piece " << i;
      joined += piece;
    }
    EXPECT_EQ(joined, plain);
  }
}

TEST_F(Rsa, PiecesEndAtTheFirstNulAndEmptyGivesEmpty) {
  EXPECT_EQ(RsaEncryptPieces("", nullptr), "");
  EXPECT_EQ(RsaEncryptPieces(std::string("\0abc", 4), nullptr), "");
  const std::string out = RsaEncryptPieces(std::string("abc\0def", 7), nullptr);
  ASSERT_EQ(out.size(), 128u);
  EXPECT_EQ(RsaDecrypt(demo.get(), out), "abc");
}

TEST_F(Rsa, AFailedPieceEmptiesTheWholeResult) {
  // With a 712-bit key the 79-byte pieces are too long but the last 77-byte one fits:
  // a result holding only the blocks that worked would be a short ciphertext.
  const std::string path = Path("k712.pem");
  const std::string plain = Text(235);
  // Offset 158 is where the third piece starts, after two of 79. This shows that the last piece
  // alone does succeed with this key.
  auto last = RsaEncryptBlock(reinterpret_cast<const unsigned char*>(plain.data()) + 158, 77, path.c_str());
  EXPECT_EQ(last.size(), 89u);
  EXPECT_EQ(RsaEncryptPieces(plain, path.c_str()), "");
  EXPECT_EQ(RsaEncryptPieces(plain, Path("garbage.pem").c_str()), "");
}

TEST_F(Rsa, BlockFallsBackToTheBuiltInKeyOnlyWhenTheFileCannotBeOpened) {
  const auto* piece = reinterpret_cast<const unsigned char*>("piece");
  struct Case {
    std::string path;
    bool nullPath;
    EVP_PKEY* decipher;  // null: no block expected
  } cases[] = {
      {"", true, demo.get()},
      {"", false, demo.get()},
      {Path("missing.pem"), false, demo.get()},
      {Path("k1024.pem"), false, key1024.get()},
      {Path("garbage.pem"), false, nullptr},
      {Path("empty.pem"), false, nullptr},
      {Path("pkcs1.pem"), false, nullptr},  // "BEGIN RSA PUBLIC KEY" is not SubjectPublicKeyInfo
      {Path("ec.pem"), false, nullptr},     // not an RSA key
      {home->Path(""), false, nullptr},     // a folder opens but cannot be read
  };
  // A file that opens but holds no usable key gives no block at all; falling back there would
  // encipher for a different key than the one asked for.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nullPath ? std::string("null path") : "'" + c.path + "'");
    std::vector<unsigned char> block = RsaEncryptBlock(piece, 5, c.nullPath ? nullptr : c.path.c_str());
    if (!c.decipher) {
      EXPECT_TRUE(block.empty());
      continue;
    }
    ASSERT_EQ(block.size(), 128u);
    EXPECT_EQ(RsaDecrypt(c.decipher, std::string(block.begin(), block.end())), "piece");
  }
  // A negative length is refused, and so is 118 bytes, one more than a 1024-bit key can take.
  EXPECT_TRUE(RsaEncryptBlock(piece, -1, nullptr).empty());
  EXPECT_TRUE(RsaEncryptBlock(reinterpret_cast<const unsigned char*>(Text(118).data()), 118, nullptr).empty());
}

TEST_F(Rsa, WithKeyFileEnciphersOneBlockOrGivesEmpty) {
  const std::string good = Path("k1024.pem");
  const std::string out = RsaEncryptWithKeyFile(good, Text(117));
  ASSERT_EQ(out.size(), 128u);
  EXPECT_EQ(RsaDecrypt(key1024.get(), out), Text(117));
  // Every byte counts, a NUL included.
  EXPECT_EQ(RsaDecrypt(key1024.get(), RsaEncryptWithKeyFile(good, std::string("a\0b", 3))), std::string("a\0b", 3));
  // The limit follows the key: 118 bytes fit a 2048-bit key and give a single block, without any
  // cutting into pieces.
  EXPECT_EQ(RsaEncryptWithKeyFile(Path("k2048.pem"), Text(118)).size(), 256u);

  // A missing file and an empty path fail here, where RsaEncryptBlock would use the built-in key.
  struct Case {
    std::string path;
    std::string plain;
  } failures[] = {
      {Path("missing.pem"), "x"}, {"", "x"},  {good, ""}, {good, Text(118)},
      {Path("garbage.pem"), "x"}, {Path("pkcs1.pem"), "x"}, {Path("ec.pem"), "x"},
  };
  for (const auto& c : failures) EXPECT_EQ(RsaEncryptWithKeyFile(c.path, c.plain), "") << c.path << " " << c.plain.size();
}

}  // namespace
