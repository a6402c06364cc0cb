// Frame and FrameAssembler: the unit of the session and market-data protocols on TCP
// ({u32 length, u16 command, u16 flags, u32 sequence} then the payload) and the cutter that turns a
// byte stream into frames. Used by the framed connection, the client libraries and the demo broker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/WinTypes.h"

namespace wire {

constexpr std::size_t kFrameHeaderSize = 12;
// The largest payload either side accepts; a longer frame closes the connection.
constexpr std::uint32_t kMaxFramePayload = 4u * 1024 * 1024;

// Frame flags. A request carries none; an answer to a request is marked kFrameAnswer and carries the
// request's sequence; something the server sends unasked is marked kFramePush and carries 0.
enum FrameFlag : WORD {
  kFrameAnswer = 0x0001,
  kFramePush = 0x0002,
};

struct FrameHeader {
  DWORD length = 0;  // payload bytes, without the header
  WORD command = 0;
  WORD flags = 0;
  DWORD sequence = 0;
  bool operator==(const FrameHeader&) const = default;
};

struct Frame {
  WORD command = 0;
  WORD flags = 0;
  DWORD sequence = 0;
  std::vector<std::uint8_t> payload;
};

void WriteFrameHeader(const FrameHeader& header, std::uint8_t out[kFrameHeaderSize]);
FrameHeader ReadFrameHeader(const std::uint8_t in[kFrameHeaderSize]);

// Header and payload as one buffer. False (out untouched) for a payload above the limit.
bool EncodeFrame(WORD command, WORD flags, DWORD sequence, const std::uint8_t* payload, std::size_t size,
                 std::vector<std::uint8_t>* out);

// One encoded frame (header and payload) that many connections may queue without a copy each.
using SharedFrame = std::shared_ptr<const std::vector<std::uint8_t>>;
// The frame encoded once; null for a payload above the limit.
SharedFrame MakeSharedFrame(WORD command, WORD flags, DWORD sequence, const std::vector<std::uint8_t>& payload);

// Collects the bytes of a stream as they arrive and hands out whole frames in order. A header that
// announces more than the limit fails the assembler for good; the announced payload is never
// allocated or waited for.
class FrameAssembler {
 public:
  // A buffer above this is given back once it holds no partial frame.
  static constexpr std::size_t kKeptCapacity = 64 * 1024;
  // A large buffer grows by at most this much at a time.
  static constexpr std::size_t kGrowStep = 1024 * 1024;

  enum class Result { kNeedMore, kFrame, kTooLarge };

  void Feed(const std::uint8_t* data, std::size_t size);
  // The next whole frame into `out` (kFrame), kNeedMore until one is complete, kTooLarge from the
  // first oversized header on.
  Result Next(Frame* out);
  bool Failed() const { return failed_; }
  // Bytes held that do not yet form a frame.
  std::size_t Pending() const { return buf_.size() - start_; }
  // Memory the assembler holds for them (its buffer's capacity).
  std::size_t Held() const { return buf_.capacity(); }

 private:
  std::vector<std::uint8_t> buf_;
  std::size_t start_ = 0;
  bool failed_ = false;
};

}  // namespace wire
