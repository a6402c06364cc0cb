/*
 * Packs a command and its payload into one buffer behind a 12-byte little-endian header, and cuts
 * such frames out of a stream again. Feed appends bytes however they were split, and Next advances
 * start_ past each frame it hands out. One Feed can complete several frames, so a caller repeats
 * Next until it returns kNeedMore.
 */
#include "platform/wire/Frame.h"

#include <algorithm>
#include <cstring>

namespace wire {

namespace {

void PutU16(std::uint8_t* p, WORD v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

void PutU32(std::uint8_t* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

WORD GetU16(const std::uint8_t* p) { return WORD(p[0] | (p[1] << 8)); }

DWORD GetU32(const std::uint8_t* p) {
  // The casts come before the shifts because a byte would otherwise become a signed int, and 0x80
  // shifted by 24 does not fit there.
  return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

}  // namespace

void WriteFrameHeader(const FrameHeader& header, std::uint8_t out[kFrameHeaderSize]) {
  PutU32(out, header.length);
  PutU16(out + 4, header.command);
  PutU16(out + 6, header.flags);
  PutU32(out + 8, header.sequence);
}

FrameHeader ReadFrameHeader(const std::uint8_t in[kFrameHeaderSize]) {
  FrameHeader h;
  h.length = GetU32(in);
  h.command = GetU16(in + 4);
  h.flags = GetU16(in + 6);
  h.sequence = GetU32(in + 8);
  return h;
}

bool EncodeFrame(WORD command, WORD flags, DWORD sequence, const std::uint8_t* payload, std::size_t size,
                 std::vector<std::uint8_t>* out) {
  if (size > kMaxFramePayload) return false;
  out->resize(kFrameHeaderSize + size);
  WriteFrameHeader({DWORD(size), command, flags, sequence}, out->data());
  if (size) std::memcpy(out->data() + kFrameHeaderSize, payload, size);
  return true;
}

SharedFrame MakeSharedFrame(WORD command, WORD flags, DWORD sequence, const std::vector<std::uint8_t>& payload) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  if (!EncodeFrame(command, flags, sequence, payload.data(), payload.size(), bytes.get())) return nullptr;
  return bytes;
}

void FrameAssembler::Feed(const std::uint8_t* data, std::size_t size) {
  if (failed_ || !size) return;
  // Drop what was handed out before the buffer grows again.
  if (start_ && start_ * 2 >= buf_.size()) {
    // Waiting until at least half the buffer is used up keeps the move cheap: with start_ at 60 of
    // 100 bytes, 40 are moved to free 60.
    buf_.erase(buf_.begin(), buf_.begin() + std::ptrdiff_t(start_));
    start_ = 0;
  }
  // Memory grows with the bytes that arrive, never beyond the frame a header announced: doubling
  // while small, then a step at a time, cut at the end of the announced frame.
  const std::size_t needed = buf_.size() + size;
  if (needed > buf_.capacity()) {
    // Up to a capacity of 1 MiB doubling is the smaller step; above it 1 MiB is added, so 3 MiB
    // grows to 4 and not 6.
    std::size_t grow = std::max(needed, std::min(buf_.capacity() * 2, buf_.capacity() + kGrowStep));
    if (Pending() >= kFrameHeaderSize) {
      const std::size_t frameEnd = start_ + kFrameHeaderSize + ReadFrameHeader(buf_.data() + start_).length;
      // The bytes in hand take precedence over the frame's end, as they may already include the
      // start of the next frame.
      grow = std::max(needed, std::min(grow, frameEnd));
    }
    buf_.reserve(grow);
  }
  buf_.insert(buf_.end(), data, data + size);
}

FrameAssembler::Result FrameAssembler::Next(Frame* out) {
  if (failed_) return Result::kTooLarge;
  if (Pending() < kFrameHeaderSize) return Result::kNeedMore;
  const FrameHeader h = ReadFrameHeader(buf_.data() + start_);
  if (h.length > kMaxFramePayload) {
    failed_ = true;
    buf_.clear();
    buf_.shrink_to_fit();
    start_ = 0;
    return Result::kTooLarge;
  }
  // The check for a full header above keeps this subtraction from wrapping below zero.
  if (Pending() - kFrameHeaderSize < h.length) return Result::kNeedMore;
  const std::uint8_t* p = buf_.data() + start_ + kFrameHeaderSize;
  out->command = h.command;
  out->flags = h.flags;
  out->sequence = h.sequence;
  // The payload is copied, so the frame stays valid when a later Feed moves or reallocates the
  // buffer.
  out->payload.assign(p, p + h.length);
  start_ += kFrameHeaderSize + h.length;
  if (start_ == buf_.size()) {
    // A large frame's buffer is not kept once it is handed out.
    if (buf_.capacity() > kKeptCapacity) std::vector<std::uint8_t>().swap(buf_);
    buf_.clear();
    start_ = 0;
  }
  return Result::kFrame;
}

}  // namespace wire
