// Saved pages built byte by byte for the page reader's tests: window and bar nodes as the page
// writer lays them out, and a table of damaged pages (with two odd but sound ones).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/win/ByteWriter.h"

namespace pagebytes {

using Bytes = std::vector<std::uint8_t>;

// A window node: the tag 1 and a header {kind, index, 24, total, maximized, linkage}, padded with
// zeros to `total` bytes when that is more than the header.
inline Bytes WindowNode(int kind, int total = 24, int maximized = 0) {
  ByteWriter w;
  w.U8(1);
  for (int v : {kind, 0, 24, total, maximized, 0}) w.I32(v);
  if (total > 24) w.Zeros(std::size_t(total - 24));
  return w.Take();
}

// A bar node over two nodes (orientation 2: the first child on the left).
inline Bytes BarNode(const Bytes& first, const Bytes& second, double ratio = 0.5, std::uint8_t tag = 0,
                     RECT area = {3, 3, 1277, 797}, int orientation = 2) {
  ByteWriter w;
  w.U8(tag);
  for (int v : {0, int(area.left), int(area.top), int(area.right), int(area.bottom), orientation}) w.I32(v);
  w.F64(ratio);
  w.I32(1);
  w.I32(2);
  w.Bytes(first.data(), first.size());
  w.Bytes(second.data(), second.size());
  return w.Take();
}

inline Bytes Cut(const Bytes& blob, std::size_t n) { return Bytes(blob.begin(), blob.begin() + long(n)); }

// `bars` bars, each over the one before and a window: `bars` + 1 levels.
inline Bytes Nested(int bars) {
  Bytes node = WindowNode(0);
  for (int i = 0; i < bars; ++i) node = BarNode(node, WindowNode(0));
  return node;
}

struct DamagedPage {
  const char* name;
  Bytes blob;
  bool loads;
};

// A bar over two plain windows (91 bytes) cut and spoiled in every way the reader must refuse,
// and two pages it must take.
inline std::vector<DamagedPage> DamagedPages() {
  const Bytes two = BarNode(WindowNode(0), WindowNode(0));
  Bytes trailing = two;
  trailing.push_back(0);
  return {
      {"empty", {}, false},
      {"cut at 1", Cut(two, 1), false},
      {"cut at 24", Cut(two, 24), false},
      {"cut at 41", Cut(two, 41), false},
      {"second child missing (cut at 66)", Cut(two, 66), false},
      {"a window record shorter than its header", BarNode(WindowNode(0, 20), WindowNode(0)), false},
      {"a window record running past the end", BarNode(WindowNode(0), Cut(WindowNode(0, 200), 25)), false},
      {"a negative window size", BarNode(WindowNode(0), Cut(WindowNode(0, -8), 25)), false},
      {"a byte after the root", trailing, false},
      {"nested 33 deep", Nested(32), false},
      {"a ratio that is not a number", BarNode(WindowNode(0), WindowNode(0), std::nan("")), false},
      {"an area beyond any screen", BarNode(WindowNode(0), WindowNode(0), 0.5, 0, {0, 0, 0x7FFFFFFF, 100}), false},
      {"nested 32 deep", Nested(31), true},
      {"a bar tagged 2", BarNode(WindowNode(0), WindowNode(0), 0.5, 2), true},
  };
}

}  // namespace pagebytes
