/*
 * Turns the setting into fixed-size text and back, and moves that text through the user's layout
 * store. Writing encodes before it stores, reading decodes what it loaded, and the hint question
 * counts a failed read as a yes.
 */
#include "shell/frame/FullScreenFlag.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/storvik/Storvik.h"

std::array<char, kFullScreenBlobSize> EncodeFullScreenFlag(int value) {
  std::array<char, kFullScreenBlobSize> bytes{};
  std::snprintf(bytes.data(), bytes.size(), "%d", value);
  return bytes;
}

int DecodeFullScreenFlag(const char* bytes, int size) {
  if (!bytes || size <= 0) return 0;
  // A blob of 128 or 200 bytes gives 127, one of 5 bytes gives 5.
  const int length = size < kFullScreenBlobSize ? size : kFullScreenBlobSize - 1;
  std::string text(bytes, std::size_t(length));
  text = text.c_str();  // up to the first zero
  return std::atoi(text.c_str());
}

bool ReadFullScreenFlag(int* value) {
  CStorvik* store = CStorvik::GetInstance();
  int size = 0;
  // This call passes no buffer and learns the size; the second one fills a buffer of that size.
  if (!store->LoadUserLayoutBlobInfo(kFullScreenBlobType, kFullScreenBlobName, nullptr, size) || size <= 0)
    return false;
  // A blob longer than the setting is read whole and only its first 127 bytes count.
  std::string buffer(std::size_t(size), '\0');
  if (!store->LoadUserLayoutBlobInfo(kFullScreenBlobType, kFullScreenBlobName, buffer.data(), size)) return false;
  if (value) *value = DecodeFullScreenFlag(buffer.data(), int(buffer.size()));
  return true;
}

bool WriteFullScreenFlag(int value) {
  const auto bytes = EncodeFullScreenFlag(value);
  return CStorvik::GetInstance()->SavUserLayoutBlobInfo(kFullScreenBlobType, kFullScreenBlobName, 0, 0, bytes.data(),
                                                        int(bytes.size())) != 0;
}

bool ShouldShowFullScreenHint() {
  int value = 0;
  // The value counts only after a successful read: a stored 0 or 2 gives false.
  return !ReadFullScreenFlag(&value) || value == 1;
}
