/*
 * Checks a saved page's bytes and then reads window places and bar fields out of them. CheckPage
 * walks the node tree with the remaining length in hand and must accept a blob first, because
 * WindowPlaces, WindowRecordSize and ReadBar take no length and read on trust in that check. Both
 * walks recurse in the same way: each call returns the bytes its node took, and that tells where
 * the next sibling starts.
 */
#include "shell/view/PageBlob.h"

#include <cmath>

#include "controls/SeparateBar.h"
#include "platform/win/ByteReader.h"

namespace pageblob {
namespace {

// Writes `why` without a null test, so callers must pass a valid pointer. The 0 serves CheckNode
// as "damaged" and CheckPage as false.
std::size_t Refused(const char16_t** why, const char16_t* reason) {
  *why = reason;
  return 0;
}

bool AreaFits(const RECT& a) {
  for (LONG v : {a.left, a.top, a.right, a.bottom})
    if (v < -kMaxCoordinate || v > kMaxCoordinate) return false;
  return true;
}

// The bytes the node at `data` takes (`left` remain), 0 when it is damaged.
std::size_t CheckNode(const std::uint8_t* data, std::size_t left, int depth, const char16_t** why) {
  // The root is depth 1, so 32 levels pass and a node on the 33rd is refused, which also bounds
  // the recursion.
  if (depth > kMaxDepth) return Refused(why, u"nested too deeply");
  if (left == 0) return Refused(why, u"a node is missing");
  if (data[0] == kWindowTag) {
    // The size field lies within these 25 bytes, so WindowRecordSize may be called only after this
    // test.
    if (left < 1 + kWindowHeaderSize) return Refused(why, u"a window record is cut short");
    const std::size_t total = WindowRecordSize(data);
    // A negative stored size comes back as 0 and is refused here too.
    if (total < kWindowHeaderSize) return Refused(why, u"a window record is shorter than its header");
    if (total > left - 1) return Refused(why, u"a window record runs past the end");
    return 1 + total;
  }
  if (left < kBarNodeSize) return Refused(why, u"a split bar is cut short");
  const BarFields bar = ReadBar(data);
  if (!AreaFits(bar.area)) return Refused(why, u"a split bar's area is out of range");
  // NaN compares false with both limits, so only the isfinite test catches it.
  if (!std::isfinite(bar.ratio) || bar.ratio < 0 || bar.ratio > 1)
    return Refused(why, u"a split bar's ratio is out of range");
  // An accepted node takes at least 25 bytes, so 0 can only mean damage. A bar over two bare
  // 24-byte window records takes 41 + 25 + 25 = 91 bytes.
  const std::size_t first = CheckNode(data + kBarNodeSize, left - kBarNodeSize, depth + 1, why);
  if (!first) return 0;
  const std::size_t second = CheckNode(data + kBarNodeSize + first, left - kBarNodeSize - first, depth + 1, why);
  if (!second) return 0;
  return kBarNodeSize + first + second;
}

// Collects the window nodes under the node at `at`, whose part of the unit square starts at (x, y)
// and is `w` by `h`; the bytes the node takes.
std::size_t CollectPlaces(const std::uint8_t* data, std::size_t at, double x, double y, double w, double h,
                          std::vector<WindowPlace>& out) {
  if (data[at] == kWindowTag) {
    out.push_back({at, x, y});
    return 1 + WindowRecordSize(data + at);
  }
  const BarFields bar = ReadBar(data + at);
  // Where each child's part starts: the first child takes the side the orientation names.
  const bool across = bar.orientation == CSeparateBar::kFirstLeft || bar.orientation == CSeparateBar::kFirstRight;
  // Only the side that is split is halved. For kFirstRight over the whole square cw is 0.5, so the
  // first child starts at (0.5, 0) and the second at (0, 0).
  const double cw = across ? w / 2 : w, ch = across ? h : h / 2;
  const bool firstSecondHalf = bar.orientation == CSeparateBar::kFirstRight || bar.orientation == CSeparateBar::kFirstBottom;
  const double fx = across && firstSecondHalf ? x + cw : x, fy = !across && firstSecondHalf ? y + ch : y;
  const double sx = across && !firstSecondHalf ? x + cw : x, sy = !across && !firstSecondHalf ? y + ch : y;
  const std::size_t first = CollectPlaces(data, at + kBarNodeSize, fx, fy, cw, ch, out);
  const std::size_t second = CollectPlaces(data, at + kBarNodeSize + first, sx, sy, cw, ch, out);
  return kBarNodeSize + first + second;
}

}  // namespace

std::vector<WindowPlace> WindowPlaces(const std::uint8_t* data) {
  std::vector<WindowPlace> out;
  if (data) CollectPlaces(data, 0, 0, 0, 1, 1, out);
  return out;
}

bool CheckPage(const std::uint8_t* data, std::size_t size, const char16_t** why) {
  if (!data || size == 0) return Refused(why, u"the blob is empty");
  const std::size_t taken = CheckNode(data, size, 1, why);
  if (!taken) return false;
  // A valid root followed by further bytes is still refused.
  if (taken != size) return Refused(why, u"bytes follow the page");
  return true;
}

std::size_t WindowRecordSize(const std::uint8_t* node) {
  ByteReader r(node + 1 + kWindowTotalSizeAt, 4);
  const std::int32_t total = r.I32();
  // Cast directly, a negative size would become a huge unsigned one.
  return total < 0 ? 0 : std::size_t(total);
}

BarFields ReadBar(const std::uint8_t* node) {
  // The fields read below take 32 of the record's 40 bytes; the tag byte before the record
  // supplies the rest of BarFields.
  ByteReader r(node + 1, kBarRecordSize);
  BarFields f;
  r.Skip(4);  // the node index: the nesting alone makes the tree
  f.area.left = r.I32();
  f.area.top = r.I32();
  f.area.right = r.I32();
  f.area.bottom = r.I32();
  f.orientation = r.I32();
  f.ratio = r.F64();
  const BarLayoutRecord::Tag tag = BarLayoutRecord::ReadTag(node[0]);
  f.thickness = tag.thickness;
  f.firstCollapsed = tag.firstCollapsed;
  f.secondCollapsed = tag.secondCollapsed;
  return f;
}

}  // namespace pageblob
