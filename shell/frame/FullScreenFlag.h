// The user's "fullscreen" setting: whether the hint before full screen is shown (1, or no
// setting) or not (any other number). Stored as the user's layout blob "fullscreen" of type 6:
// 128 bytes of ANSI text holding the decimal value, zero padded. The hint dialog writes it and
// the frame reads it; both go through this one codec.
#pragma once

#include <array>

constexpr int kFullScreenBlobType = 6;
constexpr int kFullScreenBlobSize = 128;
constexpr const char16_t* kFullScreenBlobName = u"fullscreen";

// The blob's bytes for `value`: "%d", then zeros.
std::array<char, kFullScreenBlobSize> EncodeFullScreenFlag(int value);
// The decimal value of at most 127 bytes of text (up to the first zero); text that is not a
// number reads 0, as atoi reads it.
int DecodeFullScreenFlag(const char* bytes, int size);
// The stored value; false (value untouched) when the user's store has no readable blob.
bool ReadFullScreenFlag(int* value);
// Stores the value (order 0, selected 0); false when the store refused it.
bool WriteFullScreenFlag(int value);
// Whether the next full-screen request shows the hint: no stored value, or 1.
bool ShouldShowFullScreenHint();
