/*
 * Turns a text into an encrypted form parameter: it is cut into pieces, each piece is enciphered
 * with the key file, and the joined blocks are base64-encoded and escaped. A failure at one step
 * gives an empty string.
 */
#include "login/websvc/RsaEncryptParam.h"

#include <cmath>

#include "core/CommonHelpers.h"
#include "core/Rsa.h"
#include "core/StringConvert.h"
#include "platform/win/Paths.h"

namespace {

constexpr double kPieceMax = 117;  // the largest PKCS#1 v1.5 message of a 1,024-bit key

}  // namespace

int RsaParamPieceSize(std::size_t length) {
  if (length == 0) return 0;
  // 250 bytes need ceil(250 / 117) = 3 pieces of ceil(250 / 3) = 84 bytes, so the loop cuts 84, 84
  // and 82.
  const double count = std::ceil(double(length) / kPieceMax);
  return int(std::ceil(double(length) / count));
}

std::string EscapeFormValue(const std::string& text) { return UrlEncodeBytes(text); }

std::string RsaEncryptParam(const std::string& text, const std::string& keyName) {
  if (text.empty()) return {};
  const CString name = keyName.empty() ? CString(u"public") : StdStringToCString(keyName);
  // The name comes from the client file: it must stay a file of the program folder.
  if (!IsValidAccountName(name)) return {};
  const std::string keyPath = ResolvePath(GetAppDirectory() + name + u".pem");

  const std::size_t piece = std::size_t(RsaParamPieceSize(text.size()));
  std::string cipher;
  for (std::size_t start = 0; start < text.size(); start += piece) {
    const std::string block = RsaEncryptWithKeyFile(keyPath, text.substr(start, piece));
    if (block.empty()) return {};
    cipher += block;
  }
  // The first call has no buffer and only yields the length; the second fills a buffer one unit
  // longer, which the resize then drops.
  const int count = Base64Encode(cipher.data(), int(cipher.size()), nullptr);
  if (count <= 0) return {};
  std::u16string base64(std::size_t(count) + 1, u'\0');
  Base64Encode(cipher.data(), int(cipher.size()), base64.data(), count + 1);
  base64.resize(std::size_t(count));
  return EscapeFormValue(std::string(base64.begin(), base64.end()));
}
