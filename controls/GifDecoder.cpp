/*
 * Decodes a GIF held in memory, frame by frame, onto one canvas of colour indices with a mask of
 * the pixels drawn so far. Start checks the header, sizes the canvas and rewinds; each NextFrame
 * then disposes of the previous frame, reads blocks up to the next image and draws it, returning
 * its delay or -1 at the end. The graphic control values gathered on the way apply to that one
 * image. The canvas holds indices, so its colours come from table_, which is set anew for each
 * image.
 */
#include "controls/GifDecoder.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/win/ByteReader.h"

namespace {

constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImage = 0x2C;
constexpr std::uint8_t kGraphicControl = 0xF9;
constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeSize = 12;

// Skips data sub-blocks up to and including the zero-length terminator.
void SkipSubBlocks(ByteReader& r) {
  for (;;) {
    std::uint8_t n = r.U8();
    if (!r.Ok() || n == 0) return;
    if (!r.Skip(n)) return;
  }
}

// Reads n colour entries; false when the bytes are cut.
bool ReadTable(ByteReader& r, int n, std::array<CGifDecoder::Colour, 256>& table) {
  // Entries past n are reset too, so an index beyond a short table still finds a defined entry.
  table.fill({});
  for (int i = 0; i < n; ++i) {
    std::uint8_t rgb[3];
    if (!r.Bytes(rgb, 3)) return false;
    table[std::size_t(i)] = {rgb[0], rgb[1], rgb[2]};
  }
  return true;
}

// The rows of an image in the order its data gives them: top to bottom, or in the four
// interlace passes (every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1).
std::vector<int> RowOrder(int h, bool interlaced) {
  // For ten interlaced rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  std::vector<int> rows;
  rows.reserve(std::size_t(h));
  if (!interlaced) {
    for (int y = 0; y < h; ++y) rows.push_back(y);
    return rows;
  }
  static const int starts[4] = {0, 4, 2, 1};
  static const int steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = starts[pass]; y < h; y += steps[pass]) rows.push_back(y);
  return rows;
}

// LSB-first codes of the variable code size over the joined data sub-blocks.
class CodeReader {
 public:
  explicit CodeReader(const std::vector<std::uint8_t>& data) : data_(data) {}
  // -1 when the data is used up.
  int Next(int bits) {
    while (count_ < bits) {
      if (pos_ >= data_.size()) return -1;
      // New bytes go in above the bits still waiting. With 3-bit codes the byte 0x8C gives 4, then
      // 1, and its top two bits become the low bits of the third code. At most 11 bits wait before
      // a byte is added, so 32 bits are enough.
      acc_ |= std::uint32_t(data_[pos_++]) << count_;
      count_ += 8;
    }
    int code = int(acc_ & ((1u << bits) - 1));
    acc_ >>= bits;
    count_ -= bits;
    return code;
  }

 private:
  // Held by reference: the data must outlive the reader.
  const std::vector<std::uint8_t>& data_;
  std::size_t pos_ = 0;
  std::uint32_t acc_ = 0;
  int count_ = 0;
};

}  // namespace

// ByteReader positioned at the decoder's read position.
struct CGifDecoder::Reader : ByteReader {
  Reader(const std::uint8_t* data, std::size_t size, std::size_t pos) : ByteReader(data, size) { Skip(pos); }
};

bool CGifDecoder::Start(const std::uint8_t* data, std::size_t size) {
  *this = CGifDecoder();
  if (!data) return false;
  Reader r(data, size, 0);
  char sig[6];
  if (!r.Bytes(sig, 6)) return false;
  std::string s(sig, 6);
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (s != "gif87a" && s != "gif89a") return false;
  const int version = s == "gif87a" ? 87 : 89;
  const int w = r.U16();
  const int h = r.U16();
  const std::uint8_t packed = r.U8();
  const std::uint8_t background = r.U8();
  r.U8();  // pixel aspect ratio
  // Checked before the canvas is allocated, so a bad header cannot ask for a huge one.
  if (!r.Ok() || w <= 0 || h <= 0 || w > kMaxScreenSide || h > kMaxScreenSide) return false;
  std::array<Colour, 256> global{};
  // The low three bits give the table size: 0 means 2 entries, 7 means 256.
  if ((packed & 0x80) && !ReadTable(r, 2 << (packed & 7), global)) return false;

  // The bytes are not copied, so the caller must keep them alive while frames are read. Members
  // are set only after the checks above, so a failed Start leaves a freshly reset decoder.
  data_ = data;
  size_ = size;
  firstBlock_ = r.Position();
  version_ = version;
  width_ = w;
  height_ = h;
  background_ = background;
  global_ = global;
  const std::size_t pixels = std::size_t(w) * std::size_t(h);
  canvas_.assign(pixels, 0);
  mask_.assign(pixels, 0);
  Rewind();
  return true;
}

// Returns to the state before the first frame, so the animation can play again, also after ended_
// was set. Without a canvas it does nothing.
void CGifDecoder::Rewind() {
  if (!HasCanvas()) return;
  std::fill(canvas_.begin(), canvas_.end(), std::uint8_t(background_));
  std::fill(mask_.begin(), mask_.end(), std::uint8_t(0));
  table_ = global_;
  pos_ = firstBlock_;
  ended_ = false;
  disposal_ = 0;
  box_ = FrameBox();
}

// Runs at the start of the next frame rather than after drawing, so the finished frame stays on
// the canvas between calls. Method 3 copies back just the frame's clipped box from the saved
// canvas and mask.
void CGifDecoder::ApplyDisposal() {
  if (disposal_ == 2) {
    std::fill(canvas_.begin(), canvas_.end(), std::uint8_t(background_));
    std::fill(mask_.begin(), mask_.end(), std::uint8_t(0));
  } else if (disposal_ == 3) {
    for (int y = box_.top; y < box_.bottom; ++y) {
      const std::size_t from = std::size_t(y) * std::size_t(width_) + std::size_t(box_.left);
      const std::size_t n = std::size_t(box_.right - box_.left);
      std::copy_n(saveCanvas_.begin() + std::ptrdiff_t(from), n, canvas_.begin() + std::ptrdiff_t(from));
      std::copy_n(saveMask_.begin() + std::ptrdiff_t(from), n, mask_.begin() + std::ptrdiff_t(from));
    }
  }
  disposal_ = 0;
}

int CGifDecoder::NextFrame() {
  if (!HasCanvas() || ended_) return -1;
  ApplyDisposal();
  // A frame without its own graphic control block must not inherit the values of the one before.
  gceDisposal_ = 0;
  gceDelay_ = -1;
  gceTransparent_ = -1;
  Reader r(data_, size_, pos_);
  int delay = -1;
  if (!ReadFrame(r, delay)) {
    // The end is remembered: later calls return -1 until Rewind or Start.
    ended_ = true;
    pos_ = size_;
    return -1;
  }
  pos_ = r.Ok() ? r.Position() : size_;
  return delay;
}

bool CGifDecoder::ReadFrame(Reader& r, int& delay) {
  for (;;) {
    const std::uint8_t block = r.U8();
    if (!r.Ok()) return false;
    if (block == kExtension) {
      const std::uint8_t label = r.U8();
      if (!r.Ok()) return false;
      if (label == kGraphicControl) {
        const std::uint8_t n = r.U8();
        // Four bytes are used and a longer block's rest is skipped; the sub-block loop below then
        // consumes the terminator.
        if (n >= 4) {
          const std::uint8_t packed = r.U8();
          const int d = r.U16();
          const std::uint8_t transparent = r.U8();
          r.Skip(n - 4u);
          if (!r.Ok()) return false;
          gceDisposal_ = (packed >> 2) & 7;
          gceDelay_ = d;
          gceTransparent_ = (packed & 1) ? transparent : -1;
        } else if (!r.Skip(n)) {
          return false;
        }
      }
      SkipSubBlocks(r);
      if (!r.Ok()) return false;
      continue;
    }
    if (block != kImage) return false;  // the trailer, or bytes that are no block

    const int left = r.U16();
    const int top = r.U16();
    const int w = r.U16();
    const int h = r.U16();
    const std::uint8_t packed = r.U8();
    if (!r.Ok()) return false;
    table_ = global_;
    if ((packed & 0x80) && !ReadTable(r, 2 << (packed & 7), table_)) return false;
    // The transparent index shows as white in the table; Put leaves such pixels out of canvas and
    // mask.
    if (gceTransparent_ >= 0) table_[std::size_t(gceTransparent_)] = {255, 255, 255};

    // The frame's rectangle on the canvas; a rectangle beyond it is cut.
    box_.left = std::min(left, width_);
    box_.top = std::min(top, height_);
    box_.right = std::min(left + w, width_);
    box_.bottom = std::min(top + h, height_);
    disposal_ = gceDisposal_;
    // The copy has to be taken before DecodeImage draws over the canvas.
    if (disposal_ == 3) {
      saveCanvas_ = canvas_;
      saveMask_ = mask_;
    }
    DecodeImage(r, left, top, w, h, (packed & 0x40) != 0);
    // A missing or zero delay becomes 1, so a frame's result cannot be mistaken for the -1 of the
    // end.
    delay = gceDelay_ > 0 ? gceDelay_ : 1;
    return true;
  }
}

void CGifDecoder::Put(int fx, int fy, int left, int top, std::uint8_t index) {
  const int x = left + fx, y = top + fy;
  if (x >= width_ || y >= height_) return;
  // With no transparent colour the value is -1, which no byte equals.
  if (index == gceTransparent_) return;
  const std::size_t at = std::size_t(y) * std::size_t(width_) + std::size_t(x);
  canvas_[at] = index;
  mask_[at] = 1;
}

void CGifDecoder::DecodeImage(Reader& r, int left, int top, int w, int h, bool interlaced) {
  const int minSize = r.U8();
  // The image data, joined from its sub-blocks (a cut file gives what is there).
  std::vector<std::uint8_t> data;
  for (;;) {
    const std::uint8_t n = r.U8();
    if (!r.Ok() || n == 0) break;
    const std::size_t at = data.size();
    data.resize(at + n);
    if (!r.Bytes(data.data() + at, n)) {
      data.resize(at);
      break;
    }
  }
  // Tested after the sub-blocks are consumed, so the reader already stands behind the image. Such
  // a frame draws nothing but still counts.
  if (w == 0 || h == 0 || minSize < 1 || minSize + 1 > kMaxCodeSize) return;

  const std::vector<int> rows = RowOrder(h, interlaced);
  // Two 16-bit sides can multiply past the range of int.
  const long long total = (long long)w * h;
  long long written = 0;
  auto emit = [&](std::uint8_t index) {
    if (written >= total) return;
    // With w 4, pixel 9 goes to column 1 of the third row in data order.
    Put(int(written % w), rows[std::size_t(written / w)], left, top, index);
    ++written;
  };

  // For minSize 2, colours are 0 to 3, clear is 4, the end is 5, the first free entry is 6 and
  // codes start 3 bits wide.
  const int clear = 1 << minSize;
  const int endOfInfo = clear + 1;
  std::vector<std::int16_t> prefix(kMaxCodes, 0);
  std::vector<std::uint8_t> suffix(kMaxCodes, 0);
  std::vector<std::uint8_t> stack;
  stack.reserve(kMaxCodes);
  int codeSize = minSize + 1;
  int next = clear + 2;
  int prev = -1;
  std::uint8_t first = 0;
  CodeReader codes(data);
  while (written < total) {
    const int code = codes.Next(codeSize);
    if (code < 0 || code == endOfInfo) break;
    if (code == clear) {
      codeSize = minSize + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (prev < 0) {
      if (code > clear) break;  // the first code after a clear must be a colour
      first = std::uint8_t(code);
      emit(first);
      prev = code;
      continue;
    }
    // A code past the table ends the frame (equal to the next entry is the one allowed case).
    if (code > next || (code == next && next >= kMaxCodes)) break;
    stack.clear();
    int cur = code;
    // The code names the entry about to be added: the previous string plus its own first colour.
    // With minSize 2, code 1 followed by 6 emits 1, then 1 1. That last colour is pushed first
    // because the stack is emitted in reverse.
    if (code == next) {
      stack.push_back(first);
      cur = prev;
    }
    // Ends because an entry's prefix is always a lower code than the entry itself.
    while (cur > endOfInfo) {
      stack.push_back(suffix[std::size_t(cur)]);
      cur = prefix[std::size_t(cur)];
    }
    first = std::uint8_t(cur);
    stack.push_back(first);
    for (auto it = stack.rbegin(); it != stack.rend() && written < total; ++it) emit(*it);
    // A full table takes no more entries; its codes stay usable until a clear.
    if (next < kMaxCodes) {
      prefix[std::size_t(next)] = std::int16_t(prev);
      suffix[std::size_t(next)] = first;
      ++next;
      // Entry 7 brings next to 8, so codes go from 3 to 4 bits; the width stops at 12.
      if (next == (1 << codeSize) && codeSize < kMaxCodeSize) ++codeSize;
    }
    prev = code;
  }
}
