// GifFixtures: a small GIF writer for the tests (LZW with growing code sizes and clears, local
// tables, transparency, disposal, interlace), so fixture files are made, not stored.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace giftest {

struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height colour indices, rows from the top
  bool control = true;               // with a graphic control extension
  int delay = 10;                    // hundredths of a second
  int disposal = 0;
  int transparent = -1;
  std::vector<std::uint32_t> localTable;  // 0xRRGGBB entries; empty: the global table
  bool interlaced = false;
};

struct File {
  std::string signature = "GIF89a";
  int width = 0, height = 0;
  std::vector<std::uint32_t> globalTable;  // 0xRRGGBB entries, a power of two (2..256)
  int background = 0;
  std::vector<Frame> frames;
};

class Writer {
 public:
  void U8(int v) { out.push_back(char(v & 0xFF)); }
  void U16(int v) {
    U8(v);
    U8(v >> 8);
  }
  void Table(const std::vector<std::uint32_t>& table) {
    for (std::uint32_t c : table) {
      U8(int(c >> 16));
      U8(int(c >> 8));
      U8(int(c));
    }
  }
  std::string out;
};

// log2(n) - 1, the size field of a table of n entries.
inline int TableBits(std::size_t n) {
  int bits = 0;
  while ((std::size_t(2) << bits) < n) ++bits;
  return bits;
}

// The LZW code stream of `pixels` (GIF flavour: clear first, growing code size, clear when full).
inline std::vector<std::uint8_t> Lzw(const std::vector<std::uint8_t>& pixels, int minSize) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t acc = 0;
  int count = 0;
  int codeSize = minSize + 1;
  auto emit = [&](int code) {
    acc |= std::uint32_t(code) << count;
    count += codeSize;
    while (count >= 8) {
      bytes.push_back(std::uint8_t(acc & 0xFF));
      acc >>= 8;
      count -= 8;
    }
  };
  const int clear = 1 << minSize;
  std::map<std::pair<int, int>, int> dict;
  int next = clear + 2;
  emit(clear);
  if (!pixels.empty()) {
    int w = pixels[0];
    for (std::size_t i = 1; i < pixels.size(); ++i) {
      const int p = pixels[i];
      auto it = dict.find({w, p});
      if (it != dict.end()) {
        w = it->second;
        continue;
      }
      emit(w);
      if (next < 4096) {
        dict[{w, p}] = next++;
        if (next > (1 << codeSize) && codeSize < 12) ++codeSize;
      } else {
        emit(clear);
        dict.clear();
        next = clear + 2;
        codeSize = minSize + 1;
      }
      w = p;
    }
    emit(w);
  }
  emit(clear + 1);
  if (count > 0) bytes.push_back(std::uint8_t(acc & 0xFF));
  return bytes;
}

inline void SubBlocks(Writer& w, const std::vector<std::uint8_t>& data) {
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    w.U8(int(n));
    w.out.append(reinterpret_cast<const char*>(data.data() + i), n);
  }
  w.U8(0);
}

// Rows in the order an interlaced image stores them.
inline std::vector<std::uint8_t> Interlace(const Frame& f) {
  std::vector<std::uint8_t> out;
  const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < f.height; y += steps[pass])
      out.insert(out.end(), f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
  return out;
}

inline std::string Encode(const File& file) {
  Writer w;
  w.out = file.signature;
  w.U16(file.width);
  w.U16(file.height);
  const bool global = !file.globalTable.empty();
  w.U8((global ? 0x80 : 0) | (global ? TableBits(file.globalTable.size()) : 0));
  w.U8(file.background);
  w.U8(0);
  if (global) w.Table(file.globalTable);
  for (const Frame& f : file.frames) {
    if (f.control) {
      w.U8(0x21);
      w.U8(0xF9);
      w.U8(4);
      w.U8((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0));
      w.U16(f.delay);
      w.U8(f.transparent >= 0 ? f.transparent : 0);
      w.U8(0);
    }
    w.U8(0x2C);
    w.U16(f.left);
    w.U16(f.top);
    w.U16(f.width);
    w.U16(f.height);
    const bool local = !f.localTable.empty();
    w.U8((local ? 0x80 | TableBits(f.localTable.size()) : 0) | (f.interlaced ? 0x40 : 0));
    if (local) w.Table(f.localTable);
    const std::size_t entries = local ? f.localTable.size() : file.globalTable.size();
    const int minSize = std::max(2, TableBits(entries) + 1);
    w.U8(minSize);
    SubBlocks(w, Lzw(f.interlaced ? Interlace(f) : f.pixels, minSize));
  }
  w.U8(0x3B);
  return w.out;
}

// A frame of one colour index.
inline Frame Solid(int left, int top, int width, int height, int index) {
  Frame f;
  f.left = left, f.top = top, f.width = width, f.height = height;
  f.pixels.assign(std::size_t(width) * std::size_t(height), std::uint8_t(index));
  return f;
}

// A frame whose pixels cycle through `colours` indices in a pattern (x * 3 + y * 5).
inline Frame Pattern(int left, int top, int width, int height, int colours, int shift = 0) {
  Frame f;
  f.left = left, f.top = top, f.width = width, f.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) f.pixels.push_back(std::uint8_t((x * 3 + y * 5 + shift) % colours));
  return f;
}

inline std::vector<std::uint32_t> Palette(int n) {
  std::vector<std::uint32_t> t;
  for (int i = 0; i < n; ++i) t.push_back(std::uint32_t(((i * 37) & 0xFF) << 16 | ((i * 91 + 40) & 0xFF) << 8 | ((i * 53 + 90) & 0xFF)));
  return t;
}

}  // namespace giftest
