/*
 * Holds encoded records behind a 24-byte header in a single byte vector. The constructor writes a
 * header that is already complete for zero records, and AppendEncoded adds a page and then brings
 * length, count, total and CRC up to date, so the bytes match their header between calls.
 * CheckHeader tests those same fields when a stored block comes back.
 */
#include "platform/wire/SessionListBuffer.h"

#include <zlib.h>

#include "platform/win/ByteReader.h"

namespace vrm2 {

namespace {

enum Offset : std::size_t {
  kMagicAt = 0,
  kVersionAt = 4,
  kKindAt = 6,
  kLengthAt = 8,
  kCountAt = 12,
  kTotalAt = 16,
  kCrcAt = 20,
};

// Built byte by byte, so the host's byte order plays no part: 56 4C 53 54 gives 0x54534C56. The
// caller must make sure that at + 3 is inside the buffer.
DWORD SessionListBufferGetU32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return DWORD(b[at]) | (DWORD(b[at + 1]) << 8) | (DWORD(b[at + 2]) << 16) | (DWORD(b[at + 3]) << 24);
}

void SessionListBufferPutU32(std::vector<std::uint8_t>& b, std::size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

DWORD Crc(DWORD crc, const std::uint8_t* data, std::size_t size) {
  return DWORD(crc32_z(crc, data, size));
}

}  // namespace

SessionListBuffer::SessionListBuffer(Kind kind) : bytes_(kHeaderSize, 0) {
  SessionListBufferPutU32(bytes_, kMagicAt, kMagic);
  bytes_[kVersionAt] = std::uint8_t(kVersion);
  bytes_[kVersionAt + 1] = std::uint8_t(kVersion >> 8);
  bytes_[kKindAt] = std::uint8_t(kind);
  bytes_[kKindAt + 1] = std::uint8_t(kind >> 8);
  SessionListBufferPutU32(bytes_, kLengthAt, DWORD(kHeaderSize));
  SessionListBufferPutU32(bytes_, kCrcAt, Crc(0, nullptr, 0));
}

DWORD SessionListBuffer::GetCount() const { return SessionListBufferGetU32(bytes_, kCountAt); }

DWORD SessionListBuffer::GetTotal() const { return SessionListBufferGetU32(bytes_, kTotalAt); }

bool SessionListBuffer::AppendEncoded(const std::vector<std::uint8_t>& records, DWORD count, DWORD total) {
  // Both limits are tested before anything changes. Subtracting from the maximum keeps the tests
  // themselves from wrapping round.
  if (records.size() > 0xFFFFFFFFu - bytes_.size() || count > 0xFFFFFFFFu - GetCount()) return false;
  // The CRC continues from the stored value, so the cost is that of the new page and not of the
  // whole list.
  const DWORD crc = Crc(SessionListBufferGetU32(bytes_, kCrcAt), records.data(), records.size());
  bytes_.insert(bytes_.end(), records.begin(), records.end());
  SessionListBufferPutU32(bytes_, kLengthAt, DWORD(bytes_.size()));
  SessionListBufferPutU32(bytes_, kCountAt, GetCount() + count);
  SessionListBufferPutU32(bytes_, kTotalAt, total);
  SessionListBufferPutU32(bytes_, kCrcAt, crc);
  return true;
}

// Count and total are stored before the checks, so they mean something only when the result is
// true.
bool SessionListBuffer::CheckHeader(const BYTE* data, std::size_t size, Kind kind, DWORD* count, DWORD* total) {
  ByteReader r(data, size);
  const DWORD magic = r.U32();
  const WORD version = r.U16();
  const WORD storedKind = r.U16();
  const DWORD length = r.U32();
  *count = r.U32();
  *total = r.U32();
  const DWORD crc = r.U32();
  if (!r.Ok() || magic != kMagic || version != kVersion || storedKind != kind || length != size) return false;
  return Crc(0, data + kHeaderSize, size - kHeaderSize) == crc;
}

}  // namespace vrm2
