// The saved page's bytes as the page reader sees them: a pre-order tree of nodes, each a tag byte
// and then a window's layout record (tag 1, its total size at offset 12 of the record) or a split
// bar's 40-byte record and its two children (any other tag; the tag tells the bar's splitter width
// and collapsed children, BarLayoutRecord::ReadTag). The main view checks a whole blob
// here before it builds anything from it; the reader never reads past what a check accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/WinTypes.h"

namespace pageblob {

constexpr std::uint8_t kWindowTag = 1;
constexpr std::size_t kWindowHeaderSize = 24;   // kind, index, header size, total size, maximized, linkage
constexpr std::size_t kWindowTotalSizeAt = 12;  // in the record, after the tag
constexpr std::size_t kBarRecordSize = 40;
constexpr std::size_t kBarNodeSize = 1 + kBarRecordSize;
// The deepest nesting a page may have (a page has a handful of levels).
constexpr int kMaxDepth = 32;
// A bar's area lies well inside what int arithmetic on it can hold.
constexpr int kMaxCoordinate = 1 << 20;

struct BarFields {
  RECT area{};
  int orientation = 0;
  double ratio = 0;
  // From the bar's tag byte (0 for pages written before the tag told them).
  int thickness = 0;
  bool firstCollapsed = false;
  bool secondCollapsed = false;
};

// Whether the `size` bytes at `data` are exactly one well-formed page: every window record at
// least its header and within the blob, every bar with both children, finite ratios in 0..1,
// areas within kMaxCoordinate, at most kMaxDepth levels, nothing after the root. `why` tells
// what was wrong (English, for the log).
bool CheckPage(const std::uint8_t* data, std::size_t size, const char16_t** why);

// Of a node the check accepted: a window record's total size, a bar's record fields.
std::size_t WindowRecordSize(const std::uint8_t* node);
BarFields ReadBar(const std::uint8_t* node);

// One window node of a page the check accepted: where its tag byte is in the blob, and where the
// window lies in the page's shape: the top-left corner of its part of a unit square in which
// every bar gives each child half of its side. The shape alone places it, not the ratios, so a
// dragged splitter does not move one window past another.
struct WindowPlace {
  std::size_t at = 0;
  double x = 0, y = 0;
};
// The window nodes of a checked page, in pre-order.
std::vector<WindowPlace> WindowPlaces(const std::uint8_t* data);

}  // namespace pageblob
