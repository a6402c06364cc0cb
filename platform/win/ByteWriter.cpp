/*
 * Appends values to one growing byte vector, lowest byte first whatever the host's order; floats
 * go through the integer writers as bit patterns. Fixed text fields come out at an exact width, so
 * the offsets after them do not depend on the text. A length not yet known can be written as a
 * placeholder and filled in through PatchU32.
 */
#include "platform/win/ByteWriter.h"

#include <algorithm>
#include <cstring>

void ByteWriter::U16(std::uint16_t v) {
  buf_.push_back(std::uint8_t(v));
  buf_.push_back(std::uint8_t(v >> 8));
}

void ByteWriter::U32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) buf_.push_back(std::uint8_t(v >> (8 * i)));
}

void ByteWriter::U64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) buf_.push_back(std::uint8_t(v >> (8 * i)));
}

void ByteWriter::F32(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  U32(u);
}

void ByteWriter::F64(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  U64(u);
}

void ByteWriter::Bytes(const void* data, std::size_t n) {
  if (!n) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  buf_.insert(buf_.end(), p, p + n);
}

void ByteWriter::FixedWide(const CString& text, std::size_t chars) {
  std::size_t n = std::min<std::size_t>(std::size_t(text.GetLength()), chars);
  for (std::size_t i = 0; i < n; ++i) U16(text.Str()[i]);
  // A text of 3 units in a field of 8 gets 10 zero bytes, 16 bytes in all.
  Zeros((chars - n) * 2);
}

void ByteWriter::FixedNarrow(std::string_view text, std::size_t bytes) {
  std::size_t n = std::min(text.size(), bytes);
  Bytes(text.data(), n);
  Zeros(bytes - n);
}

void ByteWriter::PatchU32(std::size_t offset, std::uint32_t v) {
  if (offset + 4 > buf_.size()) return;
  for (int i = 0; i < 4; ++i) buf_[offset + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
