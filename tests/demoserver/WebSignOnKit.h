// What the tests of the broker's web services share: the sign-on parameter as the terminal sends
// it (enciphered with the built-in key, the public half of the broker's pair, base64 and
// percent-encoded).
#pragma once

#include <string>

#include "core/CommonHelpers.h"
#include "core/Rsa.h"
#include "core/StringConvert.h"

inline std::string WebSignOnParam(const std::string& text) {
  const std::string cipher = RsaEncryptPieces(text, nullptr);
  const int count = Base64Encode(cipher.data(), int(cipher.size()), nullptr);
  std::u16string base64(std::size_t(count) + 1, u'\0');
  Base64Encode(cipher.data(), int(cipher.size()), base64.data(), count + 1);
  base64.resize(std::size_t(count));
  return UrlEncodeBytes(std::string(base64.begin(), base64.end()));
}
