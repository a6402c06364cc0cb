// Hostile GIF files against the decoder, built with AddressSanitizer: cut files, frames beyond
// the canvas, bad LZW codes and code sizes, empty frames, oversized screens and random damage.
// The decoder must stay inside its buffers and give at worst no canvas or a partial frame.
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "../GifFixtures.h"
#include "controls/GifDecoder.h"

namespace {

using giftest::File;
using giftest::Frame;

// Decodes at most `limit` frames; returns how many came out.
int DecodeAll(CGifDecoder& d, const std::string& bytes, int limit = 20) {
  if (!d.Start(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) return -1;
  int frames = 0;
  while (frames < limit && d.NextFrame() >= 0) ++frames;
  return frames;
}

int WrittenCount(const CGifDecoder& d) { return std::accumulate(d.Mask().begin(), d.Mask().end(), 0); }

File ThreeFrames() {
  File f;
  f.width = 16, f.height = 12;
  f.globalTable = giftest::Palette(16);
  Frame a = giftest::Pattern(0, 0, 16, 12, 16);
  a.disposal = 3;
  f.frames.push_back(a);
  Frame b = giftest::Pattern(2, 2, 8, 8, 8, 1);
  b.localTable = giftest::Palette(8);
  b.transparent = 3;
  b.interlaced = true;
  f.frames.push_back(b);
  Frame c = giftest::Solid(4, 4, 4, 4, 5);
  c.disposal = 2;
  f.frames.push_back(c);
  return f;
}

// A file whose one frame carries the given raw image data (after the minimum code size byte).
std::string RawImage(int screenW, int screenH, int left, int top, int w, int h, int minSize,
                     const std::vector<std::uint8_t>& data, bool secondFrame = true) {
  giftest::Writer out;
  out.out = "GIF89a";
  out.U16(screenW);
  out.U16(screenH);
  out.U8(0x80 | 1);  // a global table of 4
  out.U8(0);
  out.U8(0);
  out.Table({0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
  out.U8(0x2C);
  out.U16(left);
  out.U16(top);
  out.U16(w);
  out.U16(h);
  out.U8(0);
  out.U8(minSize);
  giftest::SubBlocks(out, data);
  if (secondFrame) {
    // A sound frame after the bad one: decoding goes on.
    out.U8(0x2C);
    out.U16(0);
    out.U16(0);
    out.U16(2);
    out.U16(1);
    out.U8(0);
    out.U8(2);
    giftest::SubBlocks(out, giftest::Lzw({2, 2}, 2));
  }
  out.U8(0x3B);
  return out.out;
}

// Codes of `bits` bits each, LSB first.
std::vector<std::uint8_t> Codes(std::initializer_list<int> codes, int bits) {
  std::vector<std::uint8_t> out;
  std::uint32_t acc = 0;
  int count = 0;
  for (int c : codes) {
    acc |= std::uint32_t(c) << count;
    count += bits;
    while (count >= 8) {
      out.push_back(std::uint8_t(acc));
      acc >>= 8;
      count -= 8;
    }
  }
  if (count) out.push_back(std::uint8_t(acc));
  return out;
}

TEST(GifHostileTest, AFileCutAnywhereDecodesWhatIsThere) {
  const std::string whole = giftest::Encode(ThreeFrames());
  const std::size_t header = 13 + 16 * 3;
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // An exact-size heap copy, so a read past the cut is a reported overflow.
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
    CGifDecoder d;
    const bool started = d.Start(cut.data(), cut.size());
    EXPECT_EQ(started, n >= header) << n;
    int frames = 0;
    while (started && frames < 10 && d.NextFrame() >= 0) ++frames;
    EXPECT_LE(frames, 3) << n;
    if (started) {
      d.Rewind();
      d.NextFrame();
    }
  }
}

TEST(GifHostileTest, FramesBeyondTheCanvasAreCut) {
  const struct {
    int left, top, w, h;
    int written;
  } cases[] = {
      {6, 6, 10, 10, 16},     // the lower right 4 x 4 lies on the canvas
      {0, 0, 30, 2, 20},      // two rows, cut to the canvas width
      {9, 9, 1, 1, 1},        // the last pixel
      {10, 0, 5, 5, 0},       // right of the canvas
      {65535, 65535, 65535, 2, 0},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> pixels(std::size_t(c.w) * std::size_t(c.h), 1);
    CGifDecoder d;
    const std::string bytes = RawImage(10, 10, c.left, c.top, c.w, c.h, 2, giftest::Lzw(pixels, 2), false);
    ASSERT_EQ(DecodeAll(d, bytes, 1), 1);
    EXPECT_EQ(WrittenCount(d), c.written) << c.left << "," << c.top;
  }
}

TEST(GifHostileTest, BadCodesEndTheFrameAndDecodingGoesOn) {
  const struct {
    const char* what;
    int minSize;
    std::vector<std::uint8_t> data;
    int written;  // pixels of the first frame
  } cases[] = {
      {"a code past the table", 2, Codes({4, 1, 7, 1, 1}, 3), 1},
      {"a first code that is no colour", 2, Codes({4, 6, 1}, 3), 0},
      {"code size 12 (13 bits)", 12, Codes({1, 2, 3}, 13), 0},
      {"code size 255", 255, {0xFF, 0xFF, 0xFF}, 0},
      {"code size 0", 0, {0x00, 0x01}, 0},
      {"no data", 2, {}, 0},
      {"a clear and the end", 2, Codes({4, 5}, 3), 0},
  };
  for (const auto& c : cases) {
    CGifDecoder d;
    const std::string bytes = RawImage(8, 8, 0, 0, 8, 8, c.minSize, c.data);
    ASSERT_TRUE(d.Start(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) << c.what;
    EXPECT_EQ(d.NextFrame(), 1) << c.what;
    EXPECT_EQ(WrittenCount(d), c.written) << c.what;
    EXPECT_EQ(d.NextFrame(), 1) << c.what << ": the next frame";
    EXPECT_EQ(d.Canvas()[1], 2) << c.what;
    EXPECT_EQ(d.NextFrame(), -1) << c.what;
  }
}

TEST(GifHostileTest, AZeroSizeFrameDrawsNothing) {
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
    CGifDecoder d;
    const std::string bytes = RawImage(8, 8, 1, 1, w, h, 2, giftest::Lzw({1, 1, 1}, 2));
    ASSERT_EQ(DecodeAll(d, bytes), 2);
    EXPECT_EQ(WrittenCount(d), 2);  // the second frame's two pixels
  }
}

TEST(GifHostileTest, ScreenSizes) {
  const struct {
    int w, h;
    bool canvas;
  } cases[] = {{4096, 4096, true}, {4097, 10, false}, {10, 4097, false}, {65535, 65535, false}, {0, 10, false},
               {10, 0, false},     {1, 1, true}};
  for (const auto& c : cases) {
    File f;
    f.width = c.w, f.height = c.h;
    f.globalTable = giftest::Palette(4);
    f.frames.push_back(giftest::Solid(0, 0, 1, 1, 1));
    CGifDecoder d;
    EXPECT_EQ(DecodeAll(d, giftest::Encode(f)) >= 0, c.canvas) << c.w << " x " << c.h;
    EXPECT_EQ(d.HasCanvas(), c.canvas);
  }
}

TEST(GifHostileTest, RandomDamageNeverLeavesTheBuffers) {
  const std::string whole = giftest::Encode(ThreeFrames());
  std::mt19937 rng(20240305);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes(whole.begin(), whole.end());
    const int edits = 1 + int(rng() % 6);
    for (int e = 0; e < edits; ++e) bytes[rng() % bytes.size()] = std::uint8_t(rng());
    if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
    CGifDecoder d;
    if (!d.Start(bytes.data(), bytes.size())) continue;
    for (int frame = 0; frame < 8 && d.NextFrame() >= 0; ++frame) {
    }
    EXPECT_LE(d.Width(), CGifDecoder::kMaxScreenSide);
  }
}

}  // namespace
