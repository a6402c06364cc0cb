/*
 * Every read here goes through Take, which asks Need whether the bytes fit and then moves the
 * position past them. The integer reads build their values by shifting single bytes, so neither
 * the host's byte order nor alignment matters. A failed check clears ok_, and nothing here sets it
 * again, so a caller can read a whole record and test Ok once at the end.
 */
#include "platform/win/ByteReader.h"

#include <cstring>

bool ByteReader::Need(std::size_t n) {
  // Comparing n with what is left avoids an addition that could overflow; pos_ stays within size_,
  // so the subtraction cannot wrap.
  if (!ok_ || n > size_ - pos_) ok_ = false;
  return ok_;
}

const std::uint8_t* ByteReader::Take(std::size_t n) {
  if (!Need(n)) return nullptr;
  const std::uint8_t* q = p_ + pos_;
  pos_ += n;
  return q;
}

std::uint8_t ByteReader::U8() {
  const std::uint8_t* q = Take(1);
  return q ? q[0] : 0;
}

std::uint16_t ByteReader::U16() {
  const std::uint8_t* q = Take(2);
  return q ? std::uint16_t(q[0] | (q[1] << 8)) : 0;
}

std::uint32_t ByteReader::U32() {
  const std::uint8_t* q = Take(4);
  if (!q) return 0;
  return std::uint32_t(q[0]) | (std::uint32_t(q[1]) << 8) | (std::uint32_t(q[2]) << 16) | (std::uint32_t(q[3]) << 24);
}

std::uint64_t ByteReader::U64() {
  const std::uint8_t* q = Take(8);
  if (!q) return 0;
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | q[i];
  return v;
}

float ByteReader::F32() {
  std::uint32_t u = U32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

double ByteReader::F64() {
  std::uint64_t u = U64();
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

bool ByteReader::Bytes(void* out, std::size_t n) {
  const std::uint8_t* q = Take(n);
  if (!q) return false;
  if (n) std::memcpy(out, q, n);
  return true;
}

std::vector<std::uint8_t> ByteReader::Bytes(std::size_t n) {
  const std::uint8_t* q = Take(n);
  return q ? std::vector<std::uint8_t>(q, q + n) : std::vector<std::uint8_t>();
}

bool ByteReader::Skip(std::size_t n) { return Take(n) != nullptr; }

CString ByteReader::FixedWide(std::size_t chars) {
  // Keeps chars * 2 from wrapping to a small count that would pass the check in Take.
  if (chars > (size_t(-1) / 2)) {
    ok_ = false;
    return CString();
  }
  const std::uint8_t* q = Take(chars * 2);
  if (!q) return CString();
  std::u16string s;
  for (std::size_t i = 0; i < chars; ++i) {
    char16_t c = char16_t(q[2 * i] | (q[2 * i + 1] << 8));
    // Take has already consumed the whole field, so stopping early does not shift the fields after
    // it.
    if (!c) break;
    s += c;
  }
  return CString(std::move(s));
}

std::string ByteReader::FixedNarrow(std::size_t bytes) {
  const std::uint8_t* q = Take(bytes);
  if (!q) return std::string();
  std::size_t n = 0;
  while (n < bytes && q[n]) ++n;
  return std::string(reinterpret_cast<const char*>(q), n);
}
