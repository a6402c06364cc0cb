// ByteReader: bounds-checked little-endian reading of stored and wire byte
// layouts (blobs, records, files), field by field. Never reads past its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/String.h"

class ByteReader {
 public:
  ByteReader(const void* data, std::size_t size)
      : p_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}
  explicit ByteReader(const std::vector<std::uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}
  explicit ByteReader(const std::string& bytes) : ByteReader(bytes.data(), bytes.size()) {}

  // A read that does not fit fails the reader: it returns zero/empty, reads
  // nothing, and every later read fails too.
  bool Ok() const { return ok_; }
  bool Failed() const { return !ok_; }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return ok_ ? size_ - pos_ : 0; }
  // Checks that `n` more bytes are there (a whole record) without consuming them.
  bool Need(std::size_t n);

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  std::int8_t I8() { return std::int8_t(U8()); }
  std::int16_t I16() { return std::int16_t(U16()); }
  std::int32_t I32() { return std::int32_t(U32()); }
  std::int64_t I64() { return std::int64_t(U64()); }
  float F32();
  double F64();
  bool Bytes(void* out, std::size_t n);
  std::vector<std::uint8_t> Bytes(std::size_t n);
  bool Skip(std::size_t n);
  // A fixed field of `chars` UTF-16LE units; the text ends at the first NUL inside it.
  CString FixedWide(std::size_t chars);
  // A fixed field of `bytes` 8-bit units; the text ends at the first NUL inside it.
  std::string FixedNarrow(std::size_t bytes);

 private:
  const std::uint8_t* Take(std::size_t n);
  const std::uint8_t* p_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};
