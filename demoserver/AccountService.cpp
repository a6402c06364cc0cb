/*
 * Turns a posted form into an operation call and a JSON reply. The param field passes through form
 * decoding, base64 and block-wise RSA; a failure in decoding or deciphering yields an empty text,
 * so a single emptiness test in Serve covers them. The operation table, the request count and the
 * last request share one mutex, which is released before an operation runs. A request is recorded
 * before it is judged, so refused ones are counted too.
 */
#include "demoserver/AccountService.h"

#include <json/json.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <vector>

#include "demoserver/DemoKeys.h"
#include "platform/win/LogSink.h"

namespace demo {

namespace {

// Stateless deleters that let the smart pointers below release OpenSSL objects on early returns as
// well.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

// The key is parsed once, on the first call, and the static's initialisation is thread-safe. A
// failed parse is kept as a null pointer and not retried, so callers test for null.
std::shared_ptr<EVP_PKEY> PrivateKey() {
  static const std::shared_ptr<EVP_PKEY> key = [] {
    // The length -1 makes OpenSSL measure the text itself, so the key must be NUL-terminated.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(kAccountServicePrivateKey, -1));
    EVP_PKEY* k = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    // OpenSSL's error queue belongs to the thread; entries left here could be taken for the
    // failure of a later call.
    ERR_clear_error();
    return std::shared_ptr<EVP_PKEY>(k, KeyFree());
  }();
  return key;
}

// The -1 covers "=" too, which is how Base64Decode refuses misplaced padding.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Strict padded base64; false for anything else.
bool Base64Decode(const std::string& text, std::string& out) {
  // Empty input fails here, so a successful decode yields at least one byte.
  if (text.empty() || text.size() % 4 != 0) return false;
  out.clear();
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + std::size_t(k)];
      // Padding is accepted only in the last two places of the final group.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else {
        // Once a "=" was seen, a data character may not follow, so "QQ=B" fails.
        if (pad) return false;
        v[k] = Base64Value(c);
        if (v[k] < 0) return false;
      }
    }
    // Four 6-bit values make 24 bits, and each "=" drops one output byte. "TWE=" gives 19, 22, 4,
    // 0, hence 0x4D6100 with pad 1, and the two bytes written are "Ma".
    const unsigned bits = unsigned(v[0]) << 18 | unsigned(v[1]) << 12 | unsigned(v[2]) << 6 | unsigned(v[3]);
    out += char(bits >> 16);
    if (pad < 2) out += char(bits >> 8 & 0xFF);
    if (pad < 1) out += char(bits & 0xFF);
  }
  return true;
}

// Deciphers one block in two calls: with a null output OpenSSL reports the room needed, then the
// second call writes the text. An empty result stands for failure.
std::string Decipher(EVP_PKEY* key, const unsigned char* block, std::size_t size) {
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  std::size_t length = 0;
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_decrypt(ctx.get(), nullptr, &length, block, size) <= 0) {
    ERR_clear_error();
    return {};
  }
  std::string out(length, '\0');
  if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, block, size) <= 0) {
    ERR_clear_error();
    return {};
  }
  // The first call reported an upper bound; length now holds the real size. With PKCS #1 padding a
  // 128-byte block carries at most 117 bytes of text.
  out.resize(length);
  return out;
}

// The empty indentation keeps the JSON on one line.
std::string Write(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

}  // namespace

std::string DecipherAccountParam(const std::string& escapedBase64) {
  const std::shared_ptr<EVP_PKEY> key = PrivateKey();
  if (!key) return {};
  std::string cipher;
  if (!Base64Decode(FormDecode(escapedBase64), cipher)) return {};
  const auto blockSize = std::size_t(EVP_PKEY_get_size(key.get()));
  // The zero test comes first because it guards the modulo. With a 128-byte key, 256 bytes are two
  // blocks and 200 bytes are refused.
  if (blockSize == 0 || cipher.size() % blockSize != 0) return {};
  std::string text;
  for (std::size_t at = 0; at < cipher.size(); at += blockSize) {
    const std::string piece =
        Decipher(key.get(), reinterpret_cast<const unsigned char*>(cipher.data()) + at, blockSize);
    // One unreadable block voids the whole text, so a caller is never handed part of a request.
    if (piece.empty()) return {};
    text += piece;
  }
  return text;
}

std::string AcceptedReply(const std::string& resultJson) {
  Json::Value inner;
  Json::CharReaderBuilder reader;
  std::string errors;
  std::unique_ptr<Json::CharReader> parse(reader.newCharReader());
  // A result that is not valid JSON is replaced by an empty object, so the envelope stays
  // well-formed.
  if (!parse->parse(resultJson.data(), resultJson.data() + resultJson.size(), &inner, &errors)) inner = Json::objectValue;
  Json::Value envelope(Json::objectValue);
  envelope["code"] = "SUCCESS";
  envelope["result"] = inner;
  return Write(envelope);
}

std::string RefusedReply(const std::string& code, const std::string& text) {
  Json::Value envelope(Json::objectValue);
  envelope["code"] = code;
  envelope["error"] = text;
  return Write(envelope);
}

AccountService::AccountService(HttpService& http) {
  http.Handle(kEndpoint, [this](const HttpRequest& request) { return Serve(request); });
}

// Registering a path again replaces its earlier operation.
void AccountService::Handle(const std::string& path, Operation operation) {
  std::lock_guard<std::mutex> lock(mutex_);
  operations_[path] = std::move(operation);
}

int AccountService::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

AccountService::Received AccountService::LastRequest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

HttpResponse AccountService::Serve(const HttpRequest& request) {
  HttpResponse response;
  // The login name arrives as the client sends it, unescaped; only the parameter is decoded.
  const Fields form = SplitPairs(request.body);
  const auto name = form.find("loginName");
  const auto param = form.find("param");
  Received received;
  received.loginName = name == form.end() ? std::string() : name->second;
  if (param != form.end()) received.text = DecipherAccountParam(param->second);
  Fields fields = SplitPairs(received.text);
  // A missing _url is inserted as an empty string by the index operator, so the path is then empty
  // as well.
  received.path = FormDecode(fields["_url"]);
  Operation operation;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_;
    last_ = received;
    // The operation is copied out and called after the lock ends. A slow operation thus holds up
    // no one waiting for the mutex, and one that calls RequestCount or Handle does not deadlock.
    const auto it = operations_.find(received.path);
    if (it != operations_.end()) operation = it->second;
  }
  if (request.method != "POST" || name == form.end() || received.text.empty()) {
    response.body = RefusedReply("PARAM_ERROR", "the parameter cannot be read");
  } else if (!operation) {
    vlog::Write(2, u"Demo server: account service has no operation %S", received.path.c_str());
    response.body = RefusedReply("NOT_FOUND", "unknown service path");
  } else {
    fields["_url"] = received.path;
    response.body = operation(fields);
  }
  return response;
}

}  // namespace demo
