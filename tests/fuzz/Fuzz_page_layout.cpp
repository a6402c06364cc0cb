// Fuzz target: a saved page's layout records as the page loader meets them. The blob sits in a
// heap block of exactly its size; the check must refuse it or accept it, and what it accepts is
// walked as the loader walks it (window records by their size, bars by their fields) without a
// read past the block, a depth beyond the limit or a field the check promised to rule out.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "shell/view/PageBlob.h"

namespace {

// The node's size in bytes; aborts on anything the check should have refused.
std::size_t FuzzPageWalk(const std::uint8_t* node, std::size_t left, int depth) {
  if (depth > pageblob::kMaxDepth || left == 0) std::abort();
  if (node[0] == pageblob::kWindowTag) {
    if (left < 1 + pageblob::kWindowHeaderSize) std::abort();
    const std::size_t total = pageblob::WindowRecordSize(node);
    if (total < pageblob::kWindowHeaderSize || total > left - 1) std::abort();
    return 1 + total;
  }
  if (left < pageblob::kBarNodeSize) std::abort();
  const pageblob::BarFields bar = pageblob::ReadBar(node);
  if (!std::isfinite(bar.ratio) || bar.ratio < 0 || bar.ratio > 1) std::abort();
  for (long v : {long(bar.area.left), long(bar.area.top), long(bar.area.right), long(bar.area.bottom)})
    if (v < -pageblob::kMaxCoordinate || v > pageblob::kMaxCoordinate) std::abort();
  const std::size_t first = FuzzPageWalk(node + pageblob::kBarNodeSize, left - pageblob::kBarNodeSize, depth + 1);
  const std::size_t second =
      FuzzPageWalk(node + pageblob::kBarNodeSize + first, left - pageblob::kBarNodeSize - first, depth + 1);
  return pageblob::kBarNodeSize + first + second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  const char16_t* why = nullptr;
  const bool ok = pageblob::CheckPage(exact.get(), size, &why);
  if (!ok && (!why || !*why)) std::abort();  // every refusal says why
  if (ok && FuzzPageWalk(exact.get(), size, 1) != size) std::abort();
  return 0;
}
