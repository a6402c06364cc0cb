/*
 * Checks that ByteReader gets back what ByteWriter wrote when the fields are read in the order of
 * writing. It also fixes the rules for text in fixed-width fields and for short input: a read that
 * doesn't fit gives zero or an empty string and leaves the reader failed, so a caller can test
 * once after a run of reads.
 */
#include <gtest/gtest.h>

#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"

namespace {

TEST(ByteStream, RoundTripOfEveryFieldKind) {
  ByteWriter w;
  w.U8(0xAB);
  w.U16(0xBEEF);
  w.U32(0xDEADBEEF);
  w.U64(0x0123456789ABCDEFull);
  w.I32(-5);
  w.F32(1.5f);
  w.F64(-2.25);
  // The wide width counts UTF-16 units, so 4 takes 8 bytes; the narrow width counts bytes.
  w.FixedWide(CString(u"黄金"), 4);
  w.FixedNarrow("XAU", 5);
  ASSERT_EQ(w.Size(), 1u + 2 + 4 + 8 + 4 + 4 + 8 + 8 + 5);
  // Little-endian on the wire, whatever the host.
  EXPECT_EQ(w.Data()[1], 0xEF);
  EXPECT_EQ(w.Data()[2], 0xBE);

  ByteReader r(w.Data());
  EXPECT_EQ(r.U8(), 0xAB);
  EXPECT_EQ(r.U16(), 0xBEEF);
  EXPECT_EQ(r.U32(), 0xDEADBEEFu);
  EXPECT_EQ(r.U64(), 0x0123456789ABCDEFull);
  EXPECT_EQ(r.I32(), -5);
  EXPECT_EQ(r.F32(), 1.5f);
  EXPECT_EQ(r.F64(), -2.25);
  EXPECT_EQ(r.FixedWide(4), u"黄金");
  EXPECT_EQ(r.FixedNarrow(5), "XAU");
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteStream, FixedFieldsAreCutPaddedAndReadToTheFirstNul) {
  ByteWriter w;
  w.FixedWide(CString(u"ABCDEF"), 3);  // cut to the field
  w.FixedNarrow("ab\0zz", 4);           // the bytes after a NUL are not text
  ByteReader r(w.Data());
  EXPECT_EQ(r.FixedWide(3), u"ABC");
  EXPECT_EQ(r.FixedNarrow(4), "ab");
}

TEST(ByteStream, ShortRecordIsRejectedWithoutReadingPastTheBuffer) {
  ByteWriter w;
  w.U32(7);
  w.U16(9);
  std::vector<std::uint8_t> bytes = w.Data();
  // Leaves 5 of 6 bytes: U32 takes four, U16 finds only one, and the position stays at 4.
  bytes.resize(bytes.size() - 1);  // one byte short
  ByteReader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.U32(), 7u);
  EXPECT_EQ(r.U16(), 0u);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.Position(), 4u);
  // Failed stays failed, even for a read that would fit.
  EXPECT_EQ(r.U8(), 0u);
  EXPECT_TRUE(r.Failed());
}

TEST(ByteStream, NeedChecksAWholeRecordUpFront) {
  std::uint8_t bytes[10] = {};
  ByteReader r(bytes, sizeof bytes);
  EXPECT_TRUE(r.Need(10));
  EXPECT_FALSE(r.Need(11));
  EXPECT_TRUE(r.Failed());
  ByteReader huge(bytes, sizeof bytes);
  // At two bytes a character this asks for just under the largest size_t, so the bounds check must
  // hold for huge counts too.
  EXPECT_EQ(huge.FixedWide(std::size_t(-1) / 2), u"");
  EXPECT_TRUE(huge.Failed());
}

}  // namespace
