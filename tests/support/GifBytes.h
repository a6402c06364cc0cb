// GifBytes: a small animated GIF built in memory for image tests: every frame one flat colour of
// the palette with its own delay (hundredths of a second). Each pixel code follows a clear code,
// so every code stays 3 bits wide and no compression is needed.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

struct GifFrame {
  int colour = 0;  // index into the palette (0-3)
  int delay = 0;   // hundredths of a second
};

// `palette` holds up to 4 colours (COLORREF); every frame covers the whole image.
inline std::string GifBytes(int width, int height, const std::vector<COLORREF>& palette,
                            const std::vector<GifFrame>& frames) {
  std::string g = "GIF89a";
  auto u16 = [&](int v) { g += char(v & 0xFF), g += char((v >> 8) & 0xFF); };
  u16(width), u16(height);
  g += char(0x81), g += char(0), g += char(0);  // global table of 4 colours
  for (int i = 0; i < 4; ++i) {
    COLORREF c = i < int(palette.size()) ? palette[std::size_t(i)] : 0;
    g += char(GetRValue(c)), g += char(GetGValue(c)), g += char(GetBValue(c));
  }
  if (frames.size() > 1) g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (const GifFrame& frame : frames) {
    g += std::string("\x21\xF9\x04\x00", 4);
    u16(frame.delay);
    g += std::string("\x00\x00", 2);
    g += char(0x2C), u16(0), u16(0), u16(width), u16(height), g += char(0);
    g += char(2);  // minimum code size: clear code 4, end code 5
    std::vector<int> codes;
    for (int p = 0; p < width * height; ++p) codes.push_back(4), codes.push_back(frame.colour);
    codes.push_back(5);
    std::string data;
    unsigned acc = 0;
    int bits = 0;
    for (int c : codes) {
      acc |= unsigned(c) << bits;
      bits += 3;
      while (bits >= 8) data += char(acc & 0xFF), acc >>= 8, bits -= 8;
    }
    if (bits) data += char(acc & 0xFF);
    for (std::size_t at = 0; at < data.size(); at += 255) {
      std::string block = data.substr(at, 255);
      g += char(block.size()), g += block;
    }
    g += char(0);
  }
  g += char(0x3B);
  return g;
}
