// ByteWriter: little-endian writing of stored and wire byte layouts, field by
// field (the counterpart of ByteReader). Never copies a C++ struct whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/String.h"

class ByteWriter {
 public:
  void U8(std::uint8_t v) { buf_.push_back(v); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void U64(std::uint64_t v);
  void I8(std::int8_t v) { U8(std::uint8_t(v)); }
  void I16(std::int16_t v) { U16(std::uint16_t(v)); }
  void I32(std::int32_t v) { U32(std::uint32_t(v)); }
  void I64(std::int64_t v) { U64(std::uint64_t(v)); }
  void F32(float v);
  void F64(double v);
  void Bytes(const void* data, std::size_t n);
  void Zeros(std::size_t n) { buf_.insert(buf_.end(), n, 0); }
  // A fixed field of `chars` UTF-16LE units: the text is cut to fit and the rest
  // zero-padded (a text that fills the field has no NUL, as such layouts allow).
  void FixedWide(const CString& text, std::size_t chars);
  // A fixed field of `bytes` 8-bit units, cut to fit and zero-padded.
  void FixedNarrow(std::string_view text, std::size_t bytes);

  const std::vector<std::uint8_t>& Data() const { return buf_; }
  std::vector<std::uint8_t> Take() { return std::move(buf_); }
  std::size_t Size() const { return buf_.size(); }
  // Overwrites a 32-bit value written earlier (lengths known only at the end).
  void PatchU32(std::size_t offset, std::uint32_t v);

 private:
  std::vector<std::uint8_t> buf_;
};
