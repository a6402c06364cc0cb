/*
 * Pins the byte layout of the 12-byte frame header and the rules for cutting a byte stream back
 * into frames. Encoded frames are joined into one stream, fed to an assembler in pieces and taken
 * out again with Next. The size limit is checked on both sides: the encoder refuses a payload
 * above it, and the assembler fails on the header alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/wire/Frame.h"

using wire::Frame;
using wire::FrameAssembler;
using wire::FrameHeader;
using Bytes = std::vector<std::uint8_t>;

TEST(FrameHeader, FieldsInOrderLittleEndian) {
  struct Row {
    FrameHeader header;
    Bytes bytes;
  };
  // The order is length, command, flags, sequence. In the last row each byte differs from its
  // neighbours where it can, so a swapped or misplaced field shows: 0x12345678 must go out as 78
  // 56 34 12.
  const Row rows[] = {
      {{0, 0x1009, 0, 0}, {0, 0, 0, 0, 0x09, 0x10, 0, 0, 0, 0, 0, 0}},
      {{5, 0x1701, wire::kFrameAnswer, 41}, {5, 0, 0, 0, 0x01, 0x17, 1, 0, 41, 0, 0, 0}},
      {{0x00400000, 0x6003, wire::kFramePush, 0}, {0, 0, 0x40, 0, 0x03, 0x60, 2, 0, 0, 0, 0, 0}},
      {{0x12345678, 0xABCD, 0x8001, 0xFFFFFFFF},
       {0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Row& row : rows) {
    std::uint8_t out[wire::kFrameHeaderSize];
    wire::WriteFrameHeader(row.header, out);
    EXPECT_EQ(Bytes(out, out + sizeof(out)), row.bytes);
    EXPECT_EQ(wire::ReadFrameHeader(row.bytes.data()), row.header);
  }
}

TEST(FrameAssembler, ByteByByteGivesTheSameFramesInOrder) {
  const std::vector<Frame> sent = {
      {0x1009, 0, 0, {}},
      {0x1701, wire::kFrameAnswer, 41, {1, 2, 3, 4, 5}},
      {0x6003, wire::kFramePush, 0, Bytes(3000, 0x5A)},
  };
  Bytes stream;
  for (const Frame& f : sent) {
    Bytes one;
    ASSERT_TRUE(wire::EncodeFrame(f.command, f.flags, f.sequence, f.payload.data(), f.payload.size(), &one));
    stream.insert(stream.end(), one.begin(), one.end());
  }
  FrameAssembler assembler;
  std::vector<Frame> got;
  // Next is drained after each byte, so a frame must come out as soon as its last byte is in. The
  // first has no payload and is complete at its 12th byte.
  for (std::uint8_t b : stream) {
    assembler.Feed(&b, 1);
    Frame f;
    while (assembler.Next(&f) == FrameAssembler::Result::kFrame) got.push_back(f);
  }
  ASSERT_EQ(got.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(got[i].command, sent[i].command);
    EXPECT_EQ(got[i].flags, sent[i].flags);
    EXPECT_EQ(got[i].sequence, sent[i].sequence);
    EXPECT_EQ(got[i].payload, sent[i].payload);
  }
  EXPECT_EQ(assembler.Pending(), 0u);
}

TEST(FrameAssembler, LengthAboveTheLimitFailsWithoutWaitingForThePayload) {
  struct Row {
    std::uint32_t length;
    FrameAssembler::Result expected;
  };
  // Only a header is fed, so a length exactly at the limit still waits for its payload, while one
  // more fails at once.
  const Row rows[] = {
      {wire::kMaxFramePayload, FrameAssembler::Result::kNeedMore},
      {wire::kMaxFramePayload + 1, FrameAssembler::Result::kTooLarge},
      {0xFFFFFFFF, FrameAssembler::Result::kTooLarge},
  };
  for (const Row& row : rows) {
    std::uint8_t header[wire::kFrameHeaderSize];
    wire::WriteFrameHeader({row.length, 0x1208, wire::kFrameAnswer, 1}, header);
    FrameAssembler assembler;
    assembler.Feed(header, sizeof(header));
    Frame f;
    EXPECT_EQ(assembler.Next(&f), row.expected) << row.length;
    if (row.expected == FrameAssembler::Result::kTooLarge) {
      // Failed for good: nothing more is kept or handed out.
      const Bytes more(100, 1);
      assembler.Feed(more.data(), more.size());
      EXPECT_EQ(assembler.Pending(), 0u);
      EXPECT_EQ(assembler.Next(&f), FrameAssembler::Result::kTooLarge);
    }
  }
}

TEST(FrameEncode, RefusesAPayloadAboveTheLimit) {
  const Bytes big(wire::kMaxFramePayload + 1, 0);
  // The 9 is a marker: a refused encode must leave the output untouched, and the later successful
  // one must replace it, since the size leaves no room for an extra byte.
  Bytes out = {9};
  EXPECT_FALSE(wire::EncodeFrame(1, 0, 0, big.data(), big.size(), &out));
  EXPECT_EQ(out, Bytes{9});
  EXPECT_TRUE(wire::EncodeFrame(1, 0, 0, big.data(), wire::kMaxFramePayload, &out));
  EXPECT_EQ(out.size(), wire::kFrameHeaderSize + wire::kMaxFramePayload);
}
